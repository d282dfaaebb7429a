#!/bin/sh
# Builds the release packages of Splash.
#   scripts/package.sh [BUILD_DIR]          - the Debian package, installed under /usr; the
#                                             .deb is left in BUILD_DIR (default build-package)
#   scripts/package.sh windows [BUILD_DIR]  - splash-VERSION-windows-x64.zip for 64-bit Windows,
#                                             cross-built with MinGW-w64 (default build-windows)
# Then: sudo dpkg -i BUILD_DIR/splash-toy_*.deb, or unpack the zip anywhere on Windows.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)

# The time that the release's files carry: SOURCE_DATE_EPOCH when it is set,
# else the last commit's, else (outside a git checkout) a fixed one, the
# release day; never the clock's.
source_date_epoch() {
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    else
        git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 1797897600
    fi
}

# Configures and builds BUILD for Windows with the libraries of
# scripts/mingw-deps.sh, at -O2 as the tests build (GCC 12 warns falsely at
# -O3 inside std::string, and warnings are errors); the zip takes stripped
# copies. (scripts/cross.sh builds and tests the same.)
windows_build() {
    "$ROOT/scripts/setup.sh" install cmake ninja-build g++-mingw-w64-x86-64-posix wine64 dpkg-dev libcli11-dev \
        zip groff-base
    deps=$("$ROOT/scripts/mingw-deps.sh")
    cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-windows.cmake" \
        -DSPLASH_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLASH_BENCH=OFF -DSPLASH_TESTS=OFF \
        -DSPLASH_WERROR=ON >/dev/null
    WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$1/wine}" cmake --build "$1" -j "${JOBS:-$(nproc)}" >&2
    echo "$deps"
}

# The zip: the four programs (no DLLs: every library is linked in), the
# default data beside them, the manual as text, and the licences.
windows_zip() {
    build=${1:-$ROOT/build-windows}
    deps=$(windows_build "$build")
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    name=splash-$version-windows-x64
    stage=$build/zip/$name
    rm -rf "$build/zip" "$build/$name.zip"
    mkdir -p "$stage/licenses"
    # The programs' headers carry the commit's time, not the clock's (strip
    # writes one; the linker leaves none).
    stamp=$(source_date_epoch)
    for program in splash splash-headless splash-atlas png2scx; do
        SOURCE_DATE_EPOCH=$stamp x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
    done
    cp "$ROOT/data/zeiger.scx" "$ROOT/data/kanal.scx" "$ROOT/data/gfx2.pal" "$stage/"
    # Windows' own editors take CR LF.
    crlf() { sed 's/$/\r/'; }
    "$ROOT/scripts/windows-manual.sh" "$build/generated/man" "$stage/MANUAL.txt"
    crlf <"$ROOT/dist/windows/README.txt" >"$stage/README.txt"
    crlf <"$ROOT/LICENSE" >"$stage/LICENSE.txt"
    for lib in "$deps"/share/licenses/*/; do
        lib=$(basename "$lib")
        case "$lib" in SDL2) continue ;; esac # SDL's own copy of what libsdl2/ holds
        for f in "$deps/share/licenses/$lib"/*; do
            crlf <"$f" >"$stage/licenses/$lib-$(basename "$f" .txt).txt"
        done
    done
    # The MinGW-w64 runtime and GCC's libraries, linked into every program.
    crlf </usr/share/doc/mingw-w64-common/copyright >"$stage/licenses/mingw-w64-runtime-copyright.txt"
    crlf </usr/share/doc/gcc-mingw-w64-base/copyright >"$stage/licenses/gcc-runtime-copyright.txt"
    # The same bytes from the same tree: every entry's time that of the last
    # commit, the same modes whatever the umask, no owners, a fixed order.
    find "$build/zip" -type d -exec chmod 755 {} +
    find "$build/zip" -type f -exec chmod 644 {} +
    chmod 755 "$stage"/*.exe
    find "$build/zip" -exec touch -h -d "@$stamp" {} +
    (cd "$build/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D "$build/$name.zip" -@)
    echo "$build/$name.zip"
}

if [ "${1:-}" = windows ]; then
    shift
    windows_zip "$@"
    exit 0
fi

BUILD=${1:-$ROOT/build-package}
"$ROOT/scripts/setup.sh" package
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSPLASH_TESTS=OFF -DSPLASH_BENCH=OFF >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
# The package's files and its archives carry the commit's time.
SOURCE_DATE_EPOCH=$(source_date_epoch) cpack -G DEB >/dev/null
ls "$BUILD"/splash-toy_*.deb
