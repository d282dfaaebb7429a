#!/bin/sh
# mkfont must turn the font drawing into the table that is checked in, and
# refuse a broken drawing with one line in the shared style, exit 2 and no
# output; a failed write is exit 74, and only a file is ever renamed over.
# Called as: font_generator.sh BUILD_DIR SOURCE_DIR
set -u
mkfont="$1/mkfont"
# In a cross build mkfont runs under the emulator (SPLASH_EMULATOR, words).
run="${SPLASH_EMULATOR:-}"
source="$2/platform/font8x8.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect_refusal NAME MESSAGE: runs mkfont on $work/NAME.txt
expect_refusal() {
    rm -f "$work/out.inc"
    $run "$mkfont" "$work/$1.txt" "$work/out.inc" 2>"$work/err"
    status=$?
    if [ "$status" -eq 0 ]; then
        echo "FAIL $1: mkfont accepted the broken drawing"; failures=$((failures + 1)); return
    fi
    [ "$status" -eq 2 ] || { echo "FAIL $1: exit code $status, expected 2"; failures=$((failures + 1)); }
    if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q '^mkfont: ' "$work/err"; then
        echo "FAIL $1: not one line that starts with mkfont: $(cat "$work/err")"; failures=$((failures + 1))
    fi
    if ! grep -qF -- "$2" "$work/err"; then
        echo "FAIL $1: expected a message with \"$2\", got: $(cat "$work/err")"; failures=$((failures + 1))
    fi
    if [ -e "$work/out.inc" ] || [ -e "$work/out.inc.tmp" ]; then
        echo "FAIL $1: output written anyway"; failures=$((failures + 1))
    fi
}

# The real drawing goes through: 256 glyphs of 8 bytes.
if ! $run "$mkfont" "$source" "$work/good.inc"; then
    echo "FAIL: mkfont refused platform/font8x8.txt"; exit 1
fi
count=$(grep -o '0x[0-9A-F][0-9A-F],' "$work/good.inc" | wc -l)
[ "$count" -eq 2048 ] || { echo "FAIL: table has $count bytes, expected 2048"; failures=$((failures + 1)); }
# The table compiled in is the one the drawing makes now.
if ! cmp -s "$work/good.inc" "$2/platform/font8x8.inc"; then
    echo "FAIL: platform/font8x8.inc is not what platform/font8x8.txt makes: cmake --build BUILD --target font"
    failures=$((failures + 1))
fi

# Line of the header of glyph 0x41, and of its first row.
header=$(grep -n '^0x41' "$source" | cut -d: -f1)
row=$((header + 1))

# The last glyph missing.
last=$(grep -n '^0xFF' "$source" | cut -d: -f1)
head -n $((last - 1)) "$source" >"$work/short.txt"
expect_refusal short "has 255 glyphs, expected 256"

# A row one pixel short, with the line number.
sed "${row}s/.\$//" "$source" >"$work/narrow.txt"
expect_refusal narrow ":$row: glyph row has 7 characters"

# A row one pixel long.
sed "${row}s/\$/./" "$source" >"$work/wide.txt"
expect_refusal wide "glyph row has 9 characters"

# A character that is neither '#' nor '.'.
sed "${row}s/^./x/" "$source" >"$work/badchar.txt"
expect_refusal badchar "'x' in column 1"

# A glyph with 7 rows: the next header comes too early.
sed "${row}d" "$source" >"$work/tall.txt"
expect_refusal tall "glyph 0x41 has 7 rows"

# Glyphs out of order: 0x41 labelled 0x42.
sed "${header}s/^0x41/0x42/" "$source" >"$work/order.txt"
expect_refusal order "glyph 0x42 out of order, expected 0x41"

# A stray line between glyphs.
sed "${header}i\\
stray text" "$source" >"$work/stray.txt"
expect_refusal stray "expected a glyph header"

# A 257th glyph.
{ cat "$source"; printf '0x00\n........\n........\n........\n........\n........\n........\n........\n........\n'; } >"$work/long.txt"
expect_refusal long "more than 256 glyphs"

# A missing file, and one too large to be a drawing.
expect_refusal missing "cannot read $work/missing.txt: no such file or directory"
head -c 1048577 /dev/zero | tr '\0' '/' >"$work/huge.txt"
expect_refusal huge "line 1 is longer than 256 bytes"
# The longest line, and one byte more.
{ printf '//%0254d\n' 0; cat "$source"; } >"$work/longest.txt"
$run "$mkfont" "$work/longest.txt" "$work/longest.inc" || { echo "FAIL: a line of 256 bytes refused"; failures=$((failures + 1)); }
{ printf '//%0255d\n' 0; cat "$source"; } >"$work/longer.txt"
expect_refusal longer "longer.txt: line 1 is longer than 256 bytes"
# A name with a terminal control is shown escaped.
expect_refusal "$(printf 'esc\033')" 'esc\x1b.txt: no such file or directory'

# The shared command line: --help, --version, a usage error.
$run "$mkfont" --help >"$work/help" || { echo "FAIL: mkfont --help failed"; failures=$((failures + 1)); }
grep -q 'OUTPUT.inc' "$work/help" || { echo "FAIL: mkfont --help names no OUTPUT.inc"; failures=$((failures + 1)); }
$run "$mkfont" --version | grep -q '^mkfont (Splash) ' || { echo "FAIL: mkfont --version"; failures=$((failures + 1)); }
$run "$mkfont" "$source" 2>"$work/err"
status=$?
if [ "$status" -ne 2 ] || ! grep -q '^mkfont: want the drawing .*(usage: mkfont ' "$work/err"; then
    echo "FAIL: one argument: exit $status, $(cat "$work/err")"; failures=$((failures + 1))
fi

# An old table stays when the drawing is refused, and is replaced when not.
echo old >"$work/keep.inc"
$run "$mkfont" "$work/short.txt" "$work/keep.inc" 2>/dev/null
[ "$(cat "$work/keep.inc")" = old ] || { echo "FAIL: a refused drawing touched the old table"; failures=$((failures + 1)); }
$run "$mkfont" "$source" "$work/keep.inc" && cmp -s "$work/keep.inc" "$work/good.inc" ||
    { echo "FAIL: the old table was not replaced"; failures=$((failures + 1)); }

# A link is written through, and stays a link.
cp "$work/good.inc" "$work/target.inc"
ln -s target.inc "$work/link.inc"
echo old >"$work/target.inc"
$run "$mkfont" "$source" "$work/link.inc" && [ -L "$work/link.inc" ] && cmp -s "$work/target.inc" "$work/good.inc" ||
    { echo "FAIL: the link was not written through"; failures=$((failures + 1)); }

# A device is written in place, never renamed over: a full device of our own
# (as root only; mknod needs it) fails the write with 74 and stays a device.
if mknod "$work/full" c 1 7 2>/dev/null; then
    $run "$mkfont" "$source" "$work/full" 2>"$work/err"
    status=$?
    [ "$status" -eq 74 ] || { echo "FAIL: the full device: exit $status, expected 74"; failures=$((failures + 1)); }
    grep -qF "mkfont: cannot write $work/full: no space left on device" "$work/err" ||
        { echo "FAIL: the full device: $(cat "$work/err")"; failures=$((failures + 1)); }
    [ -c "$work/full" ] || { echo "FAIL: the full device was replaced"; failures=$((failures + 1)); }
    [ -e "$work/full.tmp" ] && { echo "FAIL: a file was left beside the device"; failures=$((failures + 1)); }
else
    echo "mkfont: no device node check (mknod needs root)"
fi

[ "$failures" -eq 0 ] && echo "mkfont: all checks passed"
exit "$failures"
