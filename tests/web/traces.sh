#!/bin/sh
# The game in WebAssembly plays the very game of the native build: the same
# trace, byte for byte, the same output and exit code, on a few runs.
#   tests/web/traces.sh NATIVE_SPLASH_HEADLESS SPLASH_HEADLESS_JS DATA_DIR
set -eu
NATIVE=$1
WASM=$2
DATA=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A folder whose channel picture is missing, and one whose palette is short.
mkdir "$WORK/nochannel" "$WORK/shortpalette"
cp "$DATA/zeiger.scx" "$DATA/gfx2.pal" "$WORK/nochannel/"
cp "$DATA/zeiger.scx" "$DATA/kanal.scx" "$WORK/shortpalette/"
head -c 700 "$DATA/gfx2.pal" >"$WORK/shortpalette/gfx2.pal"

passed=0
failed=0
run() {
  name=$1
  shift
  rc_native=0
  rc_wasm=0
  "$NATIVE" "$@" --trace "$WORK/native.jsonl" >"$WORK/native.out" 2>"$WORK/native.err" || rc_native=$?
  node "$WASM" "$@" --trace "$WORK/wasm.jsonl" >"$WORK/wasm.out" 2>"$WORK/wasm.err" || rc_wasm=$?
  why=""
  [ "$rc_native" = "$rc_wasm" ] || why="exit codes $rc_native (native) and $rc_wasm (WebAssembly)"
  cmp -s "$WORK/native.out" "$WORK/wasm.out" || why="${why:+$why; }standard output differs"
  cmp -s "$WORK/native.err" "$WORK/wasm.err" || why="${why:+$why; }standard error differs"
  if ! cmp -s "$WORK/native.jsonl" "$WORK/wasm.jsonl"; then
    line=$(cmp "$WORK/native.jsonl" "$WORK/wasm.jsonl" 2>&1 | sed -n 's/.*line \([0-9]*\).*/\1/p')
    why="${why:+$why; }traces differ from frame ${line:-?} on"
  fi
  if [ -z "$why" ]; then
    echo "ok: $name ($(wc -l <"$WORK/native.jsonl") frames, exit $rc_native)"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $why"
    failed=$((failed + 1))
  fi
}

run "a shot into the water" --data "$DATA" --seed 7 --keys 12:space,16:space --frames 600
run "shots on every kind of key" --data "$DATA" --seed 1 --keys 30:a,70:b,200:up,230:enter,600:x,640:+down,700:-down \
  --frames 1400
run "a long game" --data "$DATA" --seed 4000000000 --keys-file /dev/null \
  --keys 5:1,9:2,300:q,310:w,800:space,820:space,1500:z,1510:m --frames 3000
run "Ctrl-Break" --data "$DATA" --seed 3 --keys 40:ctrl-break --frames 100
run "a missing channel picture" --data "$WORK/nochannel" --seed 3 --frames 10
run "a short palette" --data "$WORK/shortpalette" --seed 3 --frames 10

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
