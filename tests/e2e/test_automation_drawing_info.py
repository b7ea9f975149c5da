"""Other programs read and change what a drawing keeps about itself through
its Document's database members: the summary information (title, author,
custom properties, ...), the preferences the drawing carries in its header,
the files it depends on; and they copy its entities into a space or block
of the same or another drawing. What they changed is in the drawing saved,
as another program reads it; what cannot be kept is refused and changes
nothing."""

import struct
import zlib

import dbus
import ezdxf

from orlix_e2e import start_served as served
from test_automation_entities import objects

INVALID = "TRIV_AC_X.Error.E_INVALIDARG"


def refused(client, function, *args):
    name, message = client.error_of(function, *args)
    assert name == INVALID, (name, message)
    return message


def open_fixture(orlix, client, path):
    documents = client.get("/Application", "Documents")
    document = client.call(documents, "Open", str(path))
    orlix.focus(orlix.wait_window(path.name.replace(".", r"\.")))
    return documents, document


def test_a_client_keeps_summary_information_and_preferences_in_the_drawing(orlix):
    client = served(orlix)
    fixture = orlix.work / "described.dxf"
    doc = ezdxf.new("R2010")
    doc.header.custom_vars.append("Client", "ACME")
    doc.header["$HYPERLINKBASE"] = "https://example.org/plans/"
    doc.modelspace().add_line((0, 0), (10, 0))
    doc.saveas(fixture)
    _, document = open_fixture(orlix, client, fixture)

    # What another program wrote reads back.
    summary = client.get(document, "SummaryInfo")
    assert client.get(summary, "NumCustomInfo") == 1
    assert client.call(summary, "GetCustomByKey", "client") == "ACME"
    assert client.get(summary, "HyperlinkBase") == "https://example.org/plans/"
    assert client.get(summary, "Title") == ""

    fields = {"Title": "Bridge over the Ouse", "Subject": "Footings", "Author": "R. Brunel",
              "Keywords": "bridge; stone", "Comments": "First issue", "RevisionNumber": "C2"}
    for field, value in fields.items():
        client.put(summary, field, value)
    assert client.get(document, "Saved") is False
    client.call(summary, "AddCustomInfo", "Project", "Arches")
    client.call(summary, "SetCustomByKey", "CLIENT", "Ajax")
    client.call(summary, "AddCustomInfo", "Spare", "x")
    client.call(summary, "RemoveCustomByIndex", 2)
    assert client.call(summary, "GetCustomByIndex", 1) == ["Project", "Arches"]
    # What a drawing cannot keep is refused and changes nothing.
    cases = [(client.call, summary, "AddCustomInfo", "project", "again"),
             (client.call, summary, "AddCustomInfo", "a=b", "x"),
             (client.call, summary, "AddCustomInfo", "", "x"),
             (client.call, summary, "GetCustomByIndex", 2),
             (client.call, summary, "RemoveCustomByKey", "Nothing"),
             (client.call, summary, "SetCustomByIndex", 0, "Project", "x"),
             (client.put, summary, "Title", "two\nlines"),
             (client.put, summary, "Author", "x" * 5000)]
    for function, *args in cases:
        refused(client, function, *args)
    assert client.get(summary, "NumCustomInfo") == 2
    assert client.get(summary, "Title") == fields["Title"]

    # Preferences kept in the header.
    preferences = client.get(document, "Preferences")
    assert client.get(preferences, "SolidFill") is True
    client.put(preferences, "SolidFill", False)
    client.put(preferences, "LineweightDisplay", True)
    client.put(preferences, "Lineweight", 35)
    client.put(preferences, "MaxActiveViewports", 16)
    for member, value in (("Lineweight", 7), ("MaxActiveViewports", 1), ("MaxActiveViewports", 65)):
        refused(client, client.put, preferences, member, value)
    assert client.get(preferences, "Lineweight") == 35
    # A change is a step the user can undo.
    assert client.get(preferences, "ObjectSortByPlotting") is True
    client.put(preferences, "ObjectSortByPlotting", False)
    orlix.command("U")
    orlix.wait_for(lambda: client.get(preferences, "ObjectSortByPlotting") is True, "the user's U taking it back")
    assert client.get(preferences, "MaxActiveViewports") == 16
    client.put(preferences, "ObjectSortByPlotting", False)

    saved_path = orlix.save_as("described-saved.dxf")
    saved = ezdxf.readfile(saved_path)
    assert list(saved.header.custom_vars.properties) == [("Client", "Ajax"), ("Project", "Arches")]
    assert saved.header["$HYPERLINKBASE"] == "https://example.org/plans/"
    # The save records who saved, and the summary information says so.
    saver = saved.header["$LASTSAVEDBY"]
    assert saver and client.get(summary, "LastSavedBy") == saver
    record = saved.rootdict["DWGPROPS"]
    tags = [(tag.code, tag.value) for tag in record.tags]
    for code, field in ((2, "Title"), (3, "Subject"), (4, "Author"), (6, "Comments"), (7, "Keywords"),
                        (9, "RevisionNumber")):
        assert (code, fields[field]) in tags, (code, tags)
    assert (8, saver) in tags and (300, "Client=Ajax") in tags and (301, "Project=Arches") in tags, tags
    assert saved.header["$FILLMODE"] == 0 and saved.header["$LWDISPLAY"] == 1
    assert saved.header["$CELWEIGHT"] == 35 and saved.header["$MAXACTVP"] == 16
    assert not saved.header["$SORTENTS"] & 32
    auditor = saved.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    client.close()


def png(path):
    """A 2 by 2 pixel picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def test_a_client_copies_entities_within_and_across_drawings_and_lists_the_files_a_drawing_needs(orlix):
    client = served(orlix)
    fixture = orlix.work / "plan.dxf"
    png(orlix.work / "photo.png")
    doc = ezdxf.new("R2010")
    doc.layers.add("Walls", color=1)
    door = doc.blocks.new("Door")
    door.add_line((0, 0), (1, 0))
    space = doc.modelspace()
    space.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls"})
    space.add_circle((5, 5), 2)
    space.add_blockref("Door", (20, 0))
    image = doc.add_image_def(filename="photo.png", size_in_pixel=(2, 2))
    space.add_image(image, insert=(30, 0), size_in_units=(2, 2))
    label = doc.blocks.new("Label")
    label.add_attdef("TAG", (0, 0))
    attribute = space.add_blockref("Label", (40, 0)).add_auto_attribs({"TAG": "A1"}).attribs[0].dxf.handle
    doc.saveas(fixture)
    documents, document = open_fixture(orlix, client, fixture)

    # The files the drawing needs: the picture, found beside it, and the
    # text fonts.
    dependencies = client.get(document, "FileDependencies")
    entries = [client.call(dependencies, "Item", i) for i in range(client.get(dependencies, "Count"))]
    listed = {(client.get(e, "Feature"), client.get(e, "FileName")): e for e in entries}
    picture = listed[("Image", "photo.png")]
    assert client.get(picture, "FullFileName") == str(orlix.work / "photo.png")
    assert client.get(picture, "FileSize") == (orlix.work / "photo.png").stat().st_size
    assert any(feature == "Text" for feature, _ in listed), listed
    refused(client, client.call, dependencies, "Item", len(entries))

    model = client.get(document, "ModelSpace")
    line, circle, reference = (client.call(model, "Item", i) for i in range(3))
    door_block = client.call(client.get(document, "Blocks"), "Item", "Door")
    layers = client.get(document, "Layers")
    # Copies beside the entities, in model space.
    copies = client.call(document, "CopyObjects", objects(line, circle))
    assert len(copies) == 2 and line not in copies and circle not in copies
    assert client.get(copies[0], "Layer") == "Walls"
    assert client.get(model, "Count") == 7
    # Into a block, with the map from each entity to its copy.
    into_block, pairs = client.call(document, "CopyObjects", objects(circle), dbus.ObjectPath(door_block), True)
    assert pairs == [[circle, into_block[0]]]
    assert client.get(door_block, "Count") == 2
    # Refused: nothing to copy, what is no entity, a block put into itself,
    # an owner that is no space or block, an entity named twice, objects
    # that are no array, an attribute without its block reference.
    for args in ((objects(),), (objects(client.call(layers, "Item", "Walls")),),
                 (objects(reference), dbus.ObjectPath(door_block)), (objects(line), dbus.ObjectPath(layers)),
                 (objects(line, line),), (objects(line), "Door"), (line,),
                 (objects(client.call(document, "HandleToObject", attribute)),)):
        refused(client, client.call, document, "CopyObjects", *args)
    assert client.get(model, "Count") == 7 and client.get(door_block, "Count") == 2
    saved = orlix.work / "plan-copied.dxf"
    client.call(document, "SaveAs", str(saved))

    # Into another drawing: the layer and the block come along.
    other = client.call(documents, "Add")
    other_model = client.get(other, "ModelSpace")
    across = client.call(document, "CopyObjects", objects(line, reference), dbus.ObjectPath(other_model))
    assert [client.get(copy, "ObjectName") for copy in across] == ["LINE", "INSERT"]
    # A picture refers to its definition, which the other drawing lacks.
    picture_entity = client.call(model, "Item", 3)
    refused(client, client.call, document, "CopyObjects", objects(picture_entity), dbus.ObjectPath(other_model))
    other_saved = orlix.work / "other.dxf"
    client.call(other, "SaveAs", str(other_saved))

    copied = ezdxf.readfile(saved)
    lines = copied.modelspace().query("LINE")
    assert [(tuple(l.dxf.start), l.dxf.layer) for l in lines] == [((0, 0, 0), "Walls")] * 2
    assert len(copied.modelspace().query("CIRCLE")) == 2
    assert [e.dxftype() for e in copied.blocks.get("Door")] == ["LINE", "CIRCLE"]
    assert not copied.audit().has_errors
    elsewhere = ezdxf.readfile(other_saved)
    assert [e.dxftype() for e in elsewhere.modelspace()] == ["LINE", "INSERT"]
    assert elsewhere.layers.get("Walls").color == 1
    assert elsewhere.modelspace().query("INSERT")[0].dxf.name == "Door"
    assert [e.dxftype() for e in elsewhere.blocks.get("Door")] == ["LINE", "CIRCLE"]
    auditor = elsewhere.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]

    client.close()


def with_sections(path, names, live=()):
    """A drawing ezdxf writes, with section planes of those names added to
    its model space as another program writes them; those named in live have
    live sectioning on (bit 1 of their flags)."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 0))
    handles = [doc.entitydb.next_handle() for _ in names]
    owner = doc.modelspace().block_record_handle
    doc.saveas(path)
    sections = "".join(
        "0\nSECTIONOBJECT\n5\n%s\n330\n%s\n100\nAcDbEntity\n8\n0\n100\nAcDbSection\n90\n1\n91\n%d\n1\n%s\n"
        "10\n0.0\n20\n0.0\n30\n1.0\n40\n1.0\n41\n1.0\n70\n50\n63\n5\n92\n2\n"
        "11\n0.0\n21\n%d.0\n31\n0.0\n11\n10.0\n21\n%d.0\n31\n0.0\n93\n0\n"
        % (handle, owner, 1 if name in live else 0, name, i, i)
        for i, (handle, name) in enumerate(zip(handles, names)))
    lines = path.read_text().split("\n")
    at = lines.index("ENTITIES")
    while not (lines[at].strip() == "ENDSEC" and lines[at - 1].strip() == "0"):
        at += 1
    # The new entities go just before the section's end.
    lines[at - 1:at - 1] = sections.rstrip("\n").split("\n")
    path.write_text("\n".join(lines))


def test_a_client_reads_the_sections_another_program_drew_and_adds_a_material(orlix):
    client = served(orlix)
    fixture = orlix.work / "sections.dxf"
    with_sections(fixture, ["North", "South"])
    _, document = open_fixture(orlix, client, fixture)

    sections = client.get(document, "SectionManager")
    assert client.get(sections, "Count") == 2
    south = client.call(sections, "Item", "south")
    assert client.get(south, "ObjectName") == "SECTIONOBJECT"
    assert client.call(sections, "Item", 1) == south
    refused(client, client.call, sections, "Item", 2)
    refused(client, client.call, sections, "Item", "West")
    assert client.call(sections, "GetUniqueSectionName", "North") == "North(2)"
    assert client.call(sections, "GetUniqueSectionName", "East") == "East"

    materials = client.get(document, "Materials")
    count = client.get(materials, "Count")
    oak = client.call(materials, "Add", "Oak")
    assert client.get(oak, "Name") == "Oak"
    assert client.call(materials, "Add", "OAK") == oak
    refused(client, client.call, materials, "Add", "a|b")
    assert client.get(materials, "Count") == count + 1

    saved_path = orlix.save_as("sections-saved.dxf")
    saved = ezdxf.readfile(saved_path)
    assert "Oak" in saved.materials
    assert saved_path.read_text().count("\nSECTIONOBJECT\n") == 2
    assert not saved.audit().has_errors
    client.close()


def section_flags(path):
    """The flags (group 91) of each section plane of the saved drawing, by name."""
    lines = [line.strip() for line in path.read_text().split("\n")]
    flags = {}
    for at in range(1, len(lines)):
        if lines[at] != "SECTIONOBJECT" or lines[at - 1] != "0":
            continue
        end = at + 1
        while lines[end] != "0":
            end += 2
        pairs = dict(zip(lines[at + 1:end:2], lines[at + 2:end:2]))
        flags[pairs["1"]] = int(pairs["91"])
    return flags


def test_a_client_finds_the_live_section_of_a_viewport_and_turns_live_sectioning_over(orlix):
    client = served(orlix)
    fixture = orlix.work / "live.dxf"
    with_sections(fixture, ["North", "South"], live=["South"])
    _, document = open_fixture(orlix, client, fixture)
    sections = client.get(document, "SectionManager")
    north, south = (client.call(sections, "Item", name) for name in ("North", "South"))
    viewport = dbus.ObjectPath(client.get(document, "ActiveViewport"))

    # What the other program left on answers first.
    assert client.call(sections, "GetLiveSection", viewport) == south
    assert client.get(south, "LiveSectionEnabled") is True
    assert client.get(north, "LiveSectionEnabled") is False
    # One live section a space: turning it on in one turns it off in the other.
    client.put(north, "LiveSectionEnabled", True)
    assert client.call(sections, "GetLiveSection", viewport) == north
    assert client.get(south, "LiveSectionEnabled") is False
    on_north = orlix.save_as("live-north.dxf")
    client.put(north, "LiveSectionEnabled", False)
    assert client.call(sections, "GetLiveSection", viewport) == "/"
    off = orlix.save_as("live-off.dxf")
    # Only a viewport answers.
    layer = dbus.ObjectPath(client.call(client.get(document, "Layers"), "Item", "0"))
    refused(client, client.call, sections, "GetLiveSection", layer)
    refused(client, client.call, sections, "GetLiveSection", dbus.ObjectPath("/"))

    assert section_flags(on_north) == {"North": 1, "South": 0}
    assert section_flags(off) == {"North": 0, "South": 0}
    assert not ezdxf.readfile(off).audit().has_errors
    client.close()
