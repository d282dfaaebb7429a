# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads
# variant); the programs run under wine. SDL2, libpng, giflib and zlib come
# from the prefix that scripts/mingw-deps.sh builds (static libraries):
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows.cmake \
#     -DSPLASH_WINDOWS_DEPS="$(scripts/mingw-deps.sh)"
#
# Without that prefix only splash-headless builds, writing traces but no
# pictures (-DSPLASH_PICTURES=OFF -DSPLASH_TESTS=OFF).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The libraries' prefix: the cache variable, else the environment's.
if(NOT SPLASH_WINDOWS_DEPS AND DEFINED ENV{SPLASH_WINDOWS_DEPS})
  set(SPLASH_WINDOWS_DEPS "$ENV{SPLASH_WINDOWS_DEPS}")
endif()
set(SPLASH_WINDOWS_DEPS "${SPLASH_WINDOWS_DEPS}" CACHE PATH "Prefix of the MinGW libraries (scripts/mingw-deps.sh)")
# try_compile's projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPLASH_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${SPLASH_WINDOWS_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: no DLLs to put beside the programs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# printf as C99 has it (%zu), not the old one of msvcrt; GCC's format checks
# here know only the old one, so they are off.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-format")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-format")
# Self-contained programs: no MinGW runtime DLLs to put beside them; no
# time in their headers, so that a build gives the same bytes every time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The host's pkg-config must not offer its own libraries; SDL2 comes through
# its CMake files (cmake/windows.cmake).
set(ENV{PKG_CONFIG_LIBDIR} "${SPLASH_WINDOWS_DEPS}/lib/pkgconfig")

# mkfont and mkicon, which the build runs, run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
