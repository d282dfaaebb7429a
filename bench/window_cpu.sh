#!/bin/sh
# What the window costs and how well it keeps time, on a virtual X server:
#   1. CPU use of splash over 10 s of aiming (no keys), from /proc and from
#      --stats, and the X server's share for showing it;
#   2. key-to-present latency over 16 keys typed at random moments;
#   3. the pace of splash-headless --realtime --stats over 10 s.
# Aims: under 3% of one core in the window; mean period within 0.1% of
# 1/70.086 s (14.2681 ms); key-to-present latency under 1.5 frames (21 ms).
#   bench/window_cpu.sh [BUILD_DIR]      (default: build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
DATA=$ROOT/data
for tool in Xvfb xdotool awk timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/setup.sh test)" >&2; exit 1; }
done
[ -x "$BUILD/splash" ] || { echo "no $BUILD/splash (SDL2 missing when configuring?)" >&2; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=
GAME_PID=
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
# Ten seconds for the server to name its display; it may have died instead.
i=0
while [ ! -s "$WORK/display" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "Xvfb did not start: $(cat "$WORK/xvfb.log")" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER

# CPU time of a process so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)

start_game() {
    (cd "$DATA" && exec "$BUILD/splash" --stats 2>"$WORK/$1.err") &
    GAME_PID=$!
    WID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n 1)
    [ -n "$WID" ] || { echo "no window for splash: $(cat "$WORK/$1.err")" >&2; exit 1; }
    sleep 1
}

end_game() {
    xdotool keydown --window "$WID" Escape
    sleep 0.3
    xdotool keyup --window "$WID" Escape 2>/dev/null || true
    wait "$GAME_PID" || true
    GAME_PID=
}

echo "== 1. 10 s of aiming in a 960x720 window under Xvfb"
start_game aim
g0=$(ticks "$GAME_PID")
x0=$(ticks "$XVFB_PID")
sleep 10
g1=$(ticks "$GAME_PID")
x1=$(ticks "$XVFB_PID")
end_game
awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$HZ" 'BEGIN {
    printf "splash CPU (from /proc): %.2f%% of one core (aim: under 3%%)\n", g * 100 / hz / 10
    printf "Xvfb CPU while showing it: %.2f%% of one core\n", x * 100 / hz / 10 }'
cat "$WORK/aim.err"

echo "== 2. key-to-present latency: 8 shots at low power, keys at random moments"
start_game keys
i=0
while [ $i -lt 8 ]; do
    # A random part of a frame before each key, so the keys fall on all phases.
    sleep "$(awk -v s=$i 'BEGIN { srand(s * 7919 + 1); printf "%.3f", 0.3 + rand() * 0.1 }')"
    xdotool key --window "$WID" space
    sleep 0.54 # power has come down to about 2: a short flight
    xdotool key --window "$WID" space
    sleep 2
    i=$((i + 1))
done
end_game
cat "$WORK/keys.err"

echo "== 3. splash-headless --realtime --stats, 700 frames (10 s)"
(cd "$DATA" && "$BUILD/splash-headless" --frames 700 --realtime --stats)
