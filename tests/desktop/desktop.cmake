#The runner's library is part of the one test binary: its parser, session and script runner are
#tested in - process.
target_link_libraries(pomuta_tests PRIVATE pomuta_desktop)

# The program itself: exit statuses, failure lines, command-line errors, no display.
add_test(NAME desktop.runner_cli
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/runner_cli_test.sh $<TARGET_FILE:pomuta>)
set_tests_properties(desktop.runner_cli PROPERTIES TIMEOUT 120)
