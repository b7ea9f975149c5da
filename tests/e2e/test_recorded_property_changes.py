"""A layer chosen in the tool bar's layer box while the action recorder
records is kept in the macro as the CLAYER command with the layer's name,
and playing the macro makes that layer current again; chosen with objects
selected, it is kept as CHPROP, and the macro played on objects selected
first puts them on that layer. A layer turned off, frozen or locked in the
box's list is kept as the "-LAYER" command that does it, and a colour chosen
in the colour box as the colour, both played back. Judged by the saved macro
file and by the layers and colours saved after the play (ezdxf)."""

import base64
import struct
from xml.etree import ElementTree

import ezdxf

from orlix_e2e import ScenarioError
from test_first_minutes import red_pixels
from test_lisp_drawing import start_live
from test_property_boxes import bulb_rows, choose, line, open_list, tool_bar_boxes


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


def keep_the_macro(orlix, name):
    """Stops the recording, keeps it under the name and returns the macro
    file's root."""
    orlix.focus(orlix.main_window)
    orlix.command("ACTSTOP")
    orlix.command(name)
    orlix.wait_for(lambda: "Action macro %s was saved." % name in orlix.output(), "the macro to be saved")
    kept = [p for p in orlix.home.rglob("%s.am" % name)]
    assert kept, "no macro file"
    return ElementTree.parse(kept[0]).getroot()


def result_item(element):
    """The type and value of an input's recorded result: a 32-bit number or
    a text."""
    data = base64.b64decode(element.get("result"))
    (kind,) = struct.unpack(">i", data[:4])
    if kind == 5005:
        (size,) = struct.unpack(">I", data[4:8])
        return kind, "" if size == 0xFFFFFFFF else data[8:8 + size].decode("utf-16-be")
    return kind, struct.unpack(">i", data[4:8])[0]


def test_layers_switched_in_the_layer_list_while_recording_play_back_as_the_layer_command(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALLS", color=1)
    doc.layers.add("DOORS", color=3)
    drawing = orlix.work / "states.dxf"
    doc.saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ACTRECORD")
    orlix.wait_idle()
    popup = open_list(orlix, tool_bar_boxes(orlix)[0])
    x, y, width, height = orlix.geometry(popup)
    rows = bulb_rows(orlix.grab(), (x, y, x + width, y + height))
    # "0", "Defpoints", "WALLS", "DOORS".
    assert len(rows) == 4, rows
    orlix.click(x + 0 * 18 + 11, rows[2])           # WALLS off
    orlix.click(x + 1 * 18 + 11, rows[3])           # DOORS frozen
    orlix.click(x + 2 * 18 + 11, rows[3])           # DOORS locked
    orlix.key("Escape")
    orlix.wait_gone(popup)
    macro = keep_the_macro(orlix, "LAYERSTATES")
    # Each switch is the command that makes it, with its answers: the
    # option, the layer and the Enter that ends the option prompt.
    assert [(a.get("type"), a.get("name")) for a in macro] == [("command", "_-LAYER")] * 3, \
        ElementTree.tostring(macro)
    answers = [[result_item(i)[1] for i in command] for command in macro]
    assert answers == [["_OFF", "WALLS", ""], ["_FREEZE", "DOORS", ""], ["_LOCK", "DOORS", ""]], answers

    # Back as they were, the play switches them again.
    for line in ("-LAYER", "ON", "WALLS", "THAW", "DOORS", "UNLOCK", "DOORS", ""):
        orlix.command(line)
    orlix.wait_idle()
    orlix.command("LAYERSTATES")
    orlix.wait_for(lambda: 'Play of "LAYERSTATES" macro completed.' in orlix.output(), "the play to end")
    layers = ezdxf.readfile(orlix.save_as("played.dxf")).layers
    assert layers.get("WALLS").is_off() and not layers.get("WALLS").is_frozen()
    assert layers.get("DOORS").is_frozen() and layers.get("DOORS").is_locked()


def test_a_colour_chosen_in_the_colour_box_while_recording_is_kept_as_a_colour(orlix):
    drawing = orlix.work / "colour.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ACTRECORD")
    orlix.wait_idle()
    # ByLayer, ByBlock, then Red: the third entry.
    choose(orlix, tool_bar_boxes(orlix)[1], "Home", "Down", "Down", "Return")
    macro = keep_the_macro(orlix, "MAKERED")
    assert [(a.get("type"), a.get("name")) for a in macro] == [("command", "CECOLOR")], ElementTree.tostring(macro)
    (value,) = list(macro[0])
    assert result_item(value) == (5011, 1), ElementTree.tostring(macro)
    # Played after the colour went back to ByLayer, it makes red current again.
    orlix.command("CECOLOR")
    orlix.command("BYLAYER")
    orlix.wait_idle()
    orlix.command("MAKERED")
    orlix.wait_idle()
    line(orlix, "0,0", "10,0")
    lines = ezdxf.readfile(orlix.save_as("red.dxf")).modelspace().query("LINE")
    assert [l.dxf.color for l in lines] == [1], [l.dxfattribs() for l in lines]
