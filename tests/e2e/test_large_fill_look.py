"""A drawing of tens of thousands of entities, written by another program,
read and shown at once on every core: each entity shows in the colour its
own data gives it (a true colour, its layer's colour, its layer named in
another case, a colour of its own), and what is hidden stays hidden."""

import ezdxf

from test_zoom_pan import inner, open_written

RED = (255, 0, 0)
GREEN = (0, 255, 0)
MAGENTA = (255, 0, 255)
ORANGE = (255, 128, 0)
CYAN = (0, 255, 255)

# Bands of short lines, left to right, each as the user should see it.
BANDS = (RED, GREEN, GREEN, MAGENTA, ORANGE)


def write_bands(path):
    """Five bands of eight thousand short lines each, all of them drawn from
    their own groups: a true colour over colour 5, layer "Green" by layer,
    the same layer spelt "GREEN", colour 6 on layer "Green", and a true
    colour on the cyan layer; over the middle band, lines on a layer that
    is off."""
    doc = ezdxf.new("R2010")
    doc.layers.add("Green", color=3)
    doc.layers.add("Hidden", color=4).off()
    msp = doc.modelspace()
    looks = (
        {"color": 5, "true_color": 0xFF0000},
        {"layer": "Green"},
        {"layer": "GREEN"},
        {"layer": "Green", "color": 6},
        {"layer": "Hidden", "true_color": 0xFF8000},
    )
    for band, look in enumerate(looks):
        for i in range(80):
            for j in range(100):
                x, y = band * 100.0 + i, j * 3.0
                msp.add_line((x, y), (x + 0.8, y + 2.0), dxfattribs=dict(look))
    # The off layer's lines over the middle band must not show.
    for j in range(100):
        msp.add_line((200.0, j * 3.0), (280.0, j * 3.0 + 1.0), dxfattribs={"layer": "Hidden", "color": 1})
    doc.saveas(path)


def colours_in(shot, box):
    return shot.colours(*box)


def test_a_large_drawing_from_another_program_shows_each_entity_in_its_own_colour(orlix):
    rect, background, shot = open_written(orlix, "bands.dxf", write_bands)
    left, top, right, bottom = inner(rect)

    # The bands as they fall on the screen: found by their colours' extent.
    xs = {}
    for x, _, colour in shot.region(left, top, right, bottom, step=2):
        if colour != background:
            low, high = xs.get(colour, (x, x))
            xs[colour] = (min(low, x), max(high, x))
    for colour in (RED, GREEN, MAGENTA):
        assert colour in xs, "no %s line on the screen: %s" % (colour, sorted(xs))
    assert ORANGE not in xs and CYAN not in xs, "a line on a layer that is off shows"
    assert xs[RED][1] < xs[GREEN][0], "the true colour band is not left of the layer's band"
    assert xs[GREEN][1] < xs[MAGENTA][0], "the band of colour 6 is not right of the layer's bands"

    # The layer named in another case is the same layer: its band is as
    # wide and as green as the first.
    middle = (xs[GREEN][0] + xs[GREEN][1]) // 2
    first = colours_in(shot, (xs[GREEN][0], top, middle - 4, bottom))
    second = colours_in(shot, (middle + 4, top, xs[GREEN][1], bottom))
    assert first.get(GREEN, 0) > 100 and second.get(GREEN, 0) > 100, (first, second)
    for counts in (first, second):
        others = {c: n for c, n in counts.items() if c not in (GREEN, background)}
        assert not others, "colours other than the layer's green in its band: %s" % others
