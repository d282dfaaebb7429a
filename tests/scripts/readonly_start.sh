#!/bin/sh
# The game plays from a folder nobody may write, when no output is named
# there: as an ordinary user in a read-only folder, and on a read-only mount;
# the headless runner, the window and the node runner. strace watches that
# no file is made, moved or removed anywhere.
#   tests/scripts/readonly_start.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (not root, or a tool missing). The node runner
# is tried when SPLASH_NODE_RUNNER names it (or SOURCE_DIR/build-web has one).
set -u
# LeakSanitizer stops the world with ptrace, which neither strace nor a run
# as another user allows it; every other test checks for leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
HEADLESS=$BUILD/splash-headless
SPLASH=$BUILD/splash
NODE_RUNNER=${SPLASH_NODE_RUNNER:-$SOURCE/build-web/wasm/splash-headless.js}

. "$(dirname "$0")/xvfb_lib.sh"

[ -x "$HEADLESS" ] || skip "$HEADLESS was not built"
[ "$(id -u)" = 0 ] || skip "needs root to run as another user and to mount"
need_tools runuser strace mount umount timeout
id nobody >/dev/null 2>&1 || skip "no user nobody"

make_work
MOUNTED=
cleanup_mount() {
    [ -n "$MOUNTED" ] && umount "$MOUNTED"
    cleanup
}
trap cleanup_mount EXIT
# nobody reaches the work folder, the build and the data.
chmod 755 "$WORK"
runuser -u nobody -- test -x "$HEADLESS" || skip "nobody cannot run $HEADLESS (a folder above it is closed)"

# A read-only folder with the data files, as an installed copy's.
RO=$WORK/ro
mkdir "$RO"
cp "$SOURCE/data/kanal.scx" "$SOURCE/data/zeiger.scx" "$SOURCE/data/gfx2.pal" "$RO/"
chmod 555 "$RO"

# Made, moved or removed by the run: every such call in the strace log $1.
changes() {
    grep -E 'O_CREAT|O_TRUNC|(^|[^a-z])(creat|mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|mknod)\(' "$1" |
        grep -v -E '= -1 E|"/dev/(null|tty|pts/[0-9]+|shm/[^"]*)"'
}

# $1: a name for the messages; then the folder to start in, then the command.
play() {
    name=$1
    folder=$2
    shift 2
    (cd "$folder" && timeout 60 strace -f -qq -e trace=%file -o "$WORK/$name.strace" "$@" \
        >"$WORK/$name.out" 2>"$WORK/$name.err")
    code=$?
    [ "$code" -eq 0 ] || fail "$name: exit code $code: $(cat "$WORK/$name.err")"
    [ ! -s "$WORK/$name.err" ] || fail "$name: said: $(cat "$WORK/$name.err")"
    made=$(changes "$WORK/$name.strace")
    [ -z "$made" ] || fail "$name: a file was made, moved or removed: $made"
    echo "ok: $name"
}

play "headless as nobody" "$RO" runuser -u nobody -- "$HEADLESS" --frames 30 --keys 5:space,9:space
play "headless as nobody, --data" / runuser -u nobody -- "$HEADLESS" --data "$RO" --frames 5

# An output named in the read-only folder is refused, with its name, and
# leaves nothing behind.
(cd "$RO" && runuser -u nobody -- "$HEADLESS" --frames 5 --trace t.jsonl >"$WORK/named.out" 2>"$WORK/named.err")
code=$?
[ "$code" -eq 2 ] || fail "a trace in a read-only folder: exit code $code, want 2"
[ "$(cat "$WORK/named.err")" = "splash-headless: cannot write $RO/t.jsonl: permission denied" ] ||
    fail "a trace in a read-only folder: $(cat "$WORK/named.err")"
[ "$(find "$RO" -mindepth 1 | wc -l)" -eq 3 ] || fail "the refused run left a file: $(ls -A "$RO")"

# A write-protected file in a folder open to all is refused before the run,
# and stays as it was.
OPEN=$WORK/open
mkdir "$OPEN"
chmod 777 "$OPEN"
echo old >"$OPEN/t.jsonl"
chmod 444 "$OPEN/t.jsonl"
runuser -u nobody -- "$HEADLESS" --data "$RO" --frames 5 --trace "$OPEN/t.jsonl" >"$WORK/wp.out" 2>"$WORK/wp.err"
code=$?
[ "$code" -eq 2 ] || fail "a write-protected trace: exit code $code, want 2"
[ "$(cat "$WORK/wp.err")" = "splash-headless: cannot write $OPEN/t.jsonl: permission denied" ] ||
    fail "a write-protected trace: $(cat "$WORK/wp.err")"
[ "$(cat "$OPEN/t.jsonl")" = old ] && [ "$(find "$OPEN" -mindepth 1 | wc -l)" -eq 1 ] ||
    fail "the write-protected trace was touched: $(ls -A "$OPEN")"

# A small read-only mount of our own, where even root writes nothing.
MNT=$WORK/mnt
mkdir "$MNT"
if mount -t tmpfs -o size=1m,mode=755 splash-test "$MNT" 2>"$WORK/mount.err"; then
    MOUNTED=$MNT
    cp "$RO"/* "$MNT/"
    mount -o remount,ro "$MNT" || fail "cannot make $MNT read-only"
    play "headless as root on a read-only mount" "$MNT" "$HEADLESS" --frames 5
    (cd "$MNT" && "$HEADLESS" --frames 5 --png p.png --trace t.jsonl >"$WORK/rofs.out" 2>"$WORK/rofs.err")
    code=$?
    [ "$code" -eq 2 ] || fail "an output on a read-only mount: exit code $code, want 2"
    grep -q "cannot write $MNT/.*: read-only file system" "$WORK/rofs.err" ||
        fail "an output on a read-only mount: $(cat "$WORK/rofs.err")"
else
    echo "skipped: the read-only mount (cannot mount a tmpfs here: $(cat "$WORK/mount.err"))"
fi

# The node runner reads and writes real files through node.
if [ -f "$NODE_RUNNER" ] && command -v node >/dev/null 2>&1; then
    play "node runner as nobody" "$RO" runuser -u nobody -- node "$NODE_RUNNER" --frames 5
else
    echo "skipped: the node runner (none at $NODE_RUNNER; scripts/web.sh builds it)"
fi

# The window, as nobody on a virtual X server, ended by Escape.
if [ -x "$SPLASH" ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    start_xvfb
    (cd "$RO" && exec strace -f -qq -e trace=%file -o "$WORK/window.strace" runuser -u nobody -- \
        env HOME=/nonexistent XDG_CONFIG_HOME= "$SPLASH" >"$WORK/window.out" 2>"$WORK/window.err") &
    # shellcheck disable=SC2034  # wait_game's (xvfb_lib.sh)
    GAME_PID=$!
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Splash' 2>/dev/null | head -n 1)
    [ -n "$WID" ] || fail "the window as nobody: no window: $(cat "$WORK/window.err")"
    sleep 0.5
    xdotool key --window "$WID" Escape
    wait_game 200
    [ "$GAME_CODE" -eq 0 ] || fail "the window as nobody: exit code $GAME_CODE: $(cat "$WORK/window.err")"
    made=$(changes "$WORK/window.strace")
    [ -z "$made" ] || fail "the window as nobody: a file was made, moved or removed: $made"
    echo "ok: the window as nobody"
else
    echo "skipped: the window (no splash, Xvfb or xdotool)"
fi
exit 0
