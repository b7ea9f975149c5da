"""A drawing of tens of thousands of entities seen whole: what was drawn
later lies over what was drawn before, wherever the two stand in the
drawing, and the picture stays the same after panning away and back and
after zooming in and back; zoomed in, the order drawn stays the drawing's."""

import ezdxf

from test_zoom_pan import changed_view, inner, settle, zoom_and_wait

# Light colours, so that the view's dark background stays the commonest
# dark colour on the screen, by which the harness finds the view.
MAGENTA = (255, 0, 255)
YELLOW = (255, 255, 0)
CYAN = (0, 255, 255)


def write_layers(path):
    """A yellow square first, thirty thousand short cyan lines over both
    halves, and a magenta square over the right half last."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    msp.add_solid([(20, 20), (180, 20), (20, 280), (180, 280)], dxfattribs={"color": 2})
    for i in range(200):
        for j in range(150):
            x, y = i * 2.0, j * 2.0
            msp.add_line((x, y), (x + 1.5, y + 1.0), dxfattribs={"color": 4})
    msp.add_solid([(220, 20), (380, 20), (220, 280), (380, 280)], dxfattribs={"color": 6})
    doc.saveas(path)


def box_of(shot, rect, colour):
    """The bounds of the pixels of a colour in rect, shrunk by a few pixels
    so that only the inside is left."""
    xs, ys = [], []
    for x, y, seen in shot.region(*rect, step=2):
        if seen == colour:
            xs.append(x)
            ys.append(y)
    assert xs, "no pixel of %s on the screen" % (colour,)
    return min(xs) + 4, min(ys) + 4, max(xs) - 4, max(ys) - 4


def shares(shot, box):
    """How much of the box each colour covers."""
    counts = {}
    total = 0
    for _, _, colour in shot.region(*box):
        counts[colour] = counts.get(colour, 0) + 1
        total += 1
    return {colour: count / float(total) for colour, count in counts.items()}


def pan_away_and_back(orlix, rect, there):
    """Pans by PAN from the origin to there and back, waiting for each
    picture; returns the screenshot at rest."""
    # Points typed, not clicked, so that no object snap moves them.
    for start, end in (("0,0", there), (there, "0,0")):
        before = orlix.grab()
        orlix.command("-PAN")
        orlix.command(start)
        orlix.command(end)
        changed_view(orlix, rect, before)
    return settle(orlix, rect)


def open_layers(orlix):
    """Opens the drawing of layered squares and lines; returns the view's
    rectangle and its first picture at rest."""
    path = orlix.work / "layers.dxf"
    write_layers(path)
    orlix.start(str(path))
    rect, _ = orlix.view()
    return rect, settle(orlix, rect)


def test_a_large_drawing_seen_whole_shows_later_entities_over_earlier_ones(orlix):
    rect, first = open_layers(orlix)

    # The magenta square came last: nothing drawn before it shows through.
    last = shares(first, box_of(first, inner(rect), MAGENTA))
    assert last.get(MAGENTA, 0) > 0.99, "the magenta square drawn last is covered: %s" % last
    # The cyan lines came after the yellow square: they lie over it.
    yellow = shares(first, box_of(first, inner(rect), YELLOW))
    assert yellow.get(CYAN, 0) > 0.1, "the cyan lines are hidden under the yellow square: %s" % yellow
    assert yellow.get(YELLOW, 0) > 0.1, "the yellow square does not show between the lines: %s" % yellow

    back = pan_away_and_back(orlix, rect, "60,40")
    assert back.differs_from(first, inner(rect)) == 0, "panning away and back changed the picture"

    zoomed = zoom_and_wait(orlix, "ZOOM 3X", rect, back)
    assert zoomed.differs_from(back, inner(rect)) > 0
    again = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)
    assert again.differs_from(first, inner(rect)) == 0, "zooming in and back changed the picture"


def test_zoomed_in_later_entities_still_lie_over_earlier_ones(orlix):
    rect, whole = open_layers(orlix)

    # Zoomed in to where the three meet, the view finds its entities by
    # place, not in the drawing's order; the order drawn must not change.
    zoomed = zoom_and_wait(orlix, "ZOOM W 150,100 250,200", rect, whole)
    last = shares(zoomed, box_of(zoomed, inner(rect), MAGENTA))
    assert last.get(MAGENTA, 0) > 0.99, "the magenta square drawn last is covered when zoomed in: %s" % last
    # Lines a pixel wide over a square ten times larger than before.
    yellow = shares(zoomed, box_of(zoomed, inner(rect), YELLOW))
    assert yellow.get(CYAN, 0) > 0.02, "the cyan lines are hidden under the yellow square: %s" % yellow
