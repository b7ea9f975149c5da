"""What Orlix reads of a drawing it writes back so that it reads the same:
damaged drawings open (with the repairs listed) and their saved copies read
in another reader with the same entities; a drawing that needs recovery is
recovered by a batch run, with the recover switch or a RECOVER line in the
script, and the run lists what it repaired."""

import shutil

import ezdxf
import pytest
from ezdxf.tools.text import caret_decode

from test_addon_files import answer, show

# A batch run that goes wrong must end on its own well within this.
BATCH_BOUND = 90


def broken(orlix, name):
    """A copy of a damaged drawing of tests/data/dxf-broken in the work folder."""
    target = orlix.work / name
    shutil.copyfile(orlix.source_dir / "tests" / "data" / "dxf-broken" / name, target)
    return target


def script(orlix, name, lines):
    path = orlix.work / name
    path.write_text("\n".join(lines) + "\n")
    return path


def saved_types(path):
    """The model space of a saved copy, read plainly by ezdxf, as sorted types."""
    return sorted(e.dxftype() for e in ezdxf.readfile(str(path)).modelspace())


# A run without anyone watching: no screen. (With one, a batch run says
# the same on standard error: no box waits for an answer.)
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}


def run(orlix, *args, env=UNATTENDED):
    result = orlix.run_batch(*args, timeout=BATCH_BOUND, env=env)
    out = result.stdout.decode("utf-8", "replace")
    return result.returncode, out + result.stderr.decode("utf-8", "replace")


# Drawings that once opened but saved a copy that was refused or read
# differently; what model space holds, as the saved copy must hold it.
OPENED_AS_THEY_ARE = [
    ("record_in_entities.dxf", "LAYER cannot stand among entities", ["LINE"]),
    ("tables_name_control.dxf", "holds control characters", ["LINE"]),
    ("entities_name_control.dxf", "holds control characters", []),
    ("old_group_order.dxf", None, ["LINE"]),
    ("model_space_twice.dxf", "block record *Model_Space comes twice",
     ["CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"]),
    ("layout_missing_objects.dxf", "layout Model points at no block",
     ["CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"]),
    ("layout_without_block.dxf", "layout Layout2 points at no block",
     ["CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"]),
]


@pytest.mark.parametrize("name, repair, types", OPENED_AS_THEY_ARE, ids=[c[0] for c in OPENED_AS_THEY_ARE])
def test_a_damaged_drawing_saves_a_copy_that_reads_the_same(orlix, name, repair, types):
    drawing = broken(orlix, name)
    copy = orlix.work / ("copy-" + name)
    code, out = run(orlix, "-b", script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"]), drawing)
    assert code == 0, out
    assert copy.exists(), out
    assert saved_types(copy) == types, out
    # Opened again, the copy needs no repair and holds the same.
    again = orlix.work / ("again-" + name)
    code, out = run(orlix, "-b", script(orlix, "again.scr", ["_SAVEAS", str(again), "_EXIT"]), copy)
    assert code == 0, out
    assert saved_types(again) == types, out


def test_old_coordinates_given_apart_are_saved_as_whole_points(orlix):
    """A pre-R12 line gives its points as 10, 11, 20, 21: the saved copy
    writes start then end, each whole, and the line is where it was."""
    drawing = broken(orlix, "old_group_order.dxf")
    copy = orlix.work / "copy.dxf"
    code, out = run(orlix, "-b", script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"]), drawing)
    assert code == 0, out
    (line,) = ezdxf.readfile(str(copy)).modelspace()
    assert tuple(line.dxf.start)[:2] == (0.0, 0.0) and tuple(line.dxf.end)[:2] == (1.0, 1.0)
    lines = copy.read_text().splitlines()
    at = lines.index("LINE")
    codes = [lines[i].strip() for i in range(at + 1, len(lines), 2)]
    codes = codes[:codes.index("0")]
    points = [c for c in codes if c in ("10", "20", "11", "21")]
    assert points == ["10", "20", "11", "21"], codes


# Drawings that open only recovering: the groups of the saved copy's model space.
NEEDS_RECOVERY = [
    ("needs_recovery.dxf", "ENDSEC stands where a SECTION should", ["CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"]),
    ("truncated.dxf", "the file ends", ["LINE", "LINE"]),
    ("vertex_after_insert.dxf", "VERTEX stands outside a block reference or polyline", ["INSERT", "LINE"]),
]


@pytest.mark.parametrize("name, repair, types", NEEDS_RECOVERY, ids=[c[0] for c in NEEDS_RECOVERY])
def test_the_recover_switch_lets_a_batch_run_recover_a_damaged_drawing(orlix, name, repair, types):
    drawing = broken(orlix, name)
    before = drawing.read_bytes()
    copy = orlix.work / ("recovered-" + name)
    save = script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"])
    # Without the switch the drawing is refused and the script not run.
    code, out = run(orlix, "-b", save, drawing)
    assert code != 0, out
    assert not copy.exists(), out
    # With it, the run recovers the drawing, lists the repairs and saves,
    # asking nothing, with a screen as without.
    code, out = run(orlix, "-b", save, "-recover", drawing, env={})
    assert code == 0, out
    assert "was recovered; what was repaired" in out, out
    assert repair in out, out
    assert saved_types(copy) == types, out
    assert drawing.read_bytes() == before, "the damaged drawing itself was changed"


def test_a_script_line_recover_recovers_a_damaged_drawing_unattended(orlix):
    drawing = broken(orlix, "needs_recovery.dxf")
    copy = orlix.work / "recovered.dxf"
    fix = script(orlix, "fix.scr", ["_RECOVER", str(drawing), "_SAVEAS", str(copy), "_EXIT"])
    code, out = run(orlix, "-b", fix)
    assert code == 0, out
    assert "was recovered; what was repaired" in out and "ENDSEC stands where a SECTION should" in out, out
    assert saved_types(copy) == ["CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"], out


def test_a_drawing_that_cannot_be_recovered_fails_the_script_and_saves_nothing(orlix):
    drawing = orlix.work / "noise.dxf"
    drawing.write_bytes(b"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n")
    copy = orlix.work / "copy.dxf"
    fix = script(orlix, "fix.scr", ["_RECOVER", str(drawing), "_SAVEAS", str(copy), "_EXIT"])
    code, out = run(orlix, "-b", fix)
    assert code != 0, out
    assert "could not be recovered" in out, out
    assert not copy.exists(), out


def test_caret_pairs_of_a_text_read_as_characters_and_save_back_the_same(orlix):
    """A text another program wrote with a tab as a caret pair and a literal
    caret ("^ ") holds those characters once opened, and its saved copy
    spells them so that another reader gets the same text; a layer name
    keeps its caret as it stands."""
    doc = ezdxf.new("R2010")
    doc.layers.add("L^J")
    doc.modelspace().add_text("A^IB^ J", dxfattribs={"layer": "L^J"})
    drawing = orlix.work / "carets.dxf"
    doc.saveas(drawing)
    copy = orlix.work / "carets-copy.dxf"
    content = "(cdr (assoc 1 (entget (entlast))))"
    code, out = run(orlix, "-b", script(orlix, "carets.scr", [
        show("LEN", "(strlen %s)" % content),
        show("TAB", "(ascii (substr %s 2 1))" % content),
        show("CARET", "(substr %s 4 2)" % content),
        show("LAYER", "(cdr (assoc 8 (entget (entlast))))"),
        "_SAVEAS", str(copy), "_EXIT"]), drawing)
    assert code == 0, out
    assert answer(out, "LEN").strip() == "5", out
    assert answer(out, "TAB").strip() == "9", out
    assert answer(out, "CARET").strip() == '"^J"', out
    assert answer(out, "LAYER").strip() == '"L^J"', out
    (text,) = ezdxf.readfile(str(copy)).modelspace()
    assert caret_decode(text.dxf.text) == "A\tB^J", text.dxf.text
    assert text.dxf.layer == "L^J"
