"""Scripts, LISP and the command line run only what they were given, never
stall, and say alike what went wrong: a line too long to take stops the
script before any of it runs, long output is shown cut, a named pipe is no
script, and recursion in a loaded file is reported as typed."""

import os
import re
import time

import ezdxf

# A run that goes wrong must end on its own well within this.
BATCH_BOUND = 90
# The longest line a script may hold.
LINE_BOUND = 8191
# The tail the old reader ran as commands of their own.
HOSTILE_TAIL = " _ERASE _ALL  _QSAVE"


def write_script(orlix, name, lines):
    path = orlix.work / name
    path.write_bytes(b"".join(line.encode("utf-8") + b"\n" for line in lines))
    return path


def entities(path):
    return sorted((e.dxftype(), e.dxf.handle) for e in ezdxf.readfile(path).modelspace())


def long_line(head, tail=HOSTILE_TAIL):
    """`head` "xxx...")` filled so that the line's first LINE_BOUND bytes end
    right before `tail`: a reader that cuts there runs the tail alone."""
    fill = LINE_BOUND - len(head) - 2
    line = head + "x" * fill + '")' + tail
    assert len(line.encode()) > LINE_BOUND and line[LINE_BOUND:] == tail
    return line


def assert_refused(orlix, drawing, script, line, named=None):
    """Runs the script on the drawing in a batch run and checks that it
    stopped at the line of the script `named` (itself unless it runs
    another), said so on both outputs, and left the drawing."""
    before = drawing.read_bytes()
    shapes = entities(drawing)
    assert shapes, "the sample drawing has no entities to lose"
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    where = r"%s, line %d: The line is longer than 8191 bytes" % (re.escape((named or script).name), line)
    assert result.returncode != 0, "the refused script ended the run with 0:\n" + out
    assert re.search(where, out), "stdout does not name the line:\n" + out[-3000:]
    assert re.search(where, err), "stderr does not name the line:\n" + err[-3000:]
    assert drawing.read_bytes() == before, "the drawing was written"
    assert entities(drawing) == shapes


def test_a_script_line_too_long_is_refused_whole_and_nothing_of_it_runs(orlix):
    drawing = orlix.copy_sample()
    script = write_script(orlix, "long.scr", [long_line('(setq note "'), "_EXIT"])
    assert_refused(orlix, drawing, script, 1)


def test_a_long_value_for_a_variable_is_refused_whole(orlix):
    drawing = orlix.copy_sample()
    script = write_script(orlix, "modemacro.scr", ["MODEMACRO", long_line('"'), "_EXIT"])
    assert_refused(orlix, drawing, script, 2)


def test_a_line_too_long_in_a_script_run_by_script_fails_the_whole_batch_run(orlix):
    drawing = orlix.copy_sample()
    after = orlix.work / "after.dxf"
    inner = write_script(orlix, "inner.scr", ["LINE", "0,0", "10,10", "", long_line('(setq note "')])
    outer = write_script(orlix, "outer.scr", [
        "_SCRIPT", str(inner),
        # None of this may run once the script it started has failed.
        "CIRCLE", "5,5", "2", "_SAVEAS", str(after), "_EXIT"])
    assert_refused(orlix, drawing, outer, 5, named=inner)
    assert not after.exists(), "the outer script went on after the inner one failed"


def test_a_batch_script_that_is_a_named_pipe_is_refused_on_stderr(orlix):
    pipe = orlix.work / "pipe.scr"
    os.mkfifo(pipe)
    result = orlix.run_batch("-b", pipe, timeout=BATCH_BOUND)
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode != 0, "a script that is a pipe ended the run with 0"
    assert "The script was not run" in err and str(pipe) in err, err
    assert "not a regular file" in err or "named pipe" in err, err


def test_recursion_in_a_loaded_file_is_reported_as_typed_and_the_script_goes_on(orlix):
    code = "(defun deep (n) (+ 1 (deep (+ n 1))))"
    lisp = orlix.work / "deep.lsp"
    lisp.write_text(code + "\n(deep 0)\n")
    out_file = orlix.work / "after.dxf"
    script = write_script(orlix, "load.scr", [
        code, "(deep 0)",
        '(load "%s")' % lisp,
        "LINE", "0,0", "10,10", "",
        "_SAVEAS", str(out_file), "_EXIT"])
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert out.count("error: too deep recursion") == 2, out[-3000:]
    assert "Function cancelled" not in out, out[-3000:]
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    assert [e.dxftype() for e in ezdxf.readfile(out_file).modelspace()] == ["LINE"]



# ---- long values on the command line ----------------------------------------------------------

# Echoing a megabyte once took minutes; now it takes what drawing a line does.
ECHO_BOUND = 60


def test_echoing_a_megabyte_of_lisp_text_leaves_the_window_answering(orlix):
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.command("FILEDIA 0")
    orlix.command('(setq s "0123456789abcdef")')
    orlix.wait_idle()
    out_file = orlix.work / "after echo.dxf"
    started = time.monotonic()
    # Sixteen doublings of 16 characters: the value echoed is 1 MB long.
    orlix.command("(repeat 16 (setq s (strcat s s)))")
    orlix.command("LINE")
    orlix.command("0,0")
    orlix.command("100,50")
    orlix.key("Return")
    orlix.command("SAVEAS %s" % out_file)
    orlix.wait_file(out_file, timeout=ECHO_BOUND)
    took = time.monotonic() - started
    assert took < ECHO_BOUND, "the window answered after %.0f s" % took
    lines = [e for e in ezdxf.readfile(out_file).modelspace() if e.dxftype() == "LINE"]
    assert len(lines) == 1 and tuple(lines[0].dxf.end)[:2] == (100.0, 50.0)
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0

# ---- customization files the user wrote by hand ------------------------------------------------

def offscreen_run(orlix, *args):
    script = write_script(orlix, "exit.scr", ["_EXIT"])
    return orlix.run_batch("-b", script, *args, timeout=BATCH_BOUND,
                           env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})


def main_customization_file(orlix):
    found = [p for p in orlix.home.rglob("orlix.xml") if p.parent.name.lower() == "english" or p.parent.name == "UI"]
    assert found, "no customization file in the per-user data: %s" % sorted(orlix.home.rglob("*.xml"))
    return found[0]


def partial_file(folder, name, group_attributes):
    path = folder / name
    path.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui>\n    <partial_file_list/>\n'
                    '    <group %s>\n        <menus/>\n    </group>\n</ui>\n' % group_attributes)
    return path


def test_partial_files_and_tool_bars_that_cannot_be_used_are_reported(orlix):
    first = offscreen_run(orlix)
    assert first.returncode == 0, first.stderr.decode("utf-8", "replace")
    main = main_customization_file(orlix)
    folder = main.parent
    nameless = partial_file(folder, "nameless.xml", 'id="{11111111-0000-0000-0000-000000000001}"')
    extra = partial_file(folder, "extra.xml", 'name="Extra" id="{11111111-0000-0000-0000-000000000002}"')
    twin = partial_file(folder, "twin.xml", 'name="Extra" id="{11111111-0000-0000-0000-000000000003}"')
    text = main.read_text()
    listed = "".join('<partial_file file_name="%s"/>' % p.name for p in (nameless, extra, twin))
    text = re.sub(r"<partial_file_list\s*/>", "<partial_file_list>%s</partial_file_list>" % listed, text, count=1)
    # The Standard bar floats far off any screen; the Draw bar has an orientation that is none.
    text = re.sub(r'(<toolbar UID="ID_TbStandard"[^>]*?)orientation="\d+" def_x_location="\d+" def_y_location="\d+"',
                  r'\1orientation="16" def_x_location="40000" def_y_location="30000"', text, count=1)
    text = re.sub(r'(<toolbar UID="ID_TbDraw"[^>]*?)orientation="\d+"', r'\1orientation="3"', text, count=1)
    assert 'def_x_location="40000"' in text and 'orientation="3"' in text, "the sample layout changed"
    main.write_text(text)

    result = offscreen_run(orlix)
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, err
    assert re.search(r"nameless\.xml names no group; it was not loaded", err), err
    assert re.search(r"twin\.xml holds the group \"Extra\", which is loaded already", err), err
    assert "extra.xml" not in err, "the good partial file was reported:\n" + err
    assert re.search(r'tool bar "Standard" was placed off the screen \(at 40000,30000\); it is shown at -?\d+,-?\d+',
                     err), err
    assert re.search(r'tool bar "Draw" has an unknown orientation \(3\); it is docked at the top', err), err


def test_customization_changed_by_the_user_moves_on_to_the_next_version(orlix):
    first = offscreen_run(orlix)
    assert first.returncode == 0, first.stderr.decode("utf-8", "replace")
    main = main_customization_file(orlix)
    version_folder = next(p for p in main.parents if re.fullmatch(r"\d+\.\d+\.\d+", p.name))
    fixed_copy = version_folder / "Profiles" / "profile_fixed_copy.xml"
    assert fixed_copy.is_file(), "no copy of the fixed profile beside it: %s" % sorted(
        p.name for p in (version_folder / "Profiles").iterdir())
    assert main.with_suffix(".bak").is_file(), "no backup of the customization file"

    # The user renames a menu entry, then the data becomes an older version's.
    text = main.read_text()
    assert 'name="Regen"' in text
    main.write_text(text.replace('name="Regen"', 'name="Regen Everything"', 1))
    older = version_folder.with_name("0.0.1")
    version_folder.rename(older)

    second = offscreen_run(orlix)
    assert second.returncode == 0, second.stderr.decode("utf-8", "replace")
    upgraded = version_folder / main.relative_to(version_folder)
    assert upgraded.is_file(), "the new version has no customization file"
    assert 'name="Regen Everything"' in upgraded.read_text(), "the user's change was not carried over"
    assert (older / main.relative_to(version_folder)).is_file(), "the older version's data is gone"


def test_a_stopped_script_fails_the_run_also_when_it_quits_once_started(orlix):
    """A script that stops at an unknown command ends the run with the
    script's failure code, with or without ORLIX_QUIT_AFTER_START (whose
    close after the start used to end the run with 0 after it), and nothing
    after the stopped line runs."""
    after = orlix.work / "after.dxf"
    script = write_script(orlix, "stops.scr", ["NOSUCHCOMMAND", "_SAVEAS", str(after), "_EXIT"])
    for quit_after_start in (None, "1"):
        result = orlix.run_batch("-b", script, timeout=BATCH_BOUND,
                                 env={"ORLIX_QUIT_AFTER_START": quit_after_start})
        out = result.stdout.decode("utf-8", "replace")
        err = result.stderr.decode("utf-8", "replace")
        what = "with ORLIX_QUIT_AFTER_START" if quit_after_start else "without ORLIX_QUIT_AFTER_START"
        assert 'Unrecognized command "NOSUCHCOMMAND". The script stopped.' in err, what + ":\n" + err[-3000:]
        assert result.returncode == 3, "the stopped script ended the run %s with %d:\n%s" % (
            what, result.returncode, out[-3000:])
        assert not after.exists(), "the script went on after it stopped"
