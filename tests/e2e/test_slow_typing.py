"""A quick user on a slow machine types ahead of what the program shows:
a path typed right after Ctrl+O or a command that opens a file dialog
reaches the dialog's name field whole and in order, and Escape pressed at
once after picking an entry of the right-click menu leaves the command line
with the keyboard."""

import time
from pathlib import Path

import ezdxf

from test_crash_safety import draw_line, saved_lines, start_for_menus
from test_open_save import OPEN_DIALOG, wait_title


def line_ends(path):
    """The LINE entities of a DXF file's model space as end point pairs, read
    by ezdxf."""
    return sorted((tuple(line.dxf.start), tuple(line.dxf.end))
                  for line in ezdxf.readfile(str(path)).modelspace().query("LINE"))


def test_a_path_typed_before_the_file_dialogs_show_reaches_them_whole(orlix):
    sample = orlix.copy_sample()
    before = sample.read_bytes()
    saved = orlix.work / "typed ahead" / "plan.dxf"
    saved.parent.mkdir()
    orlix.start()
    orlix.focus(orlix.main_window)

    # Ctrl+O and the path at once: the keys are on their way before the
    # dialog is on the screen.
    orlix.key("ctrl+o")
    orlix.type(str(sample))
    orlix.key("Return")
    wait_title(orlix, "sample.dxf")
    orlix.wait_for(lambda: orlix.find_window(OPEN_DIALOG) is None, "the Open dialog to close")

    # A command typed on the command line, and the name for its dialog
    # typed in the same breath.
    orlix.focus(orlix.main_window)
    orlix.type("saveas")
    orlix.key("Return")
    orlix.type(str(saved))
    orlix.key("Return")
    orlix.wait_file(saved)
    wait_title(orlix, "plan.dxf")

    orlix.focus(orlix.main_window)
    orlix.key("ctrl+q")
    assert orlix.wait_exit() == 0
    assert line_ends(saved) == line_ends(sample)
    assert sample.read_bytes() == before
    assert sorted(Path(saved.parent).iterdir()) == [saved]


def caret_blinks(orlix, rect):
    """Whether the command line's caret blinks in the rectangle: it does
    only while the command line has the keyboard."""
    first = orlix.grab()
    deadline = time.monotonic() + 2.5
    while time.monotonic() < deadline:
        if orlix.grab().differs_from(first, rect):
            return True
        time.sleep(0.05)
    return False


def test_the_command_line_has_the_keyboard_again_when_escape_ends_a_command_from_the_right_click_menu(orlix):
    line, centre = start_for_menus(orlix)
    draw_line(orlix, (0, 0), (5, 5))
    # Quick hands, and one that keeps the menu open a while first.
    for hold in (0, 1.2, 0):
        menu = orlix.popup_menu(*centre)
        time.sleep(hold)
        # "Repeat LINE" heads the menu; Escape as soon as the menu has let
        # the keyboard go ends it.
        orlix.key("Down", "Return")
        orlix.wait_gone(menu)
        orlix.key("Escape")
        orlix.wait_idle()
        assert caret_blinks(orlix, line), "no caret on the command line after Escape (menu held %.1f s)" % hold
    # What is typed now is a command, with the drawing as it was.
    draw_line(orlix, (10, 20), (70, 40))
    assert saved_lines(orlix, "typed.dxf") == [((0, 0), (5, 5)), ((10, 20), (70, 40))]
