"""The Properties tool bar's colour box offers "Select Colour...": the colour
picker opens, the colour typed there becomes the current colour and stays in
the box's list to be chosen again; a cancelled picker changes nothing. The
layer box's list shows, left of each layer, whether it is on, frozen and
locked; a click on a mark turns the layer off, freezes or locks it while the
list stays open, and the current layer is not frozen. Judged by the colours
and layers of the saved drawing (ezdxf), the marks' pixels and the view."""

import ezdxf

from orlix_e2e import ScenarioError
from test_first_minutes import red_pixels
from test_properties_palette import bands
from test_lisp_drawing import start_live

PICKER = r"^Select Color$"
BULB = (255, 220, 0)


def tool_bar_boxes(orlix):
    """Points in the boxes of the main window's top tool-bar row, left to
    right: the light stretches wider than the gaps between its icons."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    shot = orlix.grab()
    y = top + 35
    boxes, start = [], None
    for x in range(left, left + width):
        if sum(shot.pixel(x, y)) / 3 > 235:
            start = x if start is None else start
        elif start is not None:
            if x - start > 60:
                boxes.append(((start + x) // 2, y))
            start = None
    if len(boxes) < 2:
        raise ScenarioError("no layer and colour boxes in the top tool-bar row")
    return boxes


def open_list(orlix, box):
    """Clicks the box and returns its list's window once it shows."""
    before = orlix.window_ids()
    orlix.click(*box)
    popup = orlix.wait_for(lambda: next((w for w, _ in orlix._windows() if w.id not in before), None),
                           "the box's list")
    orlix.wait_idle()
    return popup


def choose(orlix, box, *keys):
    open_list(orlix, box)
    orlix.key(*keys)
    orlix.wait_idle()


def line(orlix, start, end):
    orlix.focus(orlix.main_window)
    orlix.command("LINE")
    orlix.command(start)
    orlix.command(end)
    orlix.key("Return")
    orlix.wait_idle()


def test_select_colour_sets_a_colour_of_the_picker_and_keeps_it_in_the_list(orlix):
    drawing = orlix.work / "colours.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    colour_box = tool_bar_boxes(orlix)[1]

    choose(orlix, colour_box, "End", "Return")      # Select Colour...
    picker = orlix.wait_window(PICKER)
    orlix.focus(picker)
    orlix.key("ctrl+a")
    orlix.type("30")
    orlix.key("Return")
    orlix.wait_no_window(PICKER)
    line(orlix, "0,0", "10,0")                      # colour 30

    choose(orlix, colour_box, "Home", "Return")     # ByLayer
    line(orlix, "0,10", "10,10")

    choose(orlix, colour_box, "End", "Up", "Return")  # Colour 30, kept in the list
    line(orlix, "0,20", "10,20")

    choose(orlix, colour_box, "End", "Return")      # the picker, cancelled
    orlix.focus(orlix.wait_window(PICKER))
    orlix.key("Escape")
    orlix.wait_no_window(PICKER)
    line(orlix, "0,30", "10,30")

    saved = orlix.save_as("saved.dxf")
    lines = sorted(ezdxf.readfile(saved).modelspace().query("LINE"), key=lambda l: l.dxf.start.y)
    assert [l.dxf.color for l in lines] == [30, 256, 30, 30], [l.dxfattribs() for l in lines]


def bulb_rows(shot, rect):
    """The middle rows of the lit bulbs in the list's first column of marks,
    top to bottom."""
    left, top, right, bottom = rect
    rows = sorted({y for x, y, pixel in shot.region(left, top, left + 18, bottom) if pixel == BULB})
    return [(band[0] + band[-1]) // 2 for band in bands(rows)]


def test_the_layer_list_shows_and_toggles_on_frozen_and_locked(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALLS", color=1)
    doc.layers.add("DOORS", color=3)
    doc.modelspace().add_line((0, 0), (100, 60), dxfattribs={"layer": "WALLS"})
    drawing = orlix.work / "layers.dxf"
    doc.saveas(drawing)
    start_live(orlix, drawing)
    orlix.command("ZOOM")
    orlix.command("E")
    orlix.wait_idle()
    assert red_pixels(orlix), "the line on WALLS is not drawn"
    layer_box = tool_bar_boxes(orlix)[0]

    popup = open_list(orlix, layer_box)
    x, y, width, height = orlix.geometry(popup)
    rect = (x, y, x + width, y + height)
    rows = bulb_rows(orlix.grab(), rect)
    # "0", "Defpoints", "WALLS", "DOORS", every one on.
    assert len(rows) == 4, rows
    mark = lambda column, row: (x + column * 18 + 9 + 2, rows[row])

    orlix.click(*mark(0, 2))                        # WALLS off
    orlix.wait_for(lambda: len(bulb_rows(orlix.grab(), rect)) == 3, "WALLS's bulb to go dark")
    assert rows[2] not in bulb_rows(orlix.grab(), rect)
    orlix.click(*mark(1, 3))                        # DOORS frozen
    orlix.click(*mark(2, 0))                        # 0 locked
    orlix.click(*mark(1, 0))                        # 0 is current: not frozen
    orlix.wait_for(lambda: "Cannot freeze the current layer." in orlix.output(), "the refusal")
    assert popup.id in orlix.window_ids(), "the list closed"
    orlix.key("Escape")
    orlix.wait_gone(popup)

    orlix.wait_for(lambda: not red_pixels(orlix), "the line on WALLS to go from the view")
    saved = orlix.save_as("saved.dxf")
    layers = ezdxf.readfile(saved).layers
    assert layers.get("WALLS").is_off() and not layers.get("WALLS").is_frozen()
    assert layers.get("DOORS").is_frozen() and layers.get("DOORS").is_on()
    assert layers.get("0").is_locked() and not layers.get("0").is_frozen() and layers.get("0").is_on()
    assert not layers.get("WALLS").is_locked() and not layers.get("DOORS").is_locked()
