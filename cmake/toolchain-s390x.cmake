# Cross build for 64-bit IBM Z Linux, a big-endian machine, with Debian's
# cross compiler. The libraries (libpng, giflib, GoogleTest, MPFR and the C
# library they were built against) are Debian's s390x packages unpacked into
# SPLASH_S390X_SYSROOT (scripts/cross.sh s390x makes it): Debian's security
# archive carries no s390x, so its libc6 cannot sit beside the host's updated
# one through multiarch. Programs built here run under qemu-user.
#
#   cmake -S . -B build-s390x -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x.cmake \
#     -DSPLASH_S390X_SYSROOT=build-s390x/sysroot
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

# try_compile() projects see the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPLASH_S390X_SYSROOT)
if(NOT SPLASH_S390X_SYSROOT)
  message(FATAL_ERROR "SPLASH_S390X_SYSROOT: the unpacked s390x libraries (scripts/cross.sh s390x makes them)")
endif()
get_filename_component(SPLASH_S390X_SYSROOT "${SPLASH_S390X_SYSROOT}" ABSOLUTE)

set(CMAKE_FIND_ROOT_PATH "${SPLASH_S390X_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SPLASH_S390X_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
  "${SPLASH_S390X_SYSROOT}/usr/lib/s390x-linux-gnu/pkgconfig:${SPLASH_S390X_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# GMP's header is the machine's own, below the multiarch folder.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT
    "-isystem ${SPLASH_S390X_SYSROOT}/usr/include -isystem ${SPLASH_S390X_SYSROOT}/usr/include/s390x-linux-gnu")
endforeach()
# The libraries' own dependencies (zlib under libpng, GMP under MPFR) are
# found at link time in the sysroot, and at run time qemu takes every
# library, the C library's too, from there.
foreach(dir lib/s390x-linux-gnu usr/lib/s390x-linux-gnu)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${SPLASH_S390X_SYSROOT}/${dir}")
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L "${SPLASH_S390X_SYSROOT}")
