# The real home is watched while the suite runs (home_watch.sh says what counts): the first test
# lists what is there and the last fails naming what the run made. Every other test requires the
# pair and runs with its home in the build tree (the end of tests/CMakeLists.txt).
set(POMUTA_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(POMUTA_HOME_WATCH_STATE ${CMAKE_BINARY_DIR}/home-watch)
# There from the start, for programs that look for a cache folder in the home before anything
# makes one; the first test empties it again for each run.
file(MAKE_DIRECTORY ${POMUTA_TEST_HOME})
add_test(NAME home_watch.record
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/home_watch.sh record ${POMUTA_HOME_WATCH_STATE}
                 ${POMUTA_TEST_HOME})
add_test(NAME home_watch.check
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/home_watch.sh check ${POMUTA_HOME_WATCH_STATE})
set_tests_properties(home_watch.record PROPERTIES FIXTURES_SETUP pomuta_home_watch TIMEOUT 60)
set_tests_properties(home_watch.check PROPERTIES FIXTURES_CLEANUP pomuta_home_watch TIMEOUT 60)
