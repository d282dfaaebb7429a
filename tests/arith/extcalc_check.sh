#!/bin/sh
# extcalc against the x87 and MPFR: random lines of every operation and class
# answered bit for bit, and the handling of lines it cannot read.
#   extcalc_check.sh EXTCALC REFERENCE [LINES]
set -eu
EXTCALC=$1
REFERENCE=$2
LINES=${3:-100000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$REFERENCE" --lines "$LINES" 12345 >"$WORK/lines"
"$REFERENCE" --answer <"$WORK/lines" >"$WORK/want"
"$EXTCALC" <"$WORK/lines" >"$WORK/got"
if ! cmp -s "$WORK/want" "$WORK/got"; then
    echo "extcalc differs from the reference:" >&2
    paste -d '|' "$WORK/lines" "$WORK/want" "$WORK/got" | awk -F'|' '$2 != $3' | head -5 >&2
    exit 1
fi
echo "$LINES lines answered as the x87 and MPFR do"

# A NaN typed in is handed on with its sign, as the x87 does (fadd, fsin);
# of two, the positive one. The reference (the x87 itself) agrees.
printf 'add nan 0x8p-3\nsub 0x8p-3 nan\nadd -nan 0x8p-3\nmul nan -nan\ndiv -nan nan\nadd -nan -nan\nsin nan\ncos -nan\nsin inf\nsub inf inf\n' >"$WORK/nan"
printf 'nan\nnan\n-nan\nnan\nnan\n-nan\nnan\n-nan\n-nan\n-nan\n' >"$WORK/nan.want"
"$EXTCALC" <"$WORK/nan" | cmp -s - "$WORK/nan.want" ||
    { echo "extcalc's NaNs:" >&2; "$EXTCALC" <"$WORK/nan" | paste -d '|' "$WORK/nan" - "$WORK/nan.want" >&2; exit 1; }
"$REFERENCE" --answer <"$WORK/nan" | cmp -s - "$WORK/nan.want" ||
    { echo "the reference's NaNs:" >&2; "$REFERENCE" --answer <"$WORK/nan" | paste -d '|' "$WORK/nan" - >&2; exit 1; }
echo "NaNs handed on as the x87 does"

# The longest line is answered (blanks fill it), one byte more ends the input.
pad=$(printf '%*s' $((4096 - 17)) '')
printf 'add 0x8p-3 0x8p-3%s\n' "$pad" >"$WORK/longest"
[ "$(wc -c <"$WORK/longest")" -eq 4097 ] || { echo "the longest line is not 4096 bytes" >&2; exit 1; }
[ "$("$EXTCALC" <"$WORK/longest")" = 0x8p-2 ] || { echo "a line of 4096 bytes is not answered" >&2; exit 1; }
printf 'add 0x8p-3 0x8p-3 %s\n' "$pad" >"$WORK/longer"
status=0
"$EXTCALC" <"$WORK/longer" >/dev/null 2>"$WORK/err" || status=$?
[ "$status" = 2 ] && grep -q '^extcalc: standard input: line 1 is longer than 4096 bytes$' "$WORK/err" ||
    { echo "a line of 4097 bytes: exit $status, $(cat "$WORK/err")" >&2; exit 1; }
echo "lines of 4096 bytes answered, longer ones refused"

# A bad line: one message, exit 2 at the end, the other lines still answered.
printf 'add 0x8p-3 0x8p-3\nadd 0x8p-3\nsin 0x1.5\nmul 0x8p-2 0xcp-3\n' >"$WORK/bad"
status=0
"$EXTCALC" <"$WORK/bad" >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" = 2 ] || { echo "exit code $status, not 2" >&2; exit 1; }
printf '0x8p-2\n0xcp-2\n' | cmp -s - "$WORK/out" || { echo "wrong answers around bad lines:" >&2; cat "$WORK/out" >&2; exit 1; }
[ "$(wc -l <"$WORK/err")" = 2 ] || { echo "not one message per bad line:" >&2; cat "$WORK/err" >&2; exit 1; }
grep -q '^extcalc: line 2: ' "$WORK/err" && grep -q '^extcalc: line 3: ' "$WORK/err" ||
    { echo "messages do not name the lines:" >&2; cat "$WORK/err" >&2; exit 1; }
echo "bad lines reported"
