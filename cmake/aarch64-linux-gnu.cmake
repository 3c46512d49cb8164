# Cross build for aarch64 (`./dev arm64`) with Debian's cross compiler and the multiarch arm64
# libraries: their headers share /usr/include, their libraries and .pc files are in
# /usr/lib/aarch64-linux-gnu. There is no sysroot, so nothing is rooted elsewhere; only the
# search paths are the arm64 ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config reads only the arm64 .pc files (and the architecture-free ones in /usr/share), so
# a library that lacks its arm64 package fails the configure instead of linking the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs the build runs of its own (the test list gtest_discover_tests reads off the test
# binary) run under qemu-user, on the multiarch C library.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
