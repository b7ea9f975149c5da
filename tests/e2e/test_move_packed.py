"""Moving every entity of a drawing ezdxf wrote, of every common kind (lines,
circles, arcs, texts plain, backwards and aligned, lightweight polylines with
widths, bulges and elevation, points, 2D and 3D polylines, block references
with attributes), flat and on planes whose extrusion is not +Z: MOVE of ALL
puts each where it went in the world, keeping everything else, and U, REDO
and U put back exactly the drawing that was read."""

import math

import ezdxf
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import OCS

from test_large_save import after_header
from test_large_undo import move_all_and_save, save_as

SHIFT = (100.0, 50.0)
EXTRUSIONS = [(0, 0, 1), (0.6, 0, 0.8), (0, 0, -1)]
COPIES = 8


def write(path):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    block = doc.blocks.new(name="TAG")
    block.add_line((0, 0), (1, 1))
    block.add_attdef("NAME", (0, 0.5), dxfattribs={"height": 0.25})
    for n in range(COPIES):
        for k, ext in enumerate(EXTRUSIONS):
            x, y = n * 20.0, k * 20.0
            msp.add_line((x, y, 0), (x + 4.5, y + 2, 1), dxfattribs={"extrusion": ext, "thickness": 0.5})
            msp.add_circle((x + 1, y + 2), 1.75, dxfattribs={"extrusion": ext})
            msp.add_arc((x + 3, y + 1), 2.5, 15, 250, dxfattribs={"extrusion": ext, "thickness": 1.0})
            msp.add_text("plain %d" % n, dxfattribs={"insert": (x + 1, y + 1), "height": 0.4, "extrusion": ext})
            backwards = msp.add_text("backwards", dxfattribs={"insert": (x + 2, y + 1), "height": 0.4,
                                                               "rotation": 30, "extrusion": ext})
            backwards.dxf.text_generation_flag = 6
            aligned = msp.add_text("aligned", dxfattribs={"height": 0.3, "extrusion": ext})
            aligned.set_placement((x, y + 5), (x + 6, y + 5), align=TextEntityAlignment.ALIGNED)
            msp.add_lwpolyline([(x, y, 0.1, 0.2, 0.5), (x + 3, y, 0.2, 0.1, 0), (x + 3, y + 2, 0, 0, -0.4)],
                               format="xyseb", close=True, dxfattribs={"elevation": 2.0, "extrusion": ext})
            msp.add_point((x + 1, y + 2, 3), dxfattribs={"extrusion": ext})
            flat = msp.add_polyline2d([(x, y), (x + 2, y + 1), (x + 4, y)],
                                      dxfattribs={"extrusion": ext, "elevation": (0, 0, 1.5)})
            flat.vertices[0].dxf.bulge = 0.5
            flat.vertices[1].dxf.start_width = 0.25
            msp.add_polyline3d([(x, y, 0), (x + 1, y + 2, 3), (x + 4, y + 5, -6)])
            ref = msp.add_blockref("TAG", (x + 5, y + 5), dxfattribs={"extrusion": ext, "rotation": 20,
                                                                      "xscale": 2, "yscale": 2})
            ref.add_auto_attribs({"NAME": "tag %d" % n})
    doc.saveas(str(path))


def rounded(point):
    return tuple(round(v, 6) for v in point)


def shifted(point):
    return rounded((point[0] + SHIFT[0], point[1] + SHIFT[1], point[2]))


def describe(e, move):
    """What a user sees of an entity: its points in the world (moved by the
    shift when move is set) and the values a move keeps."""
    place = shifted if move else rounded
    ocs = OCS(e.dxf.get("extrusion", (0, 0, 1)))
    kind = e.dxftype()
    if kind == "LINE":
        return (kind, place(e.dxf.start), place(e.dxf.end), e.dxf.thickness, rounded(e.dxf.extrusion))
    if kind in ("CIRCLE", "ARC"):
        angles = (round(e.dxf.start_angle, 6), round(e.dxf.end_angle, 6)) if kind == "ARC" else ()
        return (kind, place(ocs.to_wcs(e.dxf.center)), round(e.dxf.radius, 6), angles,
                rounded(e.dxf.get("extrusion", (0, 0, 1))))
    if kind == "TEXT":
        align = place(ocs.to_wcs(e.dxf.align_point)) if e.dxf.hasattr("align_point") else None
        return (kind, e.dxf.text, place(ocs.to_wcs(e.dxf.insert)), align, round(e.dxf.rotation, 6),
                round(e.dxf.height, 6), e.dxf.text_generation_flag)
    if kind == "LWPOLYLINE":
        widths = [(round(s, 6), round(t, 6), round(b, 6)) for _, _, s, t, b in e.get_points(format="xyseb")]
        return (kind, [place(p) for p in e.vertices_in_wcs()], widths, e.closed)
    if kind == "POINT":
        return (kind, place(e.dxf.location))
    if kind == "POLYLINE":
        if e.is_3d_polyline:
            return (kind, [place(v.dxf.location) for v in e.vertices])
        z = e.dxf.elevation[2]
        return (kind, [place(ocs.to_wcs((v.dxf.location[0], v.dxf.location[1], z))) for v in e.vertices],
                [(round(v.dxf.bulge, 6), round(v.dxf.start_width, 6)) for v in e.vertices])
    if kind == "INSERT":
        attribs = [(a.dxf.text, place(OCS(a.dxf.get("extrusion", (0, 0, 1))).to_wcs(a.dxf.insert)))
                   for a in e.attribs]
        return (kind, place(ocs.to_wcs(e.dxf.insert)), round(e.dxf.rotation, 6), attribs)
    raise AssertionError("unexpected %s" % kind)


def test_every_common_kind_moved_is_saved_where_it_went_and_undone_exactly(orlix):
    path = orlix.work / "kinds.dxf"
    write(path)
    read = [describe(e, False) for e in ezdxf.readfile(str(path)).modelspace()]
    expected = [describe(e, True) for e in ezdxf.readfile(str(path)).modelspace()]
    assert len(expected) == 11 * len(EXTRUSIONS) * COPIES

    orlix.start(str(path))
    orlix.wait_title(r"kinds\.dxf")
    # Set before anything is recorded, so that U has only the move to take back.
    orlix.command("filedia")
    orlix.command("0")
    before = save_as(orlix, "kinds-before.dxf")
    moved = move_all_and_save(orlix, SHIFT, "kinds-moved.dxf")
    # A save leaves nothing to redo: U, REDO and U again before the next.
    orlix.command("_U")
    orlix.command("_REDO")
    orlix.command("_U")
    orlix.wait_idle()
    undone = save_as(orlix, "kinds-undone.dxf")

    after = [describe(e, False) for e in ezdxf.readfile(str(moved)).modelspace()]
    assert len(after) == len(expected), "entities were lost or added by MOVE"
    wrong = [(want, got) for want, got in zip(expected, after) if want != got]
    assert not wrong, "%d of %d entities are not where MOVE put them, first: %s" % (
        len(wrong), len(after), wrong[0])
    assert all(math.isfinite(c) for entity in after if entity[0] == "POINT" for c in entity[1])

    assert [describe(e, False) for e in ezdxf.readfile(str(undone)).modelspace()] == read
    assert after_header(undone) == after_header(before), "U, REDO and U did not put back the drawing as it was read"
