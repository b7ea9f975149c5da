"""Opening and saving drawings through the file dialogs, the way a new user
does: the File menu, Ctrl+O, the Open button, the command line with FILEDIA
off and "~", and a script that names its file."""

from pathlib import Path

import ezdxf

OPEN_DIALOG = r"^Select File$"
SAVE_DIALOG = r"^Save Drawing As$"


def lines_in(path):
    """The LINE entities of a DXF file's model space, read by ezdxf."""
    return list(ezdxf.readfile(str(path)).modelspace().query("LINE"))


def answer_dialog(orlix, title, text):
    """Waits for the dialog, types the text into its file name field and
    presses Enter; waits for the dialog to go."""
    # Typed into the dialog once it has the keyboard: keys sent as it
    # appears may reach the window it came from.
    orlix.focus(orlix.wait_window(title))
    orlix.type(text)
    orlix.key("Return")
    orlix.wait_no_window(title)


def file_menu(orlix, steps):
    """Opens the File menu with Alt+F and picks the item so many steps below
    the first (separators are skipped)."""
    orlix.focus(orlix.main_window)
    orlix.key("alt+f")
    orlix.wait_idle()
    orlix.key(*(["Down"] * steps), "Return")


def answer_question(orlix, key):
    """Answers "Save changes to ...?", a box titled with the program's name."""
    orlix.focus(orlix.wait_box("Orlix"))
    orlix.key(key)


def set_filedia(orlix, value):
    """FILEDIA typed on the command line through SETVAR."""
    orlix.command("setvar")
    orlix.command("filedia")
    orlix.command(str(value))


def type_line(orlix, start, end):
    """LINE from start to end, typed; the drawing is changed afterwards."""
    orlix.command("line")
    orlix.command(start)
    orlix.command(end)
    orlix.key("Return")
    orlix.wait_idle()


def wait_title(orlix, text):
    orlix.wait_for(lambda: text in (orlix.title(orlix.main_window) or ""),
                   "the main window's title to show %r" % text)


def test_opens_through_the_file_menu_draws_and_saves_as_a_new_file(orlix):
    sample = orlix.copy_sample()
    before = sample.read_bytes()
    saved = orlix.work / "plan with line.dxf"
    orlix.start()

    file_menu(orlix, 1)  # Open...
    answer_dialog(orlix, OPEN_DIALOG, str(sample))
    wait_title(orlix, "sample.dxf")

    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    shot = orlix.grab()
    orlix.focus(orlix.main_window)
    orlix.command("line")
    orlix.click(left + (right - left) // 3, bottom - 40)
    orlix.click(left + 2 * (right - left) // 3, bottom - 60)
    orlix.key("Return")
    orlix.wait_change(shot, (left, top, right, bottom))

    file_menu(orlix, 3)  # Save As...
    answer_dialog(orlix, SAVE_DIALOG, str(saved))
    orlix.wait_file(saved)
    wait_title(orlix, saved.name)

    orlix.focus(orlix.main_window)
    orlix.key("ctrl+q")
    assert orlix.wait_exit() == 0
    assert len(lines_in(saved)) == len(lines_in(sample)) + 1
    assert sample.read_bytes() == before


def test_ctrl_o_the_open_button_and_the_command_line_open_in_the_folder_last_used(orlix):
    first_folder = orlix.work / "drawings"
    other_folder = orlix.work / "elsewhere"
    first_folder.mkdir()
    other_folder.mkdir()
    first = orlix.copy_sample(to=first_folder / "first.dxf")
    orlix.copy_sample(to=first_folder / "second.dxf")
    orlix.copy_sample(to=first_folder / "third.dxf")
    typed = orlix.copy_sample(to=other_folder / "typed.dxf")
    orlix.start()
    orlix.focus(orlix.main_window)

    orlix.key("ctrl+o")
    answer_dialog(orlix, OPEN_DIALOG, str(first))
    wait_title(orlix, "first.dxf")

    # The Open button of the Standard tool bar, second from the left; its
    # dialog opens where the last one chose a file, so a bare name of that
    # folder opens.
    left, top, _, _ = orlix.geometry(orlix.main_window)
    orlix.click(left + 56, top + 35)
    answer_dialog(orlix, OPEN_DIALOG, "second.dxf")
    wait_title(orlix, "second.dxf")

    # With FILEDIA 0 the name is asked on the command line.
    orlix.focus(orlix.main_window)
    set_filedia(orlix, 0)
    orlix.command("open")
    orlix.wait_idle()
    assert orlix.find_window(OPEN_DIALOG) is None
    orlix.command(str(typed))
    wait_title(orlix, "typed.dxf")

    # "~" at that prompt shows the dialog after all, still in the folder
    # the dialogs used (the typed name does not move it).
    orlix.command("open")
    orlix.command("~")
    answer_dialog(orlix, OPEN_DIALOG, "third.dxf")
    wait_title(orlix, "third.dxf")

    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_a_script_opens_the_drawing_it_names_without_a_dialog(orlix):
    folder = orlix.work / "plans"
    folder.mkdir()
    plan = orlix.copy_sample(to=folder / "plan.dxf")
    script = orlix.work / "open.scr"
    script.write_text("open %s\n" % plan)
    orlix.start("-b", script)
    wait_title(orlix, "plan.dxf")
    orlix.wait_idle()
    assert orlix.find_window(OPEN_DIALOG) is None
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_quick_save_of_a_new_drawing_uses_the_save_dialog_which_asks_before_replacing(orlix):
    kept = orlix.work / "kept.dxf"
    kept.write_bytes(orlix.copy_sample().read_bytes())
    before = kept.read_bytes()
    binary = orlix.work / "binary.dxf"
    orlix.start()
    orlix.focus(orlix.main_window)
    type_line(orlix, "0,0", "40,30")

    # Never saved: Ctrl+S asks for the name. Onto an existing file the
    # dialog asks first; No leaves the file alone and the dialog open.
    orlix.key("ctrl+s")
    dialog = orlix.wait_window(SAVE_DIALOG)
    orlix.type(str(kept))
    orlix.key("Return")
    # Qt's question carries its dialog's title.
    orlix.wait_for(lambda: orlix.windows().count("Save Drawing As") == 2,
                   "the question whether to replace the file")
    orlix.key("Escape")  # No
    orlix.wait_for(lambda: orlix.windows().count("Save Drawing As") == 1, "the question to go")
    orlix.key("Escape")
    orlix.wait_no_window(SAVE_DIALOG)
    assert kept.read_bytes() == before
    assert "Drawing1.dxf" in orlix.title(orlix.main_window)

    # The second entry of the file types writes binary DXF.
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+s")
    dialog = orlix.wait_window(SAVE_DIALOG)
    orlix.type(str(binary))
    left, top, width, height = orlix.geometry(dialog)
    orlix.click(left + width // 2, top + height - 24)  # Files of type
    orlix.wait_idle()
    orlix.key("Down", "Return")
    orlix.wait_idle()
    orlix.key("alt+s")
    orlix.wait_no_window(SAVE_DIALOG)
    orlix.wait_file(binary)
    wait_title(orlix, "binary.dxf")
    assert binary.read_bytes().startswith(b"AutoCAD Binary DXF")
    assert len(lines_in(binary)) == 1
    assert kept.read_bytes() == before
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_files_that_are_no_drawings_change_nothing(orlix):
    sample = orlix.copy_sample()
    junk = orlix.work / "notes.dxf"
    junk.write_text("these are notes, not a drawing\n")
    orlix.start(sample)
    orlix.focus(orlix.main_window)

    # The opening says what is wrong with the file; the drawing stays.
    orlix.key("ctrl+o")
    answer_dialog(orlix, OPEN_DIALOG, str(junk))
    orlix.focus(orlix.wait_window(r"^Open Drawing$"))
    orlix.key("Return")
    orlix.wait_no_window(r"^Open Drawing$")
    assert "sample.dxf" in orlix.title(orlix.main_window)

    # A cancelled dialog opens nothing; a name that is no file neither.
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+o")
    orlix.wait_window(OPEN_DIALOG)
    orlix.key("Escape")
    orlix.wait_no_window(OPEN_DIALOG)
    orlix.focus(orlix.main_window)
    set_filedia(orlix, 0)
    orlix.command("open")
    orlix.command(str(orlix.work / "missing.dxf"))
    orlix.wait_idle()
    assert "sample.dxf" in orlix.title(orlix.main_window)
    set_filedia(orlix, 1)
    assert junk.read_text() == "these are notes, not a drawing\n"

    # With no drawing open at all (the start-up menu), Ctrl+O still opens.
    orlix.focus(orlix.main_window)
    orlix.command("close")
    orlix.wait_for(lambda: orlix.title(orlix.main_window) == "Orlix", "no drawing to be open")
    orlix.key("ctrl+o")
    answer_dialog(orlix, OPEN_DIALOG, str(sample))
    wait_title(orlix, "sample.dxf")
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_insert_and_script_take_their_files_from_dialogs(orlix):
    sample = orlix.copy_sample()
    script = orlix.work / "draw.scr"
    script.write_text("line\n0,0\n25,75\n\n")
    saved = orlix.work / "result.dxf"
    orlix.start()
    orlix.focus(orlix.main_window)

    orlix.command("script")
    answer_dialog(orlix, r"^Select Script File$", str(script))
    orlix.wait_idle()

    orlix.focus(orlix.main_window)
    orlix.command("insert")
    answer_dialog(orlix, r"^Insert Drawing$", str(sample))
    (left, top, right, bottom), _ = orlix.view()
    orlix.click((left + right) // 2, (top + bottom) // 2)
    orlix.key("Return")  # scale factor <1>
    orlix.key("Return")  # rotation angle <0>
    orlix.wait_idle()

    orlix.key("ctrl+s")
    answer_dialog(orlix, SAVE_DIALOG, str(saved))
    orlix.wait_file(saved)
    modelspace = ezdxf.readfile(str(saved)).modelspace()
    assert len(modelspace.query("LINE")) == 1
    inserts = modelspace.query("INSERT")
    assert len(inserts) == 1 and inserts[0].dxf.name == "sample"
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_quitting_with_a_new_drawing_saves_it_through_the_save_dialog(orlix):
    saved = orlix.work / "first plan.dxf"
    orlix.start()
    orlix.focus(orlix.main_window)
    type_line(orlix, "0,0", "30,10")

    # Yes to "Save changes?" asks for the name; cancelling that dialog keeps
    # the program and the drawing.
    orlix.key("ctrl+q")
    answer_question(orlix, "alt+y")
    orlix.wait_window(SAVE_DIALOG)
    orlix.key("Escape")
    orlix.wait_no_window(SAVE_DIALOG)
    orlix.wait_idle()
    assert orlix.running(), "a cancelled save dialog ended the run"
    assert not saved.exists()

    orlix.focus(orlix.main_window)
    orlix.key("ctrl+q")
    answer_question(orlix, "alt+y")
    answer_dialog(orlix, SAVE_DIALOG, str(saved))
    assert orlix.wait_exit() == 0
    assert len(lines_in(saved)) == 1
