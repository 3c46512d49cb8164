# libpomuta.so in a process that Java owns: every scenario and demo script once more through
# pomuta-java (as jvm.cmake runs them with --host jvm), the library's exports, its natives found
# by name, input and lifecycle from Java threads, and the VM's shutdown on SIGTERM. The sanitizer
# settings are pomuta-java's own (it preloads the runtimes); the environment adds the same.
set(POMUTA_JAVA_PROGRAM ${CMAKE_BINARY_DIR}/desktop/pomuta-java)
set(POMUTA_EMBED_TEST_ENV
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_SOURCE_DIR}/tests/platform/jni_host/jvm_lsan.supp:print_suppressions=0")
# The test classes jvm.cmake compiles (tests/platform/jni_host/java).
set(POMUTA_EMBED_TEST_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/jni-test-classes)

file(GLOB JAVA_SCENARIO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
file(GLOB JAVA_DEMO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*.txt)
foreach(script ${JAVA_SCENARIO_SCRIPTS} ${JAVA_DEMO_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  if(script IN_LIST JAVA_DEMO_SCRIPTS)
    set(test java.demo.${name})
  else()
    set(test java.scenario.${name})
  endif()
  add_test(NAME ${test}
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/platform/jni_host/run_with_jvm.sh ${POMUTA_JAVA_PROGRAM}
                   ${script})
  set_tests_properties(${test} PROPERTIES TIMEOUT 300 ENVIRONMENT "${POMUTA_EMBED_TEST_ENV}")
endforeach()

add_test(NAME embed.symbols
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/symbols_test.sh $<TARGET_FILE:pomuta_embed>
                 ${CMAKE_SOURCE_DIR}/embed/libpomuta.map)
foreach(name natives lifecycle)
  add_test(NAME embed.${name}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/${name}_test.sh ${POMUTA_JAVA_PROGRAM}
                   ${POMUTA_EMBED_TEST_CLASSES} $<TARGET_FILE:pomuta>)
  set_tests_properties(embed.${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${POMUTA_EMBED_TEST_ENV}")
endforeach()
add_test(NAME java.signals
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/platform/jni_host/jvm_signals_test.sh
                 $<TARGET_FILE:pomuta> ${POMUTA_JAVA_PROGRAM})
set_tests_properties(java.signals PROPERTIES TIMEOUT 120 ENVIRONMENT "${POMUTA_EMBED_TEST_ENV}")
# pomuta's arguments, output and statuses through pomuta-java.
add_test(NAME java.cli
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/java_cli_test.sh ${POMUTA_JAVA_PROGRAM}
                 $<TARGET_FILE:pomuta>)
set_tests_properties(java.cli PROPERTIES TIMEOUT 240 ENVIRONMENT "${POMUTA_EMBED_TEST_ENV}")
# The window through pomuta-java, under a virtual X server.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME java.window
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/java_window_test.sh ${XVFB_RUN}
                   ${POMUTA_JAVA_PROGRAM} $<TARGET_FILE:pomuta>)
  set_tests_properties(java.window PROPERTIES TIMEOUT 180 ENVIRONMENT "${POMUTA_EMBED_TEST_ENV}")
endif()
