# shellcheck shell=sh
# xvfb_lib.sh - what the window's scripts share (sourced, not run): lib.sh's
# failing and skipping and the tools they need, a work folder cleaned at exit
# with the game and the X server stopped, and the virtual X server itself.
#   . "$(dirname "$0")/xvfb_lib.sh"
#   need_tools Xvfb xdotool ...     # skips when one is missing
#   make_work                       # WORK, GAME_PID, XVFB_PID, LSAN_OPTIONS
#   start_xvfb                      # DISPLAY set and exported
#   start_game [OPTION...]          # $SPLASH in $DATA, its window in WID
#   wait_game TENTHS                # its exit code in GAME_CODE

# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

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

# splash with these options in the data folder; its window in WID. (Started
# with &, it would find SIGINT ignored: it gets it as a terminal gives it.)
start_game() {
    (cd "$DATA" && exec env --default-signal=INT "$SPLASH" "$@" >"$WORK/game.out" 2>"$WORK/game.err") &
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
    # shellcheck disable=SC2034 # for the caller
    GAME_CODE=$?
    GAME_PID=
}

# machine_keeps_pace REFERENCE...: whether the machine can keep the VGA's
# pace (within 1% of 14.268 ms a frame) at this moment: REFERENCE (a run
# that prints "mean period N ms", as splash-headless --realtime --stats
# does) runs up to three times, the best counts. REF_RUNS lists the periods.
machine_keeps_pace() {
    REF_RUNS=
    for _ in 1 2 3; do
        ref=$("$@" 2>&1 </dev/null | sed -n 's/.*mean period \([0-9.]*\) ms.*/\1/p')
        [ -n "$ref" ] || fail "the pace's reference run gave no period: $*"
        REF_RUNS="$REF_RUNS $ref"
        awk -v p="$ref" 'BEGIN { d = p / 14.26812 - 1; exit (d < -0.01 || d > 0.01) }' && return 0
    done
    return 1
}

# judge_pace WHAT PERIOD WANT TOLERANCE REFERENCE...: PERIOD (ms a frame) is
# to be within TOLERANCE (a fraction) of WANT. A busy machine may not give
# the program the time it needs, so a miss is judged against what the
# machine can do now (machine_keeps_pace REFERENCE...). If it can, the miss
# is the program's and fails; if not, PACE says that the machine was too
# busy to judge (not a pass).
judge_pace() {
    what=$1 period=$2 want=$3 tolerance=$4
    shift 4
    if awk -v p="$period" -v w="$want" -v t="$tolerance" 'BEGIN { d = p / w - 1; exit (d < -t || d > t) }'; then
        PACE="$what kept $period ms a frame"
        return
    fi
    machine_keeps_pace "$@" &&
        fail "$what kept a frame period of $period ms, not $want ms within $tolerance, while the machine" \
            "could (reference runs:$REF_RUNS ms)"
    PACE="$what: too busy to judge its pace ($period ms a frame; reference runs:$REF_RUNS ms)"
    echo "SKIP (pace only): $PACE" >&2
}
