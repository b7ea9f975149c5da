"""Every drawing looks as its author drew it: drawings written with ezdxf
(tests/look/author_drawings.py), each showing one way a drawing used to
look otherwise than its author drew it, open in orlix; the view is zoomed
to a window round the drawing and its pixels there are scored against
ezdxf's picture of the same window as tests/look scores pictures: F1 of
the ink within two pixels. Each scenario keeps what it judged (look.png,
the masks) and checks what the score alone would not tell."""

import sys
from pathlib import Path

import ezdxf
import numpy as np
import pytest
from ezdxf import bbox, recover
from PIL import Image

from test_drawing_look import Scale, box_of, pixels_of
from test_dxf_roundtrip import BATCH_BOUND, UNATTENDED
from test_plot_matches_view import picture

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "look"))
import author_drawings  # noqa: E402
from ink_masks import f1, ink, reduced  # noqa: E402
from score_look import ezdxf_picture  # noqa: E402

# A picture that leaves out a hatch's fill, a frame or a column's lines
# scores well under this; one drawn as ezdxf draws it, 0.97 or more.
LEAST = 0.95


def window_round(path, margin=0.15):
    """A window round the drawing's model (ezdxf's measure), grown by a
    share of its size on every side."""
    doc = ezdxf.readfile(str(path))
    box = bbox.extents(doc.modelspace())
    (x0, y0, _), (x1, y1, _) = box.extmin, box.extmax
    grow = margin * max(x1 - x0, y1 - y0)
    return (x0 - grow, y0 - grow), (x1 + grow, y1 + grow)


def open_drawing(orlix, name):
    path = author_drawings.save(name, orlix.work)
    orlix.start(path)
    # The user system's icon is no part of the drawing.
    orlix.command("UCSICON 0")
    orlix.wait_idle()
    return path


def rest(orlix):
    """The pointer off the view (its cross-hairs follow it), on the main
    window's title; returns the screenshot once the view is at rest."""
    wx, wy, ww, _ = orlix.geometry(orlix.main_window)
    orlix.move(wx + ww // 2, max(0, wy - 10))
    orlix.wait_idle()
    return orlix.grab()


def zoom_window(orlix, window):
    (x0, y0), (x1, y1) = window
    rect, background = orlix.view()
    before = rest(orlix)
    orlix.command("ZOOM W %r,%r %r,%r" % (x0, y0, x1, y1))
    orlix.wait_change(before, rect)
    return rect, background, rest(orlix)


def scored(orlix, path, window, rect, background, shot):
    """The screen's ink in the window against ezdxf's picture of it."""
    (x0, y0), (x1, y1) = window
    left, top, right, bottom = Scale(rect, window).box(x0, y0, x1, y1)
    left, top = max(left, rect[0]), max(top, rect[1])
    right, bottom = min(right, rect[2]), min(bottom, rect[3])
    ours = ink(picture(shot, (left, top, right, bottom)), background)
    theirs = ink(ezdxf_picture(path, (x0, y0, x1, y1), right - left, bottom - top))
    # The figure's size may round a pixel otherwise: one frame for both.
    height, width = min(ours.shape[0], theirs.shape[0]), min(ours.shape[1], theirs.shape[1])
    ours, theirs = reduced(ours, height, width), reduced(theirs, height, width)
    orlix.save_screenshot("look.png")
    Image.fromarray(np.where(ours, 0, 255).astype(np.uint8)).save(orlix.out / "ours-mask.png")
    Image.fromarray(np.where(theirs, 0, 255).astype(np.uint8)).save(orlix.out / "ezdxf-mask.png")
    value = f1(ours, theirs)
    print("%s scores %.3f against ezdxf's picture" % (path.name, value))
    return value


def look(orlix, name, window=None):
    """Opens the named drawing, zooms to the window (round the drawing when
    none is given) and scores the screen; returns the score and what the
    screen showed."""
    path = open_drawing(orlix, name)
    window = window or window_round(path)
    rect, background, shot = zoom_window(orlix, window)
    value = scored(orlix, path, window, rect, background, shot)
    return value, Scale(rect, window), shot, background


def inked(shot, box, background):
    """The pixels of a screen box that are not the view's background."""
    return [(x, y) for x, y, colour in shot.region(*box)
            if max(abs(int(a) - int(b)) for a, b in zip(colour, background)) > 40]


def test_a_hatch_bounded_by_lines_and_a_spline_edge_is_filled(orlix):
    """Three LINE edges and a SPLINE edge (rational, with weights and fit
    data, written as R2010 and later write it, its fit data's count 0 where
    it has none): the hatch fills inside them, the spline bulging as the
    SPLINE entity would."""
    value, at, shot, background = look(orlix, "author_hatch_spline_edge")
    # Red fills its square and the spline's bulge beyond x = 40; green, the
    # spline being its last edge, its own square and the bulge left of 60.
    red = pixels_of(shot, at.box(0, 0, 60, 40), "red", step=2)
    assert red, "the hatch with a spline edge in the middle of its path is not filled"
    left, top, right, bottom = box_of(red)
    assert right > at.x(44), "the fill stops short of the spline's bulge"
    green = pixels_of(shot, at.box(40, 0, 100, 40), "green", step=2)
    assert green, "the hatch with a spline as its last edge is not filled"
    assert value >= LEAST, "the hatches score %.3f against ezdxf's picture" % value


def test_an_ellipse_without_its_subclass_marker_keeps_its_axes(orlix):
    value, at, shot, background = look(orlix, "author_ellipse_without_marker")
    red = pixels_of(shot, at.box(0, 0, 60, 40), "red")
    assert red, "the whole ellipse is not drawn"
    left, top, right, bottom = box_of(red)
    # Its major axis is 2 * |(25, 10)| = 53.9 long: no unit circle.
    assert (right - left) / at.per_unit > 45, "the ellipse is %d pixels across" % (right - left)
    assert pixels_of(shot, at.box(60, -5, 120, 45), "green"), "the elliptical arc is not drawn"
    assert value >= LEAST, "the ellipses score %.3f against ezdxf's picture" % value


def test_zoom_extents_takes_in_the_corners_a_wide_polylines_widths_make(orlix):
    """A 2-D polyline in a tilted plane at an elevation, whose start and
    end widths make pointed corners: ZOOM E shows all of it, its ink kept
    off the view's edges, and the picture is ezdxf's."""
    path = open_drawing(orlix, "author_wide_polyline_ocs")
    rect, background = orlix.view()
    before = rest(orlix)
    orlix.command("ZOOM 0.3X")
    orlix.wait_change(before, rect)
    before = rest(orlix)
    orlix.command("ZOOM E")
    orlix.wait_change(before, rect)
    shot = rest(orlix)
    orlix.save_screenshot("extents.png")
    view = ink(picture(shot, rect), background)
    rows, columns = np.nonzero(view)
    assert rows.size, "ZOOM E shows nothing"
    height, width = view.shape
    # ZOOM E leaves a margin of a few pixels; a cut corner runs to the edge.
    edge = 1
    assert rows.min() >= edge and columns.min() >= edge and rows.max() < height - edge \
        and columns.max() < width - edge, \
        "the polyline runs off the view after ZOOM E (ink from %d,%d to %d,%d in %dx%d)" % (
            columns.min(), rows.min(), columns.max(), rows.max(), width, height)
    # It fills the view one way, as extents do.
    assert min(rows.min(), height - 1 - rows.max()) <= 12 or min(columns.min(), width - 1 - columns.max()) <= 12, \
        "ZOOM E leaves the polyline small in the view"
    window = window_round(path, margin=0.4)
    rect, background, shot = zoom_window(orlix, window)
    value = scored(orlix, path, window, rect, background, shot)
    assert value >= LEAST, "the wide polyline scores %.3f against ezdxf's picture" % value


def test_a_paragraph_texts_frame_is_drawn_round_it(orlix):
    """Texts whose group 90 asks for a frame: a line round the box the
    background mask would cover, one with the mask as well."""
    value, at, shot, background = look(orlix, "author_mtext_frame")
    # The first text's box: 60 wide from x = 0, from its top at y = 40 to
    # its second line's baseline; the frame half a height (2) outside it.
    # Its words stop well short of the right side, where the frame runs.
    assert inked(shot, at.box(61, 31, 63, 39), background), "no frame runs down the text's right side"
    assert inked(shot, at.box(20, 41.5, 40, 42.5), background), "no frame runs along the text's top"
    assert value >= LEAST, "the framed texts score %.3f against ezdxf's picture" % value


def test_paragraphs_stand_centred_right_aligned_and_justified(orlix):
    value, at, shot, background = look(orlix, "author_mtext_paragraphs")
    # Right-aligned in a box 80 wide: both lines end near its right side,
    # and the short one starts far from its left side.
    assert inked(shot, at.box(74, 47, 80, 60), background), "the right-aligned lines do not reach the right side"
    assert not inked(shot, at.box(0, 47, 40, 52), background), "the short right-aligned line starts on the left"
    # Centred: the first line's words stand off both sides.
    assert not inked(shot, at.box(0, 95, 12, 100), background), "the centred line starts on the left"
    # Justified: every line but the last reaches the right indent (two
    # heights of 4 in from the box's right side at x = 180).
    assert inked(shot, at.box(169, 84, 172, 96), background), \
        "the justified lines do not reach the right indent"
    # Tab stops at x 124 and 156: the last word starts at the second, with
    # nothing between it and the word before.
    assert inked(shot, at.box(156.5, 46.5, 159, 50), background), "the word after the second tab is not at its stop"
    assert not inked(shot, at.box(141, 45, 155, 51), background), "a tab is set as a space"
    assert value >= LEAST, "the aligned paragraphs score %.3f against ezdxf's picture" % value


def test_a_paragraph_texts_columns_stand_side_by_side(orlix):
    value, at, shot, background = look(orlix, "author_mtext_columns")
    # Static columns 30 wide and 5 apart from x = 0: the second column's
    # text at the top of x 35 to 65, the third's at x 70 to 100.
    assert inked(shot, at.box(36, 95, 64, 100), background), "the second static column is not beside the first"
    assert inked(shot, at.box(71, 95, 99, 100), background), "the third static column is not beside the second"
    # Dynamic columns 25 high: the words flow on into the second column.
    assert inked(shot, at.box(36, 40, 64, 50), background), "the words do not flow into the second column"
    assert value >= LEAST, "the texts in columns score %.3f against ezdxf's picture" % value


def test_a_multiple_insert_shows_its_attributes_at_every_copy(orlix):
    value, at, shot, background = look(orlix, "author_minsert_attributes")
    # Two rows 15 apart, three columns 20 apart from (10, 10): the
    # attribute stands inside each copy's circle.
    for row in range(2):
        for column in range(3):
            x, y = 10 + 20 * column, 10 + 15 * row
            assert inked(shot, at.box(x - 2, y - 1, x + 2, y + 1), background), \
                "no attribute inside the copy at row %d, column %d" % (row, column)
    assert value >= LEAST, "the multiple insert scores %.3f against ezdxf's picture" % value


# --- damaged drawings ---------------------------------------------------------

DAMAGED = {
    # The BLOCK_RECORD table without its head: its records stand where the
    # next table should begin.
    "author_damaged_table": "the BLOCK_RECORD table has no TABLE head",
    # The ENTITIES section before the TABLES section.
    "author_damaged_sections": None,
}


def modelspace_types(doc):
    return sorted(e.dxftype() for e in doc.modelspace())


@pytest.mark.parametrize("name", sorted(DAMAGED))
def test_a_damaged_drawing_recovers_whole_and_looks_as_ezdxfs_recovery_draws_it(orlix, name):
    """-recover reads what ezdxf's recovery reads, and the screen shows it
    as ezdxf draws it; a batch run's RECOVER lists what it repaired and
    saves the whole drawing."""
    path = author_drawings.save(name, orlix.work)
    expected = modelspace_types(recover.readfile(str(path))[0])
    copy = orlix.work / "recovered.dxf"
    fix = orlix.work / "fix.scr"
    fix.write_text("_RECOVER\n%s\n_SAVEAS\n%s\n_EXIT\n" % (path, copy))
    result = orlix.run_batch("-b", fix, timeout=BATCH_BOUND, env=UNATTENDED)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out
    if DAMAGED[name]:
        assert DAMAGED[name] in out, out
    saved = ezdxf.readfile(str(copy))
    assert modelspace_types(saved) == expected, out

    orlix.start("-recover", path)
    orlix.command("UCSICON 0")
    orlix.wait_idle()
    window = window_round(copy)
    rect, background, shot = zoom_window(orlix, window)
    value = scored(orlix, path, window, rect, background, shot)
    assert value >= LEAST, "the recovered drawing scores %.3f against ezdxf's picture" % value


def test_an_entity_outside_its_section_is_read_into_model_space(orlix):
    """A LINE after the ENTITIES section's ENDSEC, outside any section: the
    plain reading refuses the drawing, RECOVER reads the line into model
    space with the rest and says so."""
    doc = author_drawings.damaged_base()
    whole = orlix.work / "whole.dxf"
    doc.saveas(str(whole))
    path = orlix.work / "stray.dxf"
    path.write_text(author_drawings.fix_entity_outside(whole.read_text()))
    copy = orlix.work / "recovered.dxf"
    fix = orlix.work / "fix.scr"
    fix.write_text("_RECOVER\n%s\n_SAVEAS\n%s\n_EXIT\n" % (path, copy))
    result = orlix.run_batch("-b", fix, timeout=BATCH_BOUND, env=UNATTENDED)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "LINE stands outside the ENTITIES section" in out, out
    assert modelspace_types(ezdxf.readfile(str(copy))) == modelspace_types(doc), out
