"""Drawings as other writers leave them look as their authors drew them:
paragraph texts turned by degrees and holding column sections, colour codes
without their closing ';', diagonal fractions, hatches bounded by splines,
old-style polylines with widths, 3-D polylines whose vertices lack the 3-D
flag, splines given by fit points alone, circles with a radius below zero,
and texts too small for their strokes to fill a pixel. Each drawing is
written here with ezdxf, opened in orlix and judged by the pixels on the
screen; look.png keeps what was judged."""

import math

import ezdxf

from test_drawing_look import Scale, box_of, pixels_of, show

WINDOW = ((0, 0), (200, 100))


def centre_y(points):
    return sum(y for _, y in points) / len(points)


# --- paragraph texts ----------------------------------------------------------


def paragraph_drawing():
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    # Columns are kept in a section of their own whose point is the text's
    # place, not its direction: the text stays level.
    msp.add_mtext_static_columns(["HHHHHHH"], width=45, gutter_width=5, height=20, dxfattribs={
        "insert": (10, 90), "char_height": 5, "color": 1})
    # Turned by 90 degrees (group 50): it runs straight up.
    msp.add_mtext("HHHHHHH", dxfattribs={"insert": (185, 10), "char_height": 5, "rotation": 90, "color": 4,
                                         "attachment_point": 7})
    # A colour code without its ';': the text after it shows in that colour.
    msp.add_mtext("\\C6HHHHHHH", dxfattribs={"insert": (10, 50), "char_height": 5, "color": 2})
    # A diagonal fraction: three high on the left, four low on the right.
    msp.add_mtext("\\S3#4;", dxfattribs={"insert": (100, 30), "char_height": 10, "color": 3})
    return doc


def test_paragraph_texts_turn_colour_and_stack_as_written(orlix):
    rect, background, shot = show(orlix, paragraph_drawing(), "paragraphs.dxf", WINDOW, "red")
    at = Scale(rect, WINDOW)

    level = pixels_of(shot, at.box(0, 55, 95, 100), "red")
    assert level, "the text with columns is not drawn where it stands"
    left, top, right, bottom = box_of(level)
    assert right - left > 4 * (bottom - top), \
        "the text with columns is turned: %d wide, %d high" % (right - left, bottom - top)

    upright = pixels_of(shot, at.box(150, 0, 200, 100), "cyan")
    assert upright, "the turned text is not drawn"
    left, top, right, bottom = box_of(upright)
    assert bottom - top > 4 * (right - left), \
        "a text turned by 90 degrees is not upright: %d wide, %d high" % (right - left, bottom - top)
    assert abs((left + right) / 2 - at.x(185 - 2.5)) < 4 * at.per_unit, "the turned text left its place"

    coloured = pixels_of(shot, at.box(0, 35, 95, 55), "magenta")
    assert coloured, "the text after a colour code without ';' is not drawn"
    left, top, right, bottom = box_of(coloured)
    assert (right - left) / at.per_unit > 25, "the text after the colour code is cut short"

    fraction = pixels_of(shot, at.box(95, 15, 150, 45), "green")
    assert fraction, "the fraction is not drawn"
    left, top, right, bottom = box_of(fraction)
    middle = (left + right) / 2
    upper = [p for p in fraction if p[0] < left + (right - left) * 0.3]
    lower = [p for p in fraction if p[0] > right - (right - left) * 0.3]
    assert upper and lower and centre_y(upper) < centre_y(lower) - (bottom - top) * 0.2, \
        "the diagonal fraction's parts are not high on the left and low on the right"
    assert right - left > (bottom - top) * 0.8, "the diagonal fraction is stacked upright (%d wide, %d high, %d)" % (
        right - left, bottom - top, middle)


# --- shapes -------------------------------------------------------------------


def shape_drawing():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    # A hatch bounded by a line and a spline arch given by its fit points.
    hatch = msp.add_hatch(color=1)
    edges = hatch.paths.add_edge_path()
    edges.add_line((10, 10), (50, 10))
    edges.add_spline(fit_points=[(50, 10), (50, 40), (30, 50), (10, 40), (10, 10)])
    # An old-style polyline 6 units wide.
    msp.add_polyline2d([(70, 20), (130, 20)], dxfattribs={"default_start_width": 6, "default_end_width": 6,
                                                          "color": 2})
    # A 3-D polyline whose vertices lack the 3-D flag.
    lines3d = msp.add_polyline3d([(70, 60), (100, 90, 5), (130, 60)], dxfattribs={"color": 4})
    for vertex in lines3d.vertices:
        vertex.dxf.flags &= ~32
    # A circle whose radius is written below zero.
    msp.add_circle((170, 50), 20, dxfattribs={"color": 6}).dxf.radius = -20
    return doc


def test_spline_hatches_wide_old_polylines_flagless_3d_polylines_and_negative_circles_show(orlix):
    rect, background, shot = show(orlix, shape_drawing(), "shapes.dxf", WINDOW, "red")
    at = Scale(rect, WINDOW)

    fill = pixels_of(shot, at.box(14, 14, 46, 30), "red")
    box = at.box(14, 14, 46, 30)
    assert len(fill) > 0.9 * (box[2] - box[0]) * (box[3] - box[1]), "the hatch bounded by a spline is not filled"

    band = [y for x, y in pixels_of(shot, at.box(90, 10, 110, 30), "yellow")]
    assert band, "the wide old polyline is not drawn"
    thickness = (max(band) - min(band) + 1) / at.per_unit
    assert abs(thickness - 6) < 1, "the old polyline 6 units wide is %.1f units wide" % thickness

    for x, y in ((85, 75), (115, 75)):
        near = pixels_of(shot, at.box(x - 3, y - 3, x + 3, y + 3), "cyan")
        assert near, "the 3-D polyline without 3-D vertices is not drawn near (%d, %d)" % (x, y)

    ring = pixels_of(shot, at.box(145, 25, 195, 75), "magenta")
    assert ring, "the circle with a radius below zero is not drawn"
    left, top, right, bottom = box_of(ring)
    assert abs((right - left + 1) / at.per_unit - 40) < 2, "the circle is not 40 units across"


# --- splines by fit points ----------------------------------------------------

FIT_POINTS = [(10, 10), (30, 80), (40, 85), (190, 20)]


def fit_spline_drawing():
    doc = ezdxf.new("R2010")
    doc.modelspace().add_spline(FIT_POINTS, dxfattribs={"color": 1})
    return doc


def distance_to_chain(point, chain):
    px, py = point
    best = math.inf
    for (ax, ay), (bx, by) in zip(chain, chain[1:]):
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
        best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
    return best


def test_a_spline_of_fit_points_alone_takes_the_usual_curve_through_them(orlix):
    doc = fit_spline_drawing()
    rect, background, shot = show(orlix, doc, "fit.dxf", WINDOW, "red")
    at = Scale(rect, WINDOW)
    spline = doc.modelspace().query("SPLINE")[0]
    expected = list(spline.construction_tool().approximate(100))
    red = set(pixels_of(shot, rect, "red"))
    assert red, "the spline is not drawn"
    # Every drawn pixel lies near the curve, and the curve is drawn along
    # its whole length.
    slack = max(3, int(at.per_unit))
    samples = [(at.x(p.x), at.y(p.y)) for p in expected]
    far = [(x, y) for x, y in red if distance_to_chain((x, y), samples) > slack + 2]
    assert len(far) < 0.01 * len(red), "the spline bulges away from its fit points' curve: %d of %d pixels, %s" % (
        len(far), len(red), far[:5])
    missing = [(sx, sy) for sx, sy in samples
               if not any((int(sx) + dx, int(sy) + dy) in red for dx in range(-slack, slack + 1)
                          for dy in range(-slack, slack + 1))]
    assert not missing, "the spline does not pass along its curve at %s" % missing[:5]


# --- small texts --------------------------------------------------------------

SMALL_WINDOW = ((0, 0), (400, 300))


def small_text_drawing():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    # About four pixels high in the window: its stems are under a pixel.
    msp.add_text("Illi", dxfattribs={"height": 2.6, "color": 1}).set_placement((20, 150))
    msp.add_line((0, 0), (400, 300), dxfattribs={"color": 3})
    return doc


def test_a_small_text_keeps_every_stroke(orlix):
    rect, background, shot = show(orlix, small_text_drawing(), "small.dxf", SMALL_WINDOW, "red")
    at = Scale(rect, SMALL_WINDOW)
    ink = pixels_of(shot, at.box(15, 140, 60, 165), "red")
    columns = sorted({x for x, _ in ink})
    assert len(columns) >= 4, "a text of four stems leaves ink in %d columns" % len(columns)
    # Its stems stand a pixel or two apart: a column without ink between
    # them is a stroke lost.
    lost = [x for x in range(columns[0], columns[-1] + 1) if x not in columns]
    assert not lost, "the small text loses its strokes at columns %s (inked: %s)" % (lost, columns)
