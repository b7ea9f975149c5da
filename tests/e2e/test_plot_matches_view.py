"""The plot preview and the PDF plot of a sheet draw what the view draws of
it: the sample's "Plan A3" sheet on screen (zoomed to its paper), in the
preview window, and in the PDF file the print writes (read by poppler's
pdftoppm) are reduced to ink masks on one frame, the paper's, and scored
as tests/look scores pictures: F1 of the ink within two pixels. Paper
shows what paper should: line weights at their widths, no layer set not to
plot; and a sheet's first viewport covers the paper the plot prints."""

import subprocess
import sys
from pathlib import Path

import ezdxf
import numpy as np
from PIL import Image

from orlix_e2e import ScenarioError
from test_plot_look import open_sheet_menu

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "look"))
from ink_masks import f1, ink, reduced  # noqa: E402
from score_sheets import without_band  # noqa: E402

SHEET = "Plan A3"
# On the frame the view's crop gives (about 1.2 pixels a millimetre) the
# preview and the PDF score 1.000 against the view. With the sheet's title
# left out the PDF's page scores 0.91 and the preview's 0.13; with the
# drawing moved by 3 mm 0.10 and 0.76; a blank page 0 (within 2 mm, two
# pixels here, a picture still scores 1). The rest allows for the rounding
# of a picture drawn at screen size and one drawn at 10 pixels a millimetre.
LEAST = 0.95


def picture(shot, box):
    """The RGB pixels of a box (left, top, right, bottom) of a screenshot."""
    left, top, right, bottom = box
    rows = [shot.data[(y * shot.width + left) * 4:(y * shot.width + right) * 4] for y in range(top, bottom)]
    pixels = np.frombuffer(b"".join(rows), dtype=np.uint8).reshape(bottom - top, right - left, 4)
    return pixels[:, :, [2, 1, 0]]


def page_of(shot, rect):
    """The preview's page in a window's box (left, top, right, bottom):
    the white area whose extent is the largest, less lines of white a
    pixel or two wide (the edges of the window's frames); the page's content
    may cut its white into parts, but its margins hold them together round
    the edges. None before the page is shown."""
    from scipy import ndimage

    left, top = rect[0], rect[1]
    white = ndimage.binary_opening(picture(shot, rect).min(axis=2) >= 250, structure=np.ones((5, 5)))
    labels, count = ndimage.label(white)
    if not count:
        return None
    boxes = ndimage.find_objects(labels)
    rows, columns = max(boxes, key=lambda box: (box[0].stop - box[0].start) * (box[1].stop - box[1].start))
    if rows.stop - rows.start < 50 or columns.stop - columns.start < 50:
        return None
    return left + columns.start, top + rows.start, left + columns.stop, top + rows.stop


def paper_box(layout):
    """The paper's corners on the sheet: the plot origin, the lower left
    corner of the printable area moved by the plot's offset, is the sheet's
    origin."""
    dxf = layout.dxf_layout.dxf
    unit = 25.4 if dxf.plot_paper_units == 0 else 1.0
    left = -(dxf.left_margin + dxf.plot_origin_x_offset) / unit
    bottom = -(dxf.bottom_margin + dxf.plot_origin_y_offset) / unit
    return left, bottom, left + dxf.paper_width / unit, bottom + dxf.paper_height / unit


def printable_share(layout):
    """The printable area's box as shares of the page: left top right
    bottom, the page's top edge at 0."""
    dxf = layout.dxf_layout.dxf
    width, height = dxf.paper_width, dxf.paper_height
    return (dxf.left_margin / width, dxf.top_margin / height,
            1 - dxf.right_margin / width, 1 - dxf.bottom_margin / height)


def preview_and_plot(orlix, view, pdf):
    """PREVIEW of the current sheet, then its Print button (Ctrl+P), whose
    dialog offers the PDF file named: the view's mask and the masks of the
    preview's page and of the PDF page (read by pdftoppm at the plot's 10
    pixels a millimetre), all on one frame no larger than any of them (each
    kept as a picture), and the preview's page on the screen."""
    orlix.command("PREVIEW")
    preview_window = orlix.wait_window("Print Preview")
    px, py, pw, ph = orlix.geometry(preview_window)
    rect = (px, py, px + pw, py + ph)

    def shown(shot):
        page = page_of(shot, rect)
        return page is not None and ink(picture(shot, page)).any()

    orlix.wait_shot(shown, "the preview to show its page with something on it")
    orlix.wait_idle()
    shot = orlix.grab()
    orlix.save_screenshot("preview.png")
    page = page_of(shot, rect)
    previewed = ink(picture(shot, page))

    orlix.focus(preview_window)
    orlix.key("ctrl+p")
    orlix.wait_gone(preview_window)
    # A Return lost all the same is given again.
    orlix.key_in_window(r"^Print$", "Return")
    try:
        orlix.wait_no_window(r"^Print$", timeout=20)
    except ScenarioError:
        orlix.key("Return")
    orlix.wait_file(pdf)
    orlix.wait_no_window(r"^Print$")
    subprocess.run(["pdftoppm", "-r", "254", "-png", "-singlefile", str(pdf), str(orlix.work / "page")],
                   check=True)
    plotted = ink(np.asarray(Image.open(orlix.work / "page.png").convert("RGB")))

    height = min(mask.shape[0] for mask in (view, previewed, plotted))
    width = min(mask.shape[1] for mask in (view, previewed, plotted))
    view, previewed, plotted = (reduced(mask, height, width) for mask in (view, previewed, plotted))
    Image.fromarray(np.where(view, 0, 255).astype(np.uint8)).save(orlix.out / "view-mask.png")
    Image.fromarray(np.where(previewed, 0, 255).astype(np.uint8)).save(orlix.out / "preview-mask.png")
    Image.fromarray(np.where(plotted, 0, 255).astype(np.uint8)).save(orlix.out / "pdf-mask.png")
    return view, previewed, plotted, page


def test_the_preview_and_the_pdf_plot_of_the_sample_sheet_draw_what_the_view_draws(orlix):
    path, _, _ = open_sheet_menu(orlix, SHEET)
    layout = ezdxf.readfile(str(path)).layouts.get(SHEET)
    x0, y0, x1, y1 = paper_box(layout)
    across, down = x1 - x0, y1 - y0
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_idle()
    (left, top, right, bottom), background = orlix.view()
    # Cross-hairs follow the pointer: it rests on the window's title.
    wx, wy, ww, _ = orlix.geometry(orlix.main_window)
    orlix.move(wx + ww // 2, max(0, wy - 10))
    orlix.wait_idle()
    # The zoom window fills the view one way, round its middle.
    scale = min((right - left) / across, (bottom - top) / down)
    cx, cy = (left + right) / 2.0, (top + bottom) / 2.0
    paper = (int(round(cx - across * scale / 2)), int(round(cy - down * scale / 2)),
             int(round(cx + across * scale / 2)), int(round(cy + down * scale / 2)))
    view = ink(picture(orlix.grab(), paper), background)
    orlix.save_screenshot("view.png")

    view, previewed, plotted, page = preview_and_plot(orlix, view, path.parent / ("sample-%s.pdf" % SHEET))
    assert abs((page[2] - page[0]) / (page[3] - page[1]) - across / down) < 0.02, \
        "the preview's page is %r, not the sheet's paper" % (page,)
    assert view.any(), "the view shows nothing of the sheet"
    # The preview outlines the printable area, which the view does not
    # show, and frames its page, whose edge its crop leaves out: neither
    # mask counts a band along the outline and along the paper's edge.
    box = printable_share(layout)

    def inside(mask):
        return without_band(without_band(mask, box), (0, 0, 1, 1))

    scores = {"preview": f1(inside(previewed), inside(view)), "PDF": f1(plotted, view)}
    print("scores against the view: %r" % scores)
    for name, value in scores.items():
        assert value >= LEAST, "the %s draws the sheet otherwise than the view: %.3f" % (name, value)


def plotted_page(orlix, doc, name):
    """The drawing's Layout1 plotted by automation to a PDF file, and its
    page as poppler reads it at the plot's 10 pixels a millimetre, in grey."""
    from test_sheets_on_paper import plot_layout

    out = plot_layout(orlix, doc, name)
    subprocess.run(["pdftoppm", "-r", "254", "-gray", "-singlefile", str(out), str(orlix.work / name)], check=True)
    return np.asarray(Image.open(orlix.work / (name + ".pgm")))


def test_the_pdf_plot_draws_line_weights_at_their_widths_on_the_paper(orlix):
    """A sheet whose page set-up prints line weights: the PDF plot draws a
    line of 2.11 mm as 2.11 mm of ink across, and one of 0.5 mm as 0.5 mm,
    at the plot's 10 pixels a millimetre (a screen's pixels would make them
    0.8 and 0.2 mm)."""
    doc = ezdxf.new("R2018")
    sheet = doc.layout("Layout1")
    # Top, right, bottom, left: the sheet's origin 20 mm from the paper's
    # left edge and 10 mm from its bottom.
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 20), units="mm")
    # Print line weights (flag 128); the drawing does not show them on
    # screen (LWDISPLAY 0).
    sheet.dxf_layout.dxf.plot_layout_flags |= 128
    doc.header["$LWDISPLAY"] = 0
    weights = {50: 60.0, 211: 120.0}  # hundredths of a millimetre: the line's height on the sheet
    for weight, y in weights.items():
        sheet.add_line((20, y), (200, y), dxfattribs={"lineweight": weight})
    page = plotted_page(orlix, doc, "weights")
    assert abs(page.shape[1] - 2970) < 5 and abs(page.shape[0] - 2100) < 5, "the page is %r" % (page.shape,)
    column = page[:, (20 + 110) * 10] < 128
    for weight, y in weights.items():
        row = int(round((210 - 10 - y) * 10))
        near = column[row - 40:row + 40]
        assert near.any(), "the line of %d is not on the page" % weight
        across = int(near.sum())
        assert abs(across - weight / 10.0) <= 3, "the line of %.2f mm is %.1f mm across" % (
            weight / 100.0, across / 10.0)


def test_the_pdf_plot_leaves_out_the_layers_that_do_not_plot(orlix):
    """A sheet with a filled square on a layer that plots and one on a
    layer set not to plot (as a user marks a layer of construction lines),
    each also in the model a viewport shows: the PDF plot has the first
    twice and the second nowhere."""
    doc = ezdxf.new("R2018")
    doc.layers.add("SHOWN")
    doc.layers.add("NOPLOT").dxf.plot = 0
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(0, 0, 0, 0), units="mm")

    def square(space, layer, x, y, side):
        hatch = space.add_hatch(color=7, dxfattribs={"layer": layer})
        hatch.paths.add_polyline_path([(x, y), (x + side, y), (x + side, y + side), (x, y + side)])

    square(sheet, "SHOWN", 20, 120, 40)
    square(sheet, "NOPLOT", 80, 120, 40)
    # The model at 1:1 in a viewport over the paper's lower half.
    msp = doc.modelspace()
    square(msp, "SHOWN", 20, 20, 40)
    square(msp, "NOPLOT", 80, 20, 40)
    sheet.add_viewport(center=(148.5, 50), size=(280, 90), view_center_point=(148.5, 50), view_height=90)
    page = plotted_page(orlix, doc, "layers")
    assert abs(page.shape[1] - 2970) < 5 and abs(page.shape[0] - 2100) < 5, "the page is %r" % (page.shape,)

    def dark(x_mm, y_mm):
        return page[int((210 - y_mm) * 10), int(x_mm * 10)] < 128

    for y in (140, 40):
        assert dark(40, y), "the square on the layer that plots is missing at y %d mm" % y
        assert not dark(100, y), "the square on the layer that does not plot is on paper at y %d mm" % y


def test_a_sheet_without_a_viewport_gets_one_over_the_paper_the_plot_prints(orlix):
    """The sample's Plan A3 sheet has no viewport: made current, it gets its
    own (number 1) covering its paper as the plot lays the paper out (A3
    across, though the plot turns it a quarter on the device; its corner the
    margins away from the sheet's origin), not a paper turned upright that
    runs off the plotted page; and one onto the model inside the paper."""
    path, _, _ = open_sheet_menu(orlix, SHEET)
    saved = ezdxf.readfile(str(orlix.save_as("with-viewport.dxf")))
    layout = saved.layouts.get(SHEET)
    x0, y0, x1, y1 = paper_box(layout)
    assert layout.dxf_layout.dxf.plot_rotation == 1, "the sample's sheet is no longer plotted turned"
    viewports = [v for v in layout.viewports() if v.dxf.id == 1]
    assert len(viewports) == 1, "the sheet has %d viewports of its own" % len(viewports)
    viewport = viewports[0].dxf
    got = (round(viewport.width, 6), round(viewport.height, 6), round(viewport.center.x, 6),
           round(viewport.center.y, 6))
    assert got == (round(x1 - x0, 6), round(y1 - y0, 6), round((x0 + x1) / 2, 6), round((y0 + y1) / 2, 6)), got
    onto_model = [v.dxf for v in layout.viewports() if v.dxf.id != 1]
    assert len(onto_model) == 1, "the sheet has %d viewports onto the model" % len(onto_model)
    inside = onto_model[0]
    assert x0 < inside.center.x - inside.width / 2 and inside.center.x + inside.width / 2 < x1, \
        (inside.center, inside.width, (x0, x1))
    assert y0 < inside.center.y - inside.height / 2 and inside.center.y + inside.height / 2 < y1, \
        (inside.center, inside.height, (y0, y1))
