#!/bin/sh
# Builds Splash with its tests and runs every test.
#   scripts/test.sh [BUILD_DIR] [extra cmake options...]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-test}
[ $# -gt 0 ] && shift
"$ROOT/scripts/setup.sh" test
cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@" >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600
