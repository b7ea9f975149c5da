"""A request with a default shows it as a default above the prompt (and a
keyword request its options), not as the command wrote it in angle
brackets; Enter takes the default. A script's save question offers its
answers as the options of the prompt. Judged by what the command window
showed, echoed by a batch run."""

import ezdxf

BATCH_BOUND = 120


def run(orlix, lines):
    script = orlix.work / "prompts.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def test_a_number_and_a_keyword_request_show_their_defaults_above_the_prompt(orlix):
    out = run(orlix, ["lockui", "", "-actmanager", ""])
    # The number's default, then the prompt's own words.
    assert "Default: 0\nEnter new value for LOCKUI\u00bb" in out, out[-2000:]
    # The keyword's default, its options, then the prompt.
    assert "Default: List\nOptions: List, Play, Rename, Copy or Delete\nEnter an option\u00bb" in out, out[-2000:]
    # Not as the commands wrote them.
    assert "<0>" not in out and "<List>" not in out, out[-2000:]
    # Enter took the default keyword: the list ran.
    assert "There are no action macros." in out, out[-2000:]


def test_a_scripted_save_question_offers_its_answers_as_options_and_takes_one(orlix):
    drawing = orlix.work / "kept.dxf"
    script = orlix.work / "quit.scr"
    script.write_text("line\n0,0\n10,10\n\nfiledia\n0\nsaveas\n%s\nline\n0,0\n5,5\n\n_QUIT\nN\n" % drawing)
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    assert "Options: Cancel / Yes / No or\nSave changes to kept.dxf?\u00bb" in out, out[-2000:]
    # No: the second line was not saved.
    assert len(ezdxf.readfile(drawing).modelspace().query("LINE")) == 1
