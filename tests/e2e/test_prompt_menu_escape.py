"""Escape on the right-click menu of a prompt closes the menu and nothing
else: the command goes on waiting at its prompt and takes the value typed
next. Judged by the circle the saved drawing holds and by the command
line's text (no cancel)."""

import ezdxf

from test_prompt_menu import view_centre


def test_escape_closes_the_prompts_menu_and_the_command_goes_on(orlix):
    orlix.start()
    orlix.command("circle")
    orlix.command("5,0")
    orlix.wait_idle()
    menu = orlix.popup_menu(*view_centre(orlix))
    orlix.key("Escape")
    orlix.wait_gone(menu)
    orlix.wait_idle()
    orlix.command("3")
    orlix.wait_idle()
    assert "Cancel" not in orlix.output(), orlix.output()[-1500:]
    saved = orlix.save_as("escaped.dxf")
    circles = [(round(c.dxf.center.x, 6), round(c.dxf.radius, 6))
               for c in ezdxf.readfile(str(saved)).modelspace().query("CIRCLE")]
    assert circles == [(5.0, 3.0)], circles
