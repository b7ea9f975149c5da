"""A client adds arcs, points, texts, multiline texts, polylines of every
kind, ellipses, splines, block references, rays, construction lines and
solids to the model space, the paper space and a block of a drawing another
program wrote; the saved file holds them as given, and arguments that make
no such entity are refused with the reason and add nothing."""

import math

import dbus
import ezdxf

from orlix_e2e import start_served
from test_automation_document import drawing_by_another_program, open_drawing

INVALID = "TRIV_AC_X.Error.E_INVALIDARG"


def rounded(values):
    return tuple(round(v, 6) for v in values)


def test_a_client_adds_every_kind_of_entity_and_the_file_holds_them(orlix):
    client = start_served(orlix)
    _, document = open_drawing(client, orlix, drawing_by_another_program(orlix))
    space = client.get(document, "ModelSpace")
    blocks = client.get(document, "Blocks")

    client.call(space, "AddArc", [1.0, 2.0, 0.0], 3.0, 0.0, math.pi / 2)
    client.call(space, "AddPoint", [4.0, 5.0, 0.0])
    client.call(space, "AddText", "Hall", [6.0, 7.0, 0.0], 2.5)
    client.call(space, "AddMText", [8.0, 9.0, 0.0], 20.0, "first\nsecond")
    client.call(space, "AddLightWeightPolyline", [0.0, 0.0, 10.0, 0.0, 10.0, 5.0])
    client.call(space, "AddPolyline", [0.0, 0.0, 2.0, 4.0, 0.0, 2.0, 4.0, 4.0, 2.0])
    client.call(space, "Add3DPoly", [0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 2.0, 0.0, 3.0])
    client.call(space, "AddEllipse", [20.0, 20.0, 0.0], [6.0, 0.0, 0.0], 0.5)
    client.call(space, "AddSpline", [0.0, 0.0, 0.0, 5.0, 5.0, 0.0, 10.0, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 0.0, 0.0])
    client.call(space, "AddRay", [0.0, 0.0, 0.0], [1.0, 1.0, 0.0])
    client.call(space, "AddXline", [5.0, 0.0, 0.0], [5.0, 1.0, 0.0])
    client.call(space, "AddSolid", [0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0])

    # A block made by the client takes entities and is inserted.
    door = client.call(blocks, "Add", [0.0, 0.0, 0.0], "Door")
    client.call(door, "AddArc", [0.0, 0.0, 0.0], 9.0, 0.0, math.pi / 2)
    client.call(door, "AddLine", [0.0, 0.0, 0.0], [9.0, 0.0, 0.0])
    assert client.get(door, "Count") == 2
    client.call(space, "InsertBlock", [30.0, 40.0, 0.0], "Door", 2.0, 2.0, 1.0, math.pi)
    paper = client.get(document, "PaperSpace")
    client.call(paper, "AddText", "Title", [10.0, 10.0, 0.0], 5.0)

    saved = orlix.work / "entities.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    drawing = ezdxf.readfile(saved)
    model = drawing.modelspace()
    arc = model.query("ARC")[0]
    assert (rounded(arc.dxf.center), arc.dxf.radius, round(arc.dxf.start_angle, 6), round(arc.dxf.end_angle, 6)) == (
        (1.0, 2.0, 0.0), 3.0, 0.0, 90.0)
    assert rounded(model.query("POINT")[0].dxf.location) == (4.0, 5.0, 0.0)
    text = model.query("TEXT")[0]
    assert (text.dxf.text, rounded(text.dxf.insert), text.dxf.height) == ("Hall", (6.0, 7.0, 0.0), 2.5)
    mtext = model.query("MTEXT")[0]
    assert mtext.plain_text().splitlines() == ["first", "second"]
    assert (rounded(mtext.dxf.insert), mtext.dxf.width) == ((8.0, 9.0, 0.0), 20.0)
    assert [rounded(p[:2]) for p in model.query("LWPOLYLINE")[0].get_points()] == [(0, 0), (10, 0), (10, 5)]
    polylines = {p.get_mode(): p for p in model.query("POLYLINE")}
    assert [rounded(v.dxf.location) for v in polylines["AcDb2dPolyline"].vertices] == [
        (0, 0, 2), (4, 0, 2), (4, 4, 2)]
    assert polylines["AcDb2dPolyline"].dxf.elevation[2] == 2.0
    assert [rounded(v.dxf.location) for v in polylines["AcDb3dPolyline"].vertices] == [
        (0, 0, 0), (1, 1, 1), (2, 0, 3)]
    ellipse = model.query("ELLIPSE")[0]
    assert (rounded(ellipse.dxf.center), rounded(ellipse.dxf.major_axis), ellipse.dxf.ratio) == (
        (20, 20, 0), (6, 0, 0), 0.5)
    assert [rounded(p) for p in model.query("SPLINE")[0].fit_points] == [(0, 0, 0), (5, 5, 0), (10, 0, 0)]
    ray = model.query("RAY")[0]
    assert rounded(ray.dxf.start) == (0, 0, 0)
    assert rounded(ray.dxf.unit_vector) == rounded((math.sqrt(0.5), math.sqrt(0.5), 0))
    assert rounded(model.query("XLINE")[0].dxf.unit_vector) == (0, 1, 0)
    assert [rounded(model.query("SOLID")[0].dxf.get(v)) for v in ("vtx0", "vtx1", "vtx2", "vtx3")] == [
        (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)]
    insert = model.query("INSERT")[0]
    assert (insert.dxf.name, rounded(insert.dxf.insert), insert.dxf.xscale, round(insert.dxf.rotation, 6)) == (
        "Door", (30, 40, 0), 2.0, 180.0)
    assert sorted(e.dxftype() for e in drawing.blocks.get("Door")) == ["ARC", "LINE"]
    assert [t.dxf.text for t in drawing.layouts.active_layout().query("TEXT")] == ["Title"]
    # The circle the other program drew is still there.
    assert len(model.query("CIRCLE")) == 1
    auditor = drawing.audit()
    assert not auditor.has_errors, [str(e.message) for e in auditor.errors]
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


REFUSED = [
    ("AddArc", ([0.0, 0.0, 0.0], 0.0, 0.0, 1.0), "radius"),
    ("AddText", ("two\nlines", [0.0, 0.0, 0.0], 2.0), "control"),
    ("AddText", ("Hall", [0.0, 0.0, 0.0], -2.0), "height"),
    ("AddMText", ([0.0, 0.0, 0.0], -1.0, "text"), "width"),
    ("AddLightWeightPolyline", ([0.0, 0.0, 1.0],), "at least 2 points"),
    ("AddPolyline", ([0.0, 0.0, 0.0, 1.0, 1.0, 1.0],), "elevation"),
    ("Add3DPoly", ("0,0,0",), "array"),
    ("AddEllipse", ([0.0, 0.0, 0.0], [0.0, 0.0, 0.0], 0.5), "major axis"),
    ("AddEllipse", ([0.0, 0.0, 0.0], [5.0, 0.0, 0.0], 1.5), "ratio"),
    ("AddSpline", ([0.0, 0.0, 0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]), "repeating"),
    ("InsertBlock", ([0.0, 0.0, 0.0], "NoSuchBlock", 1.0, 1.0, 1.0, 0.0), "no block"),
    ("InsertBlock", ([0.0, 0.0, 0.0], "*Model_Space", 1.0, 1.0, 1.0, 0.0), "layout"),
    ("InsertBlock", ([0.0, 0.0, 0.0], "Frame", 0.0, 1.0, 1.0, 0.0), "scales"),
    ("AddRay", ([1.0, 1.0, 0.0], [1.0, 1.0, 0.0]), "different"),
    # Coordinates and sizes that are no finite reals would be saved as
    # numbers no reader takes.
    ("AddLine", ([float("nan"), 0.0, 0.0], [1.0, 1.0, 0.0]), "finite"),
    ("AddLine", ([0.0, 0.0, 0.0], [float("inf"), 1.0, 0.0]), "finite"),
    ("AddCircle", ([0.0, 0.0, 0.0], float("inf")), "finite"),
    ("AddCircle", ([0.0, float("-inf"), 0.0], 1.0), "finite"),
    ("AddLightWeightPolyline", ([0.0, 0.0, float("nan"), 1.0],), "finite"),
]


def test_entities_that_cannot_be_made_are_refused_and_nothing_is_added(orlix):
    source = ezdxf.readfile(drawing_by_another_program(orlix))
    source.add_xref_def("site.dxf", "Site")
    path = orlix.work / "attached.dxf"
    source.saveas(path)
    client = start_served(orlix)
    _, document = open_drawing(client, orlix, path)
    space = client.get(document, "ModelSpace")
    blocks = client.get(document, "Blocks")
    frame = client.call(blocks, "Add", [0.0, 0.0, 0.0], "Frame")
    sash = client.call(blocks, "Add", [0.0, 0.0, 0.0], "Sash")
    client.call(sash, "InsertBlock", [0.0, 0.0, 0.0], "Frame", 1.0, 1.0, 1.0, 0.0)
    before = client.get(space, "Count")
    for member, args, reason in REFUSED:
        name, message = client.error_of(client.call, space, member, *args)
        assert (name, reason in message) == (INVALID, True), (member, name, message)
    # A block never comes to hold itself, directly or through another.
    for target, inserted in ((frame, "Frame"), (frame, "Sash")):
        name, message = client.error_of(client.call, target, "InsertBlock", [0.0, 0.0, 0.0], inserted,
                                        1.0, 1.0, 1.0, 0.0)
        assert name == INVALID and "itself" in message, message
    # An attached drawing's block takes nothing.
    site = client.call(blocks, "Item", "Site")
    name, message = client.error_of(client.call, site, "AddPoint", [0.0, 0.0, 0.0])
    assert name == INVALID and "attached" in message, message
    assert client.get(site, "Count") == 0
    assert client.get(space, "Count") == before
    assert client.get(frame, "Count") == 0

    saved = orlix.work / "refused.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    drawing = ezdxf.readfile(saved)
    assert [e.dxftype() for e in drawing.modelspace()] == ["CIRCLE"]
    assert list(drawing.blocks.get("Frame")) == []
    assert not drawing.audit().has_errors
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_a_polyline_of_a_hundred_thousand_vertices_is_added_in_one_call(orlix):
    client = start_served(orlix)
    _, document = open_drawing(client, orlix, drawing_by_another_program(orlix))
    space = client.get(document, "ModelSpace")
    points = [(float(i % 1000), float(i // 1000)) for i in range(100000)]
    client.call(space, "AddLightWeightPolyline", dbus.Array([c for p in points for c in p], signature="d"))
    saved = orlix.work / "long.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    (polyline,) = ezdxf.readfile(saved).modelspace().query("LWPOLYLINE")
    assert [tuple(p[:2]) for p in polyline.get_points()] == points
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def objects(*paths):
    return dbus.Array([dbus.ObjectPath(path) for path in paths], signature="o")


def test_a_client_groups_entities_and_reads_the_groups_another_program_made(orlix):
    source = ezdxf.new("R2010")
    model = source.modelspace()
    kept = [model.add_line((0, 0), (5, 0)), model.add_line((0, 1), (5, 1))]
    source.groups.new("Existing").extend(kept)
    path = orlix.work / "grouped.dxf"
    source.saveas(path)

    client = start_served(orlix)
    _, document = open_drawing(client, orlix, path)
    groups = client.get(document, "Groups")
    existing = client.call(groups, "Item", "Existing")
    assert client.get(existing, "Count") == 2
    assert client.get(client.call(existing, "Item", 1), "Handle") == kept[1].dxf.handle

    space = client.get(document, "ModelSpace")
    arc = client.call(space, "AddArc", [0.0, 0.0, 0.0], 2.0, 0.0, 1.0)
    point = client.call(space, "AddPoint", [1.0, 1.0, 0.0])
    text = client.call(space, "AddText", "Tag", [2.0, 2.0, 0.0], 1.0)
    doors = client.call(groups, "Add", "Doors")
    client.call(doors, "AppendItems", objects(arc, point, text))
    client.call(doors, "AppendItems", objects(point))  # already there: no second time
    client.call(doors, "RemoveItems", objects(text))
    assert client.get(doors, "Count") == 2
    assert client.get(doors, "Name") == "Doors"
    # Only entities of the drawing go in; a layer is refused and the group
    # stays as it was.
    layer = client.call(client.get(document, "Layers"), "Item", "0")
    name, message = client.error_of(client.call, doors, "AppendItems", objects(text, layer))
    assert name == INVALID and "entity" in message, message
    assert client.get(doors, "Count") == 2
    client.call(existing, "Delete")
    assert client.get(groups, "Count") == 1
    # An erased entity leaves its groups.
    gone = client.call(space, "AddLine", [0.0, 0.0, 0.0], [1.0, 0.0, 0.0])
    client.call(doors, "AppendItems", objects(gone))
    client.call(gone, "Delete")
    assert client.get(doors, "Count") == 2

    saved = orlix.work / "groups.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    drawing = ezdxf.readfile(saved)
    assert [name for name, _ in drawing.groups] == ["Doors"]
    assert sorted(e.dxftype() for e in drawing.groups.get("Doors")) == ["ARC", "POINT"]
    auditor = drawing.audit()
    assert not auditor.has_errors, [str(e.message) for e in auditor.errors]
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_a_client_adds_a_named_plot_configuration(orlix):
    client = start_served(orlix)
    _, document = open_drawing(client, orlix, drawing_by_another_program(orlix))
    configurations = client.get(document, "PlotConfigurations")
    before = client.get(configurations, "Count")
    sheet = client.call(configurations, "Add", "A3 sheet")
    assert client.call(configurations, "Add", "A3 sheet") == sheet  # the name in use answers its own
    assert client.get(configurations, "Count") == before + 1
    assert client.get(sheet, "Name") == "A3 sheet"
    name, _ = client.error_of(client.call, configurations, "Add", "no<good>")
    assert name == INVALID

    saved = orlix.work / "plots.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    drawing = ezdxf.readfile(saved)
    entry = drawing.rootdict["ACAD_PLOTSETTINGS"]["A3 sheet"]
    assert entry.dxftype() == "PLOTSETTINGS"
    assert not drawing.audit().has_errors
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
