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
#   scripts/cross.sh all                   - both (build-aarch64, build-windows)
# Installs what it needs with apt-get (as root or through sudo). JOBS sets the
# build's parallelism (default: the processor count).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

AARCH64_PACKAGES="cmake ninja-build pkg-config libcli11-dev g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libpng-dev:arm64 libgif-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64"
WINDOWS_PACKAGES="cmake ninja-build g++-mingw-w64-x86-64-posix wine64 dpkg-dev libcli11-dev zip unzip groff-base
  xvfb xauth xdotool binutils g++ pkg-config libpng-dev libgif-dev libsdl2-dev libgtest-dev libgmock-dev"

# install_missing PACKAGE...: those that are missing; nothing when all are there.
install_missing() { "$ROOT/scripts/setup.sh" install "$@"; }

aarch64() {
    build=${1:-$ROOT/build-aarch64}
    # shellcheck disable=SC2086
    install_missing $AARCH64_PACKAGES
    cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-aarch64.cmake" \
        -DSPLASH_BENCH=OFF -DSPLASH_WERROR=ON >/dev/null
    cmake --build "$build" -j "$JOBS"
    (cd "$build" && ctest --output-on-failure -j "$JOBS" --timeout 900) ||
        { echo "cross.sh: the suite fails under qemu-aarch64" >&2; exit 1; }
    # The golden runs once more with the cross toolchain's own C library.
    "$ROOT/tests/golden/check.sh" qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/splash-headless" >/dev/null ||
        { echo "cross.sh: golden runs differ under qemu-aarch64 -L /usr/aarch64-linux-gnu" >&2; exit 1; }
    echo "aarch64: the suite and the golden runs pass under qemu"
}

# expect CODE TEXT ARG...: splash-headless.exe under wine with ARG... must end
# with CODE and say TEXT (on standard output or error).
expect() {
    code=$1 text=$2
    shift 2
    status=0
    "$WINE" "$EXE" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    if [ "$status" != "$code" ] || ! cat "$WORK/out" "$WORK/err" | grep -qF -- "$text"; then
        echo "FAIL windows: $*: exit $status (want $code), said: $(cat "$WORK/out" "$WORK/err")" >&2
        failures=$((failures + 1))
    fi
}

windows() {
    build=${1:-$ROOT/build-windows}
    # shellcheck disable=SC2086
    install_missing $WINDOWS_PACKAGES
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

    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
    failures=0
    expect 2 "--frames must be at least 1" --frames 0
    mkdir "$WORK/empty" "$WORK/upper" "$WORK/short" "$WORK/bad"
    expect 2 "Runtime error 002 at " --data "$WORK/empty" --frames 1
    # The report is the bytes the program writes, CR LF and all.
    [ "$(tr -cd '\r' <"$WORK/out" | wc -c)" = 1 ] || { echo "FAIL windows: the report's line end is not CR LF" >&2; failures=$((failures + 1)); }
    for f in kanal.scx zeiger.scx gfx2.pal; do
        upper=$(echo "$f" | tr a-z A-Z)
        cp "$ROOT/data/$f" "$WORK/upper/$upper"
        cp "$ROOT/data/$f" "$WORK/short/$f"
        cp "$ROOT/data/$f" "$WORK/bad/$f"
    done
    head -c 100 "$ROOT/data/gfx2.pal" >"$WORK/short/gfx2.pal"
    expect 100 "Runtime error 100 at " --data "$WORK/short" --frames 1
    printf 'BM%038d' 0 >"$WORK/bad/kanal.scx"
    expect 1 "kanal.scx ist kein 8 Bit BMP" --data "$WORK/bad" --frames 1
    # Windows' reasons in Linux's words: a folder where a file should be, a
    # file where a folder should be; the long form \\?\ of a path; a quote
    # that a backslash kept ("C:\Splash\" on cmd's command line).
    mkdir "$WORK/folder"
    cp "$ROOT/data/zeiger.scx" "$ROOT/data/gfx2.pal" "$WORK/folder/"
    mkdir "$WORK/folder/kanal.scx"
    expect 5 "kanal.scx in $(winepath -w "$WORK/folder" 2>/dev/null) is a folder, not a file" \
        --data "$(winepath -w "$WORK/folder" 2>/dev/null)" --frames 1
    expect 2 "cannot use data folder '$(winepath -w "$ROOT/data/gfx2.pal" 2>/dev/null)': not a folder" \
        --data "$(winepath -w "$ROOT/data/gfx2.pal" 2>/dev/null)" --frames 1
    "$WINE" "$EXE" --data "$ROOT/data" --frames 2 --trace "\\\\?\\$(winepath -w "$WORK/long.trace" 2>/dev/null)" </dev/null &&
        [ "$(wc -l <"$WORK/long.trace")" = 2 ] || { echo "FAIL windows: no trace through a long-form path" >&2; failures=$((failures + 1)); }
    expect 2 "holds a quote: a backslash before a closing quote keeps the quote" \
        --data "$(winepath -w "$ROOT/data" 2>/dev/null)\" --frames 1" --frames 1
    # Upper-case names, and a trace written to a file: the same bytes.
    "$WINE" "$EXE" --data "$WORK/upper" --seed 3 --frames 400 --keys 26:space,35:space --trace "$WORK/upper.jsonl"
    "$WINE" "$EXE" --data "$ROOT/data" --seed 3 --frames 400 --keys 26:space,35:space --trace - >"$WORK/default.jsonl"
    cmp -s "$WORK/upper.jsonl" "$WORK/default.jsonl" || { echo "FAIL windows: the traces differ" >&2; failures=$((failures + 1)); }
    [ "$failures" = 0 ] || exit 1

    # The Linux programs to compare with.
    linux=${SPLASH_LINUX_BUILD:-$ROOT/build-test}
    [ -f "$linux/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$linux" -G Ninja >/dev/null
    cmake --build "$linux" -j "$JOBS" --target splash splash-headless png2scx screenshot_frame
    "$ROOT/tests/scripts/windows_wine.sh" "$build" "$linux" "$ROOT"
    "$ROOT/tests/scripts/windows_zip.sh" "$ZIP" "$build" "$ROOT"
    echo "windows: the golden runs, the runner's checks, the window and the zip pass under wine"
}

case "${1:-}" in
aarch64) shift; aarch64 "$@" ;;
windows) shift; windows "$@" ;;
# One after the other, not "aarch64 && windows": set -e holds inside a
# function only where its call is no part of an && list.
all)
    aarch64
    windows
    ;;
*) echo "usage: scripts/cross.sh aarch64|windows [BUILD_DIR] | all" >&2; exit 2 ;;
esac
