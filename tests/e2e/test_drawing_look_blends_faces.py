"""Gradients and text faces look as their authors drew them: drawings written
with ezdxf (tests/look/author_drawings.py) open in orlix, the view zoomed to
a window round them and scored against ezdxf's picture as
test_drawing_look_authors.py does; what the score cannot tell (a blend
without bands, its colours where the format puts them, the face a style
names) is read from the screen's pixels."""

from test_drawing_look_authors import LEAST, look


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
