#!/bin/sh
# Study mode in the window, on a virtual X server: a replay's trace is the
# same with --study as without (and as splash-headless's); the marks show
# over the picture with --study and never without; a click on a landing
# point in the water lists the shots whose atlas rows stop there.
#   tests/scripts/window_study.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (no splash binary or a tool missing).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
SPLASH=$BUILD/splash
HEADLESS=$BUILD/splash-headless
ATLAS=$BUILD/splash-atlas
DATA=$SOURCE/data

# shellcheck source=tests/scripts/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$SPLASH" ] || skip "$SPLASH was not built (SDL2 missing when configuring)"
[ -x "$ATLAS" ] || skip "$ATLAS was not built (libpng missing when configuring)"
need_tools Xvfb xdotool xwd convert identify awk timeout

make_work
start_xvfb

# A shot, its flight and splash, and a long run of the power at another angle.
"$HEADLESS" --data "$DATA" --frames 700 --seed 3 --keys 5:space,8:space,300:space --record "$WORK/game.rec" ||
    fail "splash-headless --record: exit code $?"
"$HEADLESS" --data "$DATA" --replay "$WORK/game.rec" --trace "$WORK/headless.trace" || fail "splash-headless --replay"
for study in "" --study; do
    start_game --replay "$WORK/game.rec" --trace "$WORK/window$study.trace" $study
    wait_game 300
    [ "$GAME_CODE" -eq 0 ] || fail "splash --replay $study: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
    cmp -s "$WORK/headless.trace" "$WORK/window$study.trace" || fail "splash --replay $study gives another trace"
done

# Window pixels of one colour in the last shot.
count() {
    convert "$WORK/shot.xwd" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
shot() { xwd -silent -id "$WID" >"$WORK/shot.xwd" 2>/dev/null || fail "cannot capture the window"; }
# The landing points (water, wall) and the path with its landing point.
MARKS="FFE63C FF50D2 78FF78 FAFAFA"

# The game held still while the needle swings and while the power runs
# (from the landing to frame 300, and from there to the end: the replay's
# angle key), with and without study mode.
for study in "" --study; do
    start_game --replay "$WORK/game.rec" $study
    for phase in swing power; do
        sleep 3
        kill -STOP "$GAME_PID"
        sleep 0.2
        shot
        kill -CONT "$GAME_PID"
        n=0
        for colour in $MARKS; do
            c=$(count "$colour")
            eval "${phase}_$colour=$c"
            n=$((n + c))
        done
        if [ -z "$study" ]; then
            [ "$n" -eq 0 ] || fail "without --study, $n pixels have the marks' colours ($phase)"
        fi
    done
    if [ -n "$study" ]; then
        # shellcheck disable=SC2154
        [ "$swing_FFE63C" -gt 0 ] || [ "$swing_FF50D2" -gt 0 ] || fail "no landing points while the needle swings"
        # shellcheck disable=SC2154
        if [ "$power_78FF78" -eq 0 ] || [ "$power_FAFAFA" -eq 0 ]; then
            fail "no path and landing point while the power runs"
        fi
        # shellcheck disable=SC2154
        [ "$swing_78FF78" -eq 0 ] || fail "a path while the needle swings"
    fi
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=
done

# A click on a water landing point of the atlas.
"$ATLAS" --data "$DATA" --csv "$WORK/atlas.csv" >/dev/null || fail "splash-atlas: exit code $?"
row=$(awk -F, '$10 == "water" { n++; if (n == 200) { print $7, $8; exit } }' "$WORK/atlas.csv")
# shellcheck disable=SC2086
set -- $row
column=$1 line=$2
# The nearest come first, in the table's order: the first row that stops there.
# shellcheck disable=SC2046
set -- $(awk -F, -v x="$column" -v y="$line" '$7 == x && $8 == y { print $1, $3; exit }' "$WORK/atlas.csv")
frame=$1 power=$2
start_game --study
sleep 0.5
shot
# shellcheck disable=SC2046
set -- $(convert "$WORK/shot.xwd" -format '%w %h' info:)
W=$1 H=$2
at=$(awk -v x="$column" -v y="$line" -v W="$W" -v H="$H" 'BEGIN {
    if (W * 3 >= H * 4) { h = H; w = int((H * 4 + 1) / 3); if (w > W) w = W }
    else { w = W; h = int((W * 3 + 2) / 4); if (h > H) h = H }
    printf "%d %d", int((W - w) / 2) + int((x + 0.5) * w / 320), int((H - h) / 2) + int((y + 0.5) * h / 200) }')
# shellcheck disable=SC2086
xdotool mousemove --window "$WID" $at click 1 2>/dev/null || fail "xdotool cannot click"
i=0
until grep -q "stop.* near $column,$line" "$WORK/game.err"; do
    i=$((i + 1))
    [ $i -le 50 ] || fail "no list of shots after a click at $column,$line: $(cat "$WORK/game.err")"
    sleep 0.1
done
listed=$(grep "near $column,$line" "$WORK/game.err" | head -n 1)
want=$(awk -F, -v x="$column" -v y="$line" 'NR > 1 && $10 != "off-screen" {
    d = ($7 > x ? $7 - x : x - $7); e = ($8 > y ? $8 - y : y - $8); if (e > d) d = e; if (d <= 2) n++ } END { print n }' \
    "$WORK/atlas.csv")
case "$listed" in
    "splash: $want shot"*" near $column,$line: swing frame $frame ("*") power $power"*) ;;
    *) fail "a click at $column,$line lists: $listed (want $want shots, the first frame $frame power $power)" ;;
esac
xdotool key --window "$WID" Escape 2>/dev/null
wait_game 50

# The manual's picture of study mode, made by its own command into the scratch folder.
"$SOURCE/scripts/study_picture.sh" "$BUILD" "$WORK/study-window.png" 2>"$WORK/picture.err" ||
    fail "scripts/study_picture.sh: $(cat "$WORK/picture.err")"
size=$(identify -format '%wx%h' "$WORK/study-window.png" 2>/dev/null)
[ "$size" = 960x720 ] || fail "scripts/study_picture.sh made a picture of ${size:-no} size, not 960x720"

echo "PASS: the same trace with --study, the marks with it only, a click's $want shots at $column,$line, the manual's picture"
