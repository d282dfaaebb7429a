#!/bin/sh
# The benchmarks of one frame and its steps, then each figure as a multiple
# of the floor measured in the same run (bench/ratios.py).
#   bench/run.sh [BUILD_DIR] [splash-bench options...]   (default: build;
#                                   configure it with -DCMAKE_BUILD_TYPE=Release)
# The JSON of the run is left in BUILD_DIR/bench/splash-bench.json, what it
# printed in splash-bench.log beside it.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
[ $# -gt 0 ] && shift
BIN=$BUILD/bench/splash-bench
[ -x "$BIN" ] || { echo "no $BIN (libbenchmark-dev missing when configuring? scripts/setup.sh test)" >&2; exit 1; }
OUT=$BUILD/bench/splash-bench.json
LOG=$BUILD/bench/splash-bench.log
if ! "$BIN" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT" --benchmark_out_format=json "$@" >"$LOG" 2>&1; then
    cat "$LOG" >&2
    exit 1
fi
python3 "$ROOT/bench/ratios.py" "$OUT"
