#!/bin/sh
# The manual's picture of study mode in the window (docs/study-window.png):
# a replay on a virtual X server, held still while the power runs, the
# window captured as it shows, study mode's marks and all.
#   scripts/study_picture.sh [BUILD_DIR] [OUT.png]     (default build-test, docs/study-window.png)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-test}" && pwd)
OUT=${2:-$ROOT/docs/study-window.png}
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "study_picture.sh: $tool is not installed (scripts/setup.sh test)" >&2; exit 2; }
done
[ -x "$BUILD/splash" ] || { echo "study_picture.sh: no $BUILD/splash" >&2; exit 2; }
WORK=$(mktemp -d)
XVFB=
GAME=
trap '[ -n "$GAME" ] && kill "$GAME" 2>/dev/null; [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB=$!
i=0
while [ ! -s "$WORK/display" ]; do
  i=$((i + 1))
  [ $i -le 100 ] || { echo "study_picture.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER
# The angle fixed in frame 40, the power running from there to the end.
"$BUILD/splash-headless" --data "$ROOT/data" --frames 400 --seed 1 --keys 40:space --record "$WORK/game.rec"
"$BUILD/splash" --data "$ROOT/data" --replay "$WORK/game.rec" --study 2>"$WORK/game.err" &
GAME=$!
WID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$GAME" 2>/dev/null | head -n 1)
[ -n "$WID" ] || { echo "study_picture.sh: no window: $(cat "$WORK/game.err")" >&2; exit 1; }
xdotool windowsize --sync "$WID" 960 720 2>/dev/null || true
sleep 1.2
kill -STOP "$GAME"
sleep 0.3
xwd -silent -id "$WID" >"$WORK/shot.xwd"
kill -CONT "$GAME"
convert "$WORK/shot.xwd" -strip "$OUT"
echo "study_picture.sh: wrote $OUT" >&2
