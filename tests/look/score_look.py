#!/usr/bin/env python3
"""How closely the view draws drawings as ezdxf's drawing add-on does.

For each drawing, the view's picture of the model (look_render, fitted to
its extents on white) and ezdxf's picture of the same world window (its
drawing add-on with matplotlib) are reduced to ink masks, and scored by the
F1 measure of their ink within two pixels of each other: precision is the
share of our ink near ezdxf's, recall the share of ezdxf's ink near ours.
Prints each drawing's score, then the median and the worst.

Where ezdxf itself misreads a drawing or sets its texts otherwise than the
font does, its picture is mended as reference_document(),
words_by_their_advance(), bylayer_linetypes() and lines_without_end() say,
and only there.

    score_look.py --renderer build/tests/look/look_render [--write FOLDER] [DRAWING|FOLDER ...]

--write FOLDER writes the drawings of every entity kind and style made here
with ezdxf into FOLDER first and scores them too. With --keep FOLDER both
pictures and their masks are kept for a person to look at.
"""

import fresh_home  # noqa: F401  (before anything that reads the home folder)
import io
import logging
import math
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

import ezdxf
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402
from ink_masks import drawings_to_score, f1, ink  # noqa: E402

# Fonts a drawing names and the machine lacks are drawn in another face.
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
logging.getLogger("ezdxf").setLevel(logging.ERROR)

WIDTH, HEIGHT = 800, 600


def without_null_handles(text):
    """The drawing with its handles of 0 left out: 0 is the null handle,
    which names no object, and a record that gives it has no handle. An
    R12 drawing also loses its subclass markers, which that version does
    not have."""
    lines = text.splitlines()
    r12 = "AC1009" in lines[:40]
    kept = []
    for k in range(0, len(lines) - 1, 2):
        code, value = lines[k].strip(), lines[k + 1].strip()
        if (code in ("5", "105") and value == "0") or (r12 and code == "100"):
            continue
        kept += lines[k:k + 2]
    return "\n".join(kept) + "\n"


def reference_document(path):
    """The drawing as ezdxf reads it. A drawing its plain reader refuses is
    read by its recover mode, as a user of ezdxf would; one that both
    refuse for handles of 0 (IxMilia.Dxf writes one on every table record,
    and ezdxf takes it for a handle) is read without them. Otherwise the
    reference draws nothing and our picture, whatever it shows, scores 0."""
    from ezdxf import recover
    try:
        return ezdxf.readfile(str(path))
    except (ezdxf.DXFStructureError, ValueError):
        pass
    try:
        return recover.readfile(str(path))[0]
    except ValueError:
        text = Path(path).read_text(encoding="utf-8", errors="replace")
        return recover.read(io.BytesIO(without_null_handles(text).encode("utf-8")))[0]


def words_by_their_advance():
    """ezdxf sets the words of a paragraph text (and the parts of a stack)
    by the right edge of their last letter's ink, not by their advance: the
    gap after each word is narrower than the font's space by that letter's
    side bearing, so the words drift left of where the font sets them (and
    of where ezdxf itself sets the same letters in a one-line TEXT). The
    reference here measures a word by its advance, as the font sets it; the
    letters, their heights and every other placement stay ezdxf's."""
    from ezdxf.tools import fonts

    ink_width = fonts.MatplotlibFont.text_width
    if getattr(ink_width, "by_advance", False):
        return

    def advance(self, text):
        if not text.strip():
            return 0
        # The ink's right edge after the text and a letter, less that of the
        # letter alone: the text's advance.
        return ink_width(self, text + "X") - ink_width(self, "X")

    advance.by_advance = True
    fonts.MatplotlibFont.text_width = advance


def bylayer_linetypes(context, layout):
    """The render context with its layers' line types. ezdxf's RenderContext
    sets up the layers (set_current_layout) before it reads the drawing's
    line types, so every layer's pattern is empty and an entity whose line
    type is BYLAYER is drawn solid, while one that names the same line type
    itself is dashed. Setting the layout again, once the line types are
    read, gives the layers their patterns."""
    context.set_current_layout(layout)
    return context


def fit_points_where_control_points_fail(layout):
    """Splines whose control points are too few for their degree, or whose
    knots do not number the control points and the order, lose their
    control points, knots and weights where they have two fit points or
    more, so that they are drawn through their fit points."""
    for spline in layout.query("SPLINE"):
        count = spline.control_point_count()
        order = spline.dxf.degree + 1
        if count == 0 or (count >= order and spline.knot_count() == count + order):
            continue
        if spline.fit_point_count() >= 2:
            spline.control_points = []
            spline.knots = []
            spline.weights = []


def lines_without_end(layout, window):
    """The drawing add-on's settings for the drawing: ezdxf draws a
    construction line (XLINE) and a ray (RAY) as a stretch of a fixed
    length (20 units), where the DXF reference has them run without end.
    The reference draws them long enough to cross the whole window from
    wherever they start; nothing else changes."""
    from ezdxf.addons.drawing.config import Configuration

    x0, y0, x1, y1 = window
    reach = 0.0
    for line in layout.query("XLINE RAY"):
        sx, sy = line.dxf.start.x, line.dxf.start.y
        for cx, cy in ((x0, y0), (x0, y1), (x1, y0), (x1, y1)):
            reach = max(reach, math.hypot(cx - sx, cy - sy))
    config = Configuration.defaults()
    return config.with_changes(infinite_line_length=4 * reach + 1) if reach else config


def ezdxf_picture(path, window, width, height):
    words_by_their_advance()
    doc = reference_document(path)
    msp = doc.modelspace()
    dpi = 100
    figure = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    axes = figure.add_axes([0, 0, 1, 1])
    axes.set_axis_off()
    context = bylayer_linetypes(RenderContext(doc), msp)
    paper = LayoutProperties.from_layout(msp)
    paper.set_colors("#ffffff")
    backend = MatplotlibBackend(axes, adjust_figure=False)
    config = lines_without_end(msp, window)
    try:
        Frontend(context, backend, config).draw_layout(msp, finalize=False, layout_properties=paper)
    except ValueError:
        # ezdxf's drawing gives up on the whole drawing at one SPLINE whose
        # control points and knots the DXF reference does not allow (three
        # control points for degree 3, as @tarikjabiri/dxf writes one). Its
        # fit points are sound, and ezdxf draws a spline of fit points alone
        # through them: the reference drops the control points it cannot
        # use and keeps the fit points; its audit removes what is left
        # unusable.
        fit_points_where_control_points_fail(msp)
        doc.audit()
        axes.clear()
        axes.set_axis_off()
        context = bylayer_linetypes(RenderContext(doc), msp)
        backend = MatplotlibBackend(axes, adjust_figure=False)
        Frontend(context, backend, config).draw_layout(msp, finalize=False, layout_properties=paper)
    x0, y0, x1, y1 = window
    axes.set_xlim(x0, x1)
    axes.set_ylim(y0, y1)
    axes.set_facecolor("white")
    figure.patch.set_facecolor("white")
    figure.canvas.draw()
    picture = np.asarray(figure.canvas.buffer_rgba())[:, :, :3].copy()
    plt.close(figure)
    return picture


def read_png(path):
    return (plt.imread(str(path))[:, :, :3] * 255).round().astype(np.uint8)


def score(renderer, path, keep=None):
    with tempfile.TemporaryDirectory() as folder:
        ours_path = Path(folder) / "ours.png"
        run = subprocess.run([renderer, str(path), str(ours_path), str(WIDTH), str(HEIGHT)],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise RuntimeError(run.stderr.strip() or "look_render failed")
        window = [float(value) for value in run.stdout.split()]
        ours = read_png(ours_path)
        theirs = ezdxf_picture(path, window, WIDTH, HEIGHT)
        if keep:
            keep.mkdir(parents=True, exist_ok=True)
            plt.imsave(str(keep / (path.stem + "-ours.png")), ours)
            plt.imsave(str(keep / (path.stem + "-ezdxf.png")), theirs)
        return f1(ink(ours), ink(theirs))


# --- drawings of every kind, written with ezdxf --------------------------------


def write_drawings():
    """A drawing for each kind of entity and each style ezdxf writes, by
    name."""
    from ezdxf.enums import TextEntityAlignment

    made = {}

    def new(name):
        doc = ezdxf.new("R2018", setup=True)
        made[name] = doc
        return doc, doc.modelspace()

    doc, msp = new("lines_and_curves")
    msp.add_line((0, 0), (100, 40))
    msp.add_circle((50, 50), 30)
    msp.add_arc((120, 50), 25, 30, 250)
    msp.add_ellipse((200, 50), major_axis=(40, 10), ratio=0.4, start_param=0.3, end_param=5.5)
    msp.add_point((10, 90))
    msp.add_ray((0, 100), (1, 0.2))
    doc, msp = new("polylines")
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (50, 0, 2, 4, 0), (80, 40, 0, 0, -0.6), (20, 60)], format="xyseb")
    msp.add_polyline2d([(100, 0), (150, 10), (170, 50)], dxfattribs={"default_start_width": 3,
                                                                     "default_end_width": 1})
    msp.add_polyline3d([(0, 80, 0), (40, 120, 10), (80, 80, 5)])
    doc, msp = new("splines")
    msp.add_spline([(0, 0), (30, 60), (60, 20), (100, 70), (140, 10)])
    msp.add_open_spline([(0, 100), (40, 160), (80, 90), (120, 150)])
    msp.add_rational_spline([(150, 0), (170, 80), (200, 80), (220, 0)], weights=[1, 3, 3, 1])
    doc, msp = new("texts")
    msp.add_text("Align LEFT", dxfattribs={"height": 5}).set_placement((0, 0))
    msp.add_text("CENTER", dxfattribs={"height": 8, "rotation": 30}).set_placement(
        (80, 20), align=TextEntityAlignment.CENTER)
    msp.add_text("Small text", dxfattribs={"height": 1.5}).set_placement((0, 30))
    msp.add_mtext("Paragraph text\\Pwith two lines and {\\C1;red} words",
                  dxfattribs={"insert": (0, 80), "char_height": 4, "width": 80})
    msp.add_mtext("\\S1/2; and \\S3#4;", dxfattribs={"insert": (100, 80), "char_height": 5})
    msp.add_mtext("turned", dxfattribs={"insert": (150, 0), "char_height": 5, "rotation": 90})
    doc, msp = new("hatches")
    hatch = msp.add_hatch(color=1)
    hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 40), (0, 40)])
    hatch = msp.add_hatch(color=3)
    hatch.set_pattern_fill("ANSI31", scale=0.5)
    hatch.paths.add_polyline_path([(50, 0), (90, 0), (90, 40), (50, 40)])
    hatch = msp.add_hatch(color=5)
    edges = hatch.paths.add_edge_path()
    edges.add_line((100, 0), (140, 0))
    edges.add_spline(control_points=[(140, 0), (140, 40), (100, 40), (100, 0)],
                     knot_values=[0, 0, 0, 0, 1, 1, 1, 1])
    hatch = msp.add_hatch()
    hatch.set_gradient((255, 0, 0), (0, 0, 255))
    hatch.paths.add_polyline_path([(150, 0), (190, 0), (190, 40), (150, 40)])
    doc, msp = new("solids_and_wipeouts")
    msp.add_solid([(0, 0), (40, 0), (0, 40), (40, 40)], dxfattribs={"color": 2})
    msp.add_trace([(50, 0), (90, 0), (50, 10), (90, 10)])
    msp.add_3dface([(100, 0), (140, 0), (140, 40), (100, 40)])
    msp.add_circle((20, 60), 15)
    msp.add_wipeout([(10, 50), (30, 70)])
    doc, msp = new("dimensions")
    msp.add_line((0, 0), (100, 0))
    msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(100, 0)).render()
    msp.add_aligned_dim(p1=(0, 40), p2=(60, 80), distance=10).render()
    msp.add_linear_dim(base=(130, 50), p1=(120, 0), p2=(120, 100), angle=90).render()
    msp.add_radius_dim(center=(200, 50), radius=30, angle=45).render()
    msp.add_circle((200, 50), 30)
    doc, msp = new("blocks_and_linetypes")
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 5)
    block.add_line((-5, -5), (5, 5))
    for k in range(5):
        msp.add_blockref("MARK", (k * 20, 0), dxfattribs={"rotation": k * 20, "xscale": 1 + k * 0.2})
    for k, name in enumerate(("DASHED", "CENTER", "DOT", "DASHDOT")):
        msp.add_line((0, 20 + k * 10), (100, 20 + k * 10), dxfattribs={"linetype": name, "ltscale": 0.5})
    # Drawings as other writers leave them, one for each way one used to look
    # otherwise than its author drew it.
    from author_drawings import drawings
    made.update(drawings())
    return made


def main():
    args, paths = drawings_to_score(__doc__.split("\n\n")[0], "look_render",
                                    "ezdxf's drawings of every kind", write_drawings)
    scores = []
    for path in paths:
        try:
            value = score(args.renderer, path, args.keep)
        except Exception as error:  # a drawing either side cannot draw scores nothing
            print("%-40s failed: %s" % (path.name, error))
            value = 0.0
        else:
            print("%-40s %.3f" % (path.name, value))
        scores.append(value)
    if not scores:
        print("no drawings")
        return 1
    print("median %.3f, worst %.3f over %d drawings" % (statistics.median(scores), min(scores), len(scores)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
