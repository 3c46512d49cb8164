# The documentation tests read docs/, the README and the folders of the source tree itself.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/architecture_doc_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/embedding_doc_test.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS POMUTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
