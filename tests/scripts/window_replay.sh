#!/bin/sh
# The window's keys, recordings, replays and captures, on a virtual X server:
# a tap of Escape always ends the game; a game played with xdotool replays to
# the same trace without a window and in one; Ctrl+F5 and Ctrl+Alt+F5 save
# what the screen shows; SIGINT, SIGTERM and SIGHUP end the window as its
# close button does. And the command line without a display.
#   tests/scripts/window_replay.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (no splash binary or a tool missing).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
SPLASH=$BUILD/splash
HEADLESS=$BUILD/splash-headless
DATA=$SOURCE/data

# shellcheck source=tests/scripts/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$SPLASH" ] || skip "$SPLASH was not built (SDL2 missing when configuring)"
need_tools Xvfb xdotool xwd convert identify compare awk timeout date

make_work

# ------------------------------------------------------------ the command line, no display

nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"; }

nodisplay "$SPLASH" --help >"$WORK/help.out" 2>"$WORK/help.err" || fail "--help: exit code $?"
for opt in --data --record --replay --force --trace --captures --seed --version; do
    grep -q -- "$opt" "$WORK/help.out" || fail "--help does not name $opt"
done
grep -q "installed data" "$WORK/help.out" || fail "--help does not say where the data files come from"
[ ! -s "$WORK/help.err" ] || fail "--help wrote to standard error: $(cat "$WORK/help.err")"
nodisplay "$SPLASH" --version >"$WORK/version.out" || fail "--version: exit code $?"
grep -q "^splash (Splash) [0-9]" "$WORK/version.out" || fail "--version says: $(cat "$WORK/version.out")"

# Each bad command line: one line on standard error, exit code 2, and no
# complaint about the display (which would mean the window was tried first).
printf 'splash-recording 1\nseed 1\n' >"$WORK/short.rec"
for args in "--bogus" "--seed" "--seed x" "--seed 4294967296" "--replay $WORK/nothing.rec" \
    "--replay $WORK/short.rec" "--record $WORK/no/such/folder/x.rec" "--data $WORK/nothing" \
    "--trace $WORK/no/such/folder/t"; do
    # shellcheck disable=SC2086
    (cd "$DATA" && nodisplay "$SPLASH" $args >"$WORK/bad.out" 2>"$WORK/bad.err")
    code=$?
    [ "$code" -eq 2 ] || fail "splash $args: exit code $code, want 2 ($(cat "$WORK/bad.err"))"
    [ "$(wc -l <"$WORK/bad.err")" -eq 1 ] || fail "splash $args: want one line, got: $(cat "$WORK/bad.err")"
    ! grep -q "display" "$WORK/bad.err" || fail "splash $args: looked for a display first"
done

# ------------------------------------------------------------ the X server

start_xvfb
# The X server keeps Ctrl+Alt+F5 for itself (it switches consoles), so the
# GIF is started and stopped with Ctrl+Shift+F5, which the window takes alike
# (tests/test_sdl_keys.cpp: both are the same command).
GIF_KEY=ctrl+shift+F5

# (After a tap of Escape the window is gone before xdotool is done with it.)
tap() { xdotool key --window "$WID" "$@" 2>/dev/null; }

# The ball (particle 0) in the last line of a trace: 1 when it is flying.
ball_flying() { tail -n 1 "$1" | grep -q '"p":\[\[[^]]*,4,0,0\]'; }

# ------------------------------------------------------------ a tap of Escape

# Press and release at once: the release must not hide the press from the
# frame's Escape test, while aiming or during a flight.
for run in 1 2 3 4 5; do
    for when in aiming flight; do
        start_game --trace "$WORK/tap.trace"
        sleep 0.4
        if [ "$when" = flight ]; then
            tap space
            sleep 0.1
            tap space
            sleep 0.3
        fi
        tap Escape
        wait_game 10
        [ "$GAME_CODE" -eq 0 ] || fail "run $run, Escape tapped while $when: exit code $GAME_CODE"
        if [ "$when" = flight ]; then
            ball_flying "$WORK/tap.trace" || fail "run $run: the ball was not flying when Escape was tapped"
        fi
    done
done

# ------------------------------------------------------------ a game recorded, captured, replayed

droplet=$(od -An -tu1 -j 495 -N 3 "$DATA/gfx2.pal" | awk '{ printf "#%02X%02X%02X", $1 * 4 + int($1 / 16), $2 * 4 + int($2 / 16), $3 * 4 + int($3 / 16) }')
# Window pixels of the droplets' colour (the channel picture has some too).
count_droplet() {
    xwd -silent -id "$WID" >"$WORK/shot.xwd" 2>/dev/null || fail "cannot capture the window"
    convert "$WORK/shot.xwd" -fill black +opaque "$droplet" -fill white -opaque "$droplet" -format '%[fx:int(mean*w*h+0.5)]' info:
}

CAPS=$WORK/captures
mkdir "$CAPS"
start_game --record "$WORK/game.rec" --trace "$WORK/window.trace" --captures "$CAPS"
sleep 0.5
before=$(count_droplet)
# The window's title, as the desktop shows it.
title() { xprop -id "$WID" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p'; }
[ "$(title)" = "Splash" ] || fail "the title before any capture: '$(title)'"
tap ctrl+F5
sleep 0.3
png_title=$(title)
# Each press lies between the times before and after its tap.
gif_start=$(date +%s.%N)
tap $GIF_KEY
gif_started=$(date +%s.%N)
sleep 2
gif_title=$(title)
gif_stop=$(date +%s.%N)
tap $GIF_KEY
gif_stopped=$(date +%s.%N)
sleep 0.3
saved_title=$(title)
# The needle's foot shows while aiming (the window is 960x720 here: picture
# pixel (5, 164) at window pixel (16, 592)).
needle=$(od -An -tu1 -j 12 -N 3 "$DATA/gfx2.pal" | awk '{ printf "%02X%02X%02X", $1 * 4 + int($1 / 16), $2 * 4 + int($2 / 16), $3 * 4 + int($3 / 16) }')
wait_aiming() {
    i=0
    while :; do
        xwd -silent -id "$WID" >"$WORK/aim.xwd" 2>/dev/null || fail "cannot capture the window"
        [ "$(convert "$WORK/aim.xwd" -format '%[hex:p{16,592}]' info: | cut -c1-6)" = "$needle" ] && return
        i=$((i + 1))
        [ $i -le 100 ] || fail "the ball did not land within 10 s"
        sleep 0.1
    done
}
# A held key: the press fixes the angle, its first repeat half a second later
# fires; the later repeats wait in the buffer and fix the next angle, so one
# tap fires the second shot.
xdotool keydown --window "$WID" space
sleep 0.8
xdotool keyup --window "$WID" space
sleep 0.5
wait_aiming
tap space
shots=2
# Then shots of two taps until one has splashed: droplets add pixels of their
# colour to the picture.
sleep 0.5
wait_aiming
while [ "$(count_droplet)" -le "$before" ]; do
    shots=$((shots + 1))
    [ $shots -le 12 ] || fail "twelve shots and no splash"
    tap space
    sleep 0.25
    tap space
    sleep 0.5
    wait_aiming
done
# The title tells of the GIF for a few seconds only.
i=0
while [ "$(title)" != "Splash" ] && [ $i -lt 100 ]; do
    i=$((i + 1))
    sleep 0.1
done
late_title=$(title)
tap Escape
wait_game 20
[ "$GAME_CODE" -eq 0 ] || fail "the recorded game: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
cp "$WORK/game.err" "$WORK/captures.err"

grep -q ',165,[01],[01]\]' "$WORK/window.trace" || fail "no splash in the trace"
grep -q '^[0-9]*:+space$' "$WORK/game.rec" || fail "no press of space in the recording"
# The held key repeated: presses of space with no release between them.
awk -F: '$2 == "+space" { if (down) repeats++; down = 1 } $2 == "-space" { down = 0 } END { exit repeats > 0 ? 0 : 1 }' \
    "$WORK/game.rec" || fail "the held key did not repeat in the recording"
! grep -qi 'f5' "$WORK/game.rec" || fail "F5 reached the game: $(grep -i f5 "$WORK/game.rec")"

# Neither capture key fixed the angle: nothing was locked before the first space.
first_space=$(grep -m 1 ':+space' "$WORK/game.rec" | cut -d: -f1)
awk -v f="$first_space" -F'"frame":' '{ split($2, a, ","); if (a[1] + 0 < f && /"angleLocked":1/) { print a[1]; exit 1 } }' \
    "$WORK/window.trace" || fail "the angle was fixed before the first space (frame $first_space)"

"$HEADLESS" --data "$DATA" --replay "$WORK/game.rec" --trace "$WORK/headless.trace" 2>"$WORK/replay.err" ||
    fail "splash-headless --replay: exit code $? ($(cat "$WORK/replay.err"))"
cmp -s "$WORK/window.trace" "$WORK/headless.trace" ||
    fail "splash-headless --replay gives another trace ($(wc -l <"$WORK/window.trace") and $(wc -l <"$WORK/headless.trace") lines)"

start_game --replay "$WORK/game.rec" --trace "$WORK/replay.trace"
frames=$(wc -l <"$WORK/window.trace")
wait_game $((frames * 10 / 70 + 50))
[ "$GAME_CODE" -eq 0 ] || fail "splash --replay: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
cmp -s "$WORK/window.trace" "$WORK/replay.trace" || fail "splash --replay gives another trace"

# ------------------------------------------------------------ kept games, a killed window

# Every game is kept: the last one is the recorded game, line for line.
GAMES=$XDG_STATE_HOME/splash/games
last=$(find "$GAMES" -name '*.rec' | sort | tail -n 1)
cmp -s "$WORK/game.rec" "$last" || fail "the kept game $last is not the game recorded"
[ "$(ls "$GAMES" | wc -l)" -eq 11 ] || fail "want the 11 games played kept, got: $(ls "$GAMES")"
# splash --replay-last replays it to the window's own trace (a short game, for time).
start_game --seed 5 --trace "$WORK/short.trace"
sleep 0.5
tap Escape
wait_game 20
start_game --replay-last --trace "$WORK/last.trace"
wait_game 50
[ "$GAME_CODE" -eq 0 ] || fail "splash --replay-last: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
cmp -s "$WORK/short.trace" "$WORK/last.trace" || fail "splash --replay-last gives another trace"
[ "$(ls "$GAMES" | wc -l)" -eq 12 ] || fail "a replay was kept as a game"

# Killed, the window leaves its game as journals: --record's and the kept one.
start_game --record "$WORK/kill.rec" --trace "$WORK/kill.trace"
sleep 0.5
tap space
sleep 0.3
tap space
for _ in $(seq 100); do grep -q '^played ' "$WORK/kill.rec.part" 2>/dev/null && break; sleep 0.1; done
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
killed=$GAME_PID
GAME_PID=
[ ! -e "$WORK/kill.rec" ] || fail "a killed window made its recording under the target's name"
# Its trace too is left beside its name, as far as it had been written.
[ ! -e "$WORK/kill.trace" ] || fail "a killed window made its trace under the target's name"
[ -e "$WORK/kill.trace.$killed.tmp" ] || fail "a killed window left no kill.trace.$killed.tmp: $(ls "$WORK")"
mv "$WORK/kill.trace.$killed.tmp" "$WORK/kill.trace"
ls "$GAMES"/*.rec.part >/dev/null 2>&1 || fail "a killed window left no kept journal"
"$HEADLESS" --data "$DATA" --replay "$WORK/kill.rec.part" --force --trace "$WORK/killed.trace" 2>"$WORK/killed.err" ||
    fail "the killed window's journal does not replay: $(cat "$WORK/killed.err")"
# The window's trace lost its last lines with it; what both have is the same.
whole=$(grep -c '}$' "$WORK/kill.trace")
n=$(wc -l <"$WORK/killed.trace")
[ "$whole" -lt "$n" ] && n=$whole
[ "$n" -ge 70 ] || fail "the killed window's journal replays only $n frames"
head -n "$n" "$WORK/kill.trace" >"$WORK/kill.head"
head -n "$n" "$WORK/killed.trace" | cmp -s - "$WORK/kill.head" || fail "the killed window's journal replays to other frames"

# SIGINT (Ctrl+C), SIGTERM and SIGHUP (its terminal closed) end the window as
# its close button does: exit 0, the recording and the kept game whole.
for signal in INT TERM HUP; do
    parts=$(find "$GAMES" -name '*.part' | wc -l)
    start_game --record "$WORK/$signal.rec" --trace "$WORK/$signal.trace"
    for _ in $(seq 100); do grep -q '^played ' "$WORK/$signal.rec.part" 2>/dev/null && break; sleep 0.1; done
    kill -s "$signal" "$GAME_PID"
    wait_game 50
    [ "$GAME_CODE" -eq 0 ] || fail "SIG$signal: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
    [ ! -e "$WORK/$signal.rec.part" ] || fail "SIG$signal left the recording as $signal.rec.part"
    [ "$(tail -n 1 "$WORK/$signal.rec")" = "end" ] || fail "SIG$signal: the recording has no closing line"
    "$HEADLESS" --data "$DATA" --replay "$WORK/$signal.rec" --trace - 2>"$WORK/signal.err" |
        cmp -s - "$WORK/$signal.trace" || fail "SIG$signal: the recording replays to another game than the window's"
    [ "$(find "$GAMES" -name '*.part' | wc -l)" -eq "$parts" ] || fail "SIG$signal left the kept game as a journal"
    last=$(find "$GAMES" -name '*.rec' | sort | tail -n 1)
    cmp -s "$WORK/$signal.rec" "$last" || fail "SIG$signal: the kept game $last is not the game recorded"
done
# A SIGHUP that the window was started to ignore (nohup) stays ignored.
trap '' HUP
start_game --seed 1
trap - HUP
sleep 0.3
kill -s HUP "$GAME_PID"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "SIGHUP ended a window started to ignore it"
tap Escape
wait_game 20
[ "$GAME_CODE" -eq 0 ] || fail "the window that ignored SIGHUP: exit code $GAME_CODE ($(cat "$WORK/game.err"))"

# A state folder that cannot be made never stops the game: one line, and it plays.
: >"$WORK/statefile"
export XDG_STATE_HOME="$WORK/statefile"
start_game --seed 1
sleep 0.3
tap Escape
wait_game 20
[ "$GAME_CODE" -eq 0 ] || fail "with no state folder: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
if [ "$(wc -l <"$WORK/game.err")" -ne 1 ] ||
    ! grep -q "^splash: cannot keep this game in $WORK/statefile/splash/games: .*; it plays on" "$WORK/game.err"; then
    fail "with no state folder the window said: $(cat "$WORK/game.err")"
fi
# --no-keep keeps nothing, and makes no folder.
export XDG_STATE_HOME="$WORK/nokeep"
start_game --seed 1 --no-keep
sleep 0.3
tap Escape
wait_game 20
if [ "$GAME_CODE" -ne 0 ] || [ -e "$WORK/nokeep" ]; then fail "--no-keep: exit code $GAME_CODE, or it kept the game"; fi
export XDG_STATE_HOME="$WORK/state"

# An output that fails while the game runs: the game plays on to its end,
# which says so in one line and with exit code 74.
for output in --trace --record; do
    start_game --seed 1 "$output" /dev/full
    sleep 0.3
    tap Escape
    wait_game 50
    [ "$GAME_CODE" -eq 74 ] || fail "splash $output /dev/full: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
    [ "$(cat "$WORK/game.err")" = "splash: cannot write /dev/full: no space left on device" ] ||
        fail "splash $output /dev/full said: $(cat "$WORK/game.err")"
done

# Other data files stop a replay, unless it is forced.
cp -r "$DATA" "$WORK/other"
printf 'x' >>"$WORK/other/kanal.scx"
"$HEADLESS" --data "$WORK/other" --replay "$WORK/game.rec" --frames 5 2>"$WORK/mismatch.err"
code=$?
[ "$code" -eq 2 ] || fail "a replay with another kanal.scx: exit code $code"
grep -q "kanal.scx" "$WORK/mismatch.err" || fail "the mismatch does not name kanal.scx: $(cat "$WORK/mismatch.err")"
"$HEADLESS" --data "$WORK/other" --replay "$WORK/game.rec" --frames 5 --force || fail "--force did not play the replay"

# ------------------------------------------------------------ the captures

png=$(sed -n 's/^splash: frame [0-9]* saved as //p' "$WORK/captures.err")
shot_frame=$(sed -n 's/^splash: frame \([0-9]*\) saved as .*/\1/p' "$WORK/captures.err")
[ -n "$png" ] && [ -f "$png" ] || fail "Ctrl+F5 saved no PNG: $(cat "$WORK/captures.err")"
case "$png" in "$CAPS"/*.png) ;; *) fail "the PNG is not in --captures: $png" ;; esac
[ "$(identify -format '%wx%h' "$png")" = "1600x1200" ] || fail "the PNG is not 1600x1200"
# The frame it names, replayed without a window, is the picture it holds.
"$HEADLESS" --data "$DATA" --replay "$WORK/game.rec" --frames "$shot_frame" --png "$WORK/ref.png" ||
    fail "cannot replay to frame $shot_frame"
convert "$png" -sample 320x200! "$WORK/shot320.png"
diff=$(compare -metric AE "$WORK/shot320.png" "$WORK/ref.png" null: 2>&1)
[ "$diff" = "0" ] || fail "the PNG is not frame $shot_frame: $diff pixels differ"
# And its bytes are those that screenshot_frame writes for that frame, which
# the Windows build's captures are checked against (tests/scripts/windows_wine.sh).
"$BUILD/tests/screenshot_frame" "$DATA" "$WORK/game.rec" "$shot_frame" "$WORK/ref1600.png" ||
    fail "screenshot_frame cannot replay to frame $shot_frame"
cmp -s "$png" "$WORK/ref1600.png" || fail "the PNG's bytes are not screenshot_frame's for frame $shot_frame"

# The title named each file at once, and says nothing of them a few seconds later.
[ "$png_title" = "Splash: saved $(basename "$png")" ] || fail "after Ctrl+F5 the title is '$png_title'"
gif=$(sed -n 's/^splash: recording saved as //p' "$WORK/captures.err")
[ "$gif_title" = "Splash: recording $(basename "$gif")" ] || fail "while recording the title is '$gif_title'"
[ "$saved_title" = "Splash: saved $(basename "$gif")" ] || fail "after the GIF the title is '$saved_title'"
[ "$late_title" = "Splash" ] || fail "seconds after the captures the title is '$late_title'"

[ -n "$gif" ] && [ -f "$gif" ] || fail "$GIF_KEY twice saved no GIF: $(cat "$WORK/captures.err")"
case "$gif" in "$CAPS"/*.gif) ;; *) fail "the GIF is not in --captures: $gif" ;; esac
[ "$(identify -format '%wx%h\n' "$gif" | head -n 1)" = "640x480" ] || fail "the GIF is not 640x480"
total=$(identify -format '%T\n' "$gif" | awk '{ s += $1 } END { print s / 100 }')
# Its length is the time between the presses, within 0.1 s; a machine too
# busy to keep the game's pace (machine_keeps_pace) cannot judge it.
gif_verdict="a GIF of $total s"
if ! awk -v t="$total" -v a="$gif_start" -v a2="$gif_started" -v b="$gif_stop" -v b2="$gif_stopped" \
    'BEGIN { exit (t < b - a2 - 0.1 || t > b2 - a + 0.1) }'; then
    apart=$(awk -v a="$gif_start" -v b="$gif_stop" 'BEGIN { print b - a }')
    machine_keeps_pace "$BUILD/splash-headless" --data "$DATA" --realtime --frames 140 --stats &&
        fail "the GIF lasts $total s, the presses were $apart s apart"
    gif_verdict="a GIF whose length ($total s for presses $apart s apart) the machine was too busy to judge"
    gif_verdict="$gif_verdict (reference runs:$REF_RUNS ms)"
    echo "SKIP (GIF length only): $gif_verdict" >&2
fi

echo "PASS: taps of Escape, a recorded game of $shots shots replayed twice, a PNG and $gif_verdict"
