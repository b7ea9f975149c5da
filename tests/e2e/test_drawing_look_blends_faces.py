"""Gradients and text faces look as their authors drew them: drawings written
with ezdxf (tests/look/author_drawings.py) open in orlix, the view zoomed to
a window round them and scored against ezdxf's picture as
test_drawing_look_authors.py does; what the score cannot tell (a blend
without bands, its colours where the format puts them, the face a style
names) is read from the screen's pixels."""

import numpy as np

from test_drawing_look import Scale
from test_drawing_look_authors import (LEAST, ezdxf_picture, ink, look, open_drawing, picture, reduced, scored,
                                       window_round, zoom_window)


def channel_steps(shot, y, x0, x1):
    """The colours along a screen row from x0 to x1 and the largest step
    of any channel between neighbours."""
    colours = [shot.pixel(x, y) for x in range(x0, x1)]
    steps = [max(abs(int(a) - int(b)) for a, b in zip(p, q)) for p, q in zip(colours, colours[1:])]
    return colours, max(steps)


def near_colour(colour, target, slack=40):
    return all(abs(int(c) - t) <= slack for c, t in zip(colour, target))


def test_gradients_blend_smoothly_in_their_colours(orlix):
    """Three gradient hatches 40 units square: red to blue turned 30
    degrees, one green darkened by its tint as a cylinder, yellow round a
    dark blue centre as a sphere. Each blends a pixel at a time (no bands
    of one colour several pixels wide), its ends and centre in the colours
    the hatch's gradient groups give."""
    value, at, shot, background = look(orlix, "author_gradients")
    assert at.per_unit > 2, "the squares are too small on screen to judge (%.1f pixels a unit)" % at.per_unit

    for name, x0, colour_range in (("linear", 0, 255), ("cylinder", 50, 64), ("sphere", 100, 255)):
        y = int(at.y(20))
        left, right = int(at.x(x0 + 4)), int(at.x(x0 + 36))
        colours, step = channel_steps(shot, y, left, right)
        assert step <= 6, "the %s gradient steps by %d in one pixel: bands" % (name, step)
        # A blend in bands holds a few dozen colours, each over several
        # pixels; a smooth one nearly a colour a pixel where the channels
        # change faster than the pixels go by.
        distinct = len(set(colours))
        wanted = 0.5 * min(len(colours), colour_range)
        if name == "sphere":
            wanted /= 2  # the row crosses the centre: each colour twice
        assert distinct >= wanted, "the %s gradient shows %d colours over %d pixels" % (
            name, distinct, len(colours))

    # LINEAR at 30 degrees: red on the low side (bottom left), blue on the
    # high side (top right).
    assert near_colour(shot.pixel(int(at.x(1)), int(at.y(1))), (255, 0, 0), 60)
    assert near_colour(shot.pixel(int(at.x(39)), int(at.y(39))), (0, 0, 255), 60)
    # CYLINDER, one colour with a tint of 0.3: green at the sides, the
    # darker green (0, 96, 0) down the middle, shifted towards the low side.
    side = shot.pixel(int(at.x(51)), int(at.y(20)))
    middle = min((shot.pixel(x, int(at.y(20))) for x in range(int(at.x(52)), int(at.x(88)))),
                 key=lambda c: c[1])
    assert near_colour(side, (0, 160, 0), 20), side
    assert near_colour(middle, (0, 96, 0), 12), middle
    # SPHERICAL: the second colour (dark blue) at the centre, the first
    # (yellow) at the corners.
    assert near_colour(shot.pixel(int(at.x(120)), int(at.y(20))), (0, 0, 160), 16)
    assert near_colour(shot.pixel(int(at.x(100.5)), int(at.y(0.5))), (255, 255, 0), 40)
    assert value >= LEAST, "the gradients score %.3f against ezdxf's picture" % value


def masks(orlix, name):
    """Opens the named drawing zoomed round it; the screen's ink there and
    ezdxf's of the same window (one frame for both), the window and its
    score."""
    path = open_drawing(orlix, name)
    window = window_round(path)
    rect, background, shot = zoom_window(orlix, window)
    value = scored(orlix, path, window, rect, background, shot)
    (x0, y0), (x1, y1) = window
    left, top, right, bottom = Scale(rect, window).box(x0, y0, x1, y1)
    left, top = max(left, rect[0]), max(top, rect[1])
    right, bottom = min(right, rect[2]), min(bottom, rect[3])
    ours = ink(picture(shot, (left, top, right, bottom)), background)
    theirs = ink(ezdxf_picture(path, (x0, y0, x1, y1), right - left, bottom - top))
    height, width = min(ours.shape[0], theirs.shape[0]), min(ours.shape[1], theirs.shape[1])
    return reduced(ours, height, width), reduced(theirs, height, width), window, value


def ink_span(mask, rows):
    """The first and last column with ink in a band of rows; None if none."""
    columns = np.nonzero(mask[rows[0]:rows[1]].any(axis=0))[0]
    return (int(columns[0]), int(columns[-1])) if len(columns) else None


def test_texts_are_drawn_in_the_faces_their_styles_and_codes_name(orlix):
    """Texts in styles naming DejaVu Sans, Serif and Sans Mono by their
    files and one naming a shape font, and a paragraph text whose codes ask
    for a bold serif and an italic sans: each line as long on the screen as
    in ezdxf's picture, which sets each in the face it names (one face for
    all would make the monospaced line and the serif ones far shorter or
    longer), and the whole scoring as ezdxf's picture."""
    ours, theirs, window, value = masks(orlix, "author_text_faces")
    (x0, y0), (x1, y1) = window
    per_unit = ours.shape[0] / (y1 - y0)

    def rows(baseline):
        top = int((y1 - (baseline + 6)) * per_unit)
        return max(0, top), int((y1 - (baseline - 2)) * per_unit)

    lines = {"SANS": 60, "SERIF": 45, "MONO": 30, "paragraph": 80 - 5}
    for name, baseline in lines.items():
        got, wanted = ink_span(ours, rows(baseline)), ink_span(theirs, rows(baseline))
        assert got, "the %s line is not drawn" % name
        assert wanted, "ezdxf draws no %s line" % name
        length, expected = got[1] - got[0], wanted[1] - wanted[0]
        assert abs(length - expected) <= max(4, 0.04 * expected), (
            "the %s line is %d pixels long, ezdxf's %d: not in the face its style names" % (name, length, expected))
    # The shape font's line is set in the program's own face with its ink at
    # the text's point, where ezdxf sets a TrueType stand-in by its advance.
    assert value >= 0.9, "the texts score %.3f against ezdxf's picture" % value


def test_a_gradient_on_a_sheet_blends_in_the_pdf_plot_as_on_the_screen(orlix):
    """A red-to-blue gradient hatch on a sheet, plotted to PDF: along its
    middle the page runs from red to blue a little at a time, neither one
    colour nor bands."""
    import ezdxf
    from test_sheets_on_paper import plot_layout, rendered

    doc = ezdxf.new("R2018")
    hatch = doc.layout("Layout1").add_hatch()
    hatch.set_gradient((255, 0, 0), (0, 0, 255), rotation=0, name="LINEAR")
    hatch.paths.add_polyline_path([(20, 20), (180, 20), (180, 120), (20, 120)], is_closed=True)
    page = rendered(orlix, plot_layout(orlix, doc, "gradient"), "gradient")

    coloured = np.abs(page[:, :, 0] - page[:, :, 2]) > 60
    middle = int(np.argmax(coloured.sum(axis=1)))
    columns = np.nonzero(coloured[middle])[0]
    assert len(columns) > 1000, "the gradient is not on the page"
    run = page[middle, columns[0] + 5:columns[-1] - 5]
    assert near_colour(run[0], (255, 0, 0)) and near_colour(run[-1], (0, 0, 255)), (run[0], run[-1])
    steps = np.abs(np.diff(run, axis=0)).max()
    assert steps <= 8, "the blend has steps of %d" % steps
    assert len({tuple(colour) for colour in run}) > 100, "the blend has too few colours"
