# The crash test of the store kills this program at random moments while it writes and flushes.
add_executable(store_crash_child ${CMAKE_CURRENT_LIST_DIR}/store_crash_child.cpp)
target_link_libraries(store_crash_child PRIVATE pomuta_engine)
add_dependencies(pomuta_tests store_crash_child)
target_compile_definitions(pomuta_tests PRIVATE
  POMUTA_STORE_CRASH_CHILD="$<TARGET_FILE:store_crash_child>")
