"""LISP keeps values with the user's settings and converts angles and
distances as add-on modules do: a value set with setenv is read back with
getenv as a string in the same run and in the next one; angtos, angtof,
rtos and distof answer what the add-on operations of the same names answer
for the same arguments in every unit mode ("90" read in degrees is a
quarter turn). Judged by what the running program printed."""

import math

from test_addon_files import answer, show
from test_addon_input import run_input


def run_lines(orlix, lines):
    script = orlix.work / "env.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, timeout=120)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def test_setenv_keeps_a_value_as_a_string_for_this_run_and_the_next(orlix):
    out = run_lines(orlix, [
        show("SET", '(setenv "OrlixAnswer" "42")'),
        show("GOT", '(getenv "OrlixAnswer")'),
        show("TYPE", '(type (getenv "OrlixAnswer"))'),
        show("OTHER", '(setenv "Orlix Other/Key" "two words")'),
        show("NEVER", '(getenv "OrlixNeverSet")'),
    ])
    said = {tag: answer(out, tag).strip() for tag in ("SET", "GOT", "TYPE", "OTHER", "NEVER")}
    assert said == {"SET": '"42"', "GOT": '"42"', "TYPE": "STR", "OTHER": '"two words"', "NEVER": "nil"}, out[-3000:]
    # The next start of the program finds them where the user's settings are.
    out = run_lines(orlix, [
        show("NEXT", '(getenv "OrlixAnswer")'),
        show("NEXTOTHER", '(getenv "Orlix Other/Key")'),
        # Changed, the new value stands.
        '(setenv "OrlixAnswer" "43")',
        show("CHANGED", '(getenv "OrlixAnswer")'),
    ])
    assert answer(out, "NEXT").strip() == '"42"', out[-3000:]
    assert answer(out, "NEXTOTHER").strip() == '"two words"', out[-3000:]
    assert answer(out, "CHANGED").strip() == '"43"', out[-3000:]
    assert "error" not in out.lower(), out[-3000:]


def pairs(out, tag):
    """What a line ("TAG" (code value) lisp-value) printed: the add-on's
    code and value as texts, and LISP's value as text."""
    text = answer(out, tag).strip()
    assert text.startswith("("), text
    inner, _, lisp = text[1:].partition(") ")
    code, _, value = inner.partition(" ")
    return code, value, lisp.strip()


def test_angle_and_distance_conversions_answer_as_the_add_on_operations(orlix):
    angle_cases = [("(/ pi 4)", 0, 2), ("(/ pi 4)", 1, 4), ("(/ pi 4)", 2, 2), ("(/ pi 4)", 3, 2),
                   ("(/ pi 4)", 4, 2), ("(- (/ pi 2))", 0, 0), ("1.0", 1, 0)]
    read_cases = [('"90"', 0), ('"50g"', 2), ('"N 45d E"', 4), ('"1.5r"', 3), ('"45d30\'"', 1)]
    lines = []
    for i, (value, mode, precision) in enumerate(angle_cases):
        lines.append(show("ANGTOS%d" % i, "(zebin-angtos %s %d %d) (angtos %s %d %d)"
                          % (value, mode, precision, value, mode, precision)))
    for i, (text, mode) in enumerate(read_cases):
        # Compared whole: printed, a real shows only six digits.
        lines.append(show("ANGTOF%d" % i, "(car (zebin-angtof %s %d)) (= (cadr (zebin-angtof %s %d)) (angtof %s %d))"
                          % (text, mode, text, mode, text, mode)))
    lines += [
        show("RTOS", "(zebin-rtos 17.5 4 2) (rtos 17.5 4 2)"),
        # The drawing's own units when no mode is given.
        '(setvar "LUNITS" 4)',
        show("DEFAULT", "(zebin-rtos 18.0 -1 -1) (rtos 18.0)"),
        show("DISTOF", '(zebin-distof "1\'-6\\"" 2) (distof "1\'-6\\"" 2)'),
        show("NINETY", '(angtof "90")'),
        show("QUARTER", '(equal (angtof "90" 0) (/ pi 2) 1e-12)'),
        show("BADTEXT", '(angtof "north-ish" 0)'),
    ]
    out = run_input(orlix, lines)
    for i in range(len(angle_cases)):
        code, ours, lisp = pairs(out, "ANGTOS%d" % i)
        assert code == "5100" and lisp == ours, (angle_cases[i], ours, lisp)
    for i in range(len(read_cases)):
        assert answer(out, "ANGTOF%d" % i).strip() == "5100 T", (read_cases[i], out[-3000:])
    for tag in ("RTOS", "DEFAULT"):
        code, ours, lisp = pairs(out, tag)
        assert code == "5100" and lisp == ours, (tag, ours, lisp)
    assert pairs(out, "DEFAULT")[2] == '"1\'-6\\""', out[-3000:]
    code, ours, lisp = pairs(out, "DISTOF")
    assert code == "5100" and float(lisp) == float(ours) == 18.0, (ours, lisp)
    assert math.isclose(float(answer(out, "NINETY").strip()), math.pi / 2, rel_tol=1e-5), out[-3000:]
    assert answer(out, "QUARTER").strip() == "T", out[-3000:]
    assert answer(out, "BADTEXT").strip() == "nil", out[-3000:]
