#!/bin/sh
# splash-headless.exe under wine: its stops (usage, run-time errors 002 and
# 100, a bad picture) with their exit codes and words, the report's CR LF,
# Windows' reasons in Linux's words, long-form paths, a quote kept by a
# backslash, and data files found by upper-case names, giving the same trace.
#   tests/scripts/windows_headless.sh WINDOWS_BUILD SOURCE_DIR
# Exit 0 pass, 1 fail. WINE names wine64.
set -u
EXE=$(cd "$1" && pwd)/splash-headless.exe
SOURCE=$(cd "$2" && pwd)
WINE=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$(dirname "$EXE")/wine}"
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"
[ -f "$EXE" ] || fail "$EXE was not built"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
failed() {
    echo "FAIL windows: $*" >&2
    failures=$((failures + 1))
}

# expect CODE TEXT ARG...: splash-headless.exe with ARG... must end with CODE
# and say TEXT (on standard output or error).
expect() {
    code=$1 text=$2
    shift 2
    status=0
    "$WINE" "$EXE" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    if [ "$status" != "$code" ] || ! cat "$WORK/out" "$WORK/err" | grep -qF -- "$text"; then
        failed "$*: exit $status (want $code), said: $(cat "$WORK/out" "$WORK/err")"
    fi
}

expect 2 "--frames must be at least 1" --frames 0
mkdir "$WORK/empty" "$WORK/upper" "$WORK/short" "$WORK/bad"
expect 2 "Runtime error 002 at " --data "$WORK/empty" --frames 1
# The report is the bytes the program writes, CR LF and all.
[ "$(tr -cd '\r' <"$WORK/out" | wc -c)" = 1 ] || failed "the report's line end is not CR LF"
for f in kanal.scx zeiger.scx gfx2.pal; do
    upper=$(echo "$f" | tr '[:lower:]' '[:upper:]')
    cp "$SOURCE/data/$f" "$WORK/upper/$upper"
    cp "$SOURCE/data/$f" "$WORK/short/$f"
    cp "$SOURCE/data/$f" "$WORK/bad/$f"
done
head -c 100 "$SOURCE/data/gfx2.pal" >"$WORK/short/gfx2.pal"
expect 100 "Runtime error 100 at " --data "$WORK/short" --frames 1
printf 'BM%038d' 0 >"$WORK/bad/kanal.scx"
expect 1 "kanal.scx ist kein 8 Bit BMP" --data "$WORK/bad" --frames 1
# Windows' reasons in Linux's words: a folder where a file should be, a
# file where a folder should be; the long form \\?\ of a path; a quote
# that a backslash kept ("C:\Splash\" on cmd's command line).
mkdir "$WORK/folder"
cp "$SOURCE/data/zeiger.scx" "$SOURCE/data/gfx2.pal" "$WORK/folder/"
mkdir "$WORK/folder/kanal.scx"
expect 5 "kanal.scx in $(winepath -w "$WORK/folder" 2>/dev/null) is a folder, not a file" \
    --data "$(winepath -w "$WORK/folder" 2>/dev/null)" --frames 1
expect 2 "cannot use data folder '$(winepath -w "$SOURCE/data/gfx2.pal" 2>/dev/null)': not a folder" \
    --data "$(winepath -w "$SOURCE/data/gfx2.pal" 2>/dev/null)" --frames 1
if ! "$WINE" "$EXE" --data "$SOURCE/data" --frames 2 --trace "\\\\?\\$(winepath -w "$WORK/long.trace" 2>/dev/null)" </dev/null ||
    [ "$(wc -l <"$WORK/long.trace")" != 2 ]; then
    failed "no trace through a long-form path"
fi
expect 2 "holds a quote: a backslash before a closing quote keeps the quote" \
    --data "$(winepath -w "$SOURCE/data" 2>/dev/null)\" --frames 1" --frames 1
# Upper-case names, and a trace written to a file: the same bytes.
"$WINE" "$EXE" --data "$WORK/upper" --seed 3 --frames 400 --keys 26:space,35:space --trace "$WORK/upper.jsonl" ||
    failed "the run with upper-case names failed"
"$WINE" "$EXE" --data "$SOURCE/data" --seed 3 --frames 400 --keys 26:space,35:space --trace - >"$WORK/default.jsonl" ||
    failed "the run with the default data failed"
cmp -s "$WORK/upper.jsonl" "$WORK/default.jsonl" || failed "the traces differ"
[ "$failures" = 0 ] || exit 1
echo "windows: splash-headless.exe's stops and names pass"
