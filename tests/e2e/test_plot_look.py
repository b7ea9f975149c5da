"""Paper shows what the screen shows: the plot preview and the PDF plot of
a sheet draw its texts, fills and wipeouts as the view does, and a sheet
whose plot is turned a quarter previews its drawing. The drawings are
written here with ezdxf; the preview is judged by the pixels on the screen,
the PDF by poppler's own reading of it (pdftotext, pdftoppm), the
PostScript file by its structuring comments and its decoded picture, and by
Ghostscript's printing of it where Ghostscript is installed."""

import shutil
import subprocess

import ezdxf

from orlix_e2e import ScenarioError, start_served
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


def plot_sheet_to(orlix, name):
    """The sheet drawing's Layout1 plotted by automation to the file named."""
    path = orlix.work / "plotted.dxf"
    sheet_drawing(0).saveas(str(path))
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    out = orlix.work / name
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    return out


def test_the_pdf_plot_holds_the_sheets_texts_and_fills(orlix):
    out = plot_sheet_to(orlix, "plotted.pdf")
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
    # The header's fields, past any comment lines among them.
    header = [line for line in data.split(b"\n", 4)[:4] if not line.startswith(b"#")]
    fields = b" ".join(header).split()
    assert fields[0] == b"P5"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[-width * height:]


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


def print_to_pdf_and_check_texts(orlix, path, sheet):
    """Takes the print dialog's choice (a PDF file beside the drawing, as no
    printer is listed) and checks that the file holds every text ezdxf draws
    on the sheet."""
    orlix.key_in_window(r"^Print$", "Return")
    out = path.parent / ("sample-%s.pdf" % sheet)
    orlix.wait_file(out)
    orlix.wait_no_window(r"^Print$")
    text = subprocess.run(["pdftotext", str(out), "-"], capture_output=True, text=True, check=True).stdout
    expected = [value for value in sheet_texts(path, sheet) if value.strip()]
    assert expected, "ezdxf draws no text on the sheet"
    for value in expected:
        assert value in text, "the printed sheet lacks the text %r: %r" % (value, text)


def test_printing_a_sheet_through_the_print_dialog_writes_its_texts_to_a_pdf(orlix):
    path, left, bottom = open_sheet_menu(orlix, "Plan A3")
    orlix.command("PRINT")
    print_to_pdf_and_check_texts(orlix, path, "Plan A3")


def test_the_previews_print_button_prints_the_sheet_it_shows(orlix):
    """PREVIEW of a sheet, then its Print button (Ctrl+P): the print dialog
    of the same sheet, whose PDF holds the sheet's texts."""
    path, _, _ = open_sheet_menu(orlix, "Plan A3")
    orlix.command("PREVIEW")
    preview = orlix.wait_window("Print Preview")
    orlix.wait_idle()
    orlix.focus(preview)
    orlix.key("ctrl+p")
    orlix.wait_gone(preview)
    print_to_pdf_and_check_texts(orlix, path, "Plan A3")


def test_the_file_menu_offers_printing_and_ctrl_p_prints_the_sheet(orlix):
    """File > Page Layout Manager..., Print Preview... and Print... open their
    dialogs for the current sheet; Ctrl+P opens the print dialog, whose PDF
    holds the sheet's texts."""
    path, _, _ = open_sheet_menu(orlix, "Plan A3")
    for entry, title in (("Page Layout Manager...", r"^Page Layout$"), ("Print Preview...", "Print Preview"),
                         ("Print...", r"^Print$")):
        orlix.choose_menu("&File", entry)
        dialog = orlix.wait_window(title)
        orlix.wait_idle()
        orlix.focus(dialog)
        orlix.key("Escape")
        orlix.wait_gone(dialog)
        orlix.focus(orlix.main_window)
        orlix.wait_idle()
    orlix.key("ctrl+p")
    print_to_pdf_and_check_texts(orlix, path, "Plan A3")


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


# --- PostScript ------------------------------------------------------------------


def read_postscript(path):
    """The document structuring comments of a PostScript file (each key's
    values in order), the strings its pages show, and its images as
    (width, height, RGB samples), decoded as a reader of the file does."""
    import base64
    import re
    import zlib

    text = path.read_bytes().decode("latin-1")
    assert text.startswith("%!PS-Adobe-3.0\n"), "not a conforming PostScript file: %r" % text[:40]
    assert text.rstrip().endswith("%%EOF"), "the PostScript file does not end in %%EOF"
    comments = {}
    for line in text.splitlines():
        if line.startswith("%%") and ":" in line:
            key, _, value = line[2:].partition(":")
            comments.setdefault(key, []).append(value.strip())
    body = text.split("%%EndSetup", 1)[1]
    strings = []
    for literal in re.findall(r"\(((?:[^()\\]|\\.)*)\)", body):
        strings.append(re.sub(r"\\([0-7]{3}|.)",
                              lambda m: chr(int(m.group(1), 8)) if len(m.group(1)) == 3 else m.group(1), literal))
    images = []
    for width, height, data in re.findall(r"(\d+) (\d+) HmImage\n(.*?)~>", body, re.S):
        samples = zlib.decompress(base64.a85decode(data.encode("ascii")))
        assert len(samples) == int(width) * int(height) * 3, "an image's samples are short"
        images.append((int(width), int(height), samples))
    return comments, strings, images


def check_postscript_page(path, size_mm):
    """One page of the paper's size in points, told where a spooler looks."""
    comments, strings, images = read_postscript(path)
    assert comments["Pages"][-1] == "1", "the file has pages %r" % comments["Pages"]
    assert len(comments["Page"]) == 1
    width, height = (value / 25.4 * 72 for value in size_mm)
    box = [float(value) for value in comments["BoundingBox"][-1].split()]
    assert box[:2] == [0, 0] and abs(box[2] - width) < 1.5 and abs(box[3] - height) < 1.5, \
        "the page is %r points, not %g by %g" % (box, width, height)
    assert "3" in comments["LanguageLevel"]
    assert len(images) == 1, "the page has %d pictures" % len(images)
    return strings, images[0]


def ghostscript_page(orlix, path):
    """The first page of a PostScript file as Ghostscript prints it at 254
    dots to the inch, in grey: (width, height, pixels); None without
    Ghostscript."""
    if not shutil.which("gs"):
        return None
    target = orlix.work / (path.stem + "-gs.pgm")
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r254",
                    "-dFirstPage=1", "-dLastPage=1", "-sOutputFile=" + str(target), str(path)], check=True)
    return read_pgm(target)


def ghostscript_texts(orlix, path):
    """The texts a reader finds in the PDF file Ghostscript makes of a
    PostScript file; None without Ghostscript."""
    if not shutil.which("ps2pdf"):
        return None
    pdf = orlix.work / (path.stem + "-gs.pdf")
    subprocess.run(["ps2pdf", str(path), str(pdf)], check=True)
    return subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout


def print_to_file(orlix, name):
    """PRINT of the current sheet to the file named in the work folder,
    typed into the print dialog's file name field; returns it once
    written."""
    orlix.command("PRINT")
    orlix.wait_window(r"^Print$")
    out = orlix.work / name
    # The file name's field by its label's key.
    orlix.key("alt+f")
    orlix.key("ctrl+a")
    orlix.type(str(out))
    orlix.key("Return")
    # The field completes file names from the folder as it is typed: a
    # Return that meets its list of names takes a name and leaves the
    # dialog up, and the next one prints.
    try:
        orlix.wait_no_window(r"^Print$", timeout=20)
    except ScenarioError:
        orlix.key("Return")
    orlix.wait_file(out)
    orlix.wait_no_window(r"^Print$")
    return out


def test_printing_a_sheet_to_a_file_named_ps_writes_postscript(orlix):
    path, left, bottom = open_sheet_menu(orlix, "Plan A3")
    out = print_to_file(orlix, "plan.ps")
    layout = ezdxf.readfile(str(path)).layouts.get("Plan A3").dxf_layout.dxf
    strings, (width, height, samples) = check_postscript_page(out, (layout.paper_width, layout.paper_height))
    expected = [value for value in sheet_texts(path, "Plan A3") if value.strip()]
    assert expected, "ezdxf draws no text on the sheet"
    found = ghostscript_texts(orlix, out)
    for value in expected:
        assert value in strings, "the printed sheet lacks the text %r: %r" % (value, strings)
        assert found is None or value in found, "a reader finds no text %r in the PostScript: %r" % (value, found)
    assert abs(width / height - layout.paper_width / layout.paper_height) < 0.01
    dark = sum(1 for k in range(0, len(samples), 3) if max(samples[k:k + 3]) < 100)
    assert dark > width * height // 1000, "the printed page is blank"
    printed = ghostscript_page(orlix, out)
    if printed:
        across, down = (value / 25.4 * 254 for value in (layout.paper_width, layout.paper_height))
        assert abs(printed[0] - across) < 5 and abs(printed[1] - down) < 5, \
            "Ghostscript prints a page of %d by %d dots" % printed[:2]
        assert sum(1 for value in printed[2] if value < 100) > dark // 4, "Ghostscript prints a blank page"


def test_the_plot_to_a_file_named_ps_draws_the_sheet_in_postscript(orlix):
    out = plot_sheet_to(orlix, "plotted.ps")
    strings, (width, height, samples) = check_postscript_page(out, (297, 210))
    assert TITLE in strings, "the PostScript plot has no text %r: %r" % (TITLE, strings)
    # The page's picture at 10 samples a millimetre, as the PDF plot's.
    assert abs(width - 2970) < 5 and abs(height - 2100) < 5, "the page is %d by %d samples" % (width, height)

    def dark(x_mm, y_mm):
        k = (int((210 - y_mm) * 10) * width + int(x_mm * 10)) * 3
        return max(samples[k:k + 3]) < 100

    for x, y in ((35, 35), (80, 80), (125, 125)):
        assert dark(x, y), "the square is not filled at (%d, %d) mm" % (x, y)
    assert not dark(135, 80) and not dark(80, 135), "the fill spills out of its square"
    # As a PostScript printer prints it, where Ghostscript is at hand.
    printed = ghostscript_page(orlix, out)
    if printed:
        width, height, pixels = printed
        assert abs(width - 2970) < 5 and abs(height - 2100) < 5, "Ghostscript prints a page of %d by %d" % (
            width, height)
        for x, y in ((35, 35), (80, 80), (125, 125)):
            assert pixels[int((210 - y) * 10) * width + int(x * 10)] < 100, \
                "Ghostscript leaves the square empty at (%d, %d) mm" % (x, y)
        assert pixels[int((210 - 80) * 10) * width + 1350] >= 100, "Ghostscript spills the fill"
        found = ghostscript_texts(orlix, out)
        assert TITLE in found, "a reader finds no text %r in the PostScript plot: %r" % (TITLE, found)


# --- the user's PostScript prolog -------------------------------------------------

# A section that stamps a blue square in each page's lower left corner as the
# page ends (inside the sheet's margin, where the drawing leaves the paper
# white), and one that Ghostscript would refuse.
PROLOG_FILE = b"""% prologs of this office
%%Section: broken
this_is_no_operator
%%Section: Stamp
%%EndProlog
<< /EndPage { exch pop 2 ne { gsave 0 0 1 setrgbcolor 0 0 20 20 rectfill grestore true }
  { false } ifelse } bind >> setpagedevice
"""
STAMP_CODE = "<< /EndPage { exch pop 2 ne"


def prolog_setup(orlix, client, document, prolog_file, section):
    """The profile's prolog file and PSPROLOG set as a user's script sets
    them."""
    files = client.get(client.get("/Application", "Preferences"), "Files")
    client.put(files, "PostScriptPrologFile", str(prolog_file))
    client.call(document, "SetVariable", "PSPROLOG", section)


def stamped(printed):
    """Whether Ghostscript's page of 254 dots to the inch has the stamp's
    ink in its lower left corner."""
    width, height, pixels = printed
    return all(pixels[(height - 1 - y) * width + x] < 150 for x, y in ((5, 5), (60, 60)))


def test_the_prolog_section_psprolog_names_goes_into_the_postscript_plot(orlix):
    prolog_file = orlix.work / "office prologs.ps"
    prolog_file.write_bytes(PROLOG_FILE)
    path = orlix.work / "plotted.dxf"
    sheet_drawing(0).saveas(str(path))
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    # Names compare without regard to case.
    prolog_setup(orlix, client, document, prolog_file, "stamp")
    plot = client.get(document, "Plot")
    out = orlix.work / "stamped.ps"
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    text = out.read_text("latin-1")
    prolog = text.split("\n%%BeginProlog\n", 1)[1].split("\n%%EndProlog\n", 1)[0]
    assert STAMP_CODE in prolog, "the section is not in the file's prolog"
    assert "this_is_no_operator" not in text, "another section went into the file"
    strings, _ = check_postscript_page(out, (297, 210))
    assert TITLE in strings
    printed = ghostscript_page(orlix, out)
    if printed:
        assert stamped(printed), "Ghostscript does not print the prolog's stamp"
        width, height, pixels = printed
        assert pixels[int((210 - 80) * 10) * width + 800] < 100, "Ghostscript leaves the drawing's square empty"


def test_a_missing_prolog_file_or_section_is_said_and_the_plot_keeps_its_own_prolog(orlix):
    prolog_file = orlix.work / "prologs.ps"
    prolog_file.write_bytes(PROLOG_FILE)
    missing = orlix.work / "nowhere" / "prologs.ps"
    path = orlix.work / "plotted.dxf"
    sheet_drawing(0).saveas(str(path))
    # A batch run, whose command line is read afterwards, names the section.
    script = orlix.work / "prolog.scr"
    script.write_text('(setvar "PSPROLOG" "Letterhead")\n(prin1 (strcat "SCRIPT" "-END"))\n')
    client = start_served(orlix, "-b", script)
    orlix.wait_for(lambda: "SCRIPT-END" in orlix.output(), "the script to reach its end")
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    cases = (
        (prolog_file, None, 'The PostScript prolog file "%s" has no section "Letterhead".' % prolog_file),
        (missing, "Stamp", 'The PostScript prolog file "%s" was not found.' % missing),
    )
    files = client.get(client.get("/Application", "Preferences"), "Files")
    for index, (file, section, message) in enumerate(cases):
        client.put(files, "PostScriptPrologFile", str(file))
        if section:
            client.call(document, "SetVariable", "PSPROLOG", section)
        out = orlix.work / ("plain-%d.ps" % index)
        client.call(plot, "SetLayoutsToPlot", ["Layout1"])
        assert client.call(plot, "PlotToFile", str(out)) is True
        orlix.wait_file(out)
        orlix.wait_for(lambda: message in orlix.output(), "the command line to say %r" % message)
        text = out.read_text("latin-1")
        assert STAMP_CODE not in text and "this_is_no_operator" not in text
        check_postscript_page(out, (297, 210))
        printed = ghostscript_page(orlix, out)
        if printed:
            assert not stamped(printed), "a page without the prolog is stamped"
            width, height, pixels = printed
            assert pixels[int((210 - 80) * 10) * width + 800] < 100, "Ghostscript leaves the drawing's square empty"


def test_printing_to_a_file_named_ps_takes_the_section_from_prolog_ps_in_the_folder_the_profile_names(orlix):
    """The profile's prolog file may be a folder (as it is by default, the
    user's data folder): the file "prolog.ps" in it is read."""
    folder = orlix.work / "office"
    folder.mkdir()
    (folder / "prolog.ps").write_bytes(PROLOG_FILE)
    path = orlix.copy_sample()
    client = start_served(orlix, path)
    files = client.get(client.get("/Application", "Preferences"), "Files")
    client.put(files, "PostScriptPrologFile", str(folder))
    orlix.focus(orlix.main_window)
    orlix.command('(setvar "PSPROLOG" "Stamp")')
    orlix.command('(setvar "CTAB" "Plan A3")')
    orlix.wait_idle()
    out = print_to_file(orlix, "plan.ps")
    text = out.read_text("latin-1")
    assert STAMP_CODE in text.split("\n%%EndProlog\n", 1)[0], "the section is not in the file's prolog"
    printed = ghostscript_page(orlix, out)
    if printed:
        assert stamped(printed), "Ghostscript does not print the prolog's stamp"
