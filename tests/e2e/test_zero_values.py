"""A drawing keeps its numbers as the file gave them: zeros, whose sign a
file may write ("-0.0"), tiny numbers and large ones come back unchanged
when the drawing is opened and saved, on its own and among enough entities
that the program reads them on several threads."""

import math

import ezdxf
import pytest

from test_large_save import after_header, batch_save

# The values each entity is given, zeros of both signs first.
VALUES = [0.0, -0.0, 5e-324, -2.2250738585072014e-308, 1e-300, 123456789.123456789, -1.5]


def make(path, copies):
    """Lines, circles, texts and points whose coordinates, radii, heights,
    thicknesses and angles run through the values, in model space."""
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    n = len(VALUES)
    for i in range(copies * n):
        a, b, c = VALUES[i % n], VALUES[(i + 1) % n], VALUES[(i + 3) % n]
        x = float(i // n)
        msp.add_line((x, a, b), (c, x, a), dxfattribs={"thickness": c})
        msp.add_circle((a, x, c), 1.0 + abs(b), dxfattribs={"thickness": b})
        msp.add_text("T", dxfattribs={"insert": (x, b, a), "height": 2.5, "rotation": c})
        msp.add_point((c, b, x), dxfattribs={"angle": a})
    doc.saveas(str(path))


def values(path):
    """Every number of every entity, with the sign of each zero, in order."""
    found = []
    for e in ezdxf.readfile(str(path)).modelspace():
        for name in ("start", "end", "center", "insert", "location", "radius", "height", "rotation",
                     "thickness", "angle"):
            if e.dxf.hasattr(name):
                value = e.dxf.get(name)
                numbers = list(value) if hasattr(value, "__iter__") else [value]
                found.append((e.dxftype(), name, [(v, math.copysign(1.0, v)) for v in numbers]))
    return found


@pytest.mark.parametrize("copies", [1, 3000], ids=["few", "many"])
def test_zeros_of_either_sign_and_tiny_numbers_are_saved_as_read(orlix, copies):
    drawing = orlix.work / "zeros.dxf"
    make(drawing, copies)
    if copies > 1:
        assert drawing.stat().st_size > 8 << 20, "the drawing is too small to be read on several threads"
    saved = orlix.work / "zeros-saved.dxf"
    batch_save(orlix, drawing, saved)
    original = values(drawing)
    assert len(original) >= copies * len(VALUES) * 4
    assert values(saved) == original

    # Opened again and saved, the copy is the same file past its header.
    again = orlix.work / "zeros-again.dxf"
    batch_save(orlix, saved, again)
    assert after_header(again) == after_header(saved)
