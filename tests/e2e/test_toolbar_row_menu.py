"""The tool-bar row's right-click menu opens the Customize Interface dialog;
cancelled, it leaves the program running: the menus shown afterwards (the
command history's) open and close, and the drawing takes commands and is
saved as drawn."""

import ezdxf

from orlix_e2e import ScenarioError

CUSTOMIZE = r"^Customize Interface$"


def toolbar_row_gap(orlix):
    """An empty spot of the top tool-bar row: past its last button, near the
    main window's right edge."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    icons = orlix.toolbar_row_icons()
    if not icons:
        raise ScenarioError("no tool bar in the top row")
    return left + width - 12, icons[0][1]


def history_point(orlix):
    """A point in the command window's history, above the command line."""
    x, y = orlix.command_line()
    return x, y - 28


def customize_from_the_row_and_cancel(orlix):
    menu = orlix.popup_menu(*toolbar_row_gap(orlix))
    # "Customize Interface..." is the menu's last entry.
    orlix.key("Up", "Return")
    orlix.wait_gone(menu)
    dialog = orlix.wait_window(CUSTOMIZE)
    orlix.wait_idle()
    orlix.focus(dialog)
    orlix.key("Escape")
    orlix.wait_no_window(CUSTOMIZE)
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def test_customize_from_the_tool_bar_rows_menu_cancelled_leaves_the_program_running(orlix):
    sample = orlix.copy_sample()
    orlix.start(sample)
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    for _ in range(2):
        customize_from_the_row_and_cancel(orlix)
        # The history's own menu, opened and closed: the menu of the tool-bar
        # row must have gone cleanly before.
        menu = orlix.popup_menu(*history_point(orlix))
        orlix.key("Escape")
        orlix.wait_gone(menu)
        orlix.wait_idle()
        assert orlix.running(), "orlix ended (code %s)" % orlix.process.returncode

    orlix.command("_LINE")
    orlix.command("1234,567")
    orlix.command("1300,600")
    orlix.key("Return")
    saved = orlix.save_as("after.dxf")
    lines = [((round(e.dxf.start.x), round(e.dxf.start.y)), (round(e.dxf.end.x), round(e.dxf.end.y)))
             for e in ezdxf.readfile(str(saved)).modelspace().query("LINE")]
    assert ((1234, 567), (1300, 600)) in lines
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
