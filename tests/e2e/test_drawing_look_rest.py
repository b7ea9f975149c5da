"""The rest of what drawings from other programs look like: the round and
shifted kinds of gradient hatches, line type generation along old-style
polylines, wipeout frames shown but not plotted, and the point style, line
weights and fills changed while the drawing is open. Each drawing is written
here with ezdxf, opened in orlix and judged by the pixels on the screen (and
in the plot preview); look.png keeps what was judged."""

import collections
import re

import ezdxf

from test_drawing_look import Scale, pixels_of, settle, show
from test_drawing_look_more import add_generation_polylines, check_line_type_generation, seen, share_of

# --- gradients -----------------------------------------------------------------

GRADIENT_WINDOW = ((0, 0), (310, 100))
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
SIDE = 40
# Each kind in a square of its own: name, shift, lower left corner.
GRADIENTS = (
    ("SPHERICAL", 0.0, (10, 55)),
    ("INVSPHERICAL", 0.0, (60, 55)),
    ("HEMISPHERICAL", 0.0, (110, 55)),
    ("INVHEMISPHERICAL", 0.0, (160, 55)),
    ("CURVED", 0.0, (210, 55)),
    ("INVCURVED", 0.0, (260, 55)),
    ("CYLINDER", 0.0, (10, 5)),
    ("INVCYLINDER", 0.0, (60, 5)),
    ("LINEAR", 0.0, (110, 5)),
    ("LINEAR", 1.0, (160, 5)),
    ("SPHERICAL", 1.0, (210, 5)),
)


def gradient_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    for name, shift, (x, y) in GRADIENTS:
        hatch = msp.add_hatch()
        hatch.set_gradient(BLUE, YELLOW, rotation=0, centered=shift, name=name)
        hatch.paths.add_polyline_path([(x, y), (x + SIDE, y), (x + SIDE, y + SIDE), (x, y + SIDE)], flags=1)
    return doc


def test_round_and_shifted_gradients_change_from_centre_to_edge_as_their_kind_says(orlix):
    rect, background, shot = show(orlix, gradient_drawing(), "gradients.dxf", GRADIENT_WINDOW, "blue")
    at = Scale(rect, GRADIENT_WINDOW)

    def second(square, u, v):
        """The share of the second colour (yellow) at a place of a square,
        u and v from 0 to 1 across and up it: red rises from blue's 0 to
        yellow's 255."""
        name, shift, (x, y) = GRADIENTS[square]
        r, g, b = shot.pixel(int(at.x(x + u * SIDE)), int(at.y(y + v * SIDE)))
        assert abs(r - g) < 40 and abs(r + b - 255) < 60, \
            "the %s gradient shows %s, not a blend of blue and yellow" % (name, (r, g, b))
        return r / 255

    def check(square, u, v, low, high, what):
        found = second(square, u, v)
        name, shift, _ = GRADIENTS[square]
        assert low <= found <= high, "the %s gradient (shift %g) is %.0f%% yellow %s" % (
            name, shift, found * 100, what)

    # A sphere: yellow at the centre, blue towards the corners; the inverse
    # the other way round.
    check(0, 0.5, 0.5, 0.85, 1.0, "at its centre")
    check(0, 0.05, 0.05, 0.0, 0.2, "at its corner")
    check(1, 0.5, 0.5, 0.0, 0.15, "at its centre")
    check(1, 0.95, 0.95, 0.8, 1.0, "at its corner")
    # Half a sphere standing on the bottom side.
    check(2, 0.5, 0.05, 0.85, 1.0, "at the middle of its bottom side")
    check(2, 0.5, 0.5, 0.35, 0.7, "at its centre")
    check(2, 0.05, 0.95, 0.0, 0.2, "at its top corner")
    check(3, 0.5, 0.05, 0.0, 0.15, "at the middle of its bottom side")
    check(3, 0.95, 0.95, 0.8, 1.0, "at its top corner")
    # Curved: yellow along the bottom, falling off faster than a straight
    # blend does; the inverse rises faster.
    check(4, 0.5, 0.03, 0.85, 1.0, "at its bottom")
    check(4, 0.5, 0.5, 0.15, 0.37, "half way up")
    check(4, 0.5, 0.97, 0.0, 0.1, "at its top")
    check(5, 0.5, 0.03, 0.0, 0.15, "at its bottom")
    check(5, 0.5, 0.5, 0.63, 0.85, "half way up")
    # Cylinders: yellow down the middle, or at the sides.
    check(6, 0.5, 0.5, 0.85, 1.0, "down its middle")
    check(6, 0.03, 0.5, 0.0, 0.15, "at its side")
    check(7, 0.5, 0.5, 0.0, 0.15, "down its middle")
    check(7, 0.97, 0.5, 0.85, 1.0, "at its side")
    # Shifted, the middle of the blend moves a quarter to the left, and a
    # sphere's centre to the upper left.
    check(8, 0.25, 0.5, 0.15, 0.35, "a quarter across")
    check(9, 0.25, 0.5, 0.4, 0.6, "a quarter across")
    check(10, 0.25, 0.75, 0.85, 1.0, "at its upper left")
    check(10, 0.5, 0.5, 0.4, 0.8, "at its middle")
    # Nothing outside the squares.
    for x, y in ((55, 75), (105, 25), (5, 50)):
        assert shot.pixel(int(at.x(x)), int(at.y(y))) == background, "a gradient spills out at (%s, %s)" % (x, y)


# --- line type generation along old-style polylines ------------------------------

POLYLINE_WINDOW = ((0, 0), (200, 100))


def old_polyline_drawing():
    doc = ezdxf.new("R2000")
    add_generation_polylines(doc, doc.modelspace().add_polyline2d, 80, 40)
    return doc


def test_old_polylines_run_their_line_type_along_the_whole_line_only_where_asked(orlix):
    rect, background, shot = show(orlix, old_polyline_drawing(), "polylines.dxf", POLYLINE_WINDOW, "yellow")
    check_line_type_generation(shot, Scale(rect, POLYLINE_WINDOW), 80, 40)


# --- wipeout frames on screen and on paper ----------------------------------------

WIPEOUT_WINDOW = ((0, 0), (200, 50))


def wipeout_drawing(frame):
    """A circle on the left, a wipeout on the right with its frame as the
    drawing's wipeout variables say."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    msp.add_circle((25, 25), 15, dxfattribs={"color": 1})
    msp.add_wipeout([(150, 10), (180, 40)], dxfattribs={"color": 4})
    doc.set_wipeout_variables(frame=frame)
    return doc


# A byte of a screenshot as 1 where the channel is of paper white.
PAPER = bytes(1 if value >= 250 else 0 for value in range(256))


def page_of(shot):
    """The box of the plot preview's printable area (inside its border on
    the paper): the white rectangle whose rows are the longest runs of
    white on the screen, most often the same."""
    runs = []
    span = shot.width * 4
    for y in range(shot.height):
        row = shot.data[y * span:(y + 1) * span].translate(PAPER)
        channels = [int.from_bytes(row[c::4], "big") for c in range(3)]
        white = (channels[0] & channels[1] & channels[2]).to_bytes(shot.width, "big")
        longest = max(((m.start(), m.end()) for m in re.finditer(b"\x01+", white)),
                      key=lambda run: run[1] - run[0], default=(0, 0))
        if longest[1] - longest[0] >= 150:
            runs.append((longest, y))
    if not runs:
        return None
    (x0, x1), count = collections.Counter(run for run, _ in runs).most_common(1)[0]
    if count < 150:
        return None
    # Up and down the run's ends from one of its rows: rows crossed by ink
    # have runs of their own, but are white at the ends.
    def white(y):
        return min(shot.pixel(x0, y)) >= 250 and min(shot.pixel(x1 - 1, y)) >= 250

    y0 = y1 = next(y for run, y in runs if run == (x0, x1))
    while y0 > 0 and white(y0 - 1):
        y0 -= 1
    while y1 + 1 < shot.height and white(y1 + 1):
        y1 += 1
    return x0, y0, x1, y1


def preview_ink(orlix):
    """Opens the plot preview and measures the ink in its printable area
    (pixels of any colour but the paper's white, as the view draws them), a
    little in from its border: how many pixels, and how far they spread
    across it (the larger share of its width or height). Closes the preview
    again."""
    orlix.command("PREVIEW")
    dialog = orlix.wait_window("Print Preview")
    orlix.wait_shot(lambda shot: page_of(shot) is not None, "the preview to show its page")
    orlix.wait_idle()
    shot = orlix.grab()
    orlix.save_screenshot("preview.png")
    x0, y0, x1, y1 = page_of(shot)
    dx, dy = (x1 - x0) // 30 + 1, (y1 - y0) // 30 + 1
    inner = (x0 + dx, y0 + dy, x1 - dx, y1 - dy)
    ink = [(x, y) for x, y, colour in shot.region(*inner) if min(colour) < 225]
    spread = 0.0
    if ink:
        spread = max((max(x for x, _ in ink) - min(x for x, _ in ink)) / (inner[2] - inner[0]),
                     (max(y for _, y in ink) - min(y for _, y in ink)) / (inner[3] - inner[1]))
    orlix.close_window(dialog)
    orlix.wait_gone(dialog)
    return len(ink), spread


def check_wipeout_frame(orlix, frame, shown, plotted):
    rect, background, shot = show(orlix, wipeout_drawing(frame), "wipeout%d.dxf" % frame, WIPEOUT_WINDOW, "red")
    at = Scale(rect, WIPEOUT_WINDOW)
    edges = [seen(shot, at, "cyan", x, y) for x, y in ((150, 25), (180, 25), (165, 10), (165, 40))]
    if shown:
        assert all(edges), "WIPEOUTFRAME %d: the wipeout's frame is not shown on screen" % frame
    else:
        assert not any(edges), "WIPEOUTFRAME %d: the wipeout's frame is shown on screen" % frame
    # The paper: the circle at one end; the frame, where plotted, reaching
    # to the other end.
    ink, spread = preview_ink(orlix)
    assert ink > 0, "the plot preview does not show the circle"
    if plotted:
        assert spread > 0.6, "WIPEOUTFRAME %d: the plot preview leaves the wipeout's frame out" % frame
    else:
        assert spread < 0.4, "WIPEOUTFRAME %d: the plot preview shows the wipeout's frame" % frame


def test_wipeout_frames_set_to_2_are_shown_on_screen_but_not_plotted(orlix):
    check_wipeout_frame(orlix, 2, shown=True, plotted=False)


def test_wipeout_frames_set_to_1_are_shown_and_plotted(orlix):
    check_wipeout_frame(orlix, 1, shown=True, plotted=True)


def test_wipeout_frames_set_to_0_are_neither_shown_nor_plotted(orlix):
    check_wipeout_frame(orlix, 0, shown=False, plotted=False)


# --- display variables changed in a session ---------------------------------------

SESSION_WINDOW = ((0, 0), (200, 100))


def session_drawing():
    doc = ezdxf.new()
    doc.header["$PDMODE"] = 0
    doc.header["$PDSIZE"] = 10
    doc.header["$LWDISPLAY"] = 0
    doc.header["$FILLMODE"] = 1
    msp = doc.modelspace()
    msp.add_point((30, 70), dxfattribs={"color": 1})
    msp.add_line((10, 30), (190, 30), dxfattribs={"color": 4, "lineweight": 100})
    msp.add_solid([(120, 55), (170, 55), (120, 85), (170, 85)], dxfattribs={"color": 2})
    return doc


def test_point_style_line_weights_and_fills_change_on_screen_in_the_session(orlix):
    rect, background, shot = show(orlix, session_drawing(), "session.dxf", SESSION_WINDOW, "yellow")
    at = Scale(rect, SESSION_WINDOW)

    def thickness(shot):
        column = int(at.x(100))
        ys = [y for _, y in pixels_of(shot, (column, int(at.y(30)) - 12, column + 1, int(at.y(30)) + 13), "cyan")]
        return max(ys) - min(ys) + 1 if ys else 0

    def figure(shot):
        # The circle of PDMODE 34 round the point, 10 units across.
        return seen(shot, at, "red", 35, 70, slack=1) and seen(shot, at, "red", 30, 75, slack=1)

    assert not figure(shot), "a point of PDMODE 0 shows a figure"
    assert thickness(shot) <= 2, "a line is drawn wide while LWDISPLAY is off"
    assert share_of(shot, at, "yellow", 120, 55, 170, 85) > 0.97, "the solid is not filled"

    # The variable typed as a command: the points take their new figure at once.
    orlix.command("PDMODE 34")
    shot = orlix.wait_shot(figure, "the point to show the figure of PDMODE 34")
    # Through SETVAR: line weights show at once.
    orlix.command("SETVAR LWDISPLAY 1")
    shot = orlix.wait_shot(lambda shot: thickness(shot) >= 3, "the line to show its weight")
    assert 3 <= thickness(shot) <= 5, "a line 1 mm wide is %d pixels" % thickness(shot)

    # Fills change at the next REGEN, as the drawing's users expect.
    orlix.command("FILLMODE 0")
    orlix.command("REGEN")
    shot = orlix.wait_shot(lambda shot: share_of(shot, at, "yellow", 120, 55, 170, 85) < 0.05,
                           "the solid to show as an outline after REGEN")
    for x, y in ((120, 70), (170, 70), (145, 55), (145, 85)):
        assert seen(shot, at, "yellow", x, y), "the solid's outline misses (%s, %s)" % (x, y)
    orlix.command("FILLMODE 1")
    orlix.command("REGEN")
    shot = orlix.wait_shot(lambda shot: share_of(shot, at, "yellow", 120, 55, 170, 85) > 0.97,
                           "the solid to be filled again after REGEN")
    settle(orlix, rect)
    orlix.save_screenshot("look.png")
