#!/bin/sh
# Every output against every way a run ends: what is left under the output's
# name and beside it. Each output starts as an old file ("old"); the table
# printed at the end is what was found.
#   normal       the new file, whole; nothing beside
#   refused      the old file; nothing beside
#   no frame     the old file; nothing beside (the game stops before its first frame)
#   SIGINT/TERM  the new file of the frames played, whole; nothing beside
#                (splash-atlas takes no signals: as SIGKILL)
#   SIGKILL      the old file; beside it what the run had written: NAME.PID.tmp,
#                or the recording's NAME.part
# A folder of frames holds only whole frames whatever the end, the old one
# among them until a run shows a frame 1.
#   tests/scripts/output_ends.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (no pictures in this build). Under an emulator
# (SPLASH_EMULATOR) the ends by a signal are left out.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
HEADLESS=$BUILD/splash-headless
ATLAS=$BUILD/splash-atlas
DATA=$SOURCE/data
EMU=${SPLASH_EMULATOR:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -x "$HEADLESS" ] || { echo "SKIP: no $HEADLESS"; exit 77; }
[ -x "$ATLAS" ] || { echo "SKIP: no splash-atlas (a build without pictures)"; exit 77; }
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill -9 "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT

# A data folder whose channel picture is missing: the game stops before its first frame.
mkdir "$WORK/nochannel"
cp "$DATA/zeiger.scx" "$DATA/gfx2.pal" "$WORK/nochannel/"

# The option that names kind $1's output $2.
option() {
    case $1 in
        trace) echo "--trace $2" ;;
        png) echo "--png $2" ;;
        gif) echo "--gif $2" ;;
        recording) echo "--record $2" ;;
        frames) echo "--frames-dir $2" ;;
        csv) echo "--csv $2" ;;
    esac
}

# Whether file $2 is a whole output of kind $1.
whole() {
    case $1 in
        trace) [ -s "$2" ] && [ "$(tail -c 2 "$2" | od -An -c | tr -d ' ')" = '}\n' ] &&
            ! grep -qv '^{"frame":[0-9]*,.*}$' "$2" ;;
        png | frames) [ "$(od -An -c -N 3 -j 1 "$2" | tr -d ' ')" = PNG ] &&
            [ "$(tail -c 8 "$2" | head -c 4)" = IEND ] ;;
        gif) [ "$(head -c 6 "$2")" = GIF89a ] && [ "$(tail -c 1 "$2" | od -An -tx1 | tr -d ' ')" = 3b ] ;;
        recording) [ "$(tail -n 1 "$2")" = end ] && grep -q '^frames [1-9]' "$2" ;;
        csv) [ "$(head -n 1 "$2")" = "swingFrame,angle,power,flightFrames,x,y,column,row,colour,outcome" ] &&
            [ "$(wc -l <"$2")" -gt 100 ] ;;
    esac
}

# What is under the name: old, whole, or what else.
state() {
    if [ ! -e "$2" ]; then
        echo missing
    elif [ "$(cat "$2")" = old ]; then
        echo old
    elif whole "$1" "$2"; then
        echo whole
    else
        echo "cut"
    fi
}

# Runs kind $1 ending as $2 in folder $3, output $3/out.
run() {
    kind=$1
    end=$2
    out=$3/out
    if [ "$kind" = frames ]; then
        mkdir "$out"
        # The old frame of a run before.
        echo old >"$out/frame-000001.png"
    else
        echo old >"$out"
    fi
    prog=$HEADLESS
    data=$DATA
    frames="--frames 20 --seed 3 --keys 5:space,9:space"
    [ "$kind" = csv ] && prog=$ATLAS frames="--jobs 1"
    case $end in
        refused) data=$WORK/nothere ;;
        "no frame") data=$WORK/nochannel ;;
        SIG*)
            frames="--frames 100000 --realtime --seed 3 --keys 5:space,9:space"
            [ "$kind" = csv ] && frames="--jobs 1 --cycles 60"
            ;;
    esac
    # A program started with & has SIGINT ignored: given back its default.
    # shellcheck disable=SC2046,SC2086
    env --default-signal=INT $EMU "$prog" --data "$data" $frames $(option "$kind" "$out") >"$3.stdout" 2>"$3.stderr" &
    PID=$!
    case $end:$kind in
        SIG*:csv)
            # The table's temporary is opened before the shots fly, and
            # renamed when they have flown: the signal comes between.
            i=0
            while [ -z "$(find "$3" -maxdepth 1 -name 'out.*.tmp')" ] && [ $i -lt 2000 ]; do
                i=$((i + 1))
                sleep 0.01
            done
            kill -s "${end#SIG}" "$PID"
            ;;
        SIG*)
            # A few dozen frames at 70 a second.
            sleep 1
            kill -s "${end#SIG}" "$PID"
            ;;
    esac
    wait "$PID"
    CODE=$?
    RUN_PID=$PID
    PID=
}

# What the row shows for kind $1 after its run in folder $2.
found() {
    kind=$1
    dir=$2
    if [ "$kind" = frames ]; then
        n=0
        bad=""
        for f in "$dir/out"/frame-*.png; do
            [ -e "$f" ] || continue
            n=$((n + 1))
            [ "$(cat "$f")" = old ] && { bad="${bad:+$bad }old-frame-1"; continue; }
            whole png "$f" || bad="${bad:+$bad }cut:$(basename "$f")"
        done
        beside=$(find "$dir/out" -mindepth 1 -maxdepth 1 ! -name 'frame-[0-9]*[0-9].png' -exec basename {} \; |
            sort | sed "s/\.$RUN_PID\./.PID./" | tr '\n' ' ')
        echo "frames:$n${bad:+ $bad}|${beside% }"
    else
        beside=$(find "$dir" -mindepth 1 -maxdepth 1 ! -name out -exec basename {} \; |
            sort | sed "s/\.$RUN_PID\./.PID./" | tr '\n' ' ')
        echo "$(state "$kind" "$dir/out")|${beside% }"
    fi
}

# The rules, as the table's cells: under the name | beside it.
want() {
    kind=$1
    end=$2
    case $kind:$end in
        frames:normal | frames:SIGINT | frames:SIGTERM) echo "frames:many|" ;;
        frames:SIGKILL) echo "frames:many|any" ;;
        frames:*) echo "frames:1 old-frame-1|" ;;
        csv:SIGINT | csv:SIGTERM | csv:SIGKILL) echo "old|out.PID.tmp" ;;
        recording:SIGKILL) echo "old|out.part" ;;
        *:SIGKILL) echo "old|out.PID.tmp" ;;
        *:normal | *:SIGINT | *:SIGTERM) echo "whole|" ;;
        *) echo "old|" ;;
    esac
}

# The exit code each end gives.
want_code() {
    case $1:$2 in
        csv:SIGINT) echo 130 ;;
        csv:SIGTERM) echo 143 ;;
        *:normal) echo 0 ;;
        *:SIGINT) echo 130 ;;
        *:SIGTERM) echo 143 ;;
        *:SIGKILL) echo 137 ;;
        *) echo 2 ;;
    esac
}

failures=0
table="$WORK/table"
printf '%-10s %-9s %-6s %-28s %s\n' output end exit "under its name" "beside it" >"$table"
# Under an emulator the signals reach the emulator: those rows are left out.
ENDS='normal refused nofr SIGINT SIGTERM SIGKILL'
[ -z "$EMU" ] || ENDS='normal refused nofr'
for kind in recording trace png gif csv frames; do
    for end in $ENDS; do
        [ "$end" = nofr ] && end="no frame"
        dir=$WORK/$kind-$(echo "$end" | tr ' ' _)
        mkdir "$dir"
        run "$kind" "$end" "$dir"
        got=$(found "$kind" "$dir")
        expect=$(want "$kind" "$end")
        under=${got%%|*}
        beside=${got#*|}
        ok=yes
        case $expect in
            "frames:many|"*)
                n=${under#frames:}
                case $n in *" "*) ok=no ;; esac
                [ "${n%% *}" -ge 2 ] 2>/dev/null || ok=no
                [ "${expect#*|}" = any ] || [ -z "$beside" ] || ok=no
                case $end in SIGKILL) [ "$(echo "$beside" | wc -w)" -le 1 ] || ok=no ;; esac
                ;;
            *) [ "$got" = "$expect" ] || ok=no ;;
        esac
        [ "$CODE" = "$(want_code "$kind" "$end")" ] || ok=no
        [ "$ok" = yes ] || {
            failures=$((failures + 1))
            echo "FAIL: $kind, $end: exit $CODE, found '$got', want '$expect' (exit $(want_code "$kind" "$end")): $(head -c 300 "$dir.stderr")" >&2
        }
        printf '%-10s %-9s %-6s %-28s %s\n' "$kind" "$end" "$CODE" "$under" "${beside:--}" >>"$table"
    done
done
cat "$table"
[ "$failures" = 0 ] || fail "$failures of the ends left what they should not"
echo "PASS: every output, every end"
