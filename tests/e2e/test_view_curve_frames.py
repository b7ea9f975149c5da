"""Frames of a drawing full of curves: panning away and back at the same
zoom gives the very picture it left, a curve zoomed in is drawn round to
the pixel (the detail of the new scale, not the one before), and going back
to the first zoom gives the first picture again."""

import math

import ezdxf

from test_view_large_drawing import pan_away_and_back
from test_zoom_pan import inner, open_written, zoom_and_wait

RED = (255, 0, 0)


def write_curves(path):
    """Rows of small green circles and arcs, some far under a pixel, round
    one red circle in the middle."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    for i in range(40):
        for j in range(25):
            x, y = i * 25.0, j * 40.0
            radius = 0.05 + (i * 25 + j) % 11
            if (i + j) % 2:
                msp.add_circle((x, y), radius, dxfattribs={"color": 3})
            else:
                msp.add_arc((x, y), radius, 20 * j, 20 * j + 200, dxfattribs={"color": 3})
    msp.add_line((0, 0), (975, 960), dxfattribs={"color": 5})
    msp.add_circle((487.5, 480.0), 60.0, dxfattribs={"color": 1})
    doc.saveas(path)


def red_ring(shot, rect):
    """The red pixels' centre, mean radius and the largest distance of any
    of them from that radius, in pixels."""
    points = [(x, y) for x, y, colour in shot.region(*rect) if colour == RED]
    assert len(points) > 40, "the red circle is not on the screen"
    cx = (min(p[0] for p in points) + max(p[0] for p in points)) / 2.0
    cy = (min(p[1] for p in points) + max(p[1] for p in points)) / 2.0
    radii = [math.hypot(x - cx, y - cy) for x, y in points]
    mean = sum(radii) / len(radii)
    return (cx, cy), mean, max(abs(r - mean) for r in radii)


def test_curves_look_the_same_after_panning_away_and_back_and_stay_round_when_zoomed(orlix):
    rect, _, first = open_written(orlix, "curves.dxf", write_curves)
    _, radius, stray = red_ring(first, inner(rect))
    assert stray <= 1.5, "the red circle strays %.1f pixels from round" % stray

    back = pan_away_and_back(orlix, rect, "100,60")
    assert back.differs_from(first, inner(rect)) == 0, "panning away and back changed the picture"

    zoomed = zoom_and_wait(orlix, "ZOOM 4X", rect, back)
    _, zoomed_radius, zoomed_stray = red_ring(zoomed, inner(rect))
    assert zoomed_radius > 3 * radius, "the red circle did not grow with the zoom"
    assert zoomed_stray <= 1.5, "the zoomed red circle strays %.1f pixels from round" % zoomed_stray

    again = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)
    assert again.differs_from(first, inner(rect)) == 0, "going back to the first zoom changed the picture"
