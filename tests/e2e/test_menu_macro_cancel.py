"""A menu entry chosen while a command waits: its macro's ^C^C cancels the
command that waited and the rest of the macro runs. LINE keeps the segment
already placed, and the Circle entry then draws the circle whose centre and
radius are typed next. Judged by the saved file, read with ezdxf."""

import ezdxf

from test_lisp_drawing import start_live


def test_a_menu_macro_chosen_at_a_prompt_cancels_the_command_and_runs_on(orlix):
    path = orlix.work / "start.dxf"
    doc = ezdxf.new("R2010")
    doc.set_modelspace_vport(height=40, center=(5, 5))
    doc.saveas(path)
    start_live(orlix, path)
    for line in ("LINE", "0,0", "10,0"):
        orlix.command(line)
    orlix.wait_idle()
    orlix.choose_menu("&Draw", "Circle")
    orlix.wait_idle()
    orlix.focus(orlix.main_window)
    for line in ("5,5", "2"):
        orlix.command(line)
    orlix.wait_idle()
    saved = ezdxf.readfile(orlix.save_as("after.dxf")).modelspace()
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved.query("LINE")]
    circles = [(tuple(e.dxf.center)[:2], e.dxf.radius) for e in saved.query("CIRCLE")]
    assert lines == [((0.0, 0.0), (10.0, 0.0))], lines
    assert circles == [((5.0, 5.0), 2.0)], circles
