"""A double quote inside a typed value is the inch or the second mark, not
the start of a quoted text: 12d34'56" and 1'6" end at Return or Space like
any other value, typed at the command line or read from a script, and are
taken as the angle and the length they write. A quote where an answer
begins still opens a quoted text that blanks and Return do not end until it
closes. Judged by what LISP prints and by the drawings saved (ezdxf)."""

import math

import ezdxf

from test_addon_files import answer
from test_new_user_commands import batch
from test_recalled_angles import start_on_a_new_drawing

DMS = math.radians(12 + 34 / 60 + 56 / 3600)


def radii(path):
    return sorted(round(c.dxf.radius, 6) for c in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def test_typed_seconds_and_inch_marks_end_their_value_at_return_and_space(orlix):
    start_on_a_new_drawing(orlix, "marks.dxf")
    orlix.command('(setvar "AUNITS" 1)')
    orlix.command('(setq a (getangle "A: "))')
    orlix.wait_idle()
    orlix.command("12d34'56\"")
    orlix.wait_idle()
    orlix.command('(setq b (getangle "A: "))')
    orlix.wait_idle()
    orlix.type("12d34'56\" ")
    orlix.wait_idle()
    orlix.command('(setvar "LUNITS" 4)')
    for typed in ("CIRCLE", "0,0", "1'6\""):
        orlix.command(typed)
    orlix.wait_idle()
    for typed in ("CIRCLE", "40,0"):
        orlix.command(typed)
    orlix.type("1'6-1/2\" ")
    orlix.wait_idle()
    # At a string prompt a quote that begins the answer opens a quoted text:
    # its blank and Return are part of it until the quote closes.
    orlix.command('(setq s (getstring "S: "))')
    orlix.wait_idle()
    orlix.command('"a b"')
    orlix.wait_idle()
    orlix.command('(setq t2 (getstring "S: "))')
    orlix.wait_idle()
    orlix.command('"open')
    orlix.wait_idle()
    orlix.command(' still"')
    orlix.wait_idle()
    orlix.command('(prin1 (list "GOT" (fix (+ 0.5 (* a 1e9))) (fix (+ 0.5 (* b 1e9))) s t2))')
    orlix.wait_for(lambda: '("GOT" ' in orlix.output(), "the values LISP printed")
    got = answer(orlix.output(), "GOT")
    expected = round(DMS * 1e9)
    assert got.split()[:2] == [str(expected), str(expected)], orlix.output()[-3000:]
    assert got.endswith(r'"\"a b\"" "\"open still\""'), got
    saved = orlix.save_as("marks-saved.dxf")
    assert radii(saved) == [18.0, 18.5], radii(saved)


def test_a_script_gives_feet_and_inches_and_seconds_as_values(orlix):
    """Values with a closing mark in the middle of a script line: the next
    value on the line is the next answer."""
    drawing = orlix.work / "scripted.dxf"
    ezdxf.new("R2010").saveas(drawing)
    batch(orlix, "marks", [
        '(setvar "LUNITS" 4)',
        '(setvar "AUNITS" 1)',
        "_CIRCLE 0,0 1'6\" _CIRCLE 40,0 2'",
        "_LINE 0,0 1'6\",2'",
        "",
        "_TEXT 0,50 2 12d34'56\" scripted",
    ], drawing)
    saved = orlix.work / "marks-end.dxf"
    assert radii(saved) == [18.0, 24.0], radii(saved)
    msp = ezdxf.readfile(str(saved)).modelspace()
    lines = [(tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2]) for l in msp.query("LINE")]
    assert lines == [((0, 0), (18, 24))], lines
    texts = [(t.dxf.text, t.dxf.rotation) for t in msp.query("TEXT")]
    assert len(texts) == 1 and texts[0][0] == "scripted", texts
    assert abs(texts[0][1] - math.degrees(DMS)) < 1e-9, texts
