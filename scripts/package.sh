#!/bin/sh
# Builds the Debian package of Splash, installed under /usr.
#   scripts/package.sh [BUILD_DIR]    - the .deb is left in BUILD_DIR (default build-package)
# Then: sudo dpkg -i BUILD_DIR/splash-toy_*.deb
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-package}
"$ROOT/scripts/setup.sh" package
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSPLASH_TESTS=OFF -DSPLASH_BENCH=OFF >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
cpack -G DEB >/dev/null
ls "$BUILD"/splash-toy_*.deb
