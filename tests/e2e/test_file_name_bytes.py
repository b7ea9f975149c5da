"""File names whose bytes are not UTF-8 (a Linux file system allows any):
the program cannot name such a file, so it refuses it with a message that
says why, wherever the name comes from (the start's drawing, OPEN, SAVEAS),
and never writes another file in its place: the drawing keeps its bytes and
no stray file appears beside it."""

import os

import ezdxf

BATCH_BOUND = 120
# "café.dxf" in Latin-1: the é is the byte E9, which is no UTF-8.
LATIN1_NAME = b"caf\xe9.dxf"
# What the program reads such a name as: the replacement character for E9.
SHOWN_NAME = "caf\ufffd.dxf"
NOT_UTF8 = "holds bytes that are not UTF-8"


def latin1_drawing(orlix):
    """A drawing another program wrote under a name that is not UTF-8;
    returns its path as bytes and its contents."""
    path = os.fsencode(orlix.work) + b"/" + LATIN1_NAME
    document = ezdxf.new("R2000")
    document.modelspace().add_line((0, 0), (10, 10))
    document.saveas(os.fsdecode(path))
    with open(path, "rb") as file:
        return path, file.read()


def names_in(orlix):
    return sorted(os.listdir(os.fsencode(orlix.work)))


def write_script(orlix, name, lines):
    """A script of the lines: texts in UTF-8, bytes as they are."""
    path = orlix.work / name
    path.write_bytes(b"".join((line if isinstance(line, bytes) else line.encode("utf-8")) + b"\n"
                              for line in lines))
    return path


def run(orlix, *args):
    result = orlix.run_batch(*args, timeout=BATCH_BOUND)
    return result, result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")


def test_a_drawing_named_at_start_by_bytes_that_are_not_utf8_is_refused_and_nothing_is_written(orlix):
    path, contents = latin1_drawing(orlix)
    after = orlix.work / "after.dxf"
    script = write_script(orlix, "save.scr", ["_LINE", "5,5", "6,6", "", "_QSAVE", "_SAVEAS", str(after), "_EXIT"])
    before = names_in(orlix)
    result, out = run(orlix, "-b", script, os.fsdecode(path))
    assert result.returncode != 0, "a drawing that did not open ended the run with 0:\n" + out[-3000:]
    assert NOT_UTF8 in out and SHOWN_NAME in out, out[-3000:]
    # The script written for that drawing did not run on another one.
    assert names_in(orlix) == before, names_in(orlix)
    with open(path, "rb") as file:
        assert file.read() == contents


def test_open_and_saveas_by_a_name_read_from_such_bytes_are_refused_with_the_reason(orlix):
    path, contents = latin1_drawing(orlix)
    # The name a file dialog gives for such a file, as a script names it,
    # and the file's own bytes in a script line, which is read as Latin-1.
    shown = str(orlix.work / SHOWN_NAME)
    single_bytes = path
    before = names_in(orlix)
    now = '(prin1 (list "NOW" (getvar "DWGNAME")))'
    cases = [
        # OPEN says why and the drawing that was there stays current.
        (["_OPEN", shown, now], NOT_UTF8, '("NOW" "Drawing1.dxf")'),
        (["_OPEN", single_bytes, now], "as a single byte", '("NOW" "Drawing1.dxf")'),
        # SAVEAS writes no file under the other name.
        (["_LINE", "0,0", "3,3", "", "_SAVEAS", shown], NOT_UTF8, None),
        (["_LINE", "0,0", "3,3", "", "_SAVEAS", single_bytes], "as a single byte", None),
    ]
    for lines, reason, printed in cases:
        result, out = run(orlix, "-b", write_script(orlix, "names.scr", lines + ["_EXIT"]))
        assert reason in out and "caf" in out, out[-3000:]
        if printed:
            assert printed in out, out[-3000:]
        assert names_in(orlix) == sorted(before + [b"names.scr"]), names_in(orlix)
    with open(path, "rb") as file:
        assert file.read() == contents


# ---- the file dialogs ----------------------------------------------------------------------

OPEN_DIALOG = r"^Select File$"
SAVE_DIALOG = r"^Save Drawing As$"


def name_in_dialog(orlix, title, name):
    """Pastes the file's full path into the dialog, as copied from a file
    manager, and accepts."""
    text = str(orlix.work / name).encode("utf-8")
    holder = orlix.hold_clipboard({"UTF8_STRING": text, "text/plain;charset=utf-8": text})
    try:
        orlix.wait_window(title)
        orlix.key("ctrl+v")
        orlix.key("Return")
        orlix.wait_no_window(title)
    finally:
        holder.close()


def test_the_file_dialogs_refuse_a_file_whose_name_is_not_utf8_and_write_nothing(orlix):
    path, contents = latin1_drawing(orlix)
    # A session started by a script echoes its command line on the output.
    script = write_script(orlix, "ready.scr", ['(prin1 (strcat "REA" "DY"))'])
    before = names_in(orlix)
    orlix.start("-b", script)
    orlix.wait_for(lambda: "READY" in orlix.output(), "the script to reach its end")
    orlix.wait_idle()
    orlix.command("line")
    orlix.command("0,0")
    orlix.command("3,3")
    orlix.key("Return")
    orlix.wait_idle()
    # The name as the dialogs and file managers show it: OPEN says why on
    # the command line (not Qt's "File not found"), SAVEAS in a box titled
    # with the program's name; the drawing stays as it was and nothing is
    # written.
    orlix.focus(orlix.main_window)
    orlix.command("open")
    name_in_dialog(orlix, OPEN_DIALOG, SHOWN_NAME)
    orlix.wait_for(lambda: NOT_UTF8 in orlix.output(), "OPEN to refuse the name")
    orlix.focus(orlix.main_window)
    orlix.command("saveas")
    name_in_dialog(orlix, SAVE_DIALOG, SHOWN_NAME)
    box = orlix.wait_box("Orlix")
    orlix.focus(box)
    orlix.key("Return")
    orlix.wait_gone(box)
    orlix.wait_idle()
    assert "Drawing1" in orlix.title(orlix.main_window)
    assert "was saved" not in orlix.output(), orlix.output()[-3000:]
    assert names_in(orlix) == before, names_in(orlix)
    with open(path, "rb") as file:
        assert file.read() == contents
