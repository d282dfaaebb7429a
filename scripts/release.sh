#!/bin/sh
# Makes what a user downloads, from the commit checked out, into OUT:
#   splash-toy_VERSION_amd64.deb      the Debian package (scripts/package.sh)
#   splash-toy_VERSION_arm64.deb      the same for 64-bit ARM, lintian-clean, its
#                                     splash-headless playing the golden runs under qemu
#   splash-VERSION-windows-x64.zip    the Windows programs (scripts/package.sh windows)
#   splash-VERSION-web.zip            the page's files (scripts/web.sh), for any static host
#   splash-VERSION.tar.gz             the source (git archive)
#   SHA256SUMS                        of every file above
#
#   scripts/release.sh OUT [deb-amd64|deb-arm64|windows|web|source]...
# With names, only those (and SHA256SUMS of what OUT then holds). The builds
# are in build-release/ (SPLASH_RELEASE_BUILD), each made afresh: nothing of
# an earlier build goes into a release. Two clones of the same commit,
# at any paths, in any time zone, make the same bytes: every time is the
# commit's (SOURCE_DATE_EPOCH), the builds name no folder of theirs, archive
# entries are sorted, owned by root. JOBS sets the builds' parallelism.
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
[ $# -ge 1 ] || { echo "usage: scripts/release.sh OUT [deb-amd64|deb-arm64|windows|web|source]..." >&2; exit 2; }
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
shift
WANT=${*:-deb-amd64 deb-arm64 windows web source}
for artefact in $WANT; do
    case "$artefact" in
    deb-amd64 | deb-arm64 | windows | web | source) ;;
    *) echo "release.sh: no artefact '$artefact' (deb-amd64, deb-arm64, windows, web, source)" >&2; exit 2 ;;
    esac
done

cd "$ROOT"
git rev-parse --verify -q HEAD >/dev/null || { echo "release.sh: $ROOT is no git clone with a commit" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the tree has changes not committed: the artefacts are not those of $(git rev-parse --short HEAD)" >&2
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
TZ=UTC
LC_ALL=C
export SOURCE_DATE_EPOCH TZ LC_ALL
umask 022
VERSION=$(sed -n 's/^project(Splash VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || { echo "release.sh: no project(Splash VERSION ...) in CMakeLists.txt" >&2; exit 1; }
BUILD=${SPLASH_RELEASE_BUILD:-$ROOT/build-release}
mkdir -p "$BUILD"

# zip_folder ZIP DIR NAME: DIR's files under NAME/, in name order, every time
# the commit's, no owners or extra fields.
zip_folder() {
    rm -rf "$BUILD/zip-stage" "$1"
    mkdir -p "$BUILD/zip-stage"
    cp -R "$2" "$BUILD/zip-stage/$3"
    find "$BUILD/zip-stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$BUILD/zip-stage" && find "$3" | sort | zip -X -q -D "$1" -@)
    rm -rf "$BUILD/zip-stage"
}

deb_amd64() {
    rm -rf "$BUILD/amd64"
    package=$("$ROOT/scripts/package.sh" "$BUILD/amd64")
    cp "$package" "$OUT/"
}

deb_arm64() {
    rm -rf "$BUILD/arm64"
    package=$("$ROOT/scripts/package.sh" arm64 "$BUILD/arm64")
    lintian --fail-on error,warning "$package" >&2 ||
        { echo "release.sh: lintian finds fault with $package" >&2; exit 1; }
    rm -rf "$BUILD/arm64-unpacked"
    dpkg-deb -x "$package" "$BUILD/arm64-unpacked"
    "$ROOT/tests/golden/check.sh" qemu-aarch64 -L / "$BUILD/arm64-unpacked/usr/bin/splash-headless" >/dev/null ||
        { echo "release.sh: the arm64 package's splash-headless differs in the golden runs" >&2; exit 1; }
    rm -rf "$BUILD/arm64-unpacked"
    cp "$package" "$OUT/"
}

windows() {
    rm -rf "$BUILD/windows"
    zip=$("$ROOT/scripts/package.sh" windows "$BUILD/windows")
    cp "$zip" "$OUT/"
}

web() {
    rm -rf "$BUILD/web"
    SPLASH_WEB_BUILD="$BUILD/web" "$ROOT/scripts/web.sh" build
    zip_folder "$OUT/splash-$VERSION-web.zip" "$BUILD/web/site" "splash-$VERSION-web"
}

# git archive takes the commit's time for every entry; gzip -n leaves out
# the name and time of its own.
source_tarball() {
    git archive --format=tar --prefix="splash-$VERSION/" HEAD | gzip -9n >"$OUT/splash-$VERSION.tar.gz"
}

need_packages zip git lintian dpkg-dev
for artefact in $WANT; do
    echo "== $artefact" >&2
    case "$artefact" in
    deb-amd64) deb_amd64 ;;
    deb-arm64) deb_arm64 ;;
    windows) windows ;;
    web) web ;;
    source) source_tarball ;;
    esac
done
(cd "$OUT" && find . -maxdepth 1 -type f ! -name SHA256SUMS | sed 's|^\./||' | sort |
    xargs sha256sum >"$BUILD/SHA256SUMS")
mv "$BUILD/SHA256SUMS" "$OUT/SHA256SUMS"
cat "$OUT/SHA256SUMS"
