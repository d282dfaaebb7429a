#!/usr/bin/env bash
# How long png2scx takes on the largest pictures it accepts (768 x 770, the
# 591,360 pixels the game's heap holds beside the screen): one colour, a
# gradient, and noise of a new colour at every pixel (the worst case for the
# palette search), as 8-bit RGBA and 16-bit RGB; median of RUNS runs
# (default 9), wall clock of the whole program. Aim: under 50 ms each.
#   bench/png2scx_speed.sh [BUILD_DIR]     (default: build; configure it with
#                                            -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
BIN=$BUILD/png2scx
RUNS=${RUNS:-9}
[ -x "$BIN" ] || { echo "no $BIN (build it first)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" <<'PY'
import random, struct, sys, zlib
w, h = 768, 770
def png(path, depth, channels, pixel):
    kind = {3: 2, 4: 6}[channels]
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            for v in pixel(x, y)[:channels]:
                rows += struct.pack(">H", v * 257) if depth == 16 else bytes([v])
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, kind, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) +
                chunk(b"IEND", b""))
rng = random.Random(1)
noise = [(rng.randrange(256), rng.randrange(256), rng.randrange(256), 255) for _ in range(w * h)]
kinds = {
    "flat": lambda x, y: (0x1C, 0x59, 0xA2, 255),
    "gradient": lambda x, y: (x * 255 // w, y * 255 // h, (x + y) % 256, 255),
    "noise": lambda x, y: noise[y * w + x],
}
for name, f in kinds.items():
    png(f"{sys.argv[1]}/{name}-rgba8.png", 8, 4, f)
    png(f"{sys.argv[1]}/{name}-rgb16.png", 16, 3, f)
PY

echo "== png2scx on 768 x 770 pictures, median of $RUNS runs"
printf "%-16s %8s\n" picture ms
for png in "$WORK"/*.png; do
    times=$(for _ in $(seq "$RUNS"); do
        start=$(date +%s%N)
        "$BIN" --palette "$ROOT/data/gfx2.pal" "$png" "$WORK/out.scx" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done)
    printf "%-16s %8.1f\n" "$(basename "$png" .png)" "$(median <<<"$times" | awk '{ print $1 / 1000 }')"
done
