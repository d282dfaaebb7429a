#!/bin/sh
# Recordings as journals, and the signals that end a run without a window:
# a run killed leaves its game in NAME.part, which --force replays to the very
# frames of a fresh run; SIGINT, SIGTERM and SIGHUP end a run as a closed
# window does (closing line, exit code, one line); a second signal ends it
# at once; a recording named by a link goes to the file it names; a run that
# ends before its first frame leaves the old recording.
#   tests/scripts/journal.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
HEADLESS=$BUILD/splash-headless
DATA=$SOURCE/data
[ -x "$HEADLESS" ] || { echo "SKIP: no $HEADLESS"; exit 77; }
[ -z "${SPLASH_EMULATOR:-}" ] || { echo "SKIP: signals to a program under an emulator"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

KEYS=20:space,44:space,150:space,170:space
# Starts a paced run in the background (a signal ends it): its PID in PID.
start() {
    "$HEADLESS" --data "$DATA" --realtime --frames 1000000 --seed 7 --keys "$KEYS" "$@" >"$WORK/run.out" 2>"$WORK/run.err" &
    PID=$!
}
# Waits until the journal $1 has a "played" line: the run is well under way,
# however busy the machine.
wait_played() {
    for _ in $(seq 300); do
        grep -q '^played ' "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no frame played into $1 within 30 s"
}
# The frames a fresh run with the same seed and keys gives: its trace.
fresh_trace() {
    "$HEADLESS" --data "$DATA" --seed 7 --keys "$KEYS" --frames "$1" --trace - 2>/dev/null
}

# ------------------------------------------------------------ SIGKILL

start --record "$WORK/k.rec"
wait_played "$WORK/k.rec.part"
sleep 1
kill -KILL "$PID"
wait "$PID" 2>/dev/null
[ ! -e "$WORK/k.rec" ] || fail "a killed run made its recording under the target's name"
"$HEADLESS" --data "$DATA" --replay "$WORK/k.rec.part" --trace "$WORK/k.trace" 2>"$WORK/k.err" &&
    fail "a journal without its closing line played without --force"
grep -q "force" "$WORK/k.err" || fail "the refused journal does not point at --force: $(cat "$WORK/k.err")"
"$HEADLESS" --data "$DATA" --replay "$WORK/k.rec.part" --force --trace "$WORK/k.trace" 2>"$WORK/k.err" ||
    fail "--force did not play the killed run's journal: $(cat "$WORK/k.err")"
frames=$(wc -l <"$WORK/k.trace")
[ "$frames" -ge 70 ] || fail "the journal played $frames frames, fewer than the second it had played"
grep -q "plays its $frames frames" "$WORK/k.err" || fail "--force does not say how many frames: $(cat "$WORK/k.err")"
fresh_trace "$frames" | cmp -s - "$WORK/k.trace" || fail "the killed run's journal replays to other frames"

# The next run naming the same target says the unfinished game is there, and keeps it.
cp "$WORK/k.rec.part" "$WORK/k.kept"
"$HEADLESS" --data "$DATA" --seed 7 --frames 3 --record "$WORK/k.rec" 2>"$WORK/again.err" || fail "the next run failed"
grep -q "k.rec.part held the unfinished game" "$WORK/again.err" || fail "not told of k.rec.part: $(cat "$WORK/again.err")"
cmp -s "$WORK/k.kept" "$WORK/k.rec.part.1" || fail "the unfinished game was not kept as k.rec.part.1"
if [ -e "$WORK/k.rec.part" ] || [ ! -s "$WORK/k.rec" ]; then fail "the next run left no recording of its own"; fi

# ------------------------------------------------------------ SIGINT, SIGTERM, SIGHUP

for row in "INT 130 SIGINT" "TERM 143 SIGTERM" "HUP 129 SIGHUP"; do
    # shellcheck disable=SC2086
    set -- $row
    start --record "$WORK/$1.rec" --trace "$WORK/$1.trace"
    wait_played "$WORK/$1.rec.part"
    kill -"$1" "$PID"
    wait "$PID"
    code=$?
    [ "$code" -eq "$2" ] || fail "SIG$1: exit code $code, want $2 ($(cat "$WORK/run.err"))"
    if [ "$(wc -l <"$WORK/run.err")" -ne 1 ] || ! grep -q "^splash-headless: ended by $3 after frame [0-9]*$" "$WORK/run.err"; then
        fail "SIG$1: the run said: $(cat "$WORK/run.err")"
    fi
    [ ! -e "$WORK/$1.rec.part" ] || fail "SIG$1: the journal stayed a .part"
    [ "$(tail -n 1 "$WORK/$1.rec")" = "end" ] || fail "SIG$1: the recording has no closing line"
    "$HEADLESS" --data "$DATA" --replay "$WORK/$1.rec" --trace - >"$WORK/$1.replay" ||
        fail "SIG$1: the recording does not replay"
    cmp -s "$WORK/$1.trace" "$WORK/$1.replay" || fail "SIG$1: the replay is another game than the trace"
done

# A second signal ends the run at once: both wait while it is stopped.
start --record "$WORK/twice.rec"
wait_played "$WORK/twice.rec.part"
kill -STOP "$PID"
kill -INT "$PID"
kill -TERM "$PID"
kill -CONT "$PID"
wait "$PID"
code=$?
[ "$code" -eq 143 ] || fail "a second signal: exit code $code, want 143 (killed by SIGTERM)"
[ ! -s "$WORK/run.err" ] || fail "a second signal: the run said: $(cat "$WORK/run.err")"
[ -e "$WORK/twice.rec.part" ] || fail "a second signal: no journal left"

# ------------------------------------------------------------ a link

# A recording named by a link is written beside the file the link names and
# renamed onto it: the link stays a link.
mkdir "$WORK/real"
echo old >"$WORK/real/linked.rec"
ln -s real/linked.rec "$WORK/linked.rec"
"$HEADLESS" --data "$DATA" --seed 7 --keys "$KEYS" --frames 300 --record "$WORK/linked.rec" \
    --trace "$WORK/linked.trace" 2>"$WORK/linked.err" || fail "a recording through a link: $(cat "$WORK/linked.err")"
[ -L "$WORK/linked.rec" ] && [ "$(readlink "$WORK/linked.rec")" = real/linked.rec ] ||
    fail "the recording replaced the link that named it"
[ "$(tail -n 1 "$WORK/real/linked.rec")" = "end" ] || fail "the file the link names holds no whole recording"
if [ -e "$WORK/linked.rec.part" ] || [ -e "$WORK/real/linked.rec.part" ]; then fail "a recording through a link left a .part"; fi
"$HEADLESS" --data "$DATA" --replay "$WORK/linked.rec" --trace - 2>"$WORK/linked.err" | cmp -s - "$WORK/linked.trace" ||
    fail "the recording through a link replays to another game: $(cat "$WORK/linked.err")"

# ------------------------------------------------------------ the old recording

# --replay X --record X: the replayed file is read before anything replaces it.
cp "$WORK/INT.rec" "$WORK/same.rec"
"$HEADLESS" --data "$DATA" --replay "$WORK/same.rec" --record "$WORK/same.rec" 2>"$WORK/same.err" ||
    fail "--replay X --record X: $(cat "$WORK/same.err")"
cmp -s "$WORK/INT.rec" "$WORK/same.rec" || fail "--replay X --record X recorded another game"

# A run that ends before its first frame (a data file missing) leaves the old recording.
mkdir "$WORK/lacking"
cp "$DATA/zeiger.scx" "$DATA/gfx2.pal" "$WORK/lacking/"
"$HEADLESS" --data "$WORK/lacking" --frames 5 --record "$WORK/same.rec" 2>/dev/null && fail "a run without kanal.scx played"
cmp -s "$WORK/INT.rec" "$WORK/same.rec" || fail "a run stopped before its first frame changed the old recording"
[ ! -e "$WORK/same.rec.part" ] || fail "a run stopped before its first frame left a journal"
echo "PASS"
