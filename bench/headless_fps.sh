#!/usr/bin/env bash
# How fast splash-headless runs a shot, and how soon it shows its first frame.
#   1. frames per second over FRAMES frames (default 200,000) of aiming only,
#      and of a shot every 150 frames, without outputs and with --trace to a
#      file, from the program's own --stats (first frame to last, start-up
#      not counted); median of RUNS runs (default 5);
#   2. the whole process of a one-frame run (start-up, the first frame shown,
#      the exit), median of 21 runs.
# Aims: over 200,000 frames per second without outputs; under 20 ms to the
# first frame.
#   bench/headless_fps.sh [BUILD_DIR]      (default: build; configure it with
#                                           -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
BIN=$BUILD/splash-headless
DATA=$ROOT/data
FRAMES=${FRAMES:-200000}
RUNS=${RUNS:-5}
[ -x "$BIN" ] || { echo "no $BIN (build it first)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The angle fixed in frame F, the power 12 frames later, every 150 frames.
awk -v n="$FRAMES" 'BEGIN { for (f = 10; f + 12 <= n; f += 150) printf "%d:space\n%d:space\n", f, f + 12 }' >"$WORK/keys"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Frames per second of one run, as its --stats line gives them.
rate() {
    "$BIN" --data "$DATA" --frames "$FRAMES" --seed 1 --stats "$@" 2>&1 >/dev/null |
        sed -n -E 's/.*mean period [0-9.]* ms \(([0-9.]*) (Hz|frames a second).*/\1/p'
}

measure() {
    local what=$1
    shift
    local i fps
    fps=$(for i in $(seq "$RUNS"); do rate "$@"; done | median)
    printf "%-36s %10.0f frames/s  (%.2f us a frame)\n" "$what" "$fps" "$(awk -v f="$fps" 'BEGIN { print 1e6 / f }')"
}

echo "== 1. splash-headless, $FRAMES frames, median of $RUNS runs"
measure "aiming only, no outputs"
measure "a shot every 150 frames, no outputs" --keys-file "$WORK/keys"
measure "a shot every 150 frames, --trace" --keys-file "$WORK/keys" --trace "$WORK/trace.jsonl"
echo "trace size: $(wc -c <"$WORK/trace.jsonl") bytes"

echo "== 2. start-up to the first frame shown, and exit (--frames 1), median of 21 runs"
ms=$(for i in $(seq 21); do
    t0=$EPOCHREALTIME
    "$BIN" --data "$DATA" --frames 1
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
done | median)
echo "one-frame run: $ms ms (aim: under 20 ms)"
