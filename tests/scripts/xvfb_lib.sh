# xvfb_lib.sh - what the window's scripts share (sourced, not run): failing
# and skipping, the tools they need, a work folder cleaned at exit with the
# game and the X server stopped, and the virtual X server itself.
#   . "$(dirname "$0")/xvfb_lib.sh"
#   need_tools Xvfb xdotool ...     # skips when one is missing
#   make_work                       # WORK, GAME_PID, XVFB_PID, LSAN_OPTIONS
#   start_xvfb                      # DISPLAY set and exported
#   start_game [OPTION...]          # $SPLASH in $DATA, its window in WID
#   wait_game TENTHS                # its exit code in GAME_CODE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*" >&2
    exit 77
}

need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh test installs it)"
    done
}

cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}

make_work() {
    WORK=$(mktemp -d)
    XVFB_PID=
    GAME_PID=
    # The games the window keeps go to the scratch folder.
    export XDG_STATE_HOME="$WORK/state"
    trap cleanup EXIT
    trap 'exit 1' INT TERM
    # In a sanitizer build: what the system's libraries keep until exit is theirs.
    printf 'leak:libdbus-1.so\n' >"$WORK/lsan.supp"
    LSAN_OPTIONS="suppressions=$WORK/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export LSAN_OPTIONS
}

# A 1280x1024 screen on the first free display; the game finds no other.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    i=0
    while [ ! -s "$WORK/display" ]; do
        i=$((i + 1))
        [ $i -le 100 ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$WORK/display")
    export DISPLAY
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER
}

# splash with these options in the data folder; its window in WID.
start_game() {
    (cd "$DATA" && exec "$SPLASH" "$@" >"$WORK/game.out" 2>"$WORK/game.err") &
    GAME_PID=$!
    WID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n 1)
    [ -n "$WID" ] || fail "no visible window for splash: $(cat "$WORK/game.err")"
}

# Waits up to $1 tenths of a second for the game to end; its exit code in GAME_CODE.
wait_game() {
    i=0
    while kill -0 "$GAME_PID" 2>/dev/null; do
        i=$((i + 1))
        [ $i -le "$1" ] || fail "splash did not end within $(($1 / 10)).$(($1 % 10)) s"
        sleep 0.1
    done
    wait "$GAME_PID"
    GAME_CODE=$?
    GAME_PID=
}
