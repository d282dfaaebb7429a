#!/usr/bin/env python3
"""Makes the fixtures of the golden runs (run from anywhere): two small worlds

  pockets/   an SCX channel of water pockets, solids, foam and a gap
  bmpworld/  a channel stored as an 8-bit BMP (318 wide, so its rows are
             padded), the needle picture a BMP too

Each folder gets zeiger.scx, kanal.scx and gfx2.pal. And play.keys, the
keys of 100,000 frames of play: taps at uneven times, some of them while the
ball flies, and a few keys held down long enough to repeat. The files are
committed; run this again only to change them, then remake the table with
check.sh --update.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 320, 35  # the channel fills rows 165..199
EMPTY, WATER, FOAM, STONE, WOOD = 0, 164, 165, 30, 40


def canvas(width, height):
    return [[EMPTY] * width for _ in range(height)]


def fill(pic, x0, x1, y0, y1, colour):
    """Columns x0..x1 and rows y0..y1 (picture rows), both inclusive."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            pic[y][x] = colour


def pockets():
    p = canvas(W, H)
    fill(p, 0, W - 1, 30, 34, STONE)    # the floor ...
    fill(p, 100, 103, 0, 34, EMPTY)     # ... with a gap to below the screen
    fill(p, 0, 20, 0, 29, WATER)        # a deep pool from the left edge, under the launcher
    fill(p, 21, 24, 0, 29, STONE)       # its wall
    fill(p, 25, 60, 22, 29, WOOD)       # a shallow pool: two rows of water on wood
    fill(p, 25, 60, 20, 21, WATER)
    fill(p, 61, 99, 15, 29, WATER)      # a pool under a layer of foam
    fill(p, 61, 99, 10, 14, FOAM)
    fill(p, 104, 150, 10, 29, WATER)    # a pool half under a roof
    fill(p, 104, 130, 0, 3, STONE)
    fill(p, 104, 104, 4, 9, STONE)
    fill(p, 151, 200, 15, 29, STONE)    # a stone block with small pockets in its top
    for x0, depth in ((158, 3), (172, 4), (188, 2)):
        fill(p, x0, x0 + 3, 15, 14 + depth, WATER)
    fill(p, 201, 260, 5, 29, WATER)     # a deep basin with an island
    fill(p, 225, 230, 0, 29, STONE)
    fill(p, 245, 246, 2, 29, WOOD)      # and a thin post in it
    return p                            # right of 260: empty above the floor


def bmp_channel():
    width = 318
    p = canvas(width, H)
    fill(p, 0, width - 1, 28, 34, STONE)
    for x in range(width):              # a basin, deepest in the middle, with sloping shores
        bottom = min(27, 8 + max(0, min(x - 40, 270 - x)) // 5)
        fill(p, x, x, 8, bottom - 1, WATER)
        fill(p, x, x, bottom, 27, WOOD)
    fill(p, 0, 39, 10, 27, WOOD)
    fill(p, 271, width - 1, 12, 27, WOOD)
    fill(p, 120, 123, 2, 27, STONE)     # a post sticking out of the water
    return p


def needle():
    p = canvas(5, 5)
    for i in range(5):
        p[4 - i][i] = 4
    return p


def scx(pic):
    height, width = len(pic), len(pic[0])
    data = b"RIX3" + struct.pack("<HH", width, height) + bytes([0xAF, 0]) + bytes(768)
    return data + bytes(c for row in pic for c in row)


def bmp(pic):
    height, width = len(pic), len(pic[0])
    pad = (-width) % 4
    size = 1078 + (width + pad) * height
    header = b"BM" + struct.pack("<IHHI", size, 0, 0, 1078)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, (width + pad) * height, 2835, 2835, 256, 0)
    table = b"".join(bytes([i, i, 255 - i, 0]) for i in range(256))
    rows = b"".join(bytes(row) + bytes(pad) for row in reversed(pic))
    return header + info + table + rows


def palette():
    # The colours decide nothing of the physics; a plain ramp will do.
    return bytes(v for i in range(256) for v in (i >> 2, (i * 3 >> 2) & 63, 63 - (i >> 2)))


def play_keys(frames=100000):
    state = 12345

    def draw(n):  # a fixed generator, so the file never depends on Python's
        nonlocal state
        state = (state * 1103515245 + 12345) % 2**31
        return (state >> 8) % n

    names = ["space", "enter", "a", "up", "7"]
    events, frame = [], 10
    while frame < frames - 100:
        key = names[draw(len(names))]
        if draw(40) == 0:
            hold = 20 + draw(60)
            events += ["%d:+%s" % (frame, key), "%d:-%s" % (frame + hold, key)]
            frame += hold
        else:
            events.append("%d:%s" % (frame, key))
        frame += 1 + draw(4) * draw(90)
    return ("\n".join(events) + "\n").encode()


def write(folder, files):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(HERE, folder, name), "wb") as f:
            f.write(data)


write(".", {"play.keys": play_keys()})
write("pockets", {"kanal.scx": scx(pockets()), "zeiger.scx": scx(needle()), "gfx2.pal": palette()})
write("bmpworld", {"kanal.scx": bmp(bmp_channel()), "zeiger.scx": bmp(needle()), "gfx2.pal": palette()})
