"""Other programs change the menus and tool bars of a menu group: a menu
made by a script goes on the menu bar after the position given, its entry
runs the macro it was given, a tool bar made by a script shows when made
visible and its button runs its macro; unloading the group takes its menus
and tool bars out of the window, and every object the script still holds
answers an error while the program goes on. A workspace saved again keeps
its reference to the macro host's tool bar, which the program does not show,
and a drawing holding an OLE frame keeps the frame group by group when saved."""

import ezdxf

from orlix_e2e import ScenarioError, start_served

E_FAIL = "TRIV_AC_X.Error.E_FAIL"


def empty_drawing(folder):
    path = folder / "empty.dxf"
    doc = ezdxf.new("R2000")
    doc.set_modelspace_vport(height=40, center=(10, 10))
    doc.saveas(str(path))
    return path


def partial_file(folder):
    path = folder / "tools49.xml"
    path.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui>\n    <partial_file_list/>\n'
                    '    <group name="Tools49" id="{49494949-0000-0000-0000-000000000049}">\n'
                    '        <menus/>\n        <toolbars/>\n    </group>\n</ui>\n')
    return path


def menu_bar_rect(orlix):
    left, top, width, _ = orlix.geometry(orlix.main_window)
    return (left, top, left + width, top + 22)


def bar_names(client):
    bar = client.get("/Application", "MenuBar")
    return [client.get(client.call(bar, "Item", i), "Name") for i in range(client.get(bar, "Count"))]


def entities(path):
    return [(e.dxftype(), e) for e in ezdxf.readfile(str(path)).modelspace()]


def inked_columns(shot, rect):
    """The centres of the runs of columns in rect that hold pixels unlike
    the rect's commonest colour (the buttons of a tool bar), left to right."""
    left, top, right, bottom = rect
    colours = [shot.pixel(x, y) for x in range(left, right, 2) for y in range(top, bottom, 2)]
    ground = max(set(colours), key=colours.count)

    def inked(x):
        return any(sum(abs(a - b) for a, b in zip(shot.pixel(x, y), ground)) > 60 for y in range(top, bottom))
    runs, start = [], None
    for x in range(left, right):
        if inked(x):
            start = x if start is None else start
        elif start is not None:
            runs.append((start, x))
            start = None
    return [((first + last) // 2, (top + bottom) // 2) for first, last in runs if last - first >= 8]


def test_a_script_menu_and_tool_bar_run_their_macros_and_leave_with_their_group(orlix):
    drawing = empty_drawing(orlix.work)
    client = start_served(orlix, drawing)
    orlix.wait_title("empty")
    shipped = bar_names(client)
    groups = client.get("/Application", "MenuGroups")
    group = client.call(groups, "Load", str(partial_file(orlix.work)))
    menus = client.get(group, "Menus")

    # The menu goes right after the first menu of the bar.
    menu = client.call(menus, "Add", "&Tools49")
    item = client.call(menu, "AddMenuItem", 0, "Draw a line", "_LINE ")
    assert client.get(item, "Macro") == "_LINE "
    before = orlix.grab()
    client.call(menus, "InsertMenuInMenuBar", "&Tools49", 0)
    assert bar_names(client) == shipped[:1] + ["&Tools49"] + shipped[1:]
    orlix.wait_change(before, menu_bar_rect(orlix))
    orlix.wait_idle()

    # Picked as a user picks it, the entry starts LINE.
    orlix.click(*orlix.first_menu_point())
    orlix.key("Right", "Home", "Return")
    orlix.command("0,0")
    orlix.command("10,0")
    orlix.key("Return")
    lines = [e for kind, e in entities(orlix.save_as("menu.dxf")) if kind == "LINE"]
    assert len(lines) == 1, lines
    assert tuple(lines[0].dxf.start)[:2] == (0, 0) and tuple(lines[0].dxf.end)[:2] == (10, 0)

    # A tool bar made by the script shows once made visible; its button
    # draws the circle its macro gives.
    toolbars = client.get(group, "Toolbars")
    bar = client.call(toolbars, "Add", "Tools49 bar")
    button = client.call(bar, "AddToolbarButton", 0, "Circle", "Draws a circle", "_CIRCLE 5,5 2 ")
    client.call(button, "SetBitmaps", "tools49-none.svg", "tools49-none.svg")
    assert client.get(bar, "Visible") is False
    assert orlix.find_window("^Tools49 bar$") is None
    client.put(bar, "Visible", True)
    assert client.get(bar, "Visible") is True
    window = orlix.wait_window("^Tools49 bar$")
    orlix.wait_idle()
    x, y, width, height = orlix.geometry(window)
    buttons = inked_columns(orlix.grab(), (x, y, x + width, y + height))
    if not buttons:
        raise ScenarioError("no button on the tool bar %dx%d" % (width, height))
    orlix.click(*buttons[0])
    orlix.wait_idle()
    circles = [e for kind, e in entities(orlix.save_as("button.dxf")) if kind == "CIRCLE"]
    assert len(circles) == 1, circles
    assert tuple(circles[0].dxf.center)[:2] == (5, 5) and circles[0].dxf.radius == 2

    # A button added to the tool bar on screen shows at once, after the
    # first: the tool bar grows by one button.
    width = orlix.geometry(window)[2]
    second = client.call(bar, "AddToolbarButton", 0, "Small circle", "Draws a small circle", "_CIRCLE 20,5 1 ")
    client.call(second, "SetBitmaps", "tools49-none.svg", "tools49-none.svg")
    grown = orlix.wait_for(lambda: orlix.geometry(window)[2] > width and orlix.geometry(window)[2],
                           "the tool bar to grow by the second button")
    orlix.wait_idle()
    orlix.click(buttons[0][0] + grown - width, buttons[0][1])
    orlix.wait_idle()
    circles = [e for kind, e in entities(orlix.save_as("second.dxf")) if kind == "CIRCLE"]
    assert sorted((tuple(c.dxf.center)[:2], c.dxf.radius) for c in circles) == [((5, 5), 2), ((20, 5), 1)], circles

    # Unloaded, the group takes its menu and tool bar out of the window.
    before = orlix.grab()
    client.call(group, "Unload")
    orlix.wait_change(before, menu_bar_rect(orlix))
    orlix.wait_no_window("^Tools49 bar$")
    assert bar_names(client) == shipped
    for path, member in [(group, "Name"), (menus, "Count"), (menu, "Name"), (item, "Label"), (item, "Macro"),
                         (toolbars, "Count"), (bar, "Visible"), (button, "Macro")]:
        name, _ = client.error_of(client.get, path, member)
        assert name == E_FAIL, (path, member, name)
    name, _ = client.error_of(client.call, menu, "AddMenuItem", 0, "Again", "_LINE ")
    assert name == E_FAIL
    name, _ = client.error_of(client.call, group, "Unload")
    assert name == E_FAIL
    # The program goes on.
    assert orlix.running()
    assert client.get("/Application", "Name")
    assert bar_names(client) == shipped


def workspace_files(orlix):
    """The profile's workspace files, as the program left them."""
    return [path for path in orlix.home.rglob("*.xml")
            if "<root_toolbar_items>" in path.read_text(errors="replace")]


def main_group(client):
    groups = client.get("/Application", "MenuGroups")
    for i in range(client.get(groups, "Count")):
        group = client.call(groups, "Item", i)
        if client.get(group, "Type") == 0:
            return group
    raise ScenarioError("no main menu group")


def test_a_saved_workspace_keeps_the_macro_host_tool_bar_it_does_not_show(orlix):
    orlix.start()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    files = workspace_files(orlix)
    assert files, "the first start left no workspace file"
    workspace = files[0]
    text = workspace.read_text()
    group_id = text.split('group_id="', 1)[1].split('"', 1)[0]
    reference = '<toolbar group_id="%s" uid="ID_TbVSTA"/>' % group_id
    workspace.write_text(text.replace("<root_toolbar_items>", "<root_toolbar_items>\n            " + reference, 1))

    # A script hides a tool bar of the workspace; the program saves the
    # workspace when it ends.
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    toolbars = client.get(main_group(client), "Toolbars")
    modify = client.call(toolbars, "Item", "Modify")
    assert client.get(modify, "Visible") is True
    before = orlix.grab()
    client.put(modify, "Visible", False)
    left, top, width, height = orlix.geometry(orlix.main_window)
    orlix.wait_change(before, (left, top, left + width, top + height))
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0

    saved = workspace.read_text()
    assert 'uid="ID_TbModify"' not in saved, "the workspace was not written again"
    assert 'uid="ID_TbVSTA"' in saved, saved


OLE_GROUPS = [("100", "AcDbOle2Frame"), ("70", "2"), ("3", "Paintbrush Picture"),
              ("10", "1.0"), ("20", "2.0"), ("30", "0.0"), ("11", "5.0"), ("21", "6.0"), ("31", "0.0"),
              ("71", "2"), ("72", "0"), ("90", "40"),
              ("310", "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"),
              ("310", "2021222324252627"), ("1", "OLE")]


def tag_pairs(path):
    lines = path.read_text().splitlines()
    return [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]


def entity_groups(path, kind):
    """The groups of the first entity of that kind, from its 0 group to the next."""
    pairs = tag_pairs(path)
    start = pairs.index(("0", kind))
    end = next(i for i in range(start + 1, len(pairs)) if pairs[i][0] == "0")
    return pairs[start:end]


def drawing_with_ole_frame(folder):
    """A drawing ezdxf writes, with a point that is then replaced, group by
    group, by an OLE frame of 40 bytes written by hand (ezdxf makes none)."""
    path = folder / "ole.dxf"
    doc = ezdxf.new("R2000")
    doc.modelspace().add_point((1, 2))
    doc.modelspace().add_line((0, 0), (8, 8))
    doc.saveas(str(path))
    pairs = tag_pairs(path)
    start = pairs.index(("0", "POINT"))
    end = next(i for i in range(start + 1, len(pairs)) if pairs[i][0] == "0")
    head = [pair for pair in pairs[start:end] if pair[0] in ("5", "330")]
    frame = [("0", "OLE2FRAME")] + head + [("100", "AcDbEntity"), ("8", "0")] + OLE_GROUPS
    pairs[start:end] = frame
    path.write_text("".join("%3s\n%s\n" % pair for pair in pairs))
    return path


def test_a_drawing_with_an_ole_frame_keeps_the_frame_group_by_group_when_saved(orlix):
    drawing = drawing_with_ole_frame(orlix.work)
    written = entity_groups(drawing, "OLE2FRAME")
    frame = [e for e in ezdxf.readfile(str(drawing)).modelspace() if e.dxftype() == "OLE2FRAME"]
    assert len(frame) == 1 and len(frame[0].binary_data()) == 40, "ezdxf does not read the hand-made frame"
    orlix.start(drawing)
    orlix.wait_title("ole")
    saved = orlix.save_as("saved.dxf")
    assert entity_groups(saved, "OLE2FRAME") == written
    kept = [e for e in ezdxf.readfile(str(saved)).modelspace() if e.dxftype() == "OLE2FRAME"]
    assert len(kept) == 1 and kept[0].binary_data() == frame[0].binary_data()
    assert [e.dxftype() for e in ezdxf.readfile(str(saved)).modelspace()] == ["OLE2FRAME", "LINE"]
