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
