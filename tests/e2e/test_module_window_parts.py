"""A module reaches parts of the main window: it titles the window, moves
the drawing with the scroll bars, gives the right-click menus entries of its
own (the default menu, the menu of selected lines, the menu of a running
LINE) that run its macros, and makes a tool bar of its own whose button runs
one of the customization's commands. Its entries and tool bar go when it is
unloaded. Drawings are written by ezdxf and the saved ones read back with
it."""

import ezdxf

from test_main_frame import MODULE, asked, start_with_module


def view_centre(orlix):
    (left, top, right, bottom), _ = orlix.view()
    return (left + right) // 2, (top + bottom) // 2


def pick_last_entry(orlix, point, keywords=0):
    """Right-clicks at the point and picks the menu's last entry, where a
    module's entry stands: before the prompt's keywords, which close the menu
    of a running command."""
    menu = orlix.popup_menu(*point)
    orlix.key(*(["Up"] * (keywords + 1)), "Return")
    orlix.wait_gone(menu)
    orlix.wait_idle()


def menu_height(orlix, point):
    menu = orlix.popup_menu(*point)
    _, _, _, height = orlix.geometry(menu)
    orlix.key("Escape")
    orlix.wait_gone(menu)
    return height


def bars(orlix, tag):
    """(zs-scroll) as printed: its result, then the two bars' values."""
    return asked(orlix, tag, "(zs-scroll)").strip("()").split()


def saved(orlix, name):
    path = orlix.save_as(name)
    space = ezdxf.readfile(str(path)).modelspace()
    lines = sorted(((round(e.dxf.start.x, 3), round(e.dxf.start.y, 3)), (round(e.dxf.end.x, 3), round(e.dxf.end.y, 3)))
                   for e in space.query("LINE"))
    circles = sorted((round(e.dxf.center.x, 3), round(e.dxf.center.y, 3), round(e.dxf.radius, 3))
                     for e in space.query("CIRCLE"))
    return lines, circles


def test_a_module_titles_the_main_window_and_scrolls_the_drawing(orlix):
    start_with_module(orlix)
    orlix.command('(princ (zs-title " - Survey of Plot 7"))')
    orlix.wait_title(r" - Survey of Plot 7")

    ok, horizontal, vertical = bars(orlix, "S0")
    assert ok == "1", "the module found no scroll bars"
    # The drawing fills the view's width: the vertical bar has room to move it.
    target = 200 if int(vertical) > 500 else 800
    orlix.wait_idle()
    rect, _ = orlix.view()
    before = orlix.grab()
    assert asked(orlix, "S1", "(zs-set-scroll -1 %d)" % target) == "1"
    # The drawing moves as a drag of the bar would move it.
    orlix.wait_change(before, rect, least=50)
    assert bars(orlix, "S2") == ["1", horizontal, str(target)]
    # A value beyond the bar's range is refused and moves nothing.
    assert asked(orlix, "S3", "(zs-set-scroll 5000 -1)") == "0"
    assert bars(orlix, "S4") == ["1", horizontal, str(target)]


def test_a_modules_right_click_entries_run_their_macros_and_go_with_it(orlix):
    start_with_module(orlix)
    centre = view_centre(orlix)
    plain = menu_height(orlix, centre)

    # The default menu: nothing selected, no command running.
    assert asked(orlix, "M0", '(zs-menu 0 nil "Survey Line" "^C^C_LINE 0,20 20,20 ;")') == "1"
    pick_last_entry(orlix, centre)

    # The menu of selected lines.
    assert asked(orlix, "M1", '(zs-menu 1 "LINE" "Survey Mark" "^C^C_CIRCLE 10,30 2 ")') == "1"
    # Another module's name for the same type would be refused; this one's is changed.
    assert asked(orlix, "M2", '(zs-menu 1 "LINE" "Survey Mark" "^C^C_CIRCLE 10,30 3 ")') == "1"
    orlix.command("""(sssetfirst nil (ssget "X" '((0 . "LINE"))))""")
    orlix.wait_idle()
    pick_last_entry(orlix, centre)

    # The menu of a running LINE, at a prompt with the keywords Undo and Close.
    assert asked(orlix, "M3", '(zs-menu 2 "line" "To Mark" "30,40 ")') == "1"
    orlix.command("LINE")
    orlix.command("0,30")
    orlix.command("20,30")
    orlix.wait_idle()
    pick_last_entry(orlix, centre, keywords=2)
    orlix.key("Return")
    orlix.wait_idle()

    lines, circles = saved(orlix, "marked.dxf")
    assert lines == [((0, 0), (20, 0)), ((0, 10), (20, 10)), ((0, 20), (20, 20)),
                     ((0, 30), (20, 30)), ((20, 30), (30, 40))], lines
    assert circles == [(10, 30, 3)], circles

    # Removing what it never added fails; unloaded, its entries go.
    assert asked(orlix, "M4", '(zs-unmenu 1 "CIRCLE")') == "0"
    assert menu_height(orlix, centre) > plain
    orlix.command('(xunload "%s")' % MODULE)
    orlix.wait_idle()
    assert menu_height(orlix, centre) == plain


def test_a_modules_tool_bar_button_runs_the_command_it_names(orlix):
    start_with_module(orlix)
    # An id no definition has makes no tool bar.
    assert asked(orlix, "T0", '(zs-button "Survey Tools" "ID_NoSuchCommand")') == "0"
    assert asked(orlix, "T1", '(zs-button "Survey Tools" "ID_CIRCLE")') == "1"
    orlix.wait_idle()
    assert asked(orlix, "T2", '(zs-place "Survey Tools" 400 300)') == "1"
    bar = orlix.wait_window(r"^Survey Tools$")
    left, top, width, height = orlix.geometry(bar)
    # The button stands between the bar's handle and its close box.
    orlix.click(left + width // 2, top + height // 2)
    orlix.wait_idle()
    orlix.focus(orlix.main_window)
    orlix.command("40,40")
    orlix.command("5")
    orlix.wait_idle()
    _, circles = saved(orlix, "button.dxf")
    assert circles == [(40, 40, 5)], circles

    orlix.command('(xunload "%s")' % MODULE)
    orlix.wait_no_window(r"^Survey Tools$")
