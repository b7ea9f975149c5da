"""File names whose bytes are not UTF-8 (a Linux file system allows any):
the program opens and saves such a file under its own bytes, whether the
name comes from its command line, a script line or the recent files, and
shows each byte that is not UTF-8 as the replacement character. Only the
file dialogs, which lose those bytes before the program sees the name, are
refused with the reason, and nothing is written under another name."""

import os

import ezdxf

BATCH_BOUND = 120
# "café.dxf" in Latin-1: the é is the byte E9, which is no UTF-8.
LATIN1_NAME = b"caf\xe9.dxf"
# What a user reads for such a name: the replacement character for E9.
SHOWN_NAME = "caf\ufffd.dxf"
NOT_UTF8 = "holds bytes that are not UTF-8"


def latin1_drawing(orlix, name=LATIN1_NAME):
    """A drawing another program wrote under a name that is not UTF-8, with
    one line; returns its path as bytes and its contents."""
    path = os.fsencode(orlix.work) + b"/" + name
    document = ezdxf.new("R2000")
    document.modelspace().add_line((0, 0), (10, 10))
    document.saveas(os.fsdecode(path))
    with open(path, "rb") as file:
        return path, file.read()


def names_in(orlix):
    return sorted(os.listdir(os.fsencode(orlix.work)))


def starts_of_lines(path):
    """The start points of the lines in the model space of the drawing."""
    return sorted((round(line.dxf.start.x, 6), round(line.dxf.start.y, 6))
                  for line in ezdxf.readfile(os.fsdecode(path)).modelspace().query("LINE"))


def write_script(orlix, name, lines):
    """A script of the lines: texts in UTF-8, bytes as they are."""
    path = orlix.work / name
    path.write_bytes(b"".join((line if isinstance(line, bytes) else line.encode("utf-8")) + b"\n"
                              for line in lines))
    return path


def run(orlix, *args):
    result = orlix.run_batch(*args, timeout=BATCH_BOUND)
    return result, result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")


def test_a_drawing_named_at_start_by_such_bytes_opens_and_a_script_saves_it_under_its_own_and_other_bytes(orlix):
    path, contents = latin1_drawing(orlix)
    # "naïve" in Latin-1 and a byte that no UTF-8 holds, typed in the script.
    other = os.fsencode(orlix.work) + b"/na\xefve\xff.dxf"
    script = write_script(orlix, "save.scr", [
        "_LINE", "5,5", "6,6", "", "_QSAVE",
        "_SAVEAS", other,
        "_LINE", "7,7", "8,8", "", "_QSAVE",
        '(prin1 (list "NOW" (getvar "DWGNAME")))', "_EXIT"])
    before = names_in(orlix)
    result, out = run(orlix, "-b", script, os.fsdecode(path))
    assert result.returncode == 0, out[-3000:]
    # Exactly these names: the drawing and its backup under its own bytes,
    # the other name with its backup, nothing under the names as shown.
    assert names_in(orlix) == sorted(before + [b"caf\xe9.bak", b"na\xefve\xff.dxf", b"na\xefve\xff.bak"]), \
        names_in(orlix)
    with open(os.fsencode(orlix.work) + b"/caf\xe9.bak", "rb") as file:
        assert file.read() == contents
    assert starts_of_lines(path) == [(0, 0), (5, 5)]
    assert starts_of_lines(other) == [(0, 0), (5, 5), (7, 7)]
    assert starts_of_lines(os.fsencode(orlix.work) + b"/na\xefve\xff.bak") == [(0, 0), (5, 5)]
    # Told as the user reads the names.
    assert "The drawing was saved as %s" % str(orlix.work / SHOWN_NAME) in out, out[-3000:]
    assert '("NOW" "na\ufffdve\ufffd.dxf")' in out, out[-3000:]


def test_open_in_a_script_reads_the_file_of_its_bytes_and_other_answers_read_them_as_letters(orlix):
    path, contents = latin1_drawing(orlix)
    copy = orlix.work / "copy.dxf"
    script = write_script(orlix, "open.scr", [
        "_OPEN", path,
        '(prin1 (list "NOW" (getvar "DWGNAME")))',
        # A text in the same 8-bit letters is text, not bytes.
        "_TEXT", "0,20", "2.5", "0", b"Caf\xe9 \xc6",
        "_SAVEAS", str(copy), "_EXIT"])
    result, out = run(orlix, "-b", script)
    assert result.returncode == 0, out[-3000:]
    assert '("NOW" "%s")' % SHOWN_NAME in out, out[-3000:]
    assert starts_of_lines(copy) == [(0, 0)]
    texts = [text.dxf.text for text in ezdxf.readfile(copy).modelspace().query("TEXT")]
    assert texts == ["Caf\u00e9 \u00c6"], texts
    with open(path, "rb") as file:
        assert file.read() == contents


def line_and_quick_save(orlix, path, start, end):
    """Draws a line typed at the command line and QSAVE typed there; waits
    until the drawing of the path (bytes) is written again."""
    orlix.wait_idle()
    since = os.stat(path).st_mtime_ns
    orlix.command("line")
    orlix.command(start)
    orlix.command(end)
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command("qsave")
    orlix.wait_file(os.fsdecode(path), since=since)
    orlix.wait_idle()


def test_a_script_typed_at_the_command_line_opens_such_a_file_and_the_recent_files_open_it_again(orlix):
    path, _ = latin1_drawing(orlix)
    script = write_script(orlix, "open.scr", ["_OPEN", path])
    before = names_in(orlix)
    # A windowed session: SCRIPT typed at the command line opens the drawing
    # of those bytes, the title shows it, and QSAVE typed there writes it.
    orlix.start()
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("script")
    orlix.command(str(script))
    orlix.wait_title(SHOWN_NAME.replace(".", r"\."))
    line_and_quick_save(orlix, path, "2,2", "3,3")
    assert starts_of_lines(path) == [(0, 0), (2, 2)]
    orlix.command("quit")
    assert orlix.wait_exit() == 0
    # The next session finds it among the recent files (the File menu's
    # entry just above Exit) and opens the same bytes again.
    orlix.start()
    orlix.click(*orlix.first_menu_point())
    orlix.key("Up", "Up", "Return")
    orlix.wait_title(SHOWN_NAME.replace(".", r"\."))
    line_and_quick_save(orlix, path, "4,4", "5,5")
    assert starts_of_lines(path) == [(0, 0), (2, 2), (4, 4)]
    orlix.command("quit")
    assert orlix.wait_exit() == 0
    assert names_in(orlix) == sorted(before + [b"caf\xe9.bak"]), names_in(orlix)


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
    # The name as the dialogs and file managers show it, its bytes lost:
    # OPEN says why on the command line (not Qt's "File not found"), SAVEAS
    # in a box titled with the program's name; the drawing stays as it was
    # and nothing is written.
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
