"""The drawing named on the command line is read while the program sets itself
up: its profile, its modules, its windows. What a user sees must not change:
a drawing another program wrote opens whole and is saved as it was read, on
every core or held to one, and as the same drawing opened later by OPEN is
saved; a damaged one is refused with the same questions and boxes as ever, in
the same order, and nothing is written beside it."""

import ezdxf

from test_large_save import (BATCH_BOUND, UNATTENDED, after_header, batch_save, make_large,
                             saved_on_every_core_and_on_one, summary)

ENTITIES = 3000


def folder_contents(folder):
    return {path.name: path.read_bytes() for path in folder.iterdir() if path.is_file()}


def cut_short(orlix, part):
    """An ezdxf drawing cut off after that part of its bytes, inside its
    entities: the reader says where, and recovery is offered. Returns the
    damaged file and the whole drawing's bytes."""
    whole = orlix.work / "whole.dxf"
    make_large(whole, ENTITIES)
    data = whole.read_bytes()
    whole.unlink()
    damaged = orlix.work / "damaged.dxf"
    damaged.write_bytes(data[:int(len(data) * part)])
    return damaged, data


def test_a_drawing_given_at_start_is_shown_and_saved_as_another_program_wrote_it(orlix):
    drawing = orlix.work / "given.dxf"
    make_large(drawing, ENTITIES)
    before = drawing.read_bytes()
    saved_on_every_core_and_on_one(orlix, drawing, ENTITIES)

    # On screen: the title names it and the view shows it.
    orlix.start(drawing)
    orlix.wait_title(r"given\.dxf")
    (left, top, right, bottom), background = orlix.view()
    # The title comes before the picture: waited for, the view shows it.
    orlix.wait_shot(lambda shot: sum(1 for _, _, colour in shot.region(left, top, right, bottom, step=3)
                                     if colour != background) > 500,
                    "the view to show the drawing given at start", timeout=120)
    orlix.focus(orlix.main_window)
    saved = orlix.save_as("given-again.dxf")
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    assert summary(saved) == summary(drawing)
    assert drawing.read_bytes() == before


def test_a_damaged_drawing_given_at_start_is_refused_as_ever_and_nothing_is_written(orlix):
    damaged, _ = cut_short(orlix, 2 / 3)
    before = folder_contents(orlix.work)

    orlix.start(damaged, wait_for_window=False)
    question = orlix.wait_window(r"^Open Drawing$")
    orlix.focus(question)
    orlix.key("alt+n")
    orlix.wait_gone(question)
    refusal = orlix.wait_window(r"^Open Drawing$")
    orlix.focus(refusal)
    orlix.key("Return")
    orlix.wait_gone(refusal)
    orlix.main_window = orlix.wait_window(r"Orlix")
    # A new drawing to work in stands in for it.
    orlix.wait_title(r"Drawing1\.dxf")
    orlix.close_window(orlix.main_window)
    orlix.wait_exit()
    assert folder_contents(orlix.work) == before, "something was written beside the damaged drawing"


def test_a_damaged_drawing_in_a_batch_run_is_told_and_its_script_not_run(orlix):
    damaged, data = cut_short(orlix, 1 / 2)
    copy = orlix.work / "copy.dxf"
    script = orlix.work / ("save-%s.scr" % copy.stem)
    script.write_text("_SAVEAS\n%s\n_EXIT\n" % copy)
    before = folder_contents(orlix.work)
    result = orlix.run_batch("-b", script, damaged, timeout=180,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode != 0, out
    assert "did not open" in out, out
    assert "line " in out, out
    assert folder_contents(orlix.work) == before, "the batch run wrote beside the damaged drawing"
    assert not copy.exists()
    # The same file whole opens in the same way and saves.
    whole = orlix.work / "whole.dxf"
    whole.write_bytes(data)
    batch_save(orlix, whole, copy)
    assert len(list(ezdxf.readfile(str(copy)).modelspace())) == ENTITIES


def retyped(data, handle, kind, subclass, new_kind, new_subclass):
    """The DXF text with the object of that handle made an object of another
    type and subclass, as a class of an add-on writes its own."""
    head = ("  0\n%s\n  5\n%s\n" % (kind, handle)).encode()
    at = data.index(head)
    marker = ("100\n%s\n" % subclass).encode()
    inner = data.index(marker, at)
    return (data[:at] + ("  0\n%s\n  5\n%s\n" % (new_kind, handle)).encode() + data[at + len(head):inner]
            + ("100\n%s\n" % new_subclass).encode() + data[inner + len(marker):])


def with_classes_of_an_add_on(path):
    """A drawing of several kinds of entity, metric, with variables away from
    their defaults, and an entity and an object of classes an add-on
    registers (named in its CLASSES section) that the program does not know."""
    make_large(path, ENTITIES)
    doc = ezdxf.readfile(str(path))
    doc.header["$MEASUREMENT"] = 1
    doc.header["$INSUNITS"] = 4
    doc.header["$LTSCALE"] = 2.5
    doc.header["$TEXTSIZE"] = 3.5
    doc.header["$PDMODE"] = 34
    doc.header["$LUPREC"] = 6
    doc.header["$CLAYER"] = "LAYER3"
    point = doc.modelspace().add_point((7, 8))
    record = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
    record.reset([(1, "kept by the add-on"), (40, 2.25)])
    doc.saveas(str(path))
    data = path.read_bytes().replace(b"\r\n", b"\n")
    data = retyped(data, point.dxf.handle, "POINT", "AcDbPoint", "ORLIXTESTTHING", "OrlixTestThing")
    data = retyped(data, record.dxf.handle, "XRECORD", "AcDbXrecord", "ORLIXTESTNOTE", "OrlixTestNote")
    classes = b"".join(
        ("  0\nCLASS\n  1\n%s\n  2\n%s\n  3\nOrlixTestAddOn\n 90\n0\n 91\n1\n280\n0\n281\n%d\n"
         % (name, cpp, entity)).encode()
        for name, cpp, entity in (("ORLIXTESTTHING", "OrlixTestThing", 1), ("ORLIXTESTNOTE", "OrlixTestNote", 0)))
    section = data.index(b"  2\nCLASSES\n")
    end = data.index(b"  0\nENDSEC\n", section)
    path.write_bytes(data[:end] + classes + data[end:])


def header_without_times(path):
    """The header's variables but the times of the save and of the editing."""
    doc = ezdxf.readfile(str(path))
    return {name: doc.header[name] for name in doc.header.varnames() if not name.startswith("$TD")}


def test_a_drawing_read_at_start_is_the_drawing_open_reads_later(orlix):
    drawing = orlix.work / "given.dxf"
    with_classes_of_an_add_on(drawing)
    timeline = dict(UNATTENDED, ORLIX_TIMELINE="1")

    # Named on the command line: read while the program sets itself up.
    at_start = orlix.work / "saved-at-start.dxf"
    script = orlix.work / "save.scr"
    script.write_text("_SAVEAS\n%s\n_EXIT\n" % at_start)
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=timeline)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "read taken" in out, "the drawing named at start was not the one read ahead\n" + out

    # Opened by OPEN once the program is up: read by the open itself.
    by_open = orlix.work / "saved-after-open.dxf"
    script = orlix.work / "open-save.scr"
    script.write_text("FILEDIA 0\n_OPEN\n%s\n_SAVEAS\n%s\n_EXIT\n" % (drawing, by_open))
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND, env=timeline)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "read taken" not in out, out

    # The same drawing: its classes, tables, blocks, entities and objects
    # byte for byte, its variables but the times.
    assert after_header(at_start) == after_header(by_open)
    assert header_without_times(at_start) == header_without_times(by_open)
    saved = ezdxf.readfile(str(at_start))
    assert saved.header["$MEASUREMENT"] == 1 and saved.header["$LTSCALE"] == 2.5
    kinds = [e.dxftype() for e in saved.modelspace()]
    assert len(kinds) == ENTITIES + 1 and kinds.count("ORLIXTESTTHING") == 1
    assert b"kept by the add-on" in at_start.read_bytes()
