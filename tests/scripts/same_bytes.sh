#!/bin/sh
# Every file a program writes, made by a native build and by a cross build
# run under emulation: the same bytes. On a big-endian machine a byte-order
# fault in any reader or writer (SCX, palette, PNG, GIF, ICO, recordings, traces,
# the atlas's table) shows here.
#   tests/scripts/same_bytes.sh NATIVE_BUILD CROSS_BUILD SOURCE_DIR EMULATOR [ARG...]
# Exit 0 the same, 1 a difference or a failed run.
set -u
NATIVE=$(cd "$1" && pwd)
CROSS=$(cd "$2" && pwd)
SOURCE=$(cd "$3" && pwd)
shift 3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# made SIDE PROGRAM ARG...: runs PROGRAM of that side's build in WORK/SIDE,
# where @ in an argument stands for that folder.
made() {
    side=$1 program=$2
    shift 2
    mkdir -p "$WORK/$side"
    if [ "$side" = native ]; then
        run="$NATIVE/$program"
    else
        run="$CROSS/$program"
    fi
    args=
    for a in "$@"; do args="$args $(printf '%s' "$a" | sed "s|@|$WORK/$side|g")"; done
    # shellcheck disable=SC2086
    if [ "$side" = native ]; then
        (cd "$SOURCE" && "$run" $args) >"$WORK/$side/$program.out" 2>&1
    else
        (cd "$SOURCE" && "$CROSS_EMULATOR" $CROSS_ARGS "$run" $args) >"$WORK/$side/$program.out" 2>&1
    fi || {
        echo "FAIL: $side $program$args: $(head -c 300 "$WORK/$side/$program.out")" >&2
        failures=$((failures + 1))
    }
}

# both PROGRAM ARG...: the program's files on each side.
both() {
    made native "$@"
    made cross "$@"
}

CROSS_EMULATOR=$1
shift
CROSS_ARGS=$*

both splash-headless --data data --seed 3 --frames 400 --keys 26:space,35:space \
    --trace @/play.jsonl --png @/last.png --gif @/play.gif --record @/play.rec --scale 2
mkdir -p "$WORK/native/frames" "$WORK/cross/frames"
both splash-headless --data data --replay @/play.rec --trace @/replay.jsonl --frames-dir @/frames
# The native picture to each side's reader.
made native png2scx --palette data/gfx2.pal "$WORK/native/last.png" @/last.scx
made cross png2scx --palette data/gfx2.pal "$WORK/native/last.png" @/last.scx
both mkdata --src data/src --out @ --preview @/preview.png
both fontsheet @/font.png
mkdir -p "$WORK/native/icons" "$WORK/cross/icons"
both mkicon --data data --out @/icons --ico @/splash.ico
both splash-atlas --data data --png @/atlas.png --csv @/atlas.csv --cycles 2 --jobs 2

(cd "$WORK/native" && find . -type f ! -name '*.out' | LC_ALL=C sort) >"$WORK/files"
[ -s "$WORK/files" ] || { echo "FAIL: no files made" >&2; exit 1; }
while read -r f; do
    cmp -s "$WORK/native/$f" "$WORK/cross/$f" || {
        echo "FAIL: $f differs between the native and the cross build" >&2
        failures=$((failures + 1))
    }
done <"$WORK/files"
[ "$failures" = 0 ] || exit 1
echo "same bytes: $(wc -l <"$WORK/files") files"
