#!/bin/sh
# The window played with a gamepad, on a virtual X server: SDL's virtual game
# controller (test-window-gamepad) fixes the angle with A and fires with the
# right trigger; a trigger pressed less than half way and Start do nothing;
# Back ends the game. The game's recording holds keys like any other and
# replays without a window to the same trace.
#   tests/scripts/window_gamepad.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (not built, or a tool missing).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
PROGRAM=$BUILD/tests/test-window-gamepad
HEADLESS=$BUILD/splash-headless
DATA=$SOURCE/data

# shellcheck source=tests/scripts/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$PROGRAM" ] || skip "$PROGRAM was not built (SDL2 missing when configuring)"
need_tools Xvfb timeout

make_work
start_xvfb

timeout 30 "$PROGRAM" "$DATA" "$WORK/pad.trace" "$WORK/pad.rec" 2>"$WORK/pad.err"
code=$?
[ "$code" -eq 0 ] || fail "the game with a gamepad: exit code $code ($(cat "$WORK/pad.err"))"

# The keys the pad gave, in frame order: A (the angle), the full trigger (the
# power), Back; nothing else.
keys=$(grep -E '^[0-9]+:' "$WORK/pad.rec" | cut -d: -f2 | tr '\n' ' ')
[ "$keys" = "+space -space +space -space +esc " ] || fail "the pad's keys in the recording: $keys"

# The angle was fixed after A, and the ball fired after the full trigger,
# not after the half one. (The ball, particle 0, flies as [x,y,...,4,0,0].)
first() { grep -m 1 -n "$1" "$WORK/pad.trace" | cut -d: -f1; }
angle=$(first '"angleLocked":1')
shot=$(first '"p":\[\[[^]]*,4,0,0\]')
[ -n "$angle" ] && [ "$angle" -gt 30 ] && [ "$angle" -lt 45 ] || fail "A fixed the angle at frame '$angle'"
[ -n "$shot" ] && [ "$shot" -gt 80 ] && [ "$shot" -lt 95 ] || fail "the trigger fired the ball at frame '$shot'"
frames=$(wc -l <"$WORK/pad.trace")
[ "$frames" -gt 400 ] && [ "$frames" -lt 420 ] || fail "Back ended the game at frame $frames"

"$HEADLESS" --data "$DATA" --replay "$WORK/pad.rec" --trace "$WORK/replay.trace" 2>"$WORK/replay.err" ||
    fail "splash-headless --replay: exit code $? ($(cat "$WORK/replay.err"))"
cmp -s "$WORK/pad.trace" "$WORK/replay.trace" || fail "the recording of the pad's game replays to another trace"

echo "window_gamepad: A fixed the angle at frame $angle, the trigger fired at frame $shot, Back ended at frame $frames"
