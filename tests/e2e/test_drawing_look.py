"""Drawings from other programs look as their authors drew them: drawings
written here with ezdxf are opened in orlix, zoomed to a known window, and
judged by the pixels on the screen. Each scenario keeps a screenshot of
what it judged (look.png) for a person to see."""

import ezdxf
from ezdxf.enums import TextEntityAlignment

# A marker's colour (ACI 3) and the colours the texts are drawn in.
GREEN = 3
PALETTE = {1: "red", 2: "yellow", 4: "cyan", 5: "blue", 6: "magenta", 30: "orange"}


def is_colour(name, colour):
    """Whether a pixel is mostly of the named colour (anti-aliased edges on a
    dark background are darker, never of another hue)."""
    r, g, b = colour
    if name == "red":
        return r > 90 and g < r * 0.45 and b < r * 0.45
    if name == "green":
        return g > 90 and r < g * 0.45 and b < g * 0.45
    if name == "yellow":
        return r > 90 and g > 90 and b < min(r, g) * 0.45 and abs(r - g) < 40
    if name == "cyan":
        return g > 90 and b > 90 and r < min(g, b) * 0.45
    if name == "blue":
        return b > 90 and r < b * 0.45 and g < b * 0.45
    if name == "magenta":
        return r > 90 and b > 90 and g < min(r, b) * 0.45
    if name == "orange":
        return r > 90 and g > r * 0.3 and g < r * 0.8 and b < r * 0.2
    raise ValueError(name)


def pixels_of(shot, rect, name, step=1):
    return [(x, y) for x, y, colour in shot.region(*rect, step=step) if is_colour(name, colour)]


def box_of(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def settle(orlix, rect):
    """Moves the cursor off the drawing onto the command line below it and
    waits for the view to rest; returns the screenshot."""
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def show(orlix, doc, name, window, expect, wide=False):
    """Saves the drawing, opens it in orlix, zooms to the window (two
    corners in drawing units) and waits until the view shows pixels of the
    colour named by expect; returns the view's rectangle, its background
    and the screenshot, which is kept as look.png. `wide`: the properties
    palette is put away first (Ctrl+1), for small details to show larger."""
    path = orlix.work / name
    doc.saveas(str(path))
    orlix.start(path)
    if wide:
        orlix.focus(orlix.main_window)
        narrow = orlix.view()[0]
        orlix.key("ctrl+1")
        orlix.wait_for(lambda: orlix.view()[0][2] > narrow[2] + 100, "the view to take the palette's place")
    (x0, y0), (x1, y1) = window
    # The window is zoomed to again if the view changed its size meanwhile
    # (palettes laid out late on a loaded machine): the picture's scale is
    # the one of the view the window was fitted to.
    for _ in range(3):
        rect, background = orlix.view()
        # Out by half first, so that the window is sure to change the
        # picture whatever view the drawing opened at.
        before = settle(orlix, rect)
        orlix.command("ZOOM 0.5X")
        orlix.wait_change(before, rect)
        before = settle(orlix, rect)
        orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
        orlix.wait_change(before, rect)
        orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
        orlix.wait_shot(lambda shot: pixels_of(shot, rect, expect), "the view to show %s" % expect)
        shot = settle(orlix, rect)
        if orlix.view()[0] == rect:
            break
    orlix.save_screenshot("look.png")
    return rect, background, shot


class Scale:
    """Drawing units onto the screen after ZOOM W: the window's centre at
    the view's centre, one scale for both axes."""

    def __init__(self, rect, window):
        (x0, y0), (x1, y1) = window
        left, top, right, bottom = rect
        self.per_unit = min((right - left) / (x1 - x0), (bottom - top) / (y1 - y0))
        self.cx, self.cy = (x0 + x1) / 2, (y0 + y1) / 2
        self.mx, self.my = (left + right) / 2, (top + bottom) / 2

    def x(self, x):
        return self.mx + (x - self.cx) * self.per_unit

    def y(self, y):
        return self.my - (y - self.cy) * self.per_unit

    def box(self, x0, y0, x1, y1):
        """The screen rectangle (left, top, right, bottom) of a drawing window."""
        return (int(self.x(x0)), int(self.y(y1)), int(self.x(x1)) + 1, int(self.y(y0)) + 1)


def near(value, target, slack=2.0):
    return abs(value - target) <= slack


# --- text ------------------------------------------------------------------

TEXT_WINDOW = ((0, 0), (240, 160))


def marker(msp, x, y, dx=0.0, dy=-4.0, gap=2.0):
    """A short green line from gap units off (x, y) on towards (dx, dy): it
    shows where a point is without touching the text at it."""
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    msp.add_line((x + ux * gap, y + uy * gap), (x + ux * gap + dx, y + uy * gap + dy), dxfattribs={"color": GREEN})


def text_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    h = 6.0

    def text(value, colour, point, align, **attribs):
        entity = msp.add_text(value, dxfattribs=dict(height=h, color=colour, **attribs))
        entity.set_placement(point, align=align)
        return entity

    # Left, centre and right on the baseline, with markers below.
    text("HHHH", 1, (20, 140), TextEntityAlignment.LEFT)
    text("HHHH", 2, (120, 140), TextEntityAlignment.CENTER)
    text("HHHH", 4, (220, 140), TextEntityAlignment.RIGHT)
    for x in (20, 120, 220):
        marker(msp, x, 140)
    # Top right, marked to the right; middle, marked to the left.
    text("HHHH", 5, (220, 110), TextEntityAlignment.TOP_RIGHT)
    marker(msp, 220, 110, dx=6, dy=0)
    text("HHHH", 6, (120, 110), TextEntityAlignment.MIDDLE)
    marker(msp, 120, 110, dx=-6, dy=0, gap=18)
    # Turned a quarter: a right-aligned text ends at its point, upwards.
    text("HHHH", 30, (30, 100), TextEntityAlignment.RIGHT, rotation=90)
    marker(msp, 30, 100, dx=6, dy=0)
    # Twice as wide, left-aligned: twice the width of the red one above.
    text("HHHH", 1, (60, 60), TextEntityAlignment.LEFT, width=2.0)
    # Mirrored backwards: it runs to the left of its start.
    text("HHHH", 2, (220, 60), TextEntityAlignment.LEFT, text_generation_flag=2)
    marker(msp, 220, 60)
    # Slanted by 30 degrees: the tops of its stems lean to the right.
    text("H", 4, (120, 20), TextEntityAlignment.LEFT, oblique=30)
    # An attribute definition and a block's attribute, right-aligned.
    definition = msp.add_attdef("HHHH", insert=(230, 20), dxfattribs={"height": h, "color": 5})
    definition.set_placement((230, 20), align=TextEntityAlignment.RIGHT)
    marker(msp, 230, 20)
    doc.blocks.new("PLAIN").add_line((0, 0), (1, 0), dxfattribs={"color": 1})
    reference = msp.add_blockref("PLAIN", (160, 85))
    attribute = reference.add_attrib("NAME", "HHHH", insert=(230, 80), dxfattribs={"height": h, "color": 6})
    attribute.set_placement((230, 80), align=TextEntityAlignment.RIGHT)
    marker(msp, 230, 80)
    return doc


def test_texts_stand_at_their_alignment_points(orlix):
    rect, background, shot = show(orlix, text_drawing(), "texts.dxf", TEXT_WINDOW, "cyan", wide=True)
    at = Scale(rect, TEXT_WINDOW)

    def ink(name, x0, y0, x1, y1):
        """The box of the named colour's pixels within a drawing window."""
        box = at.box(x0, y0, x1, y1)
        found = pixels_of(shot, box, name)
        assert found, "no %s text in %s" % (name, box)
        return box_of(found)

    def mark(x0, y0, x1, y1):
        """The middle of the green marker within a drawing window."""
        left, top, right, bottom = ink("green", x0, y0, x1, y1)
        return (left + right) / 2, (top + bottom) / 2

    # The alignment point is on the characters' box: their ink starts or
    # ends inside it by a side bearing, less than a fifth of the height.
    bearing = 0.2 * 6.0 * at.per_unit

    def inside(value, point, inwards):
        """Whether the ink's edge lies at the point or up to a bearing
        inwards (inwards: +1 for a box starting at the point, -1 ending)."""
        return near(value, point) or 0 <= (value - point) * inwards <= bearing

    left = ink("red", 0, 139, 110, 148)
    centre = ink("yellow", 70, 139, 170, 148)
    right = ink("cyan", 130, 139, 239, 148)
    marks = [mark(x - 2, 131, x + 2, 138.5)[0] for x in (20, 120, 220)]
    assert inside(left[0], marks[0], 1), "left text starts at %s, its point is at %s" % (left[0], marks[0])
    assert near((centre[0] + centre[2]) / 2, marks[1]), "centred text %s, its point at %s" % (centre, marks[1])
    assert inside(right[2], marks[2], -1), "right text ends at %s, its point is at %s" % (right[2], marks[2])
    # Capitals are the text's height tall.
    tall = (left[3] - left[1] + 1) / at.per_unit
    assert abs(tall - 6.0) < 0.6, "a text 6 units high stands %.2f units" % tall

    top_right = ink("blue", 150, 100, 221, 118)
    _, mark_y = mark(221, 108, 230, 112)
    assert inside(top_right[2], marks[2], -1), "top right text ends at %s, not %s" % (top_right[2], marks[2])
    assert near(top_right[1], mark_y), "top right text's top at %s, its point at %s" % (top_right[1], mark_y)
    middle = ink("magenta", 80, 100, 160, 120)
    _, mark_y = mark(94, 108, 103, 112)
    assert near((middle[0] + middle[2]) / 2, marks[1]), "middle text %s is not centred on %s" % (middle, marks[1])
    assert near((middle[1] + middle[3]) / 2, mark_y), "middle text %s is not halfway up at %s" % (middle, mark_y)

    turned = ink("orange", 15, 60, 31.5, 105)
    _, mark_y = mark(31, 98, 40, 102)
    assert turned[3] - turned[1] > turned[2] - turned[0], "the turned text does not run upwards"
    assert inside(turned[1], mark_y, 1), "the turned text ends at %s, its point is at %s" % (turned[1], mark_y)

    wide = ink("red", 50, 58, 200, 68)
    ratio = (wide[2] - wide[0]) / (left[2] - left[0])
    assert abs(ratio - 2.0) < 0.1, "a text of width factor 2 is %.2f times as wide" % ratio
    mirrored = ink("yellow", 120, 58, 239, 68)
    start = mark(218, 52, 222, 58.5)[0]
    assert inside(mirrored[2], start, -1), "a backwards text ends at %s, not at its start %s" % (mirrored[2], start)
    assert mirrored[0] < start - 40, "a backwards text does not run to the left"

    for name, y in (("blue", 20), ("magenta", 80)):
        tag = ink(name, 150, y - 1, 239, y + 8)
        point = mark(228, y - 8, 232, y - 1.5)[0]
        assert inside(tag[2], point, -1), "a right-aligned attribute ends at %s, its point is at %s" % (tag[2], point)

    slanted = ink("cyan", 110, 15, 140, 30)
    found = pixels_of(shot, (slanted[0], slanted[1], slanted[2] + 1, slanted[3] + 1), "cyan")
    top_row = [x for x, y in found if y == slanted[1]]
    bottom_row = [x for x, y in found if y == slanted[3]]
    assert min(top_row) > min(bottom_row) + 5, "an oblique text does not lean"


# --- hatches ---------------------------------------------------------------

HATCH_WINDOW = ((0, 0), (300, 100))


def square(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def hatch_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    # A red solid square with a square island in its middle.
    solid = msp.add_hatch(color=1)
    solid.paths.add_polyline_path(square(10, 10, 90, 90), flags=1)
    solid.paths.add_polyline_path(square(40, 40, 60, 60), flags=16)
    # A yellow pattern whose lines the file holds: 45 degrees, 5 units apart.
    pattern = msp.add_hatch(color=2)
    pattern.set_pattern_fill("ANSI31", color=2, scale=5.0 / 3.175)
    pattern.paths.add_polyline_path(square(110, 10, 190, 90), flags=1)
    # A cyan hatch of a pattern the file does not define.
    unknown = msp.add_hatch(color=4)
    unknown.dxf.pattern_name = "NOWHERE"
    unknown.dxf.solid_fill = 0
    unknown.paths.add_polyline_path(square(210, 10, 290, 90), flags=1)
    return doc


def test_hatches_fill_their_boundaries(orlix):
    rect, background, shot = show(orlix, hatch_drawing(), "hatches.dxf", HATCH_WINDOW, "red")
    at = Scale(rect, HATCH_WINDOW)

    def share(name, x0, y0, x1, y1, holes=()):
        """The share of the pixels of a drawing window (less the holes, and a
        pixel in from every edge) that are of the named colour."""
        total = found = 0
        for x in range(int(at.x(x0)) + 2, int(at.x(x1)) - 1):
            for y in range(int(at.y(y1)) + 2, int(at.y(y0)) - 1):
                if any(at.x(h[0]) - 2 <= x <= at.x(h[2]) + 2 and at.y(h[3]) - 2 <= y <= at.y(h[1]) + 2
                       for h in holes):
                    continue
                total += 1
                found += is_colour(name, shot.pixel(x, y))
        return found / total

    filled = share("red", 10, 10, 90, 90, holes=[(40, 40, 60, 60)])
    assert filled > 0.98, "only %.1f%% of the solid hatch is red" % (filled * 100)
    island = share("red", 40, 40, 60, 60)
    assert island < 0.02, "%.1f%% of the island is red" % (island * 100)
    assert share("red", 92, 10, 108, 90) < 0.01, "the solid hatch spills out of its boundary"

    # Along a row through the pattern, its lines cross every 5 / sin 45
    # units.
    row = int(at.y(50))
    xs = [x for x in range(int(at.x(112)), int(at.x(188))) if is_colour("yellow", shot.pixel(x, row))]
    starts = [x for i, x in enumerate(xs) if i == 0 or x != xs[i - 1] + 1]
    assert len(starts) >= 8, "the pattern shows %d lines across, not its own" % len(starts)
    period = (starts[-1] - starts[0]) / (len(starts) - 1)
    expected = 5.0 / 0.7071 * at.per_unit
    assert abs(period - expected) < 1.5, "pattern lines %.1f pixels apart, not %.1f" % (period, expected)
    assert share("yellow", 110, 10, 190, 90) < 0.5, "the pattern hatch is filled"

    neutral = share("cyan", 210, 10, 290, 90)
    assert 0.03 < neutral < 0.6, "a hatch of an unknown pattern shows %.1f%% lines" % (neutral * 100)


# --- dimensions ------------------------------------------------------------

DIMENSION_WINDOW = ((0, 0), (200, 100))


def dimension_drawing():
    doc = ezdxf.new(setup=True)
    msp = doc.modelspace()
    # Its block made by ezdxf, as a drawing program leaves it.
    drawn = msp.add_linear_dim(base=(50, 30), p1=(20, 10), p2=(80, 10), dimstyle="EZDXF",
                               override={"dimtxt": 6, "dimasz": 4}, dxfattribs={"color": 1})
    drawn.render()
    # No block at all: orlix makes one from the points and the style.
    bare = msp.add_linear_dim(base=(150, 30), p1=(120, 10), p2=(180, 10), dimstyle="EZDXF",
                              dxfattribs={"color": 2})
    bare.dimension.dxf.geometry = ""
    style = doc.dimstyles.get("EZDXF")
    style.dxf.dimtxt = 6
    style.dxf.dimasz = 4
    return doc


def test_dimensions_show_their_lines_arrows_and_text(orlix):
    rect, background, shot = show(orlix, dimension_drawing(), "dimensions.dxf", DIMENSION_WINDOW, "yellow")
    at = Scale(rect, DIMENSION_WINDOW)
    for name, left in (("red", 20), ("yellow", 120)):
        # The dimension line at y 30 between the extension lines.
        line = pixels_of(shot, (int(at.x(left + 10)), int(at.y(30)) - 1, int(at.x(left + 50)), int(at.y(30)) + 2),
                         name)
        assert len(line) > 30 * at.per_unit * 0.8, "the %s dimension has no dimension line" % name
        # The extension line at the first point, up from near it.
        extension = pixels_of(shot, (int(at.x(left)) - 1, int(at.y(28)), int(at.x(left)) + 2, int(at.y(12))), name)
        assert extension, "the %s dimension has no extension line" % name
        # The text "60..." above the line's middle, about 6 units tall.
        text = pixels_of(shot, (int(at.x(left + 10)), int(at.y(45)), int(at.x(left + 50)), int(at.y(30)) - 2), name)
        assert len(text) > 20, "the %s dimension shows no text" % name
        top, bottom = min(y for _, y in text), max(y for _, y in text)
        assert abs((bottom - top + 1) / at.per_unit - 6) < 1.5, "the %s dimension's text is not 6 units tall" % name


# --- curves ----------------------------------------------------------------

CURVE_WINDOW = ((0, 0), (200, 100))
FIT_POINTS = [(10, 60), (40, 95), (70, 65), (100, 90)]


def curve_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    # A spline the file gives by its fit points alone.
    msp.add_spline(FIT_POINTS, dxfattribs={"color": 1})
    # An ellipse half as tall as wide round (150, 75).
    msp.add_ellipse((150, 75), major_axis=(40, 0), ratio=0.5, dxfattribs={"color": 2})
    # A polyline with a half-circle bulge from (10, 30) to (50, 30), and one
    # 4 units wide from (110, 30) to (190, 30).
    msp.add_lwpolyline([(10, 30, 0, 0, 1.0), (50, 30, 0, 0, 0)], format="xyseb", dxfattribs={"color": 4})
    wide = msp.add_lwpolyline([(110, 30), (190, 30)], dxfattribs={"color": 6})
    wide.dxf.const_width = 4
    return doc


def test_splines_ellipses_and_polylines_follow_their_definitions(orlix):
    rect, background, shot = show(orlix, curve_drawing(), "curves.dxf", CURVE_WINDOW, "red")
    at = Scale(rect, CURVE_WINDOW)

    def seen(name, x, y, slack=2):
        px, py = int(at.x(x)), int(at.y(y))
        return pixels_of(shot, (px - slack, py - slack, px + slack + 1, py + slack + 1), name)

    for x, y in FIT_POINTS:
        assert seen("red", x, y), "the spline does not pass through its fit point (%s, %s)" % (x, y)
    for x, y in ((190, 75), (150, 95), (110, 75), (150, 55)):
        assert seen("yellow", x, y), "the ellipse does not pass through (%s, %s)" % (x, y)
    assert not seen("yellow", 150, 75, slack=10), "the ellipse is filled"
    # A bulge of 1 is a half circle counter-clockwise: below the chord.
    assert seen("cyan", 30, 10), "the bulged segment does not reach its arc's far point"
    assert not seen("cyan", 30, 30, slack=1), "the bulged segment is drawn straight"
    # The wide polyline is a band 4 units tall.
    column = [y for x, y in pixels_of(shot, (int(at.x(150)), int(at.y(36)), int(at.x(150)) + 1, int(at.y(24))),
                                      "magenta")]
    assert column, "the wide polyline is not drawn"
    assert abs((max(column) - min(column) + 1) / at.per_unit - 4) < 0.6, "the wide polyline is not 4 units wide"


# --- paragraph texts -------------------------------------------------------

MTEXT_WINDOW = ((0, 0), (200, 150))


def mtext_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    # Five words each far wider than half the box: one line each.
    msp.add_mtext("HHHHHHHH " * 4 + "HHHHHHHH", dxfattribs={
        "insert": (10, 140), "char_height": 5, "width": 60, "attachment_point": 1, "color": 1})
    # Attached at its top right corner.
    msp.add_mtext("HHHH", dxfattribs={"insert": (190, 140), "char_height": 5, "attachment_point": 3, "color": 2})
    # Codes it knows and codes it does not: neither is shown as characters.
    msp.add_mtext("HH\\Z\\Y{}HH", dxfattribs={"insert": (110, 100), "char_height": 5, "color": 4})
    msp.add_mtext("HHHH", dxfattribs={"insert": (110, 80), "char_height": 5, "color": 4})
    # A second paragraph, twice as high, in green.
    msp.add_mtext("HH\\P{\\H2x;\\C3;HH}", dxfattribs={"insert": (110, 60), "char_height": 5, "color": 6})
    return doc


def test_paragraph_texts_wrap_attach_and_read_their_codes(orlix):
    rect, background, shot = show(orlix, mtext_drawing(), "paragraphs.dxf", MTEXT_WINDOW, "red", wide=True)
    at = Scale(rect, MTEXT_WINDOW)

    wrapped = pixels_of(shot, at.box(0, 0, 100, 150), "red")
    assert wrapped, "the wrapped text is not drawn"
    rows = sorted({y for _, y in wrapped})
    lines = 1 + sum(1 for a, b in zip(rows, rows[1:]) if b > a + 1)
    assert lines == 5, "a text of five wide words in a box 60 wide shows %d lines" % lines
    left, top, right, bottom = box_of(wrapped)
    assert near(left, at.x(10)) and near(top, at.y(140)), "the wrapped text does not start at its top left"
    assert (right - left) / at.per_unit < 60, "a line runs past the box"

    attached = box_of(pixels_of(shot, at.box(120, 120, 199, 149), "yellow"))
    # Lines of paragraphs stand by their advances: the last character's side
    # bearing is inside.
    assert near(attached[2], at.x(190), 4) and near(attached[1], at.y(140)), \
        "a text attached at its top right is not there: %s" % (attached,)

    coded = box_of(pixels_of(shot, at.box(105, 85, 199, 101), "cyan"))
    plain = box_of(pixels_of(shot, at.box(105, 65, 199, 81), "cyan"))
    assert abs((coded[2] - coded[0]) - (plain[2] - plain[0])) <= 2, "unknown codes were shown as characters"

    first = box_of(pixels_of(shot, at.box(105, 50, 199, 61), "magenta"))
    second = pixels_of(shot, at.box(105, 20, 199, 55), "green")
    assert second, "the coloured paragraph is not drawn in its colour"
    second = box_of(second)
    assert second[1] > first[3], "the second paragraph is not below the first"
    ratio = (second[3] - second[1] + 1) / (first[3] - first[1] + 1)
    assert abs(ratio - 2.0) < 0.2, "a text of twice the height is %.2f times as tall" % ratio


# --- line types ------------------------------------------------------------

LINETYPE_WINDOW = ((0, 0), (200, 100))


def linetype_drawing():
    doc = ezdxf.new()
    doc.header["$LTSCALE"] = 0.5
    # A dash of 6 and a gap of 4: a period of 10, halved by the drawing.
    doc.linetypes.add("LOOKDASH", pattern=[10.0, 6.0, -4.0], description="look dash")
    msp = doc.modelspace()
    msp.add_line((10, 70), (190, 70), dxfattribs={"color": 1, "linetype": "LOOKDASH"})
    # The same line type at twice the scale for this line alone.
    msp.add_line((10, 30), (190, 30), dxfattribs={"color": 2, "linetype": "LOOKDASH", "ltscale": 2.0})
    return doc


def test_dashed_lines_repeat_at_their_line_types_period(orlix):
    rect, background, shot = show(orlix, linetype_drawing(), "linetypes.dxf", LINETYPE_WINDOW, "red")
    at = Scale(rect, LINETYPE_WINDOW)
    for name, y, period in (("red", 70, 5.0), ("yellow", 30, 10.0)):
        row = int(at.y(y))
        xs = sorted({x for x, _ in pixels_of(shot, (int(at.x(20)), row - 1, int(at.x(180)), row + 2), name)})
        assert xs, "the %s line is not drawn" % name
        starts = [x for i, x in enumerate(xs) if i == 0 or x > xs[i - 1] + 1]
        assert len(starts) >= 8, "the %s line shows %d dashes, not a dashed line" % (name, len(starts))
        found = (starts[-1] - starts[0]) / (len(starts) - 1) / at.per_unit
        assert abs(found - period) < 0.3, "the %s line's dashes repeat every %.2f units, not %.1f" % (name, found, period)
        drawn = len(xs) / ((xs[-1] - xs[0] + 1))
        assert 0.45 < drawn < 0.75, "the %s line is %.0f%% dashes, not 60%%" % (name, drawn * 100)


# --- sheets ----------------------------------------------------------------


def sheet_drawing():
    doc = ezdxf.new()
    doc.modelspace().add_circle((50, 50), 20, dxfattribs={"color": 1})
    sheet = doc.layout("Layout1")
    # The model round (50, 50), 60 units high, in a viewport 80 by 60 on the
    # sheet round (150, 100): the circle's 40 units become 40 on the sheet.
    sheet.add_viewport(center=(150, 100), size=(80, 60), view_center_point=(50, 50), view_height=60)
    return doc


def test_a_sheets_viewport_shows_the_model(orlix):
    path = orlix.work / "sheet.dxf"
    sheet_drawing().saveas(str(path))
    orlix.start(path)
    rect, background = orlix.view()
    orlix.command("_SHEET_CONTROL A Layout1")
    orlix.command("ZOOM W 100,60 200,140")
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    shot = orlix.wait_shot(lambda shot: pixels_of(shot, rect, "red"), "the viewport to show the model")
    shot = settle(orlix, rect)
    orlix.save_screenshot("look.png")
    circle = pixels_of(shot, rect, "red")
    left, top, right, bottom = box_of(circle)
    at = Scale(rect, ((100, 60), (200, 140)))
    # Across 40 sheet units, round the viewport's centre.
    assert abs((right - left + 1) / at.per_unit - 40) < 1.5, "the circle is %.1f units across" % (
        (right - left + 1) / at.per_unit)
    assert near((left + right) / 2, at.x(150), 3) and near((top + bottom) / 2, at.y(100), 3), \
        "the circle is not in the viewport's middle"
