"""Every copy the program saves reads back, in the program and in ezdxf, with
the same entities and objects, and what a read had to repair is listed:
objects of classes it does not know, a block record without a name, layouts
whose links to their blocks were lost."""

import re
import shutil

import ezdxf

BATCH_BOUND = 90


def pairs(path):
    lines = path.read_text().split("\n")
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def write_pairs(path, groups):
    path.write_text("".join("%s\n%s\n" % group for group in groups))


def save_copy(orlix, drawing, copy, opening="open"):
    """Opens the drawing in a batch run (or recovers it), saves it as copy
    and ends; returns what the run printed."""
    script = orlix.work / ("save-%s.scr" % copy.stem)
    if opening == "recover":
        lines = ["FILEDIA 0", "_RECOVER", str(drawing), "SAVEAS", str(copy), "_EXIT"]
        args = ("-b", script)
    else:
        lines = ["FILEDIA 0", "SAVEAS", str(copy), "_EXIT"]
        args = ("-b", script, drawing)
    script.write_text("\n".join(lines) + "\n")
    result = orlix.run_batch(*args, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, "saving %s ended with %d:\n%s" % (copy.name, result.returncode, out[-3000:])
    assert copy.exists(), out[-3000:]
    return out


def save_twice(orlix, drawing, opening="open"):
    """Saves a copy of the drawing, then a copy of that copy: the program
    reads its own copy back. Returns both copies and the first run's output."""
    first = orlix.work / ("%s-copy.dxf" % drawing.stem)
    second = orlix.work / ("%s-copy2.dxf" % drawing.stem)
    out = save_copy(orlix, drawing, first, opening)
    save_copy(orlix, first, second)
    return first, second, out


def contents(path):
    document = ezdxf.readfile(str(path))
    return (sorted(entity.dxftype() for entity in document.modelspace()),
            sorted(entity.dxftype() for entity in document.objects))


def test_an_object_of_an_unknown_class_is_saved_under_its_name_and_the_copy_reads_back(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 10))
    drawing = orlix.work / "proxy.dxf"
    doc.saveas(drawing)
    groups = pairs(drawing)
    end = max(i for i, group in enumerate(groups) if group == ("0", "ENDSEC"))
    proxy = [("0", "ACAD_PROXY_OBJECT"), ("5", "FFF0"), ("330", doc.rootdict.dxf.handle),
             ("100", "AcDbProxyObject"), ("90", "499"), ("91", "0"), ("95", "0"), ("70", "0"), ("93", "0")]
    write_pairs(drawing, groups[:end] + proxy + groups[end:])

    first, second, _ = save_twice(orlix, drawing)
    for copy in (first, second):
        assert "ACAD_PROXY_OBJECT" in contents(copy)[1], copy.name
        assert contents(copy) == contents(drawing)


def test_names_with_control_characters_are_kept_with_underscores_and_listed_as_repaired(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 10))
    drawing = orlix.work / "control.dxf"
    doc.saveas(drawing)
    groups = pairs(drawing)
    end = max(i for i, group in enumerate(groups) if group == ("0", "ENDSEC"))
    # A type name and a dictionary entry's name with control characters in
    # them, as a damaged file holds: the root dictionary names the object.
    odd = [("0", "MY\x18OBJECT"), ("5", "FFF0"), ("330", doc.rootdict.dxf.handle), ("100", "AcDbMyObject"),
           ("90", "7")]
    root = next(i for i, group in enumerate(groups) if group == ("5", doc.rootdict.dxf.handle))
    entry = next(i for i in range(root, end) if groups[i][0] == "0")
    groups = groups[:entry] + [("3", "MY\x12ENTRY"), ("350", "FFF0")] + groups[entry:]
    end += 2
    write_pairs(drawing, groups[:end] + odd + groups[end:])

    first, second, out = save_twice(orlix, drawing)
    assert re.search(r"the object type MY_OBJECT holds control characters", out), out[-3000:]
    assert re.search(r"the dictionary entry MY_ENTRY holds control characters", out), out[-3000:]
    for copy in (first, second):
        assert "\x18" not in copy.read_text(errors="replace"), copy.name
        saved = ezdxf.readfile(str(copy))
        assert saved.rootdict["MY_ENTRY"].dxftype() == "MY_OBJECT", copy.name
        assert contents(copy)[0] == ["LINE"], copy.name
        assert contents(copy)[1] == contents(first)[1], copy.name


def test_an_end_of_file_padded_with_spaces_ends_the_drawing_and_its_copies_read_back(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 10))
    drawing = orlix.work / "padded.dxf"
    doc.saveas(drawing)
    # Another writer pads the last name; before, the drawing was refused,
    # and a recovered one saved the padded name as a record of its own.
    text = drawing.read_bytes()
    drawing.write_bytes(text[:text.rstrip().rindex(b"EOF")] + b" EOF  \n")

    first, second, _ = save_twice(orlix, drawing)
    for copy in (first, second):
        assert contents(copy) == contents(drawing), copy.name
        assert copy.read_text().rstrip().endswith("\n  0\nEOF"), copy.name


def test_a_named_objects_dictionary_that_claims_itself_as_owner_is_saved_as_owned_by_nothing(orlix):
    # A damaged drawing (found by fuzzing): its first dictionary has no valid
    # handle and names as owner the handle it is then given. Before, the
    # copy wrote that dictionary as its own owner, and a reader took another
    # dictionary for the named objects and lost the model layout.
    drawing = orlix.work / "owner.dxf"
    shutil.copyfile(orlix.source_dir / "tests/fuzz/regressions/named_objects_dictionary_owning_itself.dxf", drawing)
    first, second, out = save_twice(orlix, drawing, "recover")
    for copy in (first, second):
        saved = ezdxf.readfile(str(copy))
        assert saved.rootdict.dxf.owner == "0", copy.name
        assert sorted(saved.rootdict["ACAD_LAYOUT"].keys()) == ["Layout1", "Model"], copy.name
    assert sorted(ezdxf.readfile(str(second)).rootdict.keys()) == sorted(ezdxf.readfile(str(first)).rootdict.keys())


def test_a_block_record_without_a_name_takes_its_blocks_name_and_is_listed_as_repaired(orlix):
    doc = ezdxf.new("R2010")
    block = doc.blocks.new("B1")
    block.add_circle((0, 0), 5)
    doc.modelspace().add_blockref("B1", (1, 1))
    drawing = orlix.work / "nameless.dxf"
    doc.saveas(drawing)
    groups, kind = [], None
    for group in pairs(drawing):
        if group[0] == "0":
            kind = group[1]
        if kind == "BLOCK_RECORD" and group == ("2", "B1"):
            continue
        groups.append(group)
    write_pairs(drawing, groups)

    for opening in ("open", "recover"):
        first, second, out = save_twice(orlix, drawing, opening)
        assert re.search(r"BLOCK_RECORD record has no name", out), out[-3000:]
        for copy in (first, second):
            saved = ezdxf.readfile(str(copy))
            assert all(record.dxf.name for record in saved.block_records), copy.name
            assert [entity.dxftype() for entity in saved.blocks.get("B1")] == ["CIRCLE"]
            assert [insert.dxf.name for insert in saved.modelspace().query("INSERT")] == ["B1"]
        first.unlink()
        second.unlink()


def test_layouts_that_lost_their_links_to_their_blocks_are_linked_again_and_kept(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (1, 1))
    doc.layouts.new("Sheet2")
    doc.layouts.get("Layout1").add_circle((2, 2), 1)
    doc.layouts.get("Sheet2").add_circle((3, 3), 2)
    drawing = orlix.work / "layouts.dxf"
    doc.saveas(drawing)
    groups, kind, subclass = [], None, None
    for group in pairs(drawing):
        if group[0] == "0":
            kind, subclass = group[1], None
        if group[0] == "100":
            subclass = group[1]
        if kind == "BLOCK_RECORD" and group[0] == "340":
            continue
        if kind == "LAYOUT" and subclass == "AcDbLayout" and group[0] == "330":
            continue
        groups.append(group)
    write_pairs(drawing, groups)

    first, second, out = save_twice(orlix, drawing)
    assert re.search(r"layout Model and block \*Model_Space are not linked: they are linked again", out), out[-3000:]
    for copy in (first, second):
        saved = ezdxf.readfile(str(copy))
        assert saved.layouts.names() == ["Model", "Layout1", "Sheet2"], copy.name
        assert [entity.dxftype() for entity in saved.layouts.get("Model")] == ["LINE"]
        assert [round(entity.dxf.radius) for entity in saved.layouts.get("Layout1")] == [1]
        assert [round(entity.dxf.radius) for entity in saved.layouts.get("Sheet2")] == [2]


def test_a_drawing_recover_cannot_read_is_refused_with_its_reason(orlix):
    damaged = orlix.work / "damaged.dxf"
    damaged.write_bytes(bytes((i * 37 + 11) % 256 for i in range(3000)))
    script = orlix.work / "recover.scr"
    script.write_text("FILEDIA 0\n_RECOVER\n%s\n_EXIT\n" % damaged)
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode != 0
    reason = "%s could not be recovered: The file is not a DXF drawing." % damaged
    assert reason in out, out[-3000:]
    assert "Unable to recover drawing file\nThe file is not a DXF drawing." in err, err[-3000:]
