"""The main window as a new user meets it: the Tool Matrix at the left holds
the drawing and editing tools and its buttons draw; the properties palette
docks at the right; Ctrl+0 and the clean-screen commands hide the tool bars
and palettes and bring them back; a tool bar the customization keeps in place,
or one LOCKUI locks, stays where it is when dragged; the Window menu comes
before Help; Undo and Redo are greyed while a command runs; WORKSPACE and the
status bar's workspace list show another workspace's tool bars, and WORKSPACE
keeps the current one under a new name and deletes one; the start-up picture shows while the program
starts, and not with -nologo. Drawings are written by ezdxf and what was
saved is read back with it."""

# CTest COST 330

import re
import time
import xml.etree.ElementTree as ElementTree

import ezdxf

from Xlib import X

from orlix_e2e import START_TIMEOUT, ScenarioError, Screenshot
from test_keys_menus import greyed, icon_colours
from test_addon_files import answer
from test_large_save import make_large


def start_drawing(orlix, *args):
    orlix.start(*args)
    orlix.focus(orlix.main_window)
    orlix.command("filedia 0")
    orlix.wait_idle()


def away(orlix):
    """The cursor over the menu bar's far end, off the view and the palettes."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    orlix.move(left + width - 20, top + 8)


def settled(orlix, rect=None):
    away(orlix)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def saved_types(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(str(path)).modelspace())


def inked(colour, ground):
    return sum(abs(a - b) for a, b in zip(colour, ground)) > 60


def runs(values, gap):
    """Sorted numbers grouped into [first, last] runs whose neighbours lie
    at most `gap` apart."""
    grouped = []
    for value in values:
        if grouped and value - grouped[-1][1] <= gap:
            grouped[-1][1] = value
        else:
            grouped.append([value, value])
    return grouped


def icon_blobs(shot, rect):
    """The centres of the icons in rect, top to bottom and left to right:
    runs of rows with ink at least as high as an icon (a line of text is
    lower), cut into runs of columns."""
    left, top, right, bottom = rect
    colours = [colour for _, _, colour in shot.region(left, top, right, bottom, step=3)]
    ground = max(set(colours), key=colours.count)

    def ink(x, y):
        return inked(shot.pixel(x, y), ground)

    centres = []
    rows = [y for y in range(top, bottom) if any(ink(x, y) for x in range(left, right))]
    for first, last in runs(rows, 1):
        if not 13 <= last - first <= 30:
            continue
        columns = [x for x in range(left, right) if any(ink(x, y) for y in range(first, last + 1))]
        centres += [((a + b) // 2, (first + last) // 2) for a, b in runs(columns, 3) if 8 <= b - a <= 30]
    return centres


def left_dock(orlix):
    (view_left, top, _, bottom), _ = orlix.view()
    left, _, _, _ = orlix.geometry(orlix.main_window)
    return (left + 2, top - 40, view_left - 4, bottom)


# ---- the Tool Matrix -----------------------------------------------------------------------------

def matrix_buttons(orlix):
    """The Tool Matrix's buttons in the dock left of the drawing view, in the
    order the shipped customization lists them: the Draw tool bar's (Line,
    Polyline, Circle, Arc, Text), then the Modify tool bar's (Erase, Copy,
    Move)."""
    rect = left_dock(orlix)
    if rect[2] - rect[0] < 30:
        raise ScenarioError("nothing docked left of the drawing view")
    return icon_blobs(settled(orlix, rect), rect)


def test_the_tool_matrix_holds_the_drawing_tools_and_its_buttons_draw(orlix):
    start_drawing(orlix)
    buttons = matrix_buttons(orlix)
    assert len(buttons) >= 8, "the Tool Matrix shows %d buttons, not the drawing and editing tools" % len(buttons)
    line, _, circle = buttons[0], buttons[1], buttons[2]

    # Its Line button starts LINE: two points and Enter draw a line.
    orlix.click(*line)
    orlix.wait_idle()
    orlix.command("0,0")
    orlix.command("40,30")
    orlix.key("Return")
    orlix.wait_idle()
    # Its Circle button: a centre and a radius.
    orlix.click(*circle)
    orlix.wait_idle()
    orlix.command("10,10")
    orlix.command("5")
    orlix.wait_idle()
    assert saved_types(orlix.save_as("matrix.dxf")) == ["CIRCLE", "LINE"]


# ---- the properties palette ------------------------------------------------------------------------

def test_the_properties_palette_docks_right_of_the_view_beside_the_tool_matrix(orlix):
    drawing = orlix.work / "one.dxf"
    doc = ezdxf.new("R2000")
    doc.modelspace().add_circle((0, 0), 5, dxfattribs={"color": 1})
    doc.set_modelspace_vport(height=30, center=(0, 0))
    doc.saveas(str(drawing))
    start_drawing(orlix, drawing)
    (view_left, top, view_right, bottom), _ = orlix.view()
    left, _, width, _ = orlix.geometry(orlix.main_window)
    # Both docks are open at once: the Tool Matrix left, the palette right.
    assert view_left - left > 30, "nothing docked left of the view"
    assert left + width - view_right > 150, "no palette docked right of the view"
    rect = (view_right + 4, top, left + width - 2, bottom)
    before = settled(orlix, rect)
    # Ctrl+1 puts the palette right of the view away, and brings it back.
    orlix.key("ctrl+1")
    orlix.wait_change(before, rect, least=200)
    (_, _, wider, _), _ = orlix.view()
    assert wider > view_right + 100, "the view did not take the palette's place"
    orlix.key("ctrl+1")
    orlix.wait_for(lambda: orlix.view()[0][2] < wider - 100, "the palette to come back right of the view")


# ---- clean screen ----------------------------------------------------------------------------------

def test_ctrl_0_and_the_clean_screen_commands_hide_the_bars_and_palettes_and_bring_them_back(orlix):
    start_drawing(orlix)
    settled(orlix)
    normal, _ = orlix.view()
    for on, off in ((lambda: orlix.key("ctrl+0"), lambda: orlix.key("ctrl+0")),
                    (lambda: orlix.command("cleanscreenon"), lambda: orlix.command("cleanscreenoff"))):
        on()
        # The view takes the tool bars' rows and both docks; the command line stays.
        orlix.wait_for(lambda: orlix.view()[0][1] < normal[1] - 20 and orlix.view()[0][0] < normal[0] - 20
                       and orlix.view()[0][2] > normal[2] + 100, "the view to take the whole window")
        settled(orlix)
        orlix.command_line()
        off()
        orlix.wait_for(lambda: orlix.view()[0] == normal, "the tool bars and palettes to come back")
    # Still a working command line: a line drawn and saved.
    orlix.command("line 0,0 10,10 ")
    orlix.wait_idle()
    assert saved_types(orlix.save_as("clean.dxf")) == ["LINE"]


# ---- tool bars kept in place -------------------------------------------------------------------------

def user_customization(orlix):
    """The customization file the program keeps in the user's home."""
    found = [p for p in orlix.home.rglob("*.xml") if p.name == "orlix.xml"]
    if not found:
        raise ScenarioError("no customization file in the user's home")
    return found[0]


def drag_standard_bar(orlix):
    """Drags the Standard tool bar by its grip (left of its first button)
    into the drawing view; returns the top row's buttons before and after."""
    before = orlix.toolbar_row_icons()
    if not before:
        raise ScenarioError("no tool bar buttons in the top row")
    x, y = before[0]
    (left, top, right, bottom), _ = orlix.view()
    orlix.drag((x - 16, y), ((left + right) // 2, (top + bottom) // 2))
    settled(orlix)
    return before, orlix.toolbar_row_icons()


def test_a_tool_bar_the_customization_keeps_in_place_stays_where_it_is_after_a_drag(orlix):
    start_drawing(orlix)
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    path = user_customization(orlix)
    tree = ElementTree.parse(path)
    for bar in tree.getroot().iter("toolbar"):
        if bar.get("UID") == "ID_TbStandard":
            bar.set("movable", "false")
    tree.write(path, encoding="UTF-8", xml_declaration=True)

    start_drawing(orlix)
    before, after = drag_standard_bar(orlix)
    assert after == before, "the Standard tool bar moved though it is kept in place"


def test_lockui_holds_the_docked_tool_bars_and_lets_them_go_again(orlix):
    start_drawing(orlix)
    orlix.command("lockui 1")
    orlix.wait_idle()
    before, after = drag_standard_bar(orlix)
    assert after == before, "a docked tool bar moved with LOCKUI 1"
    orlix.command("lockui 0")
    orlix.wait_idle()
    before, after = drag_standard_bar(orlix)
    assert after != before, "the Standard tool bar did not leave its row once LOCKUI was 0"


def test_a_floating_tool_bar_dropped_on_the_tool_matrix_joins_it_unless_lockui_holds_the_docked_bars(orlix):
    start_drawing(orlix)
    buttons = len(matrix_buttons(orlix))
    drag_standard_bar(orlix)
    bar = orlix.wait_window(r"^Standard$")

    def drag_onto_the_tool_matrix():
        left, top, _, height = orlix.geometry(bar)
        dock = left_dock(orlix)
        # By the floating bar's grip, at its left end.
        orlix.drag((left + 4, top + height // 2), ((dock[0] + dock[2]) // 2, (dock[1] + dock[3]) // 2))
        settled(orlix)

    orlix.command("lockui 1")
    orlix.wait_idle()
    drag_onto_the_tool_matrix()
    assert orlix.find_window(r"^Standard$") is not None, "the tool bar joined the Tool Matrix with LOCKUI 1"
    orlix.command("lockui 0")
    orlix.wait_idle()
    drag_onto_the_tool_matrix()
    orlix.wait_no_window(r"^Standard$")
    assert len(matrix_buttons(orlix)) > buttons, "the Tool Matrix shows no more buttons than before"


# ---- menus ---------------------------------------------------------------------------------------

def test_the_window_menu_comes_before_help(orlix):
    drawing = orlix.work / "closing.dxf"
    ezdxf.new("R2000").saveas(str(drawing))
    start_drawing(orlix, drawing)
    orlix.wait_title(r"closing\.dxf")
    # From the first menu, Left goes round to the last (Help) and once more
    # to the one before it: the Window menu, whose first entry closes the drawing.
    away(orlix)
    orlix.wait_idle()
    orlix.click(*orlix.first_menu_point())
    orlix.wait_idle()
    orlix.key("Left", "Left", "Home", "Return")
    orlix.wait_for(lambda: "closing.dxf" not in orlix.title(orlix.main_window),
                   "Close of the Window menu to close the drawing")


def test_undo_and_redo_are_greyed_while_a_command_runs(orlix):
    start_drawing(orlix)
    away(orlix)
    orlix.command("line 0,0 5,5 ")
    undo = orlix.toolbar_button("Standard", "Undo")
    orlix.wait_shot(lambda s: not greyed(icon_colours(s, undo)), "Undo to be enabled after LINE")
    orlix.command("u")
    redo = orlix.toolbar_button("Standard", "Redo")
    orlix.wait_shot(lambda s: not greyed(icon_colours(s, redo)), "Redo to be enabled after U")
    orlix.command("redo")
    orlix.wait_shot(lambda s: not greyed(icon_colours(s, undo)), "Undo to be enabled after REDO")

    # A command waiting for its first point: neither may be used.
    orlix.command("circle")
    shot = orlix.wait_shot(lambda s: greyed(icon_colours(s, undo)), "Undo to be greyed while CIRCLE runs")
    assert greyed(icon_colours(shot, redo))
    orlix.key("Escape")
    orlix.wait_shot(lambda s: not greyed(icon_colours(s, undo)), "Undo to come back when CIRCLE ends")


# ---- workspaces ------------------------------------------------------------------------------------

def add_plain_workspace(orlix):
    """Runs the program once for its workspace file, then puts beside it a
    workspace of its own, "Plain Properties": the Properties tool bar
    alone, no Standard, Draw or Modify. Returns the workspace folder."""
    start_drawing(orlix)
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    found = [p for p in orlix.home.rglob("*.xml") if "Classic Default" in p.read_text(errors="replace")
             and "<workspace" in p.read_text(errors="replace")]
    if not found:
        raise ScenarioError("no workspace file in the user's home")
    text = found[0].read_text()
    text = text.replace("Classic Default", "Plain Properties")
    text = re.sub(r'\s*<toolbar [^>]*uid="ID_Tb(Standard|Draw|Modify)"/>', "", text)
    (found[0].parent / "plain.xml").write_text(text)
    return found[0].parent


def test_workspace_shows_another_workspaces_tool_bars_and_back(orlix):
    add_plain_workspace(orlix)
    start_drawing(orlix)
    classic = orlix.toolbar_row_icons()
    assert classic, "no Standard tool bar at the start"
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.command("Plain Properties")
    orlix.wait_for(lambda: orlix.toolbar_row_icons() != classic, "the Standard tool bar to go with the workspace")
    # The Tool Matrix shows no tool bar of that workspace either.
    assert not matrix_buttons(orlix), "the Tool Matrix still shows tool bars the workspace does not list"
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.command("Classic Default")
    orlix.wait_for(lambda: orlix.toolbar_row_icons() == classic, "the Standard tool bar to come back")
    assert len(matrix_buttons(orlix)) >= 8, "the Tool Matrix did not come back with the workspace"


def workspace_switcher(orlix):
    """The status bar's workspace control: the last run of ink at the status
    bar's right end, past the size grip."""
    left, top, right, bottom = orlix.status_bar()
    shot = settled(orlix, (left, top, right, bottom))
    middle = (top + bottom) // 2
    ground = shot.pixel(right - 60, top + 2)
    columns = [x for x in range(left, right - 20)
               if any(inked(shot.pixel(x, y), ground) for y in range(middle - 5, middle + 6))]
    if not columns:
        raise ScenarioError("nothing on the status bar")
    last = runs(columns, 6)[-1]
    return (last[0] + last[1]) // 2, middle


def choose_workspace(orlix, position):
    """Opens the status bar's workspace list with a click and chooses the
    entry at the position (0 for the first), with the keys."""
    menu = orlix.popup_menu(*workspace_switcher(orlix), button=1)
    orlix.key(*(["Down"] * (position + 1)), "Return")
    orlix.wait_gone(menu)


def test_the_status_bars_workspace_list_switches_and_a_saved_workspace_stays(orlix):
    folder = add_plain_workspace(orlix)
    start_drawing(orlix)
    classic = orlix.toolbar_row_icons()
    assert classic, "no Standard tool bar at the start"
    # Classic Default, Plain Properties: chosen from the status bar.
    choose_workspace(orlix, 1)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() != classic, "the Standard tool bar to go with the workspace")
    assert not matrix_buttons(orlix), "the Tool Matrix still shows tool bars the workspace does not list"

    # Kept under a new name: its own file, with Plain Properties' tool bars.
    orlix.command("workspace")
    orlix.command("saveas")
    orlix.command("Zed Space")
    saved = folder / "Zed Space.xml"
    orlix.wait_file(saved)
    text = saved.read_text()
    assert 'workspace_name="Zed Space"' in text
    assert 'uid="ID_TbProperties"' in text and 'uid="ID_TbStandard"' not in text
    # A second workspace of that name is refused and writes nothing.
    orlix.command("workspace")
    orlix.command("saveas")
    orlix.command("zed space")
    orlix.wait_idle()
    assert [p.name for p in folder.glob("*.xml") if "Zed" in p.read_text()] == ["Zed Space.xml"]

    choose_workspace(orlix, 0)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() == classic, "the Standard tool bar to come back")
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0

    # After a restart the new workspace is listed third and shows its tool bars.
    start_drawing(orlix)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() == classic, "the Standard tool bar at the restart")
    choose_workspace(orlix, 2)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() != classic, "Zed Space's tool bars")
    # The current workspace is not deleted; another one is, with its file.
    orlix.command("workspace")
    orlix.command("delete")
    orlix.command("Zed Space")
    orlix.wait_idle()
    assert saved.exists(), "the current workspace's file was deleted"
    choose_workspace(orlix, 0)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() == classic, "the Standard tool bar to come back")
    orlix.command("workspace")
    orlix.command("delete")
    orlix.command("Zed Space")
    orlix.wait_for(lambda: not saved.exists(), "the deleted workspace's file to go")


# ---- the start-up picture ------------------------------------------------------------------------

AMBER = (245, 170, 30)


def window_shows_amber(window):
    """Whether the window's own pixels hold the start-up picture's amber
    stroke (read from the window alone: it may show for a moment only)."""
    try:
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    except Exception:
        return False
    shot = Screenshot(image.data, geometry.width, geometry.height)
    return any(sum(abs(a - b) for a, b in zip(colour, AMBER)) < 40
               for _, _, colour in shot.region(0, 0, geometry.width, geometry.height, step=2))


def watch_start(orlix, *args):
    """Starts orlix and watches its windows until the main window shows;
    returns whether a start-up picture ("Starting") showed on the screen
    meanwhile with the picture's amber stroke in it."""
    orlix.start(*args, wait_for_window=False)
    seen = False
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if not orlix.running():
            raise ScenarioError("orlix ended during its start")
        splash = None if seen else orlix.find_window(r"^Starting$")
        if splash is not None:
            seen = window_shows_amber(splash)
            continue
        if orlix.find_window(r"Orlix") is not None:
            break
        time.sleep(0.01)
    orlix.main_window = orlix.wait_window(r"Orlix", timeout=START_TIMEOUT)
    return seen


def test_the_start_up_picture_shows_while_a_large_drawing_starts_and_not_with_nologo(orlix):
    drawing = orlix.work / "large-start.dxf"
    make_large(drawing, 180000)
    assert drawing.stat().st_size > 30 << 20
    assert watch_start(orlix, drawing), "no start-up picture while the program started"
    orlix.wait_title(r"large-start\.dxf", timeout=120)
    orlix.command("_QUIT")
    assert orlix.wait_exit(timeout=120) == 0

    assert not watch_start(orlix, "-nologo", drawing), "the start-up picture showed with -nologo"
    orlix.wait_title(r"large-start\.dxf", timeout=120)


# ---- menu commands from LISP -------------------------------------------------------------------------

def test_menucmd_marks_an_entry_of_the_menu_bar_and_reads_the_marks_back(orlix):
    # The second menu's first entry (Edit, Undo) greyed and read back, then
    # let go and read again; a DIESEL text; a group there is not.
    asked = ('(menucmd "P2.1=~") (menucmd "P2.1=?") (menucmd "P2.1=") (menucmd "P2.1=?") '
             '(menucmd "M=$(+,1,2)") (menucmd "GNoSuchGroup.ID_UNDO=?")')
    script = orlix.work / "marks.scr"
    script.write_text('(prin1 (list "MARKS" %s))\n(prin1 (strcat "SCRIPT" "-END"))\n' % asked)
    orlix.start("-b", script)
    orlix.wait_for(lambda: "SCRIPT-END" in orlix.output(), "the script to reach its end")
    assert answer(orlix.output(), "MARKS") == 'nil "~" nil "" "3" nil'


def test_lockui_holds_a_docked_palette_and_lets_it_go_again(orlix):
    start_drawing(orlix)
    settled(orlix)
    docked, _ = orlix.view()

    def drag_the_properties_palette():
        # By its title, just right of the view and level with its top, into the view.
        (left, top, right, bottom), _ = orlix.view()
        orlix.drag((right + 70, top + 9), ((left + right) // 2, (top + bottom) // 2))
        settled(orlix)

    orlix.command("lockui 2")
    orlix.wait_idle()
    drag_the_properties_palette()
    assert orlix.view()[0] == docked, "a docked palette moved with LOCKUI 2"
    orlix.command("lockui 0")
    orlix.wait_idle()
    drag_the_properties_palette()
    orlix.wait_for(lambda: orlix.view()[0][2] > docked[2] + 100, "the palette to leave its dock once LOCKUI was 0")


def test_a_batch_run_shows_no_start_up_picture(orlix):
    script = orlix.work / "quit.scr"
    script.write_text("_QUIT\n")
    orlix.start("-b", script, wait_for_window=False)
    deadline = time.monotonic() + START_TIMEOUT
    while orlix.running() and time.monotonic() < deadline:
        assert orlix.find_window(r"^Starting$") is None, "a batch run showed the start-up picture"
        time.sleep(0.01)
    assert orlix.wait_exit() == 0
