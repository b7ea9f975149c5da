"""Up at an angle prompt recalls the angle given last as it is typed, in the
drawing's angle units: a second text gets the first one's 30 degrees, not
0.52. A LISP program's angle request keeps the history of angles too: Up at
(getangle) recalls the angle, not the LISP line typed before. Typed at the
command line of the running program; judged by the saved drawing (ezdxf)
and what LISP prints."""

import ezdxf

from test_addon_files import answer
from test_lisp_drawing import start_live


def test_up_at_an_angle_prompt_recalls_the_last_angle_in_the_drawings_units(orlix):
    drawing = orlix.work / "angles.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    for typed in ("text", "0,0", "2.5", "30", "A"):
        orlix.command(typed)
    orlix.wait_idle()
    orlix.command("text")
    orlix.command("10,0")
    orlix.key("Return")
    orlix.wait_idle()
    # At the rotation prompt: Up, then Enter takes what it recalled.
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.command("B")
    orlix.wait_idle()
    # A LISP angle request: Up recalls the same angle.
    orlix.command('(setq a (getangle "Angle: "))')
    orlix.wait_idle()
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command('(prin1 (list "ANGLE" (fix (+ 0.5 (* a 10000)))))')
    orlix.wait_for(lambda: '("ANGLE" ' in orlix.output(), "the angle LISP was given")
    assert answer(orlix.output(), "ANGLE").strip() == "5236", orlix.output()[-2000:]
    saved = orlix.save_as("angles-saved.dxf")
    rotations = sorted((t.dxf.text, round(t.dxf.rotation, 6))
                       for t in ezdxf.readfile(saved).modelspace().query("TEXT"))
    assert rotations == [("A", 30.0), ("B", 30.0)], rotations
