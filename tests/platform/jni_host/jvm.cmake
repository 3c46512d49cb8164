# Everything that runs a Java VM: the JNI tests (their own binary, since a VM changes how the
# sanitizers must treat signals for the whole process) and every scenario and demo script once
# more with `--host jvm`.
#
# The VM handles SIGSEGV, SIGBUS, SIGFPE and SIGILL itself (null checks, safepoints), so the
# address sanitizer leaves those to it. LeakSanitizer's scan of thread-local storage crashes once
# JVM threads run, so it is off; jvm_lsan.supp names what that and the never-destroyed VM leave.
set(POMUTA_JVM_TEST_ENV
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/jvm_lsan.supp:print_suppressions=0")

# The Java classes only the tests use, compiled against the host's.
file(GLOB_RECURSE JNI_TEST_JAVA CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/*.java)
set(JNI_TEST_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/jni-test-classes)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/jni-test-classes.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${JNI_TEST_CLASSES}
  COMMAND ${POMUTA_JAVAC} -Xlint:all -Werror --release 17 -cp ${POMUTA_HOST_CLASSES}
          -d ${JNI_TEST_CLASSES} ${JNI_TEST_JAVA}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/jni-test-classes.stamp
  DEPENDS ${JNI_TEST_JAVA} pomuta_host_classes
  COMMENT "javac: the JNI tests' Java classes")
add_custom_target(pomuta_jni_test_classes DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/jni-test-classes.stamp)

# jni_text_test.cpp needs no VM and runs in the one test binary.
file(GLOB JNI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
list(REMOVE_ITEM JNI_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/jni_text_test.cpp)
# The binary carries the sanitizer settings above as its defaults (sanitizer_options.cpp), so it
# runs the same from CTest and by hand.
add_executable(pomuta_jni_tests ${JNI_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
add_dependencies(pomuta_jni_tests pomuta_jni_test_classes)
target_link_libraries(pomuta_jni_tests PRIVATE ${POMUTA_FOLDER_LIBRARIES} pomuta_engine_testing
                      GTest::gtest GTest::gtest_main)
target_include_directories(pomuta_jni_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(pomuta_jni_tests PRIVATE
  POMUTA_JNI_TEST_CLASSPATH="${POMUTA_HOST_CLASSES}:${JNI_TEST_CLASSES}"
  POMUTA_JVM_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/jvm_lsan.supp")
gtest_discover_tests(pomuta_jni_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# Every script once more through the Java host; new scripts are picked up by the globs.
file(GLOB JVM_SCENARIO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
file(GLOB JVM_DEMO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*.txt)
foreach(script ${JVM_SCENARIO_SCRIPTS} ${JVM_DEMO_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  if(script IN_LIST JVM_DEMO_SCRIPTS)
    set(test jvm.demo.${name})
  else()
    set(test jvm.scenario.${name})
  endif()
  add_test(NAME ${test}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_with_jvm.sh $<TARGET_FILE:pomuta> ${script}
                   --host jvm)
  set_tests_properties(${test} PROPERTIES TIMEOUT 300 ENVIRONMENT "${POMUTA_JVM_TEST_ENV}")
endforeach()

# SIGTERM and SIGINT stay the app's with the VM running.
add_test(NAME jvm.signals
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/jvm_signals_test.sh $<TARGET_FILE:pomuta>
                 $<TARGET_FILE:pomuta> --host jvm)
set_tests_properties(jvm.signals PROPERTIES TIMEOUT 120 ENVIRONMENT "${POMUTA_JVM_TEST_ENV}")
