# The desktop's libraries are part of the one test binary (tests/CMakeLists.txt): its parser,
# session, script runner and window are tested in-process. Here: the program itself.

# The program itself: exit statuses, failure lines, command-line errors, no display.
add_test(NAME desktop.runner_cli
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/runner_cli_test.sh $<TARGET_FILE:pomuta>)
set_tests_properties(desktop.runner_cli PROPERTIES TIMEOUT 120)

# The window under a virtual X server: it opens, shows the title, takes a tap and quits on the
# back key. xvfb-run comes from Debian's xvfb package.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME desktop.window_smoke
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   $<TARGET_FILE:pomuta_tests> --gtest_filter=DesktopWindow.*)
  # The window tests choose software drawing themselves, so they are as clean here as in a plain
  # run under a display.
  set_tests_properties(desktop.window_smoke PROPERTIES TIMEOUT 120)
endif()

# The demo scripts must keep working: each runs like a scenario, screenshots included.
file(GLOB DEMO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*.txt)
foreach(script ${DEMO_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME demo.${name}
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scenarios/run_scenario.sh $<TARGET_FILE:pomuta>
                   ${script})
  set_tests_properties(demo.${name} PROPERTIES TIMEOUT 300)
endforeach()

# export, backup and restore as programs, a backup taken beside a running app among them.
add_test(NAME desktop.records_cli
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/records_cli_test.sh $<TARGET_FILE:pomuta>)
set_tests_properties(desktop.records_cli PROPERTIES TIMEOUT 120)
# Refusals to start and the end on a signal, as the program does them (a second instance, a full
# disk, a read-only directory, SIGTERM headless and in the window).
add_test(NAME desktop.startup
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/startup_test.sh $<TARGET_FILE:pomuta>)
set_tests_properties(desktop.startup PROPERTIES TIMEOUT 240)
# The data directory as the program meets it: a FIFO or a link in the place of settings.json,
# umask 000, a folder others could read.
add_test(NAME desktop.data_dir
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/data_dir_test.sh $<TARGET_FILE:pomuta>)
set_tests_properties(desktop.data_dir PROPERTIES TIMEOUT 180)
# ./dev run on a copy of the script with a stand-in cmake: only the program is built, one line per
# step, a step's log shown when it fails.
add_test(NAME desktop.dev_run
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/dev_run_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(desktop.dev_run PROPERTIES TIMEOUT 60)
