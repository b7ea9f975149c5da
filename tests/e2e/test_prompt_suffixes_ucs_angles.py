"""A prompt whose words end in a remark in parentheses shows the remark as
the prompt's suffix, after a number's default where there is one; and a
rotation typed in a drawing whose current coordinate system is turned is
measured from that system's x axis. Judged by the command window's text
echoed by a batch run and by the drawing it saved (ezdxf)."""

import math
import re

import ezdxf

BATCH_BOUND = 120


def run(orlix, drawing, lines):
    script = orlix.work / "asked.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def drawing_with_ucs(orlix, degrees):
    """A drawing whose current coordinate system is turned by the angle
    about the world's z axis (as another program saved it)."""
    doc = ezdxf.new("R2010")
    turn = math.radians(degrees)
    doc.header["$UCSORG"] = (0, 0, 0)
    doc.header["$UCSXDIR"] = (math.cos(turn), math.sin(turn), 0)
    doc.header["$UCSYDIR"] = (-math.sin(turn), math.cos(turn), 0)
    path = orlix.work / "turned.dxf"
    doc.saveas(path)
    return path


def test_a_remark_in_parentheses_is_shown_as_the_prompts_suffix(orlix):
    drawing = orlix.work / "plain.dxf"
    ezdxf.new("R2010").saveas(drawing)
    saved = orlix.work / "coloured.dxf"
    out = run(orlix, drawing, ["-layer", "c", "1", "0", "",
                               "-draftingoptions", "2", "", "",
                               "_SAVEAS", str(saved)])
    # Without a default: the words and the remark, closed as every prompt.
    assert "Enter color name or number (1-255)\u00bb 1" in out, out[-2000:]
    assert "(1-255):" not in out, out[-2000:]
    # A number's default stands above the words and the remark.
    assert re.search(r"Default: [01]\nPolar tracking \(1 on, 0 off\)\u00bb", out), out[-2000:]
    assert "(1 on, 0 off) <" not in out, out[-2000:]
    # The answers did what they said.
    assert ezdxf.readfile(saved).layers.get("0").color == 1


def test_a_rotation_typed_in_a_turned_coordinate_system_is_measured_from_its_x_axis(orlix):
    drawing = drawing_with_ucs(orlix, 30)
    saved = orlix.work / "texts.dxf"
    # Typed 0, typed 90, and Enter (the default, shown as 0 there).
    out = run(orlix, drawing, ["text", "0,0", "1", "0", "A",
                               "text", "5,5", "1", "90", "B",
                               "text", "9,9", "1", "", "C",
                               "_SAVEAS", str(saved)])
    assert "Default: 0\nSpecify rotation angle of text\u00bb" in out, out[-2000:]
    rotations = {t.dxf.text: round(t.dxf.rotation, 6) % 360
                 for t in ezdxf.readfile(saved).modelspace().query("TEXT")}
    assert rotations == {"A": 30.0, "B": 120.0, "C": 30.0}, rotations
