"""UNDO's settings do what a user expects of them. With UNDO Control One a
drawing keeps its last step alone: U takes it back, a second U finds
nothing more, and REDO still brings the step back. With UNDO Auto on (as
it is at first), the commands of a menu entry are one step: one U takes
back everything the entry drew; with Auto off, U takes back its last
command only. Drawings are written by ezdxf; what was saved is read back
with it."""

import re

import ezdxf

from orlix_e2e import start_served
from test_automation_menus import empty_drawing, partial_file
from test_new_user_commands import batch, centres


def test_undo_control_one_keeps_the_last_step_and_redo_still_brings_it_back(orlix):
    drawing = empty_drawing(orlix.work)
    redone = orlix.work / "redone.dxf"
    undone = orlix.work / "undone.dxf"
    back = orlix.work / "back.dxf"
    out = batch(orlix, "one", [
        "_CIRCLE", "1,1", "1", "_UNDO", "_C", "_O", "_CIRCLE", "2,2", "1", "_CIRCLE", "3,3", "1",
        "_U", "_REDO", "_SAVEAS", str(redone),
        "_U", "_U", "_SAVEAS", str(undone),
        "_REDO", "_SAVEAS", str(back)], drawing)
    # U then REDO: the step is back, nothing was lost on the way.
    assert centres(redone) == [(1.0, 1.0), (2.0, 2.0), (3.0, 3.0)], centres(redone)
    # The second U finds no step before the last: the earlier circles stay.
    assert centres(undone) == [(1.0, 1.0), (2.0, 2.0)], centres(undone)
    assert re.search(r"_U\s+Undo _CIRCLE\s+: _U\s+Everything has been undone", out), out
    assert "Nothing to redo" not in out, out
    # REDO after the two: the last step comes back again.
    assert centres(back) == [(1.0, 1.0), (2.0, 2.0), (3.0, 3.0)], centres(back)


def circles(path):
    return sorted((round(e.dxf.center.x, 6), round(e.dxf.center.y, 6))
                  for e in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def pick_entry(orlix):
    """The script's menu right after the first menu of the bar: its entry."""
    orlix.click(*orlix.first_menu_point())
    orlix.key("Right", "Home", "Return")
    orlix.wait_idle()


def test_a_menu_entrys_commands_are_one_undo_step_while_undo_auto_is_on(orlix):
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    # Saved by a typed name: FILEDIA set before, so that U has no step of it.
    orlix.focus(orlix.main_window)
    orlix.command("filedia 0")
    orlix.wait_idle()
    group = client.call(client.get("/Application", "MenuGroups"), "Load", str(partial_file(orlix.work)))
    menus = client.get(group, "Menus")
    menu = client.call(menus, "Add", "&Tools49")
    client.call(menu, "AddMenuItem", 0, "Two circles", "_CIRCLE 0,0 2 _CIRCLE 8,8 2 ")
    before = orlix.grab()
    client.call(menus, "InsertMenuInMenuBar", "&Tools49", 0)
    left, top, width, _ = orlix.geometry(orlix.main_window)
    orlix.wait_change(before, (left, top, left + width, top + 22))
    orlix.wait_idle()

    # Auto on: both circles are drawn, and one U takes both back.
    pick_entry(orlix)
    assert circles(orlix.save_as("drawn.dxf")) == [(0, 0), (8, 8)]
    orlix.focus(orlix.main_window)
    orlix.command("_U")
    orlix.wait_idle()
    assert circles(orlix.save_as("auto.dxf")) == []

    # Auto off: U takes back the entry's last circle only.
    orlix.focus(orlix.main_window)
    for line in ["_UNDO", "_A", "_OFF"]:
        orlix.command(line)
    orlix.wait_idle()
    pick_entry(orlix)
    orlix.focus(orlix.main_window)
    orlix.command("_U")
    orlix.wait_idle()
    assert circles(orlix.save_as("single.dxf")) == [(0, 0)]

