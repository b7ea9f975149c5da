"""Filled shapes lying over one another in a known order: entities erased or
moved, the drawing regenerated (REGEN), and the step undone, are drawn again
at their places in the drawing's order: the view shows, pixel for pixel, what
it showed when the drawing was opened; REDO shows the step again."""

import ezdxf

from test_zoom_pan import changed_view, inner, open_written

RED = (255, 0, 0)
GREEN = (0, 255, 0)
YELLOW = (255, 255, 0)
# The green squares lie over the red band and under the yellow one; a window
# round them takes them alone (the bands reach beyond it).
SQUARES = [(20 + 40 * k, 5, 50 + 40 * k, 35) for k in range(4)]
WINDOW = ("10,2", "190,38")


def solid(msp, left, bottom, right, top, colour):
    msp.add_solid([(left, bottom), (right, bottom), (left, top), (right, top)], dxfattribs={"color": colour})


def write_layers(path):
    doc = ezdxf.new()
    msp = doc.modelspace()
    solid(msp, 0, 0, 200, 20, 1)
    for square in SQUARES:
        solid(msp, *square, 3)
    solid(msp, 0, 25, 200, 45, 2)
    # Small in the view: the view is found by its background, the commonest
    # dark colour (red and green are dark too).
    doc.set_modelspace_vport(height=160, center=(100, 22))
    doc.saveas(path)


def colours(shot, rect):
    return shot.colours(*rect, step=2)


def open_layers(orlix):
    rect, _, first = open_written(orlix, "layers.dxf", write_layers)
    seen = colours(first, inner(rect))
    assert all(seen.get(colour, 0) > 100 for colour in (RED, GREEN, YELLOW)), \
        "the bands and squares are not all on the screen: %s" % sorted(seen.items(), key=lambda kv: -kv[1])[:6]
    return rect, first


def select_squares(orlix, command):
    orlix.command(command)
    orlix.command("_W")
    orlix.command(WINDOW[0])
    orlix.command(WINDOW[1])
    orlix.command("")


def step_and_wait(orlix, rect, before, commands):
    for text in commands:
        orlix.command(text)
    return changed_view(orlix, rect, before)


def assert_same(shot, expected, rect, what):
    differing = shot.differs_from(expected, inner(rect))
    assert differing == 0, "%s: %d pixels differ from the view as it was" % (what, differing)


def test_squares_erased_and_brought_back_after_regen_lie_in_the_drawings_order(orlix):
    rect, first = open_layers(orlix)
    select_squares(orlix, "_ERASE")
    erased = changed_view(orlix, rect, first)
    assert GREEN not in colours(erased, inner(rect)), "ERASE left a square"
    orlix.command("_REGEN")
    orlix.wait_idle(rect=inner(rect))
    undone = step_and_wait(orlix, rect, erased, ["_U"])
    orlix.save_screenshot("undone.png")
    assert_same(undone, first, rect, "U after REGEN")

    redone = step_and_wait(orlix, rect, undone, ["_REDO"])
    assert_same(redone, erased, rect, "REDO")
    orlix.command("_REGEN")
    orlix.wait_idle(rect=inner(rect))
    again = step_and_wait(orlix, rect, redone, ["_U"])
    assert_same(again, first, rect, "U after REDO and REGEN")


def test_squares_moved_and_moved_back_after_regen_lie_in_the_drawings_order(orlix):
    rect, first = open_layers(orlix)
    select_squares(orlix, "_MOVE")
    orlix.command("0,0")
    orlix.command("0,-30")
    moved = changed_view(orlix, rect, first)
    orlix.command("_REGEN")
    orlix.wait_idle(rect=inner(rect))
    undone = step_and_wait(orlix, rect, moved, ["_U"])
    assert_same(undone, first, rect, "U of MOVE after REGEN")
