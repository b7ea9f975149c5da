"""Commands that add-on modules run through the interface. A request a
module makes while a command waits at a prompt (the LISP expression given
there calls the module) answers that prompt and the ones after it, and the
call answers 5100; the script's next lines answer what comes after. A
command a program left waiting (LISP's command call, a module's request)
is active while it waits: CMDNAMES names it and CMDACTIVE has its command
bit, as for a command typed. Requests of every form (CommandA, CommandW,
CmdA, CmdW) run, and fail as they should: nothing to run, brackets that do
not pair up, a code of no known type, a cancel, a command not known; with
CMDECHO 0 nothing of them is echoed. Judged by the saved drawing (ezdxf),
the codes the module answered and the command line's text."""

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_files import answer, show
from test_lisp_drawing import start_live

GUARD = "orlix_guard_addon"


def lines_of(path):
    return sorted((tuple(round(v, 6) for v in line.dxf.start), tuple(round(v, 6) for v in line.dxf.end))
                  for line in ezdxf.readfile(path).modelspace().query("LINE"))


def flat(*segments):
    return sorted(((a[0], a[1], 0.0), (b[0], b[1], 0.0)) for a, b in segments)


def codes(out, tag):
    return [int(word) for word in answer(out, tag).strip("()").split()]


def test_a_module_request_made_at_a_prompt_answers_it_and_the_script_goes_on_after_it(orlix):
    saved = orlix.work / "answered.dxf"
    out = run_module_script(orlix, GUARD, [
        # The point of CommandA answers "next point"; the script's Return
        # then ends the line.
        "_LINE", "0,0", '(zebg-point 7 7 "A")', "",
        show("POINT-A", "(zebg-last)"),
        "_LINE", "10,0", '(zebg-point 17 7 "W")', "",
        show("POINT-W", "(zebg-last)"),
        # Two answers: this prompt's and the next one's, before the script's
        # own next point.
        "_LINE", "20,0", '(zebg-send "CW" "25,5" "30,0")', "35,5", "",
        show("LIST-W", "(zebg-last)"),
        "_LINE", "40,0", '(zebg-send "CA" "45,5")', "",
        show("LIST-A", "(zebg-last)"),
        "_SAVEAS %s" % saved,
    ])
    for tag in ("POINT-A", "POINT-W", "LIST-W", "LIST-A"):
        assert codes(out, tag) == [5100, 0], (tag, out[-3000:])
    assert lines_of(saved) == flat(((0, 0), (7, 7)), ((10, 0), (17, 7)), ((20, 0), (25, 5)), ((25, 5), (30, 0)),
                                   ((30, 0), (35, 5)), ((40, 0), (45, 5))), out[-3000:]


def test_a_point_a_module_sends_at_a_prompt_the_user_typed_at_is_taken(orlix):
    blank = orlix.work / "typed.dxf"
    ezdxf.new("R2010").saveas(blank)
    start_live(orlix, blank)
    folder = module_folder(orlix, GUARD)
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "%s")' % GUARD)
    orlix.command("_LINE")
    orlix.command("0,0")
    orlix.command('(zebg-point 7 7 "A")')
    orlix.wait_idle()
    # The module's point answered: the line asks for the point after it.
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command('(princ (strcat "LAST-" (itoa (car (zebg-last)))))')
    orlix.wait_for(lambda: "LAST-" in orlix.output(), "the module's code")
    assert "LAST-5100" in orlix.output(), orlix.output()[-2000:]
    saved = orlix.save_as("typed-saved.dxf")
    assert lines_of(saved) == flat(((0, 0), (7, 7))), orlix.output()[-2000:]


def test_a_command_a_program_left_waiting_is_active_while_it_waits(orlix):
    names = '(list (getvar "CMDNAMES") (getvar "CMDACTIVE"))'
    saved = orlix.work / "waiting.dxf"
    out = run_module_script(orlix, GUARD, [
        # Read at the radius prompt, after the expression that started the
        # command has ended: each line answers nothing, the next gives the radius.
        '(command "_CIRCLE" "20,20")', show("LISP", names), "5",
        '(zebg-send "W" "_CIRCLE" "40,40")', show("MODULE", names), "6",
        "_CIRCLE", "30,30", show("TYPED", names), "7",
        "_SAVEAS %s" % saved,
    ])
    assert answer(out, "TYPED") == '("CIRCLE" 5)', out[-3000:]
    assert answer(out, "LISP") == answer(out, "TYPED"), out[-3000:]
    assert answer(out, "MODULE") == answer(out, "TYPED"), out[-3000:]
    circles = sorted((tuple(c.dxf.center)[:2], c.dxf.radius) for c in ezdxf.readfile(saved).modelspace())
    assert circles == [((20, 20), 5), ((30, 30), 7), ((40, 40), 6)], out[-3000:]


def test_requests_of_every_form_run_and_fail_as_they_should(orlix):
    saved = orlix.work / "forms.dxf"
    quiet = orlix.work / "quiet.dxf"
    cases = [
        # tag, call, code and ERRNO
        ("A", '(zebg-send "A" "_LINE" "0,0" "1,1" "")', [5100, 0]),
        ("W", '(zebg-send "W" "_LINE" "0,2" "1,3" "")', [5100, 0]),
        ("CA", '(zebg-send "CA" "_LINE" "0,4" "1,5" "")', [5100, 0]),
        ("CW", '(zebg-send "CW" "_LINE" "0,6" "1,7" "")', [5100, 0]),
        ("EMPTY", "(zebg-empty)", [5000, 0]),
        ("UNBALANCED", "(zebg-unbalanced)", [-5001, 0]),
        ("UNKNOWN-A", '(zebg-unknown "A")', [-5001, 13]),
        ("UNKNOWN-W", '(zebg-unknown "W")', [-5001, 13]),
        ("CANCELLED", '(zebg-send "W" "_LINE" "9,9" "^C")', [-5002, 0]),
        ("NOT-KNOWN", '(zebg-send "CA" "_NOSUCHCOMMAND")', [-5001, 0]),
    ]
    lines = []
    for tag, call, _ in cases:
        lines += [call, show(tag, "(zebg-last)")]
    out = run_module_script(orlix, GUARD, lines + [
        # A 2-D point of CmdW lies at the drawing's elevation; the module's
        # own list is left as it was.
        '(setvar "ELEVATION" 5.0)',
        show("FLAT", "(zebg-flat 2 0 3 1)"),
        '(setvar "ELEVATION" 0.0)',
        # CmdW without a list cancels the command that waits.
        '(command "_LINE" "50,50")', "(zebg-cancel)",
        show("CANCEL", "(zebg-last)"),
        # The ANSI forms switch commands off and on.
        show("OFF", '(zebg-switch-a "LINE" 0)'),
        show("SENT-OFF", '(progn (zebg-send "A" "LINE" "0,8" "1,9" "") (zebg-last))'),
        show("ON", '(zebg-switch-a "LINE" 1)'),
        show("UNKNOWN-NAME", '(zebg-switch-a "NOSUCHCOMMAND" 0)'),
        "_SAVEAS %s" % saved,
        # With CMDECHO 0 the request shows neither its command nor its prompts.
        # (The markers and the name are put together so that the script's
        # own echo of its lines holds neither.)
        '(setvar "CMDECHO" 0)',
        '(princ (strcat "QUIET" "-FROM"))',
        '(zebg-send "W" (strcat "_CIR" "CLE") "5,5" "1")',
        '(princ (strcat "QUIET" "-TO"))',
        show("QUIET", "(zebg-last)"),
        '(setvar "CMDECHO" 1)',
        "_SAVEAS %s" % quiet,
    ])
    for tag, call, expected in cases:
        assert codes(out, tag) == expected, (tag, call, out[-3000:])
    assert codes(out, "FLAT") == [5100, 5002], out[-3000:]
    assert codes(out, "CANCEL") == [5100, 0], out[-3000:]
    assert [answer(out, tag) for tag in ("OFF", "ON", "UNKNOWN-NAME")] == ["1", "1", "0"], out[-3000:]
    assert codes(out, "SENT-OFF") == [-5001, 0], out[-3000:]
    assert lines_of(saved) == sorted(flat(((0, 0), (1, 1)), ((0, 2), (1, 3)), ((0, 4), (1, 5)), ((0, 6), (1, 7)))
                                     + [((2.0, 0.0, 5.0), (3.0, 1.0, 5.0))]), out[-3000:]
    quiet_part = out[out.index("QUIET-FROM"):out.index("QUIET-TO")]
    assert "CIRCLE" not in quiet_part and "Specify" not in quiet_part, quiet_part
    assert codes(out, "QUIET") == [5100, 0], out[-3000:]
    assert [(tuple(c.dxf.center)[:2], c.dxf.radius) for c in ezdxf.readfile(quiet).modelspace().query("CIRCLE")] \
        == [((5, 5), 1)]
