"""Quitting and closing ask for every changed drawing: "Save changes to
<name>?" in a message box (Yes saves, No lets the changes go, Cancel keeps
everything open), or on the command line while a script plays. Nothing is
lost without being asked and nothing is saved without a Yes."""

import ezdxf

from orlix_e2e import _wait

# A circle well inside the sample's extents, big enough to see.
CIRCLE = "CIRCLE 6000,2000 1500"
# The question's box has the program's name as its title.
QUESTION = "Orlix"


def circles(path):
    return [(round(e.dxf.center.x), round(e.dxf.center.y), round(e.dxf.radius))
            for e in ezdxf.readfile(str(path)).modelspace().query("CIRCLE")]


def question_box(orlix):
    main = orlix.main_window.id
    return next((window for window, title in orlix._windows()
                 if title == QUESTION and window.id != main), None)


def answer(orlix, key):
    """Answers the question's box with a key: alt+y (Yes), alt+n (No) or
    Escape (Cancel), once the box is up and has the keyboard."""
    box = _wait(lambda: question_box(orlix), 30, "the question \"Save changes to ...?\"")
    orlix.focus(box)
    orlix.key(key)
    _wait(lambda: question_box(orlix) is None, 30, "the question to close")


def draw_circle(orlix):
    """Types the circle and waits until the view shows it; returns the view's
    rectangle and the pixels before and after."""
    rect, _ = orlix.view()
    before = orlix.grab()
    # A window placed where the last run left it does not take the keyboard
    # by itself when no window manager gives it.
    orlix.focus(orlix.main_window)
    orlix.command(CIRCLE)
    orlix.wait_change(before, rect, least=200)
    orlix.wait_idle()
    return rect, before, orlix.grab()


def test_close_box_asks_cancel_keeps_no_discards_yes_saves(orlix):
    sample = orlix.copy_sample()
    original = sample.read_bytes()
    orlix.start(sample)
    rect, before, drawn = draw_circle(orlix)
    circle_pixels = drawn.differs_from(before, rect)

    # Cancel: nothing closes and the circle is still drawn.
    orlix.close_window(orlix.main_window)
    answer(orlix, "Escape")
    orlix.wait_idle()
    assert orlix.running(), "Cancel ended the run"
    assert orlix.grab().differs_from(before, rect) >= circle_pixels * 0.8, "the circle is gone after Cancel"

    # No: the run ends and the file is as it was.
    orlix.close_window(orlix.main_window)
    answer(orlix, "alt+n")
    assert orlix.wait_exit() == 0
    assert sample.read_bytes() == original

    # Yes: the file holds the circle.
    orlix.start(sample)
    draw_circle(orlix)
    orlix.close_window(orlix.main_window)
    answer(orlix, "alt+y")
    assert orlix.wait_exit() == 0
    assert (6000, 2000, 1500) in circles(sample)


def test_ctrl_q_answered_no_and_typed_quit_answered_yes(orlix):
    sample = orlix.copy_sample()
    original = sample.read_bytes()
    before = circles(sample)

    orlix.start(sample)
    draw_circle(orlix)
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+q")
    answer(orlix, "alt+n")
    assert orlix.wait_exit() == 0
    assert sample.read_bytes() == original

    orlix.start(sample)
    draw_circle(orlix)
    orlix.command("QUIT")
    answer(orlix, "alt+y")
    assert orlix.wait_exit() == 0
    assert circles(sample) == before + [(6000, 2000, 1500)]


def file_exit(orlix):
    """File > Exit: the File menu's last item."""
    orlix.focus(orlix.main_window)
    before = orlix.grab()
    left, top, width, height = orlix.geometry(orlix.main_window)
    orlix.key("alt+f")
    # The menu drops down below the menu bar.
    orlix.wait_change(before, (left, top + 20, left + 300, top + 200), least=500)
    orlix.key("Up", "Return")


def test_file_exit_asks_and_cancel_keeps_the_run(orlix):
    sample = orlix.copy_sample()
    original = sample.read_bytes()
    orlix.start(sample)
    draw_circle(orlix)
    file_exit(orlix)
    answer(orlix, "Escape")
    orlix.wait_idle()
    assert orlix.running(), "Cancel ended the run"
    file_exit(orlix)
    answer(orlix, "alt+n")
    assert orlix.wait_exit() == 0
    assert sample.read_bytes() == original


def write_script(orlix, name, lines):
    script = orlix.work / name
    script.write_text("\n".join(lines) + "\n")
    return script


def test_batch_run_answered_yes_saves(orlix):
    sample = orlix.copy_sample()
    script = write_script(orlix, "yes.scr", [CIRCLE, "QUIT", "Y"])
    result = orlix.run_batch("-b", script, sample)
    assert result.returncode == 0, result.stderr.decode(errors="replace")
    assert (6000, 2000, 1500) in circles(sample)


def test_batch_run_without_an_answer_keeps_the_file_and_names_it(orlix):
    for platform in ("xcb", "offscreen"):
        sample = orlix.copy_sample(to=orlix.work / ("%s.dxf" % platform))
        original = sample.read_bytes()
        script = write_script(orlix, "no-answer.scr", [CIRCLE, "QUIT"])
        result = orlix.run_batch("-b", script, sample, env={"QT_QPA_PLATFORM": platform})
        output = (result.stdout + result.stderr).decode(errors="replace")
        assert result.returncode == 0, output
        assert sample.read_bytes() == original, "a batch run saved without an answer (%s)" % platform
        assert "%s.dxf were not saved" % platform in output, output


def test_batch_run_answered_cancel_goes_on_with_the_script(orlix):
    sample = orlix.copy_sample()
    saved = orlix.work / "kept.dxf"
    script = write_script(orlix, "cancel.scr", [CIRCLE, "QUIT", "C", "_SAVEAS " + str(saved), "QUIT"])
    result = orlix.run_batch("-b", script, sample, env={"QT_QPA_PLATFORM": "offscreen"})
    assert result.returncode == 0, result.stderr.decode(errors="replace")
    assert (6000, 2000, 1500) in circles(saved), "Cancel did not keep the run going"
