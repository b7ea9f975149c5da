"""PDF underlays clipped, framed and placed on sheets: PDFCLIP gives a picked
underlay a rectangular or polygonal boundary (in the underlay's own units,
whatever its corner, scale and rotation), switches it off and on, and
deletes it; PDFFRAME hides the frames or keeps them off paper, and the
drawing keeps it; PDFATTACH on a sheet places the page on the sheet. The
saved files are read with ezdxf; the views are judged by their pixels."""

# CTest COST 85

import ezdxf

from test_drawing_look import Scale, box_of, pixels_of, settle
from test_pdf_underlay import CORNER, FACTOR, INK, WINDOW, write_pdf
from test_shipped_commands import batch, write_script


def underlay_of(path, layout=None):
    doc = ezdxf.readfile(str(path))
    space = doc.layout(layout) if layout else doc.modelspace()
    (underlay,) = space.query("PDFUNDERLAY")
    return doc, underlay


def boundary(underlay):
    return [tuple(round(c, 6) for c in point[:2]) for point in underlay.boundary_path]


def frame_variable(doc):
    variables = doc.rootdict.get("AcDbVariableDictionary")
    entry = variables.get("PDFFRAME") if variables is not None else None
    return None if entry is None else entry.dxf.value


def test_pdfclip_boundaries_and_pdfframe_are_saved_as_other_programs_read_them(orlix):
    pdf = write_pdf(orlix.work / "plan.pdf")
    saves = {name: orlix.work / ("%s.dxf" % name)
             for name in ("rectangle", "off", "on", "polygon", "deleted", "framed")}
    out = batch(orlix, write_script(orlix, "clip.scr", [
        # At 10,20, twice the size, turned a quarter: the corners picked in
        # the drawing are kept in the page's own units.
        "-PDFATTACH", str(pdf), "1", "10,20", "2", "90",
        # The last object picked, and Enter to end the picking.
        "PDFCLIP", "_L", "", "_N", "_R", "9,21", "8,22", "_SAVEAS", str(saves["rectangle"]),
        "PDFCLIP", "_L", "", "_OFF", "_SAVEAS", str(saves["off"]),
        "PDFCLIP", "_L", "", "_ON", "_SAVEAS", str(saves["on"]),
        # A new boundary replaces the old one when the user agrees.
        "PDFCLIP", "_L", "", "", "_Y", "_P", "10,20", "10,21", "9,21", "9,20", "", "_SAVEAS", str(saves["polygon"]),
        "PDFCLIP", "_L", "", "_D", "PDFCLIP", "_L", "", "_ON",
        "PDFFRAME", "2", "_SAVEAS", str(saves["deleted"]),
        "PDFFRAME", "0", "PDFFRAME", "7", "_SAVEAS", str(saves["framed"]), "_EXIT"]))
    _, underlay = underlay_of(saves["rectangle"])
    assert boundary(underlay) == [(0.5, 0.5), (1.0, 1.0)]
    assert underlay.clipping
    _, underlay = underlay_of(saves["off"])
    assert not underlay.clipping and boundary(underlay) == [(0.5, 0.5), (1.0, 1.0)]
    _, underlay = underlay_of(saves["on"])
    assert underlay.clipping
    _, underlay = underlay_of(saves["polygon"])
    assert underlay.clipping and boundary(underlay) == [(0.0, 0.0), (0.5, 0.0), (0.5, 0.5), (0.0, 0.5)]
    doc, underlay = underlay_of(saves["deleted"])
    assert not underlay.clipping and boundary(underlay) == []
    assert "The PDF underlay has no clip boundary." in out, out
    assert frame_variable(doc) == "2"
    doc, _ = underlay_of(saves["framed"])
    # 7 is no frame setting: refused, 0 kept.
    assert frame_variable(doc) == "0"
    assert doc.audit().has_errors is False


def test_an_underlay_attached_on_a_sheet_is_saved_there_and_a_clipped_one_from_ezdxf_keeps_its_boundary(orlix):
    pdf = write_pdf(orlix.work / "plan.pdf")
    doc = ezdxf.new("R2010")
    definition = doc.add_underlay_def(str(pdf), fmt="pdf", name="1")
    clipped = doc.modelspace().add_underlay(definition, insert=(0, 0, 0), scale=(1, 1, 1))
    clipped.set_boundary_path([(0.25, 0.25), (0.75, 0.5)])
    source = orlix.work / "clipped.dxf"
    doc.saveas(str(source))
    saved = orlix.work / "sheet.dxf"
    batch(orlix, write_script(orlix, "sheet.scr", [
        "CTAB", "Layout1", "-PDFATTACH", str(pdf), "1", "3,4", "1", "0",
        "_SAVEAS", str(saved), "_EXIT"]), source)
    doc, kept = underlay_of(saved)
    assert kept.clipping and boundary(kept) == [(0.25, 0.25), (0.75, 0.5)]
    _, placed = underlay_of(saved, "Layout1")
    assert tuple(placed.dxf.insert)[:2] == (3.0, 4.0)
    assert doc.entitydb.get(placed.dxf.underlay_def_handle).dxf.filename == str(pdf)


def red_box(orlix, rect, expected, what):
    def seen(shot):
        red = pixels_of(shot, rect, "red", step=2)
        return red and all(abs(a - b) <= 3 for a, b in zip(box_of(red), expected))
    orlix.wait_shot(seen, "%s at %s" % (what, expected))


def placed_page(orlix, pdf):
    """Attaches the page at CORNER, ten times its size, where the user works and zooms to
    WINDOW; waits for the page's whole ink. The view, its scale and the
    ink's box in drawing units."""
    rect, _ = orlix.view()
    for line in ("-PDFATTACH", str(pdf), "1", "%g,%g" % CORNER, "%g" % FACTOR, "0"):
        orlix.command(line)
    before = settle(orlix, rect)
    (x0, y0), (x1, y1) = WINDOW
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_change(before, rect)
    settle(orlix, rect)
    scale = Scale(rect, WINDOW)
    left, bottom, width, height = (value / 72.0 * FACTOR for value in INK)
    ink = (CORNER[0] + left, CORNER[1] + bottom, CORNER[0] + left + width, CORNER[1] + bottom + height)
    red_box(orlix, rect, scale.box(*ink), "the page's whole ink")
    return rect, scale, ink


def test_a_page_attached_on_a_sheet_shows_on_the_sheet(orlix):
    pdf = write_pdf(orlix.work / "page.pdf")
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.command("CTAB")
    orlix.command("Layout1")
    orlix.wait_idle()
    placed_page(orlix, pdf)
    assert orlix.running()


def test_a_clip_boundary_cuts_the_page_shown_and_pdfframe_0_hides_the_frame(orlix):
    pdf = write_pdf(orlix.work / "page.pdf")
    orlix.start()
    orlix.focus(orlix.main_window)
    rect, scale, ink = placed_page(orlix, pdf)
    # A boundary round the left half of the ink: only that half shows.
    middle = (ink[0] + ink[2]) / 2
    for line in ("PDFCLIP", "_L", "", "_N", "_R", "%g,%g" % (CORNER[0], CORNER[1]),
                 "%g,%g" % (middle, CORNER[1] + 10)):
        orlix.command(line)
    settle(orlix, rect)
    red_box(orlix, rect, scale.box(ink[0], ink[1], middle, ink[3]), "the ink cut at the boundary")

    # The frame runs along the boundary's right edge, through the ink's
    # middle: a column of the frame's colour there while PDFFRAME is 1.
    column = int(round(scale.x(middle)))
    rows = range(int(scale.y(CORNER[1] + 9)), int(scale.y(CORNER[1] + 8)))

    def framed(shot):
        return sum(1 for y in rows if max(shot.pixel(x, y)[1] for x in (column - 1, column, column + 1)) > 150) \
            >= 0.8 * len(rows)
    settle(orlix, rect)
    orlix.wait_shot(framed, "the clip frame drawn at x=%d" % column)
    orlix.command("PDFFRAME")
    orlix.command("0")
    settle(orlix, rect)
    orlix.wait_shot(lambda shot: not framed(shot), "the frame to go with PDFFRAME 0")
    # The page itself stays.
    red_box(orlix, rect, scale.box(ink[0], ink[1], middle, ink[3]), "the cut ink without a frame")
    assert orlix.running()
