# Every tracked C++ source must be as clang-format (the repository's .clang-format) leaves it; the
# test names the files that differ, and `./dev format` rewrites them.
find_program(POMUTA_CLANG_FORMAT clang-format)
if(NOT POMUTA_CLANG_FORMAT)
  set(POMUTA_CLANG_FORMAT clang-format)
endif()
add_test(NAME format.clang_format COMMAND ${CMAKE_SOURCE_DIR}/tools/format.sh --check
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(format.clang_format PROPERTIES ENVIRONMENT "CLANG_FORMAT=${POMUTA_CLANG_FORMAT}")
