#!/bin/sh
# Builds Splash for other machines and runs its tests there, under emulation.
#   scripts/cross.sh aarch64 [BUILD_DIR]   - 64-bit ARM Linux under qemu-user: the
#                                            whole CTest suite, golden runs included
#   scripts/cross.sh windows [BUILD_DIR]   - every program for 64-bit Windows
#                                            (MinGW-w64, scripts/mingw-deps.sh) under
#                                            wine and Xvfb: the golden runs, the
#                                            runner's checks, the same bytes as the
#                                            Linux build (SPLASH_LINUX_BUILD, default
#                                            build-test), the window, the release zip
#   scripts/cross.sh s390x [BUILD_DIR]     - 64-bit IBM Z Linux, big-endian, under
#                                            qemu-user: the whole CTest suite and the
#                                            golden runs (the software Extended)
#   scripts/cross.sh all                   - all three (build-aarch64, build-s390x,
#                                            build-windows)
# Installs what it needs with apt-get (as root or through sudo). JOBS sets the
# build's parallelism (default: the processor count).
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"

AARCH64_PACKAGES="cmake ninja-build pkg-config libcli11-dev g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libpng-dev:arm64 libgif-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64"
WINDOWS_PACKAGES="cmake ninja-build g++-mingw-w64-x86-64-posix wine64 dpkg-dev libcli11-dev zip unzip groff-base
  xvfb xauth xdotool binutils g++ pkg-config libpng-dev libgif-dev libsdl2-dev libgtest-dev libgmock-dev"


aarch64() {
    build=${1:-$ROOT/build-aarch64}
    # shellcheck disable=SC2086
    need_packages $AARCH64_PACKAGES
    cmake -S "$ROOT" --preset aarch64 -B "$build" >/dev/null
    cmake --build "$build" -j "$JOBS"
    (cd "$build" && ctest --output-on-failure -j "$JOBS" --timeout 900) ||
        { echo "cross.sh: the suite fails under qemu-aarch64" >&2; exit 1; }
    # The golden runs once more with the cross toolchain's own C library.
    "$ROOT/tests/golden/check.sh" qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/splash-headless" >/dev/null ||
        { echo "cross.sh: golden runs differ under qemu-aarch64 -L /usr/aarch64-linux-gnu" >&2; exit 1; }
    same_bytes "$build" qemu-aarch64 -L /
    echo "aarch64: the suite, the golden runs and the same files as here pass under qemu"
}

# same_bytes BUILD EMULATOR...: the files the programs of BUILD write are
# those of the native build (SPLASH_LINUX_BUILD, default build-test).
same_bytes() {
    cross=$1
    shift
    linux=${SPLASH_LINUX_BUILD:-$ROOT/build-test}
    [ -f "$linux/CMakeCache.txt" ] || cmake -S "$ROOT" --preset test -B "$linux" >/dev/null
    cmake --build "$linux" -j "$JOBS" --target splash-headless splash-atlas png2scx mkdata fontsheet mkicon
    "$ROOT/tests/scripts/same_bytes.sh" "$linux" "$cross" "$ROOT" "$@" ||
        { echo "cross.sh: files differ under $1" >&2; exit 1; }
}

S390X_PACKAGES="cmake ninja-build pkg-config libcli11-dev g++-s390x-linux-gnu qemu-user dpkg-dev"
# Debian's s390x libraries, unpacked into the build's sysroot
# (cmake/toolchain-s390x.cmake says why not through multiarch).
S390X_LIBRARIES="libc6 libstdc++6 libgcc-s1 zlib1g zlib1g-dev libpng16-16 libpng-dev libgif7 libgif-dev
  libgtest-dev libgmock-dev libmpfr6 libmpfr-dev libgmp10 libgmp-dev libgmpxx4ldbl"

s390x_sysroot() {
    sysroot=$1
    [ -f "$sysroot/.complete" ] && return 0
    rm -rf "$sysroot"
    mkdir -p "$sysroot/debs"
    # apt-get download drops root's rights to _apt, who must reach the folder.
    chmod 777 "$sysroot/debs"
    # shellcheck disable=SC2046,SC2086
    (cd "$sysroot/debs" && apt-get download $(printf '%s:s390x ' $S390X_LIBRARIES) >&2) ||
        { echo "cross.sh: cannot download the s390x libraries (apt-get update, then try again)" >&2; exit 1; }
    for deb in "$sysroot"/debs/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
    touch "$sysroot/.complete"
}

s390x() {
    build=${1:-$ROOT/build-s390x}
    # shellcheck disable=SC2086
    need_packages $S390X_PACKAGES
    s390x_sysroot "$build/sysroot"
    cmake -S "$ROOT" --preset s390x -B "$build" -DSPLASH_S390X_SYSROOT="$build/sysroot" >/dev/null
    cmake --build "$build" -j "$JOBS"
    (cd "$build" && ctest --output-on-failure -j "$JOBS" --timeout 900) ||
        { echo "cross.sh: the suite fails under qemu-s390x" >&2; exit 1; }
    same_bytes "$build" qemu-s390x -L "$build/sysroot"
    echo "s390x: the suite, the golden runs and the same files as here pass under qemu"
}

windows() {
    build=${1:-$ROOT/build-windows}
    # shellcheck disable=SC2086
    need_packages $WINDOWS_PACKAGES
    WINE=/usr/lib/wine/wine64
    EXE=$build/splash-headless.exe
    export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$build/wine}"
    # The build and the zip, as scripts/package.sh makes them.
    ZIP=$(JOBS=$JOBS "$ROOT/scripts/package.sh" windows "$build")
    # Made again from the same tree: the same bytes.
    cp "$ZIP" "$build/first.zip"
    sleep 1
    [ "$(JOBS=$JOBS "$ROOT/scripts/package.sh" windows "$build")" = "$ZIP" ] && cmp "$build/first.zip" "$ZIP" ||
        { echo "FAIL windows: the zip made twice from the same tree differs" >&2; exit 1; }
    rm -f "$build/first.zip"
    "$ROOT/tests/golden/check.sh" "$WINE" "$EXE"

    WINE=$WINE "$ROOT/tests/scripts/windows_headless.sh" "$build" "$ROOT"

    # The Linux programs to compare with.
    linux=${SPLASH_LINUX_BUILD:-$ROOT/build-test}
    [ -f "$linux/CMakeCache.txt" ] || cmake -S "$ROOT" --preset test -B "$linux" >/dev/null
    cmake --build "$linux" -j "$JOBS" --target splash splash-headless png2scx screenshot_frame
    "$ROOT/tests/scripts/windows_wine.sh" "$build" "$linux" "$ROOT"
    "$ROOT/tests/scripts/windows_zip.sh" "$ZIP" "$build" "$ROOT"
    echo "windows: the golden runs, the runner's checks, the window and the zip pass under wine"
}

case "${1:-}" in
aarch64) shift; aarch64 "$@" ;;
s390x) shift; s390x "$@" ;;
windows) shift; windows "$@" ;;
# One after the other, not "aarch64 && windows": set -e holds inside a
# function only where its call is no part of an && list.
all)
    aarch64
    s390x
    windows
    ;;
*) echo "usage: scripts/cross.sh aarch64|s390x|windows [BUILD_DIR] | all" >&2; exit 2 ;;
esac
