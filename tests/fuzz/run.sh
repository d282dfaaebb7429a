#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time; fails on
# any finding (sanitizer report, failed check, crash, hang, running out of memory).
#   tests/fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]     (default 60, build-fuzz)
# The picture and palette readers get SECONDS_PER_TARGET each, the text
# readers and the PNG mapping half of it (their inputs are simpler).
#   tests/fuzz/run.sh 3600                                 a long run by hand
# First every input in tests/fuzz/corpus/<target>/ is replayed (the seeds and
# the inputs of findings once fixed); then the fuzzer runs from a working
# corpus in BUILD_DIR/fuzz-corpus/<target>/, which grows from run to run.
# Findings are written to BUILD_DIR/fuzz-artifacts/<target>/.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SECONDS_EACH=${1:-60}
BUILD=${2:-$ROOT/build-fuzz}
case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "usage: tests/fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]" >&2; exit 2 ;;
esac

"$ROOT/scripts/setup.sh" fuzz
cmake -S "$ROOT" --preset fuzz -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
FAILED=""
for target in fuzz_loadimage fuzz_palette fuzz_recording fuzz_link fuzz_keyscript fuzz_extcalc fuzz_png; do
  SECONDS_THIS=$SECONDS_EACH
  case $target in
    fuzz_loadimage) MAX_LEN=70000 ;;  # a 320 x 200 BMP is 65,078 bytes
    fuzz_palette) MAX_LEN=2048 ;;
    fuzz_recording | fuzz_link) MAX_LEN=4096 SECONDS_THIS=$(((SECONDS_EACH + 1) / 2)) ;;  # lines of 1,024 bytes and more
    fuzz_extcalc) MAX_LEN=4097 SECONDS_THIS=$(((SECONDS_EACH + 1) / 2)) ;;     # its longest line and one more
    fuzz_png) MAX_LEN=70000 SECONDS_THIS=$(((SECONDS_EACH + 1) / 2)) ;;
    *) MAX_LEN=2048 SECONDS_THIS=$(((SECONDS_EACH + 1) / 2)) ;;
  esac
  SEEDS="$ROOT/tests/fuzz/corpus/$target"
  WORK="$BUILD/fuzz-corpus/$target"
  ARTIFACTS="$BUILD/fuzz-artifacts/$target"
  LOG="$BUILD/$target.log"
  mkdir -p "$WORK" "$ARTIFACTS"
  OPTIONS="-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=$MAX_LEN -artifact_prefix=$ARTIFACTS/"

  echo "== $target: replaying $SEEDS"
  # shellcheck disable=SC2086
  if ! "$BUILD/tests/fuzz/$target" $OPTIONS -runs=0 "$SEEDS" >"$LOG.replay" 2>&1; then
    tail -n 40 "$LOG.replay" >&2
    FAILED="$FAILED $target(replay)"
    continue
  fi

  echo "== $target: fuzzing for $SECONDS_THIS s (log: $LOG)"
  # shellcheck disable=SC2086
  if "$BUILD/tests/fuzz/$target" $OPTIONS -max_total_time="$SECONDS_THIS" -print_final_stats=1 \
      "$WORK" "$SEEDS" >"$LOG" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$LOG" | tail -n 1
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$LOG"
  else
    tail -n 60 "$LOG" >&2
    echo "$target: finding written to $ARTIFACTS/" >&2
    FAILED="$FAILED $target"
  fi
done

if [ -n "$FAILED" ]; then
  echo "fuzzing FAILED:$FAILED" >&2
  exit 1
fi
echo "fuzzing passed"
