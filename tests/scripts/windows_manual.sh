#!/bin/sh
# The Windows manual (MANUAL.txt of the zip) made from the manual pages'
# source: a page for every program of the zip, each long option of the
# program's --help in it; no Linux path; no word split across lines; every
# command with the program's .exe name; UTF-8 with a byte-order mark and CR LF
# line ends.
#   tests/scripts/windows_manual.sh BUILD_DIR SOURCE_DIR [MANUAL.txt]
# Without MANUAL.txt it is made from BUILD_DIR's pages and the options are
# those of BUILD_DIR's programs. Exit 0 pass, 1 fail, 77 skip.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v groff >/dev/null 2>&1 || { echo "SKIP: groff is not installed" >&2; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PROGRAMS="splash splash-headless splash-atlas png2scx"

if [ $# -ge 3 ]; then
    MANUAL=$3
else
    MANUAL=$WORK/MANUAL.txt
    "$SOURCE/scripts/windows-manual.sh" "$BUILD/generated/man" "$MANUAL" 2>"$WORK/groff.err" ||
        fail "scripts/windows-manual.sh: $(cat "$WORK/groff.err")"
    [ ! -s "$WORK/groff.err" ] || fail "groff warns: $(cat "$WORK/groff.err")"
fi
[ -s "$MANUAL" ] || fail "$MANUAL is empty"

[ "$(head -c 3 "$MANUAL" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "MANUAL.txt starts with no UTF-8 byte-order mark"
[ "$(tr -cd '\n' <"$MANUAL" | wc -c)" = "$(tr -cd '\r' <"$MANUAL" | wc -c)" ] || fail "MANUAL.txt has lines without CR LF"
tail -c 2 "$MANUAL" | od -An -tx1 | grep -q "0d 0a" || fail "MANUAL.txt does not end with CR LF"
tail -c +4 "$MANUAL" | tr -d '\r' >"$WORK/text"
iconv -f UTF-8 -t UTF-8 "$WORK/text" >/dev/null 2>&1 || fail "MANUAL.txt is not UTF-8"

# Linux's places and words: absolute and home paths, the XDG folders, the
# installed data folder, paths with forward slashes between names.
# shellcheck disable=SC2088 # the text ~/, not the home folder
grep -n -E '~/|XDG|\.config|share/splash|\.\./|(^|[^A-Za-z0-9])/(usr|home|etc|tmp|dev|proc|opt|var)\b|[A-Za-z0-9_.]/[A-Za-z]|desktop.s menu|directory' \
    "$WORK/text" >"$WORK/linux" && fail "MANUAL.txt names Linux's places:
$(cat "$WORK/linux")"
# A word split at a line end cannot be found or copied (--keys-file, wa-ter).
grep -n -E '[A-Za-z0-9]-$' "$WORK/text" >"$WORK/split" && fail "MANUAL.txt splits words at line ends:
$(cat "$WORK/split")"

# A command names its program as it is typed on Windows, with .exe (lines
# joined: a command may wrap).
tr '\n' ' ' <"$WORK/text" | tr -s ' ' |
    grep -o -E '(^|[^A-Za-z0-9.-])(splash|splash-headless|splash-atlas|png2scx) --[a-z][a-z0-9-]*' >"$WORK/bare" &&
    fail "MANUAL.txt names programs without .exe in commands:
$(cat "$WORK/bare")"

for program in $PROGRAMS; do
    # Its page: from its NAME line to the footer.
    awk -v name="       $program.exe - " 'index($0, name) == 1 { on = 1 } on { print } on && /^Splash [0-9]/ { exit }' \
        "$WORK/text" >"$WORK/page"
    [ -s "$WORK/page" ] || fail "MANUAL.txt has no page for $program.exe"
    # (A cross build's programs are not run here.)
    [ $# -ge 3 ] || [ -n "${SPLASH_EMULATOR:-}" ] && continue
    "$BUILD/$program" --help >"$WORK/help" 2>&1 || fail "$program --help: exit code $?"
    for option in $(grep -o -- '--[a-z][a-z0-9-]*' "$WORK/help" | sort -u); do
        grep -q -E -- "$option([^a-z0-9-]|\$)" "$WORK/page" || fail "$program.exe's page lacks $option, which --help lists"
    done
done
echo "PASS: MANUAL.txt has the Windows pages of $PROGRAMS, names no Linux place, splits no word, gives every command its .exe"
