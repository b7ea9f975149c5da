"""A layer chosen in the tool bar's layer box while the action recorder
records is kept in the macro as the CLAYER command with the layer's name,
and playing the macro makes that layer current again; chosen with objects
selected, it is kept as CHPROP, and the macro played on objects selected
first puts them on that layer. Judged by the saved macro file and by the
layers of the lines saved after the play (ezdxf)."""

from xml.etree import ElementTree

import ezdxf

from orlix_e2e import ScenarioError
from test_first_minutes import red_pixels
from test_lisp_drawing import start_live


def layer_box(orlix):
    """A point in the layer box: the first light stretch of the main
    window's top tool-bar row wider than the gaps between its icons (the
    field between the box's current layer and its arrow)."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    shot = orlix.grab()
    y = top + 35
    start = None
    for x in range(left, left + width):
        if sum(shot.pixel(x, y)) / 3 > 235:
            start = x if start is None else start
        elif start is not None:
            if x - start > 60:
                return (start + x) // 2, y
            start = None
    raise ScenarioError("no box in the top tool-bar row")


def choose_walls_and_keep_the_macro(orlix):
    """While recording: WALLS, the last entry, chosen in the layer box; the
    recording then stopped and kept as TOWALLS. The macro file's root."""
    orlix.click(*layer_box(orlix))
    orlix.wait_idle()
    orlix.key("End", "Return")
    orlix.wait_idle()
    orlix.focus(orlix.main_window)
    orlix.command("ACTSTOP")
    orlix.command("TOWALLS")
    orlix.wait_for(lambda: "Action macro TOWALLS was saved." in orlix.output(), "the macro to be saved")
    kept = [p for p in orlix.home.rglob("TOWALLS.am")]
    assert kept, "no macro file"
    return ElementTree.parse(kept[0]).getroot()


def test_a_layer_chosen_in_the_tool_bar_while_recording_plays_back_as_clayer(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALLS", color=3)
    drawing = orlix.work / "layers.dxf"
    doc.saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ACTRECORD")
    orlix.wait_idle()
    # The box lists "0", "Defpoints" and "WALLS", the last; "0" is current.
    macro = choose_walls_and_keep_the_macro(orlix)
    # One command with its one answer, not a change of the variable.
    actions = [(a.get("type"), a.get("name")) for a in macro]
    assert actions == [("command", "CLAYER")], ElementTree.tostring(macro)
    assert [a.get("type") for a in macro[0]] == ["input"], ElementTree.tostring(macro)
    # Back on layer 0, the macro makes WALLS current again.
    orlix.command("CLAYER")
    orlix.command("0")
    orlix.command("TOWALLS")
    orlix.wait_idle()
    orlix.command("LINE")
    orlix.command("0,0")
    orlix.command("10,10")
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("played.dxf")
    lines = ezdxf.readfile(saved).modelspace().query("LINE")
    assert [l.dxf.layer for l in lines] == ["WALLS"], [l.dxfattribs() for l in lines]


def select_by_handle(orlix, handle):
    """Makes the object of that handle the selected (pick-first) set."""
    orlix.command('(sssetfirst nil (ssadd (handent "%s")))' % handle)
    orlix.wait_idle()


def pick_the_red_line_while_recording(orlix, doc, name):
    """Saves the drawing (a red line from 0,0 to 10,0 among its objects),
    starts the program on it, starts recording and clicks the red line."""
    doc.set_modelspace_vport(height=30, center=(5, 2))
    drawing = orlix.work / name
    doc.saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ACTRECORD")
    orlix.wait_idle()
    red = sorted(red_pixels(orlix))
    if len(red) < 20:
        raise ScenarioError("the red line is not in the view")
    orlix.click(*red[len(red) // 2])
    orlix.wait_idle()


def test_a_layer_chosen_for_selected_objects_while_recording_plays_back_as_chprop(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALLS", color=3)
    # The first line red, so that it can be clicked.
    doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={"color": 1})
    second = doc.modelspace().add_line((0, 5), (10, 5))
    pick_the_red_line_while_recording(orlix, doc, "selected.dxf")
    # The box shows the selected line's layer; WALLS is the last entry.
    macro = choose_walls_and_keep_the_macro(orlix)
    # The pick, then the command that changes the selected objects'
    # properties: not a change recorded object by object.
    actions = [(a.get("type"), (a.get("name") or "").lstrip("_")) for a in macro]
    assert actions == [("command", "MAINSELECT"), ("command", "CHPROP")], ElementTree.tostring(macro)
    # Played with the other line selected first, the macro puts that line
    # on WALLS too.
    select_by_handle(orlix, second.dxf.handle)
    orlix.command("TOWALLS")
    orlix.wait_idle()
    saved = orlix.save_as("played.dxf")
    layers = {l.dxf.start.y: l.dxf.layer for l in ezdxf.readfile(saved).modelspace().query("LINE")}
    assert layers == {0.0: "WALLS", 5.0: "WALLS"}, layers
