"""Dimensions copied into another drawing bring what they name: pasted from
the clipboard, inserted with a whole drawing file, or copied by another
program through the automation members, each keeps its own dimension style
(with the arrow block and line type the style names) and a block of its own
that draws it, even where the other drawing has a dimension block of the
same name; another program reads the drawing saved and finds nothing to
mend."""

import dbus
import ezdxf
from ezdxf.math import Vec2
from ezdxf.render.mleader import ConnectionSide

from orlix_e2e import start_served as served
from test_automation_entities import objects

STYLE = {"dimtxt": 0.3, "dimasz": 0.25, "dimexe": 0.1, "dimexo": 0.05, "dimgap": 0.07, "dimclrd": 3}


def first_drawing(path):
    """A linear and an aligned dimension in the style "ARCH": arrows from
    the block "Tick", the dimension line dashed; both drawn by one block."""
    doc = ezdxf.new("R2010")
    tick = doc.blocks.new("Tick")
    tick.add_line((-0.5, -0.5), (0.5, 0.5))
    doc.linetypes.add("DASHED", pattern=[0.5, 0.25, -0.25], description="Dashed __ __")
    style = doc.dimstyles.new("ARCH", dxfattribs=dict(STYLE))
    style.set_arrows(blk="Tick")
    style.dxf.dimltype = "DASHED"
    space = doc.modelspace()
    linear = space.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(10, 0), dimstyle="ARCH")
    linear.render()
    aligned = space.add_aligned_dim(p1=(0, 5), p2=(6, 13), distance=1, dimstyle="ARCH")
    aligned.render()
    # The aligned dimension shares the linear one's block, as some programs write.
    aligned.dimension.dxf.geometry = linear.dimension.dxf.geometry
    aligned.dimension.dxf.dimtype &= ~32
    doc.saveas(path)
    return path


def second_drawing(path):
    """A dimension of its own in the standard style, drawn by a block whose
    name the first drawing's dimensions use too."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_linear_dim(base=(0, -20), p1=(0, -25), p2=(40, -25)).render()
    doc.saveas(path)
    return path


def block_lines(doc, name):
    return sorted((tuple(round(v, 6) for v in e.dxf.start), tuple(round(v, 6) for v in e.dxf.end))
                  for e in doc.blocks.get(name) if e.dxftype() == "LINE")


def angle(dimension):
    """Tells the linear dimension (0) from the aligned one."""
    return round(dimension.dxf.get("angle", 0.0), 3)


def check_carried(first, saved, dimensions, own_block, own_lines):
    """The dimensions copied into the saved drawing keep A's style and
    arrows, each has a block of its own, the drawing's own dimension keeps
    its block, and ezdxf's audit finds nothing."""
    source = ezdxf.readfile(first)
    doc = ezdxf.readfile(saved)
    assert sorted(angle(d) for d in dimensions) == sorted(angle(d) for d in source.modelspace().query("DIMENSION"))
    style = doc.dimstyles.get("ARCH")
    for name, value in STYLE.items():
        assert style.dxf.get(name) == value, (name, style.dxf.get(name))
    # ezdxf names the records the style's handles lead to.
    assert style.dxf.dimblk == "Tick" and style.dxf.dimltype == "DASHED", (style.dxf.dimblk, style.dxf.dimltype)
    assert block_lines(doc, "Tick") == block_lines(source, "Tick")
    assert doc.linetypes.get("DASHED").pattern_tags.tags == source.linetypes.get("DASHED").pattern_tags.tags
    blocks = [d.dxf.geometry for d in dimensions]
    assert len(set(blocks)) == 2 and own_block not in blocks, (blocks, own_block)
    for dimension in dimensions:
        assert dimension.dxf.dimstyle == "ARCH"
        assert doc.blocks.get(dimension.dxf.geometry) is not None
    assert block_lines(doc, own_block) == own_lines
    auditor = doc.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]
    assert not auditor.has_fixes, [str(e) for e in auditor.fixes]
    return doc


def own_dimension(second):
    doc = ezdxf.readfile(second)
    dimension = doc.modelspace().query("DIMENSION")[0]
    return dimension.dxf.geometry, block_lines(doc, dimension.dxf.geometry)


def open_second(orlix, second):
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("open")
    orlix.command(str(second))
    orlix.wait_title(r"b\.dxf")


def inserted_into(orlix, second, first):
    """Opens the second drawing, inserts the first at 100,50 with the
    INSERT command typed, and saves it."""
    orlix.start(second)
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("insert")
    orlix.command(str(first))
    orlix.command("100,50")
    orlix.key("Return")  # scale factor <1>
    orlix.key("Return")  # rotation angle <0>
    orlix.wait_title(r"b\.dxf\*")
    return orlix.save_as("b-inserted.dxf")


def test_dimensions_pasted_into_another_drawing_keep_their_style_arrows_and_blocks(orlix):
    first = first_drawing(orlix.work / "a.dxf")
    second = second_drawing(orlix.work / "b.dxf")
    own_block, own_lines = own_dimension(second)
    orlix.start(first)
    orlix.command("copyclip")
    orlix.command("all")
    orlix.key("Return")
    orlix.wait_for(lambda: "application/x-orlix-embed-source" in (orlix.clipboard() or []),
                   "the copied drawing on the clipboard")
    open_second(orlix, second)
    orlix.command("pasteclip")
    orlix.command("100,50")
    orlix.wait_title(r"b\.dxf\*")
    saved = orlix.save_as("b-pasted.dxf")

    doc = ezdxf.readfile(saved)
    pasted = [d for d in doc.modelspace().query("DIMENSION") if d.dxf.geometry != own_block]
    doc = check_carried(first, saved, pasted, own_block, own_lines)
    # The block that draws each pasted dimension moved with its points.
    source = ezdxf.readfile(first)
    originals = {angle(d): d for d in source.modelspace().query("DIMENSION")}
    for dimension in pasted:
        original = originals[angle(dimension)]
        shift = dimension.dxf.defpoint2 - original.dxf.defpoint2
        assert shift.magnitude > 1
        assert (dimension.dxf.defpoint3 - original.dxf.defpoint3).isclose(shift)
        moved = sorted((tuple(round(v, 6) for v in (start + shift)), tuple(round(v, 6) for v in (end + shift)))
                       for start, end in block_lines(source, original.dxf.geometry))
        assert block_lines(doc, dimension.dxf.geometry) == moved


def test_dimensions_of_an_inserted_drawing_keep_their_style_arrows_and_blocks(orlix):
    first = first_drawing(orlix.work / "a.dxf")
    second = second_drawing(orlix.work / "b.dxf")
    own_block, own_lines = own_dimension(second)
    saved = inserted_into(orlix, second, first)

    doc = ezdxf.readfile(saved)
    assert [e.dxf.name for e in doc.modelspace().query("INSERT")] == ["a"]
    inserted = list(doc.blocks.get("a").query("DIMENSION"))
    check_carried(first, saved, inserted, own_block, own_lines)


def test_a_client_copies_dimensions_into_another_drawing(orlix):
    first = first_drawing(orlix.work / "a.dxf")
    second = second_drawing(orlix.work / "b.dxf")
    own_block, own_lines = own_dimension(second)
    client = served(orlix)
    documents = client.get("/Application", "Documents")
    source = client.call(documents, "Open", str(first))
    orlix.wait_window(r"a\.dxf")
    target = client.call(documents, "Open", str(second))
    orlix.wait_window(r"b\.dxf")
    model = client.get(source, "ModelSpace")
    dimensions = [client.call(model, "Item", i) for i in range(client.get(model, "Count"))]
    copies = client.call(source, "CopyObjects", objects(*dimensions),
                         dbus.ObjectPath(client.get(target, "ModelSpace")))
    assert [client.get(copy, "ObjectName") for copy in copies] == ["DIMENSION", "DIMENSION"]
    saved = orlix.work / "b-copied.dxf"
    client.call(target, "SaveAs", str(saved))
    client.close()

    doc = ezdxf.readfile(saved)
    copied = [d for d in doc.modelspace().query("DIMENSION") if d.dxf.geometry != own_block]
    check_carried(first, saved, copied, own_block, own_lines)


def styled_drawing(path):
    """A multileader in the style "Callout" (text style "Notes", arrows
    from the block "Tick"), its class listed, and a multiline in the style
    "Double"."""
    doc = ezdxf.new("R2010")
    doc.blocks.new("Tick").add_line((-0.5, -0.5), (0.5, 0.5))
    notes = doc.styles.new("Notes", dxfattribs={"font": "DejaVuSans.ttf", "width": 0.8})
    callout = doc.mleader_styles.duplicate_entry("Standard", "Callout")
    callout.dxf.char_height = 0.7
    callout.dxf.text_style_handle = notes.dxf.handle
    callout.dxf.arrow_head_handle = doc.blocks.get("Tick").block_record_handle
    leader = doc.modelspace().add_multileader_mtext("Callout")
    leader.set_content("Door")
    leader.add_leader_line(ConnectionSide.left, [Vec2(-5, -5)])
    leader.build(insert=Vec2(5, 0))
    double = doc.mline_styles.new("Double")
    double.elements.append(0.5)
    double.elements.append(-0.5)
    doc.modelspace().add_mline([(0, 10), (20, 10)], dxfattribs={"style_name": "Double"})
    doc.saveas(path)
    # The class of the multileader listed, as other programs list it.
    lines = path.read_text().split("\n")
    at = lines.index("CLASSES") + 1
    lines[at:at] = ["  0", "CLASS", "  1", "MULTILEADER", "  2", "AcDbMLeader", "  3", "ObjectDBX Classes",
                    " 90", "1025", " 91", "1", "280", "0", "281", "1"]
    path.write_text("\n".join(lines))
    return path


def test_multileader_and_multiline_styles_come_along_with_an_inserted_drawing(orlix):
    first = styled_drawing(orlix.work / "a.dxf")
    ezdxf.new("R2010").saveas(orlix.work / "b.dxf")
    saved = inserted_into(orlix, orlix.work / "b.dxf", first)

    doc = ezdxf.readfile(saved)
    check_styles(doc, doc.blocks.get("a"))


def test_a_client_copies_a_multileader_and_a_multiline_into_another_drawing(orlix):
    first = styled_drawing(orlix.work / "a.dxf")
    ezdxf.new("R2010").saveas(orlix.work / "b.dxf")
    client = served(orlix)
    documents = client.get("/Application", "Documents")
    source = client.call(documents, "Open", str(first))
    orlix.wait_window(r"a\.dxf")
    target = client.call(documents, "Open", str(orlix.work / "b.dxf"))
    orlix.wait_window(r"b\.dxf")
    model = client.get(source, "ModelSpace")
    entities = [client.call(model, "Item", i) for i in range(client.get(model, "Count"))]
    client.call(source, "CopyObjects", objects(*entities), dbus.ObjectPath(client.get(target, "ModelSpace")))
    saved = orlix.work / "b-copied.dxf"
    client.call(target, "SaveAs", str(saved))
    client.close()
    doc = ezdxf.readfile(saved)
    check_styles(doc, doc.modelspace())


def check_styles(doc, space):
    """The multileader and multiline in the space use A's styles, which
    name A's text style and arrow block; the audit finds nothing."""
    leader = space.query("MULTILEADER")[0]
    callout = doc.mleader_styles.get("Callout")
    assert callout is not None and leader.dxf.style_handle == callout.dxf.handle
    assert callout.dxf.char_height == 0.7
    assert doc.entitydb[callout.dxf.text_style_handle].dxf.name == "Notes"
    assert doc.styles.get("Notes").dxf.width == 0.8
    assert doc.entitydb[callout.dxf.arrow_head_handle].dxf.name == "Tick"
    line = space.query("MLINE")[0]
    double = doc.mline_styles.get("Double")
    assert double is not None and line.dxf.style_handle == double.dxf.handle
    assert [e.offset for e in double.elements] == [0.5, -0.5]
    assert ("MULTILEADER", "AcDbMLeader") in doc.classes.classes
    auditor = doc.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]
    assert not auditor.has_fixes, [str(e) for e in auditor.fixes]
