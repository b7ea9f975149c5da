#!/usr/bin/env python3
"""Draws the start-up picture into app/splash/splash.png with the standard
library alone: a deep blue card with a faint drawing grid, and on it the
program's mark (a white ring and an amber line that runs through it to a
square grip) large at its left; the program writes its start-up steps along
the card's foot.

Run it again only to change the picture; the file it writes is kept in the
source tree and compiled into the program (app/CMakeLists.txt)."""

import importlib.util
import math
import sys
from pathlib import Path

# The icon's script lends its stroke test and its PNG writer.
_SPEC = importlib.util.spec_from_file_location("program_icon", Path(__file__).with_name("make-program-icon.py"))
ICON = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(ICON)

WIDTH, HEIGHT = 480, 270
SAMPLES = 2

TOP = (33, 88, 150)
BOTTOM = (14, 44, 82)
GRID = (60, 112, 170)
RING = (250, 250, 250)
LINE = (245, 170, 30)
FOOT = (10, 32, 60)


def colour_at(x, y):
    """The colour of the point (x, y) in pixels, y down."""
    if y >= HEIGHT - 34:
        return FOOT
    shade = y / HEIGHT
    colour = tuple(round(t + (b - t) * shade) for t, b in zip(TOP, BOTTOM))
    if x % 24 < 1 or y % 24 < 1:
        colour = GRID
    # The mark: a ring about (120, 125) and a line through it to a grip.
    if abs(math.hypot(x - 120, y - 125) - 62) <= 9:
        colour = RING
    start, end = (45, 205), (205, 45)
    if ICON.near_segment(x, y, start, end, 6):
        colour = LINE
    if abs(x - end[0]) <= 13 and abs(y - end[1]) <= 13:
        colour = LINE
    # Three drawn strokes at the right, as a drawing in the making.
    for a, b in (((260, 70), (440, 70)), ((260, 70), (260, 200)), ((260, 200), (400, 130))):
        if ICON.near_segment(x, y, a, b, 2.5):
            colour = RING
    return colour


def render():
    rows = []
    for row in range(HEIGHT):
        line = bytearray()
        for column in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at(column + (sx + 0.5) / SAMPLES, row + (sy + 0.5) / SAMPLES)
                    for i in range(3):
                        total[i] += colour[i]
            line += bytes(round(value / (SAMPLES * SAMPLES)) for value in total) + b"\xff"
        rows.append(bytes(line))
    return rows


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app" / "splash"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "splash.png").write_bytes(ICON.png(WIDTH, render(), HEIGHT))


if __name__ == "__main__":
    main()
