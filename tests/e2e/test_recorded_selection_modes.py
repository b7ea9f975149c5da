"""A selection made while the action recorder records keeps the way its
objects were picked: Remove typed by its short name or by its own name, and
Add, are played back in their places, so that the macro played on a fresh
copy of the drawing erases the same objects. Judged by the lines left in the
drawing saved after the play (ezdxf)."""

import ezdxf

from test_lisp_drawing import start_live


def lines_left(path):
    return sorted(l.dxf.start.y for l in ezdxf.readfile(path).modelspace().query("LINE"))


def test_remove_and_add_typed_at_select_objects_play_back_in_their_places(orlix):
    doc = ezdxf.new("R2000")
    for y in (0, 5, 10, 15):
        doc.modelspace().add_line((0, y), (10, y))
    doc.set_modelspace_vport(height=40, center=(5, 7))
    drawing = orlix.work / "four.dxf"
    doc.saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ACTRECORD")
    orlix.wait_idle()
    # All four, the lines at 0 and 5 taken out ("R", then a pick each), the
    # one at 5 put back ("_ADD"), then taken out again under "_REMOVE".
    answers = ["ERASE", "ALL", "R", "5,0", "5,5", "_ADD", "5,5", "_REMOVE", "5,15", ""]
    for answer in answers:
        if answer:
            orlix.command(answer)
        else:
            orlix.key("Return")
        orlix.wait_idle()
    orlix.command("ACTSTOP")
    orlix.command("ERASEMOST")
    orlix.wait_for(lambda: "Action macro ERASEMOST was saved." in orlix.output(), "the macro to be saved")
    recorded = orlix.save_as("recorded.dxf")
    assert lines_left(recorded) == [0.0, 15.0], lines_left(recorded)
    # A fresh copy of the drawing, and the macro played on it.
    orlix.command("_OPEN")
    orlix.command(str(drawing))
    orlix.wait_idle()
    orlix.command("ERASEMOST")
    orlix.wait_idle()
    played = orlix.save_as("played.dxf")
    assert lines_left(played) == [0.0, 15.0], (lines_left(played), orlix.output()[-2000:])
