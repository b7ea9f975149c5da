"""Quitting and closing ask for every changed drawing: "Save changes to
<name>?" in a message box (Yes saves, No lets the changes go, Cancel keeps
everything open), or on the command line while a script plays. Nothing is
lost without being asked and nothing is saved without a Yes."""

import ezdxf

from orlix_e2e import ScenarioError, _wait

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


def test_close_box_while_a_command_waits_ends_the_command_and_asks(orlix):
    """The close box pressed while a command waits for a point cancels the
    command and goes on to quit: one press is enough."""
    sample = orlix.copy_sample()
    orlix.start(sample)
    draw_circle(orlix)
    orlix.command("LINE 0,0")
    orlix.wait_idle()
    orlix.close_window(orlix.main_window)
    answer(orlix, "alt+y")
    assert orlix.wait_exit() == 0
    saved = ezdxf.readfile(str(sample)).modelspace()
    assert (6000, 2000, 1500) in circles(sample)
    # The line that waited for its second point was cancelled, not drawn.
    assert not [e for e in saved.query("LINE") if tuple(e.dxf.start)[:2] == (0.0, 0.0)]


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


def tiled_windows(orlix):
    """Tiles the document windows (Window > Tile) and returns, left to right,
    each one's view span (left, right) and close box. The document windows
    are no X windows: they are found by their views, the dark rectangles side
    by side; each window's title bar runs above its view, and the close box is
    the right-most of its buttons, whose glyph is drawn pure white (active
    window) or pure black (inactive)."""
    orlix.focus(orlix.main_window)
    orlix.key("alt+w")
    orlix.key("t")
    orlix.wait_idle()
    shot = orlix.grab()
    (view_left, view_top, view_right, view_bottom), background = orlix.view()
    # A column of a view shows its background somewhere; the frames between
    # the windows show none.
    spans = []
    for x in range(view_left, view_right):
        if not any(shot.pixel(x, y) == background for y in range(view_top, view_bottom, 4)):
            continue
        if spans and x - spans[-1][1] <= 3:
            spans[-1][1] = x
        else:
            spans.append([x, x])
    spans = [span for span in spans if span[1] - span[0] > 100]
    if len(spans) != 2:
        raise ScenarioError("expected two tiled views, found spans %s" % spans)
    windows = []
    for start, end in spans:
        glyph = [(x, y) for x, y, colour in shot.region(end - 40, view_top - 30, end + 1, view_top)
                 if colour in ((255, 255, 255), (0, 0, 0))]
        if not glyph:
            raise ScenarioError("no close box above the view at %d..%d" % (start, end))
        right = max(x for x, _ in glyph)
        cluster = [(x, y) for x, y in glyph if x > right - 8]
        box = (sum(x for x, _ in cluster) // len(cluster), sum(y for _, y in cluster) // len(cluster))
        windows.append(((start, end), box))
    return windows, shot, background


def drawn_pixels(shot, background, span, top, bottom):
    return sum(1 for _, _, colour in shot.region(span[0], top, span[1], bottom, step=3) if colour != background)


def to_command_line(orlix):
    """A drawing's window that has the keyboard hands typing to the command
    line, but the key that moves it there may be lost on the way: a letter
    taken back at once."""
    orlix.focus(orlix.main_window)
    orlix.key("x", "BackSpace")


def close_the_inactive_sample(orlix, busy):
    """Opens the sample and draws in it, opens a new drawing beside it (the
    active one; with busy, a line is begun there and waits for its next
    point), tiles the two and clicks the sample's close box. Returns the
    sample's file, the new drawing's view span and the views' rows, and the
    command line's band as it was before the click."""
    sample = orlix.copy_sample()
    orlix.start(sample)
    draw_circle(orlix)
    orlix.command("NEW")
    _wait(lambda: "Drawing" in (orlix.title(orlix.main_window) or ""), 30, "the new drawing to open")
    orlix.wait_idle()
    to_command_line(orlix)
    if busy:
        orlix.command("LINE 0,0")
    orlix.wait_idle()

    windows, shot, background = tiled_windows(orlix)
    (_, top, _, bottom), _ = orlix.view()
    # The sample's window is the one whose view shows lines; the new drawing's is empty.
    sample_window = max(windows, key=lambda w: drawn_pixels(shot, background, w[0], top, bottom))
    new_window = min(windows, key=lambda w: drawn_pixels(shot, background, w[0], top, bottom))
    # The command line is the last row of the command window, just above the
    # status bar; its left part holds the prompt (the history above it and the
    # status bar's coordinates change with what else happens).
    left, window_top, width, height = orlix.geometry(orlix.main_window)
    band = (left, window_top + height - 58, left + min(width, 400), window_top + height - 38)
    orlix.click(*sample_window[1])
    return sample, new_window[0], (top, bottom), band, shot, background, sample_window[0]


def sample_window_gone(orlix, span, rows, background):
    return not any(colour == background for _, _, colour in
                   orlix.grab().region(span[0], rows[0], span[1], rows[1], step=5))


def draw_on_and_quit(orlix, typed, span, rows):
    """Types into the active drawing what ends in a line, sees the line drawn
    in its window, then quits answering No."""
    to_command_line(orlix)
    shot = orlix.grab()
    orlix.command(typed)
    orlix.key("Return")
    orlix.wait_change(shot, (span[0], rows[0], span[1], rows[1]), least=50)
    orlix.command("QUIT")
    answer(orlix, "alt+n")
    assert orlix.wait_exit() == 0


def test_closing_an_inactive_drawing_leaves_the_idle_active_one_alone(orlix):
    sample, new_span, rows, band, before, background, sample_span = close_the_inactive_sample(orlix, busy=False)
    answer(orlix, "alt+y")
    _wait(lambda: (6000, 2000, 1500) in circles(sample), 30, "the closed drawing to be saved")
    _wait(lambda: sample_window_gone(orlix, sample_span, rows, background), 30, "the sample's window to close")
    # The active drawing's command line shows what it showed before.
    _wait(lambda: orlix.grab().differs_from(before, band) == 0, 30, "the command line to be as it was")

    # And a command typed next works there.
    draw_on_and_quit(orlix, "LINE 0,0 10000,6000", new_span, rows)


def test_closing_an_inactive_drawing_leaves_a_waiting_command_alone(orlix):
    sample, new_span, rows, band, _, background, sample_span = close_the_inactive_sample(orlix, busy=True)
    original = orlix.source_dir.joinpath("samples", "sample.dxf").read_bytes()
    answer(orlix, "alt+n")
    _wait(lambda: sample_window_gone(orlix, sample_span, rows, background), 30, "the sample's window to close")
    assert sample.read_bytes() == original, "No saved the closed drawing"

    # The line still waits for its next point in the active drawing.
    draw_on_and_quit(orlix, "10000,6000", new_span, rows)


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
