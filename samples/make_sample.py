#!/usr/bin/python3
"""Writes samples/sample.dxf: a small floor plan of a workshop with lines,
arcs, circles, polylines, texts, dimensions, a hatch, blocks and two paper
layouts. Run it from anywhere with the system's python3 and python3-ezdxf."""

import os
import sys

import ezdxf

TARGET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.dxf")


def main() -> int:
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, colour in (("WALLS", 7), ("DOORS", 3), ("FURNITURE", 5), ("DIMENSIONS", 1), ("TEXT", 2),
                         ("HATCH", 8)):
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()

    # Outer and inner wall lines of a 12 m by 8 m room.
    for outline, layer in (([(0, 0), (12000, 0), (12000, 8000), (0, 8000)], "WALLS"),
                           ([(250, 250), (11750, 250), (11750, 7750), (250, 7750)], "WALLS")):
        msp.add_lwpolyline(outline, close=True, dxfattribs={"layer": layer})
    msp.add_line((6000, 250), (6000, 4000), dxfattribs={"layer": "WALLS"})
    msp.add_line((6000, 5000), (6000, 7750), dxfattribs={"layer": "WALLS"})

    # A door swing: leaf and arc.
    msp.add_line((6000, 4000), (6900, 4000), dxfattribs={"layer": "DOORS"})
    msp.add_arc((6000, 4000), 900, 0, 90, dxfattribs={"layer": "DOORS"})

    # Columns and a round table.
    for x in (3000, 9000):
        msp.add_circle((x, 4000), 200, dxfattribs={"layer": "WALLS"})
    msp.add_circle((9000, 6500), 600, dxfattribs={"layer": "FURNITURE"})

    # A workbench as a block, inserted three times.
    bench = doc.blocks.new(name="BENCH")
    bench.add_lwpolyline([(0, 0), (2000, 0), (2000, 700), (0, 700)], close=True)
    bench.add_line((0, 350), (2000, 350))
    bench.add_circle((1800, 550), 80)
    for x, y, angle in ((800, 600, 0), (3200, 600, 0), (1200, 6200, 0)):
        msp.add_blockref("BENCH", (x, y), dxfattribs={"layer": "FURNITURE", "rotation": angle})

    # A concrete pad, hatched.
    hatch = msp.add_hatch(color=8, dxfattribs={"layer": "HATCH"})
    hatch.set_pattern_fill("ANSI31", scale=50)
    hatch.paths.add_polyline_path([(7000, 1000), (11000, 1000), (11000, 3000), (7000, 3000)], is_closed=True)
    msp.add_lwpolyline([(7000, 1000), (11000, 1000), (11000, 3000), (7000, 3000)], close=True,
                       dxfattribs={"layer": "HATCH"})

    # Texts.
    msp.add_text("WORKSHOP", dxfattribs={"layer": "TEXT", "height": 350, "insert": (1000, 4500)})
    msp.add_text("STORE", dxfattribs={"layer": "TEXT", "height": 350, "insert": (7500, 6000)})
    msp.add_mtext("Scale 1:100\\PAll sizes in millimetres",
                  dxfattribs={"layer": "TEXT", "char_height": 200, "insert": (0, -1500)})

    # Dimensions along two walls.
    for base, first, second, angle in (((0, -600), (0, 0), (12000, 0), 0),
                                       ((-600, 0), (0, 0), (0, 8000), 90)):
        dim = msp.add_linear_dim(base=base, p1=first, p2=second, angle=angle,
                                 dxfattribs={"layer": "DIMENSIONS"})
        dim.render()

    # Two paper layouts, each with a title line.
    for name in ("Plan A3", "Details"):
        layout = doc.layouts.new(name)
        layout.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
        layout.add_text(name, dxfattribs={"height": 8, "insert": (20, 20)})

    doc.saveas(TARGET)
    auditor = ezdxf.readfile(TARGET).audit()
    if auditor.has_errors:
        print("the sample has errors:", auditor.errors, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
