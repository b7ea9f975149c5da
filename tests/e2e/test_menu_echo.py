"""With MENUECHO's bit 8 set, a menu macro's DIESEL expression is shown on
the command line as it goes in and as it comes out: holding Shift+L at a
point prompt runs the ortho override key's macro, whose expression and
result appear under "$M= input:" and "$M= output:". Judged by the command
line's output."""

import ezdxf

from test_lisp_drawing import start_live

MACRO = "$(if,$(=,$(getvar,orthomode),0),'_ORTHOMODE 1 ,'_ORTHOMODE 0 )"


def test_menuecho_8_shows_a_macros_diesel_input_and_output(orlix):
    path = orlix.work / "echo.dxf"
    ezdxf.new("R2010").saveas(path)
    start_live(orlix, path)
    orlix.command("MENUECHO")
    orlix.command("8")
    orlix.command("LINE")
    orlix.wait_idle()
    # The first point clicked: the view has the keyboard, where a held
    # capital's Shift is an override key.
    (left, top, right, bottom), _ = orlix.view()
    orlix.click((left + right) // 3, (top + bottom) // 2)
    orlix.wait_idle()
    orlix.keydown("shift", "l")
    try:
        orlix.wait_for(lambda: "$M= output:" in orlix.output(), "the macro's DIESEL output on the command line")
    finally:
        orlix.keyup("l", "shift")
    # Letting go runs the key's other macro: its echo follows.
    orlix.wait_for(lambda: orlix.output().count("$M= output:") >= 2, "the echo of the key's release")
    orlix.key("Escape")
    out = orlix.output()
    lines = [line.strip() for line in out.splitlines()]
    first = lines.index("$M= input:")
    assert lines[first + 1] == MACRO, lines[first:first + 4]
    assert lines.count("$M= input:") == 2, out[-2000:]
    # The result as the macro runs it, on a line of its own: what the macro
    # runs next (the command's echo) starts the next line.
    traced = [line for line in lines if line.startswith("$M= output:")]
    assert traced == ["$M= output:'_ORTHOMODE 1", "$M= output:'_ORTHOMODE 0"], out[-2000:]
