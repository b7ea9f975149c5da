"""Right-click menus and the Toolbars dialog leave the program running
whatever their entries start, and a crash ends the program within seconds,
leaving a recovery copy of the changed drawing beside it and the drawing
itself as it was."""

import datetime
import os
import signal

import ezdxf

from orlix_e2e import ScenarioError


def start_drawing(orlix, *args):
    """Starts on a drawing (a new one without arguments); returns the view's
    rectangle."""
    orlix.start(*args)
    # SAVEAS takes its name typed, whatever FILEDIA said before.
    orlix.command("FILEDIA 0")
    view, _ = orlix.view()
    return view


def input_line(orlix, view):
    """Where a command's prompt shows: the start of the command line's input
    row (the last white band below the drawing view, under the history),
    past the place of the blinking caret of an empty line and short of the
    end of a prompt."""
    _, _, right, bottom = view
    left, top, _, height = orlix.geometry(orlix.main_window)
    shot = orlix.grab()
    x = right - 40
    runs, start = [], None
    for y in range(bottom, top + height):
        if shot.pixel(x, y) == (255, 255, 255):
            start = y if start is None else start
        elif start is not None:
            runs.append((start, y))
            start = None
    runs = [run for run in runs if run[1] - run[0] >= 10]
    if not runs:
        raise ScenarioError("no command line below the drawing view")
    first, last = runs[-1]
    return (left + 15, first, left + 140, last)


def draw_line(orlix, start, end):
    orlix.command("LINE")
    orlix.command("%g,%g" % start)
    orlix.command("%g,%g" % end)
    orlix.key("Return")


def crash(orlix):
    """Once the commands typed so far have run (ZOOM E after them shows the
    drawing anew), the program takes the signal of an invalid memory access,
    as from a fault of its own."""
    rect, _ = orlix.view()
    before = orlix.grab()
    orlix.command("ZOOM")
    orlix.command("E")
    orlix.wait_change(before, rect, least=50)
    orlix.wait_idle()
    os.kill(orlix.process.pid, signal.SIGSEGV)


def saved_lines(orlix, name):
    """Saves the drawing under the name in the work folder; the lines it
    holds, as ((x1, y1), (x2, y2)) rounded."""
    path = orlix.work / name
    orlix.command("SAVEAS %s" % path)
    orlix.wait_file(path)
    return lines_of(ezdxf.readfile(str(path)))


def lines_of(document):
    return sorted(((round(line.dxf.start.x, 3), round(line.dxf.start.y, 3)),
                   (round(line.dxf.end.x, 3), round(line.dxf.end.y, 3)))
                  for line in document.modelspace().query("LINE"))


def pick_from_menu(orlix, point, *keys):
    """Right-clicks at the point, picks an entry of the menu with the keys
    and waits for the menu to go."""
    menu = orlix.popup_menu(*point)
    orlix.key(*keys)
    orlix.wait_gone(menu)


def prompt_free(shot, line):
    """Whether the command line's input shows no prompt in the rectangle:
    white but for the caret, a thin upright line, at most."""
    left, top, right, bottom = line
    inked = sum(1 for y in range(top, bottom) for x in range(left, right)
                if shot.pixel(x, y) != (255, 255, 255))
    return inked <= bottom - top + 2


def start_from_menu_and_cancel(orlix, point, line, *keys):
    """Picks an entry that prompts, waits for its prompt on the command line
    and cancels it with Escape; waits for the command line to be as it was."""
    # A command typed just before may still be ending on a slow machine: the
    # picture to come back to is that of the free command line.
    idle = orlix.wait_shot(lambda shot: prompt_free(shot, line), "the command line to be free")
    pick_from_menu(orlix, point, *keys)
    orlix.wait_change(idle, line)
    orlix.key("Escape")
    orlix.wait_for(lambda: orlix.grab().differs_from(idle, line) == 0, "the prompt to go after Escape")
    if not orlix.running():
        raise ScenarioError("orlix ended (code %s) after Escape" % orlix.process.returncode)


def start_for_menus(orlix):
    """A new drawing; returns the command line's prompt place and the view's
    centre, where the right clicks go."""
    view = start_drawing(orlix)
    left, top, right, bottom = view
    return input_line(orlix, view), ((left + right) // 2, (top + bottom) // 2)


def test_repeat_line_from_the_right_click_menu_then_escape_ten_times_leaves_the_program_working(orlix):
    line, centre = start_for_menus(orlix)
    draw_line(orlix, (0, 0), (5, 5))
    for _ in range(10):
        # "Repeat LINE" heads the menu.
        start_from_menu_and_cancel(orlix, centre, line, "Down", "Return")
    draw_line(orlix, (10, 20), (70, 40))
    assert saved_lines(orlix, "repeated.dxf") == [((0, 0), (5, 5)), ((10, 20), (70, 40))]


def test_zoom_from_the_right_click_menu_then_escape_leaves_the_program_working(orlix):
    line, centre = start_for_menus(orlix)
    for _ in range(3):
        # From the menu's foot: "Toolbars...", then "Zoom".
        start_from_menu_and_cancel(orlix, centre, line, "Up", "Up", "Return")
    draw_line(orlix, (1, 2), (3, 4))
    assert saved_lines(orlix, "zoomed.dxf") == [((1, 2), (3, 4))]


def test_move_of_a_selection_from_the_right_click_menu_then_escape_moves_nothing(orlix):
    line, centre = start_for_menus(orlix)
    idle = orlix.grab()

    def wait_no_prompt():
        orlix.wait_for(lambda: orlix.grab().differs_from(idle, line) == 0, "the command line to be free")

    draw_line(orlix, (0, 0), (100, 100))
    wait_no_prompt()
    orlix.click(*orlix.toolbar_button("Standard", "Zoom Extents"))
    wait_no_prompt()
    orlix.wait_idle()
    for _ in range(3):
        # The line runs through the view's centre: a click there selects it.
        before = orlix.grab()
        orlix.click(*centre)
        orlix.wait_change(before, (centre[0] - 50, centre[1] - 50, centre[0] + 50, centre[1] + 50))
        orlix.wait_idle()
        # The selection's menu: "Erase", then "Move".
        start_from_menu_and_cancel(orlix, centre, line, "Down", "Down", "Return")
        orlix.key("Escape")
    draw_line(orlix, (200, 0), (300, 0))
    assert saved_lines(orlix, "moved.dxf") == [((0, 0), (100, 100)), ((200, 0), (300, 0))]


def toggle_the_second_standard_tool_bar(orlix, point):
    """Right-click > Toolbars..., the second "Standard" row ticked or
    unticked with Space, then Close."""
    # "Toolbars..." is the menu's last entry.
    pick_from_menu(orlix, point, "Up", "Return")
    dialog = orlix.wait_window(r"^Toolbars$")
    orlix.wait_idle()
    # The first "Standard" row is the drawing's tool bar; the row below it
    # the start-up one (New, Open), hidden while a drawing is open.
    orlix.key("s", "Down", "space")
    orlix.wait_idle()
    orlix.key("Tab", "Return")
    orlix.wait_gone(dialog)
    orlix.wait_idle()
    if not orlix.running():
        raise ScenarioError("orlix ended (code %s) after the Toolbars dialog" % orlix.process.returncode)


def two_buttons_came_first(before, after):
    """Whether two buttons came in front of the drawing's Standard tool bar:
    its eight buttons are all there, moved right by one step."""
    if len(before) < 8 or len(after) < 10:
        return False
    shift = after[2][0] - before[0][0]
    return shift > 20 and all(after[i + 2][0] - before[i][0] == shift for i in range(8))


def test_the_toolbars_dialog_lists_both_standard_tool_bars_and_ticking_the_second_shows_it(orlix):
    view = start_drawing(orlix)
    left, top, right, bottom = view
    centre = ((left + right) // 2, (top + bottom) // 2)
    buttons = orlix.toolbar_row_icons()
    # Ticked, the start-up tool bar's two buttons join the drawing's, which
    # stays.
    toggle_the_second_standard_tool_bar(orlix, centre)
    assert two_buttons_came_first(buttons, orlix.toolbar_row_icons())
    toggle_the_second_standard_tool_bar(orlix, centre)
    assert orlix.toolbar_row_icons()[:8] == buttons[:8]
    draw_line(orlix, (0, 0), (8, 9))
    assert saved_lines(orlix, "toolbars.dxf") == [((0, 0), (8, 9))]


def test_the_tool_bar_rows_right_click_menu_lists_both_standard_tool_bars(orlix):
    start_drawing(orlix)
    buttons = orlix.toolbar_row_icons()
    # On the tool-bar row: the palettes, then one menu
    # per customization group, named after it, "Lock Location",
    # "Toolbars..." and "Customize Interface...". The last group's is the
    # start-up menu's, whose one "Standard" tool bar, hidden till ticked
    # here, is told apart from the drawing's by its group.
    # The menu pops up over the Standard tool bar's grip.
    pick_from_menu(orlix, (buttons[0][0] - 16, buttons[0][1]), "Up", "Up", "Up", "Up", "Right", "Return")
    orlix.wait_idle()
    assert orlix.running()
    assert two_buttons_came_first(buttons, orlix.toolbar_row_icons())


def test_a_crash_ends_the_program_within_seconds_and_leaves_a_recovery_copy_beside_the_drawing(orlix):
    sample = orlix.copy_sample()
    before = sample.read_bytes()
    start_drawing(orlix, sample)
    draw_line(orlix, (12345, 678), (12400, 900))
    crash(orlix)
    code = orlix.wait_exit(timeout=60)
    assert code < 0, "orlix ended with code %s, not killed by the crash's signal" % code

    # The drawing itself is as it was; the copy beside it holds the change.
    assert sample.read_bytes() == before
    copies = sorted(orlix.work.glob("sample_recover_*.dxf"))
    assert [copy.name for copy in copies] == ["sample_recover_%s.dxf" % datetime.date.today().isoformat()]
    copy = ezdxf.readfile(str(copies[0]))
    assert ((12345, 678), (12400, 900)) in lines_of(copy)
    original = ezdxf.readfile(str(sample))
    assert len(copy.modelspace()) == len(original.modelspace()) + 1
    # Nothing else was written in the drawing's folder (the drawing's lock
    # stays, as after any end that was not a close).
    written = sorted(path.name for path in orlix.work.iterdir() if path.suffix != ".lock")
    assert written == sorted(["sample.dxf", copies[0].name])
    # The crash report names the copy.
    reports = list(orlix.home.rglob("crash-report.txt"))
    assert len(reports) == 1
    report = reports[0].read_text()
    assert report.splitlines()[1] == "cause: signal 11"
    assert "file: %s (Recovered drawing)" % copies[0] in report


def test_a_crash_leaves_a_recovery_copy_of_a_changed_drawing_never_saved(orlix):
    start_drawing(orlix)
    draw_line(orlix, (-5, -6), (7, 8))
    crash(orlix)
    assert orlix.wait_exit(timeout=60) < 0
    # Named after the drawing, in a folder of the user's (the drawings
    # folder, else the automatic-save or temporary folder).
    copies = [path for path in orlix.out.rglob("Drawing1_recover_*.dxf")]
    assert len(copies) == 1, "recovery copies: %s" % copies
    assert lines_of(ezdxf.readfile(str(copies[0]))) == [((-5, -6), (7, 8))]
