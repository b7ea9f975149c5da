"""The drawing view's buttons as a user meets them: a click on a grip of a
selected line takes the point clicked next as the grip's new place; with
SHORTCUTMENU's time-sensitive right click (16) a quick right click is Enter
and holding the right button down shows the shortcut menu, whose release
then does nothing more. Judged by the lines the saved drawing holds and the
menu windows on the screen."""

from orlix_e2e import _wait, WAIT_TIMEOUT
from test_lisp_drawing import start_live
from test_select_snap_keys import lines_of
from test_tracking_input import framed_drawing, screen_of_frame


def rounded(lines):
    return sorted(tuple((round(x), round(y)) for x, y, _ in line) for line in lines)


def start_framed(orlix, name):
    """The framed drawing, shown whole, with object snap off; answers the
    function from world to screen points."""
    start_live(orlix, framed_drawing(orlix, name))
    screen = screen_of_frame(orlix)
    orlix.command("osmode")
    orlix.command("0")
    orlix.wait_idle()
    return screen


def test_a_clicked_grip_of_a_selected_line_moves_to_the_point_clicked_next(orlix):
    screen = start_framed(orlix, "grips.dxf")
    orlix.command("line")
    orlix.command("0,0")
    orlix.command("100,50")
    orlix.key("Return")
    orlix.wait_idle()
    # Picked at its middle: selected, its grips shown.
    orlix.click(*screen(50, 25))
    orlix.wait_idle()
    # Its end's grip, then where that end goes.
    orlix.click(*screen(100, 50))
    orlix.wait_idle()
    orlix.command("150,100")
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_idle()
    saved = orlix.save_as("grips-saved.dxf")
    drawn = lines_of(saved)
    assert len(drawn) == 1, drawn
    start, end = drawn[0]
    assert (start[0], start[1]) == (0.0, 0.0), drawn
    assert (end[0], end[1]) == (150.0, 100.0), drawn


def test_with_a_time_sensitive_right_click_a_quick_click_is_enter_and_a_held_one_shows_the_menu(orlix):
    screen = start_framed(orlix, "right.dxf")
    orlix.command("shortcutmenu")
    orlix.command("23")
    orlix.wait_idle()
    # A quick right click ends LINE as Enter would: the next LINE starts anew.
    orlix.command("line")
    orlix.command("0,0")
    orlix.command("100,0")
    orlix.wait_idle()
    orlix.click(*screen(100, 100), button=3)
    orlix.wait_idle()
    orlix.command("line")
    orlix.command("0,50")
    orlix.wait_idle()
    # Held down: the menu shows while the button is still down.
    orlix.move(*screen(100, 120))
    before = orlix.window_ids()
    orlix._xdotool("mousedown", "3")
    try:
        menu = _wait(lambda: next((w for w, _ in orlix._windows() if w.id not in before), None), WAIT_TIMEOUT,
                     "the shortcut menu while the right button is held")
    finally:
        orlix._xdotool("mouseup", "3")
    orlix.wait_idle()
    # The release neither chose an entry nor ended LINE: the menu is still
    # up, and once a click beside it puts it away the next point goes on
    # with LINE.
    assert menu.id in orlix.window_ids()
    orlix.click(*screen(-20, 120))
    orlix.wait_gone(menu)
    orlix.command("100,50")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    drawn = rounded(lines_of(orlix.save_as("right-saved.dxf")))
    assert drawn == [((0, 0), (100, 0)), ((0, 50), (100, 50))], drawn
