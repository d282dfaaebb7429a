#!/bin/sh
# Installs the Debian packages Splash needs, when they are missing.
#   scripts/setup.sh play   - what building and playing the game needs
#   scripts/setup.sh test   - that, and what the tests and benchmarks need
set -eu

PLAY="cmake ninja-build g++ pkg-config libpng-dev libgif-dev libsdl2-dev"
TEST="$PLAY clang-format libmpfr-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-apps clang libclang-rt-14-dev"

case "${1:-play}" in
  play) WANT="$PLAY" ;;
  test) WANT="$TEST" ;;
  *) echo "usage: scripts/setup.sh play|test" >&2; exit 2 ;;
esac

MISSING=""
for p in $WANT; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    MISSING="$MISSING $p"
  fi
done
[ -z "$MISSING" ] && exit 0

echo "Installing:$MISSING" >&2
if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "Splash needs these Debian packages. Please run, as root:" >&2
  echo "  apt-get install -y$MISSING" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >&2 || true
$SUDO apt-get install -y -q $MISSING >&2
