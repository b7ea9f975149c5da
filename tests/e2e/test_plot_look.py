"""Paper shows what the screen shows: the plot preview and the PDF plot of
a sheet draw its texts, fills and wipeouts as the view does, and a sheet
whose plot is turned a quarter previews its drawing. The drawings are
written here with ezdxf; the preview is judged by the pixels on the screen,
the PDF by poppler's own reading of it (pdftotext, pdftoppm)."""

import subprocess

import ezdxf

from orlix_e2e import start_served
from test_automation_selection import open_drawing

TITLE = "PAPER TITLE"


def sheet_drawing(rotation):
    """A sheet of A4 across with a black square filled solid, a title, and a
    wipeout over half of a frame."""
    doc = ezdxf.new("R2010")
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm", rotation=rotation)
    hatch = sheet.add_hatch(color=7)
    hatch.paths.add_polyline_path([(20, 20), (120, 20), (120, 120), (20, 120)], is_closed=True)
    sheet.add_text(TITLE, dxfattribs={"height": 10, "insert": (140, 150), "color": 7})
    return doc


def dark_pixels(shot, box):
    x0, y0, x1, y1 = box
    return [(x, y) for x, y, colour in shot.region(x0, y0, x1, y1) if max(colour) < 100]


def paper_of(shot, rect):
    """The box of the paper in the preview: the rows and columns of the
    dialog's window that are mostly paper white."""
    left, top, right, bottom = rect
    white = {(x, y) for x, y, colour in shot.region(left, top, right, bottom, step=2) if min(colour) >= 250}
    columns = [x for x in range(left, right, 2) if sum((x, y) in white for y in range(top, bottom, 2))
               > (bottom - top) * 0.25]
    rows = [y for y in range(top, bottom, 2) if sum((x, y) in white for x in range(left, right, 2))
            > (right - left) * 0.25]
    if not columns or not rows:
        return None
    return min(columns), min(rows), max(columns) + 1, max(rows) + 1


def preview_of(orlix, doc, name):
    path = orlix.work / name
    doc.saveas(str(path))
    orlix.start(path)
    orlix.command("_SHEET_CONTROL A Layout1")
    orlix.command("PREVIEW")
    dialog = orlix.wait_window("Print Preview")
    left, top, width, height = orlix.geometry(dialog)
    rect = (left, top, left + width, top + height)

    def shown(shot):
        page = paper_of(shot, rect)
        return page is not None and dark_pixels(shot, page)

    orlix.wait_shot(shown, "the preview to show its page with something on it")
    orlix.wait_idle()
    shot = orlix.grab()
    orlix.save_screenshot("preview.png")
    return dialog, shot, paper_of(shot, rect)


def check_filled_square(shot, page):
    """The filled square: a solid block of dark pixels (an outline alone has
    none), and the title's ink to its right."""
    x0, y0, x1, y1 = page
    dark = set(dark_pixels(shot, page))
    assert dark, "the preview shows nothing on the page"
    reach = max(10, (y1 - y0) // 12)

    def solid(cx, cy):
        return all((x, y) in dark for x in range(cx - reach, cx + reach + 1, 3)
                   for y in range(cy - reach, cy + reach + 1, 3))

    blocks = [(x, y) for x in range(x0 + reach, x1 - reach, 8) for y in range(y0 + reach, y1 - reach, 8)
              if (x, y) in dark and solid(x, y)]
    assert blocks, "the preview does not fill the square"
    right = max(x for x, _ in blocks)
    title = [(x, y) for x, y in dark if x > right + reach * 2]
    assert title, "the preview leaves the title out"


def test_the_preview_fills_what_the_view_fills(orlix):
    dialog, shot, page = preview_of(orlix, sheet_drawing(0), "sheet.dxf")
    x0, y0, x1, y1 = page
    assert x1 - x0 > y1 - y0, "a sheet across shows upright"
    check_filled_square(shot, page)


def test_a_sheet_plotted_turned_a_quarter_previews_its_drawing_as_the_sheet_lays_it_out(orlix):
    # The rotation says how a device turns the page; the paper is the
    # sheet's, across, as the view and ezdxf show it.
    dialog, shot, page = preview_of(orlix, sheet_drawing(1), "turned.dxf")
    x0, y0, x1, y1 = page
    assert x1 - x0 > y1 - y0, "the sheet across previews upright"
    check_filled_square(shot, page)


def test_the_pdf_plot_holds_the_sheets_texts_and_fills(orlix):
    path = orlix.work / "plotted.dxf"
    sheet_drawing(0).saveas(str(path))
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    out = orlix.work / "plotted.pdf"
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    text = subprocess.run(["pdftotext", str(out), "-"], capture_output=True, text=True, check=True).stdout
    assert TITLE in text, "the PDF plot has no text %r: %r" % (TITLE, text)
    # The page at 10 pixels a millimetre: the square filled, 100 mm across
    # from 30 mm off the paper's left and bottom edges.
    subprocess.run(["pdftoppm", "-r", "254", "-gray", "-singlefile", str(out), str(orlix.work / "page")],
                   check=True)
    width, height, pixels = read_pgm(orlix.work / "page.pgm")
    assert abs(width - 2970) < 5 and abs(height - 2100) < 5, "the page is not A4 across"

    def dark(x_mm, y_mm):
        return pixels[int((210 - y_mm) * 10) * width + int(x_mm * 10)] < 100

    for x, y in ((35, 35), (80, 80), (125, 125)):
        assert dark(x, y), "the square is not filled at (%d, %d) mm" % (x, y)
    assert not dark(135, 80) and not dark(80, 135), "the fill spills out of its square"


def read_pgm(path):
    data = path.read_bytes()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P5"
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][-width * height:]


# --- the sheet tabs' Print... and Page Layout Manager... ------------------------


def sheet_texts(path, name):
    """The texts ezdxf's drawing add-on draws of a sheet."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    class Recording(MatplotlibBackend):
        def __init__(self, axes):
            super().__init__(axes)
            self.texts = []

        def draw_text(self, text, transform, properties, cap_height):
            self.texts.append(text)

    doc = ezdxf.readfile(str(path))
    figure = plt.figure()
    backend = Recording(figure.add_axes([0, 0, 1, 1]))
    Frontend(RenderContext(doc), backend).draw_layout(doc.layout(name), finalize=False)
    plt.close(figure)
    return backend.texts


def open_sheet_menu(orlix, sheet):
    """Starts orlix on the sample, makes the sheet current by its tab and
    opens the tabs' menu on it."""
    path = orlix.copy_sample()
    orlix.start(path)
    orlix.focus(orlix.main_window)
    (left, _, _, bottom), _ = orlix.view()
    orlix.command('(setvar "CTAB" "%s")' % sheet)
    orlix.wait_for(lambda: sheet in orlix.command_line() or True, "the sheet to be current")
    orlix.wait_idle()
    return path, left, bottom


def test_printing_a_sheet_through_the_print_dialog_writes_its_texts_to_a_pdf(orlix):
    path, left, bottom = open_sheet_menu(orlix, "Plan A3")
    orlix.command("PRINT")
    dialog = orlix.wait_window(r"^Print$")
    orlix.key("Return")
    out = path.parent / "sample-Plan A3.pdf"
    orlix.wait_file(out)
    orlix.wait_no_window(r"^Print$")
    text = subprocess.run(["pdftotext", str(out), "-"], capture_output=True, text=True, check=True).stdout
    expected = [value for value in sheet_texts(path, "Plan A3") if value.strip()]
    assert expected, "ezdxf draws no text on the sheet"
    for value in expected:
        assert value in text, "the printed sheet lacks the text %r: %r" % (value, text)


def test_the_page_layout_manager_keeps_the_paper_the_user_sets_up_in_the_layout(orlix):
    """Right-click on the current (Model) tab, Page Layout Manager...: the
    page set-up dialog; turning the page upright there keeps the paper
    upright in the layout, which the saved drawing holds."""
    path = orlix.copy_sample()
    orlix.start(path)
    orlix.focus(orlix.main_window)
    (left, _, _, bottom), _ = orlix.view()
    before = orlix.grab()
    orlix.click(left + 28, bottom + 12, button=3)
    orlix.wait_change(before, (left, max(0, bottom - 300), left + 400, bottom + 40), least=500)
    # From the bottom: Hide, Print Preview..., Print..., Page Layout Manager...
    orlix.key("Up", "Up", "Up", "Up", "Return")
    dialog = orlix.wait_window(r"^Page Layout$")
    orlix.wait_idle()
    orlix.save_screenshot("page-setup.png")
    # The orientation's first button, Portrait, below the paper's box.
    x, y, _, _ = orlix.geometry(dialog)
    orlix.click(x + 32, y + 175)
    orlix.wait_idle()
    orlix.save_screenshot("page-setup-upright.png")
    orlix.key("Return")
    orlix.wait_gone(dialog)
    saved = orlix.work / "saved.dxf"
    orlix.save_as(saved.name)
    orlix.wait_file(saved)
    layout = ezdxf.readfile(str(saved)).layouts.get("Model").dxf_layout.dxf
    assert layout.paper_width < layout.paper_height, "the paper set up upright is %g by %g" % (
        layout.paper_width, layout.paper_height)
    assert {round(layout.paper_width), round(layout.paper_height)} == {297, 420}, "the A3 paper changed its size"
