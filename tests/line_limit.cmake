# No source file of the project is longer than 800 lines; the test names those that are
# (tools/line_limit.sh), and line_limit.self_test holds the check to naming each of them.
add_test(NAME line_limit.sources COMMAND ${CMAKE_SOURCE_DIR}/tools/line_limit.sh ${CMAKE_SOURCE_DIR})
add_test(NAME line_limit.self_test
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/tools/line_limit_test.sh ${CMAKE_SOURCE_DIR}/tools/line_limit.sh)
