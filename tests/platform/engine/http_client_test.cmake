# The HTTP client's tests serve answers from an in-process cpp-httplib server. Debian ships
# cpp-httplib as a compiled library whose header layout depends on its compile definitions, so
# it is taken from pkg-config rather than used header-only.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
target_link_libraries(pomuta_tests PRIVATE PkgConfig::HTTPLIB Threads::Threads)
