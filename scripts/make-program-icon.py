#!/usr/bin/env python3
"""Draws the program's window icon into app/icon/program-<size>.png, one
file a size, with the standard library alone: a rounded square of deep
blue, a white ring, and an amber line that runs through it to a square
grip, as a line picked in a drawing shows one.

Run it again only to change the icon; the files it writes are kept in the
source tree and compiled into the program (app/CMakeLists.txt)."""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 64, 128)
# Samples per pixel along each axis: the edges are smoothed by coverage.
SAMPLES = 4

BACKGROUND_TOP = (33, 88, 150)
BACKGROUND_BOTTOM = (16, 50, 92)
RING = (250, 250, 250)
LINE = (245, 170, 30)


def in_rounded_square(x, y, margin, radius):
    low, high = margin, 1.0 - margin
    if not (low <= x <= high and low <= y <= high):
        return False
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def near_segment(x, y, a, b, half_width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width


def colour_at(x, y, size):
    """The colour (r, g, b, a) of the point (x, y) of the unit square, y down;
    strokes are held to a pixel at least at the smallest sizes."""
    pixel = 1.0 / size
    if not in_rounded_square(x, y, 0.03, 0.2):
        return None
    shade = (y - 0.03) / 0.94
    colour = tuple(round(top + (bottom - top) * shade) for top, bottom in zip(BACKGROUND_TOP, BACKGROUND_BOTTOM))
    ring_width = max(0.085, 1.6 * pixel)
    distance = math.hypot(x - 0.44, y - 0.56)
    if abs(distance - 0.25) <= ring_width / 2:
        colour = RING
    start, end = (0.17, 0.83), (0.74, 0.26)
    if near_segment(x, y, start, end, max(0.035, 0.8 * pixel)):
        colour = LINE
    grip = max(0.085, 1.5 * pixel)
    if abs(x - end[0]) <= grip and abs(y - end[1]) <= grip:
        colour = LINE
    return colour


def render(size):
    """Rows of RGBA bytes, each pixel the mean of its samples."""
    rows = []
    for row in range(size):
        line = bytearray()
        for column in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) / size
                    y = (row + (sy + 0.5) / SAMPLES) / size
                    colour = colour_at(x, y, size)
                    if colour is None:
                        continue
                    r += colour[0]
                    g += colour[1]
                    b += colour[2]
                    covered += 1
            if covered:
                line += bytes((round(r / covered), round(g / covered), round(b / covered),
                               round(255 * covered / (SAMPLES * SAMPLES))))
            else:
                line += bytes(4)
        rows.append(bytes(line))
    return rows


def png(size, rows, height=None):
    """An RGBA PNG file of the rows, `size` pixels wide and as many high
    unless `height` says otherwise."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, height or size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app" / "icon"
    folder.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        (folder / ("program-%d.png" % size)).write_bytes(png(size, render(size)))


if __name__ == "__main__":
    main()
