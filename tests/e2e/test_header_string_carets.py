"""The strings a user keeps in the drawing's header (USERS1 to USERS5 and
the other string variables set by name, such as PROJECTNAME and DIMPOST)
come back from a saved drawing as they were set: a line break, a carriage
return, an escape and a tab stay those characters, and a caret stays a
caret, also where it stands before a capital ("^J" typed is no line break).
In the file a control character is a caret pair and a caret is "^ ", so that
ezdxf's caret decoder gives the same strings; a drawing ezdxf wrote, whose
header strings stand as they are, reads by the same rule: a caret pair is its
control character, any other caret stays. Judged by what getvar printed in a
new run and by the saved drawing."""

import ezdxf
from ezdxf.tools.text import caret_decode

from test_addon_files import show
from test_dxf_roundtrip import UNATTENDED
from test_user_string_variables import BATCH_BOUND, run, said

# Each variable with the string a LISP routine sets.
SET = {
    "USERS1": "two\nlines",
    "USERS2": "tab\there\t",
    "USERS3": "typed ^J is no line break",
    "USERS4": "caret ^ space, ^^, ^a, x^2 and a last ^",
    "USERS5": "\r\n^M^J\x1b^[ ^ ",
    "PROJECTNAME": "Bridge\nphase ^J 2\t^ ",
    "DIMPOST": "<>\tmm^@",
}


def lisp(text):
    """A string as a LISP literal, spelt as prin1 prints it."""
    for plain, escaped in (("\\", "\\\\"), ('"', '\\"'), ("\n", "\\n"), ("\r", "\\r"), ("\t", "\\t"),
                           ("\x1b", "\\e")):
        text = text.replace(plain, escaped)
    return '"%s"' % text


def read_back(orlix, path, names):
    out = run(orlix, [show(name, '(getvar "%s")' % name) for name in names], path)
    return said(out, names)


def test_header_strings_keep_line_breaks_tabs_and_carets_through_a_save(orlix):
    saved = orlix.work / "strings.dxf"
    out = run(orlix, ['(setvar "%s" %s)' % (name, lisp(value)) for name, value in SET.items()]
              + [show("NOW_" + name, '(getvar "%s")' % name) for name in SET]
              + ["_SAVEAS", str(saved)])
    want = {name: lisp(value) for name, value in SET.items()}
    now = said(out, ["NOW_" + name for name in SET])
    assert {name: now["NOW_" + name] for name in SET} == want, out[-3000:]

    # A new run opens the saved drawing and gets every string as it was set.
    assert read_back(orlix, saved, list(SET)) == want

    # In the file each stays on its one line, spelt by the caret rule.
    text = saved.read_text(encoding="utf-8")
    assert "  9\n$USERS3\n  1\ntyped ^ J is no line break\n" in text
    assert "  9\n$USERS1\n  1\ntwo^Jlines\n" in text
    assert "  9\n$USERS5\n  1\n^M^J^ M^ J^[^ [ ^  \n" in text
    header = ezdxf.readfile(saved).header
    for name, value in SET.items():
        written = header.get("$" + name)
        assert caret_decode(written) == value, (name, written)


def test_header_strings_another_program_wrote_read_by_the_caret_rule(orlix):
    """ezdxf writes header strings as they stand (a tab as a tab, a caret as a
    caret, a line break as a line break): a caret pair reads as its control
    character, "^ " as a caret, and a caret before anything else stays. The
    program saves them so that they read the same again."""
    path = orlix.work / "other.dxf"
    doc = ezdxf.new("R2010")
    doc.header["$PROJECTNAME"] = "tab\there, x^2, ^a and a last ^"
    doc.header["$HYPERLINKBASE"] = "line^Jbreak^Iand^ caret"
    doc.header["$DIMPOST"] = "<>^ 2"
    doc.modelspace().add_line((0, 0), (10, 0))
    doc.saveas(path)
    text = path.read_text()
    # ezdxf knows no $USERS variables: put as a writer that knows them would.
    marker = "  9\n$USERR5\n"
    assert marker in text, "ezdxf's header has no $USERR5 to put the strings beside"
    path.write_text(text.replace(marker, "  9\n$USERS1\n  1\nfirst^Jsecond\n  9\n$USERS2\n  1\n^^ ^ \n"
                                 + marker, 1))
    want = {
        "PROJECTNAME": lisp("tab\there, x^2, ^a and a last ^"),
        "HYPERLINKBASE": lisp("line\nbreak\tand^caret"),
        "DIMPOST": lisp("<>^2"),
        "USERS1": lisp("first\nsecond"),
        "USERS2": lisp("\x1e ^"),
    }
    saved = orlix.work / "kept.dxf"
    out = run(orlix, [show(name, '(getvar "%s")' % name) for name in want] + ["_SAVEAS", str(saved)], path)
    assert said(out, list(want)) == want, out[-3000:]
    assert read_back(orlix, saved, list(want)) == want
    header = ezdxf.readfile(saved).header
    assert header.get("$PROJECTNAME") == "tab\there, x^ 2, ^ a and a last ^ "
    assert caret_decode(header.get("$HYPERLINKBASE")) == "line\nbreak\tand^caret"

    # A line break ezdxf writes as it stands puts the rest of the value where
    # a group code must stand: neither ezdxf nor this program reads the file.
    # The program says which line, also asked to recover, and leaves the file.
    doc.header["$PROJECTNAME"] = "first\nsecond"
    doc.saveas(path)
    before = path.read_bytes()
    script = orlix.work / "open.scr"
    script.write_text(show("P", '(getvar "PROJECTNAME")') + "\n_EXIT\n")
    for switches in ((), ("-recover",)):
        result = orlix.run_batch("-b", script, *switches, path, timeout=BATCH_BOUND, env=UNATTENDED)
        told = (result.stdout + result.stderr).decode("utf-8", "replace")
        assert result.returncode != 0 and '("P"' not in told, told
        assert 'a group code was expected, found "second"' in told, told
    assert path.read_bytes() == before
