#!/bin/sh
# Builds the libraries of the Windows programs (SDL2, zlib, libpng, giflib)
# for 64-bit MinGW-w64 from Debian's own source packages, as static libraries,
# and prints the folder they are installed in (the prefix) on its last line.
#
#   scripts/mingw-deps.sh            - build what is missing, print the prefix
#   SPLASH_CACHE=DIR                 - where prefixes, sources and the private
#                                      apt lists live (default
#                                      ${XDG_CACHE_HOME:-$HOME/.cache}/splash)
#   SPLASH_DEPS_REFRESH=1            - read Debian's source lists again now
#                                      (they are read again after a week anyway)
#
# A prefix is named by a hash of the source packages' versions, the compiler's
# version, CLI11's version and this script: a second run with the same ones
# finds it and takes seconds. It is built in a temporary folder and renamed
# into place at the end, so an interrupted run leaves nothing that a later
# run would take for a finished build. The prefix also holds CLI11's headers
# (include/CLI, a copy of Debian's libcli11-dev) and the licences of the
# libraries (share/licenses).
#
# Debian's sources are reached through a private apt configuration under the
# cache, with deb-src entries made from the system's own Debian entries: the
# system's sources are not touched.
set -eu
JOBS=${JOBS:-$(nproc)}
CACHE=${SPLASH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/splash}
HOST=x86_64-w64-mingw32
CC_HOST=$HOST-gcc-posix
AR_HOST=$HOST-ar
PACKAGES="libsdl2 zlib libpng1.6 giflib"

say() { echo "mingw-deps: $*" >&2; }
fail() { say "$*"; exit 1; }

command -v "$CC_HOST" >/dev/null 2>&1 || fail "$CC_HOST is missing (scripts/setup.sh install g++-mingw-w64-x86-64-posix)"
command -v dpkg-source >/dev/null 2>&1 || fail "dpkg-source is missing (scripts/setup.sh install dpkg-dev)"
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)

# One run at a time per cache: a second one waits, then finds the first's work.
if command -v flock >/dev/null 2>&1; then
    exec 9>"$CACHE/.lock"
    flock 9
fi
# Whatever an interrupted run left half done; no other run is at work now.
rm -rf "$CACHE"/tmp-* "$CACHE"/sources/tmp-*

# ---------------------------------------------------------------- private apt

APT_DIR=$CACHE/apt
apt_opts() {
    echo "-o Dir::Etc::sourcelist=$APT_DIR/none.list -o Dir::Etc::sourceparts=$APT_DIR/sources.list.d" \
        "-o Dir::State::Lists=$APT_DIR/lists -o Dir::Cache=$APT_DIR/cache" \
        "-o APT::Sandbox::User=$(id -un)"
}

# deb-src entries for the system's Debian entries, in either of apt's formats.
write_sources() {
    mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
    : >"$APT_DIR/none.list"
    out=$APT_DIR/sources.list.d/debian-src.sources.new
    : >"$out"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # Stanzas whose URIs are Debian's, with Types: deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)URIs:[^\n]*debian/ && /(^|\n)Types:[^\n]*deb/ {
                 sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$out"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' "$f" >>"$out.list"
    done
    [ -s "$out" ] || rm -f "$out"
    [ -f "$out" ] && mv "$out" "$APT_DIR/sources.list.d/debian-src.sources"
    [ -s "$out.list" ] && mv "$out.list" "$APT_DIR/sources.list.d/debian-src.list"
    rm -f "$out.list"
    ls "$APT_DIR/sources.list.d/"debian-src.* >/dev/null 2>&1 || fail "no Debian entry in /etc/apt to make deb-src entries from"
}

lists_fresh() {
    [ "${SPLASH_DEPS_REFRESH:-0}" = 1 ] && return 1
    [ -f "$APT_DIR/updated" ] || return 1
    [ -z "$(find "$APT_DIR/updated" -mtime +7)" ]
}

if ! lists_fresh; then
    write_sources
    say "reading Debian's source lists"
    # shellcheck disable=SC2046
    if apt-get $(apt_opts) -q update >"$CACHE/apt-update.log" 2>&1; then
        touch "$APT_DIR/updated"
    elif ls "$APT_DIR"/lists/*Sources* >/dev/null 2>&1; then
        say "apt-get update failed ($CACHE/apt-update.log); using the lists read before"
    else
        fail "apt-get update failed: $(tail -n 3 "$CACHE/apt-update.log")"
    fi
fi

# ---------------------------------------------------------------- sources

SOURCES=$CACHE/sources
mkdir -p "$SOURCES"

# Versions of source package $1 in the lists, newest first.
versions() {
    # shellcheck disable=SC2046
    apt-cache $(apt_opts) showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u |
        while read -r v; do echo "$v"; done >"$CACHE/versions.tmp"
    # dpkg's order, not the text's.
    sorted=""
    while read -r v; do
        placed="" rest=""
        for s in $sorted; do
            if [ -z "$placed" ] && dpkg --compare-versions "$v" gt "$s"; then
                rest="$rest $v"
                placed=yes
            fi
            rest="$rest $s"
        done
        [ -z "$placed" ] && rest="$rest $v"
        sorted=$rest
    done <"$CACHE/versions.tmp"
    rm -f "$CACHE/versions.tmp"
    echo $sorted
}

# The .dsc of package $1 at version $2 (the file name has no epoch).
dsc_of() { echo "$SOURCES/${1}_$(echo "$2" | sed 's/^[0-9]*://').dsc"; }

# The newest version of $1 whose sources are here or can be fetched now (the
# mirror may lack a version that the lists name); prints it.
fetch_source() {
    for v in $(versions "$1"); do
        if [ -f "$(dsc_of "$1" "$v")" ]; then
            echo "$v"
            return 0
        fi
        tmp=$(mktemp -d "$SOURCES/tmp-XXXXXX")
        # apt-get checks the files against the lists' hashes.
        # shellcheck disable=SC2046
        if (cd "$tmp" && apt-get $(apt_opts) -q source --download-only "$1=$v" >"$tmp/log" 2>&1); then
            rm -f "$tmp/log"
            mv "$tmp"/* "$SOURCES"/
            rm -rf "$tmp"
            echo "$v"
            return 0
        fi
        say "$1 $v cannot be fetched: $(grep -m 1 '^E:' "$tmp/log" || tail -n 1 "$tmp/log")"
        rm -rf "$tmp"
    done
    return 1
}

VERSIONS=""
for p in $PACKAGES; do
    v=$(fetch_source "$p") || fail "no version of the source package $p could be had"
    VERSIONS="$VERSIONS$p $v
"
done
CLI11_VERSION=$(dpkg-query -W -f='${Version}' libcli11-dev 2>/dev/null || echo none)
COMPILER=$("$CC_HOST" --version | head -n 1)
KEY=$(printf '%s%s\n%s\n' "$VERSIONS" "libcli11-dev $CLI11_VERSION" "$COMPILER" | cat - "$0" | sha256sum | cut -c1-16)
PREFIX=$CACHE/mingw64-$KEY
if [ -f "$PREFIX/versions.txt" ]; then
    say "using $PREFIX"
    echo "$PREFIX"
    exit 0
fi

# ---------------------------------------------------------------- build

WORK=$(mktemp -d "$CACHE/tmp-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
STAGE=$WORK/prefix
mkdir -p "$STAGE/include" "$STAGE/lib" "$STAGE/share/licenses"
say "building into $PREFIX ($JOBS jobs)"
start=$(date +%s)

unpack() {
    p=$1
    v=$(echo "$VERSIONS" | sed -n "s/^$p //p")
    (cd "$WORK" && dpkg-source --no-check -x "$(dsc_of "$p" "$v")" "$WORK/$p" >"$WORK/$p.unpack.log" 2>&1) ||
        fail "cannot unpack $p $v: $(tail -n 3 "$WORK/$p.unpack.log")"
    mkdir -p "$STAGE/share/licenses/$p"
    cp "$WORK/$p/debian/copyright" "$STAGE/share/licenses/$p/copyright"
}

# Compiles the C files $3... of folder $2 in parallel into the static library $1.
compile_library() {
    lib=$1 dir=$2
    shift 2
    mkdir -p "$WORK/obj-$lib"
    for f in "$@"; do echo "$f"; done |
        (cd "$dir" && xargs -P "$JOBS" -I{} sh -c \
            "$CC_HOST -O2 -ffile-prefix-map=$WORK=/deps -I. -c {} -o '$WORK/obj-$lib/'\$(basename {} .c).o") ||
        fail "cannot compile $lib"
    "$AR_HOST" rcs "$STAGE/lib/lib$lib.a" "$WORK/obj-$lib"/*.o
}

# The libraries' source file names (SDL's messages and assertions carry them)
# are under /deps, not the temporary folder: a prefix built on any machine
# makes the same programs.
cmake_library() {
    name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER="$CC_HOST" -DCMAKE_CXX_COMPILER="$HOST-g++-posix" -DCMAKE_RC_COMPILER="$HOST-windres" \
        -DCMAKE_FIND_ROOT_PATH="$STAGE;/usr/$HOST" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_C_FLAGS="-ffile-prefix-map=$WORK=/deps" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$WORK=/deps" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$STAGE" "$@" >"$WORK/$name.cmake.log" 2>&1 ||
        fail "cannot configure $name: $(tail -n 20 "$WORK/$name.cmake.log")"
    cmake --build "$WORK/build-$name" -j "$JOBS" >"$WORK/$name.build.log" 2>&1 ||
        fail "cannot build $name: $(grep -m 5 -i error "$WORK/$name.build.log")"
    cmake --install "$WORK/build-$name" >"$WORK/$name.install.log" 2>&1 || fail "cannot install $name"
}

# zlib and giflib: their few C files, straight into static libraries.
unpack zlib
compile_library z "$WORK/zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$WORK/zlib/zlib.h" "$WORK/zlib/zconf.h" "$STAGE/include/"
cp "$WORK/zlib/LICENSE" "$STAGE/share/licenses/zlib/LICENSE"

unpack giflib
compile_library gif "$WORK/giflib" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c quantize.c
cp "$WORK/giflib/gif_lib.h" "$STAGE/include/"
cp "$WORK/giflib/COPYING" "$STAGE/share/licenses/giflib/COPYING"

unpack libpng1.6
cmake_library libpng "$WORK/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DZLIB_LIBRARY="$STAGE/lib/libz.a" -DZLIB_INCLUDE_DIR="$STAGE/include"
cp "$WORK/libpng1.6/LICENSE" "$STAGE/share/licenses/libpng1.6/LICENSE"

# SDL2 static: its licence (zlib's) allows it, and the programs then need no DLL.
unpack libsdl2
cmake_library libsdl2 "$WORK/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
cp "$WORK/libsdl2/LICENSE.txt" "$STAGE/share/licenses/libsdl2/LICENSE.txt"

# CLI11 is headers only: a copy, so that the cross build need not see /usr/include.
if [ -d /usr/include/CLI ]; then
    cp -r /usr/include/CLI "$STAGE/include/CLI"
    mkdir -p "$STAGE/share/licenses/cli11"
    cp /usr/share/doc/libcli11-dev/copyright "$STAGE/share/licenses/cli11/copyright" 2>/dev/null || true
fi

rm -rf "${STAGE:?}/share/man" "${STAGE:?}/share/doc" "${STAGE:?}/bin"
printf '%s%s\n%s\n' "$VERSIONS" "libcli11-dev $CLI11_VERSION" "$COMPILER" >"$STAGE/versions.txt"
# The prefix's own path is written into the CMake and pkg-config files.
grep -rlF "$STAGE" "$STAGE/lib" 2>/dev/null | while read -r f; do
    sed -i "s|$STAGE|$PREFIX|g" "$f"
done
rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
say "built in $(($(date +%s) - start)) s: $PREFIX"
echo "$PREFIX"
