"""A sheet shows the model as a user expects: a new sheet, and a sheet whose
file holds no viewport, gets its own (overall) viewport, which stands for
the paper and is never drawn, picked or printed, and a second viewport onto
the model over its printable area; with the display option
"LayoutCreateViewport" off it gets its own viewport alone. Sheets that other
writers (ezdxf) gave viewports keep them. Judged by the screen's pixels, the
PDF's ink (pdftoppm) and the saved drawing's VIEWPORTs (ezdxf)."""

import subprocess

import ezdxf
import numpy as np
import pytest
from ezdxf import bbox
from PIL import Image

from orlix_e2e import ScenarioError, start_served


def tab_row(orlix):
    """The tabs' row, just below the drawing view: (left, right, y)."""
    (left, _, right, bottom), _ = orlix.view()
    return left, right, bottom + 12


def new_sheet_by_its_tab(orlix):
    """"New" of the Model tab's menu, then a click on the new tab: found as
    the stretch of the tabs' row that the new tab changed."""
    left, right, y = tab_row(orlix)
    before = orlix.grab()
    orlix.popup_menu(left + 20, y)
    orlix.key("Down")
    orlix.key("Return")
    orlix.wait_idle()
    after = orlix.grab()
    changed = [x for x in range(left, right) if before.pixel(x, y) != after.pixel(x, y)]
    if not changed:
        raise ScenarioError("no new tab in the tabs' row")
    orlix.click((min(changed) + max(changed)) // 2, y)
    orlix.wait_idle()


def yellow(colour):
    r, g, b = colour[:3]
    return r > 180 and g > 180 and b < 90


def yellow_in_view(orlix):
    """The sample's model has its room names in yellow."""
    (left, top, right, bottom), _ = orlix.view()
    return sum(1 for _, _, colour in orlix.grab().region(left, top, right, bottom, step=2) if yellow(colour))


def sheet_viewports(path, sheet):
    """(id, status, centre, width, height, view centre, view height) of the
    sheet's viewports, as saved."""
    layout = ezdxf.readfile(str(path)).layouts.get(sheet)
    return [(v.dxf.id, v.dxf.status, tuple(v.dxf.center)[:2], v.dxf.width, v.dxf.height,
             tuple(v.dxf.view_center_point)[:2], v.dxf.view_height) for v in layout.query("VIEWPORT")]


def paper_of(path, sheet):
    """The sheet's paper (x0, y0, x1, y1) in its own units, where the plot
    puts it: the origin at the printable area's lower left corner moved by
    the plot's offset; paper stored upright whose plot is turned a quarter
    lies across, its margins turned with it."""
    dxf = ezdxf.readfile(str(path)).layouts.get(sheet).dxf_layout.dxf
    width, height = dxf.paper_width, dxf.paper_height
    left, bottom, right, top = dxf.left_margin, dxf.bottom_margin, dxf.right_margin, dxf.top_margin
    if dxf.plot_rotation in (1, 3) and width < height:
        width, height = height, width
        if dxf.plot_rotation == 1:
            left, bottom, right, top = top, left, bottom, right
        else:
            left, bottom, right, top = bottom, right, top, left
    unit = 25.4 if dxf.plot_paper_units == 0 else 1.0
    x0 = -(left + dxf.plot_origin_x_offset) / unit
    y0 = -(bottom + dxf.plot_origin_y_offset) / unit
    return x0, y0, x0 + width / unit, y0 + height / unit


def model_extents(path):
    box = bbox.extents(ezdxf.readfile(str(path)).modelspace())
    return box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y


def check_sheet_viewports(path, sheet, model):
    """The sheet holds its own viewport (number 1, on) over its paper, and a
    second one inside the paper that looks at the whole model."""
    viewports = sheet_viewports(path, sheet)
    own = [v for v in viewports if v[0] == 1]
    others = [v for v in viewports if v[0] != 1]
    assert len(own) == 1 and len(others) == 1, viewports
    x0, y0, x1, y1 = paper_of(path, sheet)
    _, status, centre, width, height, _, _ = own[0]
    assert status > 0, own
    assert abs(width - (x1 - x0)) < 1e-6 and abs(height - (y1 - y0)) < 1e-6, (own, (x0, y0, x1, y1))
    number, status, centre, width, height, view_centre, view_height = others[0]
    assert number > 1 and status > 0, others
    assert x0 < centre[0] - width / 2 and centre[0] + width / 2 < x1, (others, (x0, x1))
    assert y0 < centre[1] - height / 2 and centre[1] + height / 2 < y1, (others, (y0, y1))
    mx0, my0, mx1, my1 = model
    assert mx0 < view_centre[0] < mx1 and my0 < view_centre[1] < my1, (view_centre, model)
    # The model fits, about as big as it can (ezdxf's box of the model is a
    # little larger than the program's).
    across, up = view_height * width / height, view_height
    assert max(across / (mx1 - mx0), up / (my1 - my0)) > 0.85, (view_height, width, height, model)


def printed_page(orlix, pdf):
    """The PDF's page at 2 pixels a millimetre, in colour."""
    subprocess.run(["pdftoppm", "-r", "50.8", "-png", "-singlefile", str(pdf), str(orlix.work / "page")],
                   check=True)
    return np.asarray(Image.open(orlix.work / "page.png").convert("RGB")).astype(int)


def print_sheet(orlix, path, sheet):
    """Ctrl+P and the print dialog's Print: a PDF beside the drawing."""
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+p")
    orlix.key_in_window(r"^Print$", "Return")
    pdf = path.parent / ("%s-%s.pdf" % (path.stem, sheet))
    orlix.wait_file(pdf)
    orlix.wait_no_window(r"^Print$")
    return printed_page(orlix, pdf)


def edge_ink(page):
    """Inked pixels within 2 mm of the page's edges."""
    ink = page.min(axis=2) < 200
    return int(ink[:4].sum() + ink[-4:].sum() + ink[:, :4].sum() + ink[:, -4:].sum())


def inner_ink(page):
    ink = page.min(axis=2) < 200
    return int(ink[8:-8, 8:-8].sum())


def click_paper_edge_and_delete(orlix, path, sheet):
    """A click on the middle of the paper's left edge, where a frame of the
    sheet's own viewport would lie, seen close up, then Delete: what the
    click picked is erased."""
    x0, y0, x1, y1 = paper_of(path, sheet)
    middle = (y0 + y1) / 2.0
    orlix.command("ZOOM W %g,%g %g,%g" % (x0 - 2, middle - 2, x0 + 2, middle + 2))
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    orlix.click((left + right) // 2, (top + bottom) // 2)
    orlix.wait_idle()
    orlix.key("Delete")
    orlix.wait_idle()
    # A click on nothing begins a window, which Delete's ERASE goes on
    # asking for: Escape ends both.
    orlix.key("Escape")
    orlix.key("Escape")
    orlix.wait_idle()


@pytest.mark.parametrize("sheet", ["new", "Layout1"])
def test_a_sheet_shown_the_first_time_shows_the_model_and_prints_no_frame(orlix, sheet):
    """A new sheet (the Model tab's "New", then its tab) and the sample's
    Layout1, whose file holds no viewport."""
    path = orlix.copy_sample()
    model = model_extents(path)
    orlix.start(path)
    orlix.focus(orlix.main_window)
    if sheet == "new":
        new_sheet_by_its_tab(orlix)
        sheet = "Layout2"
    else:
        orlix.command("_SHEET_CONTROL A Layout1")
        orlix.wait_idle()
    orlix.save_screenshot("sheet.png")
    assert yellow_in_view(orlix) > 20, "the sheet shows none of the model"

    page = print_sheet(orlix, path, sheet)
    assert edge_ink(page) == 0, "the PDF has %d inked pixels along the page's edges" % edge_ink(page)
    assert inner_ink(page) > 500, "the PDF shows none of the model"

    saved = orlix.save_as("visited.dxf")
    check_sheet_viewports(saved, sheet, model)
    # Where the sheet's own viewport would have its frame, a click picks
    # nothing for Delete to erase.
    click_paper_edge_and_delete(orlix, saved, sheet)
    after = orlix.save_as("clicked.dxf")
    # (The sheet's own viewport keeps the paper's view, which the zoom moved.)
    assert [v[:5] for v in sheet_viewports(after, sheet)] == [v[:5] for v in sheet_viewports(saved, sheet)]


def test_with_layout_create_viewport_off_a_new_sheet_gets_its_own_viewport_alone(orlix):
    path = orlix.copy_sample()
    client = start_served(orlix, path)
    display = client.get(client.get("/Application", "Preferences"), "Display")
    client.put(display, "LayoutCreateViewport", False)
    orlix.focus(orlix.main_window)
    new_sheet_by_its_tab(orlix)
    assert yellow_in_view(orlix) == 0, "the sheet shows the model"

    page = print_sheet(orlix, path, "Layout2")
    assert edge_ink(page) + inner_ink(page) == 0, "the empty sheet prints ink"
    saved = orlix.save_as("visited.dxf")
    viewports = sheet_viewports(saved, "Layout2")
    assert [v[:2] for v in viewports] == [(1, 1)], viewports
    x0, y0, x1, y1 = paper_of(saved, "Layout2")
    (_, _, centre, width, height, _, _), = viewports
    assert (round(width, 6), round(height, 6)) == (round(x1 - x0, 6), round(y1 - y0, 6)), viewports
    client.close()


# --- sheets other writers made -------------------------------------------------


def red(colour):
    r, g, b = colour[:3]
    return r > 150 and g < 110 and b < 110


def written_sheet(kind):
    """A drawing whose model is a red filled square 40 units wide round
    50,50; its Layout1 (A4 across, margins 10) as ezdxf leaves it: with its
    own viewport (number 1) and one onto the model; with the one onto the
    model alone; or with none."""
    doc = ezdxf.new("R2010")
    hatch = doc.modelspace().add_hatch(color=1)
    hatch.paths.add_polyline_path([(30, 30), (70, 30), (70, 70), (30, 70)], is_closed=True)
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
    if kind == "none":
        for viewport in sheet.viewports():
            sheet.delete_entity(viewport)
        return doc
    if kind == "model only":
        for viewport in sheet.viewports():
            sheet.delete_entity(viewport)
    sheet.add_viewport(center=(100, 80), size=(80, 60), view_center_point=(50, 50), view_height=120)
    return doc


@pytest.mark.parametrize("kind", ["own and model", "model only", "none"])
def test_sheets_ezdxf_wrote_show_the_model_without_a_frame_of_their_own_viewport(orlix, kind):
    doc = written_sheet(kind)
    path = orlix.work / "written.dxf"
    doc.saveas(str(path))
    written = sheet_viewports(path, "Layout1")
    orlix.start(path)
    orlix.focus(orlix.main_window)
    orlix.command("_SHEET_CONTROL A Layout1")
    orlix.wait_idle()
    saved = orlix.save_as("visited.dxf")
    viewports = sheet_viewports(saved, "Layout1")
    own = [v for v in viewports if v[0] == 1]
    model = [v for v in viewports if v[0] != 1]
    assert len(own) == 1 and len(model) == 1, viewports
    if kind == "own and model":
        # Kept as written: what the writer made needs nothing.
        assert sorted(viewports) == sorted(written), (viewports, written)
    elif kind == "model only":
        # Its own viewport is added, and the one onto the model is kept.
        assert model == [v for v in written if v[0] != 1], (model, written)

    # The model shows through the viewport onto it; no frame is drawn where
    # the sheet's own viewport lies, nor anything outside the model's
    # viewport (the sheet holds nothing else).
    _, _, centre, width, height, _, _ = model[0]
    _, _, own_centre, own_width, own_height, _, _ = own[0]
    x0 = min(centre[0] - width, own_centre[0] - own_width * 0.55)
    y0 = min(centre[1] - height, own_centre[1] - own_height * 0.55)
    x1 = max(centre[0] + width, own_centre[0] + own_width * 0.55)
    y1 = max(centre[1] + height, own_centre[1] + own_height * 0.55)
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_idle()
    (left, top, right, bottom), background = orlix.view()
    per_unit = min((right - left) / (x1 - x0), (bottom - top) / (y1 - y0))
    mid_x, mid_y = (left + right) / 2.0, (top + bottom) / 2.0

    def at(x, y):
        return (int(round(mid_x + (x - (x0 + x1) / 2.0) * per_unit)),
                int(round(mid_y - (y - (y0 + y1) / 2.0) * per_unit)))

    shot = orlix.grab()
    orlix.save_screenshot("sheet.png")
    assert red(shot.pixel(*at(*centre))), "the model does not show through its viewport"
    sx0, sy0 = own_centre[0] - own_width / 2, own_centre[1] - own_height / 2
    sx1, sy1 = own_centre[0] + own_width / 2, own_centre[1] + own_height / 2
    frame = [at(sx0 + (sx1 - sx0) * k / 20.0, y) for k in range(1, 20) for y in (sy0, sy1)]
    frame += [at(x, sy0 + (sy1 - sy0) * k / 20.0) for k in range(1, 20) for x in (sx0, sx1)]
    frame = [(x, y) for x, y in frame if left + 2 <= x < right - 2 and top + 2 <= y < bottom - 2]
    assert frame, "the sheet's own viewport lies outside the view"
    drawn = [(x, y) for x, y in frame
             if any(shot.pixel(x + dx, y + dy) != background for dx in (-1, 0, 1) for dy in (-1, 0, 1))]
    assert not drawn, "a frame is drawn where the sheet's own viewport lies: %r" % drawn[:5]


def test_a_drawing_saved_on_a_sheet_without_viewports_opens_showing_the_model(orlix):
    doc = written_sheet("none")
    doc.layouts.set_active_layout("Layout1")
    doc.header["$TILEMODE"] = 0
    path = orlix.work / "on-sheet.dxf"
    doc.saveas(str(path))
    orlix.start(path)
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    shot = orlix.grab()
    orlix.save_screenshot("opened.png")
    assert sum(1 for _, _, colour in shot.region(left, top, right, bottom, step=2) if red(colour)) > 20, \
        "the sheet shows none of the model"
    viewports = sheet_viewports(orlix.save_as("opened.dxf"), "Layout1")
    assert sorted(v[0] for v in viewports) == [1, 2], viewports
    (_, _, _, width, height, view_centre, view_height), = [v for v in viewports if v[0] == 2]
    # Fitted to the model's square, 40 units round 50,50.
    assert abs(view_centre[0] - 50) < 1e-6 and abs(view_centre[1] - 50) < 1e-6, view_centre
    assert 40 <= min(view_height, view_height * width / height) < 45, (view_height, width, height)
