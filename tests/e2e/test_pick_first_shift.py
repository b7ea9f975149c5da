"""Objects picked while no command runs make the pick-first selection; a
pick with Shift held on a selected object takes it out, and the next plain
pick adds again. The command typed next works on what is left selected.
Judged by the lines the saved drawing keeps."""

from test_select_snap_keys import away_from_view, draw_line, lines_of


def pick_pixel(pixels):
    """A pixel of the line a quarter along it: off its grips, which lie at
    its ends and its middle."""
    xs = [x for x, _ in pixels]
    x_quarter = min(xs) + (max(xs) - min(xs)) / 4
    return min(pixels, key=lambda p: abs(p[0] - x_quarter))


def test_shift_pick_takes_a_line_out_of_the_pick_first_selection_and_the_next_pick_adds(orlix):
    orlix.start()
    lower = draw_line(orlix, (-4, -2), (4, -2))
    middle = draw_line(orlix, (-4, 0), (4, 0))
    upper = draw_line(orlix, (-4, 2), (4, 2))
    for pixels in (lower, middle):
        orlix.click(*pick_pixel(pixels))
        orlix.wait_idle()
    orlix.keydown("shift")
    orlix.click(*pick_pixel(lower))
    orlix.keyup("shift")
    orlix.wait_idle()
    # Back in add mode: this pick adds the upper line.
    orlix.click(*pick_pixel(upper))
    orlix.wait_idle()
    away_from_view(orlix)
    orlix.command("erase")
    orlix.wait_idle()
    saved = orlix.save_as("picked.dxf")
    assert [start[1] for start, _ in lines_of(saved)] == [-2.0], lines_of(saved)
