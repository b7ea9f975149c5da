"""LISP typed at the prompt of a command that LISP started with (command ...)
is evaluated like any other: its value answers the prompt, the rest of the
script runs and the batch run ends; recursion without end at such a prompt
is still stopped with the message and the command goes on. Judged by what
the program printed and by the saved drawing (ezdxf)."""

import ezdxf

BATCH_BOUND = 90


def run(orlix, lines):
    script = orlix.work / "prompts.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def lines_of(path):
    return [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(path).modelspace().query("LINE")]


def test_lisp_answers_the_prompt_of_a_command_lisp_started(orlix):
    saved = orlix.work / "answered.dxf"
    out = run(orlix, [
        '(command "_LINE" "0,0")',
        "(+ 40 2)",
        "(list 5.0 5.0)",
        "(strcat \"9\" \",\" \"1\")",
        "",
        "_SAVEAS", str(saved),
    ])
    assert "too deep recursion" not in out, out[-3000:]
    assert "error" not in out.lower(), out[-3000:]
    # 42 at the next-point prompt is a distance along the rubber line; a
    # batch run has no pointer to give that line a direction, so the point
    # is the line's start (a segment of no length). The list and the text
    # are points.
    segments = lines_of(saved)
    assert len(segments) == 3, (segments, out[-3000:])
    assert segments[0] == ((0.0, 0.0), (0.0, 0.0)), segments
    assert segments[1][1] == (5.0, 5.0) and segments[2] == ((5.0, 5.0), (9.0, 1.0)), segments


def test_recursion_without_end_at_such_a_prompt_is_stopped_and_the_command_goes_on(orlix):
    saved = orlix.work / "deep.dxf"
    out = run(orlix, [
        "(defun deep (n) (+ 1 (deep (+ n 1))))",
        '(command "_LINE" "0,0")',
        "(deep 0)",
        "7,7",
        "",
        "_SAVEAS", str(saved),
    ])
    assert out.count("error: too deep recursion") == 1, out[-3000:]
    assert lines_of(saved) == [((0.0, 0.0), (7.0, 7.0))], out[-3000:]


def test_an_expression_that_only_prints_at_such_a_prompt_leaves_it_asking(orlix):
    # (princ) gives no answer: the prompt asks again and the script's next
    # line answers it, the command is not cancelled.
    saved = orlix.work / "quiet.dxf"
    out = run(orlix, [
        '(command "_LINE" "0,0")',
        "(princ)",
        "7,7",
        "",
        "_SAVEAS", str(saved),
    ])
    assert "*Cancel*" not in out, out[-3000:]
    assert lines_of(saved) == [((0.0, 0.0), (7.0, 7.0))], out[-3000:]
