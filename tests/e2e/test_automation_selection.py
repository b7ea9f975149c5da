"""Other programs select entities of a drawing through its Document's
SelectionSets: sets of one name stay apart, a deleted set leaves the
collection, sets fill by window, crossing and a filter of group codes and
values, hand out their entities and take them back, and erase them from the
drawing the user saves. A selection on the screen that the user cancels is
reported as cancelled."""

import math
import subprocess

import dbus
import ezdxf

from orlix_e2e import _wait, start_served
from test_addon import module_folder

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


def test_a_set_an_add_on_keeps_is_counted_but_not_handed_out(orlix):
    client = start_served(orlix)
    path, _ = fixture(orlix)
    document = open_drawing(client, orlix, path)
    sets = client.get(document, "SelectionSets")
    assert client.get(sets, "Count") == 0
    folder = module_folder(orlix, "orlix_select_addon")
    client.call(document, "SendCommand",
                '(setvar "XLOADPATH" "%s") (xload "orlix_select_addon") (zebsel-keep) ' % folder)
    _wait(lambda: client.get(sets, "Count") == 1, 30, "the add-on's set")
    mine = client.call(sets, "Add", "Mine")
    assert client.get(sets, "Count") == 2
    name, _ = client.error_of(client.call, sets, "Item", 0)
    assert name == E_INVALIDARG
    assert client.call(sets, "Item", 1) == mine


def test_highlight_shows_a_sets_entities_highlighted_and_takes_it_back(orlix):
    client = start_served(orlix)
    path, _ = fixture(orlix)
    document = open_drawing(client, orlix, path)
    selection = client.call(client.get(document, "SelectionSets"), "Add", "Shown")
    client.call(selection, "Select", CROSSING, [0.0, 0.0, 0.0], [30.0, 30.0, 0.0])
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    view = (left, top, right, bottom)
    plain = orlix.grab()
    client.call(selection, "Highlight", True)
    orlix.wait_change(plain, view)
    client.call(selection, "Highlight", False)
    _wait(lambda: orlix.grab().differs_from(plain, view) == 0, 30, "the highlight to go")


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
    # Degrees, minutes and seconds round in their last field: never 44d59'60".
    assert client.call(utility, "AngleToString", math.radians(29.99999999), 1, 4) == "30d0'0.0\""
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


def page_ink(path, dots_per_mm=10):
    """Each page of a PDF file as poppler draws it, at dots_per_mm: the box
    of its ink in millimetres from the page's lower left corner (left,
    bottom, right, top), and the page's size in millimetres."""
    assert path.read_bytes().startswith(b"%PDF-"), path
    pages = []
    prefix = path.with_suffix("")
    subprocess.run(["pdftoppm", "-r", str(round(dots_per_mm * 25.4)), "-gray", str(path), str(prefix)], check=True)
    for picture in sorted(path.parent.glob(prefix.name + "-*.pgm")):
        data = picture.read_bytes()
        _, width, height, _, pixels = data.split(maxsplit=4)
        width, height = int(width), int(height)
        pixels = pixels[-width * height:]
        rows = [y for y in range(height) if min(pixels[y * width:(y + 1) * width]) < 200]
        columns = [x for x in range(width) if min(pixels[x::width]) < 200] if rows else []
        box = None
        if rows:
            box = (columns[0] / dots_per_mm, (height - rows[-1]) / dots_per_mm,
                   (columns[-1] + 1) / dots_per_mm, (height - rows[0]) / dots_per_mm)
        pages.append((box, (width / dots_per_mm, height / dots_per_mm)))
        picture.unlink()
    return pages


def two_sheets(session):
    """Two sheets: one with a circle in its lower left, one with a line
    along its top."""
    document = ezdxf.new("R2010")
    document.layout("Layout1").add_circle((40, 40), 20)
    second = document.layouts.new("Top")
    second.add_line((20, 180), (250, 180))
    path = session.work / "sheets.dxf"
    document.saveas(path)
    return path


def test_plot_to_file_writes_one_pdf_per_layout_and_a_failed_plot_does_not_block_the_next(orlix):
    client = start_served(orlix)
    document = open_drawing(client, orlix, two_sheets(orlix))
    plot = client.get(document, "Plot")

    # A plot into a folder that does not exist fails, and says why.
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    name, message = client.error_of(client.call, plot, "PlotToFile", str(orlix.work / "missing" / "sheet.pdf"))
    assert name == E_FAIL and "cannot be written" in message
    # The next plot is not told the engine is busy.
    out = orlix.work / "sheet.pdf"
    client.call(plot, "SetLayoutsToPlot", ["Layout1", "Top"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    circle_file = orlix.work / "sheet-Layout1.pdf"
    line_file = orlix.work / "sheet-Top.pdf"
    assert not out.exists()
    circle_pages, line_pages = page_ink(circle_file), page_ink(line_file)
    assert len(circle_pages) == 1 and len(line_pages) == 1
    (circle, _), (line, _) = circle_pages[0], line_pages[0]
    # The circle: 40 mm across, low on its sheet; the line: 230 mm long and
    # level, high on its own.
    assert circle and line, "a plotted page is blank"
    assert abs((circle[2] - circle[0]) - 40) < 1 and abs((circle[3] - circle[1]) - 40) < 1
    assert abs((line[2] - line[0]) - 230) < 1 and line[3] - line[1] < 1
    assert circle[3] < line[1]


def test_display_plot_preview_shows_the_preview_until_the_user_closes_it(orlix):
    client = start_served(orlix)
    document = open_drawing(client, orlix, two_sheets(orlix))
    plot = client.get(document, "Plot")
    pending = client.call_async(plot, "DisplayPlotPreview", 1)
    dialog = orlix.wait_window("Print Preview")
    assert not pending.answered()
    orlix.close_window(dialog)
    orlix.wait_gone(dialog)
    pending.answer()
    # While a batch plot is said to run, no preview is shown.
    client.put(plot, "BatchPlotProgress", True)
    name, _ = client.error_of(client.call, plot, "DisplayPlotPreview", 0)
    assert name == E_FAIL
    assert not orlix.find_window("Print Preview")
