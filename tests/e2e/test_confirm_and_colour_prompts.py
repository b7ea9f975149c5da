"""Questions answered Yes or No ask to confirm them ("Confirm: ...", then
"Specify Yes or No"), and the commands that ask a colour (CHPROP, -LAYER)
ask it through the drawing's colour request: a colour name or number, the
default on Enter, a colour that is none refused and asked again. A script
runs in a batch on a drawing another program wrote; the command line's
output and the saved drawing (ezdxf) judge it."""

import ezdxf

from test_addon import run_script


def test_a_yes_or_no_question_asks_to_confirm_and_colours_are_asked_by_name_or_number(orlix):
    drawing = orlix.work / "other.dxf"
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((0, 0), 2)
    doc.modelspace().add_line((0, 0), (5, 5))
    doc.saveas(drawing)
    saved = orlix.work / "coloured.dxf"
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        # Back with no mark: the question to confirm; No keeps everything.
        "_LINE", "20,20", "30,20", "",
        "_UNDO", "_B", "_N",
        # The circle drawn by another program: blue, after a colour refused.
        """(setq c (ssget "X" '((0 . "CIRCLE"))))""",
        "_CHPROP", "!c", "", "_C", "300", "blue", "",
        # The line: Enter keeps the default, by layer.
        """(setq l (ssget "X" '((0 . "LINE") (8 . "0"))))""",
        "_CHPROP", "!l", "", "_C", "", "",
        # Layer 0 green by name.
        "_-LAYER", "_C", "green", "0", "",
        "_SAVEAS", str(saved),
    ])
    assert "Confirm: This will undo everything. OK?" in out, out[-3000:]
    assert "Specify Yes or No" in out, out[-3000:]
    assert "Invalid color." in out, out[-3000:]
    doc = ezdxf.readfile(saved)
    assert [c.dxf.color for c in doc.modelspace().query("CIRCLE")] == [5]
    # Answered No: the line drawn in the script stays.
    lines = sorted((tuple(l.dxf.start)[:2], l.dxf.color) for l in doc.modelspace().query("LINE"))
    assert lines == [((0, 0), 256), ((20, 20), 256)], lines
    assert doc.layers.get("0").color == 3
