#!/usr/bin/env python3
"""How closely the plot preview and the PDF plot of a sheet draw what the
view draws of it.

For each sheet that holds anything, look_sheet writes the view's picture of
the sheet (its paper space and the model its viewports show, on white, the
paper filling the picture), the preview's page and the PDF file the plot
writes. The PDF is read by poppler (pdftoppm) at the plot's own resolution;
the preview's page and the PDF page are reduced to ink masks on the view's
frame (a pixel is ink where any pixel it covers is), and each is scored
against the view's mask as score_look.py scores the view against ezdxf: F1
of the ink within two pixels. The preview outlines the printable area,
which the view does not: a band along that outline is left out of both
masks when the preview is scored. Prints each sheet's scores, then the
median and the worst of each.

    score_sheets.py --renderer build/tests/look/look_sheet [--write FOLDER] [--keep FOLDER] [DRAWING|FOLDER ...]

--write FOLDER writes sheets made here with ezdxf (texts, fills, wipeouts,
line types, line weights, viewports onto the model, construction lines and
rays cut at a viewport's border and at the paper's edges, a sheet whose plot
is turned a quarter) into FOLDER first and scores them too. With --keep FOLDER the
pictures and masks are kept for a person to look at.
"""

import fresh_home  # noqa: F401  (before anything that reads the home folder)
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

from ink_masks import drawings_to_score, f1, ink, reduced

# The plot's own resolution, 10 pixels a millimetre.
PDF_DOTS_PER_INCH = 254
# Pixels on either side of the preview's outline of the printable area
# that neither mask counts.
OUTLINE_BAND = 3


def read_picture(path):
    return np.asarray(Image.open(path).convert("RGB"))


def without_band(mask, box):
    """The mask less a band along the outline of box (left, top, right,
    bottom, as shares of the frame)."""
    height, width = mask.shape
    left, top, right, bottom = (int(round(share * size)) for share, size in
                                zip(box, (width, height, width, height)))
    out = mask.copy()
    band = OUTLINE_BAND
    for x in (left, right):
        out[max(0, top - band):bottom + band + 1, max(0, x - band):x + band + 1] = False
    for y in (top, bottom):
        out[max(0, y - band):y + band + 1, max(0, left - band):right + band + 1] = False
    return out


def sheets_of(renderer, path):
    run = subprocess.run([renderer, str(path)], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip() or "look_sheet failed")
    return [line for line in run.stdout.splitlines() if line]


def pictures(renderer, path, sheet, folder):
    """The view's picture, the preview's page and the PDF page of a sheet,
    and the printable area's box."""
    view, preview, pdf = folder / "view.png", folder / "preview.png", folder / "plot.pdf"
    run = subprocess.run([renderer, str(path), sheet, str(view), str(preview), str(pdf)],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip() or "look_sheet failed")
    box = [float(value) for value in run.stdout.split()]
    subprocess.run(["pdftoppm", "-r", str(PDF_DOTS_PER_INCH), "-png", "-singlefile", str(pdf),
                    str(folder / "page")], check=True, timeout=300)
    return read_picture(view), read_picture(preview), read_picture(folder / "page.png"), box


def score(renderer, path, sheet, keep=None):
    """The PDF plot's score and the preview's against the view."""
    with tempfile.TemporaryDirectory() as folder:
        view, preview, page, box = pictures(renderer, path, sheet, Path(folder))
    height, width = view.shape[:2]
    ours = ink(view)
    plotted = reduced(ink(page), height, width)
    previewed = reduced(ink(preview), height, width)
    if keep:
        keep.mkdir(parents=True, exist_ok=True)
        stem = "%s-%s" % (path.stem, sheet.replace("/", "_"))
        Image.fromarray(view).save(keep / (stem + "-view.png"))
        Image.fromarray(preview).save(keep / (stem + "-preview.png"))
        Image.fromarray(page).save(keep / (stem + "-pdf.png"))
        Image.fromarray(np.where(ours, 0, 255).astype(np.uint8)).save(keep / (stem + "-view-mask.png"))
        Image.fromarray(np.where(plotted, 0, 255).astype(np.uint8)).save(keep / (stem + "-pdf-mask.png"))
    return f1(plotted, ours), f1(without_band(previewed, box), without_band(ours, box))


# --- sheets made with ezdxf --------------------------------------------------------


def write_sheets():
    """A drawing for each thing a sheet shows (texts, fills, wipeouts, line
    types, line weights, viewports onto the model, a plot turned a quarter),
    by name."""
    import ezdxf
    from ezdxf.enums import TextEntityAlignment

    made = {}

    def new(name, rotation=0, size=(420, 297)):
        doc = ezdxf.new("R2018", setup=True)
        sheet = doc.layout("Layout1")
        sheet.page_setup(size=size, margins=(10, 10, 10, 20), units="mm", rotation=rotation)
        made[name] = doc
        return doc, sheet

    def frame(sheet, width, height):
        sheet.add_lwpolyline([(0, 0), (width, 0), (width, height), (0, height)], close=True)

    def model(doc):
        msp = doc.modelspace()
        msp.add_circle((50, 50), 40)
        msp.add_line((0, 0), (200, 100))
        msp.add_lwpolyline([(120, 10), (190, 10), (190, 80), (120, 80)], close=True)
        hatch = msp.add_hatch(color=1)
        hatch.paths.add_polyline_path([(130, 20), (180, 20), (180, 70), (130, 70)])
        msp.add_text("MODEL TEXT", dxfattribs={"height": 8}).set_placement((10, 110))
        return msp

    doc, sheet = new("sheet_texts")
    frame(sheet, 390, 267)
    sheet.add_text("SHEET TITLE", dxfattribs={"height": 12}).set_placement((20, 230))
    sheet.add_text("Turned text", dxfattribs={"height": 6, "rotation": 30}).set_placement(
        (200, 150), align=TextEntityAlignment.CENTER)
    sheet.add_text("Small print on the sheet", dxfattribs={"height": 2.5}).set_placement((20, 20))
    sheet.add_mtext("Paragraph text\\Pon two lines and {\\C1;red} words",
                    dxfattribs={"insert": (20, 120), "char_height": 5, "width": 120})
    doc, sheet = new("sheet_fills")
    frame(sheet, 390, 267)
    hatch = sheet.add_hatch(color=7)
    hatch.paths.add_polyline_path([(20, 20), (120, 20), (120, 120), (20, 120)])
    hatch = sheet.add_hatch(color=3)
    hatch.set_pattern_fill("ANSI31", scale=2)
    hatch.paths.add_polyline_path([(140, 20), (240, 20), (240, 120), (140, 120)])
    hatch = sheet.add_hatch()
    hatch.set_gradient((255, 0, 0), (0, 0, 255))
    hatch.paths.add_polyline_path([(260, 20), (360, 20), (360, 120), (260, 120)])
    sheet.add_solid([(20, 150), (120, 150), (20, 250), (120, 250)], dxfattribs={"color": 5})
    doc, sheet = new("sheet_wipeouts")
    frame(sheet, 390, 267)
    for k in range(10):
        sheet.add_line((20, 20 + k * 20), (370, 20 + k * 20))
    sheet.add_circle((200, 130), 80)
    sheet.add_wipeout([(100, 60), (300, 200)])
    sheet.add_text("OVER THE WIPEOUT", dxfattribs={"height": 10}).set_placement(
        (200, 130), align=TextEntityAlignment.MIDDLE_CENTER)
    doc, sheet = new("sheet_linetypes")
    frame(sheet, 390, 267)
    for k, name in enumerate(("DASHED", "CENTER", "DOT", "DASHDOT", "HIDDEN", "PHANTOM")):
        sheet.add_line((20, 30 + k * 30), (370, 30 + k * 30), dxfattribs={"linetype": name})
    sheet.add_circle((300, 200), 40, dxfattribs={"linetype": "DASHED"})
    doc, sheet = new("sheet_weights")
    # Line weights shown on screen, and printed by the page set-up.
    doc.header["$LWDISPLAY"] = 1
    sheet.add_lwpolyline([(0, 0), (390, 0), (390, 267), (0, 267)], close=True, dxfattribs={"lineweight": 70})
    for k, weight in enumerate((13, 25, 50, 100, 140, 211)):
        sheet.add_line((20, 30 + k * 35), (370, 30 + k * 35), dxfattribs={"lineweight": weight})
    doc, sheet = new("sheet_viewports")
    model(doc)
    frame(sheet, 390, 267)
    sheet.add_viewport(center=(110, 150), size=(200, 150), view_center_point=(100, 60), view_height=150)
    sheet.add_viewport(center=(300, 80), size=(120, 90), view_center_point=(155, 45), view_height=80)
    sheet.add_text("TWO VIEWS", dxfattribs={"height": 8}).set_placement((230, 240))
    doc, sheet = new("sheet_turned", rotation=1)
    model(doc)
    frame(sheet, 390, 267)
    sheet.add_viewport(center=(200, 140), size=(300, 200), view_center_point=(100, 60), view_height=150)
    sheet.add_text("TURNED A QUARTER", dxfattribs={"height": 10}).set_placement((20, 245))
    doc, sheet = new("sheet_lines_without_end")
    msp = model(doc)
    msp.add_xline((100, 40), (1, 0.5), dxfattribs={"color": 1})
    msp.add_ray((50, 50), (0, 1), dxfattribs={"color": 3})
    frame(sheet, 390, 267)
    sheet.add_viewport(center=(200, 140), size=(300, 200), view_center_point=(100, 60), view_height=150)
    # One on the sheet itself runs to the paper's edges.
    sheet.add_xline((20, 20), (1, 0.3), dxfattribs={"color": 5})
    doc, sheet = new("sheet_upright", size=(297, 420))
    model(doc)
    frame(sheet, 267, 390)
    sheet.add_viewport(center=(130, 250), size=(220, 180), view_center_point=(100, 60), view_height=150)
    sheet.add_text("UPRIGHT", dxfattribs={"height": 10}).set_placement((20, 20))
    return made


def main():
    args, paths = drawings_to_score(__doc__.split("\n\n")[0], "look_sheet",
                                    "sheets made with ezdxf", write_sheets)
    plots, previews, failed = [], [], 0
    for path in paths:
        try:
            sheets = sheets_of(args.renderer, path)
        except Exception as error:  # a drawing the program refuses has no sheets to plot
            print("%-44s not read: %s" % (path.name, error))
            continue
        for sheet in sheets:
            name = "%s: %s" % (path.name, sheet)
            try:
                plotted, previewed = score(args.renderer, path, sheet, args.keep)
            except Exception as error:
                print("%-44s failed: %s" % (name, error))
                failed += 1
                plotted = previewed = 0.0
            else:
                print("%-44s PDF %.3f  preview %.3f" % (name, plotted, previewed))
            plots.append(plotted)
            previews.append(previewed)
    if not plots:
        print("no sheets")
        return 1
    print("PDF: median %.3f, worst %.3f; preview: median %.3f, worst %.3f; over %d sheets" % (
        statistics.median(plots), min(plots), statistics.median(previews), min(previews), len(plots)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
