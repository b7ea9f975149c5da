"""SCALE makes the selected objects larger or smaller about a base point:
by a factor typed, by the distance of a point from the base, or by a new
length against a reference length; SC is its short name, and objects
selected first are what it scales. Its Copy option scales copies and keeps
the originals; while the factor is asked the objects follow the cursor at
the size it gives. Up at its factor prompt recalls the factors given
before, not the distances typed at other prompts, and the action recorder
keeps the factor as a scale factor. Drawings are written by ezdxf; what
was saved is read back with it."""

from xml.etree import ElementTree

import ezdxf

from test_drawing_look import Scale, box_of, settle
from test_lisp_drawing import start_live
from test_new_user_commands import batch


def one_circle(path):
    doc = ezdxf.new("R2000")
    doc.modelspace().add_circle((10, 0), 2)
    doc.set_modelspace_vport(height=60, center=(10, 0))
    doc.saveas(str(path))
    return path


def circle_of(path):
    (circle,) = ezdxf.readfile(str(path)).modelspace().query("CIRCLE")
    return (round(circle.dxf.center.x, 6), round(circle.dxf.center.y, 6)), round(circle.dxf.radius, 6)


def test_scale_by_a_factor_a_points_distance_and_a_reference_length(orlix):
    drawing = one_circle(orlix.work / "circle.dxf")
    saves = {name: orlix.work / ("%s.dxf" % name) for name in ("typed", "pointed", "reference", "first")}
    batch(orlix, "scale", [
        "_SCALE", "_ALL", "", "0,0", "2", "_SAVEAS", str(saves["typed"]),
        # A point 0.5 from the base: half the size.
        "SC", "_ALL", "", "0,0", "0,0.5", "_SAVEAS", str(saves["pointed"]),
        # The radius 2 is to become 3: 1.5 times.
        "_SCALE", "_ALL", "", "10,0", "_R", "2", "3", "_SAVEAS", str(saves["reference"]),
        # Selected first: the factor follows the base point at once.
        "_PSELECT", "_ALL", "", "_SCALE", "10,0", "0.5", "_SAVEAS", str(saves["first"])], drawing)
    assert circle_of(saves["typed"]) == ((20.0, 0.0), 4.0)
    assert circle_of(saves["pointed"]) == ((10.0, 0.0), 2.0)
    assert circle_of(saves["reference"]) == ((10.0, 0.0), 3.0)
    assert circle_of(saves["first"]) == ((10.0, 0.0), 1.5)


def test_up_at_the_scale_factor_prompt_recalls_the_last_factor_not_a_distance(orlix):
    start_live(orlix, one_circle(orlix.work / "circle.dxf"))
    for line in ["SCALE", "ALL", "", "10,0", "2.5"]:
        orlix.command(line)
    orlix.wait_idle()
    # A distance given at another prompt in between: a text's height.
    for line in ["TEXT", "30,30", "7", "0", "note"]:
        orlix.command(line)
    orlix.wait_idle()
    for line in ["SCALE", "ALL", "", "10,0"]:
        orlix.command(line)
    orlix.wait_idle()
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("recalled.dxf")
    assert circle_of(saved) == ((10.0, 0.0), 12.5)


def circles_of(path):
    return sorted((round(c.dxf.center.x, 6), round(c.dxf.center.y, 6), round(c.dxf.radius, 6))
                  for c in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def test_the_copy_option_scales_copies_and_keeps_the_originals(orlix):
    drawing = one_circle(orlix.work / "circle.dxf")
    copied, twice = orlix.work / "copied.dxf", orlix.work / "twice.dxf"
    out = batch(orlix, "copy", [
        "_SCALE", "_ALL", "", "10,0", "_C", "2", "_SAVEAS", str(copied),
        # Copy, then a reference length: the copies of both circles get it.
        "_SCALE", "_ALL", "", "10,0", "_C", "_R", "2", "1", "_SAVEAS", str(twice)], drawing)
    assert "Scaling a copy of the selected objects." in out, out
    assert circles_of(copied) == [(10.0, 0.0, 2.0), (10.0, 0.0, 4.0)]
    assert circles_of(twice) == [(10.0, 0.0, 1.0), (10.0, 0.0, 2.0), (10.0, 0.0, 2.0), (10.0, 0.0, 4.0)]


def test_a_recorded_factor_is_kept_as_a_scale_factor_and_played_back(orlix):
    drawing = one_circle(orlix.work / "circle.dxf")
    played = orlix.work / "played.dxf"
    out = batch(orlix, "record", [
        "ACTRECORD", "_SCALE", "_ALL", "", "10,0", "3", "ACTSTOP", "TRIPLE",
        "TRIPLE", "_SAVEAS", str(played)], drawing)
    assert "Action macro TRIPLE was saved." in out, out
    # Scaled when recorded and again when played.
    assert circle_of(played) == ((10.0, 0.0), 18.0)
    (kept,) = list(orlix.home.rglob("TRIPLE.am"))
    inputs = [e for e in ElementTree.parse(kept).getroot().iter() if e.get("type") == "input"]
    factor = [e for e in inputs if e.get("raw_input") == "3"]
    # 5: a scale factor; a distance would be 2.
    assert [e.get("mode") for e in factor] == ["5"], [e.attrib for e in inputs]


RED_WINDOW = ((0, -10), (20, 10))


def test_the_objects_follow_the_cursor_at_the_size_the_factor_would_give(orlix):
    doc = ezdxf.new("R2000")
    doc.modelspace().add_circle((10, 0), 2, dxfattribs={"color": 1})
    path = orlix.work / "red.dxf"
    doc.saveas(str(path))
    start_live(orlix, path)
    rect, _ = orlix.view()
    before = settle(orlix, rect)
    (x0, y0), (x1, y1) = RED_WINDOW
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_change(before, rect)
    settle(orlix, rect)
    for line in ("SCALE", "ALL", "", "10,0"):
        orlix.command(line)
    orlix.wait_idle()
    scale = Scale(rect, RED_WINDOW)
    # 3 units from the base point: the circle shown three times as large.
    orlix.move(int(scale.x(13)), int(scale.y(0)))
    expected = scale.box(4, -6, 16, 6)

    def grown(shot):
        # Drawn in the preview's own light colour; the cursor and the rubber
        # line from the base lie inside the grown circle.
        light = [(x, y) for x, y, colour in shot.region(*rect, step=2) if min(colour) > 150]
        return light and all(abs(a - b) <= 4 for a, b in zip(box_of(light), expected))
    orlix.wait_shot(grown, "the circle to follow the cursor at %s" % (expected,))
    # Only shown: Escape leaves the circle as it was.
    orlix.key("Escape")
    orlix.wait_idle()
    assert circle_of(orlix.save_as("kept.dxf")) == ((10.0, 0.0), 2.0)


def test_copies_made_on_a_sheet_stay_on_the_sheet(orlix):
    doc = ezdxf.new("R2010")
    doc.layout("Layout1").add_circle((10, 10), 2)
    drawing = orlix.work / "sheet.dxf"
    doc.saveas(str(drawing))
    saved = orlix.work / "copied.dxf"
    batch(orlix, "sheet", [
        "CTAB", "Layout1",
        "_COPY", "_W", "5,5", "15,15", "", "0,0", "20,0",
        "_SCALE", "_W", "25,5", "35,15", "", "30,10", "_C", "2", "_SAVEAS", str(saved)], drawing)
    doc = ezdxf.readfile(str(saved))
    on_sheet = sorted((round(c.dxf.center.x, 6), round(c.dxf.center.y, 6), round(c.dxf.radius, 6))
                      for c in doc.layout("Layout1").query("CIRCLE"))
    assert on_sheet == [(10.0, 10.0, 2.0), (30.0, 10.0, 2.0), (30.0, 10.0, 4.0)]
    assert len(doc.modelspace().query("CIRCLE")) == 0
