#!/bin/sh
# The manual pages against the programs: every program an install puts in
# place has a page, installed compressed; every long option its --help lists
# is in its page; the pages name this build's data folder and version, and
# render without a warning.
#   tests/scripts/man_pages.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
BUILD=$(cd "$1" && pwd)

say() { printf '%s\n' "$*" >&2; }
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

[ -z "${SPLASH_EMULATOR:-}" ] || skip "the programs of a cross build are not run here"
for tool in cmake gzip groff; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
STAGE=$WORK/stage
cmake --install "$BUILD" --prefix "$STAGE" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(tail -5 "$WORK/install.log")"

PREFIX=$(cached "$BUILD" CMAKE_INSTALL_PREFIX)
DATADIR=$(cached "$BUILD" CMAKE_INSTALL_DATADIR)
[ -n "$DATADIR" ] || DATADIR=$(cached "$BUILD" CMAKE_INSTALL_DATAROOTDIR)
[ -n "$DATADIR" ] || DATADIR=share
case "$DATADIR" in /*) ;; *) DATADIR=$PREFIX/$DATADIR ;; esac
DATA=$DATADIR/splash
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD/CMakeCache.txt")

failures=0
complain() {
    say "FAIL: $*"
    failures=$((failures + 1))
}

# Every installed program, wherever it went, has a compressed page.
programs=$(find "$STAGE" -type f -perm -u+x ! -name '*.so*' | sort)
[ -n "$programs" ] || fail "the install holds no program"
for path in $programs; do
    program=$(basename "$path")
    page=$(find "$STAGE" -path "*/man/man[1-8]/$program.[1-8].gz" | head -1)
    if [ -z "$page" ]; then
        complain "$program is installed without a manual page (share/man/manN/$program.N.gz)"
        continue
    fi
    [ -z "$(find "$STAGE" -path "*/man/*/$program.[1-8]")" ] || complain "$program's page is installed uncompressed too"
    gzip -t "$page" || {
        complain "$page is not gzip"
        continue
    }
    gzip -dc "$page" >"$WORK/page"

    # The long options of --help, each in the page as roff writes it (\-\-name).
    "$BUILD/$program" --help >"$WORK/help" 2>&1 || complain "$program --help exited with $?"
    options=$(grep -o -- '--[a-z][a-z0-9-]*' "$WORK/help" | sort -u)
    [ -n "$options" ] || complain "$program --help lists no option"
    for option in $options; do
        # The whole name: --frames is not found in --frames-dir.
        roff=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
        grep -q -E -- "$roff([^a-z0-9\\]|\\[^-]|\$)" "$WORK/page" ||
            complain "$program --help lists $option, which its page lacks"
    done

    head -1 "$WORK/page" | grep -q -F "\"Splash $VERSION\"" || complain "$program's page is not of version $VERSION"
    # The data folder named is this build's, and no other.
    if grep -q 'share/splash' "$WORK/page"; then
        grep -q -F "$DATA" "$WORK/page" || complain "$program's page does not name the data folder $DATA"
        sed 's/\\-/-/g' "$WORK/page" | grep -o '[^ ]*share/splash' | grep '^/' | grep -v -x -F "$DATA" >"$WORK/other" &&
            complain "$program's page names other data folders: $(tr '\n' ' ' <"$WORK/other")"
    fi
    out=$(groff -ww -z -man "$WORK/page" 2>&1) || complain "groff failed on $program's page: $out"
    [ -z "$out" ] || complain "groff warns on $program's page: $out"
done

[ "$failures" -eq 0 ] || exit 1
echo "pages of: $(for p in $programs; do basename "$p"; done | tr '\n' ' ')"
exit 0
