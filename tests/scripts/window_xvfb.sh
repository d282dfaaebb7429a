#!/bin/sh
# The game in a real window on a virtual X server: what the window shows and
# where, how keys reach the game, how it ends; and the message without a display.
#   tests/scripts/window_xvfb.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (no splash binary or a tool missing).
set -u
BUILD=$1
SOURCE=$2
SPLASH=$BUILD/splash
DATA=$SOURCE/data

# shellcheck source=tests/scripts/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$SPLASH" ] || skip "$SPLASH was not built (SDL2 missing when configuring)"
need_tools Xvfb xdotool xwd convert od awk timeout
for f in kanal.scx zeiger.scx gfx2.pal; do [ -f "$DATA/$f" ] || fail "missing data file $DATA/$f"; done

make_work

# ------------------------------------------------------------ no display

# Unset, and naming a server that is not there: one line, and not exit 0.
for display in "" ":9999"; do
    if [ -z "$display" ]; then
        (cd "$DATA" && timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$SPLASH" >"$WORK/nd.out" 2>"$WORK/nd.err")
    else
        (cd "$DATA" && timeout 10 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$SPLASH" >"$WORK/nd.out" 2>"$WORK/nd.err")
    fi
    code=$?
    [ "$code" -ne 0 ] || fail "no display '$display': exit code 0"
    [ "$code" -ne 124 ] || fail "no display '$display': still running after 10 s"
    [ "$code" -lt 128 ] || fail "no display '$display': killed by signal $((code - 128))"
    [ "$(wc -l <"$WORK/nd.err")" -eq 1 ] || fail "no display '$display': want one line, got: $(cat "$WORK/nd.err")"
    grep -q "^splash: no display" "$WORK/nd.err" || fail "no display '$display': $(cat "$WORK/nd.err")"
    grep -q "splash-headless" "$WORK/nd.err" || fail "no display '$display': does not point to splash-headless"
    [ ! -s "$WORK/nd.out" ] || fail "no display '$display': wrote to standard output"
done

# ------------------------------------------------------------ the X server

start_xvfb

# ------------------------------------------------------------ what the picture should hold

# 8-bit colour of palette entry $1 as RRGGBB: 6-bit components, 63 full.
palette_hex() {
    od -An -tu1 -j $(($1 * 3)) -N 3 "$DATA/gfx2.pal" |
        awk '{ for (i = 1; i <= 3; i++) printf "%02X", $i * 4 + int($i / 16) }'
}
NEEDLE=$(palette_hex 4)
WATER=$(palette_hex 164)
[ "$NEEDLE" != "$WATER" ] || fail "palette entries 4 and 164 are the same colour; the test cannot tell them apart"

[ "$(od -An -c -N 2 "$DATA/kanal.scx" | tr -d ' ')" = "RI" ] || fail "kanal.scx is not an SCX picture"
KANAL_W=$(od -An -tu1 -j 4 -N 2 "$DATA/kanal.scx" | awk '{ print $1 + 256 * $2 }')
# Three water pixels of the channel (drawn at y 165), right of the launch point.
WATER_PIXELS=$(od -An -v -tu1 -j 778 "$DATA/kanal.scx" | tr -s ' ' '\n' | grep -v '^$' |
    awk -v w="$KANAL_W" '$1 == 164 { i = NR - 1; x = i % w; if (x >= 40) print x, 165 + int(i / w) }' |
    awk '{ p[NR] = $0 } END { if (NR >= 3) print p[1], p[int(NR / 2)], p[NR] }')
[ -n "$WATER_PIXELS" ] || fail "kanal.scx has no water (colour 164) right of x 40"

# ------------------------------------------------------------ helpers

shot() { xwd -silent -id "$WID" >"$WORK/shot.xwd" 2>/dev/null || fail "cannot capture the window"; }

# The window pixel of picture pixel ($1, $2), in a window of W x H: the 4:3
# picture centred, each source pixel's centre.
place() {
    awk -v x="$1" -v y="$2" -v W="$W" -v H="$H" 'BEGIN {
        if (W * 3 >= H * 4) { h = H; w = int((H * 4 + 1) / 3); if (w > W) w = W }
        else { w = W; h = int((W * 3 + 2) / 4); if (h > H) h = H }
        printf "%d,%d", int((W - w) / 2) + int((x + 0.5) * w / 320), int((H - h) / 2) + int((y + 0.5) * h / 200) }'
}

# RRGGBB of the window pixels listed as "x,y x,y ..." in the last shot.
pixels() {
    format=""
    for p in $1; do format="$format%[hex:p{$p}] "; done
    convert "$WORK/shot.xwd" -format "$format" info: | awk '{ for (i = 1; i <= NF; i++) printf "%s ", substr($i, 1, 6) }'
}

shot_size() {
    # shellcheck disable=SC2046 # the two words, width and height
    set -- $(convert "$WORK/shot.xwd" -format '%w %h' info:)
    W=$1
    H=$2
}

# The needle's foot and the water show their palette colours where the
# picture's pixels land in the window.
check_picture() {
    what=$1
    shot
    shot_size
    want="$NEEDLE"
    where=$(place 5 164)
    set -- $WATER_PIXELS
    while [ $# -ge 2 ]; do
        where="$where $(place "$1" "$2")"
        want="$want $WATER"
        shift 2
    done
    got=$(pixels "$where")
    [ "$got" = "$want " ] || fail "$what: at $where (window ${W}x$H) want $want, got $got"
}

# Colour of the launch point in the last shot.
launch_point() {
    shot_size
    pixels "$(place 5 164)" | tr -d ' '
}

count_colour() {
    convert "$WORK/shot.xwd" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# ------------------------------------------------------------ the window

start_game --stats
sleep 0.3
shot
shot_size
[ "$W $H" = "960 720" ] || fail "default window on a 1280x1024 screen: want 960x720, got ${W}x$H"
check_picture "default window"

# Other shapes: centred, black borders. (At the screen's corner, so that all of
# the window is on the screen to be captured.)
xdotool windowmove "$WID" 0 0
for size in "1200 720" "960 1000"; do
    set -- $size
    xdotool windowsize "$WID" "$1" "$2"
    sleep 0.5
    check_picture "window $1x$2"
    if [ "$W" -gt "$H" ]; then border="10,$((H / 2)) $((W - 10)),$((H / 2))"; else border="$((W / 2)),10 $((W / 2)),$((H - 10))"; fi
    [ "$(pixels "$border")" = "000000 000000 " ] || fail "window ${W}x$H: borders at $border are $(pixels "$border")"
done
xdotool windowsize "$WID" 960 720
sleep 0.3

# Hidden for a second: the picture comes back, and the pace (checked at the end) holds.
xdotool windowunmap "$WID"
sleep 1
xdotool windowmap "$WID"
sleep 0.5
check_picture "window shown again"

# ------------------------------------------------------------ keys

# One key fixes the angle: the needle stays at the launch point.
xdotool key --window "$WID" space
end=$(($(date +%s) + 1))
while [ "$(date +%s)" -le "$end" ]; do
    shot
    [ "$(launch_point)" = "$NEEDLE" ] || fail "one key fired the ball"
done

# The second key fires: the needle leaves the launch point and the ball flies.
xdotool key --window "$WID" space
launched=
end=$(($(date +%s) + 4))
while [ -z "$launched" ] && [ "$(date +%s)" -le "$end" ]; do
    shot
    if [ "$(launch_point)" != "$NEEDLE" ] && [ "$(count_colour "$NEEDLE")" -gt 0 ]; then launched=yes; fi
done
[ -n "$launched" ] || fail "two keys did not send the ball off"

# Escape held: the game ends with 0 and the window is gone.
xdotool keydown --window "$WID" Escape
sleep 0.3
xdotool keyup --window "$WID" Escape 2>/dev/null
wait_game 100
[ "$GAME_CODE" -eq 0 ] || fail "Escape: exit code $GAME_CODE: $(cat "$WORK/game.err")"
[ -z "$(xdotool search --onlyvisible --name '^Splash$' 2>/dev/null)" ] || fail "the window outlived the game"
[ ! -s "$WORK/game.out" ] || fail "the game wrote to standard output: $(cat "$WORK/game.out")"

# --stats: one line of figures; the pace held through all of the above
# (within 2% of 1/70.086 s, the hidden second included, unless a reference
# run shows the machine too busy to keep it: judge_pace).
[ "$(wc -l <"$WORK/game.err")" -eq 1 ] || fail "--stats: want one line, got: $(cat "$WORK/game.err")"
period=$(sed -n 's/.*mean period \([0-9.]*\) ms.*/\1/p' "$WORK/game.err")
[ -n "$period" ] || fail "--stats: no mean period in: $(cat "$WORK/game.err")"
judge_pace splash "$period" 14.26812 0.02 "$BUILD/splash-headless" --data "$DATA" --realtime --frames 140 --stats
grep -q "p99 deviation [0-9.]* ms, CPU [0-9.]* ms/s" "$WORK/game.err" || fail "--stats: $(cat "$WORK/game.err")"
grep -q "key-to-present latency mean [0-9.]* ms, max [0-9.]* ms ([0-9]* keys*)" "$WORK/game.err" ||
    fail "--stats: no latency in: $(cat "$WORK/game.err")"

# Alt+Enter toggles full screen and types nothing: of the keys typed in this
# run only the space reaches the keyboard buffer, as --stats counts them.
# Without a window manager the window keeps its size, and the picture stays
# laid out for it. (SDL takes 100 ms for each switch, so the pace is not
# checked.) Then Ctrl-Break while aiming: "^C" and exit 255.
start_game --stats
sleep 0.3
xdotool key --window "$WID" alt+Return
sleep 0.5
check_picture "after Alt+Enter"
xdotool key --window "$WID" alt+Return
sleep 0.5
check_picture "after Alt+Enter twice"
xdotool key --window "$WID" space
sleep 0.3
xdotool key --window "$WID" ctrl+Pause 2>/dev/null
wait_game 100
[ "$GAME_CODE" -eq 255 ] || fail "Ctrl-Break: exit code $GAME_CODE"
grep -q '^\^C$' "$WORK/game.err" || fail "Ctrl-Break: no ^C in: $(cat "$WORK/game.err")"
grep -q "(1 key)" "$WORK/game.err" || fail "Alt+Enter typed something: $(cat "$WORK/game.err")"

echo "window_xvfb: all checks passed ($PACE)"
