#!/bin/sh
# The Windows programs under wine, on a virtual X server, against the Linux
# build: splash-headless.exe's PNG, GIF and frames and png2scx.exe's SCX are
# the Linux programs' bytes; splash.exe plays two shots from xdotool's keys,
# keeps the VGA's pace within 1% (or the machine is too busy to judge), saves Ctrl+F5 as the Linux build does and
# records a game that the Linux window replays to the same trace; its
# command line answers on the caller's standard streams, or in a message box
# when it has none; splash-headless.exe in a console of its own with nothing
# to play explains itself in a message box; a line reaches a console whole;
# --replay-last finds the games kept in a folder of any name. Every path goes
# through folders with non-ASCII names.
#   tests/scripts/windows_wine.sh WINDOWS_BUILD LINUX_BUILD SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool missing). WINE names wine64.
set -u
WIN=$(cd "$1" && pwd)
LINUX=$(cd "$2" && pwd)
SOURCE=$(cd "$3" && pwd)
WINE=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$WIN/wine}"

# shellcheck source=tests/scripts/xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_tools Xvfb xdotool cmp awk timeout
for program in "$WIN/splash.exe" "$WIN/splash-headless.exe" "$WIN/png2scx.exe" "$WIN/explorer_launch.exe" "$LINUX/splash" \
    "$LINUX/splash-headless" "$LINUX/png2scx" "$LINUX/tests/screenshot_frame"; do
    [ -f "$program" ] || fail "$program was not built"
done
make_work
# Wine's desktop process keeps the display it started with: the X server
# comes first, and a wine server still up from runs without it goes first.
"${WINESERVER:-/usr/lib/wine/wineserver}" -w
start_xvfb

DATA="$WORK/Spieldaten-ä"
mkdir -p "$DATA" "$WORK/linux" "$WORK/Ausgabe-ä"
cp "$SOURCE/data/zeiger.scx" "$SOURCE/data/kanal.scx" "$SOURCE/data/gfx2.pal" "$DATA/"

# ------------------------------------------------------------ headless: the same bytes

run_both() {
    # The programs write into folders that are there; they make none.
    mkdir "$WORK/linux/frames" "$WORK/Ausgabe-ä/frames"
    "$LINUX/splash-headless" --data "$DATA" "$@" --png "$WORK/linux/last.png" --gif "$WORK/linux/run.gif" \
        --frames-dir "$WORK/linux/frames" >/dev/null 2>"$WORK/linux.err" || fail "splash-headless $*: $(cat "$WORK/linux.err")"
    "$WINE" "$WIN/splash-headless.exe" --data "$DATA" "$@" --png "$WORK/Ausgabe-ä/last.png" \
        --gif "$WORK/Ausgabe-ä/run.gif" --frames-dir "$WORK/Ausgabe-ä/frames" >/dev/null 2>"$WORK/win.err" ||
        fail "splash-headless.exe $*: $(cat "$WORK/win.err")"
    for f in last.png run.gif; do
        cmp -s "$WORK/linux/$f" "$WORK/Ausgabe-ä/$f" || fail "splash-headless.exe $*: $f differs from Linux's"
    done
    [ "$(ls "$WORK/linux/frames" | wc -l)" = "$(ls "$WORK/Ausgabe-ä/frames" | wc -l)" ] ||
        fail "splash-headless.exe $*: another number of frames"
    for f in "$WORK/linux/frames"/*; do
        cmp -s "$f" "$WORK/Ausgabe-ä/frames/$(basename "$f")" || fail "splash-headless.exe $*: $(basename "$f") differs"
    done
    rm -rf "$WORK/linux/frames" "$WORK/Ausgabe-ä/frames"
}
# A splash at scale 1, and the opening at scale 3.
run_both --seed 7 --frames 230 --keys 26:space,35:space
run_both --seed 1 --frames 40 --scale 3

# ------------------------------------------------------------ a console: whole lines

# On a terminal wine gives the program a console; what it shows of each
# write comes between the cursor's escapes, so a line written in pieces is
# no longer one run of text.
if command -v script >/dev/null 2>&1; then
    (cd "$WORK" && timeout 60 script -qec "\"$WINE\" \"$WIN/splash-headless.exe\" --data Ä --frames 1" /dev/null \
        >"$WORK/console.out" 2>&1 </dev/null)
    grep -q "splash-headless: cannot use data folder 'Ä': no such folder" "$WORK/console.out" ||
        fail "splash-headless.exe's line in a console came in pieces: $(od -c "$WORK/console.out" | head -20)"
else
    echo "SKIP (console only): script is not installed" >&2
fi

# ------------------------------------------------------------ png2scx: the same SCX

"$LINUX/png2scx" --palette "$DATA/gfx2.pal" "$WORK/linux/last.png" "$WORK/linux/last.scx" >/dev/null 2>"$WORK/linux.err" ||
    fail "png2scx: $(cat "$WORK/linux.err")"
"$WINE" "$WIN/png2scx.exe" --palette "$DATA/gfx2.pal" "$WORK/Ausgabe-ä/last.png" "$WORK/Ausgabe-ä/last.scx" >/dev/null 2>"$WORK/win.err" ||
    fail "png2scx.exe: $(cat "$WORK/win.err")"
cmp -s "$WORK/linux/last.scx" "$WORK/Ausgabe-ä/last.scx" || fail "png2scx.exe's SCX differs from Linux's"

# ------------------------------------------------------------ splash.exe's command line

"$WINE" "$WIN/splash.exe" --version >"$WORK/version.out" 2>&1 </dev/null || fail "splash.exe --version: exit code $?"
grep -q "^splash (Splash) [0-9]" "$WORK/version.out" || fail "splash.exe --version says: $(cat "$WORK/version.out")"
"$WINE" "$WIN/splash.exe" --bogus >"$WORK/bad.out" 2>"$WORK/bad.err" </dev/null
code=$?
[ "$code" = 2 ] || fail "splash.exe --bogus: exit code $code, want 2"
grep -q "^splash: unknown option '--bogus'" "$WORK/bad.err" || fail "splash.exe --bogus said: $(cat "$WORK/bad.err")"

# The kept games in a local application data folder named outside any ANSI
# code page: --replay-last finds the one there (not a recording, so it is
# refused, naming it, before a window opens). This changes the prefix's
# registry, so only in the prefix this build made for its tests, never in one
# the caller named; the folder is put back before anything is judged.
SHELL_FOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
LOCAL="$WORK/Lokal-日本"
if [ "$WINEPREFIX" != "$WIN/wine" ]; then
    echo "windows_wine.sh: --replay-last in Lokal-日本 not tried: the wine prefix $WINEPREFIX is not this build's own"
    LOCAL=
fi
if [ -n "$LOCAL" ]; then
    mkdir -p "$LOCAL/Splash/games"
    echo "no recording" >"$LOCAL/Splash/games/20270101-000000-01.rec"
    set_local() { "$WINE" reg add "$SHELL_FOLDERS" /v "Local AppData" /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1; }
    was=$("$WINE" reg query "$SHELL_FOLDERS" /v "Local AppData" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Local AppData *REG_EXPAND_SZ *//p')
    [ -n "$was" ] || fail "the prefix names no local application data folder"
    # A run killed meanwhile left the prefix naming its scratch folder.
    case $was in *Lokal-*) was='%USERPROFILE%\AppData\Local' ;; esac
    set_local "$(winepath -w "$LOCAL" 2>/dev/null)" || fail "cannot name $LOCAL the local application data folder"
    "$WINE" "$WIN/splash.exe" --replay-last >"$WORK/last.out" 2>"$WORK/last.err" </dev/null
    code=$?
    set_local "$was" || fail "cannot give the prefix its local application data folder back"
    [ "$code" = 2 ] || fail "splash.exe --replay-last in Lokal-日本: exit code $code, want 2 ($(cat "$WORK/last.err"))"
    grep -q "^splash: .*Lokal-日本.Splash.games.20270101-000000-01.rec: line 1: not a Splash recording" "$WORK/last.err" ||
        fail "splash.exe --replay-last did not find the game kept in Lokal-日本: $(cat "$WORK/last.err")"
fi

# ------------------------------------------------------------ the window

# Wine's windows belong to no process that xdotool could name. (Its --sync
# misses windows that wine maps before the search begins.)
find_window() {
    i=0
    while [ $i -lt 150 ]; do
        WID=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$WID" ] && return
        i=$((i + 1))
        sleep 0.2
    done
}
tap() { xdotool key --window "$WID" "$@" 2>/dev/null; }

# Started as Explorer starts it, a bad command line is a message box.
("$WINE" "$WIN/explorer_launch.exe" "$(winepath -w "$WIN/splash.exe" 2>/dev/null)" --bogus </dev/null >/dev/null 2>&1
    echo $? >"$WORK/box.code") &
BOX_PID=$!
find_window Splash
[ -n "$WID" ] || fail "splash.exe --bogus without standard streams showed no message box"
sleep 0.5
tap Return
i=0
while kill -0 "$BOX_PID" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 100 ] || fail "the message box did not close on Return"
    sleep 0.1
done
[ "$(cat "$WORK/box.code")" = 2 ] || fail "splash.exe --bogus with a message box: exit code $(cat "$WORK/box.code")"

# splash-headless.exe double-clicked: a console of its own and nothing that
# would end the run; it says what it is in a message box, then exits 2.
("$WINE" start /wait /unix "$WIN/splash-headless.exe" </dev/null >/dev/null 2>&1
    echo $? >"$WORK/headless-box.code") &
BOX_PID=$!
find_window Splash
if [ -z "$WID" ]; then
    # A run that does not end would stay: this prefix's programs end with it.
    "${WINESERVER:-/usr/lib/wine/wineserver}" -k
    fail "splash-headless.exe in a console of its own, with nothing to end the run, showed no message box"
fi
sleep 0.5
tap Return
i=0
while kill -0 "$BOX_PID" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 100 ] || fail "splash-headless.exe's message box did not close on Return"
    sleep 0.1
done
[ "$(cat "$WORK/headless-box.code")" = 2 ] ||
    fail "splash-headless.exe with a message box: exit code $(cat "$WORK/headless-box.code")"

CAPS="$WORK/Bilder-ä"
mkdir "$CAPS"
(cd "$DATA" && exec "$WINE" "$WIN/splash.exe" --stats --record "$DATA/game.rec" --trace "$DATA/window.trace" \
    --captures "$CAPS" >"$WORK/game.out" 2>"$WORK/game.err") &
# shellcheck disable=SC2034 # stopped by xvfb_lib.sh's cleanup
GAME_PID=$!
find_window Splash
[ -n "$WID" ] || fail "splash.exe opened no window: $(cat "$WORK/game.err")"
sleep 1
tap ctrl+F5
# Two shots: one press fixes the angle, the next the power; then the flight.
for _ in 1 2; do
    sleep 0.5
    tap space
    sleep 0.3
    tap space
    sleep 4
done
tap Escape
wait_game 100
[ "$GAME_CODE" = 0 ] || fail "splash.exe: exit code $GAME_CODE ($(cat "$WORK/game.err"))"

# The ball (particle 0) flew twice: two runs of lines where it is flying.
flights=$(awk '/"p":\[\[[^]]*,4,0,0\]/ { if (!up) n++; up = 1; next } { up = 0 } END { print n + 0 }' "$DATA/window.trace")
[ "$flights" = 2 ] || fail "splash.exe: the ball flew $flights times, want 2 ($(grep -c ':+space' "$DATA/game.rec") presses of space)"

# The pace: within 1% of 70.086 Hz (wine is no measure of Windows' timers).
period=$(sed -n 's/.* frames shown, mean period \([0-9.]*\) ms.*/\1/p' "$WORK/game.err")
[ -n "$period" ] || fail "splash.exe gave no figures: $(cat "$WORK/game.err")"
# A busy moment slows a window more than the reference run below: before
# that judges, the window plays the same game again, up to twice, and the
# best period counts.
for _ in 1 2; do
    awk -v p="$period" 'BEGIN { d = p / 14.26812 - 1; exit !(d < -0.01 || d > 0.01) }' || break
    mkdir -p "$WORK/again"
    (cd "$DATA" && SPLASH_STATS=1 "$WINE" "$WIN/splash.exe" --replay "$DATA/game.rec" --no-keep \
        --captures "$WORK/again" </dev/null >/dev/null 2>"$WORK/again.err")
    again=$(sed -n 's/.* frames shown, mean period \([0-9.]*\) ms.*/\1/p' "$WORK/again.err")
    [ -n "$again" ] || fail "splash.exe's replay gave no figures: $(cat "$WORK/again.err")"
    awk -v a="$again" -v p="$period" 'BEGIN { exit !((a / 14.26812 - 1) ^ 2 < (p / 14.26812 - 1) ^ 2) }' &&
        period=$again
done
judge_pace splash.exe "$period" 14.26812 0.01 "$WINE" "$WIN/splash-headless.exe" --data "$DATA" --realtime \
    --frames 140 --stats

# Ctrl+F5: in the Pictures folder named, the bytes that the Linux build writes for that frame.
png=$(sed -n 's/^splash: frame [0-9]* saved as //p' "$WORK/game.err")
frame=$(sed -n 's/^splash: frame \([0-9]*\) saved as .*/\1/p' "$WORK/game.err")
[ -n "$frame" ] || fail "Ctrl+F5 saved nothing: $(cat "$WORK/game.err")"
set -- "$CAPS"/splash-*.png
[ $# = 1 ] && [ -f "$1" ] || fail "Ctrl+F5 left no PNG in $CAPS (it said $png)"
"$LINUX/tests/screenshot_frame" "$DATA" "$DATA/game.rec" "$frame" "$WORK/linux/shot.png" ||
    fail "screenshot_frame could not replay to frame $frame"
cmp -s "$1" "$WORK/linux/shot.png" || fail "Ctrl+F5's PNG of frame $frame differs from the Linux build's"

# The Linux window replays the recording to the same trace.
# shellcheck disable=SC2034 # the program start_game (xvfb_lib.sh) starts
SPLASH=$LINUX/splash
start_game --replay "$DATA/game.rec" --trace "$WORK/linux/replay.trace"
frames=$(wc -l <"$DATA/window.trace")
wait_game $((frames * 10 / 70 + 100))
[ "$GAME_CODE" = 0 ] || fail "splash --replay: exit code $GAME_CODE ($(cat "$WORK/game.err"))"
cmp -s "$DATA/window.trace" "$WORK/linux/replay.trace" ||
    fail "the Linux window's replay gives another trace than splash.exe's ($frames lines)"

echo "PASS: splash-headless.exe and png2scx.exe give Linux's bytes; splash.exe played two shots ($PACE)," \
    "saved frame $frame as Linux does, its game replays alike on Linux; a message box without standard streams${LOCAL:+;}" \
    "${LOCAL:+--replay-last finds a game kept in Lokal-日本}"
