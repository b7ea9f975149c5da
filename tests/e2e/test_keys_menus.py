"""Keys and menus do what they show: a key the user gives to a command in
the Customize Interface dialog runs that command (also after a restart),
Ctrl+Z and Ctrl+Y at the command line undo and redo in the drawing, a
status tip shows in the status bar beside the drafting toggles, the Undo
button is greyed while there is nothing to undo, and an entry added to the
Window menu shows there and runs its command. Commands are typed in lower
case: a capital's Shift, held, is an override key."""

import ezdxf

from orlix_e2e import ScenarioError

CUSTOMIZE = r"^Customize Interface$"
# What the new command draws: one line, well inside a new drawing's view.
DIAGONAL = ((1.0, 1.0), (9.0, 9.0))
DIAGONAL_MACRO = "^C^C_LINE %g,%g %g,%g ;" % (DIAGONAL[0] + DIAGONAL[1])


def lines_of(path):
    return [((round(e.dxf.start.x, 6), round(e.dxf.start.y, 6)), (round(e.dxf.end.x, 6), round(e.dxf.end.y, 6)))
            for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]


def start_drawing(orlix):
    """A new drawing whose SAVEAS takes its name typed."""
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.command("filedia 0")
    orlix.wait_idle()


def save_as(orlix, name):
    orlix.focus(orlix.main_window)
    return orlix.save_as(name)


def away_from_view(orlix):
    (left, top, _, _), _ = orlix.view()
    orlix.move(max(left - 40, 0), max(top - 40, 0))


def drawn_after(orlix, action, least=20):
    """Does the action and waits until the drawing view shows its result."""
    rect, _ = orlix.view()
    away_from_view(orlix)
    orlix.wait_idle()
    before = orlix.grab()
    action()
    orlix.wait_change(before, rect, least=least)
    orlix.wait_idle()


def open_customize(orlix):
    """Opens the Customize Interface dialog; the keyboard is in its tree."""
    orlix.focus(orlix.main_window)
    orlix.command("customize")
    dialog = orlix.wait_window(CUSTOMIZE)
    orlix.wait_idle()
    orlix.focus(dialog)
    return dialog


def shipped_shortcut_index(orlix, key):
    keys = [s.get("accelerator") for s in orlix._customization().find(".//shortcut_keys").findall("shortcut")]
    return keys.index(key)


def new_command(orlix, name, macro):
    """From the New Command button (focused): a command of that name and
    macro; the keyboard is left in its key field."""
    orlix.key("space")
    orlix.wait_idle()
    # The name is selected: typing replaces it; Tab selects the macro.
    orlix.type(name)
    orlix.key("Tab")
    orlix.type(macro)
    # Description, then the key field.
    orlix.key("Tab", "Tab")


def close_with_ok(orlix, back_to_description):
    """Back (Shift+Tab) to the description field, where Enter is the
    dialog's OK: it writes the changes and closes the dialog."""
    orlix.key(*(["shift+Tab"] * back_to_description), "Return")
    orlix.wait_no_window(CUSTOMIZE)
    # With no window manager, nothing gives the keyboard back by itself.
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def test_a_key_given_in_customize_wins_over_the_start_up_key_also_after_a_restart(orlix):
    start_drawing(orlix)
    open_customize(orlix)
    # Shortcut Keys, opened, down to Ctrl+O (Open...).
    orlix.key("s", "Right", *(["Down"] * (shipped_shortcut_index(orlix, "Ctrl+O") + 1)))
    # Its key becomes Ctrl+Shift+O: Tab to New Command, Tab to the key.
    orlix.key("Tab", "Tab", "ctrl+shift+o", "Tab", "space")
    orlix.wait_idle()
    # Back to New Command (through the key field) and a command that draws,
    # given Ctrl+O.
    orlix.key("shift+Tab", "shift+Tab")
    new_command(orlix, "Diagonal", DIAGONAL_MACRO)
    orlix.key("ctrl+o", "Tab", "space")
    orlix.wait_idle()
    # From Assign: the key field, the description.
    close_with_ok(orlix, 2)

    drawn_after(orlix, lambda: orlix.key("ctrl+o"))
    assert lines_of(save_as(orlix, "first.dxf")) == [DIAGONAL]
    assert orlix.find_window(CUSTOMIZE) is None

    # The key is the user's in the next run too.
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    start_drawing(orlix)
    drawn_after(orlix, lambda: orlix.key("ctrl+o"))
    assert lines_of(save_as(orlix, "second.dxf")) == [DIAGONAL]


def key_at_the_command_line(orlix, key):
    """Clicks into the command line, presses the key and waits until the
    drawing view has changed."""
    rect, _ = orlix.view()
    orlix.click(*orlix.command_line())
    orlix.wait_idle()
    before = orlix.grab()
    orlix.key(key)
    orlix.wait_change(before, rect, least=20)
    orlix.wait_idle()


def test_ctrl_z_at_the_command_line_undoes_a_line_and_ctrl_y_redoes_it(orlix):
    start_drawing(orlix)
    drawn_after(orlix, lambda: orlix.command("line 0,0 5,5 "))
    key_at_the_command_line(orlix, "ctrl+z")
    assert lines_of(save_as(orlix, "undone.dxf")) == []

    drawn_after(orlix, lambda: orlix.command("line 0,0 5,5 "))
    key_at_the_command_line(orlix, "ctrl+z")
    key_at_the_command_line(orlix, "ctrl+y")
    assert lines_of(save_as(orlix, "redone.dxf")) == [((0.0, 0.0), (5.0, 5.0))]


def test_a_tool_bar_button_s_tip_shows_in_the_status_bar_beside_the_toggles(orlix):
    start_drawing(orlix)
    away_from_view(orlix)
    orlix.wait_idle()
    left, top, right, bottom = orlix.status_bar()
    middle = (left + right) // 2
    before = orlix.grab()
    orlix.move(*orlix.toolbar_button("Standard", "New"))
    # The tip is written into the message area at the left ...
    orlix.wait_change(before, (left, top, middle, bottom), least=30)
    orlix.wait_idle()
    after = orlix.grab()
    # ... and the toggles and the coordinates at the right stay as they were.
    moved = after.differs_from(before, (middle, top, right, bottom))
    assert moved == 0, "%d pixels of the status bar's right half changed" % moved
    # Off the button, the tip goes again.
    away_from_view(orlix)
    orlix.wait_shot(lambda shot: shot.differs_from(before, (left, top, right, bottom)) == 0,
                    "the status bar as it was before the tip")


def icon_colours(shot, centre):
    x, y = centre
    return [colour for _, _, colour in shot.region(x - 10, y - 10, x + 11, y + 11)]


def greyed(colours):
    """Whether an icon is drawn greyed: its ink (what is not the button's
    ground) has no colour of its own."""
    ground = max(set(colours), key=colours.count)
    ink = [c for c in colours if sum(abs(a - b) for a, b in zip(c, ground)) > 60]
    if not ink:
        raise ScenarioError("no icon on the button")
    return all(max(c) - min(c) <= 12 for c in ink)


def test_the_undo_button_is_greyed_until_there_is_something_to_undo(orlix):
    # Nothing typed before the look at a new drawing: a variable set is a
    # step to undo too.
    orlix.start()
    orlix.focus(orlix.main_window)
    away_from_view(orlix)
    orlix.wait_idle()
    undo = orlix.toolbar_button("Standard", "Undo")
    redo = orlix.toolbar_button("Standard", "Redo")
    fresh = orlix.grab()
    assert greyed(icon_colours(fresh, undo)), "Undo is not greyed in a new drawing"
    assert greyed(icon_colours(fresh, redo)), "Redo is not greyed in a new drawing"

    drawn_after(orlix, lambda: orlix.command("line 0,0 5,5 "))
    shot = orlix.wait_shot(lambda s: not greyed(icon_colours(s, undo)), "Undo to be enabled after LINE")
    assert greyed(icon_colours(shot, redo)), "Redo is enabled with nothing undone"

    # Undone: Redo comes on and Undo goes grey again.
    orlix.command("u")
    shot = orlix.wait_shot(lambda s: not greyed(icon_colours(s, redo)), "Redo to be enabled after U")
    assert greyed(icon_colours(shot, undo)), "Undo stays enabled with everything undone"


def test_an_entry_added_to_the_window_menu_shows_there_and_runs_its_command(orlix):
    start_drawing(orlix)
    open_customize(orlix)
    # New Command, then past the key field and Assign to the lists of tool
    # bars and menus: the Window menu, added to.
    orlix.key("Tab")
    new_command(orlix, "Diagonal", DIAGONAL_MACRO)
    orlix.key("Tab", "Tab", "Tab", "Tab", "w", "Tab", "space")
    orlix.wait_idle()
    # From Add to Menu: the menus, Add to Tool Bar, the tool bars, Assign,
    # the key field, the description.
    close_with_ok(orlix, 6)

    # The Window menu comes before Help, the last of the menu bar: from the
    # first, Left twice.
    away_from_view(orlix)
    orlix.wait_idle()
    orlix.click(*orlix.first_menu_point())
    orlix.wait_idle()
    drawn_after(orlix, lambda: orlix.key("Left", "Left", "Up", "Return"))
    assert lines_of(save_as(orlix, "window.dxf")) == [DIAGONAL]
