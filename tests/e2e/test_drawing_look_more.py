"""More of what drawings from other programs look like: angular, radial,
diameter and ordinate dimensions without their blocks, points, filled
solids, faces, wipeouts and meshes, paragraph text fonts and masks, gradient
and user pattern hatches, line weights, colours and viewports. Each drawing
is written here with ezdxf, opened in orlix, zoomed to a known window and
judged by the pixels on the screen; look.png keeps what was judged."""

import math

import ezdxf

from test_drawing_look import Scale, box_of, is_colour, near, pixels_of, settle, show


def polar(centre, radius, degrees):
    a = math.radians(degrees)
    return centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a)


def run_period(values, per_unit):
    """Where the runs of consecutive pixel numbers begin, and how many units
    apart they repeat."""
    starts = [v for i, v in enumerate(values) if i == 0 or v > values[i - 1] + 1]
    period = (starts[-1] - starts[0]) / (len(starts) - 1) / per_unit if len(starts) > 1 else 0.0
    return starts, period


def seen(shot, at, name, x, y, slack=2):
    """Pixels of the colour within slack pixels of a drawing point."""
    px, py = int(at.x(x)), int(at.y(y))
    return pixels_of(shot, (px - slack, py - slack, px + slack + 1, py + slack + 1), name)


# --- dimensions ------------------------------------------------------------

DIMENSION_WINDOW = ((0, 0), (200, 100))
VERTEX = (10, 10)      # the two-line angle's vertex: 0 to 45 degrees
CENTRE3 = (80, 10)     # the three-point angle's centre: 0 to 90 degrees
RADIAL = (150, 30)     # a circle of radius 25
DIAMETER = (40, 75)    # a circle of radius 20
FEATURE = (150, 60)    # an ordinate's feature, its leader up to y 80


def bare(dimension):
    """The dimension without its block, as a program that leaves drawing it
    to the reader writes it."""
    dimension.dimension.dxf.geometry = ""
    return dimension


def dimension_drawing():
    doc = ezdxf.new(setup=True)
    style = doc.dimstyles.get("EZDXF")
    style.dxf.dimtxt = 6
    style.dxf.dimasz = 4
    style.dxf.dimdec = 0
    style.dxf.dimadec = 0
    msp = doc.modelspace()
    bare(msp.add_angular_dim_2l(base=polar(VERTEX, 30, 22.5), line1=(VERTEX, (60, 10)),
                                line2=(VERTEX, polar(VERTEX, 40, 45)), dimstyle="EZDXF", dxfattribs={"color": 1}))
    bare(msp.add_angular_dim_3p(base=polar(CENTRE3, 25, 45), center=CENTRE3, p1=(120, 10), p2=(80, 50),
                                dimstyle="EZDXF", dxfattribs={"color": 2}))
    bare(msp.add_radius_dim(center=RADIAL, mpoint=(175, 30), dimstyle="EZDXF", dxfattribs={"color": 4}))
    bare(msp.add_diameter_dim(center=DIAMETER, mpoint=(60, 75), dimstyle="EZDXF", dxfattribs={"color": 6}))
    bare(msp.add_ordinate_x_dim(feature_location=FEATURE, offset=(0, 20), dimstyle="EZDXF",
                                dxfattribs={"color": 5}))
    return doc


def test_angular_radial_diameter_and_ordinate_dimensions_show_lines_arrows_and_text(orlix):
    rect, background, shot = show(orlix, dimension_drawing(), "dimensions.dxf", DIMENSION_WINDOW, "red", wide=True)
    at = Scale(rect, DIMENSION_WINDOW)

    def around(name, centre, low, high, start, end):
        """Pixels of the colour in the ring between radii low and high,
        between two angles."""
        found = []
        box = at.box(centre[0] - high, centre[1] - high, centre[0] + high, centre[1] + high)
        for x, y in pixels_of(shot, box, name):
            wx = at.cx + (x + 0.5 - at.mx) / at.per_unit
            wy = at.cy - (y + 0.5 - at.my) / at.per_unit
            r = math.hypot(wx - centre[0], wy - centre[1])
            a = math.degrees(math.atan2(wy - centre[1], wx - centre[0]))
            if low <= r <= high and start <= a <= end:
                found.append((x, y))
        return found

    # The angles' arcs run between their lines at their arc points' radii,
    # with the measured angle outside them.
    for name, centre, radius, sweep in (("red", VERTEX, 30, 45), ("yellow", CENTRE3, 25, 90)):
        for degrees in (0.25 * sweep, 0.5 * sweep, 0.75 * sweep):
            assert seen(shot, at, name, *polar(centre, radius, degrees)), \
                "the %s angle has no arc at %s degrees" % (name, degrees)
        assert not around(name, centre, 2, radius - 2, -360, 360), "the %s angle draws inside its arc" % name
        assert not around(name, centre, radius - 1, radius + 1, sweep + 8, 360), \
            "the %s angle's arc runs past its lines" % name
        # Arrows at both ends: filled, wider than the arc between them. The
        # inner side of the arc is read, as the text may touch its outer side
        # where the view is small.
        reach = math.degrees(4.0 / radius)
        middle = around(name, centre, radius - 1, radius, sweep / 2 - reach / 2, sweep / 2 + reach / 2)
        for start in (0, sweep - reach):
            ends = around(name, centre, radius - 1, radius, start, start + reach)
            assert len(ends) > 1.3 * len(middle), "the %s angle has no arrow at %s degrees" % (name, start)
        text = around(name, centre, radius + 1.5, radius + 14, 0, sweep)
        assert len(text) > 40, "the %s angle shows no text" % name

    # The radius: a line from the centre to the circle, an arrow at the
    # circle and the text above.
    row = int(at.y(RADIAL[1]))
    line = pixels_of(shot, (int(at.x(152)), row - 1, int(at.x(170)), row + 2), "cyan")
    assert len(line) > 15 * at.per_unit, "the radius has no line"
    tip = pixels_of(shot, (int(at.x(172)), int(at.y(32)), int(at.x(175)) + 1, int(at.y(28))), "cyan")
    assert len({y for _, y in tip}) > 2, "the radius has no arrow at the circle"
    text = pixels_of(shot, at.box(150, 31.5, 176, 40), "cyan")
    assert text, "the radius shows no text"
    top, bottom = box_of(text)[1], box_of(text)[3]
    assert abs((bottom - top + 1) / at.per_unit - 6) < 1.5, "the radius's text is not 6 units tall"

    # The diameter: across the circle with arrows at both ends.
    row = int(at.y(DIAMETER[1]))
    line = pixels_of(shot, (int(at.x(20)), row - 1, int(at.x(60)) + 1, row + 2), "magenta")
    xs = [x for x, _ in line]
    assert near(min(xs), at.x(20)) and near(max(xs), at.x(60)), "the diameter does not span its circle"
    for x0, x1 in ((20, 23), (57, 60)):
        arrow = pixels_of(shot, (int(at.x(x0)), int(at.y(77)), int(at.x(x1)) + 1, int(at.y(73))), "magenta")
        assert len({y for _, y in arrow}) > 2, "the diameter has no arrow near x %s" % x0
    assert pixels_of(shot, at.box(20, 76.5, 60, 86), "magenta"), "the diameter shows no text"

    # The ordinate: a leader from near the feature up, the x distance read
    # upwards beyond it.
    leader = pixels_of(shot, at.box(149, 62, 151, 79), "blue")
    assert len({y for _, y in leader}) > 15 * at.per_unit * 0.8, "the ordinate has no leader"
    text = pixels_of(shot, at.box(142, 80.3, 158, 99), "blue")
    assert text, "the ordinate shows no text"
    left, top, right, bottom = box_of(text)
    assert bottom - top > right - left, "the ordinate's text does not read along its leader"


# --- points, solids, faces, wipeouts, meshes -------------------------------

SOLID_WINDOW = ((0, 0), (200, 100))


def share_of(shot, at, name, x0, y0, x1, y1):
    """The share of the pixels of a drawing window, a pixel in from every
    edge, that are of the named colour."""
    total = found = 0
    for x in range(int(at.x(x0)) + 2, int(at.x(x1)) - 1):
        for y in range(int(at.y(y1)) + 2, int(at.y(y0)) - 1):
            total += 1
            found += is_colour(name, shot.pixel(x, y))
    return found / total


def solid_drawing(fill):
    """Solids filled and wipeouts framed, or neither."""
    doc = ezdxf.new()
    doc.header["$FILLMODE"] = fill
    # A cross in a circle, 6 units across.
    doc.header["$PDMODE"] = 34
    doc.header["$PDSIZE"] = 6
    msp = doc.modelspace()
    msp.add_point((20, 80), dxfattribs={"color": 1})
    msp.add_solid([(40, 60), (70, 60), (40, 90), (70, 90)], dxfattribs={"color": 2})
    msp.add_trace([(90, 60), (120, 60), (90, 70), (120, 70)], dxfattribs={"color": 4})
    # Its second edge, up the right side, hidden.
    face = msp.add_3dface([(140, 60), (190, 60), (190, 90), (140, 90)], dxfattribs={"color": 6})
    face.dxf.invisible = 2
    # A line and a text, then a wipeout over their middles.
    msp.add_line((10, 30), (110, 30), dxfattribs={"color": 5})
    msp.add_text("HHHH", dxfattribs={"height": 6, "color": 2, "insert": (46, 22)})
    msp.add_wipeout([(40, 20), (70, 40)], dxfattribs={"color": 4})
    doc.set_wipeout_variables(frame=fill)
    # A 3D polyline, a polyface mesh (one square) and a 2 by 2 polygon mesh.
    msp.add_polyline3d([(10, 5, 0), (50, 15, 10), (90, 5, -5)], dxfattribs={"color": 30})
    polyface = msp.add_polyface(dxfattribs={"color": 3})
    polyface.append_face([(130, 5), (150, 5), (150, 20), (130, 20)])
    mesh = msp.add_polymesh((2, 2), dxfattribs={"color": 1})
    for (m, n), point in (((0, 0), (160, 5)), ((0, 1), (160, 20)), ((1, 0), (190, 5)), ((1, 1), (190, 20))):
        mesh.set_mesh_vertex((m, n), point)
    return doc


def test_points_solids_faces_wipeouts_and_meshes_look_as_drawn(orlix):
    rect, background, shot = show(orlix, solid_drawing(1), "solids.dxf", SOLID_WINDOW, "yellow")
    at = Scale(rect, SOLID_WINDOW)

    # The point: its cross and the circle round it, 6 units across.
    for x, y in ((20, 80), (21.5, 80), (20, 78.5), (20 + 3 * 0.7071, 80 + 3 * 0.7071), (17, 80)):
        assert seen(shot, at, "red", x, y, slack=1), "the point's figure misses (%s, %s)" % (x, y)
    assert not seen(shot, at, "red", 21.5, 81.5, slack=0), "the point's figure is filled"

    assert share_of(shot, at, "yellow", 40, 60, 70, 90) > 0.97, "the solid is not filled"
    assert share_of(shot, at, "cyan", 90, 60, 120, 70) > 0.97, "the trace is not filled"

    for x, y in ((165, 60), (165, 90), (140, 75)):
        assert seen(shot, at, "magenta", x, y), "the face has no edge at (%s, %s)" % (x, y)
    assert not seen(shot, at, "magenta", 190, 75), "the face's hidden edge is drawn"
    assert share_of(shot, at, "magenta", 140, 60, 190, 90) < 0.05, "the face is filled"

    # The wipeout hides the line and the text beneath it and shows its frame.
    assert seen(shot, at, "blue", 25, 30) and seen(shot, at, "blue", 90, 30), "the line is not drawn"
    row = int(at.y(30))
    hidden = pixels_of(shot, (int(at.x(42)), row - 1, int(at.x(68)), row + 2), "blue")
    assert not hidden, "the line shows through the wipeout"
    assert not pixels_of(shot, at.box(42, 21, 68, 38), "yellow"), "the text shows through the wipeout"
    for x, y in ((40, 25), (70, 35), (55, 20), (55, 40)):
        assert seen(shot, at, "cyan", x, y), "the wipeout's frame misses (%s, %s)" % (x, y)

    for x, y in ((30, 10), (70, 10)):
        assert seen(shot, at, "orange", x, y), "the 3D polyline misses (%s, %s)" % (x, y)
    for name, x0, x1 in (("green", 130, 150), ("red", 160, 190)):
        for x, y in ((x0, 12), (x1, 12), ((x0 + x1) / 2, 5), ((x0 + x1) / 2, 20)):
            assert seen(shot, at, name, x, y), "the %s mesh has no edge at (%s, %s)" % (name, x, y)
        assert share_of(shot, at, name, x0, 5, x1, 20) < 0.05, "the %s mesh is filled" % name


def test_solids_and_traces_are_outlines_when_fill_is_off_and_wipeouts_unframed(orlix):
    rect, background, shot = show(orlix, solid_drawing(0), "outlines.dxf", SOLID_WINDOW, "yellow")
    at = Scale(rect, SOLID_WINDOW)
    row = int(at.y(30))
    assert not pixels_of(shot, (int(at.x(42)), row - 1, int(at.x(68)), row + 2), "blue"), \
        "the line shows through the wipeout"
    assert not pixels_of(shot, at.box(38, 18, 72, 42), "cyan"), "the wipeout is framed"
    for name, x0, y0, x1, y1 in (("yellow", 40, 60, 70, 90), ("cyan", 90, 60, 120, 70)):
        assert share_of(shot, at, name, x0, y0, x1, y1) < 0.05, "the %s one is filled" % name
        for x, y in ((x0, (y0 + y1) / 2), (x1, (y0 + y1) / 2), ((x0 + x1) / 2, y0), ((x0 + x1) / 2, y1)):
            assert seen(shot, at, name, x, y), "the %s outline misses (%s, %s)" % (name, x, y)


# --- paragraph text fonts and masks -----------------------------------------

FONT_WINDOW = ((0, 0), (200, 100))


def font_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    attribs = {"char_height": 8, "attachment_point": 1}
    msp.add_mtext("HHHH", dxfattribs=dict(attribs, insert=(10, 95), color=1))
    msp.add_mtext("{\\fArial|b1|i0|c0|p34;HHHH}", dxfattribs=dict(attribs, insert=(10, 75), color=1))
    msp.add_mtext("{\\fArial|b0|i1|c0|p34;H}", dxfattribs=dict(attribs, insert=(110, 95), color=4))
    # Lines, then texts masked over them: by a green fill, and by the
    # drawing's background.
    msp.add_line((100, 50), (190, 50), dxfattribs={"color": 5})
    coloured = msp.add_mtext("HH", dxfattribs={"char_height": 5, "insert": (130, 56), "color": 2})
    coloured.set_bg_color(3, scale=1.5)
    msp.add_line((10, 30), (90, 30), dxfattribs={"color": 5})
    masked = msp.add_mtext("HH", dxfattribs={"char_height": 5, "insert": (30, 36), "color": 6})
    masked.set_bg_color("canvas", scale=1.5)
    return doc


def test_paragraph_texts_show_bold_and_italic_fonts_and_their_background_masks(orlix):
    rect, background, shot = show(orlix, font_drawing(), "fonts.dxf", FONT_WINDOW, "red")
    at = Scale(rect, FONT_WINDOW)

    plain = pixels_of(shot, at.box(5, 84, 100, 98), "red")
    bold = pixels_of(shot, at.box(5, 64, 100, 78), "red")
    assert plain and bold, "the texts are not drawn"
    assert len(bold) > 1.2 * len(plain), "a bold text has %d pixels, a plain one %d" % (len(bold), len(plain))
    # Drawn in the face's bold cut, which runs a little wider than its plain one.
    plain_width = box_of(plain)[2] - box_of(plain)[0]
    bold_width = box_of(bold)[2] - box_of(bold)[0]
    assert plain_width - 3 * at.per_unit < bold_width < 1.3 * plain_width, \
        "a bold text is %d pixels wide, a plain one %d" % (bold_width, plain_width)

    slanted = pixels_of(shot, at.box(105, 84, 130, 98), "cyan")
    assert slanted, "the italic text is not drawn"
    left, top, right, bottom = box_of(slanted)
    top_row = [x for x, y in slanted if y == top]
    bottom_row = [x for x, y in slanted if y == bottom]
    assert min(top_row) > min(bottom_row) + 0.15 * 8 * at.per_unit, "an italic text does not lean"

    # The green mask: round the text, half a text height beyond it, over
    # the line.
    row = int(at.y(50))
    assert seen(shot, at, "blue", 110, 50) and seen(shot, at, "blue", 180, 50), "the line is not drawn"
    assert not pixels_of(shot, (int(at.x(129)), row - 1, int(at.x(137)), row + 2), "blue"), \
        "the line shows through the text's mask"
    assert seen(shot, at, "green", 128.7, 53, slack=1), "the mask has no fill left of the text"
    assert seen(shot, at, "green", 134, 49.2, slack=1), "the mask has no fill below the text"
    assert not seen(shot, at, "green", 134, 47, slack=1), "the mask reaches too far down"
    assert pixels_of(shot, at.box(130, 51, 140, 56), "yellow"), "the masked text is not drawn"

    # The background mask: the line hidden round the text, nothing drawn.
    row = int(at.y(30))
    assert seen(shot, at, "blue", 15, 30) and seen(shot, at, "blue", 60, 30), "the line is not drawn"
    assert not pixels_of(shot, (int(at.x(29)), row - 1, int(at.x(37)), row + 2), "blue"), \
        "the line shows through the text's background mask"
    assert pixels_of(shot, at.box(30, 31, 40, 36), "magenta"), "the text over the background mask is not drawn"


# --- gradients and patterns from the user's files ----------------------------

GRADIENT_WINDOW = ((0, 0), (200, 100))
# Lines across every 5 units, in a pattern file of the user's (ours, made
# here: no pattern file is shipped).
USER_PATTERN = "*LOOKLINES, lines 5 apart\n; a comment\n0, 0,0, 0,5\n"


def gradient_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    # Red to blue left to right, green to magenta bottom to top, and blue
    # tinted to white.
    for (x0, x1), colours, rotation in (((10, 60), ((255, 0, 0), (0, 0, 255)), 0),
                                        ((70, 120), ((0, 255, 0), (255, 0, 255)), 90)):
        hatch = msp.add_hatch()
        hatch.set_gradient(colours[0], colours[1], rotation=rotation, name="LINEAR")
        hatch.paths.add_polyline_path([(x0, 40), (x1, 40), (x1, 90), (x0, 90)], flags=1)
    tinted = msp.add_hatch()
    tinted.set_gradient((0, 0, 255), (0, 0, 0), rotation=0, one_color=1, tint=1.0, name="LINEAR")
    tinted.paths.add_polyline_path([(130, 40), (180, 40), (180, 90), (130, 90)], flags=1)
    # A hatch of a pattern the file does not hold: the user's file has it.
    lines = msp.add_hatch(color=4)
    lines.dxf.pattern_name = "LOOKLINES"
    lines.dxf.solid_fill = 0
    lines.paths.add_polyline_path([(10, 3), (110, 3), (110, 33), (10, 33)], flags=1)
    return doc


def support_folder(orlix):
    """The user's support folder, which the program makes at its first start."""
    orlix.start()
    orlix.close_window(orlix.main_window)
    orlix.wait_exit()
    found = sorted((orlix.home / ".local" / "share").glob("*/*/Support"))
    assert found, "no support folder in the user's home"
    return found[0]


def test_gradient_hatches_blend_their_colours_and_user_patterns_come_from_the_support_path(orlix):
    (support_folder(orlix) / "looklines.pat").write_text(USER_PATTERN)
    rect, background, shot = show(orlix, gradient_drawing(), "gradients.dxf", GRADIENT_WINDOW, "cyan")
    at = Scale(rect, GRADIENT_WINDOW)

    def colour(x, y):
        return shot.pixel(int(at.x(x)), int(at.y(y)))

    # Across: red falls and blue rises, step by step.
    row = [colour(x, 65) for x in range(12, 60, 4)]
    assert row[0][0] > 200 and row[0][2] < 60, "the gradient does not start red: %s" % (row[0],)
    assert row[-1][2] > 200 and row[-1][0] < 60, "the gradient does not end blue: %s" % (row[-1],)
    assert all(a[0] >= b[0] and a[2] <= b[2] for a, b in zip(row, row[1:])), "the blend is not steady: %s" % row
    assert len({c for c in row}) >= 8, "the blend shows too few shades"
    # Turned a quarter: green at the bottom, magenta at the top.
    bottom, top = colour(95, 42), colour(95, 88)
    assert bottom[1] > 200 and bottom[0] < 60, "the turned gradient does not start green: %s" % (bottom,)
    assert top[0] > 200 and top[2] > 200 and top[1] < 60, "the turned gradient does not end magenta: %s" % (top,)
    # One colour tinted to white.
    left, right = colour(132, 65), colour(178, 65)
    assert left[2] > 200 and left[0] < 60, "the tinted gradient does not start blue: %s" % (left,)
    assert min(right) > 200, "the tinted gradient does not end white: %s" % (right,)
    # Nothing outside.
    assert colour(65, 65) == background and colour(125, 65) == background, "a gradient spills out"

    # The user's pattern: lines across every 5 units.
    column = int(at.x(60))
    ys = [y for y in range(int(at.y(32)), int(at.y(4))) if is_colour("cyan", shot.pixel(column, y))]
    starts, period = run_period(ys, at.per_unit)
    assert len(starts) >= 5, "the user's pattern shows %d lines, not its own" % len(starts)
    assert abs(period - 5.0) < 0.3, "the user's pattern lines are %.2f units apart, not 5" % period


# --- line type generation and line weights -----------------------------------

WEIGHT_WINDOW = ((0, 0), (200, 100))


def add_generation_polylines(doc, add, fresh_y, running_y):
    """Two polylines made by add (a layout's add_lwpolyline or
    add_polyline2d) from x 10 to 190 in segments 5 units long: shorter
    than a dash of LOOKDASH, so a line type starting afresh at each vertex
    never shows a gap; one running on along the whole polyline does. The
    red one at fresh_y without line type generation, the yellow one at
    running_y with it."""
    doc.linetypes.add("LOOKDASH", pattern=[10.0, 6.0, -4.0], description="look dash")
    xs = range(10, 191, 5)
    fresh = add([(x, fresh_y) for x in xs], dxfattribs={"color": 1, "linetype": "LOOKDASH"})
    running = add([(x, running_y) for x in xs], dxfattribs={"color": 2, "linetype": "LOOKDASH"})
    running.dxf.flags = running.dxf.flags | 128
    assert not fresh.dxf.flags & 128


def weight_drawing():
    doc = ezdxf.new()
    doc.header["$LWDISPLAY"] = 1
    doc.layers.add("HEAVY", lineweight=200)
    msp = doc.modelspace()
    add_generation_polylines(doc, msp.add_lwpolyline, 80, 60)
    # 1 mm wide, 2 mm by its layer, and the thinnest.
    msp.add_line((10, 30), (190, 30), dxfattribs={"color": 4, "lineweight": 100})
    msp.add_line((10, 45), (190, 45), dxfattribs={"color": 5, "layer": "HEAVY"})
    msp.add_line((10, 15), (190, 15), dxfattribs={"color": 6, "lineweight": 0})
    return doc


def check_line_type_generation(shot, at, fresh_y, running_y):
    """The red polyline at fresh_y starts LOOKDASH afresh at each vertex
    (no gap shows), the yellow one at running_y runs it along its length
    (dashes every 10 units), both from x 20 to 180."""
    def row_share(name, y):
        row = int(at.y(y))
        xs = sorted({x for x, _ in pixels_of(shot, (int(at.x(20)), row - 1, int(at.x(180)), row + 2), name)})
        return xs, len(xs) / (int(at.x(180)) - int(at.x(20)))

    xs, share = row_share("red", fresh_y)
    assert share > 0.95, "a line type that starts afresh at every vertex shows gaps (%.0f%% drawn)" % (share * 100)
    xs, share = row_share("yellow", running_y)
    assert 0.45 < share < 0.75, "a line type running along the polyline is %.0f%% dashes" % (share * 100)
    starts, period = run_period(xs, at.per_unit)
    assert len(starts) >= 8, "the polyline shows %d dashes" % len(starts)
    assert abs(period - 10) < 0.3, "its dashes repeat every %.2f units, not 10" % period


def test_polyline_line_types_run_on_where_asked_and_line_weights_show(orlix):
    rect, background, shot = show(orlix, weight_drawing(), "weights.dxf", WEIGHT_WINDOW, "yellow")
    at = Scale(rect, WEIGHT_WINDOW)
    check_line_type_generation(shot, at, 80, 60)

    def thickness(name, y):
        column = int(at.x(100))
        ys = [y for _, y in pixels_of(shot, (column, int(at.y(y)) - 12, column + 1, int(at.y(y)) + 13), name)]
        assert ys, "the %s line is not drawn" % name
        return max(ys) - min(ys) + 1

    assert thickness("magenta", 15) <= 1, "the thinnest line is wide"
    assert 3 <= thickness("cyan", 30) <= 5, "a line 1 mm wide is %d pixels" % thickness("cyan", 30)
    assert 7 <= thickness("blue", 45) <= 9, "a line 2 mm wide by its layer is %d pixels" % thickness("blue", 45)


# --- colours and transparency ------------------------------------------------

COLOUR_WINDOW = ((0, 0), (200, 100))
TRUE_COLOUR = (255, 128, 0)
BOOK_COLOUR = (30, 90, 200)


def colour_drawing():
    doc = ezdxf.new()
    msp = doc.modelspace()
    msp.add_line((10, 90), (90, 90), dxfattribs={"true_color": ezdxf.rgb2int(TRUE_COLOUR)})
    msp.add_line((10, 80), (90, 80), dxfattribs={"true_color": ezdxf.rgb2int(BOOK_COLOUR),
                                                 "color_name": "RAL CLASSIC$RAL 5005"})
    # A line by block, two references deep, in the colour of the outer one.
    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (80, 0), dxfattribs={"color": 0})
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0), dxfattribs={"color": 0})
    msp.add_blockref("OUTER", (10, 70), dxfattribs={"color": 6})
    # Half see-through red over nothing and over yellow; blue on a half
    # see-through layer.
    doc.layers.add("GLASS").transparency = 0.5

    def square(x0, y0, x1, y1, **attribs):
        hatch = msp.add_hatch(**attribs)
        hatch.paths.add_polyline_path([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], flags=1)
        return hatch

    square(120, 10, 190, 40, color=2)
    square(110, 20, 150, 60, color=1).transparency = 0.5
    glass = square(10, 10, 60, 50, color=5)
    glass.dxf.layer = "GLASS"
    return doc


def test_true_book_and_block_colours_and_transparency_are_drawn(orlix):
    rect, background, shot = show(orlix, colour_drawing(), "colours.dxf", COLOUR_WINDOW, "magenta")
    at = Scale(rect, COLOUR_WINDOW)

    def colour(x, y):
        return shot.pixel(int(at.x(x)), int(at.y(y)))

    def line_colour(y):
        found = [shot.pixel(int(at.x(50)), row) for row in range(int(at.y(y)) - 2, int(at.y(y)) + 3)]
        return [c for c in found if c != background]

    assert TRUE_COLOUR in line_colour(90), "the true colour line is %s" % line_colour(90)
    assert BOOK_COLOUR in line_colour(80), "the colour book line is %s" % line_colour(80)
    assert (255, 0, 255) in line_colour(70), "the line by block is %s, not its outer reference's" % line_colour(70)

    def blend(over, under):
        return tuple((a + b) / 2 for a, b in zip(over, under))

    def close(found, expected, name):
        assert all(abs(a - b) <= 4 for a, b in zip(found, expected)), "%s is %s, not %s" % (name, found, expected)

    close(colour(130, 50), blend((255, 0, 0), background), "half see-through red over nothing")
    close(colour(140, 30), blend((255, 0, 0), (255, 255, 0)), "half see-through red over yellow")
    close(colour(170, 30), (255, 255, 0), "the yellow beside it")
    close(colour(35, 30), blend((0, 0, 255), background), "blue on a half see-through layer")


# --- viewports ---------------------------------------------------------------

SHEET_WINDOW = ((40, 60), (200, 140))


def viewport_drawing():
    doc = ezdxf.new()
    doc.layers.add("HIDDEN")
    msp = doc.modelspace()
    # From the view's centre: red to the right, cyan down.
    msp.add_line((50, 50), (70, 50), dxfattribs={"color": 1})
    msp.add_line((50, 50), (50, 30), dxfattribs={"color": 4, "layer": "HIDDEN"})
    sheet = doc.layout("Layout1")
    # Sheet units are model units in both; the left one leaves the layer
    # out, the right one is turned a quarter counter-clockwise.
    plain = sheet.add_viewport(center=(80, 100), size=(60, 60), view_center_point=(50, 50), view_height=60)
    plain.frozen_layers = ["HIDDEN"]
    turned = sheet.add_viewport(center=(160, 100), size=(60, 60), view_center_point=(50, 50), view_height=60)
    turned.dxf.view_twist_angle = 90
    return doc


def test_viewports_turn_by_their_twist_and_leave_out_their_own_frozen_layers(orlix):
    path = orlix.work / "viewports.dxf"
    viewport_drawing().saveas(str(path))
    orlix.start(path)
    rect, background = orlix.view()
    orlix.command("_SHEET_CONTROL A Layout1")
    (x0, y0), (x1, y1) = SHEET_WINDOW
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    orlix.wait_shot(lambda shot: len(pixels_of(shot, rect, "red")) > 40, "the viewports to show the model")
    shot = settle(orlix, rect)
    orlix.save_screenshot("look.png")
    at = Scale(rect, SHEET_WINDOW)

    def ink(name, x0, y0, x1, y1):
        found = pixels_of(shot, at.box(x0, y0, x1, y1), name)
        return box_of(found) if found else None

    # Left: the red line runs right from the middle; the frozen layer's
    # line is not there.
    red = ink("red", 52, 72, 108, 128)
    assert red, "the left viewport does not show the model"
    assert red[2] - red[0] > 4 * (red[3] - red[1] + 1), "the left viewport's line does not run across"
    assert near(red[0], at.x(80), 3) and near(red[2], at.x(100), 3), "the left line is not where its view puts it"
    assert not ink("cyan", 52, 72, 108, 128), "a layer frozen in the viewport shows in it"
    # Right: turned a quarter, the red line runs up and the cyan one right.
    red = ink("red", 132, 72, 188, 128)
    assert red, "the turned viewport does not show the model"
    assert red[3] - red[1] > 4 * (red[2] - red[0] + 1), "the turned viewport's line does not run up"
    assert near(red[3], at.y(100), 3) and near(red[1], at.y(120), 3), "the turned line is not where its view puts it"
    cyan = ink("cyan", 132, 72, 188, 128)
    assert cyan, "a layer frozen in another viewport is missing"
    assert near(cyan[0], at.x(160), 3) and near(cyan[2], at.x(180), 3), "the turned cyan line does not run right"


# --- drawings with every kind, from three versions ---------------------------

CELL = 30
COLUMNS = 7
ALL_KINDS_WINDOW = ((0, 0), (COLUMNS * CELL, 4 * CELL))


def all_kinds_drawing(version):
    """A drawing of the version with every kind it can hold, each in a cell
    of its own; returns it with the kinds' names by cell."""
    doc = ezdxf.new(version, setup=True)
    doc.header["$PDMODE"] = 3
    doc.header["$PDSIZE"] = 6
    msp = doc.modelspace()
    newer = version != "R12"
    newest = version == "R2018"
    kinds = []

    def cell():
        """The lower left corner of the next cell, and its name recorded."""
        index = len(kinds)
        return (index % COLUMNS) * CELL + 5, (3 - index // COLUMNS) * CELL + 5

    def add(name, make):
        x, y = cell()
        kinds.append(name)
        make(x, y)

    red = {"color": 1}
    add("line", lambda x, y: msp.add_line((x, y), (x + 20, y + 20), dxfattribs=red))
    add("circle", lambda x, y: msp.add_circle((x + 10, y + 10), 9, dxfattribs=red))
    add("arc", lambda x, y: msp.add_arc((x + 10, y + 10), 9, 0, 180, dxfattribs=red))
    add("point", lambda x, y: msp.add_point((x + 10, y + 10), dxfattribs=red))
    add("text", lambda x, y: msp.add_text("HH", dxfattribs=dict(red, height=8, insert=(x, y + 5))))
    add("solid", lambda x, y: msp.add_solid([(x, y), (x + 20, y), (x, y + 20), (x + 20, y + 20)], dxfattribs=red))
    add("trace", lambda x, y: msp.add_trace([(x, y), (x + 20, y), (x, y + 5), (x + 20, y + 5)], dxfattribs=red))
    add("3dface", lambda x, y: msp.add_3dface([(x, y), (x + 20, y), (x + 20, y + 20), (x, y + 20)], dxfattribs=red))

    def polyline(x, y):
        line = msp.add_polyline2d([(x, y), (x + 20, y), (x + 20, y + 20)], dxfattribs=red)
        line[0].dxf.bulge = 0.5

    add("polyline", polyline)

    def wide(x, y):
        line = msp.add_polyline2d([(x, y + 10), (x + 20, y + 10)], dxfattribs=red)
        line[0].dxf.start_width = line[0].dxf.end_width = 4

    add("wide polyline", wide)
    add("3d polyline", lambda x, y: msp.add_polyline3d([(x, y, 0), (x + 10, y + 20, 5), (x + 20, y, 0)],
                                                        dxfattribs=red))

    def polyface(x, y):
        face = msp.add_polyface(dxfattribs=red)
        face.append_face([(x, y), (x + 20, y), (x + 20, y + 20), (x, y + 20)])

    add("polyface", polyface)

    def mesh(x, y):
        grid = msp.add_polymesh((2, 2), dxfattribs=red)
        for (m, n), point in (((0, 0), (x, y)), ((0, 1), (x, y + 20)), ((1, 0), (x + 20, y)),
                              ((1, 1), (x + 20, y + 20))):
            grid.set_mesh_vertex((m, n), point)

    add("polygon mesh", mesh)
    block = doc.blocks.new("ALLKINDS")
    block.add_line((0, 0), (20, 0), dxfattribs={"color": 0})
    block.add_attdef("TAG", (0, 5), dxfattribs={"height": 5})

    def insert(x, y):
        reference = msp.add_blockref("ALLKINDS", (x, y), dxfattribs=red)
        reference.add_auto_attribs({"TAG": "HH"})

    add("block reference", insert)
    add("attribute definition", lambda x, y: msp.add_attdef("HH", (x, y + 5), dxfattribs=dict(red, height=6)))

    def linear(x, y):
        msp.add_linear_dim(base=(x + 10, y + 15), p1=(x, y + 5), p2=(x + 20, y + 5), dimstyle="EZDXF",
                           override={"dimtxt": 4, "dimasz": 2}, dxfattribs=red).render()

    add("linear dimension", linear)
    if newer:
        add("lightweight polyline", lambda x, y: msp.add_lwpolyline(
            [(x, y, 0, 0, 1.0), (x + 20, y, 0, 0, 0), (x + 20, y + 20)], format="xyseb", dxfattribs=red))
        add("ellipse", lambda x, y: msp.add_ellipse((x + 10, y + 10), (10, 0), 0.5, dxfattribs=red))
        add("spline", lambda x, y: msp.add_spline([(x, y), (x + 7, y + 20), (x + 14, y), (x + 20, y + 20)],
                                                  dxfattribs=red))
        add("paragraph text", lambda x, y: msp.add_mtext("HH HH HH", dxfattribs=dict(
            red, insert=(x, y + 20), char_height=5, width=12)))

        def hatch(x, y, pattern=None):
            fill = msp.add_hatch(color=1)
            if pattern:
                fill.set_pattern_fill(pattern, color=1, scale=0.5)
            fill.paths.add_polyline_path([(x, y), (x + 20, y), (x + 20, y + 20), (x, y + 20)], flags=1)
            return fill

        add("solid hatch", hatch)
        add("pattern hatch", lambda x, y: hatch(x, y, "ANSI31"))

        def angular(x, y):
            dimension = msp.add_angular_dim_3p(base=(x + 12, y + 12), center=(x, y), p1=(x + 20, y),
                                               p2=(x, y + 20), dimstyle="EZDXF", dxfattribs=red)
            dimension.dimension.dxf.geometry = ""

        add("angular dimension", angular)

        def wipeout(x, y):
            msp.add_line((x, y + 10), (x + 20, y + 10), dxfattribs=red)
            msp.add_wipeout([(x + 5, y + 5), (x + 15, y + 15)], dxfattribs=red)

        doc.set_wipeout_variables(frame=1)
        add("wipeout", wipeout)
    if newest:
        def gradient(x, y):
            fill = hatch(x, y)
            fill.set_gradient((255, 0, 0), (0, 0, 255), rotation=0)

        add("gradient hatch", gradient)

        def see_through(x, y):
            hatch(x, y).transparency = 0.5

        add("see-through hatch", see_through)
        add("true colour line", lambda x, y: msp.add_line((x, y), (x + 20, y + 20),
                                                          dxfattribs={"true_color": ezdxf.rgb2int((255, 128, 0))}))

        def masked(x, y):
            text = msp.add_mtext("HH", dxfattribs=dict(red, insert=(x, y + 15), char_height=6))
            text.set_bg_color(3)

        add("masked paragraph text", masked)
    return doc, kinds


def open_all_kinds(orlix, version):
    doc, kinds = all_kinds_drawing(version)
    rect, background, shot = show(orlix, doc, "all-%s.dxf" % version, ALL_KINDS_WINDOW, "red")
    at = Scale(rect, ALL_KINDS_WINDOW)
    missing = []
    for index, name in enumerate(kinds):
        x0 = (index % COLUMNS) * CELL
        y0 = (3 - index // COLUMNS) * CELL
        box = at.box(x0 + 1, y0 + 1, x0 + CELL - 1, y0 + CELL - 1)
        if not [p for p in shot.region(*box, step=1) if p[2] != background]:
            missing.append(name)
    assert not missing, "in the %s drawing nothing shows of: %s" % (version, ", ".join(missing))
    # Opened without a word of complaint: no box besides the main window,
    # nothing but the opening said.
    others = [w for w in orlix.windows() if w and not w.startswith("Orlix")]
    assert not others, "orlix put up %s" % others
    said = orlix.stderr_path.read_text(errors="replace").splitlines()
    complaints = [line for line in said if line.strip() and not line.startswith("Orlix: opened")]
    assert not complaints, "orlix complained: %s" % complaints


def test_an_r12_drawing_of_every_kind_shows_them_all(orlix):
    open_all_kinds(orlix, "R12")


def test_an_r2000_drawing_of_every_kind_shows_them_all(orlix):
    open_all_kinds(orlix, "R2000")


def test_an_r2018_drawing_of_every_kind_shows_them_all(orlix):
    open_all_kinds(orlix, "R2018")
