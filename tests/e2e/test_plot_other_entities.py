"""The plot preview and the PDF plot draw what the view draws of entities
other writers leave (tests/e2e/test_drawing_look_other_entities.py judges
the view): each drawing of tests/look/author_drawings.py gets a sheet whose
viewport shows its model. The view of the viewport scores against ezdxf's
picture of the model it shows, or, for construction lines and rays, shows
them cut at its border; the preview's page and the PDF file the print
writes (read by poppler's pdftoppm) score against the view's paper as
tests/look scores pictures: F1 of the ink within two pixels."""

# CTest COST 150

import sys
from pathlib import Path

import ezdxf
import pytest

from test_drawing_look import Scale, pixels_of
from test_drawing_look_authors import LEAST, zoom_window
from test_drawing_look_other_entities import on_border
from test_plot_matches_view import paper_box, picture, preview_and_plot, printable_share

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "look"))
import author_drawings  # noqa: E402
from ink_masks import f1, ink, reduced  # noqa: E402
from score_look import ezdxf_picture  # noqa: E402
from score_sheets import without_band  # noqa: E402

NAMES = ["author_mtext_turned_over", "author_mtext_linked_columns", "author_construction_lines",
         "author_mesh_and_multileader", "author_arc_and_radius_dimensions"]
# The model each sheet's viewport shows (its middle and height).
MODEL_WINDOWS = {
    "author_mtext_turned_over": ((80, 50), 60),
    "author_mtext_linked_columns": ((32, 35), 50),
    "author_construction_lines": ((50, 30), 100),
    "author_mesh_and_multileader": ((80, 20), 110),
    "author_arc_and_radius_dimensions": ((105, 55), 110),
}
# A4 across, its viewport's middle and size on it.
VIEWPORT = ((148.5, 105), (240, 160))


def sheet_drawing(orlix, name):
    """The named drawing with a sheet, "Layout1", whose one viewport shows
    its model; saved in the work folder."""
    made = author_drawings.drawings()[name]
    doc, fix = made if isinstance(made, tuple) else (made, None)
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
    (cx, cy), height = MODEL_WINDOWS[name]
    centre, size = VIEWPORT
    sheet.add_viewport(center=centre, size=size, view_center_point=(cx, cy), view_height=height)
    path = orlix.work / (name + ".dxf")
    doc.saveas(str(path))
    if fix:
        path.write_text(fix(path.read_text(encoding="utf-8")), encoding="utf-8")
    return path


def paper_window(path):
    """The paper's corners on the sheet, as test_plot_matches_view finds them."""
    return paper_box(ezdxf.readfile(str(path)).layouts.get("Layout1"))


@pytest.mark.parametrize("name", NAMES)
def test_the_preview_and_the_pdf_plot_of_a_sheet_draw_them_as_the_view_does(orlix, name):
    """A sheet whose viewport shows the drawing's model: the view of the
    viewport scores against ezdxf's picture of the model it shows (or, for
    the lines without end, shows them cut at its border), and the preview's
    page and the PDF plot score against the view's paper."""
    path = sheet_drawing(orlix, name)
    orlix.start(path)
    orlix.command("UCSICON 0")
    orlix.command('(setvar "CTAB" "Layout1")')
    orlix.wait_idle()
    x0, y0, x1, y1 = paper_window(path)
    rect, background, shot = zoom_window(orlix, ((x0, y0), (x1, y1)))
    at = Scale(rect, ((x0, y0), (x1, y1)))
    paper = at.box(x0, y0, x1, y1)
    paper = (max(paper[0], rect[0]), max(paper[1], rect[1]), min(paper[2], rect[2]), min(paper[3], rect[3]))
    view = ink(picture(shot, paper), background)
    orlix.save_screenshot("view.png")

    # The viewport's inside, a few pixels in from its border.
    (vx, vy), (vw, vh) = VIEWPORT
    inside = at.box(vx - vw / 2, vy - vh / 2, vx + vw / 2, vy + vh / 2)
    inside = (inside[0] + 4, inside[1] + 4, inside[2] - 4, inside[3] - 4)
    if name == "author_construction_lines":
        # Cut at the viewport's border: red and green reach it, and nothing
        # of them lies outside it.
        edges = on_border(shot, inside, "red", inset=3)
        assert sum(1 for edge in edges.values() if edge) >= 2, "the construction line does not reach the viewport's border"
        assert on_border(shot, inside, "green", inset=3)["top"], "the ray does not reach the viewport's border"
        outside = [p for p in pixels_of(shot, paper, "red", step=2)
                   if not (inside[0] - 6 <= p[0] <= inside[2] + 6 and inside[1] - 6 <= p[1] <= inside[3] + 6)]
        assert not outside, "the construction line runs out of its viewport at %s" % outside[:3]
    else:
        (cx, cy), height = MODEL_WINDOWS[name]
        width = height * vw / vh
        # The model the inside shows, less the inset.
        shrink = 4 / (at.per_unit * vh / height) if at.per_unit else 0
        model = (cx - width / 2 + shrink, cy - height / 2 + shrink, cx + width / 2 - shrink, cy + height / 2 - shrink)
        ours = ink(picture(shot, inside), background)
        theirs = ink(ezdxf_picture(path, model, inside[2] - inside[0], inside[3] - inside[1]))
        h, w = min(ours.shape[0], theirs.shape[0]), min(ours.shape[1], theirs.shape[1])
        value = f1(reduced(ours, h, w), reduced(theirs, h, w))
        print("the viewport of %s scores %.3f against ezdxf's picture" % (name, value))
        assert value >= LEAST, "the viewport's model scores %.3f against ezdxf's picture" % value

    view, previewed, plotted, _ = preview_and_plot(orlix, view, path.parent / ("%s-Layout1.pdf" % path.stem))
    box = printable_share(ezdxf.readfile(str(path)).layouts.get("Layout1"))

    def kept(mask):
        return without_band(without_band(mask, box), (0, 0, 1, 1))

    scores = {"preview": f1(kept(previewed), kept(view)), "PDF": f1(kept(plotted), kept(view))}
    print("%s: scores against the view: %r" % (name, scores))
    for what, value in scores.items():
        assert value >= LEAST, "the %s scores %.3f against the view" % (what, value)
