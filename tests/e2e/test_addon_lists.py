"""Add-on modules hand lists to the drawing library as its own result-buffer
chains and read them back: each value takes the kind the library keeps
under its group code, a comment and what the library cannot hold are left
out, extended data comes back only when asked, and a chain given back or
never given is refused. A module that reads an entity's list again gets it
as the entity is now, whatever changed it: the user's commands, undo, or a
new name of its layer."""

import ezdxf

from test_addon import run_module_script
from test_addon_files import answer, show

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

