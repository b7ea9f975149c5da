"""Nothing a drawing set, a script or a caller sends stalls the program or
drops work in silence. Attached drawings that fan out (each attaching the
next twice) open as fast as a plain chain, since each file is read once;
files attached that are no drawing (a folder, random bytes, a named pipe,
a device, a chain too deep) are each named with the reason and the drawing
opens without them. A save that fails and a nested script that cannot be
opened stop the batch run with exit code 3, and the lines after them never
run. A PLINE of thousands of points from a script and a client's polyline of
a hundred thousand vertices end up whole in the saved file."""

import os
import re

import ezdxf

from test_shipped_commands import write_script

# A run that goes wrong must end on its own well within this.
BATCH_BOUND = 120


def reference(doc, name, path):
    return doc.blocks.new(name, dxfattribs={"flags": 4, "xref_path": path})


def attaching(path, references, colour=7):
    """A drawing with a line, each (block, file) attached once, side by side."""
    doc = ezdxf.new("R2010")
    for i, (block, file) in enumerate(references):
        reference(doc, block, file)
        doc.modelspace().add_blockref(block, (0, 2 * i))
    doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={"color": colour})
    doc.saveas(str(path))


def run(orlix, script, *args):
    result = orlix.run_batch("-b", script, *args, timeout=BATCH_BOUND)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def test_attached_drawings_that_fan_out_open_at_once(orlix):
    work = orlix.work
    # Eighteen drawings, each attaching the next twice: 2^17 ways down to
    # the last one. Read along every way, the top one would never open.
    levels = 18
    for i in range(levels):
        nxt = "fan%d.dxf" % (i + 1)
        attaching(work / ("fan%d.dxf" % i), [] if i + 1 == levels else [("A%d" % i, nxt), ("B%d" % i, "./" + nxt)])
    # And one drawing attaching one small file 2 000 times.
    attaching(work / "many.dxf", [("R%d" % i, "fan%d.dxf" % (levels - 1)) for i in range(2000)])
    for top, blocks in (("fan0.dxf", {"A0", "B0"}), ("many.dxf", {"R0", "R1999"})):
        saved = work / ("saved-" + top)
        code, out, err = run(orlix, write_script(orlix, "open.scr", ["_SAVEAS", str(saved), "_EXIT"]), work / top)
        assert code == 0, out[-3000:] + err
        assert "circular" not in out and "left out" not in out and "not found" not in out, out[-3000:]
        doc = ezdxf.readfile(str(saved))
        assert blocks <= {b.name for b in doc.blocks if b.block.is_xref}
        # The references stay references: nothing of the files came in.
        assert not [e for b in doc.blocks if not b.is_any_layout for e in b]
        assert not doc.audit().has_errors


def test_attached_files_that_are_no_drawings_are_named_with_the_reason(orlix):
    work = orlix.work
    (work / "folder.dxf").mkdir()
    (work / "noise.dxf").write_bytes(bytes((i * 7919 + 13) % 256 for i in range(8192)))
    os.mkfifo(work / "pipe.dxf")
    for i in range(35):
        attaching(work / ("deep%d.dxf" % i), [] if i == 34 else [("D%d" % (i + 1), "deep%d.dxf" % (i + 1))])
    attaching(work / "plan.dxf", [("FOLDER", "folder.dxf"), ("NOISE", "noise.dxf"), ("PIPE", "pipe.dxf"),
                                  ("DEVICE", "/dev/zero"), ("DEEP", "deep0.dxf")])
    saved = work / "saved.dxf"
    # A read of the pipe would wait for a writer for ever.
    code, out, err = run(orlix, write_script(orlix, "open.scr", ["_SAVEAS", str(saved), "_EXIT"]), work / "plan.dxf")
    assert code == 0, out[-3000:] + err
    for block, file, why in (("FOLDER", "folder.dxf", "is a folder"), ("NOISE", "noise.dxf", "cannot be read"),
                             ("PIPE", "pipe.dxf", "not a regular file"), ("DEVICE", "/dev/zero", "not a regular file"),
                             ("D32", "deep32.dxf", "more than 32 attached drawings deep")):
        said = [line for line in out.splitlines() if file in line and "left out" in line]
        assert len(said) == 1 and block in said[0] and why in said[0], (block, out[-3000:])
    doc = ezdxf.readfile(str(saved))
    kept = {b.name: b.block.dxf.xref_path for b in doc.blocks if b.block.is_xref}
    assert kept == {"FOLDER": "folder.dxf", "NOISE": "noise.dxf", "PIPE": "pipe.dxf", "DEVICE": "/dev/zero",
                    "DEEP": "deep0.dxf"}


def assert_stopped_at(code, out, err, script, line, reason):
    where = r"%s, line %d: %s" % (re.escape(script.name), line, reason)
    assert code == 3, "the run ended with %d:\n%s" % (code, out[-3000:] + err)
    assert re.search(where, out) and re.search(where, err), out[-3000:] + err


def test_a_save_that_fails_stops_the_batch_run(orlix):
    work = orlix.work
    after = work / "after.dxf"
    too_long = str(work / ("n" * 300 + ".dxf"))
    # A name that leads to a device, which takes every byte and keeps none.
    device = work / "full.dxf"
    device.symlink_to("/dev/full")
    cases = [
        # SAVEAS to a name no file can have, to a device, and QSAVE of a
        # drawing never saved, given such a name when it asks.
        ("saveas.scr", ["FILEDIA", "0", "CIRCLE", "5,5", "2", "_SAVEAS", too_long], 7, "SAVEAS failed"),
        ("device.scr", ["FILEDIA", "0", "CIRCLE", "5,5", "2", "_SAVEAS", str(device)], 7, "SAVEAS failed"),
        ("qsave.scr", ["FILEDIA", "0", "CIRCLE", "5,5", "2", "_QSAVE", too_long], 7, "QSAVE failed"),
    ]
    for name, lines, line, reason in cases:
        # None of this may run once the save failed.
        script = write_script(orlix, name, lines + ["LINE", "0,0", "9,9", "", "_SAVEAS", str(after), "_EXIT"])
        code, out, err = run(orlix, script)
        assert_stopped_at(code, out, err, script, line, reason)
        assert not after.exists(), "the script went on after the failed save (%s)" % name
        # The circle drawn is not thrown away unreported.
        assert re.search(r"The run stopped: the changes to Drawing\d+(\.dxf)? were not saved", err), err


def test_a_nested_script_that_cannot_be_opened_stops_the_batch_run(orlix):
    after = orlix.work / "after.dxf"
    missing = orlix.work / "missing.scr"
    script = write_script(orlix, "outer.scr", ["_SCRIPT", str(missing), "CIRCLE", "5,5", "2",
                                               "_SAVEAS", str(after), "_EXIT"])
    code, out, err = run(orlix, script)
    assert "Cannot open script %s" % missing in out, out[-3000:]
    assert_stopped_at(code, out, err, script, 2, "SCRIPT failed")
    assert not after.exists(), "the outer script went on after the nested one was not found"


def test_a_scripted_pline_of_thousands_of_points_is_saved_whole(orlix):
    points = [(i % 100 * 3.0, i // 100 * 5.0 + i % 2) for i in range(3000)]
    saved = orlix.work / "pline.dxf"
    lines = ["_PLINE"] + ["%g,%g" % p for p in points] + ["", "_SAVEAS", str(saved), "_EXIT"]
    code, out, err = run(orlix, write_script(orlix, "pline.scr", lines))
    assert code == 0, out[-3000:] + err
    (polyline,) = ezdxf.readfile(str(saved)).modelspace().query("LWPOLYLINE")
    assert [tuple(p[:2]) for p in polyline.get_points()] == points
    assert not polyline.closed


# A Release 12 file as some writers make it: a BLOCK_RECORD table (which
# Release 12 does not have) listing a block GHOST that has no definition and
# that nothing refers to, besides a block USED with a line, placed once.
R12_WITH_BLOCK_RECORDS = """0 SECTION 2 HEADER 9 $ACADVER 1 AC1009 0 ENDSEC
0 SECTION 2 TABLES 0 TABLE 2 BLOCK_RECORD 70 2 0 BLOCK_RECORD 2 GHOST 70 0 0 BLOCK_RECORD 2 USED 70 0 0 ENDTAB 0 ENDSEC
0 SECTION 2 BLOCKS 0 BLOCK 8 0 2 USED 70 0 10 0.0 20 0.0 30 0.0 0 LINE 8 0 10 0 20 0 30 0 11 4 21 3 31 0 0 ENDBLK 8 0 0 ENDSEC
0 SECTION 2 ENTITIES 0 INSERT 8 0 2 USED 10 1 20 1 30 0 0 ENDSEC 0 EOF"""


def test_an_empty_block_record_of_a_release_12_file_is_reported_as_a_repair(orlix):
    tokens = R12_WITH_BLOCK_RECORDS.split()
    path = orlix.work / "r12.dxf"
    path.write_text("".join("%3s\n%s\n" % (tokens[i], tokens[i + 1]) for i in range(0, len(tokens), 2)))
    saved = orlix.work / "saved.dxf"
    code, out, err = run(orlix, write_script(orlix, "open.scr", ["_SAVEAS", str(saved), "_EXIT"]), path)
    assert code == 0, out[-3000:] + err
    assert "r12.dxf was repaired as it was read" in out, out[-3000:]
    assert re.search(r"block record GHOST has no BLOCK definition: the empty block is left out when the drawing "
                     r"is saved", out), out[-3000:]
    doc = ezdxf.readfile(str(saved))
    assert doc.dxfversion == "AC1009"
    assert [b.name for b in doc.blocks if not b.is_any_layout] == ["USED"]
    assert [e.dxftype() for e in doc.modelspace()] == ["INSERT"]
