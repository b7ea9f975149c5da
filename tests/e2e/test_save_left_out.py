"""A save in a format that has no place for part of the drawing asks
before anything is lost and names what would be left out: No keeps the
file as it was, Yes writes it without them; a batch run, where nobody
answers, writes nothing and fails rather than saying it saved. The drawing
is an R12 file ezdxf writes, with a PDF underlay attached by -PDFATTACH;
the file is judged by its bytes and by ezdxf."""

import ezdxf

from test_pdf_underlay import write_pdf
from test_shipped_commands import write_script


def r12_drawing(orlix):
    path = orlix.work / "old.dxf"
    doc = ezdxf.new("R12")
    doc.modelspace().add_line((0, 0), (100, 50))
    doc.saveas(str(path))
    return path


def test_saving_an_r12_drawing_with_a_pdf_underlay_asks_first_and_a_batch_run_fails(orlix):
    path = r12_drawing(orlix)
    original = path.read_bytes()
    pdf = write_pdf(orlix.work / "page.pdf")

    # A batch run: nobody answers, nothing is written, the run fails and
    # says what the file would have lost.
    script = write_script(orlix, "attach.scr", ["-PDFATTACH", str(pdf), "1", "10,20", "2", "30", "QSAVE", "_EXIT"])
    result = orlix.run_batch("-b", script, path, timeout=120)
    said = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode != 0, "the batch run claims success: " + said
    assert "PDFUNDERLAY" in said, said
    assert "The drawing was saved" not in said, said
    assert path.read_bytes() == original, "the drawing was written"

    # At the screen: the question names what would be left out; No keeps
    # the file, Yes writes it without the underlay.
    orlix.start(path)
    orlix.command("-PDFATTACH")
    orlix.command(str(pdf))
    for answer in ("1", "10,20", "2", "30"):
        orlix.command(answer)
    orlix.wait_idle()
    orlix.command("QSAVE")
    box = orlix.wait_box("Orlix")
    orlix.wait_idle()
    orlix.save_screenshot("question.png")
    # No is the default answer.
    orlix.focus(box)
    orlix.key("Return")
    orlix.wait_gone(box)
    orlix.wait_idle()
    assert "was saved" not in orlix.output(), orlix.output()[-2000:]
    assert path.read_bytes() == original, "the drawing was written although the user said no"
    orlix.command("QSAVE")
    box = orlix.wait_box("Orlix")
    orlix.wait_idle()
    orlix.focus(box)
    orlix.key("y")
    orlix.wait_gone(box)
    orlix.wait_for(lambda: path.read_bytes() != original, "the drawing to be saved")
    orlix.wait_file(path)
    saved = ezdxf.readfile(str(path))
    assert saved.dxfversion == "AC1009"
    assert [e.dxftype() for e in saved.modelspace()] == ["LINE"]
