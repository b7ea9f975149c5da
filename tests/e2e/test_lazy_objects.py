"""A drawing of every common kind of entity that ezdxf wrote, opened and
saved untouched, is saved as read; MOVE of everything moves each kind, and U
brings the drawing back to the bytes saved before the MOVE."""

import ezdxf

from test_large_save import after_header
from test_large_undo import move_all_and_save, save_as

SHIFT = (40.0, -15.0)
COPIES = 30


def write(path):
    """COPIES of a row of lines, circles, arcs, ellipses, splines, points,
    texts, multiline texts, polylines, solids, hatches and block references
    without attributes, each row further up."""
    doc = ezdxf.new("R2018")
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    for row in range(COPIES):
        y = row * 4.0
        msp.add_line((0, y), (1, y + 1))
        msp.add_circle((3, y), 0.75, dxfattribs={"color": 3})
        msp.add_arc((6, y), 1.0, 15, 200)
        msp.add_ellipse((9, y), (1.5, 0), 0.5)
        msp.add_spline([(11, y), (12, y + 1), (13, y), (14, y + 1)])
        msp.add_point((16, y))
        msp.add_text("T%d" % row, dxfattribs={"insert": (18, y), "height": 0.5})
        msp.add_mtext("M%d" % row, dxfattribs={"insert": (21, y), "char_height": 0.5})
        msp.add_lwpolyline([(24, y), (25, y), (25, y + 1)], dxfattribs={"const_width": 0.1})
        msp.add_solid([(27, y), (28, y), (27, y + 1)])
        hatch = msp.add_hatch(color=5)
        hatch.paths.add_polyline_path([(30, y), (31, y), (31, y + 1)], is_closed=True)
        msp.add_blockref("MARK", (33, y))
    doc.saveas(str(path))


def where(entity):
    """The point that places an entity, rounded, by its kind."""
    kind = entity.dxftype()
    if kind == "LINE":
        p = entity.dxf.start
    elif kind in ("CIRCLE", "ARC", "ELLIPSE"):
        p = entity.dxf.center
    elif kind == "SPLINE":
        p = entity.fit_points[0] if len(entity.fit_points) else entity.control_points[0]
    elif kind == "POINT":
        p = entity.dxf.location
    elif kind in ("TEXT", "MTEXT", "INSERT"):
        p = entity.dxf.insert
    elif kind == "LWPOLYLINE":
        p = entity.get_points("xy")[0]
    elif kind == "SOLID":
        p = entity.dxf.vtx0
    elif kind == "HATCH":
        p = entity.paths[0].vertices[0]
    else:
        raise AssertionError("a kind not drawn: %s" % kind)
    return (kind, round(p[0], 6), round(p[1], 6))


def places(path):
    return sorted(where(e) for e in ezdxf.readfile(str(path)).modelspace())


def test_every_kind_is_saved_as_read_moved_and_brought_back(orlix):
    path = orlix.work / "kinds.dxf"
    write(path)
    drawn = places(path)
    assert len(drawn) == 12 * COPIES

    orlix.start(path)
    orlix.wait_title(r"kinds\.dxf")
    # Set before anything is recorded, so that U has only the MOVE to take back.
    orlix.command("filedia")
    orlix.command("0")
    untouched = save_as(orlix, "untouched.dxf")
    assert places(untouched) == drawn, "the drawing saved untouched is not the one read"
    saved_again = save_as(orlix, "untouched-again.dxf")
    assert after_header(saved_again) == after_header(untouched)

    moved = move_all_and_save(orlix, SHIFT)
    expected = sorted((k, round(x + SHIFT[0], 6), round(y + SHIFT[1], 6)) for k, x, y in drawn)
    assert places(moved) == expected, "not every kind of entity was moved"

    orlix.command("_U")
    orlix.wait_idle()
    undone = save_as(orlix, "undone.dxf")
    assert after_header(undone) == after_header(untouched), "U did not bring the drawing back as it was"
