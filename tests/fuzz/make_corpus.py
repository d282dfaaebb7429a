#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/.

Small valid and broken SCX, BMP and palette files. An input of fuzz_loadimage
begins with one byte that picks the slot (0: slot 0, 1: slot 1, 2: slot 255),
then the file. Run it again after changing it; the files are kept in the tree.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def scx(width, height, pixels=None):
    if pixels is None:
        pixels = bytes((x * 7 + y * 31 + 1) & 0xFF for y in range(height) for x in range(width))
    head = b"RIX3" + struct.pack("<HH", width, height) + b"\xaf\x00"
    return head + bytes(range(256)) * 3 + pixels


def bmp(width, height, bits=8, stored=None, pad=None, rows=None):
    w, h = width & 0xFFFF, height & 0xFFFF
    if pad is None:
        pad = (4 - w % 4) % 4
    colours = b"".join(bytes((e, 255 - e, (e * 7 + 3) & 0xFF, 0)) for e in range(256))
    data = b""
    for r in range(h if rows is None else rows):
        data += bytes((x * 5 + r * 11) & 0xFF for x in range(w)) + b"\xc0" * pad
    size = 1078 + len(data) if stored is None else stored
    head = b"BM" + struct.pack("<iHHII", size, 0, 0, 1078, 40)
    head += struct.pack("<IIHHIIiiII", width & 0xFFFFFFFF, height & 0xFFFFFFFF, 1, bits, 0, len(data),
                        2835, 2835, 256, 0)
    return head + colours + data


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as out:
        out.write(data)


SLOT0, SLOT1, SLOT255 = b"\x00", b"\x01", b"\x02"

pictures = {
    "scx-4x3": SLOT0 + scx(4, 3),
    "scx-4x3-slot1": SLOT1 + scx(4, 3),
    "scx-1x1-slot255": SLOT255 + scx(1, 1),
    "scx-empty-width": SLOT1 + scx(0, 9, b""),
    "scx-header-only": SLOT0 + scx(3, 3)[:8],
    "scx-short-pixels": SLOT0 + scx(4, 3)[:-1],
    "scx-beyond-heap": SLOT1 + scx(1000, 700, b""),
    "scx-over-64k": SLOT0 + scx(300, 220, b"")[:800],
    "bmp-5x3": SLOT0 + bmp(5, 3),
    "bmp-5x3-slot1": SLOT1 + bmp(5, 3),
    "bmp-1x1-pad3": SLOT1 + bmp(1, 1, stored=1082),
    "bmp-320x1": SLOT1 + bmp(320, 1),
    "bmp-width0": SLOT0 + bmp(0, 2, stored=1078),
    "bmp-height0": SLOT1 + bmp(4, 0),
    "bmp-24bit": SLOT0 + bmp(640, 480, bits=24, rows=0),
    "bmp-321-wide": SLOT1 + bmp(321, 1, rows=0),
    "bmp-top-down": SLOT1 + bmp(5, -5, rows=0),
    "bmp-negative-pad": SLOT1 + bmp(3, 2, stored=0),
    "bmp-short-stored": SLOT1 + bmp(8, 2, stored=1078 + 15),
    "bmp-short-row": SLOT0 + bmp(5, 3)[:-5],
    "bmp-short-colours": SLOT0 + bmp(5, 3)[:600],
    "bmp-short-header": SLOT1 + bmp(5, 3)[:29],
    "sig-none": SLOT0 + b"GIF89a",
    "sig-lower": SLOT1 + b"bm" + bytes(40),
    "one-byte": SLOT0 + b"R",
    "empty": SLOT0,
}
for name, data in pictures.items():
    write("fuzz_loadimage", name, data)

palettes = {
    "ramp-768": bytes(i % 64 for i in range(768)),
    "high-values-800": bytes((i * 37) & 0xFF for i in range(800)),
    "short-767": bytes(767),
    "empty": b"",
}
for name, data in palettes.items():
    write("fuzz_palette", name, data)

# Recordings: the first byte picks --force (odd) or not.
H = "a" * 64
HEAD = f"splash-recording 1\nseed 7\ndata zeiger.scx {H}\ndata kanal.scx missing\ndata gfx2.pal {H}\nframes 40\n"
recordings = {
    "whole": b"\x00" + (HEAD + "3:+space\n4:-space\n9:+a=65\n12:-a\n40:+esc\nend\n").encode(),
    "cut-forced": b"\x01" + (HEAD + "3:+space\n").encode(),
    "past-end-forced": b"\x01" + (HEAD + "39:lshift\n41:+a\nend\n").encode(),
    "crlf-comments": b"\x00" + ("# a game\r\n" + HEAD.replace("\n", "\r\n") + "  5:ctrl-break \r\nend\r\n").encode(),
    "twice-seed": b"\x00" + (HEAD + "seed 8\nend\n").encode(),
    "escapes": b"\x00splash-recording 1\nseed 1\x1b[2J\x00\n",
}
for name, data in recordings.items():
    write("fuzz_recording", name, data)

# What a link inflates to, or a dropped file holds: bytes as they are.
WHOLE = (HEAD + "3:+space\n4:-space\nend\n").encode()
links = {
    "whole": WHOLE,
    "bom": b"\xef\xbb\xbf" + WHOLE,
    "utf16": b"\xff\xfe" + WHOLE.decode().encode("utf-16-le"),
    "nul-after-end": WHOLE + b"\x00junk\n",
    "nul-in-comment": b"# a\x00b\n" + WHOLE,
    "cut": (HEAD + "3:+space\n").encode(),
    "out-of-order": (HEAD + "15:+space,10:+a\nend\n").encode(),
    "bidi": (HEAD + "3:+\u202espace\nend\n").encode(),
}
for name, data in links.items():
    write("fuzz_link", name, data)

keyscripts = {
    "taps": b"26:space, 40:+lshift, 41:+a=65, 43:-a",
    "lines": b"1:+Shift\r\n1:+RETURN\n\n 9:+b, 3:a, 4:+c\n",
    "strokes": b"2:+space=none,2:+f5=0,3:+pause,4:-pause,5:printscreen",
    "bad": b"3:spacebar\n4294967295:a\n3:-a=65",
}
for name, data in keyscripts.items():
    write("fuzz_keyscript", name, data)

extcalc = {
    "add": b"add 0xc.90fdaa22168c235p-2 -0x0p+0",
    "div": b"div 0x8p-3 0x0p+0",
    "sin": b"sin 0x0.000000000000001p-16385",
    "cos": b"cos -inf",
    "nan": b"mul nan 0x1.8p+1",
    "bad": b"sub 0x1..2p0 0x1p",
}
for name, data in extcalc.items():
    write("fuzz_extcalc", name, data)


def png(width, height, depth, kind, rows, extra=b""):
    import zlib
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, kind, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


pngs = {
    "rgb8": png(2, 2, 8, 2, [bytes([0x1C, 0x59, 0xA2, 9, 9, 9])] * 2),
    "rgb16": png(2, 1, 16, 2, [bytes([0x1C, 0x1C, 0x59, 0x59, 0xA2, 0xA2] * 2)]),
    "rgba8": png(2, 1, 8, 6, [bytes([1, 2, 3, 0, 200, 100, 50, 255])]),
    "gray4": png(3, 1, 4, 0, [bytes([0x1F, 0x80])]),
    "grayalpha16": png(1, 1, 16, 4, [bytes([0x80, 0x00, 0xFF, 0xFF])]),
    "palette-trns": png(2, 1, 8, 3, [bytes([0, 1])],
                        b"".join([struct.pack(">I", 6) + b"PLTE" + bytes([10, 20, 30, 40, 50, 60]) + b"\0\0\0\0",
                                  struct.pack(">I", 1) + b"tRNS" + bytes([0]) + b"\0\0\0\0"])),
    "huge-header": png(65535, 65535, 8, 6, []),
    "text-claims-2g": b"\x89PNG\r\n\x1a\n" + png(1, 1, 8, 2, [b"\0\0\0"])[8:33] + struct.pack(">I", 0x7FFFFFF0) + b"tEXta",
}
for name, data in pngs.items():
    write("fuzz_png", name, data)
