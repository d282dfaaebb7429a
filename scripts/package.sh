#!/bin/sh
# Builds the release packages of Splash.
#   scripts/package.sh [BUILD_DIR]          - the Debian package, installed under /usr; the
#                                             .deb is left in BUILD_DIR (default build-package)
#   scripts/package.sh arm64 [BUILD_DIR]    - the same package for 64-bit ARM, cross-built with
#                                             Debian's aarch64 toolchain and arm64 libraries
#                                             (default build-package-arm64)
#   scripts/package.sh windows [BUILD_DIR]  - splash-VERSION-windows-x64.zip for 64-bit Windows,
#                                             cross-built with MinGW-w64 (default build-windows)
# Every build maps its folders out of the programs (SPLASH_REPRODUCIBLE), and
# the packages' times are SOURCE_DATE_EPOCH, the last commit's by default:
# the same commit makes the same bytes (scripts/release.sh).
# Then: sudo dpkg -i BUILD_DIR/splash-toy_*.deb, or unpack the zip anywhere on Windows.
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"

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
SOURCE_DATE_EPOCH=$(source_date_epoch)
export SOURCE_DATE_EPOCH

# Configures and builds BUILD for Windows with the libraries of
# scripts/mingw-deps.sh, at -O2 as the tests build (GCC 12 warns falsely at
# -O3 inside std::string, and warnings are errors); the zip takes stripped
# copies. (scripts/cross.sh builds and tests the same.)
windows_build() {
    need_packages cmake ninja-build g++-mingw-w64-x86-64-posix wine64 dpkg-dev libcli11-dev \
        zip groff-base
    deps=$("$ROOT/scripts/mingw-deps.sh")
    SPLASH_WINDOWS_DEPS="$deps" cmake -S "$ROOT" --preset windows -B "$1" >/dev/null
    WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$1/wine}" cmake --build "$1" -j "$JOBS" >&2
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

# deb PRESET BUILD: the Debian package of a Release build under /usr.
deb() {
    build=$2
    cmake -S "$ROOT" --preset "$1" -B "$build" >/dev/null
    cmake --build "$build" -j "$JOBS" >&2
    rm -f "$build"/splash-toy_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    package=$(ls "$build"/splash-toy_*.deb)
    # CPack stamps its entries with the time of the build: packed once more
    # by dpkg-deb, with every time SOURCE_DATE_EPOCH's, root as owner, names
    # sorted, and one compressor thread (xz's blocks follow its threads).
    tree=$build/deb-tree
    rm -rf "$tree"
    dpkg-deb -R "$package" "$tree"
    find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "$tree" "$package" >/dev/null
    rm -rf "$tree"
    echo "$package"
}

case "${1:-}" in
windows)
    shift
    windows_zip "$@"
    ;;
arm64)
    shift
    "$ROOT/scripts/setup.sh" package
    need_packages g++-aarch64-linux-gnu qemu-user libsdl2-dev:arm64 libpng-dev:arm64 \
        libgif-dev:arm64
    # dpkg-shlibdeps reads the arm64 libraries' dependencies.
    DEB_HOST_ARCH=arm64 deb package-arm64 "${1:-$ROOT/build-package-arm64}"
    ;;
*)
    "$ROOT/scripts/setup.sh" package
    deb package "${1:-$ROOT/build-package}"
    ;;
esac
