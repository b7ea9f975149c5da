"""A command that LISP's command call leaves at a prompt its arguments do
not answer waits there while the expression goes on: the next command call
of the expression answers it, and once the expression has ended the user
does. Typed at the command line of the running program; judged by the
command line's text and the saved drawing (ezdxf)."""

import ezdxf

from test_lisp_drawing import start_live


def blank(orlix, name):
    path = orlix.work / name
    ezdxf.new("R2010").saveas(path)
    return path


def lines_of(path):
    return sorted(
        (tuple(round(v, 6) for v in l.dxf.start)[:2], tuple(round(v, 6) for v in l.dxf.end)[:2])
        for l in ezdxf.readfile(path).modelspace().query("LINE"))


def test_the_next_command_call_of_the_expression_answers_the_waiting_command(orlix):
    start_live(orlix, blank(orlix, "calls.dxf"))
    # Between the two calls the expression goes on, with the command still
    # waiting: no line is made yet.
    orlix.command('(progn (command "_LINE" "0,0") (princ (strcat "BETWEEN-" (if (ssget "X") "SOME" "NONE")))'
                  ' (command "10,0" "10,10" "") (princ "-AFTER"))')
    orlix.wait_for(lambda: "-AFTER" in orlix.output(), "the expression to end")
    orlix.wait_idle()
    assert "BETWEEN-NONE" in orlix.output(), orlix.output()[-2000:]
    saved = orlix.save_as("calls-saved.dxf")
    assert lines_of(saved) == [((0, 0), (10, 0)), ((10, 0), (10, 10))], lines_of(saved)


def test_the_user_answers_the_command_once_the_expression_has_ended(orlix):
    start_live(orlix, blank(orlix, "user.dxf"))
    # The expression ends first (its word is out while the command still
    # waits), then the command asks its user for the next point.
    orlix.command('(progn (command "_LINE" "0,0") (princ "EXPRESSION-DONE"))')
    orlix.wait_for(lambda: "EXPRESSION-DONE" in orlix.output(), "the expression to end")
    orlix.wait_idle()
    orlix.command("5,5")
    orlix.key("Return")
    orlix.wait_for(lambda: orlix.output().rfind("next point") > orlix.output().find("EXPRESSION-DONE"),
                   "the command's next prompt answered after the expression's word")
    orlix.wait_idle()
    saved = orlix.save_as("user-saved.dxf")
    assert lines_of(saved) == [((0, 0), (5, 5))], lines_of(saved)


def test_a_loop_of_pauses_hands_each_prompt_to_the_user_until_the_command_ends(orlix):
    start_live(orlix, blank(orlix, "pauses.dxf"))
    # The common loop: each call with PAUSE lets the user answer one prompt;
    # CMDACTIVE falls to 0 when the command has ended.
    orlix.command('(progn (command "_LINE" "0,0") (setq turns 0)'
                  ' (while (> (getvar "CMDACTIVE") 0) (setq turns (1+ turns)) (command pause))'
                  ' (princ (strcat "LOOP-DONE-" (itoa turns))))')
    orlix.wait_idle()
    orlix.command("5,0")
    orlix.wait_idle()
    orlix.command("5,5")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_for(lambda: "LOOP-DONE-" in orlix.output(), "the loop to end with the command")
    # One turn for each answer the user gave: two points and Enter.
    assert "LOOP-DONE-3" in orlix.output(), orlix.output()[-1500:]
    orlix.wait_idle()
    saved = orlix.save_as("pauses-saved.dxf")
    assert lines_of(saved) == [((0, 0), (5, 0)), ((5, 0), (5, 5))], lines_of(saved)


def test_the_rest_of_a_script_answers_a_command_that_a_command_call_left_waiting(orlix):
    drawing = blank(orlix, "scripted.dxf")
    saved = orlix.work / "scripted-saved.dxf"
    script = orlix.work / "scripted.scr"
    # The lines after the expression are the waiting command's answers.
    script.write_text('(command "_LINE" "0,0")\n10,0\n10,10\n\n_SAVEAS\n%s\n_EXIT\n' % saved)
    result = orlix.run_batch("-b", script, drawing, timeout=120,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    assert lines_of(saved) == [((0, 0), (10, 0)), ((10, 0), (10, 10))], out[-2000:]
