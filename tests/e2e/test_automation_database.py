"""Other programs read and change a drawing through its Document's database
members: they count its layers and model-space entities, read and change a
layer, add one, find objects by handle and ObjectID, and zoom the view the
user sees; what they changed is in the drawing the user saves."""

import ezdxf

from orlix_e2e import view_rect, wait_until
from orlix_e2e import start_served as served


def drawing_with_layers(session):
    """A drawing written by ezdxf: red walls far from the origin, a green
    door, and a view that shows neither."""
    document = ezdxf.new("R2010")
    document.layers.add("Walls", color=1)
    document.layers.add("Doors", color=3)
    space = document.modelspace()
    for start, end in (((500, 500), (600, 500)), ((600, 500), (600, 560)), ((500, 500), (500, 560))):
        space.add_line(start, end, dxfattribs={"layer": "Walls"})
    space.add_circle((550, 530), 8, dxfattribs={"layer": "Doors"})
    document.set_modelspace_vport(height=10, center=(0, 0))
    path = session.work / "plan.dxf"
    document.saveas(path)
    return path, ezdxf.readfile(path)


def red_pixels(orlix):
    """The pixels of the drawing view drawn in red (the walls' colour)."""
    shot = orlix.grab()
    left, top, width, height = orlix.geometry(orlix.main_window)
    (l, t, r, b), _ = view_rect(shot, (left, top, left + width, top + height))
    return sum(1 for _, _, (red, green, blue) in shot.region(l, t, r, b, step=1)
               if red > 200 and green < 80 and blue < 80)


def quiescent(client):
    return client.get(client.call("/Application", "GetCadState"), "IsQuiescent")


def test_client_reads_and_changes_the_drawing_database(orlix):
    client = served(orlix)
    fixture, written = drawing_with_layers(orlix)
    documents = client.get("/Application", "Documents")
    document = client.call(documents, "Open", str(fixture))
    orlix.focus(orlix.wait_window(r"plan\.dxf"))

    # The collections count what the other program wrote.
    layers = client.get(document, "Layers")
    assert client.get(document, "Layers") == layers
    assert client.get(layers, "Count") == len(written.layers)
    model = client.get(document, "ModelSpace")
    assert client.get(model, "Count") == len(written.modelspace())
    # The Database is the Document, which answers the same collections.
    assert client.get(client.get(document, "Database"), "ModelSpace") == model

    # A layer is found by name whatever its letter case, and by index.
    walls = client.call(layers, "Item", "WALLS")
    assert client.get(walls, "Name") == "Walls"
    assert client.get(walls, "Color") == 1
    assert client.get(walls, "LayerOn") is True
    assert client.get(walls, "Freeze") is False
    assert client.get(walls, "Lock") is False
    assert client.get(client.call(layers, "Item", 0), "Name") == "0"
    name, _ = client.error_of(client.call, layers, "Item", "Roof")
    assert name == "TRIV_AC_X.Error.E_INVALIDARG"

    # Entities are found by handle and by ObjectID; an ObjectID nobody was
    # given is an error, not a crash.
    first = client.call(model, "Item", 0)
    assert client.get(first, "Layer") == "Walls"
    assert client.get(first, "ObjectName") == "LINE"
    handle = client.get(first, "Handle")
    assert handle == written.modelspace()[0].dxf.handle
    assert client.call(document, "HandleToObject", handle) == first
    object_id = client.get(first, "ObjectID")
    assert client.call(document, "ObjectIdToObject", object_id) == first
    name, message = client.error_of(client.call, document, "ObjectIdToObject", object_id + 1000)
    assert name == "TRIV_AC_X.Error.E_INVALIDARG" and "ObjectID" in message
    assert client.get(client.get(document, "SummaryInfo"), "NumCustomInfo") == 0

    # Zooming to the origin shows nothing of the walls; zooming to the
    # extents shows them; turning their layer off hides them again.
    assert quiescent(client) is True
    client.call("/Application", "ZoomCenter", "0,0", 10.0)
    wait_until(lambda: red_pixels(orlix) == 0, "a view without the walls")
    client.call("/Application", "ZoomExtents")
    wait_until(lambda: red_pixels(orlix) > 100, "the walls in view after ZoomExtents")
    assert client.get(document, "Saved") is True
    client.put(walls, "LayerOn", False)
    assert client.get(walls, "LayerOn") is False
    # The drawing knows it was changed.
    assert client.get(document, "Saved") is False
    wait_until(lambda: red_pixels(orlix) == 0, "the walls hidden with their layer off")
    # The client's change is a step the user can undo, and the client sees
    # it undone.
    orlix.command("U")
    wait_until(lambda: red_pixels(orlix) > 100, "the walls back after the user's U")
    assert client.get(walls, "LayerOn") is True
    client.put(walls, "LayerOn", False)
    wait_until(lambda: red_pixels(orlix) == 0, "the walls hidden again")

    # A new layer with a colour of its own; a colour no layer can have is
    # refused.
    furniture = client.call(layers, "Add", "Furniture")
    client.put(furniture, "Color", 5)
    assert client.get(layers, "Count") == len(written.layers) + 1
    name, _ = client.error_of(client.put, furniture, "Color", 300)
    assert name == "TRIV_AC_X.Error.E_INVALIDARG"

    # What the client changed is in the drawing the user saves.
    saved = ezdxf.readfile(orlix.save_as("saved.dxf"))
    assert saved.layers.has_entry("Furniture")
    assert saved.layers.get("Furniture").color == 5
    assert saved.layers.get("Walls").is_off()
    assert saved.layers.get("Walls").color == 1
    assert len(saved.modelspace()) == len(written.modelspace())

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    client.close()


def test_zoom_members_change_the_view_and_go_back(orlix):
    client = served(orlix)
    fixture, _ = drawing_with_layers(orlix)
    documents = client.get("/Application", "Documents")
    client.call(documents, "Open", str(fixture))
    orlix.focus(orlix.wait_window(r"plan\.dxf"))

    client.call("/Application", "ZoomWindow", [490.0, 490.0], [610.0, 570.0])
    wait_until(lambda: red_pixels(orlix) > 100, "the walls in the window zoomed to")

    # ZoomPickWindow answers at once and lets the user pick the window: the
    # program is busy until the second corner is picked.
    client.call("/Application", "ZoomPickWindow")
    wait_until(lambda: not quiescent(client), "the program waiting for the window's corners")
    (left, top, right, bottom), _ = orlix.view()
    middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
    # Corners in the empty floor between the door and the right wall, where
    # no object snap catches them.
    width, height = right - left, bottom - top
    orlix.click(middle_x + width // 10, middle_y - height // 5)
    orlix.click(middle_x + width // 4, middle_y - height // 20)
    wait_until(lambda: quiescent(client), "the program idle again")
    wait_until(lambda: red_pixels(orlix) == 0, "the walls outside the window the user picked")
    client.call("/Application", "ZoomPrevious")
    wait_until(lambda: red_pixels(orlix) > 100, "the walls back after ZoomPrevious")

    client.call("/Application", "ZoomScaled", 0.001, 1)
    wait_until(lambda: red_pixels(orlix) < 50, "the walls small after zooming out")
    client.call("/Application", "ZoomPrevious")
    wait_until(lambda: red_pixels(orlix) > 100, "the walls back after ZoomPrevious")
    name, _ = client.error_of(client.call, "/Application", "ZoomScaled", 2.0, 7)
    assert name == "TRIV_AC_X.Error.E_INVALIDARG"
    # Nothing here runs macro-language code, and the answer says so.
    name, message = client.error_of(client.call, "/Application", "Eval", "1+1")
    assert name == "TRIV_AC_X.Error.E_NOTIMPL" and "macro" in message

    # With no drawing open there is no view to zoom.
    client.call(documents, "Close")
    name, message = client.error_of(client.call, "/Application", "ZoomExtents")
    assert name == "TRIV_AC_X.Error.E_FAIL" and "No drawing" in message

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    client.close()
