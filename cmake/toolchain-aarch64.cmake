# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64
# libraries of multiarch (scripts/cross.sh aarch64 installs them). Programs
# built here run under qemu-user: the tests, the test discovery and the tools
# that the build itself runs.
#
#   cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: headers in /usr/include, libraries in /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The libraries come from / (multiarch libc6:arm64): the older C library of
# the cross toolchain in /usr/aarch64-linux-gnu hangs in fork() under this
# qemu, and the tests fork.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
