#!/bin/sh
# The soak run: builds the soak program (programs/soak.cpp) in BUILD_DIR and
# runs the game for FRAMES frames with a random player from a fixed seed
# (programs/soak.cpp says what it checks). Fails when a check fails or the game ends with anything but 0.
#   scripts/soak.sh [BUILD_DIR] [FRAMES] [cmake options...]
#   scripts/soak.sh build-test 1000000
#   scripts/soak.sh build-asan 100000 --preset asan
# The cmake options are used only when BUILD_DIR is not configured yet.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-soak}
FRAMES=${2:-1000000}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  "$ROOT/scripts/setup.sh" test
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@" >/dev/null
fi
if ! cmake --build "$BUILD" --target soak; then
  echo "soak: cannot build the soak target (see programs/CMakeLists.txt)" >&2
  exit 1
fi
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$BUILD/soak" --data "$ROOT/data" --frames "$FRAMES" --seed 1 --keys-seed 1
