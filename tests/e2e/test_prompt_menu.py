"""The right-click menu of a prompt answers it as the user would by typing:
a keyword picked from it, or a value from its "Recent Input", goes onto the
command line and is entered. What the user had typed before gives way to the
pick instead of running into it. At a keyword prompt "Recent Input" offers
only the keywords that prompt takes, by its own names. Judged by the
circles and colours the saved drawing holds."""

import ezdxf


def view_centre(orlix):
    (left, top, right, bottom), _ = orlix.view()
    return (left + right) // 2, (top + bottom) // 2


def pick_from_prompt_menu(orlix, *keys):
    """Right-clicks in the view and picks the entry the keys lead to."""
    menu = orlix.popup_menu(*view_centre(orlix))
    orlix.key(*keys)
    orlix.wait_gone(menu)
    orlix.wait_idle()


def circles_of(path):
    return sorted((round(c.dxf.center.x, 6), round(c.dxf.radius, 6))
                  for c in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def test_a_keyword_or_recent_value_picked_from_the_menu_answers_the_prompt_in_place_of_typed_text(orlix):
    orlix.start()
    orlix.command("circle")
    orlix.command("0,0")
    orlix.command("3")
    orlix.wait_idle()
    # The menu: Enter, Cancel, Recent Input, then Pan, Zoom and the prompt's
    # keyword "Diameter" last.
    cases = [
        # (centre, typed before the menu, keys in the menu, typed after)
        (20, "7", ("Down", "Down", "Down", "Right", "Return"), None),
        (40, "1", ("Up", "Return"), "10"),
        (60, "", ("Up", "Return"), "4"),
        # With the command window put away the line still takes the pick.
        (80, "1", ("Up", "Return"), "6"),
    ]
    for x, typed, keys, after in cases:
        if x == 80:
            orlix.command("COMMANDLINEHIDE")
            orlix.wait_window(r"^Close Command Window$")
            orlix.key("Return")
            orlix.wait_no_window(r"^Close Command Window$")
            orlix.focus(orlix.main_window)
            orlix.wait_idle()
        orlix.command("circle")
        orlix.command("%d,0" % x)
        orlix.wait_idle()
        if typed:
            orlix.type(typed)
            orlix.wait_idle()
        pick_from_prompt_menu(orlix, *keys)
        if after:
            orlix.command(after)
            orlix.wait_idle()
    saved = orlix.save_as("answered.dxf")
    # The recent radius 3 replaced the typed 7; "Diameter" replaced the typed
    # 1 (not "1Diameter"), so 10 was a diameter; picked on an empty line it
    # worked the same.
    assert circles_of(saved) == [(0.0, 3.0), (20.0, 3.0), (40.0, 5.0), (60.0, 2.0), (80.0, 3.0)], circles_of(saved)


def test_enter_from_the_menu_takes_the_typed_value_off_the_command_line(orlix):
    """A radius typed and entered from the menu's Enter draws the circle and
    leaves the command line empty, as Enter on the keyboard does: the next
    command typed is not run into the value."""
    orlix.start()
    orlix.command("circle")
    orlix.command("0,0")
    orlix.wait_idle()
    orlix.type("3")
    orlix.wait_idle()
    # Enter is the menu's first entry.
    pick_from_prompt_menu(orlix, "Down", "Return")
    orlix.command("circle")
    orlix.command("20,0")
    orlix.command("2")
    orlix.wait_idle()
    saved = orlix.save_as("entered.dxf")
    assert circles_of(saved) == [(0.0, 3.0), (20.0, 2.0)], circles_of(saved)


def test_recent_input_at_a_keyword_prompt_offers_only_that_prompts_keywords(orlix):
    """A keyword another prompt took (LISP's Gamma) is newer than CHPROP's
    Color: at CHPROP's property prompt the menu's recent input is Color."""
    drawing = orlix.work / "keywords.dxf"
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((0, 0), 3)
    doc.saveas(drawing)
    orlix.start(drawing)
    orlix.focus(orlix.main_window)
    for typed in ("CHPROP", "ALL", "", "_C", "1", ""):
        orlix.command(typed)
    orlix.wait_idle()
    orlix.command('(initget "Gamma Delta")(getkword "Pick [Gamma/Delta]: ")')
    orlix.wait_idle()
    orlix.command("Gamma")
    orlix.wait_idle()
    for typed in ("CHPROP", "ALL", ""):
        orlix.command(typed)
    orlix.wait_idle()
    # The menu: Enter, Cancel, Recent Input (its newest entry first).
    pick_from_prompt_menu(orlix, "Down", "Down", "Down", "Right", "Return")
    orlix.command("5")
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("keywords-saved.dxf")
    assert [c.dxf.color for c in ezdxf.readfile(str(saved)).modelspace().query("CIRCLE")] == [5]
