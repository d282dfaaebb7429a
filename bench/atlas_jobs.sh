#!/usr/bin/env bash
# How splash-atlas scales with its jobs: the 256 x 29 shots of the default data
# flown on 1, 2, 4, 8 ... and all cores, from the program's own --stats
# (flights alone, and the whole run: start-up, aiming, flights); median of
# RUNS runs (default 7), and the speed-up of the flights over one job.
# Aim: the whole run under 1 s on all cores.
#   bench/atlas_jobs.sh [BUILD_DIR]      (default: build; configure it with
#                                         -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
BIN=$BUILD/splash-atlas
RUNS=${RUNS:-7}
CORES=$(nproc)
[ -x "$BIN" ] || { echo "no $BIN (build it first)" >&2; exit 1; }

# "flights F ms, all A ms" of one run
run() { "$BIN" --data "$ROOT/data" --jobs "$1" --stats 2>&1 >/dev/null | sed -n 's/.*flights \([0-9.]*\) ms, all \([0-9.]*\) ms/\1 \2/p'; }

jobs_list="1 2 4 8"
[ "$CORES" -gt 8 ] && jobs_list="$jobs_list $CORES"
echo "== splash-atlas, default data, median of $RUNS runs, $CORES cores"
printf "%5s %12s %10s %12s\n" jobs "flights ms" speed-up "whole ms"
base=""
for j in $jobs_list; do
    results=$(for _ in $(seq "$RUNS"); do run "$j"; done)
    f=$(awk '{ print $1 }' <<<"$results" | median)
    a=$(awk '{ print $2 }' <<<"$results" | median)
    [ -z "$base" ] && base=$f
    printf "%5d %12.1f %10.2f %12.1f\n" "$j" "$f" "$(awk -v b="$base" -v f="$f" 'BEGIN { print b / f }')" "$a"
done
