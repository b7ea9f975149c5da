"""A quick user on a slow machine types ahead of what the program shows:
a path typed right after Ctrl+O or a command that opens a file dialog
reaches the dialog's path field whole and in order, and the command line
has the keyboard again when a command ends."""

from pathlib import Path

import ezdxf

OPEN_DIALOG = r"^Select File$"
SAVE_DIALOG = r"^Save Drawing As$"


def lines_in(path):
    """The LINE entities of a DXF file's model space as end point pairs, read
    by ezdxf."""
    return sorted((tuple(line.dxf.start), tuple(line.dxf.end))
                  for line in ezdxf.readfile(str(path)).modelspace().query("LINE"))


def wait_title(orlix, text):
    orlix.wait_for(lambda: text in (orlix.title(orlix.main_window) or ""),
                   "the main window's title to show %r" % text)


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
    assert lines_in(saved) == lines_in(sample)
    assert sample.read_bytes() == before
    assert sorted(Path(saved.parent).iterdir()) == [saved]
