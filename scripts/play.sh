#!/bin/sh
# Builds every program of Splash (splash, splash-headless, png2scx, mkdata, ...)
# in build/ and plays the game with the default pictures and palette in data/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" play
cmake -S "$ROOT" --preset play >/dev/null
cmake --build "$ROOT/build"
if [ ! -x "$ROOT/build/splash" ]; then
  echo "play.sh: build/splash was not built: SDL2 was not found (scripts/setup.sh play installs libsdl2-dev)" >&2
  exit 1
fi
cd "$ROOT/data"
exec "$ROOT/build/splash"
