"""Other programs work on one drawing through its Document object on the
bus: they read and set variables, make layers and styles current, send
commands to that drawing, group changes for one undo, purge, save and close,
hear the drawing's command and save events, and make security parameters
and layer state managers of their own."""

import os

import dbus
import ezdxf

from orlix_e2e import WAIT_TIMEOUT, _wait, start_served

E_FAIL = "TRIV_AC_X.Error.E_FAIL"
E_NOTIMPL = "TRIV_AC_X.Error.E_NOTIMPL"
E_INVALIDARG = "TRIV_AC_X.Error.E_INVALIDARG"
E_ACCESSDENIED = "TRIV_AC_X.Error.E_ACCESSDENIED"


def drawing_by_another_program(session, name="fixture.dxf"):
    """A drawing written by ezdxf with a used and an unused layer and a
    text style of its own."""
    document = ezdxf.new("R2010")
    document.layers.add("Walls")
    document.layers.add("Unused")
    document.styles.add("Notes", font="txt")
    document.modelspace().add_circle((50, 25), 10, dxfattribs={"layer": "Walls"})
    path = session.work / name
    document.saveas(path)
    return path


def open_drawing(client, orlix, path):
    documents = client.get("/Application", "Documents")
    document = client.call(documents, "Open", str(path))
    orlix.wait_window(path.name.replace(".", r"\."))
    return documents, document


def command_done(client, document, name, count=1):
    """Waits for the drawing's count-th end of the command."""
    _wait(lambda: len([e for e in client.heard("EndCommand", name) if e[0] == document]) >= count,
          WAIT_TIMEOUT, "the end of %s on %s" % (name, document))


def lines_of(path):
    return [(tuple(line.dxf.start)[:2], tuple(line.dxf.end)[:2], line.dxf.layer)
            for line in ezdxf.readfile(path).modelspace().query("LINE")]


def test_script_sets_variables_draws_undoes_purges_saves_and_closes(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    documents, document = open_drawing(client, orlix, fixture)
    before = client.get(documents, "Count")

    # Variables of every kind, read and set by name.
    assert client.call(document, "GetVariable", "CLAYER") == "0"
    client.call(document, "SetVariable", "OSMODE", 7)
    assert client.call(document, "GetVariable", "OSMODE") == 7
    client.call(document, "SetVariable", "TEXTSIZE", 3.5)
    assert client.call(document, "GetVariable", "TEXTSIZE") == 3.5
    client.call(document, "SetVariable", "USERI1", 1234)
    # A number too big for a 16-bit variable is refused, never cut to fit.
    for too_big in (70000, 40000):
        name, message = client.error_of(client.call, document, "SetVariable", "USERI1", too_big)
        assert name == E_FAIL and "USERI1" in message
    assert client.call(document, "GetVariable", "USERI1") == 1234
    # A read-only variable says so.
    name, message = client.error_of(client.call, document, "SetVariable", "DWGNAME", "other.dxf")
    assert name == E_ACCESSDENIED and "read-only" in message
    name, _ = client.error_of(client.call, document, "GetVariable", "NOSUCHVARIABLE")
    assert name == E_FAIL

    # The current layer and text style.
    # Names are taken; the layer and style objects are handed out, and
    # taken back too.
    client.put(document, "ActiveLayer", "Walls")
    client.put(document, "ActiveTextStyle", "Notes")
    walls = client.get(document, "ActiveLayer")
    assert client.get(walls, "Name") == "Walls"
    assert walls == client.call(client.get(document, "Layers"), "Item", "Walls")
    assert client.get(client.get(document, "ActiveTextStyle"), "Name") == "Notes"
    assert client.call(document, "GetVariable", "TEXTSTYLE") == "Notes"
    name, message = client.error_of(client.put, document, "ActiveLayer", "Nowhere")
    assert name == E_FAIL and "Nowhere" in message
    client.put(document, "ActiveLayer", dbus.ObjectPath(client.call(client.get(document, "Layers"), "Item", "0")))
    assert client.call(document, "GetVariable", "CLAYER") == "0"
    client.put(document, "ActiveLayer", dbus.ObjectPath(walls))
    assert client.call(document, "GetVariable", "CLAYER") == "Walls"
    # An object of another kind is refused, even one named like a layer.
    continuous = client.call(client.get(document, "Linetypes"), "Item", "Continuous")
    client.call(client.get(document, "Layers"), "Add", "Continuous")
    name, _ = client.error_of(client.put, document, "ActiveLayer", dbus.ObjectPath(continuous))
    assert name == E_FAIL
    assert client.call(document, "GetVariable", "CLAYER") == "Walls"
    # Model space, the current layout.
    assert client.get(document, "ActiveSpace") == 1
    assert client.get(client.get(document, "ActiveLayout"), "Name") == "Model"

    # A command sent to the drawing runs there.
    client.call(document, "SendCommand", "_LINE 0,0 10,10  ")
    command_done(client, document, "LINE")

    # Two changes inside one undo mark go with one undo.
    client.call(document, "StartUndoMark")
    client.call(document, "SetVariable", "USERI2", 5)
    client.call(document, "SetVariable", "USERR1", 2.5)
    client.call(document, "EndUndoMark")
    client.call(document, "SendCommand", "_U ")
    command_done(client, document, "U")
    assert client.call(document, "GetVariable", "USERI2") == 0
    assert client.call(document, "GetVariable", "USERR1") == 0.0
    assert client.call(document, "GetVariable", "USERI1") == 1234
    # Undo recording goes on after the mark: the next command is its own step.
    client.call(document, "SendCommand", "_LINE 20,0 30,0  ")
    command_done(client, document, "LINE", 2)

    client.call(document, "PurgeAll")
    saved = orlix.work / "saved.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    assert client.get(document, "Saved") is True
    client.call(document, "Close")
    assert client.get(documents, "Count") == before - 1
    name, _ = client.error_of(client.get, document, "Name")
    assert name == E_FAIL

    drawing = ezdxf.readfile(saved)
    assert sorted(lines_of(saved)) == [((0, 0), (10, 10), "Walls"), ((20, 0), (30, 0), "Walls")]
    assert drawing.header["$USERI1"] == 1234
    assert drawing.header["$USERI2"] == 0
    assert drawing.header["$TEXTSIZE"] == 3.5
    assert drawing.header["$CLAYER"] == "Walls"
    assert drawing.header["$TEXTSTYLE"] == "Notes"
    assert "Unused" not in drawing.layers
    assert "Walls" in drawing.layers
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_every_current_setting_a_client_puts_reads_back(orlix):
    client = start_served(orlix)
    drawing = ezdxf.new("R2010")
    # No current text style: the first read makes the standard one current.
    drawing.header["$TEXTSTYLE"] = ""
    drawing.styles.add("Notes", font="txt")
    drawing.dimstyles.new("Mine")
    drawing.linetypes.add("DASHEDX", [0.5, 0.25, -0.25])
    path = orlix.work / "current.dxf"
    drawing.saveas(path)
    _, document = open_drawing(client, orlix, path)

    # Running object snaps: on while some are set and not suspended. Off
    # suspends them (bit 16384), keeping them; on brings them back, or sets
    # the endpoint snap when none is kept.
    snaps = [
        # OSMODE before, put, OSMODE after, read back
        (3, False, 16387, False),
        (16387, True, 3, True),
        (3, True, 3, True),
        (0, True, 1, True),
        (1, False, 16385, False),
        (0, False, 0, False),
        (16384, True, 1, True),
    ]
    for before, put, expected, reads in snaps:
        client.call(document, "SetVariable", "OSMODE", before)
        client.put(document, "ObjectSnapMode", put)
        assert client.call(document, "GetVariable", "OSMODE") == expected, (before, put)
        assert client.get(document, "ObjectSnapMode") is reads, (before, put)

    # The text style, the linetype and the dimension style.
    assert client.call(document, "GetVariable", "TEXTSTYLE") == ""
    assert client.get(client.get(document, "ActiveTextStyle"), "Name") == "Standard"
    assert client.call(document, "GetVariable", "TEXTSTYLE") == "Standard"
    mine = client.call(client.get(document, "DimStyles"), "Item", "Mine")
    client.put(document, "ActiveDimStyle", dbus.ObjectPath(mine))
    notes = client.call(client.get(document, "TextStyles"), "Item", "Notes")
    client.put(document, "ActiveTextStyle", dbus.ObjectPath(notes))
    assert client.call(document, "GetVariable", "TEXTSTYLE") == "Notes"
    assert client.get(client.get(document, "ActiveDimStyle"), "Name") == "Mine"
    dashed = client.call(client.get(document, "Linetypes"), "Item", "DASHEDX")
    client.put(document, "ActiveLinetype", dbus.ObjectPath(dashed))
    assert client.get(client.get(document, "ActiveLinetype"), "Name") == "DASHEDX"
    # A null object and an object of another kind are refused; the layer stays.
    for wrong, error in ((dbus.ObjectPath("/"), E_INVALIDARG), (dbus.ObjectPath(dashed), E_FAIL)):
        name, _ = client.error_of(client.put, document, "ActiveLayer", wrong)
        assert name == error
    assert client.call(document, "GetVariable", "CLAYER") == "0"

    # The space: only model (1) and paper (0) are spaces.
    name, _ = client.error_of(client.put, document, "ActiveSpace", 2)
    assert name == E_INVALIDARG
    assert client.call(document, "GetVariable", "TILEMODE") == 1
    sheet = client.call(client.get(document, "Layouts"), "Item", "Layout1")
    client.put(document, "ActiveLayout", dbus.ObjectPath(sheet))
    assert client.get(client.get(document, "ActiveLayout"), "Name") == "Layout1"
    assert client.get(document, "ActiveSpace") == 0

    saved = ezdxf.readfile(orlix.save_as("current-saved.dxf"))
    assert saved.header["$TEXTSTYLE"] == "Notes"
    assert saved.header["$DIMSTYLE"] == "Mine"
    assert saved.header["$CELTYPE"] == "DASHEDX"
    assert saved.header["$TILEMODE"] == 0

    # A closed drawing answers nothing.
    client.call(document, "Close", False)
    for member in ("ObjectSnapMode", "ActiveLayer", "ActiveSpace", "MSpace"):
        name, _ = client.error_of(client.get, document, member)
        assert name == E_FAIL, member
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_command_sent_to_the_second_drawing_runs_and_is_heard_there_only(orlix):
    client = start_served(orlix)
    first_path = drawing_by_another_program(orlix, "first.dxf")
    second_path = drawing_by_another_program(orlix, "second.dxf")
    documents, first = open_drawing(client, orlix, first_path)
    _, second = open_drawing(client, orlix, second_path)
    # The first drawing is the one in front when the command is served.
    client.call(first, "Activate")
    assert client.get(first, "Active") is True

    client.call(second, "SendCommand", "_LINE 5,5 15,25  ")
    command_done(client, second, "LINE")
    assert client.get(first, "Active") is True
    assert [e for e in client.heard("BeginCommand", "LINE") if e[0] == first] == []
    assert [e for e in client.heard("EndCommand", "LINE") if e[0] == first] == []
    assert [e for e in client.heard("BeginCommand", "LINE") if e[0] == second]
    assert client.get(first, "Saved") is True
    assert client.get(second, "Saved") is False

    # SaveAs is heard on the drawing, begin before end, with its name.
    first_copy = orlix.work / "first-copy.dxf"
    second_copy = orlix.work / "second-copy.dxf"
    client.call(first, "SaveAs", str(first_copy), 25)
    client.call(second, "SaveAs", str(second_copy), 25)
    client.wait_event("EndSave", str(second_copy))
    events = [(e[0], e[1], e[2][0]) for e in client.events if e[1] in ("BeginSave", "EndSave")]
    assert (second, "BeginSave", str(second_copy)) in events
    assert events.index((second, "BeginSave", str(second_copy))) < events.index(
        (second, "EndSave", str(second_copy)))
    assert (first, "BeginSave", str(second_copy)) not in events
    assert ezdxf.readfile(first_copy).dxfversion == "AC1018"
    assert lines_of(first_copy) == []
    assert lines_of(second_copy) == [((5, 5), (15, 25), "0")]
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_refused_saves_keep_the_drawing_open_and_a_failed_wblock_keeps_the_target(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    documents, document = open_drawing(client, orlix, fixture)
    client.call(document, "SendCommand", "_LINE 0,0 40,40  ")
    command_done(client, document, "LINE")
    assert client.get(document, "Saved") is False
    count = client.get(documents, "Count")

    # A folder is no file to save to.
    folder = orlix.work / "a-folder"
    folder.mkdir()
    name, message = client.error_of(client.call, document, "SaveAs", str(folder), 13)
    assert name == E_FAIL and message
    assert folder.is_dir()
    # DWG is not written here, and no other format goes under that name.
    dwg = orlix.work / "copy.dwg"
    name, message = client.error_of(client.call, document, "SaveAs", str(dwg))
    assert name == E_FAIL and "DWG" in message
    assert not dwg.exists()
    # A close that was to save through a refused save keeps the drawing.
    name, _ = client.error_of(client.call, document, "Close", True, str(folder))
    assert name == E_FAIL
    assert client.get(documents, "Count") == count
    assert client.get(document, "Saved") is False
    assert client.get(document, "Name") == "fixture.dxf"

    # A drawing opened read-only is not saved over its file.
    copy = orlix.work / "readonly.dxf"
    copy.write_bytes(fixture.read_bytes())
    readonly = client.call(documents, "Open", str(copy), True)
    orlix.wait_window(r"readonly\.dxf")
    client.call(readonly, "SendCommand", "_LINE 1,1 2,2  ")
    command_done(client, readonly, "LINE")
    written = copy.read_bytes()
    name, _ = client.error_of(client.call, readonly, "Close", True)
    assert name == E_FAIL
    assert client.get(readonly, "Saved") is False
    assert copy.read_bytes() == written

    # A Wblock that fails on its way leaves the existing target as it was.
    target = orlix.work / "block.dxf"
    target.write_text("what was here\n")
    name, _ = client.error_of(client.call, document, "Wblock", str(target), dbus.ObjectPath(documents))
    assert name.startswith("TRIV_AC_X.Error.")
    assert target.read_text() == "what was here\n"
    assert [p.name for p in orlix.work.iterdir() if p.name.startswith("block.dxf.")] == []
    name, _ = client.error_of(client.call, document, "Wblock", str(target), dbus.ObjectPath("/"))
    assert name == E_INVALIDARG
    assert target.read_text() == "what was here\n"

    # The refusals lost nothing: the drawing saves where it may.
    good = orlix.work / "good.dxf"
    client.call(document, "SaveAs", str(good), 13)
    assert lines_of(good) == [((0, 0), (40, 40), "0")]
    # The read-only drawing still holds its changes: quitting would lose
    # them, so it is refused and names that drawing.
    name, message = client.error_of(client.call, "/Application", "Quit")
    assert name == E_FAIL and "readonly.dxf" in message, message


def test_security_parameters_round_trip_and_layer_states_are_not_built(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)

    params = client.server_call("CreateObject", "TRIV_AC_X.CadSecurityParams")
    # The strongest defaults the crypt service offers.
    assert client.get(params, "Algorithm") == 26625
    assert client.get(params, "KeyLength") == 128
    assert client.get(params, "ProviderType") == 1
    assert "Enhanced" in client.get(params, "ProviderName")
    assert client.get(params, "Password") == ""
    values = {"Action": 48, "Password": "s3cret", "ProviderType": 24,
              "ProviderName": "Microsoft Enhanced RSA and AES Cryptographic Provider", "Algorithm": 26625,
              "KeyLength": 56, "Subject": "CN=Drafter", "Issuer": "CN=Office CA", "SerialNumber": "0A1B",
              "Comment": "Checked", "TimeServer": "time.example.org"}
    for member, value in values.items():
        client.put(params, member, value)
    for member, value in values.items():
        assert client.get(params, member) == value, member

    # A DXF file carries no password or signature: asked for one, nothing is saved.
    protected = orlix.work / "protected.dxf"
    name, message = client.error_of(client.call, document, "SaveAs", str(protected), 13, dbus.ObjectPath(params))
    assert name == E_FAIL and "password" in message
    assert not protected.exists()
    # The password went with the save that took it.
    assert client.get(params, "Password") == ""
    client.put(params, "Action", 0)
    plain = orlix.work / "plain.dxf"
    client.call(document, "SaveAs", str(plain), 13, dbus.ObjectPath(params))
    assert ezdxf.readfile(plain).modelspace().query("CIRCLE")
    name, _ = client.error_of(client.call, document, "SaveAs", str(plain), 13, "not an object")
    assert name == E_INVALIDARG

    layers = client.server_call("CreateObject", "TRIV_AC_X.CadLayerStateManager")
    for member, args in (("Save", ("state", 65535)), ("Restore", ("state",)), ("Delete", ("state",)),
                         ("Rename", ("state", "other")), ("Import", ("states.las",)),
                         ("Export", ("state", "states.las")), ("SetDatabase", (dbus.ObjectPath(document),))):
        name, _ = client.error_of(client.call, layers, member, *args)
        assert name == E_NOTIMPL, member
    name, _ = client.error_of(client.get, layers, "Mask")
    assert name == E_NOTIMPL
    assert os.listdir(orlix.work).count("states.las") == 0
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_import_and_export_use_the_formats_the_program_reads_and_writes(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)
    part = ezdxf.new("R2000")
    part.modelspace().add_line((0, 0), (5, 0))
    part_path = orlix.work / "part.dxf"
    part.saveas(part_path)

    # The part comes in twice as big, at the point given as text.
    client.call(document, "Import", str(part_path), "100,50", 2.0)
    exported = orlix.work / "exported.dxf"
    client.call(document, "Export", str(exported), "DXF", dbus.ObjectPath("/"))
    assert lines_of(exported) == [((100, 50), (110, 50), "0")]
    assert ezdxf.readfile(exported).modelspace().query("CIRCLE")

    # Formats the program does not read or write are refused, and an
    # existing file under the name stays as it was.
    other = orlix.work / "part.dwg"
    other.write_bytes(b"AC1015 not really")
    name, message = client.error_of(client.call, document, "Import", str(other), "0,0", 1.0)
    assert name == E_FAIL and "DXF" in message
    kept = orlix.work / "kept.pdf"
    kept.write_text("kept\n")
    name, _ = client.error_of(client.call, document, "Export", str(kept), "PDF", dbus.ObjectPath("/"))
    assert name == E_FAIL
    assert kept.read_text() == "kept\n"
    # A file that does not read says why and changes nothing.
    broken = orlix.work / "broken.dxf"
    broken.write_text("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n")
    name, message = client.error_of(client.call, document, "Import", str(broken), "0,0", 1.0)
    assert name == E_FAIL and message
    # Nor does a place or a scale that is no finite number.
    for point, scale in (([float("nan"), 0.0, 0.0], 1.0), ([0.0, 0.0, 0.0], float("inf"))):
        name, message = client.error_of(client.call, document, "Import", str(part_path), point, scale)
        assert name == E_INVALIDARG and "finite" in message, message
    client.call(document, "Export", str(exported), "dxf", dbus.ObjectPath("/"))
    assert lines_of(exported) == [((100, 50), (110, 50), "0")]
    # Closed without a save wanted, the import is not kept.
    client.call(document, "Close", False)
    assert len(ezdxf.readfile(fixture).modelspace().query("LINE")) == 0
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def drawing_with_sheet_and_ucs(session):
    """A drawing written by ezdxf: a named coordinate system turned a
    quarter, and a sheet with its own viewport and one onto the model."""
    document = ezdxf.new("R2010")
    document.ucs.new("Tilted", dxfattribs={"origin": (10, 20, 0), "xaxis": (0, 1, 0), "yaxis": (-1, 0, 0)})
    document.modelspace().add_line((0, 0), (40, 0))
    sheet = document.layouts.get("Layout1")
    sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
    floating = sheet.add_viewport(center=(200, 150), size=(200, 100), view_center_point=(0, 0), view_height=50)
    sheet.add_line((20, 20), (60, 20))
    path = session.work / "sheet.dxf"
    document.saveas(path)
    paper = [e for e in sheet if e.dxftype() == "VIEWPORT" and e.dxf.id == 1][0]
    return path, paper.dxf.handle, floating.dxf.handle, floating.dxf.id


def test_client_sets_the_coordinate_system_and_the_viewport_worked_in(orlix):
    client = start_served(orlix)
    fixture, paper_handle, floating_handle, floating_number = drawing_with_sheet_and_ucs(orlix)
    _, document = open_drawing(client, orlix, fixture)
    systems = client.get(client.get(document, "Database"), "UserCoordinateSystems")
    tilted = client.call(systems, "Item", "Tilted")

    # The world is no named coordinate system: the null object.
    assert client.get(document, "ActiveUCS") == "/"
    client.put(document, "ActiveUCS", dbus.ObjectPath(tilted))
    assert client.get(document, "ActiveUCS") == tilted
    assert client.call(document, "GetVariable", "UCSORG") == [10.0, 20.0, 0.0]
    assert client.call(document, "GetVariable", "WORLDUCS") == 0
    # Objects that are no coordinate system, of another kind or none, are
    # refused and the current one stays.
    layer = client.call(client.get(document, "Layers"), "Item", "0")
    for wrong, error in ((dbus.ObjectPath(layer), E_FAIL), ("Nowhere", E_FAIL), (dbus.ObjectPath("/"), E_INVALIDARG)):
        name, _ = client.error_of(client.put, document, "ActiveUCS", wrong)
        assert name == error
    assert client.get(document, "ActiveUCS") == tilted

    # In the model the viewport worked in is the model's own; no sheet
    # viewport is active and there is none to work through.
    model_viewport = client.get(document, "ActiveViewport")
    assert client.get(model_viewport, "Name") == "*Active"
    client.put(document, "ActiveViewport", dbus.ObjectPath(model_viewport))
    assert client.get(document, "MSpace") is False
    name, _ = client.error_of(client.put, document, "MSpace", True)
    assert name == E_FAIL
    name, _ = client.error_of(client.get, document, "ActivePViewport")
    assert name == E_FAIL

    # On the sheet: its own viewport first, then the model through the
    # floating one, and back.
    client.put(document, "ActiveSpace", 0)
    assert client.get(document, "MSpace") is False
    assert client.get(client.get(document, "ActivePViewport"), "Handle") == paper_handle
    client.put(document, "MSpace", True)
    floating = client.get(document, "ActivePViewport")
    assert client.get(floating, "Handle") == floating_handle
    assert client.get(document, "ActiveViewport") == floating
    assert client.call(document, "GetVariable", "CVPORT") == floating_number
    client.put(document, "MSpace", False)
    assert client.get(client.get(document, "ActiveViewport"), "Handle") == paper_handle
    assert client.call(document, "GetVariable", "CVPORT") == 1
    client.put(document, "ActivePViewport", dbus.ObjectPath(floating))
    assert client.get(document, "MSpace") is True
    # A line of the sheet or the model's viewport is no viewport of it.
    sheet_line = client.call(client.get(document, "PaperSpace"), "Item", 2)
    for wrong in (sheet_line, model_viewport):
        name, _ = client.error_of(client.put, document, "ActivePViewport", dbus.ObjectPath(wrong))
        assert name == E_INVALIDARG
    assert client.get(document, "ActivePViewport") == floating

    # The user's save keeps the coordinate system and the viewport worked in.
    saved = ezdxf.readfile(orlix.save_as("saved.dxf"))
    assert saved.header["$UCSNAME"] == "Tilted"
    assert tuple(saved.header["$UCSORG"]) == (10.0, 20.0, 0.0)
    assert tuple(saved.header["$UCSXDIR"]) == (0.0, 1.0, 0.0)
    assert tuple(saved.header["$UCSYDIR"]) == (-1.0, 0.0, 0.0)
    assert saved.layouts.get("Layout1").dxf_layout.dxf.viewport_handle == floating_handle
    assert saved.audit().has_errors is False

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    client.close()


def test_coordinate_systems_and_viewports_tell_and_take_their_geometry(orlix):
    client = start_served(orlix)
    fixture, _, floating_handle, floating_number = drawing_with_sheet_and_ucs(orlix)
    _, document = open_drawing(client, orlix, fixture)
    systems = client.get(client.get(document, "Database"), "UserCoordinateSystems")
    tilted = client.call(systems, "Item", "Tilted")

    # The named system another program wrote: its origin and axes.
    assert client.get(tilted, "Origin") == [10.0, 20.0, 0.0]
    assert client.get(tilted, "XVector") == [0.0, 1.0, 0.0]
    assert client.get(tilted, "YVector") == [-1.0, 0.0, 0.0]
    client.put(tilted, "Origin", [5.0, 6.0, 7.0])
    assert client.get(tilted, "Origin") == [5.0, 6.0, 7.0]
    name, _ = client.error_of(client.put, tilted, "XVector", [0.0, 0.0, 0.0])
    assert name == E_INVALIDARG
    assert client.get(tilted, "XVector") == [0.0, 1.0, 0.0]

    # The model's viewport: the view it shows.
    model = client.get(document, "ActiveViewport")
    assert client.get(model, "Direction") == [0.0, 0.0, 1.0]
    assert len(client.get(model, "Center")) == 2 and client.get(model, "Height") > 0
    client.put(model, "Height", 123.0)
    assert client.get(model, "Height") == 123.0
    name, _ = client.error_of(client.put, model, "Height", -1.0)
    assert name == E_INVALIDARG
    assert client.get(model, "Height") == 123.0

    # On the sheet, working on the paper: the sheet's own viewport is the
    # one worked in, whatever the layout named.
    client.put(document, "ActiveSpace", 0)
    assert client.get(document, "MSpace") is False
    paper = client.get(document, "ActivePViewport")
    assert client.get(paper, "Number") == 1
    client.put(document, "MSpace", True)
    floating = client.get(document, "ActivePViewport")
    assert client.get(floating, "Handle") == floating_handle
    assert client.get(floating, "Number") == floating_number
    assert client.get(floating, "Center") == [200.0, 150.0, 0.0]
    assert (client.get(floating, "Width"), client.get(floating, "Height")) == (200.0, 100.0)
    assert client.get(floating, "ViewCenter") == [0.0, 0.0]
    assert client.get(floating, "ViewHeight") == 50.0
    client.put(floating, "ViewHeight", 25.0)
    client.put(floating, "Center", [180.0, 140.0, 0.0])

    saved = ezdxf.readfile(orlix.save_as("geometry.dxf"))
    assert tuple(saved.ucs.get("Tilted").dxf.origin) == (5.0, 6.0, 7.0)
    viewport = [e for e in saved.layouts.get("Layout1") if e.dxftype() == "VIEWPORT"
                and e.dxf.handle == floating_handle][0]
    assert viewport.dxf.view_height == 25.0 and tuple(viewport.dxf.center)[:2] == (180.0, 140.0)
    assert saved.audit().has_errors is False

    # A drawing of the program's own, its sheet shown the first time: the
    # paper is worked on, through the sheet's own viewport.
    fresh = client.call(client.get("/Application", "Documents"), "Add", "")
    client.put(fresh, "ActiveSpace", 0)
    assert client.get(fresh, "MSpace") is False
    sheet_own = client.get(fresh, "ActivePViewport")
    space = client.get(fresh, "PaperSpace")
    viewports = [item for item in (client.call(space, "Item", i) for i in range(client.get(space, "Count")))
                 if client.get(item, "ObjectName") == "VIEWPORT"]
    assert viewports and sheet_own == viewports[0], (sheet_own, viewports)
    assert client.get(fresh, "ActiveViewport") == sheet_own

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    client.close()
