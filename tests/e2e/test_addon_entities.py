"""Add-on modules work on drawing objects as DXF-coded lists: a module moves
a line of a drawing another program wrote and changes one application's
extended data while the other's stays, one UNDO taking it back; an object with 64-bit and binary
groups put back through its list keeps them; every entity copied through
its own list equals the original; polyline, insert and block sequences make
what they should and a list that fails half-way leaves nothing; variables
read by name as GETVAR reads them, a read-only one is refused with its
message, an application name registers once, and an application message
reaches the module with its text; a list naming only a colour changes only
the colour. Judged by the saved DXF (read with ezdxf)
and what the script printed."""

import os
import shutil
from pathlib import Path

import ezdxf

BATCH_BOUND = 90
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}


def module_folder(orlix):
    built = Path(os.environ["ORLIX_TEST_ADDONS"]) / "orlix_test_entities.so"
    assert built.is_file(), "the test module was not built: %s" % built
    folder = orlix.work / "modules"
    folder.mkdir(exist_ok=True)
    shutil.copy(built, folder)
    return folder


def run_script(orlix, lines, drawing=None):
    folder = module_folder(orlix)
    script = orlix.work / "entities.scr"
    head = ['(setvar "XLOADPATH" "%s")' % folder, '(xload "orlix_test_entities")']
    script.write_text("".join(line + "\n" for line in head + lines + ["_EXIT"]))
    args = ["-b", script] + ([drawing] if drawing else [])
    result = orlix.run_batch(*args, timeout=BATCH_BOUND, env=UNATTENDED)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    assert "xload failed" not in out, out[-3000:]
    return out


def xdata_of(entity, app):
    return [tuple(tag) for tag in entity.get_xdata(app)] if entity.has_xdata(app) else None


def test_a_module_moves_a_line_keeping_the_extended_data_it_does_not_name(orlix):
    doc = ezdxf.new("R2010")
    for app in ("ZEBENT_A", "ZEBENT_B"):
        doc.appids.new(app)
    line = doc.modelspace().add_line((0, 0), (10, 0))
    line.set_xdata("ZEBENT_A", [(1000, "old a")])
    line.set_xdata("ZEBENT_B", [(1000, "kept b"), (1040, 2.5)])
    record = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
    big = (1 << 40) + 5
    chunk = bytes([1, 2, 0, 255, 16, 32])
    record.reset([(280, 1), (160, big), (310, chunk), (161, -7)])
    drawing = orlix.work / "from_elsewhere.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "moved.dxf"
    undone = orlix.work / "undone.dxf"
    out = run_script(orlix, [
        '(prin1 (list "TOUCH" (zebent-touch "%s")))' % record.dxf.handle,
        '(prin1 (list "MOVE" (zebent-move "%s" 5 5)))' % line.dxf.handle,
        "_SAVEAS %s" % saved,
        "_UNDO 1",
        "_SAVEAS %s" % undone,
    ], drawing)
    assert '("MOVE" 1)' in out, out[-3000:]
    assert '("TOUCH" 1)' in out, out[-3000:]
    result = ezdxf.readfile(saved)
    lines = [e for e in result.modelspace() if e.dxftype() == "LINE"]
    assert len(lines) == 1
    moved = lines[0]
    assert tuple(moved.dxf.start)[:2] == (5.0, 5.0)
    assert tuple(moved.dxf.end)[:2] == (15.0, 5.0)
    assert xdata_of(moved, "ZEBENT_A") == [(1000, "changed by the module")]
    assert xdata_of(moved, "ZEBENT_B") == [(1000, "kept b"), (1040, 2.5)]
    kept = result.entitydb[record.dxf.handle]
    tags = [(tag.code, tag.value) for tag in kept.tags]
    assert (160, big) in tags and (161, -7) in tags, tags
    assert (310, chunk) in tags, tags
    # The module's change is one step that one UNDO takes back.
    back = [e for e in ezdxf.readfile(undone).modelspace() if e.dxftype() == "LINE"][0]
    assert tuple(back.dxf.start)[:2] == (0.0, 0.0)
    assert xdata_of(back, "ZEBENT_A") == [(1000, "old a")]


def comparable(entity):
    """An entity's DXF attributes apart from its handle and owner."""
    attribs = entity.dxfattribs(drop={"handle", "owner"})
    return {key: (tuple(value) if hasattr(value, "__iter__") and not isinstance(value, str) else value)
            for key, value in attribs.items()}


def test_every_entity_copied_through_its_list_equals_the_original(orlix):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    block = doc.blocks.new("TAGGED")
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG", (0, 0), dxfattribs={"height": 2.0})
    msp.add_line((0, 0), (10, 5), dxfattribs={"color": 3})
    msp.add_circle((5, 5), 2.5)
    msp.add_arc((1, 1), 4, 10, 80)
    msp.add_point((7, 8))
    msp.add_text("words", dxfattribs={"height": 2.5, "insert": (3, 4)})
    msp.add_mtext("more words", dxfattribs={"char_height": 1.5, "insert": (9, 9)})
    msp.add_lwpolyline([(0, 0), (4, 0), (4, 3)], dxfattribs={"closed": True})
    msp.add_polyline2d([(0, 10), (5, 12), (9, 10)])
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    msp.add_ellipse((20, 20), major_axis=(5, 0), ratio=0.5)
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 0)])
    msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
    insert = msp.add_blockref("TAGGED", (30, 30))
    insert.add_auto_attribs({"TAG": "value"})
    drawing = orlix.work / "kinds.dxf"
    doc.saveas(drawing)
    originals = {}
    for e in msp:
        originals.setdefault(e.dxftype(), []).append(comparable(e))
    saved = orlix.work / "copied.dxf"
    out = run_script(orlix, [
        '(prin1 (list "COPIED" (zebent-copyall)))',
        "_SAVEAS %s" % saved,
    ], drawing)
    assert '("COPIED" ' in out, out[-3000:]
    result = ezdxf.readfile(saved)
    copies = {}
    for e in result.modelspace():
        copies.setdefault(e.dxftype(), []).append(e)
    assert sorted(copies) == sorted(originals)
    for kind, first in originals.items():
        entities = copies[kind]
        assert len(entities) == 2 * len(first), kind
        half = len(first)
        for original, copy in zip(entities[:half], entities[half:]):
            assert comparable(copy) == comparable(original), kind
    for kind in ("POLYLINE", "INSERT"):
        made = copies[kind]
        parts = [len(list(e.vertices)) if kind == "POLYLINE" else len(e.attribs) for e in made]
        assert parts[: len(parts) // 2] == parts[len(parts) // 2:], (kind, parts)
    copied_attribs = [a.dxf.text for a in copies["INSERT"][1].attribs]
    assert copied_attribs == ["value"]


def test_polyline_insert_and_block_sequences_and_a_list_failing_half_way(orlix):
    saved = orlix.work / "sequences.dxf"
    out = run_script(orlix, [
        '(prin1 (list "POLY" (zebent-poly)))',
        '(prin1 (list "BLOCKS" (zebent-blocks)))',
        "_SAVEAS %s" % saved,
    ])
    # Four lists accepted, no name before SEQEND.
    assert '("POLY" (5100 5100 5100 5100 0))' in out, out[-3000:]
    # BLOCK, ENDBLK twice (keyword answer), a nested BLOCK refused and the
    # definition abandoned, the reference with its attribute, the broken polyline.
    assert '("BLOCKS" (5100 -5005 5100 -5005 -5001 -5001 5100 5100 5100 -5001))' in out, out[-3000:]
    doc = ezdxf.readfile(saved)
    msp = doc.modelspace()
    polylines = [e for e in msp if e.dxftype() == "POLYLINE"]
    assert len(polylines) == 1, "the polyline that failed half-way is not in the drawing"
    assert [tuple(v.dxf.location)[:2] for v in polylines[0].vertices] == [(0.0, 0.0), (30.0, 20.0)]
    box = doc.blocks.get("BOX")
    assert box is not None
    assert sorted(e.dxftype() for e in box) == ["ATTDEF", "LINE", "LINE"], "the second definition replaced the first"
    assert doc.blocks.get("OUTER") is None and doc.blocks.get("INNER") is None
    inserts = [e for e in msp if e.dxftype() == "INSERT"]
    assert len(inserts) == 1 and inserts[0].dxf.name == "BOX"
    assert [(a.dxf.tag, a.dxf.text) for a in inserts[0].attribs] == [("TAG", "V1")]
    assert [e.dxftype() for e in msp if e.dxftype() == "LINE"] == []
    auditor = doc.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]


def test_variables_by_name_application_names_and_application_messages(orlix):
    saved = orlix.work / "names.dxf"
    out = run_script(orlix, [
        '(setvar "OSMODE" 37)',
        '(prin1 (list "OSMODE" (zebent-getvar "osmode") (getvar "OSMODE")))',
        '(prin1 (list "PLAIN" (zebent-getvar "LUNITS") (getvar "LUNITS") (zebent-getvar "CLAYER") (getvar "CLAYER")))',
        '(setvar "CECOLOR" "BYLAYER")',
        '(prin1 (list "BYLAYER" (zebent-getvar "CECOLOR")))',
        '(setvar "CECOLOR" "BYBLOCK")',
        '(prin1 (list "BYBLOCK" (zebent-getvar "cecolor")))',
        '(prin1 (list "SET" (zebent-setvar "osmode" 5) (getvar "OSMODE")))',
        '(prin1 (list "READONLY" (zebent-setvar "DWGNAME" "other.dxf")))',
        '(prin1 (list "REGAPP" (zebent-regapp "myApp") (zebent-regapp "MYAPP")))',
        '(prin1 (list "NOTIFY" (zebent-notify 1042 "ping")))',
        '(prin1 (list "HEARD" (zebent-heard)))',
        "_SAVEAS %s" % saved,
    ])
    assert '("OSMODE" 37 37)' in out, out[-3000:]
    assert '("PLAIN" 2 2 "0" "0")' in out, out[-3000:]
    assert '("BYLAYER" 256)' in out, out[-3000:]
    assert '("BYBLOCK" 0)' in out, out[-3000:]
    assert '("SET" 5100 5)' in out, out[-3000:]
    assert '("READONLY" 5019)' in out, out[-3000:]
    assert "DWGNAME is read only." in out, out[-3000:]
    assert '("REGAPP" (5100 0) (-5001 35))' in out, out[-3000:]
    assert '("NOTIFY" 1)' in out, out[-3000:]
    assert '("HEARD" (1042 "ping"))' in out, out[-3000:]
    doc = ezdxf.readfile(saved)
    assert "MYAPP" in doc.appids


def test_a_list_naming_only_a_colour_changes_the_colour_and_nothing_else(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALLS")
    space = doc.modelspace()
    line = space.add_line((1, 2), (7, 8), dxfattribs={"layer": "WALLS"})
    outline = space.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "WALLS"})
    drawing = orlix.work / "walls.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "coloured.dxf"
    out = run_script(orlix, [
        '(prin1 (list "COLOR" (zebent-color "%s" 3) (zebent-color "%s" 5)))' % (line.dxf.handle, outline.dxf.handle),
        "_SAVEAS %s" % saved,
    ], drawing)
    assert '("COLOR" 1 1)' in out, out[-3000:]
    result = ezdxf.readfile(saved).entitydb
    kept = result[line.dxf.handle]
    assert kept.dxf.color == 3
    assert (tuple(kept.dxf.start)[:2], tuple(kept.dxf.end)[:2]) == ((1.0, 2.0), (7.0, 8.0))
    assert kept.dxf.layer == "WALLS"
    polyline = result[outline.dxf.handle]
    assert polyline.dxf.color == 5 and polyline.dxf.layer == "WALLS"
    assert [tuple(p)[:2] for p in polyline.get_points("xy")] == [(0.0, 0.0), (5.0, 0.0), (5.0, 5.0)]
