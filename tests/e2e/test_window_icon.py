"""The main window carries the program's icon: the window manager reads it
from the window (_NET_WM_ICON), one image a size, each as drawn."""

import struct
import zlib

from Xlib import Xatom


def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA PNG."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at = 8
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), "%s: not 8-bit RGBA" % path
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def window_icons(orlix, window):
    """{(width, height): rows of (r, g, b, a)} from the window's
    _NET_WM_ICON; empty while the window has none."""
    x = orlix.screen.x
    prop = window.get_full_property(x.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL, sizehint=1 << 20)
    if prop is None:
        return {}
    values = list(prop.value)
    icons = {}
    at = 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        pixels = values[at + 2:at + 2 + width * height]
        assert len(pixels) == width * height, "an icon image is cut short"
        icons[(width, height)] = [
            [((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, (p >> 24) & 0xFF)
             for p in pixels[y * width:(y + 1) * width]]
            for y in range(height)]
        at += 2 + width * height
    return icons


def test_the_main_window_shows_the_program_icon(orlix):
    orlix.start(orlix.copy_sample())
    icons = orlix.wait_for(lambda: window_icons(orlix, orlix.main_window), "an icon on the main window",
                           timeout=10)
    folder = orlix.source_dir / "app" / "icon"
    drawn = sorted(folder.glob("program-*.png"))
    assert drawn, "no icon images in %s" % folder
    for path in drawn:
        width, height, rows = read_png(path)
        assert (width, height) in icons, "no %dx%d image in the window's icon (has %s)" % (
            width, height, sorted(icons))
        shown = icons[(width, height)]
        # Edges partly transparent may differ by rounding; the rest is exact.
        for y in range(height):
            for x in range(width):
                want, got = rows[y][x], shown[y][x]
                assert abs(want[3] - got[3]) <= 1, "%s (%d, %d): alpha %s, drawn %s" % (path.name, x, y, got, want)
                if want[3] == 255:
                    assert got == want, "%s (%d, %d): %s, drawn %s" % (path.name, x, y, got, want)
    # Not a blank square: the ring and the line show against the ground.
    colours = {pixel[:3] for row in icons[(32, 32)] for pixel in row if pixel[3] == 255}
    assert len(colours) >= 3, colours
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
