"""Add-on modules hand lists to the drawing library as its own result-buffer
chains and read them back: each value takes the kind the library keeps
under its group code, a comment and what the library cannot hold are left
out, extended data comes back only when asked, and a chain given back or
never given is refused. A module that reads an entity's list again gets it
as the entity is now, whatever changed it: the user's commands, undo, or a
new name of its layer."""

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_documents import ask
from test_addon_files import answer, lisp, show

MODULE = "orlix_chains_addon"


def test_lists_go_through_the_library_chains_and_come_back_as_the_library_keeps_them(orlix):
    fixture = orlix.work / "one-line.dxf"
    document = ezdxf.new("R2010")
    document.modelspace().add_line((0, 0), (10, 0))
    document.saveas(fixture)
    cases = [("COMMENT", "1 1 1"), ("WIDTHS", "2 1 1"), ("XDATA", "3 1 1"), ("NOXDATA", "3 0 1"),
             ("MARKER", "6 1 1"), ("NOMARKER", "6 1 0"), ("UNKNOWN", "4 1 1"), ("NAMES", "5 1 1")]
    out = run_module_script(orlix, MODULE, [show(tag, "(zc-chain %s)" % args) for tag, args in cases]
                            + [show("FORGED", "(zc-forged)")], drawing=fixture)
    # Each answer: ListToOdResBuf's and OdResBufToList's codes, the list
    # that came back, then the codes of giving the chain back and of reading
    # it once given back.
    expected = {
        # A comment alone makes the null chain, which reads as nothing.
        "COMMENT": "(1 0 nil 0 0)",
        # Numbers keep their code's width; every chunk comes back under the
        # library's 1004, which is extended data, behind its marker.
        "WIDTHS": '(1 1 ((8 "Walls") (10 (1.0 2.0 3.0)) (70 -1) (90 100000) (40 2.5) (-3) (1004 5) (1004 3)) 1 0)',
        "XDATA": '(1 1 ((8 "Walls") (-3) (1001 "ZC") (1070 7) (1000 "hi")) 1 0)',
        "NOXDATA": '(1 1 ((8 "Walls")) 1 0)',
        "MARKER": '(1 1 ((8 "Walls") (-3) (1001 "ZC") (1070 7)) 1 0)',
        "NOMARKER": '(1 1 ((8 "Walls") (1001 "ZC") (1070 7)) 1 0)',
        # A type the library has no place for refuses the whole list.
        "UNKNOWN": "(0 0 nil 0 0)",
        # The entity's name comes back as the same name; the live selection
        # set goes through, the freed one is left out.
        "NAMES": "(1 1 ((-1 1) (5006 1) (5007)) 1 0)",
    }
    for tag, _ in cases:
        assert answer(out, tag) == expected[tag], (tag, answer(out, tag))
    # A chain number nobody was given is refused by both readers.
    assert answer(out, "FORGED") == "(0 0)"


def test_an_entity_list_read_again_follows_every_change_of_the_entity_and_its_layer(orlix):
    fixture = orlix.work / "walls.dxf"
    document = ezdxf.new("R2010")
    document.layers.add("Walls")
    handle = document.modelspace().add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls"}).dxf.handle
    document.saveas(fixture)
    folder = module_folder(orlix, MODULE)
    script = orlix.work / "live.scr"
    script.write_text('(setvar "XLOADPATH" %s)\n(xload "%s")\n(prin1 (strcat "SCRIPT" "-END"))\n'
                      % (lisp(folder), MODULE))
    orlix.start("-b", script, fixture)
    orlix.wait_for(lambda: "SCRIPT-END" in orlix.output(), "the script to reach its end")
    orlix.wait_idle()
    entget = '(zc-entget "%s")' % handle

    def listed(tag):
        return ask(orlix, tag, entget)

    first = listed("FIRST")
    assert '(8 "Walls")' in first and "(10 (0.0 0.0 0.0))" in first and "(62 " not in first, first
    # Read again with nothing changed: the same list.
    assert listed("AGAIN") == first
    # The user moves the line: the list follows; undone, it goes back.
    orlix.command("_MOVE")
    orlix.command("L")
    orlix.command("")
    orlix.command("0,0")
    orlix.command("5,5")
    moved = listed("MOVED")
    assert "(10 (5.0 5.0 0.0))" in moved and "(11 (15.0 5.0 0.0))" in moved, moved
    orlix.command("U")
    assert listed("UNDONE") == first
    # A colour given by the user's command shows.
    orlix.command("_CHPROP")
    orlix.command("L")
    orlix.command("")
    orlix.command("C")
    orlix.command("3")
    orlix.command("")
    assert "(62 3)" in listed("GREEN")
    orlix.command("U")
    assert listed("NOTGREEN") == first
    # The layer renamed: the line's list names it by its new name.
    assert ask(orlix, "RENAME", '(zc-rename "Walls" "Rooms")') == "1"
    assert listed("RENAMED") == first.replace('(8 "Walls")', '(8 "Rooms")')
    # Erased, the line has no list; brought back by undo, it has it again.
    orlix.command("_ERASE")
    orlix.command("L")
    orlix.command("")
    assert listed("ERASED") == "nil"
    orlix.command("U")
    assert listed("BACK") == first.replace('(8 "Walls")', '(8 "Rooms")')
    # The saved drawing has the line on the renamed layer, and no line on a
    # layer the drawing no longer has.
    saved = ezdxf.readfile(orlix.save_as("renamed.dxf"))
    assert [line.dxf.layer for line in saved.modelspace().query("LINE")] == ["Rooms"]
    assert saved.layers.has_entry("Rooms") and not saved.layers.has_entry("Walls")


def test_a_record_renamed_by_a_module_is_followed_by_everything_that_names_it(orlix):
    """TblRenameW on a line type, a text style, a dimension style and a
    block: the entities, layers, attributes and header values that named
    the record name it by its new name, and undo takes a rename back."""
    fixture = orlix.work / "named.dxf"
    doc = ezdxf.new("R2010")
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25])
    doc.layers.add("Edges", linetype="DASHED")
    doc.styles.add("Notes", font="simplex.shx")
    doc.dimstyles.new("Arch")
    door = doc.blocks.new("Door")
    door.add_line((0, 0), (1, 0))
    door.add_attdef("TAG", (0, 1), dxfattribs={"style": "Notes", "height": 0.5})
    space = doc.modelspace()
    space.add_line((0, 0), (10, 0), dxfattribs={"linetype": "DASHED"})
    space.add_text("note", dxfattribs={"style": "Notes", "insert": (0, 2)})
    space.add_mtext("paragraph", dxfattribs={"style": "Notes", "insert": (0, 4)})
    space.add_linear_dim(base=(0, 6), p1=(0, 0), p2=(10, 0), dimstyle="Arch").render()
    space.add_leader([(0, 8), (5, 9)], dimstyle="Arch")
    space.add_blockref("Door", (20, 0)).add_auto_attribs({"TAG": "front"})
    doc.header["$CELTYPE"] = "DASHED"
    doc.header["$TEXTSTYLE"] = "Notes"
    doc.header["$DIMSTYLE"] = "Arch"
    doc.saveas(fixture)
    renamed, undone = orlix.work / "renamed.dxf", orlix.work / "undone.dxf"
    renames = [("LTYPE", "DASHED", "Hidden"), ("STYLE", "Notes", "Remarks"), ("DIMSTYLE", "Arch", "Plans"),
               ("BLOCK", "Door", "Gate")]
    out = run_module_script(orlix, MODULE, [show(table, '(zc-rename "%s" "%s" "%s")' % (old, new, table))
                                            for table, old, new in renames]
                            + ["_SAVEAS %s" % renamed, "_U", "_SAVEAS %s" % undone], drawing=fixture)
    for table, _, _ in renames:
        assert answer(out, table) == "1", (table, out[-3000:])

    saved = ezdxf.readfile(renamed)
    space = saved.modelspace()
    for table, old, new in renames:
        records = {"LTYPE": saved.linetypes, "STYLE": saved.styles, "DIMSTYLE": saved.dimstyles,
                   "BLOCK": saved.blocks}[table]
        assert new in records and old not in records, (table, old, new)
    assert space.query("LINE")[0].dxf.linetype == "Hidden"
    assert saved.layers.get("Edges").dxf.linetype == "Hidden"
    assert [e.dxf.style for e in space.query("TEXT MTEXT")] == ["Remarks", "Remarks"]
    assert space.query("DIMENSION")[0].dxf.dimstyle == "Plans"
    assert space.query("LEADER")[0].dxf.dimstyle == "Plans"
    insert = space.query("INSERT")[0]
    assert insert.dxf.name == "Gate"
    assert [attrib.dxf.style for attrib in insert.attribs] == ["Remarks"]
    assert [attdef.dxf.style for attdef in saved.blocks.get("Gate").query("ATTDEF")] == ["Remarks"]
    assert (saved.header["$CELTYPE"], saved.header["$TEXTSTYLE"], saved.header["$DIMSTYLE"]) == \
        ("Hidden", "Remarks", "Plans")
    auditor = saved.audit()
    assert not auditor.has_errors and not auditor.has_fixes, [str(e) for e in auditor.errors + auditor.fixes]

    # The block's rename undone: the reference names the block by its old
    # name again.
    back = ezdxf.readfile(undone)
    assert "Door" in back.blocks and "Gate" not in back.blocks
    assert back.modelspace().query("INSERT")[0].dxf.name == "Door"
    assert back.modelspace().query("LINE")[0].dxf.linetype == "Hidden"
