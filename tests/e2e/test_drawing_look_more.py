"""More of what drawings from other programs look like: angular, radial,
diameter and ordinate dimensions without their blocks, points, filled
solids, faces, wipeouts and meshes, paragraph text fonts and masks, gradient
and user pattern hatches, line weights, colours and viewports. Each drawing
is written here with ezdxf, opened in orlix, zoomed to a known window and
judged by the pixels on the screen; look.png keeps what was judged."""

import math

import ezdxf

from test_drawing_look import Scale, box_of, is_colour, near, pixels_of, show


def polar(centre, radius, degrees):
    a = math.radians(degrees)
    return centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a)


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
    rect, background, shot = show(orlix, dimension_drawing(), "dimensions.dxf", DIMENSION_WINDOW, "red")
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
        # Arrows at both ends: filled, wider than the arc between them.
        reach = math.degrees(4.0 / radius)
        middle = around(name, centre, radius - 1, radius + 0.4, sweep / 2 - reach / 2, sweep / 2 + reach / 2)
        for start in (0, sweep - reach):
            ends = around(name, centre, radius - 1, radius + 0.4, start, start + reach)
            assert len(ends) > 1.5 * len(middle), "the %s angle has no arrow at %s degrees" % (name, start)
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
