#!/usr/bin/env python3
"""Draws Hewn's icon: a stack of cut logs before a log house, on a rounded tile. Writes a PNG
(RGBA, 8 bits) with nothing but the standard library, the same bytes every time.

usage: make_icon.py OUT.png [SIZE]
"""
import math
import struct
import sys
import zlib


def smooth(d, px):
    """Coverage of a shape whose signed distance is d (negative inside), with a one-pixel edge."""
    return max(0.0, min(1.0, 0.5 - d / px))


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def triangle_roof(x, y, cx, base, half, top):
    # Near enough to the distance to an isosceles triangle for a one-pixel edge.
    if y < top:
        return math.hypot(x - cx, top - y)
    if y > base:
        return y - base + max(0.0, abs(x - cx) - half)
    w = half * (y - top) / (base - top)
    return abs(x - cx) - w


def over(dst, src, a):
    return tuple(d * (1 - a) + s * a for d, s in zip(dst, src))


SKY_TOP, SKY_LOW = (0.45, 0.74, 0.96), (0.72, 0.88, 0.98)
GRASS = (0.40, 0.72, 0.32)
BARK, BARK_DARK = (0.55, 0.35, 0.20), (0.40, 0.24, 0.13)
WOOD, RING = (0.93, 0.76, 0.50), (0.78, 0.58, 0.34)
ROOF = (0.85, 0.30, 0.22)
LEAF = (0.22, 0.56, 0.26)


def pixel(u, v, px):
    """Colour and alpha at (u, v) in [0, 1], v down."""
    tile = rounded_box(u, v, 0.5, 0.5, 0.47, 0.47, 0.11)
    a = smooth(tile, px)
    if a <= 0:
        return (0, 0, 0), 0.0
    c = tuple(SKY_TOP[i] + (SKY_LOW[i] - SKY_TOP[i]) * v for i in range(3))
    c = over(c, GRASS, smooth(0.66 - v, px) if v < 0.66 else 1.0)
    # A tree behind, on the right.
    c = over(c, BARK_DARK, smooth(rounded_box(u, v, 0.80, 0.52, 0.035, 0.16, 0.01), px))
    c = over(c, LEAF, smooth(min(circle(u, v, 0.80, 0.30, 0.12), circle(u, v, 0.72, 0.38, 0.09),
                                 circle(u, v, 0.88, 0.38, 0.09)), px))
    # The house: log courses under a red roof.
    for k in range(4):
        y = 0.40 + 0.06 * k
        c = over(c, BARK if k % 2 else BARK_DARK, smooth(rounded_box(u, v, 0.40, y, 0.22, 0.03, 0.03), px))
    c = over(c, ROOF, smooth(triangle_roof(u, v, 0.40, 0.38, 0.28, 0.17), px))
    c = over(c, BARK_DARK, smooth(rounded_box(u, v, 0.40, 0.53, 0.05, 0.07, 0.01), px))
    # Three cut logs in front, ends towards us.
    for cx, cy in ((0.36, 0.80), (0.58, 0.80), (0.47, 0.66)):
        c = over(c, BARK, smooth(circle(u, v, cx, cy, 0.105), px))
        c = over(c, WOOD, smooth(circle(u, v, cx, cy, 0.085), px))
        for r in (0.06, 0.035):
            c = over(c, RING, smooth(abs(circle(u, v, cx, cy, r)) - 0.006, px))
        c = over(c, RING, smooth(circle(u, v, cx, cy, 0.012), px))
    return c, a


def png(size):
    px = 1.0 / size
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            (r, g, b), a = pixel((i + 0.5) * px, (j + 0.5) * px, px)
            row += bytes(int(round(max(0.0, min(1.0, ch)) * 255)) for ch in (r, g, b, a))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_icon.py OUT.png [SIZE]")
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 256
    with open(sys.argv[1], "wb") as f:
        f.write(png(size))


if __name__ == "__main__":
    main()
