#!/bin/sh
# Runs the golden runs of traces.txt and compares the SHA-256 of each trace.
#
#   tests/golden/check.sh [--only NAME] RUNNER [ARG...]
#   tests/golden/check.sh --update RUNNER [ARG...]
#
# RUNNER [ARG...] is the command that runs splash-headless, e.g.
#   build/splash-headless
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/splash-headless
#   /usr/lib/wine/wine64 build-windows/splash-headless.exe
#   node build-web/splash-headless.js
# The runs start in the top folder of the tree, so their paths are relative
# to it. --update runs them all, checks with facts.py that each still shows
# what its line says it covers, and writes the new hashes into the table.
# Exit code: 0 all match, 1 a run differs or fails, 2 bad use.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
TABLE=$HERE/traces.txt

UPDATE=0
ONLY=""
while [ $# -gt 0 ]; do
    case "$1" in
    --update) UPDATE=1; shift ;;
    --only) [ $# -ge 2 ] || { echo "check.sh: --only needs a name" >&2; exit 2; }; ONLY=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: check.sh [--update] [--only NAME] RUNNER [ARG...]" >&2; exit 2; }

# Words of the runner that name files here become absolute, as the runs
# start elsewhere.
for word in "$@"; do
    case "$word" in
    /*) ;;
    *) [ -e "$word" ] && word=$(cd "$(dirname "$word")" && pwd)/$(basename "$word") ;;
    esac
    set -- "$@" "$word"
    shift
done

# A runner that is not there (not built yet) is one line, not a failure of every run.
command -v "$1" >/dev/null 2>&1 || { echo "check.sh: no runner $1 (is it built?)" >&2; exit 2; }
for word in "$@"; do
    case "$word" in
    */*) [ -e "$word" ] || { echo "check.sh: no such file $word (is it built?)" >&2; exit 2; } ;;
    esac
done

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/splash-golden.XXXXXX") || exit 1
trap 'rm -rf "$SCRATCH"' EXIT INT TERM
export WINEDEBUG=-all
cd "$ROOT" || exit 1

# The trace's hash on standard output; the runner's exit code in $SCRATCH/status.
trace_hash() {
    { "$@" --trace - </dev/null 2>"$SCRATCH/stderr"; echo $? >"$SCRATCH/status"; } | sha256sum | cut -c1-64
}

failed=0
found=0
: >"$SCRATCH/table"
while IFS= read -r line; do
    case "$line" in
    "" | "#"*) printf '%s\n' "$line" >>"$SCRATCH/table"; continue ;;
    esac
    # shellcheck disable=SC2086
    set -- $line "--" "$@"
    name=$1 facts=$2 want=$3
    shift 3
    args=""
    while [ "$1" != "--" ]; do args="$args $1"; shift; done
    shift
    if [ -n "$ONLY" ] && [ "$name" != "$ONLY" ]; then
        printf '%s\n' "$line" >>"$SCRATCH/table"
        continue
    fi
    found=1
    if [ $UPDATE = 1 ]; then
        # shellcheck disable=SC2086
        "$@" $args --trace "$SCRATCH/trace" </dev/null 2>"$SCRATCH/stderr"
        status=$?
        if [ $status != 0 ]; then
            echo "FAIL $name: exit code $status: $(head -c 300 "$SCRATCH/stderr")"
            failed=1
        elif ! python3 "$HERE/facts.py" "$SCRATCH/trace" --expect "$facts"; then
            echo "FAIL $name: the run no longer shows $facts"
            failed=1
        fi
        got=$(sha256sum <"$SCRATCH/trace" | cut -c1-64)
        rm -f "$SCRATCH/trace"
        [ "$got" = "$want" ] && echo "same $name" || echo "new  $name $got"
        printf '%s %s %s%s\n' "$name" "$facts" "$got" "$args" >>"$SCRATCH/table"
        continue
    fi
    # shellcheck disable=SC2086
    got=$(trace_hash "$@" $args)
    status=$(cat "$SCRATCH/status")
    if [ "$status" != 0 ]; then
        echo "FAIL $name: exit code $status: $(head -c 300 "$SCRATCH/stderr")"
        failed=1
    elif [ "$got" != "$want" ]; then
        echo "FAIL $name: trace hash $got, the table has $want"
        failed=1
    else
        echo "ok   $name"
    fi
done <"$TABLE"

if [ $found = 0 ]; then
    echo "check.sh: no run named '$ONLY' in $TABLE" >&2
    exit 2
fi
if [ $UPDATE = 1 ]; then
    if [ $failed != 0 ]; then
        echo "check.sh: table not written" >&2
        exit 1
    fi
    cp "$SCRATCH/table" "$TABLE"
fi
exit $failed
