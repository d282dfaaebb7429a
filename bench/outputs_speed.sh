#!/usr/bin/env bash
# What splash-headless's outputs cost: the processor time of a whole run
# (user + system, start-up and the files' ends included) with each output,
# against the same run without outputs, and the size of what it wrote. With
# two builds (before and after a change), they run in turns, so that a busy
# spell of a shared machine falls on both.
#   bench/outputs_speed.sh BUILD_DIR [OTHER_BUILD_DIR]   (Release builds)
# FRAMES (default 20,000; a shot every 150 frames) and RUNS (default 5, the
# median is shown) change the run. Aim: --gif under 10x the run without outputs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILDS=()
declare -A LABEL=()
for b in "$@"; do
    BUILDS+=("$(cd "$b" && pwd)")
    LABEL[$(cd "$b" && pwd)]=$b
done
[ ${#BUILDS[@]} -ge 1 ] || { echo "usage: bench/outputs_speed.sh BUILD_DIR [OTHER_BUILD_DIR]" >&2; exit 2; }
for b in "${BUILDS[@]}"; do [ -x "$b/splash-headless" ] || { echo "no $b/splash-headless" >&2; exit 1; }; done
FRAMES=${FRAMES:-20000}
RUNS=${RUNS:-5}
DATA=$ROOT/data
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
awk -v n="$FRAMES" 'BEGIN { for (f = 10; f + 12 <= n; f += 150) printf "%d:space\n%d:space\n", f, f + 12 }' >"$WORK/keys"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Processor seconds of one run of build $1 with the options after it.
cpu() {
    local bin=$1/splash-headless
    shift
    local TIMEFORMAT='%U %S'
    { time "$bin" --data "$DATA" --frames "$FRAMES" --seed 1 --keys-file "$WORK/keys" "$@" >/dev/null 2>&1; } 2>&1 |
        awk '{ print $1 + $2 }'
}

CASES=("none" "--trace" "--png" "--gif" "--gif --scale 2")
options() {
    case "$1" in
        none) ;;
        --trace) echo "--trace $WORK/out.jsonl" ;;
        --png) echo "--png $WORK/out.png" ;;
        "--gif") echo "--gif $WORK/out.gif" ;;
        "--gif --scale 2") echo "--gif $WORK/out.gif --scale 2" ;;
    esac
}

echo "== splash-headless, $FRAMES frames (a shot every 150), processor time, median of $RUNS runs"
for c in "${CASES[@]}"; do
    declare -A times=()
    for _ in $(seq "$RUNS"); do
        for b in "${BUILDS[@]}"; do
            # shellcheck disable=SC2046
            times[$b]+="$(cpu "$b" $(options "$c")) "
        done
    done
    for b in "${BUILDS[@]}"; do
        t=$(echo "${times[$b]}" | tr ' ' '\n' | grep -v '^$' | median)
        size=""
        # shellcheck disable=SC2046
        case "$c" in --gif*) "$b/splash-headless" --data "$DATA" --frames "$FRAMES" --seed 1 --keys-file "$WORK/keys" $(options "$c") && size=" $(wc -c <"$WORK/out.gif") bytes" ;; esac
        [ "$c" = none ] && eval "base_$(echo "$b" | md5sum | cut -c1-8)=$t"
        base=$(eval echo "\$base_$(echo "$b" | md5sum | cut -c1-8)")
        printf "%-16s %-40s %8.3f s  %7.2f us a frame  %6.1fx%s\n" "$c" "${LABEL[$b]}" "$t" \
            "$(awk -v t="$t" -v n="$FRAMES" 'BEGIN { print t * 1e6 / n }')" \
            "$(awk -v t="$t" -v b="$base" 'BEGIN { print (b > 0 ? t / b : 0) }')" "$size"
    done
    unset times
done
