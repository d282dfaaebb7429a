#!/bin/sh
# Installs the Debian packages Splash needs, when they are missing.
#   scripts/setup.sh play   - what building every program and playing needs
#   scripts/setup.sh test   - that, and what the tests need; the packages that
#                             only some tests or the benchmarks use are added
#                             where the distribution has them (without one,
#                             those tests skip and say why)
#   scripts/setup.sh fuzz   - that, and clang with its libFuzzer runtime
#   scripts/setup.sh package - what building and checking the Debian package needs
#   scripts/setup.sh install PACKAGE... - just these (scripts/cross.sh and
#                             scripts/web.sh name theirs); a PACKAGE:arm64 adds
#                             that architecture first
set -eu

PLAY="cmake ninja-build g++ pkg-config libpng-dev libgif-dev libsdl2-dev libcli11-dev"
TEST="$PLAY libgtest-dev libgmock-dev libmpfr-dev"
# The package's dependencies (dpkg-shlibdeps, file) and its checks (lintian among them).
PACKAGING="dpkg-dev file desktop-file-utils appstream groff-base man-db lintian"
TEST_OPTIONAL="libbenchmark-dev xvfb xauth xdotool imagemagick x11-apps clang-format-14 shellcheck $PACKAGING"

MODE=${1:-play}
case "$MODE" in
  play) WANT="$PLAY"; OPTIONAL="" ;;
  test) WANT="$TEST"; OPTIONAL="$TEST_OPTIONAL" ;;
  fuzz) WANT="$PLAY clang"; OPTIONAL="" ;;
  package) WANT="$PLAY $PACKAGING"; OPTIONAL="" ;;
  install) shift; WANT="$*"; OPTIONAL="" ;;
  *) echo "usage: scripts/setup.sh play|test|fuzz|package|install PACKAGE..." >&2; exit 2 ;;
esac

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
  done
}

MISSING=$(missing $WANT)
MISSING_OPTIONAL=$(missing $OPTIONAL)
if [ -z "$MISSING" ] && [ -z "$MISSING_OPTIONAL" ] && [ "$MODE" != fuzz ]; then exit 0; fi

if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO="sudo -n"
else
  SUDO=none
fi

UPDATED=no
apt_update() {
  if [ "$SUDO" = none ] || [ "$UPDATED" = yes ]; then return 0; fi
  UPDATED=yes
  if ! $SUDO apt-get update -q >&2; then
    echo "setup.sh: apt-get update failed (above); installing from the package lists there are" >&2
  fi
}
apt_install() {
  if [ "$SUDO" = none ]; then return 1; fi
  apt_update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "$@" >&2
}

if [ -n "$MISSING" ]; then
  echo "Installing:$MISSING" >&2
  case "$MISSING" in
  *:arm64*)
    if [ "$SUDO" != none ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
      $SUDO dpkg --add-architecture arm64
    fi
    ;;
  esac
  if ! apt_install $MISSING; then
    if [ "$SUDO" = none ]; then
      echo "Splash needs these Debian packages. Please run, as root:" >&2
      echo "  apt-get install -y$MISSING" >&2
    else
      echo "setup.sh: apt-get could not install what Splash needs:$MISSING" >&2
    fi
    exit 1
  fi
fi

# The fuzzers link clang's libFuzzer runtime, packaged beside each clang
# version (libclang-rt-N-dev from clang 15 on and in Debian 12's clang 14).
if [ "$MODE" = fuzz ]; then
  VERSION=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  RUNTIME=libclang-rt-$VERSION-dev
  if [ -n "$VERSION" ] && [ -n "$(missing "$RUNTIME")" ] && apt-cache show "$RUNTIME" >/dev/null 2>&1; then
    echo "Installing: $RUNTIME" >&2
    if ! apt_install "$RUNTIME"; then
      echo "The fuzzers need clang's libFuzzer runtime. Please run, as root:" >&2
      echo "  apt-get install -y $RUNTIME" >&2
      exit 1
    fi
  fi
fi

if [ -n "$MISSING_OPTIONAL" ]; then
  echo "Installing where available:$MISSING_OPTIONAL" >&2
  apt_update
  if ! apt_install $MISSING_OPTIONAL 2>/dev/null; then
    for p in $MISSING_OPTIONAL; do apt_install "$p" 2>/dev/null || true; done
  fi
  LEFT=$(missing $MISSING_OPTIONAL)
  if [ -n "$LEFT" ]; then
    echo "setup.sh: not installed:$LEFT; the tests and checks that need them skip" >&2
  fi
fi
exit 0
