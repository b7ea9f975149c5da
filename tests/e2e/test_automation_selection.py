"""Other programs select entities of a drawing through its Document's
SelectionSets: sets of one name stay apart, a deleted set leaves the
collection, sets fill by window, crossing and a filter of group codes and
values, hand out their entities and take them back, and erase them from the
drawing the user saves. A selection on the screen that the user cancels is
reported as cancelled."""

import math

import dbus
import ezdxf

from orlix_e2e import start_served

E_FAIL = "TRIV_AC_X.Error.E_FAIL"
E_INVALIDARG = "TRIV_AC_X.Error.E_INVALIDARG"
E_NOINTERFACE = "TRIV_AC_X.Error.E_NOINTERFACE"
E_ABORT = "TRIV_AC_X.Error.E_ABORT"

WINDOW, CROSSING, ALL = 0, 1, 5
# A point argument left empty: the variant of an empty list.
NOTHING = dbus.Array([], signature="v")


def fixture(session):
    """Circles and lines on layers A and B, written by ezdxf."""
    document = ezdxf.new("R2010")
    document.layers.add("A")
    document.layers.add("B")
    space = document.modelspace()
    handles = {
        "circle_a": space.add_circle((10, 10), 2, dxfattribs={"layer": "A"}).dxf.handle,
        "line_a": space.add_line((15, 10), (40, 10), dxfattribs={"layer": "A"}).dxf.handle,
        "circle_b": space.add_circle((20, 20), 2, dxfattribs={"layer": "B"}).dxf.handle,
        "far_circle_a": space.add_circle((100, 100), 2, dxfattribs={"layer": "A"}).dxf.handle,
        "far_line_b": space.add_line((200, 200), (210, 210), dxfattribs={"layer": "B"}).dxf.handle,
    }
    path = session.work / "selection.dxf"
    document.saveas(path)
    return path, handles


def open_drawing(client, orlix, path):
    documents = client.get("/Application", "Documents")
    document = client.call(documents, "Open", str(path))
    orlix.wait_window(path.name.replace(".", r"\."))
    return document


def handles_of(client, selection):
    return [client.get(client.call(selection, "Item", index), "Handle")
            for index in range(client.get(selection, "Count"))]


def prompt_area(orlix):
    """The command window and line: below the drawing view, the main
    window's whole width."""
    bottom = orlix.view()[0][3]
    window_left, window_top, window_width, window_height = orlix.geometry(orlix.main_window)
    return (window_left, bottom, window_left + window_width, window_top + window_height)


def saved_handles(client, document, path):
    client.call(document, "SaveAs", str(path), 13)
    return sorted(entity.dxf.handle for entity in ezdxf.readfile(path).modelspace())


def test_sets_select_by_window_crossing_and_filter_and_erase_exactly_their_entities(orlix):
    client = start_served(orlix)
    path, handles = fixture(orlix)
    document = open_drawing(client, orlix, path)
    sets = client.get(document, "SelectionSets")

    # Two sets of one name stay two, in the order they were made.
    window = client.call(sets, "Add", "Work")
    crossing = client.call(sets, "Add", "Work")
    assert window != crossing
    assert client.get(sets, "Count") == 2
    assert client.call(sets, "Item", 0) == window
    assert client.call(sets, "Item", 1) == crossing
    assert client.get(window, "Name") == client.get(crossing, "Name") == "Work"

    client.call(window, "Select", WINDOW, [0.0, 0.0, 0.0], [30.0, 30.0, 0.0])
    assert handles_of(client, window) == [handles["circle_a"], handles["circle_b"]]
    client.call(crossing, "Select", CROSSING, [0.0, 0.0, 0.0], [30.0, 30.0, 0.0])
    assert sorted(handles_of(client, crossing)) == sorted(
        [handles["circle_a"], handles["line_a"], handles["circle_b"]])

    # Circles on layer A, wherever they are.
    filtered = client.call(sets, "Add", "Circles on A")
    client.call(filtered, "Select", ALL, NOTHING, NOTHING, [0, 8], ["CIRCLE", "A"])
    assert handles_of(client, filtered) == [handles["circle_a"], handles["far_circle_a"]]
    # A code for every value, or nothing is selected.
    name, _ = client.error_of(client.call, filtered, "Select", ALL, NOTHING, NOTHING, [0], ["CIRCLE", "A"])
    assert name == E_INVALIDARG
    assert client.get(filtered, "Count") == 2

    # An item handed out comes back out of the set; a layer is no entity.
    near = client.call(filtered, "Item", 0)
    client.call(filtered, "RemoveItems", dbus.Array([dbus.ObjectPath(near)], signature="o"))
    line = client.call(crossing, "Item", handles_of(client, crossing).index(handles["line_a"]))
    client.call(filtered, "AddItems", dbus.ObjectPath(line))
    layer = client.call(client.get(document, "Layers"), "Item", "A")
    name, _ = client.error_of(client.call, filtered, "AddItems", dbus.ObjectPath(layer))
    assert name == E_NOINTERFACE
    assert handles_of(client, filtered) == [handles["far_circle_a"], handles["line_a"]]

    # A deleted set leaves the collection; the other goes on working.
    client.call(crossing, "Delete")
    client.call(crossing, "Delete")
    assert client.get(sets, "Count") == 2
    assert client.call(sets, "Item", 1) == filtered
    name, _ = client.error_of(client.get, crossing, "Count")
    assert name == E_FAIL
    assert client.get(window, "Count") == 2

    client.call(filtered, "Erase")
    assert client.get(filtered, "Count") == 0
    remaining = saved_handles(client, document, orlix.work / "erased.dxf")
    assert remaining == sorted(set(handles.values()) - {handles["far_circle_a"], handles["line_a"]})


def test_a_selection_on_the_screen_that_the_user_cancels_is_reported(orlix):
    client = start_served(orlix)
    path, handles = fixture(orlix)
    document = open_drawing(client, orlix, path)
    selection = client.call(client.get(document, "SelectionSets"), "Add", "Picked")
    client.call(selection, "Select", WINDOW, [0.0, 0.0, 0.0], [30.0, 30.0, 0.0])

    before = orlix.grab()
    pending = client.call_async(selection, "SelectOnScreen")
    orlix.wait_change(before, prompt_area(orlix))
    orlix.key("Escape")
    try:
        pending.answer()
        raise AssertionError("a cancelled selection answered as if it had ended")
    except dbus.exceptions.DBusException as error:
        assert error.get_dbus_name() == E_ABORT
    # What the set held before stays; nothing half-picked joined it.
    assert handles_of(client, selection) == [handles["circle_a"], handles["circle_b"]]


def test_utility_computes_points_and_unit_texts_and_asks_the_user_for_a_point_or_keyword(orlix):
    client = start_served(orlix)
    path, _ = fixture(orlix)
    document = open_drawing(client, orlix, path)
    utility = client.get(document, "Utility")

    assert client.call(utility, "PolarPoint", [1.0, 2.0, 3.0], 0.0, 2.0) == [3.0, 2.0, 3.0]
    # Unsigned: downwards is a quarter turn from the X axis, not three.
    assert abs(client.call(utility, "AngleFromXAxis", [0.0, 0.0, 0.0], [0.0, -1.0, 0.0]) - math.pi / 2) < 1e-12
    assert client.call(utility, "TranslateCoordinates", "1,2", 1, 1, 0) == "1,2"
    moved = client.call(utility, "TranslateCoordinates", [0.0, 0.0, 2.0], 4, 0, 0, [1.0, 0.0, 0.0])
    assert [round(value, 9) for value in moved] == [2.0, 0.0, 0.0]
    assert client.call(utility, "RealToString", 18.0, 4, 4) == "1'-6\""
    assert client.call(utility, "DistanceToReal", "1'-6\"", 4) == 18.0
    assert client.call(utility, "RealToString", 2.5, 2, 3) == "2.500"
    assert client.call(utility, "AngleToString", math.pi / 4, 0, 2) == "45.00"
    name, message = client.error_of(client.call, utility, "DistanceToReal", "twelve", 2)
    assert name == E_INVALIDARG and "twelve" in message

    # A keyword typed at the point prompt: no point, and GetInput gives it.
    client.call(utility, "InitializeUserInput", 0, ["Yes", "No"])
    before = orlix.grab()
    pending = client.call_async(utility, "GetPoint", NOTHING, "Point or [Yes/No]: ")
    orlix.wait_change(before, prompt_area(orlix))
    orlix.type("Yes")
    orlix.key("Return")
    assert not pending.answer()
    assert client.call(utility, "GetInput") == "Yes"

    # A point typed at the prompt comes back as the point.
    before = orlix.grab()
    pending = client.call_async(utility, "GetPoint", NOTHING, "Point: ")
    orlix.wait_change(before, prompt_area(orlix))
    orlix.type("5,6")
    orlix.key("Return")
    assert pending.answer() == [5.0, 6.0, 0.0]
