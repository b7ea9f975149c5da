#!/usr/bin/python3
# Writes a set of DXF files with ezdxf, an independent writer: one file per
# version (R12 to 2018) and kind of content, covering every entity kind ezdxf
# writes. The reader's table-driven test and the DXF benchmark use them.
# Usage: make_corpus.py <output folder> [--large N]
#   --large N: also write "large_<version>.dxf" files with N copies of each
#   kind's model space (benchmark input).
import os
import sys

import ezdxf
from ezdxf.math import Vec2

VERSIONS = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]


def basics(doc, msp):
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS", "color": 1, "lineweight": 35})
    msp.add_circle((5, 5), 2.5)
    msp.add_arc((0, 0), 3, 10, 80)
    msp.add_point((1, 2))
    msp.add_text("Hello", dxfattribs={"height": 0.5, "insert": (1, 1)})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])


def polylines(doc, msp):
    msp.add_polyline2d([(0, 0), (3, 0), (6, 3), (6, 6)], dxfattribs={"closed": True})
    msp.add_polyline3d([(0, 0, 0), (3, 2, 1), (6, 3, 2)])
    mesh = msp.add_polymesh(size=(3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    if doc.dxfversion > "AC1009":
        msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (2, 0), (2, 2)], format="xyseb")


def blocks(doc, msp):
    blk = doc.blocks.new("DOOR", base_point=(0, 0))
    blk.add_line((0, 0), (1, 0))
    blk.add_attdef("WIDTH", (0, 1), dxfattribs={"height": 0.25})
    ref = msp.add_blockref("DOOR", (20, 0))
    ref.add_auto_attribs({"WIDTH": "900"})
    msp.add_blockref("DOOR", (30, 0), dxfattribs={"xscale": 2, "rotation": 30})
    nested = doc.blocks.new("FRAME")
    nested.add_blockref("DOOR", (0, 0))
    nested.add_circle((0, 0), 1)
    msp.add_blockref("FRAME", (40, 0))


def dimensions(doc, msp):
    msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0)).render()
    msp.add_aligned_dim(p1=(0, 0), p2=(3, 3), distance=1).render()
    msp.add_radius_dim(center=(0, 0), radius=3, angle=45).render()
    msp.add_diameter_dim(center=(0, 0), radius=3, angle=45).render()
    msp.add_angular_dim_2l(base=(5, 5), line1=((0, 0), (5, 0)), line2=((0, 0), (0, 5))).render()
    msp.add_angular_dim_3p(base=(5, 5), center=(0, 0), p1=(5, 0), p2=(0, 5)).render()
    msp.add_ordinate_x_dim(feature_location=(2, 3), offset=(1, -2)).render()
    msp.add_ordinate_y_dim(feature_location=(2, 3), offset=(2, 1)).render()
    if doc.dxfversion > "AC1009":
        msp.add_arc_dim_3p(base=(5, 5), center=(0, 0), p1=(5, 0), p2=(0, 5)).render()
    ds = doc.dimstyles.new("ORLIX_DIM")
    ds.dxf.dimtxt = 0.5
    msp.add_linear_dim(base=(3, 4), p1=(0, 0), p2=(3, 0), dimstyle="ORLIX_DIM").render()


def curves(doc, msp):
    msp.add_ellipse((0, 0), major_axis=(3, 0), ratio=0.5)
    msp.add_spline([(0, 0), (1, 2), (3, 1), (5, 3)])
    msp.add_open_spline([(0, 0), (1, 2), (3, 1), (5, 3)], degree=3)
    msp.add_rational_spline([(0, 0), (1, 2), (3, 1), (5, 3)], weights=[1, 2, 2, 1])
    msp.add_xline((0, 0), (1, 1))
    msp.add_ray((0, 0), (1, 0))
    msp.add_helix(radius=2, pitch=1, turns=3)


def hatches(doc, msp):
    solid = msp.add_hatch(color=2)
    solid.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
    pattern = msp.add_hatch(color=3)
    pattern.set_pattern_fill("ANSI31", scale=0.5)
    pattern.paths.add_polyline_path([(10, 0), (15, 0), (15, 5), (10, 5)], is_closed=True)
    edges = msp.add_hatch()
    edges.set_pattern_fill("BRICK", scale=0.2, angle=15)
    path = edges.paths.add_edge_path()
    path.add_line((0, 10), (5, 10))
    path.add_arc((5, 12), radius=2, start_angle=-90, end_angle=90)
    path.add_line((5, 14), (0, 14))
    path.add_line((0, 14), (0, 10))
    if doc.dxfversion >= "AC1018":
        gradient = msp.add_hatch()
        gradient.set_gradient((255, 0, 0), (0, 0, 255))
        gradient.paths.add_polyline_path([(20, 0), (25, 0), (25, 5)], is_closed=True)
    mp = msp.add_mpolygon(color=4)
    mp.paths.add_polyline_path([(30, 0), (35, 0), (35, 5)], is_closed=True)
    wipe = msp.add_wipeout([(40, 0), (45, 0), (45, 5)])
    wipe.dxf.layer = "0"


def texts(doc, msp):
    msp.add_mtext("Line one\\PLine two", dxfattribs={"char_height": 0.5, "insert": (0, 10)})
    msp.add_mtext_static_columns(["first column", "second column"], width=5, gutter_width=1, height=10,
                                 dxfattribs={"insert": (10, 10)})
    msp.add_mtext_dynamic_manual_height_columns("one two three four", width=5, gutter_width=1,
                                                heights=[4, 4], dxfattribs={"insert": (20, 10)})
    msp.add_shape("SHAPE1", (0, 0))
    leader = msp.add_leader([(0, 0), (2, 2), (4, 2)])
    leader.dxf.layer = "0"
    ml = msp.add_multileader_mtext("Standard")
    ml.set_content("Note", char_height=0.5)
    ml.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [Vec2(-5, -5)])
    ml.build(insert=Vec2(5, 5))


def images(doc, msp):
    image_def = doc.add_image_def(filename="picture.png", size_in_pixel=(640, 360))
    msp.add_image(insert=(0, 0), size_in_units=(6.4, 3.6), image_def=image_def, rotation=0)
    underlay_def = doc.add_underlay_def("sheet.pdf", fmt="pdf", name="1")
    msp.add_underlay(underlay_def, insert=(10, 0), scale=1)


def solids(doc, msp):
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
        data.faces = [(0, 1, 2, 3)]
    msp.add_3dsolid()
    msp.add_region()
    msp.add_body()
    if doc.dxfversion >= "AC1021":
        msp.add_extruded_surface()
    msp.add_mline([(0, 0), (5, 0), (5, 5)])


def viewports(doc, msp):
    msp.add_circle((0, 0), 5)
    psp = doc.layout("Layout1")
    psp.add_viewport(center=(5, 5), size=(8, 6), view_center_point=(0, 0), view_height=12)
    psp.add_line((0, 0), (10, 0))
    second = doc.layouts.new("Second")
    second.add_viewport(center=(5, 5), size=(4, 3), view_center_point=(0, 0), view_height=20)
    second.add_text("on Second")


def objects(doc, msp):
    line = msp.add_line((0, 0), (1, 1))
    line.set_xdata("ACAD", [(1000, "tagged")])
    xdict = line.new_extension_dict()
    xrec = xdict.add_xrecord("ORLIX_DATA")
    xrec.extend([(1, "kept"), (40, 1.0), (90, 42)])
    named = doc.rootdict.add_new_dict("ORLIX_DICT")
    rec = named.add_xrecord("ENTRY")
    rec.extend([(1, "value"), (10, (1, 2, 3))])
    group = doc.groups.new("DOORS")
    group.extend([line, msp.add_circle((0, 0), 1)])
    doc.layers.add("FROZEN").freeze()
    doc.linetypes.add("DOTTED_ORLIX", pattern=[0.2, 0.0, -0.2], description="Dots . . .")
    doc.styles.add("ORLIX_TEXT", font="arial.ttf")
    doc.views.new("FRONT")
    doc.ucs.new("TILTED")


def r12_content(doc, msp):
    basics(doc, msp)
    polylines(doc, msp)
    blocks(doc, msp)
    dimensions(doc, msp)
    msp.add_circle((0, 0), 5)
    doc.layout("Layout1").add_line((0, 0), (10, 0))


KINDS = {
    "basics": basics,
    "polylines": polylines,
    "blocks": blocks,
    "dimensions": dimensions,
    "curves": curves,
    "hatches": hatches,
    "texts": texts,
    "images": images,
    "solids": solids,
    "viewports": viewports,
    "objects": objects,
}
R12_KINDS = {"basics": basics, "polylines": polylines, "blocks": blocks, "dimensions": dimensions,
             "mixed": r12_content}


def make(version, fill):
    doc = ezdxf.new(version, setup=True)
    if "WALLS" not in doc.layers:
        doc.layers.add("WALLS", color=3)
    fill(doc, doc.modelspace())
    return doc


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    large = 0
    if "--large" in sys.argv:
        large = int(sys.argv[sys.argv.index("--large") + 1])
    os.makedirs(out, exist_ok=True)
    for version in VERSIONS:
        kinds = R12_KINDS if version == "R12" else KINDS
        for name, fill in kinds.items():
            make(version, fill).saveas(os.path.join(out, "%s_%s.dxf" % (version, name)))
        if large:
            doc = ezdxf.new(version, setup=True)
            doc.layers.add("WALLS", color=3)
            msp = doc.modelspace()
            for i in range(large):
                for name, fill in kinds.items():
                    if name in ("blocks", "objects", "viewports", "dimensions", "mixed"):
                        continue
                    fill(doc, msp)
            doc.saveas(os.path.join(out, "large_%s.dxf" % version))


if __name__ == "__main__":
    main()
