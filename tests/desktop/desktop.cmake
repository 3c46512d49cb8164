#The runner's library is part of the one test binary: its parser, session and script runner are
#tested in - process.
target_link_libraries(pomuta_tests PRIVATE pomuta_desktop)
