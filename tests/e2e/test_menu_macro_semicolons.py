"""A menu macro that separates its answers with semicolons, as hand-written
customization files do: its Circle entry `^C^C_CIRCLE;3,4;7;` draws the
circle it names, as the same macro written with spaces does, and nothing is
taken for an unknown command. Judged by the saved file, read with ezdxf, and
the command line's output."""

import ezdxf
import pytest

from test_lisp_drawing import start_live
from test_user_files import first_start, quit_program


@pytest.mark.parametrize("macro", ["^C^C_CIRCLE;3,4;7;", "^C^C_CIRCLE 3,4 7 "], ids=["semicolons", "spaces"])
def test_a_menu_macro_with_semicolons_answers_the_prompts_of_its_command(orlix, macro):
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    shipped = 'command="^C^C_CIRCLE"'
    assert text.count(shipped) == 1, "the Circle entry's macro changed"
    ui.write_text(text.replace(shipped, 'command="%s"' % macro))

    path = orlix.work / "start.dxf"
    doc = ezdxf.new("R2010")
    doc.set_modelspace_vport(height=40, center=(5, 5))
    doc.saveas(path)
    start_live(orlix, path)
    orlix.choose_menu("&Draw", "Circle")
    orlix.wait_idle()
    saved = ezdxf.readfile(orlix.save_as("after.dxf")).modelspace()
    circles = [(tuple(e.dxf.center)[:2], e.dxf.radius) for e in saved.query("CIRCLE")]
    assert circles == [((3.0, 4.0), 7.0)], circles
    assert "Unrecognized command" not in orlix.output(), orlix.output()
    quit_program(orlix)
