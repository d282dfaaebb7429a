#!/usr/bin/env bash
# Frames per second of splash-headless with the x87 Extended and with the
# software one, side by side: the runs of the builds take turns, so that a
# busy spell of a shared machine falls on both; medians of RUNS runs
# (default 9) of FRAMES frames (default 200,000), from --stats.
#   bench/arith_fps.sh HARDWARE_BUILD SOFTWARE_BUILD [MORE_BUILDS...]
# Configure each with -DCMAKE_BUILD_TYPE=Release, the second one also with
# -DSPLASH_SOFT_EXTENDED=ON. Aims: 200,000 frames/s and 100,000 frames/s.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
[ $# -ge 2 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
FRAMES=${FRAMES:-200000}
RUNS=${RUNS:-9}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
awk -v n="$FRAMES" 'BEGIN { for (f = 10; f + 12 <= n; f += 150) printf "%d:space\n%d:space\n", f, f + 12 }' >"$WORK/keys"

rate() {
    "$1/splash-headless" --data "$ROOT/data" --frames "$FRAMES" --seed 1 --stats "${@:2}" 2>&1 >/dev/null |
        sed -n 's/.*mean period [0-9.]* ms (\([0-9.]*\) Hz).*/\1/p'
}

for _ in $(seq "$RUNS"); do
    n=0
    for build in "$@"; do
        n=$((n + 1))
        rate "$build" >>"$WORK/aim.$n"
        rate "$build" --keys-file "$WORK/keys" >>"$WORK/shots.$n"
    done
done
n=0
printf "%-40s %14s %18s\n" build "aiming only" "a shot every 150"
for build in "$@"; do
    n=$((n + 1))
    printf "%-40s %10.0f f/s %14.0f f/s\n" "$(basename "$build")" "$(median <"$WORK/aim.$n")" "$(median <"$WORK/shots.$n")"
done
