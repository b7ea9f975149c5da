"""SCALE makes the selected objects larger or smaller about a base point:
by a factor typed, by the distance of a point from the base, or by a new
length against a reference length; SC is its short name, and objects
selected first are what it scales. Up at its factor prompt recalls the
factors given before, not the distances typed at other prompts. Drawings
are written by ezdxf; what was saved is read back with it."""

import ezdxf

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
