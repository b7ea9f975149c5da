#!/usr/bin/python3
# Builds the DXF fixtures of the drawing-repair tests from the ezdxf-written
# rich_2000.dxf by editing its text, so no Python package is needed. Run once
# by hand; the outputs are committed. Usage: make_fixtures.py <output folder>
#
# Faults put in:
#   - TEXT "Hello" (model space): centred (72 1) without an alignment point
#   - ATTDEF WIDTH (block DOOR): horizontal mode 9, out of range
#   - ATTRIB 900 (block reference in model space): middle (72 4) with a
#     vertical mode (74 2), which middle does not have
#   - block *U1 (anonymous): a centred TEXT without alignment point, which
#     must stay as it is
#   - viewport *Active: covers (0,0)-(0.5,1), render mode 2
#   - the table-style dictionary is empty and $CTABLESTYLE is not set
#   - layout "Second" renamed: "Layout1" (a duplicate) or "layout1" (differs
#     in case only)
#   - damaged: the linetype Continuous renamed, which recovery puts back
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else here
base = open(os.path.join(here, "..", "dxf", "rich_2000.dxf"), encoding="utf-8").read()


def edit(text, old, new):
    assert text.count(old) == 1, old
    return text.replace(old, new)


def faults(text, second_layout_name):
    text = edit(text, "  1\nHello\n", "  1\nHello\n 72\n1\n")
    text = edit(text, " 40\n0.25\n  1\n\n100\nAcDbAttributeDefinition\n  3\n\n  2\nWIDTH\n",
                " 40\n0.25\n  1\n\n 72\n9\n100\nAcDbAttributeDefinition\n  3\n\n  2\nWIDTH\n")
    text = edit(text, "  1\n900\n 11\n", "  1\n900\n 72\n4\n 11\n")
    text = edit(text, "  1\n900\n 72\n4\n 11\n20.0\n 21\n1.0\n 31\n0.0\n100\nAcDbAttribute\n  2\nWIDTH\n 70\n0\n",
                "  1\n900\n 72\n4\n 11\n20.0\n 21\n1.0\n 31\n0.0\n100\nAcDbAttribute\n  2\nWIDTH\n 70\n0\n 74\n2\n")
    text = edit(text, "  2\n*Active\n 70\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n",
                "  2\n*Active\n 70\n0\n 10\n0.0\n 20\n0.0\n 11\n0.5\n")
    text = edit(text, " 78\n0\n281\n0\n 65\n0\n146\n0.0\n  0\nENDTAB\n", " 78\n0\n281\n2\n 65\n0\n146\n0.0\n  0\nENDTAB\n")
    text = edit(text, "100\nAcDbLayout\n  1\nSecond\n", f"100\nAcDbLayout\n  1\n{second_layout_name}\n")
    # The anonymous block: record, BLOCK, TEXT, ENDBLK with fresh handles.
    record = ("  0\nBLOCK_RECORD\n  5\nF0\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
              "  2\n*U1\n340\n0\n")
    at = text.index("  0\nENDTAB\n", text.index("  2\nBLOCK_RECORD\n"))
    text = text[:at] + record + text[at:]
    block = ("  0\nBLOCK\n  5\nF1\n330\nF0\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*U1\n 70\n1\n"
             " 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*U1\n  1\n\n"
             "  0\nTEXT\n  5\nF2\n330\nF0\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n3.0\n 20\n4.0\n 30\n0.0\n"
             " 40\n0.5\n  1\nInside\n 72\n1\n100\nAcDbText\n"
             "  0\nENDBLK\n  5\nF3\n330\nF0\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n")
    at = text.index("  0\nENDSEC\n", text.index("  2\nBLOCKS\n"))
    text = text[:at] + block + text[at:]
    text = edit(text, "$HANDSEED\n  5\nA6\n", "$HANDSEED\n  5\nF4\n")
    return text


def write(name, text):
    with open(os.path.join(out, name), "w", encoding="utf-8", newline="") as f:
        f.write(text)


write("repairs.dxf", faults(base, "layout1"))
write("repairs_duplicate_layouts.dxf", faults(base, "Layout1"))
damaged = faults(base, "layout1")
damaged = edit(damaged, "  2\nContinuous\n", "  2\nSolid\n")
write("repairs_damaged.dxf", damaged)
