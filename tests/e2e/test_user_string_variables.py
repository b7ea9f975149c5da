"""USERS1 to USERS5 keep strings of LISP routines and scripts in the
drawing: set and read by name (setvar and getvar, SETVAR, the name typed
as a command), saved in the drawing's header ($USERS1 ... $USERS5), where
ezdxf reads them, and read back from a drawing another program wrote.
Judged by what the program printed and by the saved drawing."""

import ezdxf

from test_addon_files import answer, show

BATCH_BOUND = 90


def run(orlix, lines, *args):
    script = orlix.work / "users.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, *args, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def said(out, tags):
    return {tag: answer(out, tag).strip() for tag in tags}


def test_users1_to_users5_are_set_by_name_and_saved_in_the_drawing(orlix):
    saved = orlix.work / "users.dxf"
    out = run(orlix, [
        show("FRESH", '(getvar "USERS1")'),
        show("SET", '(setvar "USERS1" "42")'),
        show("GOT", '(getvar "users1")'),
        "SETVAR", "USERS2", "second",
        show("SETVAR", '(getvar "USERS2")'),
        "USERS3", "typed",
        show("TYPED", '(getvar "USERS3")'),
        # A quote and a line break stay the value's, not the file's.
        '(setvar "USERS4" "say \\"so\\"\\nthen stop")',
        show("ODD", '(getvar "USERS4")'),
        '(setvar "USERS5" "five")',
        "_SAVEAS", str(saved),
    ])
    assert said(out, ["FRESH", "SET", "GOT", "SETVAR", "TYPED", "ODD"]) == {
        "FRESH": '""', "SET": '"42"', "GOT": '"42"', "SETVAR": '"second"', "TYPED": '"typed"',
        "ODD": '"say \\"so\\"\\nthen stop"'}, out[-3000:]
    assert "Unknown variable name" not in out, out[-3000:]

    header = ezdxf.readfile(saved).header
    assert [header.get("$USERS%d" % i) for i in (1, 2, 3, 5)] == ["42", "second", "typed", "five"], out[-3000:]
    # The program reads its own file back as it wrote it.
    out = run(orlix, [show("BACK%d" % i, '(getvar "USERS%d")' % i) for i in range(1, 6)], saved)
    assert said(out, ["BACK%d" % i for i in range(1, 6)]) == {
        "BACK1": '"42"', "BACK2": '"second"', "BACK3": '"typed"', "BACK4": '"say \\"so\\"\\nthen stop"',
        "BACK5": '"five"'}, out[-3000:]


def test_a_drawing_another_program_wrote_gives_its_user_strings(orlix):
    """ezdxf writes the drawing (it knows no $USERS variables, so they are
    put into its header as a writer that knows them would): the program
    reads them, leaves the ones the file lacks empty, and keeps them when it
    saves the drawing."""
    path = orlix.work / "other.dxf"
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 0))
    doc.saveas(str(path))
    text = path.read_text()
    marker = "  9\n$USERR5\n"
    assert marker in text, "ezdxf's header has no $USERR5 to put the strings beside"
    path.write_text(text.replace(marker, "  9\n$USERS2\n  1\nfrom elsewhere\n  9\n$USERS5\n  1\nx=1;y=2\n"
                                 + marker, 1))
    saved = orlix.work / "kept.dxf"
    out = run(orlix, [show("OTHER%d" % i, '(getvar "USERS%d")' % i) for i in (1, 2, 5)]
              + ["_SAVEAS", str(saved)], path)
    assert said(out, ["OTHER1", "OTHER2", "OTHER5"]) == {
        "OTHER1": '""', "OTHER2": '"from elsewhere"', "OTHER5": '"x=1;y=2"'}, out[-3000:]
    header = ezdxf.readfile(saved).header
    assert header.get("$USERS2") == "from elsewhere" and header.get("$USERS5") == "x=1;y=2"
