#!/bin/sh
# Builds Splash and plays it with the default pictures and palette in data/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" play
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPLASH_TESTS=OFF -DSPLASH_BENCH=OFF >/dev/null
cmake --build "$ROOT/build" --target splash
cd "$ROOT/data"
exec "$ROOT/build/splash"
