#!/bin/sh
# Endless and huge inputs end at once with a clear error, under a 256 MB
# address-space limit: /dev/zero, a FIFO that a writer keeps full and a link
# to /dev/zero, as a recording, a key script, extcalc's input and a data file
# of a replay; a PNG header that claims 65535 x 65535; and splash-atlas with
# too little memory for all its threads.
#   tests/scripts/endless_inputs.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (sanitizers or an emulator: their own memory
# needs more address space than the limit).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"
[ "${SPLASH_SANITIZED:-OFF}" = ON ] && skip "the sanitizers reserve more address space than the limit"
[ -n "${SPLASH_EMULATOR:-}" ] && skip "under an emulator"
need_tools timeout
WORK=$(mktemp -d)
WRITERS=""
cleanup() {
    for p in $WRITERS; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

ln -s /dev/zero "$WORK/zero-link"
# A FIFO with a writer that never stops.
fifo() {
    rm -f "$WORK/fifo"
    mkfifo "$WORK/fifo"
    cat /dev/zero >"$WORK/fifo" 2>/dev/null &
    WRITERS="$WRITERS $!"
}

# expect WHAT PATTERN COMMAND...: within 1 s (the timeout allows 5 on a busy
# machine), a non-zero exit that is not a signal, one line on standard error
# that matches PATTERN.
expect() {
    what=$1 pattern=$2
    shift 2
    start=$(date +%s%N)
    # shellcheck disable=SC3045 # dash's ulimit, as bash's, takes -v
    (ulimit -v 262144 && exec timeout 5 "$@") >"$WORK/out" 2>"$WORK/err" </dev/null
    code=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$code" -ne 0 ] && [ "$code" -lt 124 ] || fail "$what: exit code $code ($(head -c 300 "$WORK/err"))"
    [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$what: want one line, got: $(head -c 300 "$WORK/err")"
    grep -q -- "$pattern" "$WORK/err" || fail "$what: says $(cat "$WORK/err"), want $pattern"
    echo "ok   $what: ${ms} ms: $(cat "$WORK/err")"
}

H=$BUILD/splash-headless
for input in /dev/zero "$WORK/zero-link" fifo; do
    path=$input
    [ "$input" = fifo ] && { fifo; path=$WORK/fifo; }
    expect "--replay $input" "line 1 is longer than 1024 bytes" "$H" --data "$SOURCE/data" --replay "$path"
    [ "$input" = fifo ] && { fifo; path=$WORK/fifo; }
    expect "--keys-file $input" "line 1 is longer than 65536 bytes" "$H" --data "$SOURCE/data" --keys-file "$path"
    [ "$input" = fifo ] && { fifo; path=$WORK/fifo; }
    expect "extcalc < $input" "line 1 is longer than 4096 bytes" sh -c 'exec "$0" <"$1"' "$BUILD/extcalc" "$path"
done
expect "extcalc < a folder" "is a directory" sh -c 'exec "$0" <"$1"' "$BUILD/extcalc" "$WORK"
expect "--replay a folder" "it is a folder" "$H" --data "$SOURCE/data" --replay "$WORK"

# A recording whose data file is a link to /dev/zero, or a FIFO.
mkdir "$WORK/data"
cp "$SOURCE/data/zeiger.scx" "$SOURCE/data/kanal.scx" "$SOURCE/data/gfx2.pal" "$WORK/data/"
"$H" --data "$WORK/data" --frames 3 --keys 1:esc >/dev/null || fail "the data copy does not play"
hash() { sha256sum "$1" | cut -d' ' -f1; }
{
    echo "splash-recording 1"
    echo "seed 1"
    echo "data zeiger.scx $(hash "$WORK/data/zeiger.scx")"
    echo "data kanal.scx $(hash "$WORK/data/kanal.scx")"
    echo "data gfx2.pal $(hash "$WORK/data/gfx2.pal")"
    echo "frames 5"
    echo "end"
} >"$WORK/game.rec"
"$H" --data "$WORK/data" --replay "$WORK/game.rec" >/dev/null || fail "the recording does not replay"
rm "$WORK/data/kanal.scx"
expect "a missing data file" "are not the recording.s: kanal.scx is missing here (no such file)" \
    "$H" --data "$WORK/data" --replay "$WORK/game.rec"
ln -s /dev/zero "$WORK/data/kanal.scx"
expect "a data file linked to /dev/zero" "kanal.scx cannot be hashed (not a regular file)" \
    "$H" --data "$WORK/data" --replay "$WORK/game.rec"
rm "$WORK/data/kanal.scx"
mkfifo "$WORK/data/kanal.scx"
expect "a data file that is a FIFO" "kanal.scx cannot be hashed (not a regular file)" "$H" --data "$WORK/data" --replay "$WORK/game.rec"

# A PNG of 69 bytes whose header claims 65535 x 65535; png2scx's inputs endless.
if [ -x "$BUILD/png2scx" ]; then
    python3 - "$WORK/huge.png" <<'PY'
import struct, sys, zlib
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
ihdr = struct.pack(">IIBBBBB", 65535, 65535, 8, 6, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 9)) +
                              chunk(b"IEND", b""))
PY
    expect "png2scx of a 65535 x 65535 header" "more than 591360 pixels" \
        "$BUILD/png2scx" --palette "$SOURCE/data/gfx2.pal" "$WORK/huge.png" "$WORK/o.scx"
    expect "png2scx of /dev/zero" "is not a PNG file" \
        "$BUILD/png2scx" --palette "$SOURCE/data/gfx2.pal" /dev/zero "$WORK/o.scx"
    expect "png2scx with a palette too short" "fewer than 768 bytes" \
        "$BUILD/png2scx" --palette "$WORK/huge.png" "$WORK/huge.png" "$WORK/o.scx"
fi

# splash-atlas with room for only some of its threads: it says so and runs on.
if [ -x "$BUILD/splash-atlas" ]; then
    # shellcheck disable=SC3045 # dash's ulimit, as bash's, takes -v
    (ulimit -v 262144 && exec timeout 60 "$BUILD/splash-atlas" --data "$SOURCE/data" --jobs 200 \
        --csv "$WORK/few.csv") >"$WORK/out" 2>"$WORK/err"
    code=$?
    [ "$code" -eq 0 ] || fail "splash-atlas --jobs 200 under the limit: exit code $code ($(cat "$WORK/err"))"
    grep -q "splash-atlas: could start [0-9]* of 200 threads" "$WORK/err" || fail "splash-atlas said: $(cat "$WORK/err")"
    "$BUILD/splash-atlas" --data "$SOURCE/data" --jobs 2 --csv "$WORK/two.csv" >/dev/null 2>&1 ||
        fail "splash-atlas --jobs 2"
    cmp -s "$WORK/few.csv" "$WORK/two.csv" || fail "splash-atlas on fewer threads gives another table"
    echo "ok   splash-atlas --jobs 200: $(cat "$WORK/err")"
fi
echo "PASS: every endless input ended at once with one line"
