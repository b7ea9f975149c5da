"""A script run with SCRIPT in the window that runs out of answers hands its
prompt to the user, who answers it; only a batch run, with nobody at the
screen, cancels such a prompt. While an action macro is recorded, Enter
typed to a prompt's default makes the recorder ask what the macro should
play there. Judged by the saved drawings, the batch run's end and the
recorder's question on the screen."""

import ezdxf

BATCH_BOUND = 120


def circles(path):
    return [(tuple(e.dxf.center)[:2], e.dxf.radius) for e in ezdxf.readfile(path).modelspace().query("CIRCLE")]


def test_a_script_that_runs_out_of_answers_hands_its_prompt_to_the_user(orlix):
    script = orlix.work / "half.scr"
    script.write_text("circle\n30,30\n")
    orlix.start()
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("script")
    orlix.command(str(script))
    orlix.wait_idle()
    # The radius prompt waits for the user.
    orlix.command("7")
    orlix.wait_idle()
    saved = orlix.save_as("answered.dxf")
    assert circles(saved) == [((30.0, 30.0), 7.0)], circles(saved)


def test_a_batch_run_cancels_the_prompt_its_script_leaves_unanswered(orlix):
    script = orlix.work / "half.scr"
    script.write_text("circle\n30,30\n")
    # The window shows, but nobody is expected at the screen while a batch
    # run's script plays: the prompt is cancelled, the script stops there
    # and the run ends as failed instead of waiting.
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 3, out[-3000:]


def test_enter_typed_to_a_default_while_recording_makes_the_recorder_ask(orlix):
    orlix.start()
    orlix.command("actrecord")
    orlix.wait_idle()
    # Enter at a prompt with a default: the recorder asks whether the macro
    # plays this value or the one current at playback.
    orlix.command("lockui")
    orlix.key("Return")
    orlix.wait_box("Orlix")
    orlix.key("Return")
    orlix.wait_for(lambda: orlix.find_window(r"^Orlix$") is None
                   or orlix.find_window(r"^Orlix$").id == orlix.main_window.id, "the question to close")
