"""Add-on modules open the standard dialogs over the drawing's names and
settings: the user picks a layer, line type, text style or block from the
names a drawing another program wrote holds (typing selects), and the choice
becomes current, comes back to the module, or is refused when it does not
fit the module's buffer; a hatch pattern, a rename that one U takes back, a
layer's and a text style's properties, units, limits, numbers asked for and
the drafting settings; a block, a drawing, an image and a PDF page placed
where the user said; texts found and replaced. A batch run that calls them
gets "cancelled" at once."""

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_dialogs import png
from test_addon_documents import answer_of, ask, run_live
from test_addon_files import answer, lisp, show
from test_addon_std_dialogs_tables import in_dialog as through
from test_pdf_underlay import write_pdf

MODULE = "orlix_stddlg_addon"

PATTERNS = """*BRICKWORK, Courses of bricks
0, 0,0, 0,6.35
90, 0,0, 6.35,6.35, 6.35,-6.35
*STRIPES
45, 0,0, 0,3.175
"""


def loaded(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines


def fixture(orlix):
    """A drawing ezdxf writes: layers, line types, a text style, blocks and
    texts."""
    doc = ezdxf.new(setup=False)
    doc.layers.add("Walls", color=1)
    doc.layers.add("Doors", color=2)
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="Dashed __ __")
    doc.linetypes.add("HIDDEN", pattern=[0.375, 0.25, -0.125], description="Hidden _ _")
    doc.styles.add("Notes", font="txt.shx")
    door = doc.blocks.new("DoorBlk")
    door.add_line((0, 0), (1, 0))
    doc.blocks.new("T\u00fcr").add_circle((0, 0), 1)
    msp = doc.modelspace()
    msp.add_text("old door", dxfattribs={"layer": "Walls"})
    msp.add_mtext("Old window, older frame", dxfattribs={"insert": (0, 10)})
    path = orlix.work / "names.dxf"
    doc.saveas(path)
    return path


def retyped(text):
    return ["ctrl+a", (text,)]


def test_names_of_the_drawing_are_chosen_made_current_and_handed_back(orlix):
    run_live(orlix, loaded(orlix, []), drawing=fixture(orlix))
    layer = through(orlix, "LAYER", "(zs-layer 0 nil)", r"^Select Layer$", ("Wa",), "Return")
    assert layer.startswith("(1 "), layer
    assert through(orlix, "LTYPE", "(zs-ltype 0 nil)", r"^Select Linetype$", ("DASHED",), "Return")[:3] == "(1 "
    # The text style with its height, typed in the field after the list; a
    # height of zero is refused and the dialog stays for another.
    style = through(orlix, "STYLE", '(zs-style 0 "Notes" 0.0)', r"^Select Text Style$",
                    "Tab", *retyped("0"), "Return", *retyped("5"), "Return")
    assert style.startswith("(1 ") and style.endswith(" 5.0)"), style
    # Cancelled, and chosen without making it current.
    assert through(orlix, "NOLAYER", '(zs-layer 0 "Doors")', r"^Select Layer$", "Escape") == "(-5002 -1)"
    assert through(orlix, "ONLY", '(zs-layer 1 "Doors")', r"^Select Layer$", "Return")[:3] == "(1 "
    # The module's ERRNO stays as its last other call (a file not found)
    # left it, though the dialog made a layer current meanwhile.
    assert through(orlix, "KEPT", '(progn (zs-layer-only 0 "Walls") (getvar "ERRNO"))',
                   r"^Select Layer$", "Return") == "57"
    # A name into the module's buffer: whole, or refused when it does not fit.
    assert through(orlix, "BLOCK", "(zs-name 7 64)", r"^Select Block$", ("Door",), "Return") \
        == '(1 "DoorBlk")'
    assert through(orlix, "SHORT", "(zs-name 7 4)", r"^Select Block$", ("Door",), "Return") == '(0 "")'
    assert "The name chosen is longer than the module's buffer." in orlix.output()
    # Three characters fit four wide places; their five UTF-8 bytes do not fit four.
    assert through(orlix, "WIDE", "(zs-name 7 4)", r"^Select Block$", ("T",), "Return") == '(1 "T\u00fcr")'
    assert through(orlix, "NARROW", "(zs-name-a 7 4)", r"^Select Block$", ("T",), "Return") == "(0 0)"
    assert through(orlix, "NARROW5", "(zs-name-a 7 5)", r"^Select Block$", ("T",), "Return") == "(1 4)"
    # The hatch pattern: the user's pattern file beside the drawing offers
    # its names (typing completes them); any other is typed whole.
    for name in ("CAD.PAT", "CADISO.PAT"):
        (orlix.work / name).write_text(PATTERNS)
    assert through(orlix, "BRICK", '(zs-pattern "ANSI31")', r"^Hatch Pattern$", *retyped("bri"), "Tab",
                   "Return") == "1"
    assert ask(orlix, "HPNAME", '(getvar "HPNAME")') == '"BRICKWORK"'
    assert through(orlix, "PATTERN", "(zs-pattern nil)", r"^Hatch Pattern$", *retyped("net"), "Return") == "1"
    assert ask(orlix, "HPNAME2", '(getvar "HPNAME")') == '"NET"'
    chosen = orlix.save_as("chosen.dxf")
    doc = ezdxf.readfile(chosen)
    assert doc.header["$CLAYER"] == "Walls"
    assert doc.header["$CELTYPE"] == "DASHED"
    assert doc.header["$TEXTSTYLE"] == "Notes"
    assert doc.header["$TEXTSIZE"] == 5.0
    # A rename, then U takes it back; a name longer than any name the table
    # takes is refused first and the dialog stays for another.
    assert through(orlix, "RENAME", '(zs-rename 1 "Doors")', r"^Rename$", *retyped("x" * 256), "Return",
                   *retyped("Openings"), "Return") == "1"
    renamed = orlix.save_as("renamed.dxf")
    assert {layer.dxf.name for layer in ezdxf.readfile(renamed).layers} >= {"Walls", "Openings"}
    orlix.command("_U")
    orlix.wait_idle()
    undone = orlix.save_as("undone.dxf")
    names = {layer.dxf.name for layer in ezdxf.readfile(undone).layers}
    assert "Doors" in names and "Openings" not in names, names


def test_properties_units_limits_and_numbers_are_set_as_the_user_left_them(orlix):
    run_live(orlix, loaded(orlix, []), drawing=fixture(orlix))
    # Walls: colour 3 and locked (Tab past the line weight, off and frozen).
    said = through(orlix, "LAYER", '(zs-layerprops 0 "Walls")', r"^Layer Properties - Walls$",
                   *retyped("3"), "Tab", "Tab", "Tab", "Tab", "space", "Return")
    assert said == "(1 3 -3 0 0 1)", said
    said = through(orlix, "STYLE", '(zs-styleprops 0 "Notes")', r"^Text Style - Notes$",
                   *retyped("2.5"), "Tab", *retyped("0.8"), "Tab", *retyped("15"), "Tab", "space", "Return")
    assert said == "(1 2.5 0.8 15.0 1.0 0.0)", said
    # Architectural lengths with two places.
    said = through(orlix, "UNITS", "(zs-units)", r"^Drawing Units$", ("Arch",), "Tab", *retyped("2"),
                   "Return")
    assert said.startswith("(1 4 2 "), said
    # Upper right below lower left is refused and the dialog stays for a fix.
    said = through(orlix, "LIMITS", "(zs-limits)", r"^Drawing Limits$", *retyped("5000"), "Return",
                   *retyped("10"), "Tab", *retyped("20"), "Tab", *retyped("110"), "Tab", *retyped("220"), "Return")
    assert said == "(1 10.0 20.0 110.0 220.0 0.0)", said
    # Numbers: what does not read is refused; Escape leaves the module's value.
    assert through(orlix, "REAL", '(zs-real 1.5 "Spacing" "Give the spacing")', r"^Spacing$",
                   *retyped("abc"), "Return", *retyped("2.25"), "Return") == "(1 2.25)"
    assert through(orlix, "NOREAL", '(zs-real 1.5 "Spacing" nil)', r"^Spacing$", "Escape") == "(-5002 1.5)"
    assert through(orlix, "INT", '(zs-int 3 "Count" "How many")', r"^Count$", *retyped("7"), "Return") == "(1 7)"
    assert through(orlix, "DRAFT", "(zs-drafting)", r"^Drafting Settings$", "Return") == "1"
    doc = ezdxf.readfile(orlix.save_as("settings.dxf"))
    walls = doc.layers.get("Walls")
    assert walls.dxf.color == 3 and walls.is_locked()
    notes = doc.styles.get("Notes")
    assert (notes.dxf.height, notes.dxf.width, notes.dxf.oblique) == (2.5, 0.8, 15.0)
    assert notes.dxf.generation_flags == 2
    assert (doc.header["$LUNITS"], doc.header["$LUPREC"]) == (4, 2)
    assert tuple(doc.header["$LIMMIN"])[:2] == (10.0, 20.0) and tuple(doc.header["$LIMMAX"])[:2] == (110.0, 220.0)


def test_blocks_drawings_images_and_pages_are_placed_and_texts_replaced(orlix):
    other = orlix.work / "site.dxf"
    site = ezdxf.new()
    site.modelspace().add_circle((0, 0), 5)
    site.saveas(other)
    picture = png(orlix.work / "photo.png", 8, 4, (10, 200, 10))
    page = write_pdf(orlix.work / "sheet.pdf")
    run_live(orlix, loaded(orlix, []), drawing=fixture(orlix))
    said = through(orlix, "INSERT", '(zs-place 0 10.0 20.0 2.0 30.0 "DoorBlk")', r"^Insert$", "Return")
    assert said == "(1 10.0 20.0 2.0 30.0)", said
    # A file that is not there is refused and the dialog stays for a fix.
    said = through(orlix, "XREF", '(zs-place 1 50.0 50.0 1.0 0.0 "missing.dxf")', r"^Attach External Reference$",
                   "Return", *retyped(str(other)), "Return")
    assert said.startswith("(1 "), said
    assert through(orlix, "IMAGE", "(zs-place 2 0.0 0.0 40.0 0.0 %s)" % lisp(picture), r"^Attach Image$",
                   "Return").startswith("(1 ")
    assert through(orlix, "PDF", "(zs-place 3 100.0 0.0 1.0 0.0 %s)" % lisp(page), r"^Attach PDF Underlay$",
                   "Return").startswith("(1 ")
    assert through(orlix, "NOPLACE", '(zs-place 0 1.0 2.0 1.0 0.0 "DoorBlk")', r"^Insert$", "Escape") \
        == "(-5002 1.0 2.0 1.0 0.0)"
    # "old" in any case, as a word or within one.
    said = through(orlix, "REPLACE", '(zs-replace 0 0 "old" "new")', r"^Find and Replace$", "Return")
    assert said == "(1 0 2 2)", said
    # Whole words only, counted and left as they are: "newer" is no match.
    said = through(orlix, "COUNT", '(zs-replace 2 1 "new" "x")', r"^Find and Replace$", "Return")
    assert said == "(1 2 2 0)", said
    doc = ezdxf.readfile(orlix.save_as("placed.dxf"))
    msp = doc.modelspace()
    inserts = {e.dxf.name: e for e in msp.query("INSERT")}
    door = inserts["DoorBlk"]
    assert tuple(door.dxf.insert)[:2] == (10.0, 20.0)
    assert door.dxf.xscale == 2.0 and abs(door.dxf.rotation - 30.0) < 1e-9
    attached = [name for name in inserts if name != "DoorBlk"]
    assert len(attached) == 1 and doc.blocks.get(attached[0]).block.is_xref, attached
    assert len(msp.query("IMAGE")) == 1
    assert len(msp.query("PDFUNDERLAY")) == 1
    assert [e.dxf.text for e in msp.query("TEXT")] == ["new door"]
    assert [e.text for e in msp.query("MTEXT")] == ["new window, newer frame"]


def test_a_batch_run_gets_cancelled_at_once_and_bad_arguments_are_refused(orlix):
    drawing = fixture(orlix)
    out = run_module_script(orlix, MODULE, [
        show("LAYER", "(zs-layer 0 nil)"),
        show("PATTERN", "(zs-pattern nil)"),
        show("PLACE", '(zs-place 0 1.0 2.0 1.0 0.0 "DoorBlk")'),
        show("UNITS", "(zs-units)"),
        show("TABLE", '(zs-rename 9 "Walls")'),
        show("NOLAYER", '(zs-layerprops 0 "NoSuch")'),
        show("NOBUFFER", "(zs-name 7 0)"),
    ], drawing=drawing)
    assert answer(out, "LAYER") == "(-5002 -1)"
    assert answer(out, "PATTERN") == "-5002"
    assert answer(out, "PLACE") == "(-5002 1.0 2.0 1.0 0.0)"
    assert answer(out, "UNITS") == "(-5002 0 0 0 0 0)"
    assert answer(out, "TABLE") == "0"
    assert "There is no table 9 of named things; the tables are numbered 1 to 7." in out, out[-3000:]
    assert answer(out, "NOLAYER") == "(0 0 0 0 0 0)"
    assert 'The drawing has no "NoSuch".' in out, out[-3000:]
    assert answer(out, "NOBUFFER") == '(0 "kept")'
    assert out.count("The dialog cannot be shown without the program's window; it ends as cancelled.") == 4, out
