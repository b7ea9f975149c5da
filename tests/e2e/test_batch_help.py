"""Batch runs say what happened; Help > About and F1 answer; the command window
shows its history from the first start and opens the next time as it was left."""

import re
from pathlib import Path

import ezdxf

from orlix_e2e import ScenarioError

# A run that goes wrong must end on its own well within this.
BATCH_BOUND = 90


def built_version(orlix):
    """The version the build compiles in, as the project file names it."""
    text = (orlix.source_dir / "CMakeLists.txt").read_text()
    return re.search(r"project\(Orlix VERSION ([0-9.]+)", text).group(1)


def write_script(orlix, name, lines):
    path = orlix.work / name
    path.write_text("\n".join(lines) + "\n")
    return path


def started(orlix, *args):
    """Starts the program and gives its window the keyboard, as a click would."""
    orlix.start(*args)
    orlix.focus(orlix.main_window)


# ---- the command window on the screen ---------------------------------------------------------

def command_panes(orlix, shot=None):
    """The rows of the command window's two white panes (history above, the
    command line below) as (top, bottom); None when the window shows none.
    They are the white rows under the drawing view, read in a column right
    of any text the scenarios print."""
    shot = shot or orlix.grab()
    left, top, width, height = orlix.geometry(orlix.main_window)
    (_, _, _, view_bottom), _ = orlix.view()
    column = left + width - 300
    rows = [y for y in range(view_bottom, top + height)
            if shot.pixel(column, y) == (255, 255, 255)]
    if not rows:
        return None
    return rows[0], rows[-1] + 1


def history_pane(orlix, shot, panes):
    """The rows of the history pane alone, as (top, bottom): the white runs
    of the panes but the last, which is the command line."""
    left, _, width, _ = orlix.geometry(orlix.main_window)
    column = left + width - 300
    runs = []
    for y in range(*panes):
        if shot.pixel(column, y) != (255, 255, 255):
            continue
        if runs and runs[-1][1] == y:
            runs[-1][1] = y + 1
        else:
            runs.append([y, y + 1])
    if len(runs) < 2:
        raise AssertionError("the command window shows no history pane above its command line")
    return runs[0][0], runs[-2][1]


def text_lines(orlix, shot, panes):
    """The lines of dark text in the panes: bands of rows holding dark
    pixels, each as the tuple of its rows' dark columns. A colon's dots
    (the command line's prompt) are too low to count as a line."""
    left, _, _, _ = orlix.geometry(orlix.main_window)
    lines, band = [], []
    for y in range(*panes):
        dark = tuple(x for x, _, colour in shot.region(left + 2, y, left + 500, y + 1) if sum(colour) < 300)
        if dark:
            band.append(dark)
            continue
        if len(band) >= 5:
            lines.append(tuple(band))
        band = []
    if len(band) >= 5:
        lines.append(tuple(band))
    return lines


def print_three_messages(orlix):
    for name in ("nosuch_alpha", "nosuch_beta", "nosuch_gamma"):
        before = orlix.grab()
        orlix.command(name)
        orlix.wait_change(before, (0, 0, 1280, 1024))
    orlix.wait_idle()


def quit_program(orlix):
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def drag_dock_separator_up(orlix, panes, by):
    """Drags the separator above the command window up by `by` pixels.
    It lies between the layout tabs and the palette's title, in a grey that
    shows nothing of it: tried from the tabs' side downwards, where a miss
    drags nothing, until the panes grow."""
    left, _, width, _ = orlix.geometry(orlix.main_window)
    x = left + width - 300
    for above in range(40, 16, -2):
        y = panes[0] - above
        orlix.drag((x, y), (x, y - by))
        orlix.wait_idle()
        now = command_panes(orlix)
        if now and now[1] - now[0] > panes[1] - panes[0] + by // 2:
            return now
    raise ScenarioError("no separator above the command window could be dragged")


# ---- batch runs ---------------------------------------------------------------------------------

def test_a_failing_batch_script_names_its_line_and_ends_non_zero(orlix):
    """A script whose first line is an unknown command stops there: the run
    ends by itself with a non-zero code, says which script and line on
    standard output, and saves nothing over the drawing. The same with a
    screen and without one."""
    drawing = orlix.copy_sample()
    before = drawing.read_bytes()
    script = write_script(orlix, "bad.scr", [
        "_NOSUCHCMD", "LINE", "0,0", "100,100", "", "_SAVEAS", str(drawing), "_EXIT"])
    runs = {
        "with a screen": {},
        "without a screen": {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"},
    }
    for label, env in runs.items():
        result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=env)
        out = result.stdout.decode("utf-8", "replace")
        assert result.returncode != 0, "%s: the failed script ended the run with 0" % label
        assert "_NOSUCHCMD" in out, "%s: stdout does not name the command:\n%s" % (label, out)
        assert re.search(r"bad\.scr, line 1\b", out), "%s: stdout does not name the line:\n%s" % (label, out)
        assert drawing.read_bytes() == before, "%s: the drawing was changed" % label
        assert "LINE" not in out.split("line 1", 1)[1], "%s: the script went on after its failure" % label


def test_a_batch_script_that_draws_and_saves_prints_its_prompts_and_ends_with_0(orlix):
    out_file = orlix.work / "drawn.dxf"
    script = write_script(orlix, "draw.scr", [
        "LINE", "0,0", "100,50", "", "_SAVEAS", str(out_file), "_EXIT"])
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    assert "Specify first point: 0,0" in out, out
    assert "Specify next point" in out, out
    assert str(out_file) in out, out
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(out_file).modelspace()
             if e.dxftype() == "LINE"]
    assert lines == [((0.0, 0.0), (100.0, 50.0))], lines


def test_opening_a_drawing_echoes_none_of_the_programs_own_answers(orlix):
    """Opening answers the program's own request to read the file; those
    answers (a file name, and a password where there is one) are not shown as
    if they had been typed."""
    drawing = orlix.copy_sample()
    script = write_script(orlix, "quiet.scr", ['(princ "done")', "_EXIT"])
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    assert "done" in out, out
    before_script = out.split("Script file:", 1)[0]
    assert str(drawing) not in before_script, "the opening echoed its answers:\n" + out
    assert not re.search(r"-1\d", before_script), "the opening echoed its answers:\n" + out


def test_a_commands_messages_stand_on_lines_of_their_own(orlix):
    """A command's message never runs onto the command typed before it or onto
    the answer it follows, and a listing gives one line per entry."""
    drawing = orlix.copy_sample()
    script = write_script(orlix, "messages.scr", [
        "REGEN", "ARC", "0,0", "1,0", "2,0", "-LAYER", "?", "", "_EXIT"])
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    lines = [line.strip() for line in out.splitlines()]
    for message in ("Regenerating model.", "The three points lie on one line: no arc."):
        assert message in lines, out
    heading = lines.index("Layer name          State        Color   Linetype")
    # The current layer comes first, marked; every layer has a line.
    assert lines[heading + 1].startswith("*0 "), out
    assert any(line.startswith("Defpoints ") for line in lines[heading + 2:]), out


# ---- Help ---------------------------------------------------------------------------------------

def test_help_about_names_the_program_and_its_version(orlix):
    version = built_version(orlix)
    started(orlix, orlix.copy_sample())
    # Help > About from the keyboard: Alt+H opens the menu, About is below Help.
    orlix.key("alt+h")
    orlix.wait_window(r"^Orlix$")
    orlix.key("Down", "Return")
    # The box takes the keyboard a moment after it shows (there is no
    # window manager to give it): it is given the keyboard before a key.
    box = orlix.wait_window(r"^About Orlix %s$" % re.escape(version))
    orlix.focus(box)
    orlix.key("Escape")
    orlix.wait_no_window(r"^About Orlix")
    # Typed as a command too, back in the window; Enter closes it. (Lower
    # case: a held Shift+A is the object-snap override.)
    orlix.focus(orlix.main_window)
    orlix.command("about")
    box = orlix.wait_window(r"^About Orlix %s$" % re.escape(version))
    orlix.focus(box)
    orlix.key("Return")
    orlix.wait_no_window(r"^About Orlix")
    quit_program(orlix)


def test_f1_says_no_help_is_installed_and_the_program_goes_on(orlix):
    started(orlix, orlix.copy_sample())
    orlix.key("F1")
    orlix.wait_window(r"^Orlix Help$")
    orlix.save_screenshot("no-help.png")
    orlix.key("Return")
    orlix.wait_no_window(r"^Orlix Help$")
    assert orlix.running()
    # Still working: back in its window (there is no window manager to
    # give it the keyboard back), F1 answers again and Escape closes it.
    orlix.focus(orlix.main_window)
    orlix.key("F1")
    orlix.wait_window(r"^Orlix Help$")
    orlix.key("Escape")
    orlix.wait_no_window(r"^Orlix Help$")
    quit_program(orlix)


# ---- the command window --------------------------------------------------------------------------

def test_the_command_window_shows_three_history_lines_and_reopens_hidden(orlix):
    drawing = orlix.copy_sample()
    started(orlix, drawing)
    print_three_messages(orlix)
    shot = orlix.grab()
    panes = command_panes(orlix, shot)
    assert panes, "no command window on the first start"
    # The history pane alone: the command line's prompt is no history.
    lines = text_lines(orlix, shot, history_pane(orlix, shot, panes))
    assert len(set(lines)) >= 3, "the command window shows %d distinct lines of history" % len(set(lines))

    # Ctrl+9 closes it after asking; the next start shows it closed.
    orlix.key("ctrl+9")
    orlix.wait_window(r"^Close Command Window$")
    orlix.key("Return")
    orlix.wait_no_window(r"^Close Command Window$")
    orlix.wait_for(lambda: command_panes(orlix) is None, "the command window to close")
    quit_program(orlix)

    started(orlix, drawing)
    assert command_panes(orlix) is None, "the command window closed last time is shown again"
    # Ctrl+9 brings it back, with its history and its line.
    orlix.key("ctrl+9")
    orlix.wait_for(lambda: command_panes(orlix), "the command window to come back")
    quit_program(orlix)


def float_command_window(orlix, panes):
    """Double-clicks the command window's title, which floats it."""
    left, _, width, _ = orlix.geometry(orlix.main_window)
    orlix.double_click(left + width // 3, panes[0] - 10)
    return orlix.wait_window(r"^Command window$")


def test_the_command_window_opens_at_the_height_it_was_left_and_floating(orlix):
    drawing = orlix.copy_sample()
    started(orlix, drawing)
    first = command_panes(orlix)
    assert first, "no command window on the first start"
    dragged = drag_dock_separator_up(orlix, first, 150)
    print_three_messages(orlix)
    quit_program(orlix)

    started(orlix, drawing)
    again = command_panes(orlix)
    assert again, "no command window on the second start"
    assert abs((again[1] - again[0]) - (dragged[1] - dragged[0])) <= 4, \
        "the command window was left %d pixels high and opens %d high" % (
            dragged[1] - dragged[0], again[1] - again[0])

    # Left floating, it floats at the next start.
    float_command_window(orlix, again)
    quit_program(orlix)
    started(orlix, drawing)
    orlix.wait_window(r"^Command window$")
    quit_program(orlix)
