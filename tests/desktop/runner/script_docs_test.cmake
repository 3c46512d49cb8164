# docs/scripting.md is read by its test from the source tree.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/script_docs_test.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS POMUTA_SCRIPTING_DOC="${CMAKE_SOURCE_DIR}/docs/scripting.md")

# The reference's example runs as written, like a scenario.
add_test(NAME desktop.scripting_doc_example
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/script_docs_test_example.sh $<TARGET_FILE:pomuta>
                 ${CMAKE_SOURCE_DIR}/docs/scripting.md
                 ${CMAKE_SOURCE_DIR}/tests/scenarios/run_scenario.sh)
set_tests_properties(desktop.scripting_doc_example PROPERTIES TIMEOUT 120)
