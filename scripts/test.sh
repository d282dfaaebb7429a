#!/bin/sh
# Builds Splash with its tests and runs every test.
#   scripts/test.sh [--preset NAME] [BUILD_DIR] [extra cmake options...]
# SPLASH_CTEST_ARGS adds words to ctest's command line (e.g. -LE window).
# NAME is a configure preset of CMakePresets.json (default test; asan, soft);
# BUILD_DIR defaults to the preset's folder (build-NAME).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PRESET="test"
if [ "${1:-}" = --preset ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/test.sh [--preset NAME] [BUILD_DIR] [cmake options...]" >&2; exit 2; }
  PRESET=$2
  shift 2
fi
BUILD=$ROOT/build-$PRESET
case "${1:-}" in
  "" | -*) ;;
  *) BUILD=$1; shift ;;
esac
"$ROOT/scripts/setup.sh" test
cmake -S "$ROOT" --preset "$PRESET" -B "$BUILD" "$@" >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
# shellcheck disable=SC2086 # words of their own
ctest --output-on-failure -j "$(nproc)" --timeout 600 ${SPLASH_CTEST_ARGS:-}
