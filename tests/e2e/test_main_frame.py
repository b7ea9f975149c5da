"""The main window's own parts as commands, keys, modules and other programs
reach them: PROPERTIESCLOSE and PROPERTIES, TOOLMATRIXCLOSE and TOOLMATRIX,
COMMANDLINEHIDE and COMMANDLINE hide and show their palettes; F2 shows and
hides the command text window; a module and an automation client add
palettes of their own, which the window shows, the right-click list of the
palettes and tool bars lists, and which go when they are removed or their
module is unloaded; a command that LISP defined leaves the pick-first
selection as it was. Drawings are written by ezdxf and saved ones read back
with it."""

import ezdxf

from orlix_e2e import start_served
from test_addon import module_folder
from test_addon_files import answer, show
from test_automation_more import E_INVALIDARG
from test_lisp_drawing import start_live
from test_main_window_layout import away, start_drawing

MODULE = "orlix_screen_addon"
TEXT_WINDOW = r"^Command Window$"


def view_edges(orlix):
    away(orlix)
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    return left, top, right, bottom


def wait_view(orlix, predicate, what):
    """Waits until the view's edges (left, top, right, bottom) pass."""
    seen = []

    def check():
        seen[:] = [view_edges(orlix)]
        return predicate(seen[0])
    orlix.wait_for(check, what)
    return seen[0]


def test_the_palette_commands_and_f2_hide_and_show_their_windows(orlix):
    start_drawing(orlix)
    left, top, right, bottom = view_edges(orlix)

    # The properties palette docks at the right: closed, the view widens.
    orlix.command("PROPERTIESCLOSE")
    wait_view(orlix, lambda edges: edges[2] > right + 60, "the view to widen to the right")
    orlix.command("PROPERTIES")
    wait_view(orlix, lambda edges: abs(edges[2] - right) <= 2, "the properties palette to come back")

    # The Tool Matrix docks at the left.
    orlix.command("TOOLMATRIXCLOSE")
    wait_view(orlix, lambda edges: edges[0] < left - 30, "the view to widen to the left")
    orlix.command("TOOLMATRIX")
    wait_view(orlix, lambda edges: abs(edges[0] - left) <= 2, "the Tool Matrix to come back")

    # The command window closes after asking, and the view reaches lower; the
    # line still takes what is typed, and COMMANDLINE brings it back.
    orlix.command("COMMANDLINEHIDE")
    orlix.wait_window(r"^Close Command Window$")
    orlix.key("Return")
    orlix.wait_no_window(r"^Close Command Window$")
    wait_view(orlix, lambda edges: edges[3] > bottom + 30, "the view to reach lower")
    orlix.focus(orlix.main_window)
    orlix.command("COMMANDLINE")
    wait_view(orlix, lambda edges: abs(edges[3] - bottom) <= 2, "the command window to come back")

    # F2 shows the text window and hides it again.
    assert orlix.find_window(TEXT_WINDOW) is None
    orlix.key("F2")
    orlix.wait_window(TEXT_WINDOW)
    orlix.key("F2")
    orlix.wait_no_window(TEXT_WINDOW)


def palette_list(orlix):
    """Right-clicks a tool bar of the main window, the place of the list of
    palettes and tool bars, and answers the list's height; the list is
    closed again."""
    x, y = orlix.toolbar_row_icons()[0]
    menu = orlix.popup_menu(x, y)
    _, _, _, height = orlix.geometry(menu)
    orlix.key("Escape")
    orlix.wait_gone(menu)
    return height


def asked(orlix, tag, expression):
    """Types the expression, printed under the tag, and answers what it
    printed."""
    orlix.command(show(tag, expression))
    orlix.wait_for(lambda: '("%s" ' % tag in orlix.output(), "the answer to " + expression)
    return answer(orlix.output(), tag)


def start_with_module(orlix):
    """Starts on two lines with the test module loaded."""
    folder = module_folder(orlix, MODULE)
    start_live(orlix, two_lines(orlix.work))
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "%s")' % MODULE)
    orlix.wait_idle()


def test_a_modules_palettes_show_are_listed_and_go_when_removed_or_unloaded(orlix):
    start_with_module(orlix)
    listed = palette_list(orlix)

    # A floating palette is a window of its own, under its title.
    orlix.command('(princ (zs-palette "SurveyNotes" "Survey Notes" 0 "Benchmarks checked"))')
    orlix.wait_window(r"^Survey Notes$")
    orlix.focus(orlix.main_window)
    # A docked one shows in the window; both are in the right-click list.
    orlix.command('(princ (zs-palette "LevelsPane" "Levels Pane" 2 "Ground floor"))')
    orlix.wait_idle()
    longer = palette_list(orlix)
    assert longer > listed + 20, "the list did not grow by the two palettes (%d, then %d)" % (listed, longer)

    # Names that are not the module's, and places that are none, are refused.
    for n, call in enumerate(('(zs-palette "PropertyWindow" "Mine" 2 "x")',
                              '(zs-palette "Elsewhere" "Elsewhere" 3 "x")',
                              '(zs-unpalette "CommandWindow")', '(zs-unpalette "NeverAdded")')):
        assert asked(orlix, "R%d" % n, call) == "0", call
    assert orlix.find_window(r"^(Mine|Elsewhere)$") is None

    # Removed by the module: the window goes.
    orlix.command('(princ (zs-unpalette "SurveyNotes"))')
    orlix.wait_no_window(r"^Survey Notes$")
    # Added again, it comes back under the new title; unloading the module
    # takes its palettes away, and the list is as it was.
    orlix.focus(orlix.main_window)
    orlix.command('(princ (zs-palette "SurveyNotes" "Survey Notes 2" 0 "Again"))')
    orlix.wait_window(r"^Survey Notes 2$")
    orlix.focus(orlix.main_window)
    orlix.command('(xunload "%s")' % MODULE)
    orlix.wait_no_window(r"^Survey Notes 2$")
    orlix.wait_idle()
    assert palette_list(orlix) == listed, "the module's palettes stayed in the list"


def test_an_automation_client_adds_and_removes_a_palette(orlix):
    client = start_served(orlix)
    orlix.wait_idle()
    client.call("/Application", "AddPalette", "ClientNotes", "Client Notes", 0, "From another program")
    orlix.wait_window(r"^Client Notes$")
    # The same name again: the same palette, retitled.
    client.call("/Application", "AddPalette", "ClientNotes", "Client Notes Renamed", 0, "Updated")
    orlix.wait_window(r"^Client Notes Renamed$")
    assert orlix.find_window(r"^Client Notes$") is None

    for call in (("AddPalette", "PropertyWindow", "Mine", 2, "x"), ("AddPalette", "Other", "Other", 5, "x"),
                 ("AddPalette", "", "Nameless", 2, "x"), ("RemovePalette", "CommandWindow")):
        name, _ = client.error_of(client.call, "/Application", *call)
        assert name in (E_INVALIDARG, "TRIV_AC_X.Error.E_FAIL"), (call, name)
    client.call("/Application", "RemovePalette", "ClientNotes")
    orlix.wait_no_window(r"^Client Notes Renamed$")
    name, _ = client.error_of(client.call, "/Application", "RemovePalette", "ClientNotes")
    assert name == E_INVALIDARG, name


def two_lines(folder):
    document = ezdxf.new("R2010")
    document.set_modelspace_vport(height=40, center=(10, 10))
    space = document.modelspace()
    space.add_line((0, 0), (20, 0))
    space.add_line((0, 10), (20, 10))
    document.layers.add("KEPT")
    path = folder / "lines.dxf"
    document.saveas(path)
    return path


def test_a_command_lisp_defined_keeps_the_pick_first_selection(orlix):
    drawing = two_lines(orlix.work)
    start_live(orlix, drawing)
    orlix.command('(defun c:tally () (princ "TALLY-RAN") (princ))')
    orlix.command("""(sssetfirst nil (ssget "X" '((0 . "LINE"))))""")
    orlix.wait_idle()
    orlix.command("TALLY")
    orlix.wait_for(lambda: "TALLY-RAN" in orlix.output(), "the LISP command to run")
    orlix.wait_idle()
    # The selection is still there: CHPROP takes it without asking.
    mark = len(orlix.output())
    orlix.command("CHPROP")
    orlix.command("LA")
    orlix.command("KEPT")
    orlix.key("Return")
    orlix.wait_idle()
    assert "Select objects" not in orlix.output()[mark:], "CHPROP asked for objects: the selection went"
    saved = orlix.save_as("kept.dxf")
    layers = sorted(e.dxf.layer for e in ezdxf.readfile(saved).modelspace())
    assert layers == ["KEPT", "KEPT"], layers
