# The real home is watched while the suite runs (home_watch.sh says what counts): the first test
# lists what is there and the last fails naming what the run made. Every other test requires the
# pair and runs with its home in the build tree (the end of tests/CMakeLists.txt).
#
# Run as a script (cmake -P, by home_watch.every_test_has_its_home), this file checks instead that
# CTest really gives every test those settings, the ones gtest_discover_tests finds included.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
                  OUTPUT_VARIABLE json RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "home_watch: ctest --show-only failed: ${error}")
  endif()
  string(JSON tests GET "${json}" tests)
  string(JSON count LENGTH "${tests}")
  set(missing "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON test GET "${tests}" ${i})
    string(JSON name GET "${test}" name)
    if(name MATCHES "^home_watch\\.")
      continue()
    endif()
    set(home "")
    set(data "")
    set(fixture "")
    string(JSON properties ERROR_VARIABLE no_properties GET "${test}" properties)
    if(no_properties)
      set(properties "[]")
    endif()
    string(JSON property_count LENGTH "${properties}")
    foreach(p RANGE ${property_count})
      if(p EQUAL property_count)
        break()
      endif()
      string(JSON property_name GET "${properties}" ${p} name)
      string(JSON value GET "${properties}" ${p} value)
      if(property_name STREQUAL "ENVIRONMENT_MODIFICATION")
        string(FIND "${value}" "\"HOME=set:${TEST_HOME}\"" home)
        string(FIND "${value}" "\"XDG_DATA_HOME=set:${TEST_HOME}/.local/share\"" data)
      elseif(property_name STREQUAL "FIXTURES_REQUIRED")
        string(FIND "${value}" "\"pomuta_home_watch\"" fixture)
      endif()
    endforeach()
    if(home STREQUAL "" OR home EQUAL -1 OR data STREQUAL "" OR data EQUAL -1 OR fixture STREQUAL ""
       OR fixture EQUAL -1)
      list(APPEND missing "${name}")
    endif()
  endforeach()
  if(missing)
    list(LENGTH missing missing_count)
    list(JOIN missing "\n  " names)
    message(FATAL_ERROR "home_watch: ${missing_count} tests run without their home in ${TEST_HOME} "
                        "or without the watch:\n  ${names}")
  endif()
  message(STATUS "home_watch: all ${count} tests run with their home in ${TEST_HOME}")
  return()
endif()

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
# Named home_watch.* so that it is not itself given a home, yet it checks only what CTest reads.
add_test(NAME home_watch.every_test_has_its_home
         COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DTEST_HOME=${POMUTA_TEST_HOME} -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(home_watch.every_test_has_its_home PROPERTIES TIMEOUT 120)
# What the watch itself notices and what it leaves alone, on a home made up for it.
add_test(NAME home_watch.self_test COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/home_watch_test.sh
                                           ${CMAKE_CURRENT_LIST_DIR}/home_watch.sh)
set_tests_properties(home_watch.self_test PROPERTIES TIMEOUT 60)
