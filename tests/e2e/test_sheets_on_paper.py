"""Printing and sheets as users expect them: a PDF plot draws the sheet as
lines, curves, fills and texts (no picture of the page), a page set up
across on upright paper prints across, a viewport cut at a circle shows the
model within the circle (on the screen, in the preview and on paper), and
zooming and panning
while working through a viewport change that viewport's view, which the
drawing keeps. The drawings are written here with ezdxf; PDFs are judged by
poppler (pdfimages, pdftotext, pdfinfo, pdftoppm), the screen by its
pixels, saved drawings by ezdxf."""

import re
import subprocess

import ezdxf
import numpy as np
import pytest
from PIL import Image

from orlix_e2e import start_served
from test_automation_selection import open_drawing
from test_plot_look import open_sheet_menu, preview_of
from test_sheet_model_mode import sheet_with_viewport
from test_sheet_viewport_clicks import open_sheet


def run(*command):
    return subprocess.run(list(map(str, command)), capture_output=True, text=True, check=True).stdout


def page_images(pdf):
    """The images of the PDF as pdfimages lists them: (width, height)."""
    lines = run("pdfimages", "-list", pdf).splitlines()[2:]
    return [(int(line.split()[3]), int(line.split()[4])) for line in lines if line.strip()]


def page_size_points(pdf):
    match = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", run("pdfinfo", pdf))
    assert match, "pdfinfo gives no page size"
    return float(match.group(1)), float(match.group(2))


def rendered(orlix, pdf, name):
    """The PDF's first page at 10 pixels a millimetre, in colour."""
    run("pdftoppm", "-r", "254", "-png", "-singlefile", pdf, orlix.work / name)
    return np.asarray(Image.open(orlix.work / (name + ".png")).convert("RGB")).astype(int)


def plot_layout(orlix, doc, name):
    """The drawing's Layout1 plotted by automation to a PDF file."""
    path = orlix.work / (name + ".dxf")
    doc.saveas(str(path))
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    out = orlix.work / (name + ".pdf")
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    return out


def red(colour):
    r, g, b = colour[:3]
    return r > 150 and g < 110 and b < 110


# --- the PDF draws vectors ------------------------------------------------------


def test_printing_the_sample_details_sheet_writes_its_lines_and_texts_as_vectors(orlix):
    path, _, _ = open_sheet_menu(orlix, "Details")
    orlix.command("PRINT")
    orlix.key_in_window(r"^Print$", "Return")
    pdf = path.parent / "sample-Details.pdf"
    orlix.wait_file(pdf)
    orlix.wait_no_window(r"^Print$")
    # No picture of the page: the sheet is drawn, not photographed.
    assert page_images(pdf) == [], "the PDF holds pictures %r" % page_images(pdf)
    assert "Details" in run("pdftotext", pdf, "-"), "the PDF lacks the sheet's title"
    width, height = page_size_points(pdf)
    assert abs(width - 420 / 25.4 * 72) < 2 and abs(height - 297 / 25.4 * 72) < 2, (width, height)
    # The sheet's frame, a polyline from the sheet's origin (7.5 mm in from
    # the paper's left edge, past the margin), is drawn black all along
    # where a picture's lines come out grey, and the title is inked.
    page = rendered(orlix, pdf, "details")
    frame = page[1000:2000, 65:86].min(axis=2).min(axis=1)
    assert frame.max() < 60, "the frame's left side is %d at its palest" % frame.max()
    # The title, 8 units high at 20,20 on the sheet: 27.5 mm in, 257 mm down.
    title = page[2450:2570, 260:700].min(axis=2)
    assert (title < 60).sum() > 500, "the sheet's title is not inked"


# --- a page across on upright paper ---------------------------------------------


def turned_a4():
    """Upright A4 whose plot is turned a quarter: the sheet is across, with a
    line along it and a filled square in its right third."""
    doc = ezdxf.new("R2010")
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(210, 297), margins=(0, 0, 0, 0), units="mm", rotation=1)
    sheet.add_line((5, 100), (290, 100), dxfattribs={"color": 7})
    hatch = sheet.add_hatch(color=7)
    hatch.paths.add_polyline_path([(255, 150), (285, 150), (285, 180), (255, 180)], is_closed=True)
    return doc


def test_a_page_set_up_across_on_upright_a4_previews_and_prints_across_and_whole(orlix):
    dialog, shot, page = preview_of(orlix, turned_a4(), "turned-a4.dxf")
    x0, y0, x1, y1 = page
    assert x1 - x0 > y1 - y0, "the preview shows the page upright: %r" % (page,)
    square = [(x, y) for x, y, colour in shot.region(x0 + (x1 - x0) * 260 // 297, y0 + (y1 - y0) * 35 // 210,
                                                        x0 + (x1 - x0) * 280 // 297, y0 + (y1 - y0) * 55 // 210)
              if max(colour) < 100]
    assert square, "the preview cuts off the square in the sheet's right third"
    orlix.stop()

    pdf = plot_layout(orlix, turned_a4(), "turned")
    width, height = page_size_points(pdf)
    assert width > height, "the PDF's page is upright: %g by %g points" % (width, height)
    page = rendered(orlix, pdf, "turned")
    assert page.shape[1] > page.shape[0]
    # The square's middle, 270 mm across and 45 mm down the page.
    assert page[450, 2700].max() < 100, "the PDF cuts off the square in the sheet's right third"


# --- a viewport cut at a circle -------------------------------------------------


def circle_cut_viewport(outline=lambda sheet: sheet.add_circle((150, 100), 25)):
    """A sheet of A4 across without margins whose viewport, 60 units square
    round 150,100, is cut at an outline round its middle (a circle of radius
    25 unless another is given); the model it shows is red everywhere."""
    doc = ezdxf.new("R2010")
    hatch = doc.modelspace().add_hatch(color=1)
    hatch.paths.add_polyline_path([(-200, -200), (300, -200), (300, 300), (-200, 300)], is_closed=True)
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(0, 0, 0, 0), units="mm")
    boundary = outline(sheet)
    viewport = sheet.add_viewport(center=(150, 100), size=(60, 60), view_center_point=(50, 50), view_height=120)
    viewport.dxf.flags = viewport.dxf.flags | 0x10000
    viewport.dxf.clipping_boundary_handle = boundary.dxf.handle
    return doc


# Sheet points along the diagonal from the middle: inside the circle, and
# inside the viewport's rectangle but outside the circle.
INSIDE = [(150, 100), (150 + 21 * 0.7071, 100 + 21 * 0.7071), (128, 100)]
OUTSIDE = [(150 + 29 * 0.7071, 100 + 29 * 0.7071), (177, 73), (124, 126)]


def test_a_viewport_cut_at_a_circle_shows_the_model_within_it_on_screen_preview_and_paper(orlix):
    at = open_sheet(orlix, circle_cut_viewport())
    shot = orlix.grab()
    orlix.save_screenshot("screen.png")
    for point in INSIDE:
        assert red(shot.pixel(*at(*point))), "the screen shows no model at %r" % (point,)
    for point in OUTSIDE:
        assert not red(shot.pixel(*at(*point))), "the screen shows the model outside the circle at %r" % (point,)
    orlix.stop()

    # The preview: the model's red is a disc (the circle's), not the
    # viewport's square, whose corners it would fill.
    dialog, shot, page = preview_of(orlix, circle_cut_viewport(), "cut-preview.dxf")
    x0, y0, x1, y1 = page
    reds = [(x, y) for x, y, colour in shot.region(x0, y0, x1, y1) if red(colour)]
    assert reds, "the preview shows no model"
    xs, ys = [x for x, _ in reds], [y for _, y in reds]
    across, down = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    assert abs(across - down) <= 2, "the model shows %d by %d pixels in the preview" % (across, down)
    share = len(reds) / float(across * down)
    assert abs(share - 0.785) < 0.06, "the model fills %.2f of its box in the preview, not a disc's" % share
    orlix.stop()

    pdf = plot_layout(orlix, circle_cut_viewport(), "cut")
    assert page_images(pdf) == [], "the PDF holds pictures"
    page = rendered(orlix, pdf, "cut")
    for x, y in INSIDE:
        assert red(page[int((210 - y) * 10), int(x * 10)]), "the PDF shows no model at %r" % ((x, y),)
    for x, y in OUTSIDE:
        assert tuple(page[int((210 - y) * 10), int(x * 10)]) == (255, 255, 255), \
            "the PDF shows ink outside the circle at %r" % ((x, y),)


@pytest.mark.parametrize("kind, outline, inside, outside", [
    # A diamond whose upper right side bulges out (by 7.9 at its middle,
    # 164,114).
    ("polyline", lambda sheet: sheet.add_lwpolyline(
        [(122, 100, 0), (150, 72, 0), (178, 100, 0.4), (150, 128, 0)], format="xyb", close=True),
     [(150, 100), (135, 100), (168, 118)], [(172, 122), (130, 122), (125, 75)]),
    ("ellipse", lambda sheet: sheet.add_ellipse((150, 100), major_axis=(28, 0), ratio=0.5),
     [(150, 100), (172, 100), (150, 110)], [(150, 120), (172, 113), (126, 80)]),
], ids=["polyline", "ellipse"])
def test_a_viewport_cut_at_a_polyline_or_an_ellipse_prints_the_model_within_it(orlix, kind, outline, inside, outside):
    pdf = plot_layout(orlix, circle_cut_viewport(outline), "cut-" + kind)
    page = rendered(orlix, pdf, "cut-" + kind)
    for x, y in inside:
        assert red(page[int((210 - y) * 10), int(x * 10)]), "the PDF shows no model at %r" % ((x, y),)
    for x, y in outside:
        assert tuple(page[int((210 - y) * 10), int(x * 10)]) == (255, 255, 255), \
            "the PDF shows ink outside the %s at %r" % (kind, (x, y))


# --- zoom and pan through a viewport ----------------------------------------------


def viewports_of(path):
    """The sheet's viewports but its overall one: (centre, view centre, view height)."""
    sheet = ezdxf.readfile(str(path)).layout("Layout1")
    return [(tuple(v.dxf.center)[:2], tuple(v.dxf.view_center_point)[:2], v.dxf.view_height)
            for v in sheet.query("VIEWPORT") if v.dxf.id != 1]


def test_zoom_and_pan_through_a_viewport_change_its_view_and_the_sheet_stays(orlix):
    doc = sheet_with_viewport()
    # A red mark of the sheet, outside the viewport, to see whether the sheet moves.
    mark = doc.layout("Layout1").add_hatch(color=1)
    mark.paths.add_polyline_path([(180, 120), (190, 120), (190, 130), (180, 130)], is_closed=True)
    at = open_sheet(orlix, doc)
    assert red(orlix.grab().pixel(*at(185, 125))), "the sheet's mark is not where it is drawn"
    orlix.command("MODELMODE")
    orlix.wait_idle()

    # The wheel over the viewport's middle zooms the model in about the
    # model point there (50,50); the sheet stays.
    orlix.wheel(*at(130, 100), 3)
    orlix.wait_idle()
    assert red(orlix.grab().pixel(*at(185, 125))), "the wheel moved the sheet"
    (centre, view_centre, height), = viewports_of(orlix.save_as("wheeled.dxf"))
    assert height < 120 * 0.85, "the viewport's view height is still %g" % height
    assert abs(view_centre[0] - 50) < 1 and abs(view_centre[1] - 50) < 1, view_centre
    assert centre == (130, 100)

    # ZOOM with a scale and PAN by two model points change it further.
    orlix.command("ZOOM")
    orlix.command("2X")
    orlix.wait_idle()
    orlix.command("-PAN")
    orlix.command("0,0")
    orlix.command("10,5")
    orlix.wait_idle()
    assert red(orlix.grab().pixel(*at(185, 125))), "ZOOM or PAN moved the sheet"
    # ZOOM Center takes the model's point and height; ZOOM Previous goes
    # back to the viewport's view before it.
    orlix.command("ZOOM")
    orlix.command("C")
    orlix.command("20,30")
    orlix.command("40")
    orlix.wait_idle()
    (_, centred, centred_height), = viewports_of(orlix.save_as("centred.dxf"))
    assert centred == (20, 30) and centred_height == 40, (centred, centred_height)
    orlix.command("ZOOM")
    orlix.command("P")
    orlix.wait_idle()
    assert red(orlix.grab().pixel(*at(185, 125))), "ZOOM moved the sheet"
    (_, panned_centre, zoomed), = viewports_of(orlix.save_as("previous.dxf"))
    assert abs(zoomed - height / 2) < 1e-6 * height, (zoomed, height)
    assert abs(panned_centre[0] - (view_centre[0] - 10)) < 1e-6, (panned_centre, view_centre)
    assert abs(panned_centre[1] - (view_centre[1] - 5)) < 1e-6, (panned_centre, view_centre)

    # Back on the paper the wheel moves the sheet, and the viewport keeps
    # its view.
    orlix.command("SHEETMODE")
    orlix.wait_idle()
    orlix.wheel(*at(130, 100), -3)
    orlix.wait_idle()
    assert not red(orlix.grab().pixel(*at(185, 125))), "the wheel on the paper did not move the sheet"
    (_, kept_centre, kept), = viewports_of(orlix.save_as("on-paper.dxf"))
    assert (kept_centre, kept) == (panned_centre, zoomed)
