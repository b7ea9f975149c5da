"""Coming back to a view seen before: the wheel turned in and out again at
one place gives back the very picture it left, and a drawing changed while
zoomed in shows the change on zooming back out, though the picture of that
view was kept."""

from test_view_large_drawing import open_layers
from test_zoom_pan import changed_view, inner, settle, zoom_and_wait

WHITE = (255, 255, 255)


def test_wheel_in_and_out_again_at_one_place_gives_back_the_picture(orlix):
    rect, first = open_layers(orlix)
    left, top, right, bottom = rect
    at = (left + (right - left) * 2 // 3, top + (bottom - top) // 3)

    orlix.wheel(at[0], at[1], 3)
    zoomed = changed_view(orlix, rect, first, least=500)
    assert zoomed.differs_from(first, inner(rect)) > 500, "the wheel did not zoom in"

    orlix.wheel(at[0], at[1], -3)
    back = changed_view(orlix, rect, zoomed, least=500)
    assert back.differs_from(first, inner(rect)) == 0, "zooming in and out again changed the picture"


def test_a_line_drawn_while_zoomed_in_shows_on_zooming_back_out(orlix):
    rect, first = open_layers(orlix)
    zoomed = zoom_and_wait(orlix, "ZOOM 2X", rect, first)

    # Along the top of the drawing, out of the zoomed view: the picture
    # zoomed in does not change, the whole one must.
    orlix.command("LINE")
    orlix.command("0,296")
    orlix.command("398,296")
    orlix.command("")
    settle(orlix, rect)
    back = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)

    changed = [(x, y) for x, y, colour in back.region(*inner(rect))
               if colour != first.pixel(x, y)]
    assert len(changed) > 100, "the line drawn while zoomed in is not in the picture zoomed back out"
    rows = {y for _, y in changed}
    assert max(rows) - min(rows) <= 3, "zooming back out changed more than the new line: rows %d to %d" % (
        min(rows), max(rows))
    assert sum(1 for x, y in changed if back.pixel(x, y) == WHITE) > 100, "the new line is not drawn in white"
