"""Clicks that must not be lost and selections that must not be asked again.
A click that lands on the object-snap tip beside the marker (the pointer
jumped there and clicked before the tip moved) is a pick in the view below
it; Ctrl+C copies what is picked-first instead of asking "Select objects"
again. Judged by the saved drawings (ezdxf) and the screen."""

import ezdxf

from orlix_e2e import changed_pixels
from test_clipboard import DRAWING_MIME
from test_pick_first_shift import pick_pixel
from test_select_snap_keys import away_from_view, draw_line, lines_of


def test_a_click_on_the_snap_tip_is_a_pick_in_the_view(orlix):
    orlix.start()
    orlix.command("osmode")
    orlix.command("1")
    drawn = draw_line(orlix, (-4, -2), (3, 1))
    end = max(drawn)
    orlix.command("line")
    away_from_view(orlix)
    orlix.wait_idle()
    quiet = orlix.grab()
    near = (end[0] + 5, end[1] - 4)
    orlix.move(*near)
    # The tip shows below and right of the cursor.
    tip = (near[0] + 16, near[1] + 20, near[0] + 60, near[1] + 34)
    orlix.wait_shot(lambda s: len(changed_pixels(quiet, s, tip)) > 20, "the snap tip beside the marker")
    # The pointer jumps onto the tip and clicks there at once.
    orlix.click(near[0] + 24, near[1] + 26)
    orlix.command("-4,3")
    orlix.key("Return")
    orlix.wait_idle()
    path = orlix.save_as("tip.dxf")
    made = [line for line in lines_of(path) if line[0][:2] != (-4.0, -2.0)]
    # The click started a line that ends where the typed point is.
    assert len(made) == 1, lines_of(path)
    assert made[0][1][:2] == (-4.0, 3.0), made


def test_ctrl_c_copies_the_pick_first_selection_without_asking_again(orlix):
    orlix.start()
    lower = draw_line(orlix, (-4, -2), (4, -2))
    draw_line(orlix, (-2, 2), (2, 2))
    orlix.click(*pick_pixel(lower))
    orlix.wait_idle()
    away_from_view(orlix)
    orlix.key("ctrl+c")
    orlix.wait_for(lambda: DRAWING_MIME in (orlix.clipboard() or []), "the copied drawing on the clipboard")
    first = orlix.title(orlix.main_window)
    orlix.command("new")
    orlix.wait_for(lambda: orlix.title(orlix.main_window) != first, "the new drawing's window")
    fresh = orlix.title(orlix.main_window)
    orlix.key("ctrl+v")
    orlix.command("0,0")
    orlix.wait_for(lambda: orlix.title(orlix.main_window) != fresh, "the pasted drawing to be changed")
    pasted = orlix.save_as("pasted.dxf")
    lengths = [round(abs(e.dxf.end.x - e.dxf.start.x), 6) for e in ezdxf.readfile(pasted).modelspace().query("LINE")]
    # Only the picked line, eight long, came over.
    assert lengths == [8.0], lengths
