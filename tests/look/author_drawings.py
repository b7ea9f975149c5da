"""Drawings as other writers leave them, one for each way a drawing used to
look otherwise than its author drew it, written here with ezdxf: the look
score (score_look.py --write) scores them against ezdxf's picture, and the
scenarios of tests/e2e/test_drawing_look_authors.py open them in the
program and score its screen the same way.

Each function gives an ezdxf document; drawings() names them all. A few
are edited as text after ezdxf writes them, as an older or careless writer
leaves them."""

import math

import ezdxf


def hatch_spline_edge():
    """Hatches whose boundary paths mix LINE edges with a SPLINE edge: one
    rational with weights and fit data, not the path's last edge, one
    plain as the path's last edge, and one beside the same path with an
    ARC edge in the spline's place."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    hatch = msp.add_hatch(color=1)
    edges = hatch.paths.add_edge_path()
    edges.add_line((0, 0), (40, 0))
    edges.add_spline(control_points=[(40, 0), (55, 15), (25, 30), (40, 40)],
                     knot_values=[0, 0, 0, 0, 1, 1, 1, 1], weights=[1, 2, 0.5, 1],
                     fit_points=[(40, 0), (45, 12), (38, 28), (40, 40)])
    edges.add_line((40, 40), (0, 40))
    edges.add_line((0, 40), (0, 0))
    hatch = msp.add_hatch(color=3)
    edges = hatch.paths.add_edge_path()
    edges.add_line((60, 0), (100, 0))
    edges.add_line((100, 0), (100, 40))
    edges.add_line((100, 40), (60, 40))
    edges.add_spline(control_points=[(60, 40), (45, 30), (75, 10), (60, 0)],
                     knot_values=[0, 0, 0, 0, 1, 1, 1, 1])
    hatch = msp.add_hatch(color=5)
    edges = hatch.paths.add_edge_path()
    edges.add_line((120, 0), (160, 0))
    edges.add_arc((160, 20), 20, -90, 90)
    edges.add_line((160, 40), (120, 40))
    edges.add_line((120, 40), (120, 0))
    return doc


def ellipse_without_marker():
    """Ellipses, whole and in part, whose records lack their AcDbEllipse
    subclass marker (removed by fix_text)."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_ellipse((30, 20), major_axis=(25, 10), ratio=0.4, dxfattribs={"color": 1})
    msp.add_ellipse((90, 20), major_axis=(0, 20), ratio=0.5, start_param=0.5, end_param=4.5,
                    dxfattribs={"color": 3})
    return doc


def fix_ellipse_without_marker(text):
    return text.replace("100\nAcDbEllipse\n", "")


def wide_polyline_ocs():
    """A 2-D POLYLINE with start and end widths in a tilted OCS at an
    elevation: its widths make pointed corners that stand beyond its
    vertices."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    line = msp.add_polyline2d([(0, 0), (60, 0), (60, 40)], dxfattribs={
        "extrusion": (0.2, -0.3, 0.9327379053), "elevation": (0, 0, 30), "color": 2})
    for vertex, (start, end) in zip(line.vertices, [(1, 16), (16, 1), (0, 0)]):
        vertex.dxf.start_width = start
        vertex.dxf.end_width = end
    return doc


def mtext_frame():
    """Paragraph texts with a text frame (group 90 bit 16), one with a
    background fill as well."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    text = msp.add_mtext("{\\C1;Framed} text\\Pon two lines", dxfattribs={
        "insert": (0, 40), "char_height": 4, "width": 60})
    text.dxf.bg_fill = 16
    text.dxf.box_fill_scale = 1.5
    text = msp.add_mtext("{\\C3;Frame} and fill", dxfattribs={
        "insert": (80, 40), "char_height": 4, "width": 50})
    text.dxf.bg_fill = 16 | 1
    text.dxf.bg_fill_color = 5
    text.dxf.box_fill_scale = 1.2
    return doc


def mtext_paragraphs():
    """Paragraphs centred, right-aligned and justified, with indents, and
    words set at tab stops."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_mtext("\\pxqc;Centred line\\PSecond centred\\P\\pxql;Left again", dxfattribs={
        "insert": (0, 100), "char_height": 4, "width": 80})
    msp.add_mtext("\\pxqr;Right aligned\\Pshort", dxfattribs={
        "insert": (0, 60), "char_height": 4, "width": 80})
    msp.add_mtext("\\pxi1,l2,r2,qj;Justified words spread over the whole width of the text box "
                  "until the last line", dxfattribs={"insert": (100, 100), "char_height": 4, "width": 80})
    # Tab stops 6 and 14 heights (24 and 56 units) from the left side.
    msp.add_mtext("\\pxt6,14;Tab\tstops\there", dxfattribs={"insert": (100, 50), "char_height": 4, "width": 80})
    return doc


def mtext_columns():
    """Paragraph texts in columns: static columns, dynamic columns of one
    height for all and of given heights, all as R2018 writes them."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    words = " ".join("word%d" % k for k in range(40))
    msp.add_mtext_static_columns(["First column text\\Pmore lines", "Second column",
                                  "Third column here"], width=30, gutter_width=5, height=30,
                                 dxfattribs={"insert": (0, 100), "char_height": 3})
    msp.add_mtext_dynamic_auto_height_columns(words, width=30, gutter_width=5, height=25, count=3,
                                              dxfattribs={"insert": (0, 50), "char_height": 3})
    msp.add_mtext_dynamic_manual_height_columns(words, width=30, gutter_width=5, heights=[20, 35],
                                                dxfattribs={"insert": (120, 100), "char_height": 3})
    return doc


def minsert_attributes():
    """A MINSERT of three columns and two rows whose block has attributes."""
    doc = ezdxf.new("R2018")
    block = doc.blocks.new("TAG")
    block.add_circle((0, 0), 4)
    block.add_attdef("NAME", (-3, -1.5), dxfattribs={"height": 3})
    msp = doc.modelspace()
    insert = msp.add_blockref("TAG", (10, 10))
    insert.add_auto_attribs({"NAME": "AB"})
    insert.grid(size=(2, 3), spacing=(15, 20))
    return doc


def gradients():
    """Gradient fills: two colours turned, one colour tinted and shifted,
    a centred spherical one."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    hatch = msp.add_hatch()
    hatch.set_gradient((255, 0, 0), (0, 0, 255), rotation=30)
    hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)])
    hatch = msp.add_hatch()
    hatch.set_gradient((0, 160, 0), (0, 0, 0), centered=0.5, one_color=1, tint=0.3, name="CYLINDER")
    hatch.paths.add_polyline_path([(50, 0), (90, 0), (90, 40), (50, 40)])
    hatch = msp.add_hatch()
    hatch.set_gradient((255, 255, 0), (0, 0, 160), name="SPHERICAL")
    hatch.paths.add_polyline_path([(100, 0), (140, 0), (140, 40), (100, 40)])
    return doc


def text_faces():
    """Texts in styles naming TrueType faces by file and by family, bold
    and italic, and a shape font."""
    doc = ezdxf.new("R2018")
    doc.styles.new("SANS", dxfattribs={"font": "DejaVuSans.ttf"})
    doc.styles.new("SERIF", dxfattribs={"font": "DejaVuSerif.ttf"})
    doc.styles.new("MONO", dxfattribs={"font": "DejaVuSansMono.ttf"})
    doc.styles.new("SHAPES", dxfattribs={"font": "txt"})
    msp = doc.modelspace()
    for k, style in enumerate(("SANS", "SERIF", "MONO", "SHAPES")):
        msp.add_text("Hamburgefonts %s" % style, dxfattribs={"style": style, "height": 5}).set_placement(
            (0, 60 - 15 * k))
    msp.add_mtext("{\\fDejaVu Serif|b1|i0;Bold serif} and {\\fDejaVu Sans|b0|i1;italic sans}",
                  dxfattribs={"insert": (0, 80), "char_height": 5, "width": 150})
    return doc


def damaged_base():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_line((0, 0), (60, 0), dxfattribs={"color": 1})
    msp.add_circle((30, 20), 15, dxfattribs={"color": 3})
    msp.add_lwpolyline([(0, 40), (60, 40), (60, 10)], dxfattribs={"color": 5})
    block = doc.blocks.new("MARK")
    block.add_line((-3, -3), (3, 3))
    block.add_line((-3, 3), (3, -3))
    msp.add_blockref("MARK", (70, 20))
    return doc


def cut(text, head, end):
    """The text's part from head to end (end's text included) and the text
    without it."""
    start = text.index(head)
    stop = text.index(end, start) + len(end)
    return text[start:stop], text[:start] + text[stop:]


def fix_table_records_outside(text):
    """The BLOCK_RECORD table loses its head: its records stand where the
    next table should begin, after the table before's ENDTAB."""
    start = text.index("  0\nTABLE\n  2\nBLOCK_RECORD\n")
    first = text.index("  0\nBLOCK_RECORD\n", start + 10)
    return text[:start] + text[first:]


def fix_sections_out_of_order(text):
    """The ENTITIES section stands before the TABLES section."""
    entities, rest = cut(text, "  0\nSECTION\n  2\nENTITIES\n", "  0\nENDSEC\n")
    tables = rest.index("  0\nSECTION\n  2\nTABLES\n")
    return rest[:tables] + entities + rest[tables:]


def fix_entity_outside(text):
    """The ENTITIES section's LINE stands after its ENDSEC, outside any
    section. ezdxf's recovery drops such an entity (its picture lacks the
    line), so this drawing is not scored."""
    entities, rest = cut(text, "  0\nSECTION\n  2\nENTITIES\n", "  0\nENDSEC\n")
    start = entities.index("  0\nLINE\n")
    stop = entities.index("  0\n", start + 1)
    line, entities = entities[start:stop], entities[:start] + entities[stop:]
    at = text.index("  0\nSECTION\n  2\nENTITIES\n")
    return rest[:at] + entities + line + rest[at:]


def mtext_turned_over():
    """A two-line paragraph text whose normal points down (extrusion
    (0, 0, -1)) without a direction (11) or a rotation (50), and two lines
    from its insertion point along +X (green) and +Y (yellow): the text runs
    along the world's x axis, to the right of its point, its lines stacked
    downwards from the text's "up", which is the normal across the
    direction (-Y here)."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_mtext("First line\\PSecond line", dxfattribs={
        "insert": (50, 40), "char_height": 5, "width": 60, "extrusion": (0, 0, -1), "color": 1})
    msp.add_line((50, 40), (110, 40), dxfattribs={"color": 3})
    msp.add_line((50, 40), (50, 80), dxfattribs={"color": 2})
    return doc


def mtext_embedded_direction():
    """A paragraph text in two static columns as R2018 keeps them, without
    a direction (11) of its own: the section after its own ("101 Embedded
    Object", edited by fix_embedded_direction) gives it, straight up."""
    doc = ezdxf.new("R2018")
    doc.modelspace().add_mtext_static_columns(["Upwards one", "Upwards two"], width=30, gutter_width=5,
                                              height=40, dxfattribs={"insert": (50, 0), "char_height": 4,
                                                                     "color": 5})
    return doc


def fix_embedded_direction(text):
    head = text.index("101\nEmbedded Object\n")
    direction = text.index(" 10\n1.0\n 20\n0.0\n", head)
    return text[:direction] + " 10\n0.0\n 20\n1.0\n" + text[direction + len(" 10\n1.0\n 20\n0.0\n"):]


def mtext_linked_columns():
    """Three static columns 20 wide and 2 apart as R2013 keeps them: the
    second and third as paragraph texts of their own that the first names,
    each giving as its width (41) the whole set's, 64 (fix_linked_widths)."""
    doc = ezdxf.new("R2013")
    doc.modelspace().add_mtext_static_columns(
        ["First column of words enough to wrap", "Second column of more words here", "Third column last"],
        width=20, gutter_width=2, height=30, dxfattribs={"insert": (0, 50), "char_height": 2.5, "color": 1})
    return doc


def fix_linked_widths(text):
    head = text.index("  0\nMTEXT\n")
    first = text.index("  0\nMTEXT\n", head + 1)
    return text[:first] + text[first:].replace(" 41\n20.0\n", " 41\n64.0\n")


def construction_lines():
    """A rectangle, a construction line (XLINE) through it at 45 degrees
    and a ray (RAY) straight up from inside it."""
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True, dxfattribs={"color": 5})
    msp.add_xline((20, 10), (1, 1), dxfattribs={"color": 1})
    msp.add_ray((80, 10), (0, 1), dxfattribs={"color": 3})
    return doc


def mesh_and_multileader():
    """A mesh of two quads (MESH), a multileader with a paragraph text and
    straight leader lines, and one with a block and a leader line of a
    spline (MULTILEADER), as ezdxf writes them."""
    from ezdxf.math import Vec2
    from ezdxf.render import mleader

    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    mesh = msp.add_mesh(dxfattribs={"color": 5})
    with mesh.edit_data() as data:
        data.vertices = [(0, 0, 0), (40, 0, 0), (40, 30, 0), (0, 30, 0), (80, 0, 0), (80, 30, 0)]
        data.faces = [(0, 1, 2, 3), (1, 4, 5, 2)]
    builder = msp.add_multileader_mtext("Standard", dxfattribs={"color": 1})
    builder.set_content("Leader text", char_height=4)
    builder.add_leader_line(mleader.ConnectionSide.left, [Vec2(110, 10)])
    builder.build(insert=Vec2(130, 40))
    mark = doc.blocks.new("MARK")
    mark.add_circle((0, 0), 3)
    mark.add_line((-3, -3), (3, 3))
    builder = msp.add_multileader_block("Standard", dxfattribs={"color": 3})
    builder.set_content(name="MARK", scale=1.5)
    builder.set_leader_properties(leader_type=mleader.LeaderType.splines)
    builder.add_leader_line(mleader.ConnectionSide.left, [Vec2(100, -30), Vec2(110, -15)])
    builder.build(insert=Vec2(135, -10))
    return doc


def jogged_radius(doc, centre, radius, angle, colour):
    """A jogged radius dimension (LARGE_RADIAL_DIMENSION) of the circle,
    its block (lines, arrow, text) drawn here as a dimension's block is:
    from the arrow on the circle back towards the centre, a jog, then on to
    a point beside the centre."""
    msp = doc.modelspace()
    block = doc.blocks.new_anonymous_block(type_char="D")
    cx, cy = centre
    ux, uy = math.cos(angle), math.sin(angle)
    chord = (cx + radius * ux, cy + radius * uy)
    jog_from = (cx + radius * 0.55 * ux, cy + radius * 0.55 * uy)
    jog_to = (jog_from[0] + 4 * uy, jog_from[1] - 4 * ux)
    centre_override = (cx + radius * 0.25 * ux + 4 * uy, cy + radius * 0.25 * uy - 4 * ux)
    # Its parts by block: they take the dimension's colour.
    byblock = {"color": 0}
    block.add_line(chord, jog_from, dxfattribs=byblock)
    block.add_line(jog_from, jog_to, dxfattribs=byblock)
    block.add_line(jog_to, centre_override, dxfattribs=byblock)
    back = (chord[0] - 3 * ux, chord[1] - 3 * uy)
    block.add_solid([chord, (back[0] + 0.5 * uy, back[1] - 0.5 * ux), (back[0] - 0.5 * uy, back[1] + 0.5 * ux)],
                    dxfattribs=byblock)
    block.add_mtext("R%g" % radius, dxfattribs={
        "insert": (cx + radius * 0.75 * ux, cy + radius * 0.75 * uy + 2), "char_height": 2.5,
        "attachment_point": 8, "color": 0})
    msp.new_entity("LARGE_RADIAL_DIMENSION", dxfattribs={
        "geometry": block.name, "dimstyle": "Standard", "defpoint": (cx, cy), "dimtype": 9,
        "text_midpoint": (cx + radius * 0.75 * ux, cy + radius * 0.75 * uy + 2),
        "chord_point": chord, "override_center": centre_override, "jog_point": jog_to, "color": colour})


def arc_and_radius_dimensions():
    """An arc with an arc length dimension (ARC_DIMENSION) as ezdxf draws
    its block, and a circle with two jogged radius dimensions
    (LARGE_RADIAL_DIMENSION)."""
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    msp.add_arc((50, 50), 30, 20, 120)

    def on(radius, degrees):
        return 50 + radius * math.cos(math.radians(degrees)), 50 + radius * math.sin(math.radians(degrees))

    msp.add_arc_dim_3p(base=on(45, 70), center=(50, 50), p1=on(30, 20), p2=on(30, 120),
                       dxfattribs={"color": 1}).render()
    msp.add_circle((150, 50), 35)
    jogged_radius(doc, (150, 50), 35, math.radians(30), 3)
    jogged_radius(doc, (150, 50), 35, math.radians(200), 5)
    return doc


def drawings():
    """Every drawing by name; one edited after ezdxf writes it as
    (document, the edit of its text)."""
    return {
        "author_hatch_spline_edge": hatch_spline_edge(),
        "author_ellipse_without_marker": (ellipse_without_marker(), fix_ellipse_without_marker),
        "author_wide_polyline_ocs": wide_polyline_ocs(),
        "author_mtext_frame": mtext_frame(),
        "author_mtext_paragraphs": mtext_paragraphs(),
        "author_mtext_columns": mtext_columns(),
        "author_minsert_attributes": minsert_attributes(),
        "author_gradients": gradients(),
        "author_text_faces": text_faces(),
        "author_damaged_table": (damaged_base(), fix_table_records_outside),
        "author_damaged_sections": (damaged_base(), fix_sections_out_of_order),
        "author_mtext_turned_over": mtext_turned_over(),
        "author_mtext_embedded_direction": (mtext_embedded_direction(), fix_embedded_direction),
        "author_mtext_linked_columns": (mtext_linked_columns(), fix_linked_widths),
        "author_construction_lines": construction_lines(),
        "author_mesh_and_multileader": mesh_and_multileader(),
        "author_arc_and_radius_dimensions": arc_and_radius_dimensions(),
    }


def save(name, folder):
    """Writes the named drawing into folder; returns its path."""
    from pathlib import Path

    doc = drawings()[name]
    doc, fix = doc if isinstance(doc, tuple) else (doc, None)
    path = Path(folder) / (name + ".dxf")
    doc.saveas(str(path))
    if fix:
        path.write_text(fix(path.read_text(encoding="utf-8")), encoding="utf-8")
    return path
