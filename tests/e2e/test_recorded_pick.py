"""An object picked at idle while the action recorder records is kept in
the macro with the point of the pick and without an Enter after it, and
playing the macro picks what lies there again: the command recorded after
the pick (ERASE, which takes the picked object) erases it once more, and
the play ends there. Judged by the saved macro file and by
the drawing saved after the play (ezdxf)."""

from xml.etree import ElementTree

import ezdxf

from test_recorded_property_changes import pick_the_red_line_while_recording


def test_a_recorded_pick_at_idle_picks_again_when_the_macro_plays(orlix):
    doc = ezdxf.new("R2010")
    # The red line is picked; the other one stays.
    doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={"color": 1})
    doc.modelspace().add_line((0, 5), (10, 5))
    pick_the_red_line_while_recording(orlix, doc, "picked.dxf")
    orlix.command("ERASE")
    orlix.wait_idle()
    orlix.command("ACTSTOP")
    orlix.command("ERASEPICKED")
    orlix.wait_for(lambda: "Action macro ERASEPICKED was saved." in orlix.output(), "the macro to be saved")
    kept = list(orlix.home.rglob("ERASEPICKED.am"))
    assert kept, "no macro file"
    macro = ElementTree.parse(kept[0]).getroot()
    shown = ElementTree.tostring(macro)
    assert [(a.get("type"), (a.get("name") or "").lstrip("_")) for a in macro] == [
        ("command", "MAINSELECT"), ("command", "ERASE")], shown
    # The pick with its point; no Enter after it (played at idle, one would
    # repeat the last command: the macro itself).
    pick = macro[0].find("action")
    assert [i.get("mode") for i in pick.findall("interaction")] == ["0"], shown
    assert pick.find("interaction/point") is not None, shown
    assert all(a.get("type") != "input" for command in macro for a in command), shown
    # The line back, then the macro picks it and erases it again.
    orlix.command("U")
    orlix.wait_idle()
    orlix.command("ERASEPICKED")
    orlix.wait_idle()
    saved = orlix.save_as("played.dxf")
    left = [round(l.dxf.start.y, 6) for l in ezdxf.readfile(saved).modelspace().query("LINE")]
    assert left == [5.0], left
