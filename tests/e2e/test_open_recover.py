"""A damaged drawing another program wrote, one a forgiving reader still
reads: a section that runs into the next without its ENDSEC. OPEN typed in
the window refuses to read it plainly and asks whether to recover it; a
batch run, where nobody could answer, refuses it with the reason on its
output, unless its script asks for the recovery with a RECOVER line."""

import ezdxf
import pytest
from ezdxf import recover

BATCH_BOUND = 90
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}
TYPES = ["CIRCLE", "LINE", "LWPOLYLINE"]


def damaged(orlix, section):
    """An ezdxf drawing whose section `section` lacks its ENDSEC: the next
    section's SECTION stands where it should be."""
    whole = orlix.work / "whole.dxf"
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_circle((5, 5), 3)
    msp.add_lwpolyline([(0, 0), (4, 0), (4, 4)])
    doc.saveas(whole)
    text = whole.read_text()
    whole.unlink()
    start = text.index("  0\nSECTION\n  2\n%s\n" % section)
    end = text.index("  0\nENDSEC\n", start)
    text = text[:end] + text[end + len("  0\nENDSEC\n"):]
    path = orlix.work / ("no-endsec-%s.dxf" % section.lower())
    path.write_text(text)
    # What the forgiving reader makes of it: the whole drawing.
    read, _ = recover.readfile(str(path))
    assert sorted(e.dxftype() for e in read.modelspace()) == TYPES
    return path


def saved_types(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(str(path)).modelspace())


def run(orlix, *args):
    """The run's exit code, its standard output and its standard error."""
    result = orlix.run_batch(*args, timeout=BATCH_BOUND, env=UNATTENDED)
    return (result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace"))


SECTIONS = ["HEADER", "TABLES"]


@pytest.mark.parametrize("section", SECTIONS)
def test_open_asks_to_recover_a_damaged_drawing_and_the_recovered_drawing_saves_whole(orlix, section):
    drawing = damaged(orlix, section)
    before = drawing.read_bytes()
    orlix.start()
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("_open")
    orlix.command(str(drawing))
    question = orlix.wait_window(r"^Open Drawing$")
    orlix.focus(question)
    orlix.key("alt+y")
    orlix.wait_gone(question)
    orlix.wait_title(drawing.name.replace(".", r"\."))
    orlix.focus(orlix.main_window)
    saved = orlix.save_as("recovered.dxf")
    assert saved_types(saved) == TYPES
    assert drawing.read_bytes() == before, "the damaged drawing itself was changed"
    orlix.close_window(orlix.main_window)
    orlix.wait_exit()


@pytest.mark.parametrize("section", SECTIONS)
def test_a_batch_run_recovers_a_damaged_drawing_its_script_names(orlix, section):
    drawing = damaged(orlix, section)
    copy = orlix.work / "recovered.dxf"
    fix = orlix.work / "fix.scr"
    fix.write_text("_RECOVER\n%s\n_SAVEAS\n%s\n_EXIT\n" % (drawing, copy))
    code, out, err = run(orlix, "-b", fix)
    assert code == 0, out + err
    assert "SECTION stands where an ENDSEC should" in out, out
    assert saved_types(copy) == TYPES, out


@pytest.mark.parametrize("section", SECTIONS)
def test_a_batch_run_without_recover_refuses_a_damaged_drawing_with_the_reason(orlix, section):
    drawing = damaged(orlix, section)
    before = drawing.read_bytes()
    copy = orlix.work / "copy.dxf"
    save = orlix.work / "save.scr"
    save.write_text("_SAVEAS\n%s\n_EXIT\n" % copy)
    code, out, err = run(orlix, "-b", save, drawing)
    assert code != 0, out + err
    # Nobody could answer a question: the refusal, with the reader's reason
    # and where, goes to standard error as every unanswered box does.
    assert "Unable to open file" in err and "ENDSEC expected, found SECTION" in err, err
    assert "%s did not open: the script %s was not run." % (drawing, save) in err, err
    assert not copy.exists(), out + err
    assert drawing.read_bytes() == before
