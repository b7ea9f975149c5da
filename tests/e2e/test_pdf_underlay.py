"""A page of a PDF file placed as an underlay: -PDFATTACH asks for the file,
the page, the corner, the scale factor and the rotation; the drawing keeps the
PDFDEFINITION and PDFUNDERLAY that other programs read, and the view shows
the page's ink beneath the drawing where the page was placed."""

# CTest COST 80

import ezdxf
import pytest

from test_drawing_look import Scale, pixels_of, box_of, settle
from test_shipped_commands import batch, write_script

# The page: 2 by 1 inches, a red square of half an inch a quarter inch in from
# its lower left corner.
PAGE = (144, 72)
INK = (18, 18, 36, 36)


def write_pdf(path, page=PAGE, ink=INK):
    """A one-page PDF, written by hand."""
    content = b"1 0 0 rg %d %d %d %d re f\n" % ink
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R /Resources << >> >>" % page,
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))
    return path


def underlays(path):
    doc = ezdxf.readfile(path)
    return doc, list(doc.modelspace().query("PDFUNDERLAY"))


def test_pdfattach_places_a_page_that_is_saved_as_underlay_and_definition(orlix):
    pdf = write_pdf(orlix.work / "site plan.pdf")
    missing = orlix.work / "nowhere.pdf"
    broken = orlix.work / "notes.pdf"
    broken.write_text("not a PDF\n")
    saved = orlix.work / "with-underlay.dxf"
    script = write_script(orlix, "pdf.scr", [
        "-PDFATTACH", str(missing),
        "-PDFATTACH", str(broken), "1",
        "-PDFATTACH", str(pdf), "2",
        "-PDFATTACH", str(pdf), "1", "10,20", "2", "30",
        "_SAVEAS", str(saved), "_EXIT"])
    out = batch(orlix, script)
    assert "Cannot find %s." % missing in out, out
    assert '"%s" cannot be read as a PDF file.' % broken in out, out
    assert '"%s" has no page 2.' % pdf in out, out
    doc, found = underlays(saved)
    assert len(found) == 1, [e.dxftype() for e in doc.modelspace()]
    underlay = found[0]
    assert tuple(underlay.dxf.insert)[:2] == (10.0, 20.0)
    assert abs(underlay.dxf.scale_x - 2.0) < 1e-9 and abs(underlay.dxf.scale_y - 2.0) < 1e-9
    assert abs(underlay.dxf.rotation - 30.0) < 1e-9
    definition = doc.entitydb.get(underlay.dxf.underlay_def_handle)
    assert definition is not None and definition.dxftype() == "PDFDEFINITION"
    assert definition.dxf.filename == str(pdf) and definition.dxf.name == "1"
    # Kept where the format keeps PDF definitions; the refused files left none.
    definitions = doc.rootdict["ACAD_PDFDEFINITIONS"]
    assert [handle.dxf.handle for _, handle in definitions.items()] == [definition.dxf.handle]


def test_an_underlay_from_another_program_survives_open_and_save(orlix):
    pdf = write_pdf(orlix.work / "plan.pdf")
    doc = ezdxf.new()
    definition = doc.add_underlay_def(str(pdf), fmt="pdf", name="1")
    doc.modelspace().add_underlay(definition, insert=(5, 6, 0), scale=(3, 3, 3))
    source = orlix.work / "from-ezdxf.dxf"
    doc.saveas(str(source))
    saved = orlix.work / "saved.dxf"
    batch(orlix, write_script(orlix, "save.scr", ["_SAVEAS", str(saved), "_EXIT"]), source)
    doc, found = underlays(saved)
    assert len(found) == 1
    assert tuple(found[0].dxf.insert)[:2] == (5.0, 6.0) and abs(found[0].dxf.scale_x - 3.0) < 1e-9
    kept = doc.entitydb.get(found[0].dxf.underlay_def_handle)
    assert kept is not None and kept.dxf.filename == str(pdf) and kept.dxf.name == "1"


# Where the page goes: its corner and scale, and the window the view shows.
CORNER = (100.0, 50.0)
FACTOR = 10.0
WINDOW = ((95, 45), (125, 65))


def ezdxf_drawing(orlix, pdf):
    doc = ezdxf.new()
    definition = doc.add_underlay_def(str(pdf), fmt="pdf", name="1")
    doc.modelspace().add_underlay(definition, insert=(CORNER[0], CORNER[1], 0), scale=(FACTOR, FACTOR, FACTOR))
    path = orlix.work / "underlay.dxf"
    doc.saveas(str(path))
    return path


@pytest.mark.parametrize("placed_by", ["typed", "ezdxf"])
def test_the_view_shows_the_pages_ink_where_the_page_was_placed(orlix, placed_by):
    pdf = write_pdf(orlix.work / "page.pdf")
    if placed_by == "ezdxf":
        orlix.start(ezdxf_drawing(orlix, pdf))
    else:
        orlix.start()
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    if placed_by == "typed":
        for line in ("-PDFATTACH", str(pdf), "1", "%g,%g" % CORNER, "%g" % FACTOR, "0"):
            orlix.command(line)
    before = settle(orlix, rect)
    (x0, y0), (x1, y1) = WINDOW
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_change(before, rect)
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    scale = Scale(rect, WINDOW)
    # The ink's square in drawing units: points are 1/72 inch, an inch a unit
    # at scale 1.
    left, bottom, width, height = (value / 72.0 * FACTOR for value in INK)
    expected = scale.box(CORNER[0] + left, CORNER[1] + bottom,
                         CORNER[0] + left + width, CORNER[1] + bottom + height)

    def ink_in_place(shot):
        red = pixels_of(shot, rect, "red", step=2)
        return red and all(abs(a - b) <= 3 for a, b in zip(box_of(red), expected))
    # The picture of the new window, wherever the view's pictures in between
    # showed the ink.
    orlix.wait_shot(ink_in_place, "the view to show the page's ink at %s" % (expected,))
    shot = settle(orlix, rect)
    orlix.save_screenshot("underlay.png")
    red = pixels_of(shot, rect, "red")
    found = box_of(red)
    assert all(abs(a - b) <= 3 for a, b in zip(found, expected)), (found, expected)
    # The square is filled: nearly every pixel of it is red.
    side_x, side_y = expected[2] - expected[0], expected[3] - expected[1]
    assert len(red) >= 0.8 * side_x * side_y, (len(red), side_x, side_y)
    assert orlix.running()
