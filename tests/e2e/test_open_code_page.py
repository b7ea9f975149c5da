"""OPENCODEPAGE opens old DXF files whose header names no code page with
the code page chosen at its file prompt's CODEPAGE option (asked by the
names drawing files give code pages, then the file again): the drawing's
8-bit texts read as written. Judged by the texts of the drawing saved after
the opening (ezdxf) and by the prompts on the command line."""

import ezdxf

from test_lisp_drawing import start_live

WORD = "Привет, мир"


def old_file_without_code_page(path):
    """An R12 file written in windows-1251 whose header then loses its
    $DWGCODEPAGE, as files of old programs have none."""
    doc = ezdxf.new("R12")
    doc.header["$DWGCODEPAGE"] = "ANSI_1251"
    doc.modelspace().add_text(WORD, dxfattribs={"insert": (0, 0), "height": 2.5})
    doc.saveas(path, encoding="cp1251")
    lines = path.read_bytes().split(b"\n")
    at = next(i for i, line in enumerate(lines) if line.strip() == b"$DWGCODEPAGE")
    del lines[at - 1:at + 3]
    path.write_bytes(b"\n".join(lines))
    assert b"DWGCODEPAGE" not in path.read_bytes()
    assert WORD.encode("cp1251") in path.read_bytes()


def test_an_old_file_naming_no_code_page_opens_in_the_code_page_chosen(orlix):
    empty = orlix.work / "empty.dxf"
    ezdxf.new("R2010").saveas(empty)
    old = orlix.work / "old.dxf"
    old_file_without_code_page(old)
    start_live(orlix, empty)
    orlix.command("filedia")
    orlix.command("0")
    for answer in ("OPENCODEPAGE", "CODEPAGE", "ANSI_1251", str(old)):
        orlix.wait_idle()
        orlix.command(answer)
    orlix.wait_title("old")
    orlix.wait_idle()
    saved = orlix.save_as("read.dxf")
    texts = [t.dxf.text for t in ezdxf.readfile(saved).modelspace().query("TEXT")]
    assert texts == [WORD], texts
    out = orlix.output()
    asked = out[out.index("OPENCODEPAGE"):]
    # The file, the code page by its name (the current one the default),
    # then the file again.
    assert asked.count("Enter name of drawing to open or [CODEPAGE]") == 2, asked
    assert "Input codepage" in asked, asked
    offered = next(l for l in asked.splitlines() if l.startswith("Options:"))
    assert {"ANSI_1251", "ANSI_1252", "dos437"} <= set(offered[len("Options:"):].replace(" ", "").split("/")), offered
