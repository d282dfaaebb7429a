#!/usr/bin/env bash
# The node runner (WebAssembly) against the native splash-headless, in turns.
#   1. frames per second from each program's --stats over FRAMES frames
#      (default 100,000): aiming only, a shot every 150 frames, and the
#      shots with --trace to a file; native and node run in turns, RUNS
#      pairs (default 7); the medians of each and of the ratios pair by pair;
#   2. the golden traces (tests/golden/check.sh) under node, whole, median
#      of 3.
# Aims: node at least 0.33x native without a trace and 0.1x with one; the
# golden traces under node in under 10 s.
#   bench/wasm_fps.sh [BUILD_DIR] [NODE_RUNNER]
#      (defaults: build, build-web/splash-headless.js; configure BUILD_DIR
#       with -DCMAKE_BUILD_TYPE=Release, make the runner with scripts/web.sh)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
RUNNER=${2:-$ROOT/build-web/splash-headless.js}
BIN=$BUILD/splash-headless
DATA=$ROOT/data
FRAMES=${FRAMES:-100000}
RUNS=${RUNS:-7}
NODE=$(command -v node || command -v nodejs)
[ -x "$BIN" ] || { echo "no $BIN (build it first)" >&2; exit 1; }
[ -f "$RUNNER" ] || { echo "no $RUNNER (scripts/web.sh builds it)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The angle fixed in frame F, the power 12 frames later, every 150 frames.
awk -v n="$FRAMES" 'BEGIN { for (f = 10; f + 12 <= n; f += 150) printf "%d:space\n%d:space\n", f, f + 12 }' >"$WORK/keys"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Frames per second of one run, as its --stats line gives them; a traced
# run's file is removed at once.
rate() {
    "$@" --data "$DATA" --frames "$FRAMES" --seed 1 --stats 2>&1 >/dev/null |
        sed -n -E 's/.*mean period [0-9.]* ms \(([0-9.]*) (Hz|frames a second).*/\1/p'
    rm -f "$WORK/trace.jsonl"
}

measure() {
    local what=$1
    shift
    local i native node
    : >"$WORK/pairs"
    for i in $(seq "$RUNS"); do
        native=$(rate "$BIN" "$@")
        node=$(rate "$NODE" "$RUNNER" "$@")
        echo "$native $node" >>"$WORK/pairs"
    done
    printf "%-36s native %9.0f  node %9.0f frames/s  node/native %.3f (pairs %s to %s)\n" "$what" \
        "$(cut -d' ' -f1 "$WORK/pairs" | median)" "$(cut -d' ' -f2 "$WORK/pairs" | median)" \
        "$(awk '{ print $2 / $1 }' "$WORK/pairs" | median)" \
        "$(awk '{ print $2 / $1 }' "$WORK/pairs" | sort -g | head -1)" \
        "$(awk '{ print $2 / $1 }' "$WORK/pairs" | sort -g | tail -1)"
}

echo "== 1. $FRAMES frames, native and node in turns, $RUNS pairs (medians)"
measure "aiming only, no outputs"
measure "a shot every 150 frames, no outputs" --keys-file "$WORK/keys"
measure "a shot every 150 frames, --trace" --keys-file "$WORK/keys" --trace "$WORK/trace.jsonl"

echo "== 2. the golden traces under node (median of 3)"
s=$(for i in 1 2 3; do
    t0=$EPOCHREALTIME
    "$ROOT/tests/golden/check.sh" "$NODE" "$RUNNER" >"$WORK/golden.log" 2>&1 || { cat "$WORK/golden.log" >&2; exit 1; }
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f\n", b - a }'
done | median)
echo "golden traces under node: $s s (aim: under 10 s)"
