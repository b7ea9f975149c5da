"""Typing as a new user does: answers that hold blanks, the text height typed,
and commands typed in capitals while the drawing view has the keyboard."""

import ezdxf

from orlix_e2e import ScenarioError, _wait, changed_pixels


def empty_drawing(orlix, name):
    """An empty drawing written by another program (ezdxf)."""
    path = orlix.work / name
    ezdxf.new("R2010").saveas(path)
    return path


def save_as(orlix, path):
    """SAVEAS typed, the name typed into the save dialog; waits for the file
    and returns it as ezdxf reads it."""
    orlix.command("SAVEAS")
    orlix.wait_window(r"^Save Drawing As$")
    orlix.command(str(path))
    orlix.wait_no_window(r"^Save Drawing As$")
    orlix.wait_file(path)
    orlix.wait_idle()
    return ezdxf.readfile(path)


def quit_program(orlix):
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def view_point(rect, fx, fy):
    left, top, right, bottom = rect
    return (left + int((right - left) * fx), top + int((bottom - top) * fy))


def status_strip(orlix):
    """The bottom band of the main window, where the status bar shows the drafting toggles."""
    left, top, width, height = orlix.geometry(orlix.main_window)
    return (left, top + height - 40, left + width, top + height)


def largest_group(pixels, gap=8):
    """Of pixels side by side in groups (columns apart by more than `gap`
    start a new group), the group with the most: the button whose face
    changed, not the coordinates that moved with it."""
    groups, group, last = [], set(), None
    for x in sorted({x for x, _ in pixels}):
        if last is not None and x - last > gap:
            groups.append(group)
            group = set()
        group |= {p for p in pixels if p[0] == x}
        last = x
    groups.append(group)
    return max(groups, key=len)


def same_pixels(one, other, pixels):
    return all(one.pixel(x, y) == other.pixel(x, y) for x, y in pixels)


def ortho_button(orlix, rest):
    """The pixels of the Ortho button, found as the status bar pixels that F8
    turns on and back off (turning ortho on turns polar tracking off, and F8
    turning ortho off leaves it off); returns them with a shot of ortho off
    and one of ortho on. The cursor rests at `rest` meanwhile: the status
    bar's coordinates then read the same whenever it rests there again."""
    orlix.move(*rest)
    orlix.wait_idle()
    strip = status_strip(orlix)
    before = orlix.grab()
    orlix.key("F8")
    orlix.wait_change(before, strip)
    orlix.wait_idle()
    on = orlix.grab()
    orlix.key("F8")
    orlix.wait_change(on, strip)
    orlix.wait_idle()
    off = orlix.grab()
    pixels = largest_group(set(changed_pixels(off, on, strip)))
    assert pixels, "F8 changed nothing on the status bar"
    return pixels, off, on


def start_on_empty_drawing(orlix, name):
    """Starts on a new empty drawing and makes the main window the active
    one (there is no window manager to do it)."""
    orlix.start(empty_drawing(orlix, name))
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    return rect


def focus_view(orlix, rect):
    """Gives the drawing view the keyboard as a user does: a click in it (a
    window selection over empty space, its two corners clicked)."""
    orlix.click(*view_point(rect, 0.15, 0.15))
    orlix.wait_idle()
    orlix.click(*view_point(rect, 0.25, 0.22))
    orlix.wait_idle()


def view_focused_with_ortho_button(orlix, name):
    """A new empty drawing with its view focused, the Ortho button found and
    the cursor's resting place for judging it."""
    rect = start_on_empty_drawing(orlix, name)
    focus_view(orlix, rect)
    rest = view_point(rect, 0.5, 0.8)
    pixels, ortho_off, ortho_on = ortho_button(orlix, rest)
    return rect, rest, pixels, ortho_off, ortho_on


def line_by_clicks(orlix, rect, start, end):
    """LINE with its two points clicked in the view (fractions of its size)."""
    orlix.command("LINE")
    orlix.wait_idle()
    orlix.click(*view_point(rect, *start))
    orlix.wait_idle()
    orlix.click(*view_point(rect, *end))
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()


def assert_slanted(line):
    """Ortho would have made the line level or plumb."""
    dx = abs(line.dxf.end.x - line.dxf.start.x)
    dy = abs(line.dxf.end.y - line.dxf.start.y)
    assert dx > 1e-6 and dy > 1e-6, "the clicked line was forced level or plumb: ortho is on"


def ortho_shown(orlix, rest, pixels, shot):
    """Whether the Ortho button, with the cursor resting at `rest`, looks as on the shot."""
    orlix.move(*rest)
    return same_pixels(orlix.grab(), shot, pixels)


def started_with_a_click(orlix, name, command, at):
    """A new empty drawing where the command is typed and its first point
    clicked: the view has the keyboard for the prompts that follow."""
    rect = start_on_empty_drawing(orlix, name)
    orlix.command(command)
    orlix.wait_idle()
    orlix.click(*view_point(rect, *at))
    orlix.wait_idle()
    return rect


def test_text_keeps_its_blanks_and_its_height(orlix):
    started_with_a_click(orlix, "texts.dxf", "TEXT", (0.3, 0.5))
    orlix.command("50")
    orlix.wait_idle()
    orlix.command("0")
    orlix.wait_idle()
    orlix.command("two words here")
    orlix.wait_idle()
    saved = orlix.work / "texts-saved.dxf"
    texts = save_as(orlix, saved).modelspace().query("TEXT")
    assert len(texts) == 1, "expected one text, found %d" % len(texts)
    assert texts[0].dxf.text == "two words here"
    assert abs(texts[0].dxf.height - 50) < 1e-9, "the text's height is %g" % texts[0].dxf.height
    quit_program(orlix)

    # Opened again, changed and saved: the text keeps its height.
    orlix.start(saved)
    before = saved.stat().st_mtime_ns
    orlix.command("LINE")
    orlix.command("0,0")
    orlix.command("10,0")
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command("QSAVE")
    orlix.wait_file(saved, since=before)
    orlix.wait_idle()
    space = ezdxf.readfile(saved).modelspace()
    assert len(space.query("LINE")) == 1
    texts = space.query("TEXT")
    assert len(texts) == 1 and texts[0].dxf.text == "two words here"
    assert abs(texts[0].dxf.height - 50) < 1e-9, "after reopening the height is %g" % texts[0].dxf.height
    quit_program(orlix)


def test_a_string_variable_keeps_the_blanks_of_its_value(orlix):
    start_on_empty_drawing(orlix, "variables.dxf")
    orlix.command("SETVAR")
    orlix.wait_idle()
    orlix.command("PROJECTNAME")
    orlix.wait_idle()
    orlix.command("North  wing, level 2")
    orlix.wait_idle()
    # Typed as a command, the variable's name asks for its value as well.
    orlix.command("HYPERLINKBASE")
    orlix.wait_idle()
    orlix.command("http://example.org/plans of 2024/")
    orlix.wait_idle()
    header = save_as(orlix, orlix.work / "variables-saved.dxf").header
    assert header.get("$PROJECTNAME") == "North  wing, level 2"
    assert header.get("$HYPERLINKBASE") == "http://example.org/plans of 2024/"
    quit_program(orlix)


def test_line_typed_in_capitals_in_the_view_starts_line_and_leaves_ortho(orlix):
    rect, rest, pixels, ortho_off, _ = view_focused_with_ortho_button(orlix, "capitals.dxf")
    orlix.type("LINE")
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command("10,10")
    orlix.command("110,60")
    orlix.key("Return")
    orlix.wait_idle()
    assert ortho_shown(orlix, rest, pixels, ortho_off), "typing LINE changed the Ortho button"
    # A line by two clicks that lie neither level nor plumb stays so.
    line_by_clicks(orlix, rect, (0.4, 0.6), (0.7, 0.3))
    lines = save_as(orlix, orlix.work / "capitals-saved.dxf").modelspace().query("LINE")
    assert len(lines) == 2, "expected two lines, found %d" % len(lines)
    typed = [line for line in lines if tuple(line.dxf.start)[:2] == (10, 10)]
    assert typed and tuple(typed[0].dxf.end)[:2] == (110, 60), "the typed LINE did not draw from 10,10 to 110,60"
    assert_slanted([line for line in lines if line not in typed][0])
    quit_program(orlix)


def test_shift_l_held_at_a_prompt_turns_ortho_on_only_while_held(orlix):
    rect = started_with_a_click(orlix, "held.dxf", "LINE", (0.35, 0.65))
    rest = view_point(rect, 0.5, 0.8)
    pixels, ortho_off, ortho_on = ortho_button(orlix, rest)
    orlix.keydown("shift", "l")
    try:
        _wait(lambda: ortho_shown(orlix, rest, pixels, ortho_on), 30, "the Ortho button to show ortho on while held")
    finally:
        orlix.keyup("l", "shift")
    try:
        _wait(lambda: ortho_shown(orlix, rest, pixels, ortho_off), 30, "the Ortho button to show ortho off again")
    except ScenarioError:
        raise ScenarioError("ortho stayed on after Shift+L was let go")
    # Ortho is off again and nothing was typed: the second click, neither
    # level nor plumb with the first, ends a slanted line.
    orlix.click(*view_point(rect, 0.6, 0.35))
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    lines = save_as(orlix, orlix.work / "held-saved.dxf").modelspace().query("LINE")
    assert len(lines) == 1, "expected one line, found %d" % len(lines)
    assert_slanted(lines[0])
    quit_program(orlix)
