"""Moving and recolouring every entity of a drawing of polylines, circles
and texts that ezdxf wrote: MOVE of ALL puts each polyline's vertices where
they went and keeps their widths and bulges, CHPROP of ALL gives every
entity the colour typed, and the saved drawing holds exactly that."""

import ezdxf

ROWS = 40
COLUMNS = 40
SHIFT = (100.0, 50.0)


def write(path):
    """Per cell: a polyline of three vertices (some with widths, some with a
    bulge, some of constant width), a circle and a text."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    for i in range(COLUMNS):
        for j in range(ROWS):
            x, y = i * 3.0, j * 3.0
            kind = (i + j) % 3
            if kind == 0:
                points = [(x, y, 0.1, 0.2, 0), (x + 1, y, 0, 0, 0.5), (x + 1, y + 1, 0, 0, 0)]
                msp.add_lwpolyline(points, format="xyseb")
            elif kind == 1:
                points = [(x, y, 0, 0, 0), (x + 1, y, 0, 0, -0.25), (x + 1, y + 1, 0, 0, 0)]
                msp.add_lwpolyline(points, format="xyseb")
            else:
                line = msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1)])
                line.dxf.const_width = 0.05
            msp.add_circle((x + 2, y + 2), 0.4)
            msp.add_text("T%d" % (i * ROWS + j), dxfattribs={"insert": (x, y + 2), "height": 0.3})
    doc.saveas(str(path))


def vertices(polyline):
    return [tuple(round(v, 6) for v in p) for p in polyline.get_points(format="xyseb")]


def moved(points):
    return [(round(x + SHIFT[0], 6), round(y + SHIFT[1], 6), s, e, b) for x, y, s, e, b in points]


def test_every_polyline_circle_and_text_moved_and_recoloured_is_saved_as_done(orlix):
    path = orlix.work / "shapes.dxf"
    write(path)
    before = ezdxf.readfile(str(path)).modelspace()
    polylines = sorted(moved(vertices(p)) for p in before.query("LWPOLYLINE"))
    widths = sorted(round(p.dxf.get("const_width", 0.0), 6) for p in before.query("LWPOLYLINE"))
    circles = sorted((round(c.dxf.center.x + SHIFT[0], 6), round(c.dxf.center.y + SHIFT[1], 6))
                     for c in before.query("CIRCLE"))
    texts = sorted((t.dxf.text, round(t.dxf.insert.x + SHIFT[0], 6), round(t.dxf.insert.y + SHIFT[1], 6))
                   for t in before.query("TEXT"))

    orlix.start(str(path))
    orlix.command("_MOVE")
    orlix.command("_ALL")
    orlix.command("")
    orlix.command("0,0")
    orlix.command("%g,%g" % SHIFT)
    orlix.command("_CHPROP")
    orlix.command("_ALL")
    orlix.command("")
    orlix.command("C")
    orlix.command("1")
    orlix.command("")
    saved = orlix.save_as("shapes-edited.dxf")

    msp = ezdxf.readfile(str(saved)).modelspace()
    assert sorted(moved_points for moved_points in (vertices(p) for p in msp.query("LWPOLYLINE"))) == polylines, \
        "the saved polylines are not the ones drawn, moved, with their widths and bulges"
    assert sorted(round(p.dxf.get("const_width", 0.0), 6) for p in msp.query("LWPOLYLINE")) == widths
    assert sorted((round(c.dxf.center.x, 6), round(c.dxf.center.y, 6)) for c in msp.query("CIRCLE")) == circles
    assert sorted((t.dxf.text, round(t.dxf.insert.x, 6), round(t.dxf.insert.y, 6))
                  for t in msp.query("TEXT")) == texts
    colours = {e.dxf.color for e in msp}
    assert colours == {1}, "not every entity is red after CHPROP: colours %s" % sorted(colours)
    assert len(msp) == 3 * ROWS * COLUMNS
