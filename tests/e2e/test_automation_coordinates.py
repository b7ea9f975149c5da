"""Other programs carry points between the world and the display systems
through the Utility: the display system of the view worked in (its origin
at the view's target, turned with the view's twist) and the display
system of the sheet, on which a viewport shows the model scaled about its
centre. The drawing comes from ezdxf; the answers are what the drawing's
geometry says."""

import dbus
import ezdxf

from orlix_e2e import start_served
from test_automation_selection import open_drawing

E_FAIL = "TRIV_AC_X.Error.E_FAIL"

WORLD, UCS, DISPLAY, SHEET = 0, 1, 2, 3


def twisted_sheet(session):
    """A sheet with two viewports onto the model. The first, centred at
    (200, 150) on the paper and 100 high, shows 50 units about the origin
    turned a quarter counter-clockwise: the model's x axis points up the
    sheet at twice its size. The second, centred at (100, 60) and 40 high,
    shows 20 units about (30, 20) untwisted."""
    document = ezdxf.new("R2010")
    document.set_modelspace_vport(height=40, center=(10, 10))
    document.modelspace().add_line((0, 0), (20, 0))
    sheet = document.layouts.get("Layout1")
    sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
    twisted = sheet.add_viewport(center=(200, 150), size=(200, 100), view_center_point=(0, 0), view_height=50)
    twisted.dxf.view_twist_angle = 90.0
    straight = sheet.add_viewport(center=(100, 60), size=(80, 40), view_center_point=(30, 20), view_height=20)
    path = session.work / "twisted.dxf"
    document.saveas(path)
    return path, straight.dxf.handle


def entity_with_handle(client, space, handle):
    for index in range(client.get(space, "Count")):
        entity = client.call(space, "Item", index)
        if client.get(entity, "Handle") == handle:
            return entity
    raise AssertionError("no entity %s" % handle)


def near(got, expected):
    return len(got) == 3 and all(abs(a - b) < 1e-9 for a, b in zip(got, expected)), got


def test_points_go_between_the_world_the_twisted_view_and_the_sheet(orlix):
    client = start_served(orlix)
    path, straight = twisted_sheet(orlix)
    document = open_drawing(client, orlix, path)
    utility = client.get(document, "Utility")

    # In the model the view looks straight down at the origin: display
    # coordinates are the world's, and there is no sheet.
    assert near(client.call(utility, "TranslateCoordinates", [3.0, 4.0, 0.0], WORLD, DISPLAY, 0), [3, 4, 0])
    name, _ = client.error_of(client.call, utility, "TranslateCoordinates", [3.0, 4.0, 0.0], WORLD, SHEET, 0)
    assert name == E_FAIL

    # On the sheet, working on the paper: the paper's own coordinates.
    client.put(document, "ActiveSpace", 0)
    assert client.get(document, "MSpace") is False
    assert near(client.call(utility, "TranslateCoordinates", [30.0, 40.0, 0.0], SHEET, DISPLAY, 0), [30, 40, 0])

    # Through the twisted viewport: the model's x axis points up the view
    # and the sheet, its y axis to the left.
    client.put(document, "MSpace", True)
    cases = [
        # point, from, to, displacement, expected
        ([10.0, 0.0, 0.0], WORLD, DISPLAY, 0, [0, 10, 0]),
        ([0.0, 3.0, 0.0], WORLD, DISPLAY, 0, [-3, 0, 0]),
        ([0.0, 10.0, 0.0], DISPLAY, WORLD, 0, [10, 0, 0]),
        ([1.0, 0.0, 0.0], WORLD, DISPLAY, 1, [0, 1, 0]),
        ([10.0, 0.0, 0.0], WORLD, SHEET, 0, [200, 170, 0]),
        ([0.0, 3.0, 0.0], WORLD, SHEET, 0, [194, 150, 0]),
        ([210.0, 150.0, 0.0], SHEET, WORLD, 0, [0, -5, 0]),
        ([0.0, 10.0, 0.0], DISPLAY, SHEET, 0, [200, 170, 0]),
        ([200.0, 170.0, 0.0], SHEET, DISPLAY, 0, [0, 10, 0]),
        # A displacement turns and scales but does not move.
        ([2.0, 0.0, 0.0], SHEET, WORLD, 1, [0, -1, 0]),
    ]
    for point, source, target, displacement, expected in cases:
        got = client.call(utility, "TranslateCoordinates", point, source, target, displacement)
        assert near(got, expected), (point, source, target, displacement, got)
    # A round trip through every system comes back where it started.
    start = [12.5, -3.25, 0.0]
    point = start
    for source, target in ((WORLD, SHEET), (SHEET, DISPLAY), (DISPLAY, UCS), (UCS, WORLD)):
        point = client.call(utility, "TranslateCoordinates", point, source, target, 0)
    assert near(point, start)

    # Through the other viewport: its view centre sits in its middle.
    other = entity_with_handle(client, client.get(document, "PaperSpace"), straight)
    client.put(document, "ActivePViewport", dbus.ObjectPath(other))
    assert near(client.call(utility, "TranslateCoordinates", [31.0, 20.0, 0.0], WORLD, SHEET, 0), [102, 60, 0])
    assert near(client.call(utility, "TranslateCoordinates", [100.0, 60.0, 0.0], SHEET, WORLD, 0), [30, 20, 0])
    assert near(client.call(utility, "TranslateCoordinates", [31.0, 20.0, 0.0], WORLD, DISPLAY, 0), [31, 20, 0])
