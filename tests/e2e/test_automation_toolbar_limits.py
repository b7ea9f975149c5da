"""A script cannot dock, float, place or size a tool bar, nor give it a
help string or attach a flyout to an entry: each of those members answers
"not implemented", and the tool bar stays on screen where it was, with its
entries as they were. A tool bar a script made lives for the run: the
group saved to a file holds its own tool bars but not that one."""

from orlix_e2e import start_served
from test_automation_menus import empty_drawing, main_group

E_NOTIMPL = "TRIV_AC_X.Error.E_NOTIMPL"


def test_placing_docking_and_floating_a_tool_bar_are_not_offered_and_move_nothing(orlix):
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    toolbars = client.get(main_group(client), "Toolbars")
    bar = client.call(toolbars, "Add", "Limits bar")
    button = client.call(bar, "AddToolbarButton", 0, "Circle", "Draws a circle", "_CIRCLE 5,5 2 ")
    client.put(bar, "Visible", True)
    window = orlix.wait_window("^Limits bar$")
    orlix.wait_idle()
    placed = orlix.geometry(window)

    calls = [(client.call, bar, "Dock", 2), (client.call, bar, "Float", 40, 50, 2),
             (client.put, bar, "left", 40), (client.put, bar, "top", 50), (client.put, bar, "FloatingRows", 2),
             (client.put, bar, "HelpString", "Shapes"), (client.get, bar, "left"), (client.get, bar, "top"),
             (client.get, bar, "Width"), (client.get, bar, "Height"), (client.get, bar, "FloatingRows"),
             (client.get, bar, "DockStatus"), (client.get, bar, "LargeButtons"), (client.get, bar, "HelpString"),
             (client.get, toolbars, "LargeButtons"), (client.put, toolbars, "LargeButtons", True),
             (client.call, button, "AttachToolbarToFlyout", client.get(main_group(client), "Name"), "Modify")]
    for function, path, member, *args in calls:
        name, _ = client.error_of(function, path, member, *args)
        assert name == E_NOTIMPL, (member, name)

    orlix.wait_idle()
    assert orlix.geometry(window) == placed
    assert client.get(bar, "Visible") is True
    assert client.get(bar, "Count") == 1
    assert client.get(client.call(bar, "Item", 0), "Macro") == "_CIRCLE 5,5 2 "

    saved = orlix.work / "saved-group.xml"
    client.call(main_group(client), "SaveAs", str(saved), 1)
    text = saved.read_text()
    assert 'name="Modify"' in text and "Limits bar" not in text
