"""Add-on modules select with the user and draw while the user works: a
module asks for a selection, the user drags a window over two of three
circles and presses Enter, and exactly those two are erased (Escape before
cancels and erases nothing); windows and crossings given by points pick
through the module's filter, a single selection ends without Enter, the
module's own prompts show, and a selection that finds nothing answers an
error. Texts a module writes show in the status bar. Judged by the saved
drawings, what the program printed and the screen."""

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_more import shows
from test_drawing_look import box_of, pixels_of, show

MODULE = "orlix_pick_addon"


def load(orlix):
    folder = module_folder(orlix, MODULE)
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "%s")' % MODULE)


def off_view(orlix, rect):
    """Moves the cursor below the view, so that no cross-hairs show in it."""
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)


def handles_in(path):
    return sorted(e.dxf.handle for e in ezdxf.readfile(path).modelspace())


def test_a_module_asks_the_user_who_drags_a_window_and_exactly_what_it_held_is_erased(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    handles = {name: space.add_circle((x, 0), 1, dxfattribs={"color": colour}).dxf.handle
               for name, x, colour in (("red", 0, 1), ("green", 4, 3), ("blue", 8, 5))}
    rect, _, shot = show(orlix, doc, "circles.dxf", ((-2, -4), (10, 4)), "blue")
    red, green = box_of(pixels_of(shot, rect, "red")), box_of(pixels_of(shot, rect, "green"))
    load(orlix)
    # Escape at the module's question cancels it: nothing is erased.
    orlix.command('(setq cancelled (zp-erase "" nil))')
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_idle()
    orlix.command('(setq picked (zp-erase "" nil))')
    orlix.wait_idle()
    # A window from left to right around the red and the green circle.
    start, end = (red[0] - 15, red[1] - 15), (green[2] + 15, green[3] + 15)
    orlix.click(*start)
    orlix.move((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    orlix.move(*end)
    orlix.click(*end)
    off_view(orlix, rect)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_shot(lambda s: not pixels_of(s, rect, "red", step=2) and not pixels_of(s, rect, "green", step=2),
                    "the red and the green circle to go")
    assert pixels_of(orlix.grab(), rect, "blue", step=2), "the blue circle went too"
    orlix.command('(setvar "USERI1" (car cancelled))')
    orlix.command('(setvar "USERI2" (cadr picked))')
    path = orlix.save_as("erased.dxf")
    assert handles_in(path) == [handles["blue"]]
    header = ezdxf.readfile(path).header
    assert (header["$USERI1"], header["$USERI2"]) == (-5002, 2), (header["$USERI1"], header["$USERI2"])


def test_windows_and_crossings_select_through_the_filter_and_a_single_selection_ends_by_itself(orlix):
    doc = ezdxf.new("R2010")
    for name in ("A", "B", "C"):
        doc.layers.add(name)
    space = doc.modelspace()
    space.add_circle((0, 0), 1, dxfattribs={"layer": "A"})
    space.add_circle((4, 0), 1, dxfattribs={"layer": "B"})
    space.add_line((5, 0), (7, 0), dxfattribs={"layer": "A"})
    space.add_circle((20, 0), 1, dxfattribs={"layer": "A"})
    space.add_circle((30, 0), 1, dxfattribs={"layer": "C"})
    kept = space.add_circle((50, 0), 1, dxfattribs={"layer": "C"}).dxf.handle
    drawing = orlix.work / "layers.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "selected.dxf"
    out = run_module_script(orlix, MODULE, [
        # The window holds the circles at 0 and 4; the filter keeps layer A.
        '(prin1 (list "WINDOW" (zp-erase "_W" "A" -2 -2 6 2)))',
        # The crossing takes the circle at 4 and the line across its edge.
        '(prin1 (list "CROSSING" (zp-erase "_C" nil -2 -2 6 2)))',
        # The module's prompts; the user's window, then Enter.
        '(prin1 (list "OWN" (zp-erase "_:$" nil)))', "W", "15,-5", "25,5", "",
        # One window ends a single selection: no Enter follows.
        '(prin1 (list "SINGLE" (zp-erase "_:S" nil)))', "W", "25,-5", "35,5",
        '(prin1 (list "EMPTY" (zp-erase "_W" nil 100 100 110 110)))',
        "_SAVEAS %s" % saved], drawing)
    shows(out, '("WINDOW" (1 1))', '("CROSSING" (1 2))', '("OWN" (1 1))', '("SINGLE" (1 1))',
          '("EMPTY" (0 0))', "Pick yours")
    assert handles_in(saved) == [kept]
