#!/bin/sh
# The Debian package made from a build: its dependencies, where its files go,
# that the installed program plays the same game from an empty folder, that
# the desktop entry, metainfo and manual pages pass their validators, and
# that it removes cleanly.
#   tests/scripts/package.sh BUILD_DIR SOURCE_DIR
# Unpacks the package into a scratch folder (dpkg -x); with
# SPLASH_PACKAGE_INSTALL=1, as root, installs it with dpkg -i and purges it.
# Exit 0 pass, 1 fail, 77 skip (a tool or the game missing).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)

# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli groff readelf lintian; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh package installs it)"
done
[ -z "${SPLASH_EMULATOR:-}" ] || skip "a package of a cross build is not checked on this machine"
[ -x "$BUILD/splash" ] || skip "$BUILD/splash was not built (SDL2 missing when configuring): the package would lack the game"
[ -f "$BUILD/CPackConfig.cmake" ] || fail "$BUILD/CPackConfig.cmake is missing"

PREFIX=$(cached "$BUILD" CMAKE_INSTALL_PREFIX)
GAMES=$(cached "$BUILD" SPLASH_INSTALL_GAMESDIR)
ID=$(cached "$BUILD" SPLASH_APP_ID)
case "$GAMES" in /*) ;; *) GAMES=$PREFIX/$GAMES ;; esac
BIN=$PREFIX/bin
SHARE=$PREFIX/share

WORK=$(mktemp -d)
INSTALLED=
PACKAGE=
cleanup() {
    [ -n "$INSTALLED" ] && dpkg --purge "$PACKAGE" >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack: $(tail -5 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/out/*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || fail "cpack made no .deb: $(tail -5 "$WORK/cpack.log")"
PACKAGE=$(dpkg-deb -f "$DEB" Package)

# The package's version is the programs' one.
VERSION=$("$BUILD/splash-headless" --version | sed -n 's/^splash-headless (Splash) //p')
[ -n "$VERSION" ] || fail "splash-headless --version says no version"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "package version $(dpkg-deb -f "$DEB" Version), programs $VERSION"

# Every shared library a program links comes from a package it depends on.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for program in splash splash-headless png2scx; do
    for soname in $(readelf -d "$BUILD/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v so="$soname" '$1 == so { print $NF; exit }')
        [ -n "$path" ] || fail "$program needs $soname, which ldconfig does not know"
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)
        [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
        [ -n "$owner" ] || fail "no package owns $path ($soname of $program)"
        echo "$DEPENDS" | tr ',' '\n' | grep -q "^ *$owner\( \|$\)" ||
            fail "$program links $soname of $owner, but the package depends on: $DEPENDS"
    done
done

# Unpacked, or installed when asked for.
if [ "${SPLASH_PACKAGE_INSTALL:-0}" = 1 ] && [ "$(id -u)" != 0 ]; then
    echo "not root: the package is unpacked, not installed"
fi
if [ "${SPLASH_PACKAGE_INSTALL:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
    ROOT=
    dpkg -i "$DEB" >"$WORK/dpkg.log" 2>&1 || fail "dpkg -i: $(tail -5 "$WORK/dpkg.log")"
    INSTALLED=1
else
    ROOT=$WORK/root
    dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
fi

# The files are where the package says, and the package holds what it should.
dpkg-deb -c "$DEB" | awk '$1 ~ /^-/ { print substr($6, 2) }' >"$WORK/files"
[ -s "$WORK/files" ] || fail "the package holds no files"
while read -r f; do
    [ -f "$ROOT$f" ] || fail "the package lists $f, but it is not there after installing"
done <"$WORK/files"
expect="$GAMES/splash $BIN/splash-headless $BIN/png2scx
    $SHARE/splash/zeiger.scx $SHARE/splash/kanal.scx $SHARE/splash/gfx2.pal
    $SHARE/applications/$ID.desktop $SHARE/metainfo/$ID.metainfo.xml
    $SHARE/man/man6/splash.6.gz $SHARE/man/man1/splash-headless.1.gz $SHARE/man/man1/png2scx.1.gz
    $SHARE/doc/$PACKAGE/copyright $SHARE/doc/$PACKAGE/changelog.gz"
for size in 16 22 24 32 48 64 128 256; do expect="$expect $SHARE/icons/hicolor/${size}x$size/apps/$ID.png"; done
for f in $expect; do grep -qx "$f" "$WORK/files" || fail "the package lacks $f"; done
for f in $GAMES/splash $BIN/splash-headless $BIN/png2scx; do [ -x "$ROOT$f" ] || fail "$f is not executable"; done
for f in zeiger.scx kanal.scx gfx2.pal; do
    cmp -s "$SOURCE/data/$f" "$ROOT$SHARE/splash/$f" || fail "the installed $f differs from data/$f"
done
for size in 16 22 24 32 48 64 128 256; do
    file "$ROOT$SHARE/icons/hicolor/${size}x$size/apps/$ID.png" | grep -q "PNG image data, $size x $size," ||
        fail "the ${size}x$size icon is not a $size x $size PNG"
done

# From an empty folder the installed program finds the installed data and
# plays the very game of the build's program on data/.
mkdir "$WORK/empty"
GAME="--frames 300 --seed 7 --keys 12:space,16:space --trace -"
# shellcheck disable=SC2086
(cd "$WORK/empty" && "$ROOT$BIN/splash-headless" $GAME) >"$WORK/installed.jsonl" 2>"$WORK/installed.err" ||
    fail "the installed splash-headless failed: $(cat "$WORK/installed.err")"
# shellcheck disable=SC2086
"$BUILD/splash-headless" --data "$SOURCE/data" $GAME >"$WORK/built.jsonl" || fail "the build's splash-headless failed"
[ "$(wc -l <"$WORK/built.jsonl")" -eq 300 ] || fail "the build's trace has $(wc -l <"$WORK/built.jsonl") lines, not 300"
cmp -s "$WORK/installed.jsonl" "$WORK/built.jsonl" || fail "the installed program's trace differs from the build's"
[ -z "$(ls -A "$WORK/empty")" ] || fail "the installed program left files in the folder it ran in"

# The desktop entry starts the installed game; the metainfo names the entry.
DESKTOP=$ROOT$SHARE/applications/$ID.desktop
desktop-file-validate "$DESKTOP" >"$WORK/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
grep -qi "error\|warning" "$WORK/desktop.log" && fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
EXEC=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$DESKTOP")
[ "$EXEC" = "$GAMES/splash" ] || fail "the desktop entry runs $EXEC, not $GAMES/splash"
METAINFO=$ROOT$SHARE/metainfo/$ID.metainfo.xml
appstreamcli validate --no-net "$METAINFO" >"$WORK/metainfo.log" 2>&1 || fail "appstreamcli validate: $(cat "$WORK/metainfo.log")"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$METAINFO" ||
    fail "the metainfo does not launch $ID.desktop"
grep -q "<release version=\"$VERSION\"" "$METAINFO" || fail "the metainfo's release is not $VERSION"

# Each manual page renders without a warning, names this version and the
# package's data folder.
PAGES="$SHARE/man/man6/splash.6.gz $SHARE/man/man1/splash-headless.1.gz $SHARE/man/man1/png2scx.1.gz"
for page in $PAGES; do
    gzip -dc "$ROOT$page" >"$WORK/page" || fail "$page is not gzip"
    out=$(groff -ww -z -man "$WORK/page" 2>&1) || fail "groff failed on $page: $out"
    [ -z "$out" ] || fail "groff warns on $page: $out"
    head -1 "$WORK/page" | grep -q "\"Splash $VERSION\"" || fail "$page is not the page of version $VERSION"
    ! grep -q "share/splash" "$WORK/page" || grep -q -F "$SHARE/splash" "$WORK/page" ||
        fail "$page does not name the data folder $SHARE/splash"
done
if command -v man >/dev/null 2>&1; then
    for page in $PAGES; do
        out=$(MANWIDTH=80 man -l "$ROOT$page" 2>&1 >/dev/null)
        [ -z "$out" ] || fail "man -l warns on $page: $out"
    done
fi

# The package's copyright names Splash's licence and those of the libraries
# it links, in Debian's machine-readable format.
COPYRIGHT=$ROOT$SHARE/doc/$PACKAGE/copyright
head -1 "$COPYRIGHT" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$SHARE/doc/$PACKAGE/copyright is not in the machine-readable format"
grep -q "^License: Expat" "$COPYRIGHT" || fail "the copyright file does not give Splash's licence"
sed -n '/^ Permission/,$p' "$COPYRIGHT" | sed 's/^ //; s/^\.$//' >"$WORK/licence"
sed -n '/^Permission/,$p' "$SOURCE/LICENSE" >"$WORK/mit"
cmp -s "$WORK/licence" "$WORK/mit" || fail "the copyright file's licence text is not that of LICENSE"
for library in SDL2 libpng giflib zlib; do
    grep -q "$library" "$COPYRIGHT" || fail "the copyright file does not name the licence of $library"
done

# lintian, Debian's package checker, finds no error and no warning (its
# overrides are in the package, each with its reason). Only a package for
# /usr is one for Debian (scripts/package.sh makes it): lintian refuses the
# others' /usr/local.
if [ "$PREFIX" = /usr ]; then
    lintian "$DEB" >"$WORK/lintian.log" 2>&1
    grep -q '^[EW]: ' "$WORK/lintian.log" && fail "lintian: $(grep '^[EW]: ' "$WORK/lintian.log")"
else
    echo "lintian not run: the package is for $PREFIX, not /usr"
fi

# Purged, the package leaves none of its files behind.
if [ -n "$INSTALLED" ]; then
    dpkg --purge "$PACKAGE" >"$WORK/dpkg.log" 2>&1 || fail "dpkg --purge: $(tail -5 "$WORK/dpkg.log")"
    INSTALLED=
    while read -r f; do
        [ ! -e "$f" ] || fail "$f is still there after dpkg --purge"
    done <"$WORK/files"
    [ ! -e "$SHARE/splash" ] || fail "$SHARE/splash is still there after dpkg --purge"
    dpkg -s "$PACKAGE" >/dev/null 2>&1 && fail "dpkg still knows the package after --purge"
else
    echo "unpacked into a scratch folder; removal is checked with SPLASH_PACKAGE_INSTALL=1 as root"
fi
echo "package $DEB: OK"
exit 0
