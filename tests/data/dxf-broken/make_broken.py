#!/usr/bin/python3
# Builds the broken DXF fixtures: one small drawing written by ezdxf, then
# damaged by hand in one way per file. Run once by hand; the outputs are
# committed. Usage: make_broken.py <output folder>
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else "."
KEEP_HEADER = {"$ACADVER", "$HANDSEED", "$LUPREC", "$INSUNITS", "$DWGCODEPAGE", "$TDUSRTIMER"}


def pairs_of(text):
    lines = text.split("\n")
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def text_of(pairs):
    return "".join("%3s\n%s\n" % (c, v) for c, v in pairs)


def small_header(pairs):
    # Only the header variables the cases need.
    result, keep, in_header = [], True, False
    for code, value in pairs:
        if code == "2" and value == "HEADER":
            in_header = True
        elif code == "0" and value == "ENDSEC":
            in_header = False
            keep = True
        elif in_header and code == "9":
            keep = value in KEEP_HEADER
        if keep or not in_header or code == "0":
            result.append((code, value))
    return result


def base(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    msp.add_line((1, 1), (2, 0))
    msp.add_circle((0, 0), 1)
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
    blk = doc.blocks.new("MARK")
    blk.add_circle((0, 0), 0.5)
    msp.add_blockref("MARK", (5, 5))
    path = os.path.join(out, "_base.dxf")
    doc.saveas(path)
    with open(path) as f:
        text = f.read()
    os.remove(path)
    return small_header(pairs_of(text))


def replaced(text, old, new, count=1):
    assert text.count(old) >= count, (old, text.count(old))
    return text.replace(old, new, count)


def cut(text, start, end):
    """Removes from start up to (not including) end, end searched after start."""
    a = text.index(start)
    b = text.index(end, a + len(start))
    return text[:a] + text[b:]


def write(name, text):
    with open(os.path.join(out, name), "w", newline="\n") as f:
        f.write(text)


b2000 = text_of(base("R2000"))
b12 = text_of(base("R12"))

# Values out of range: VPORT flags in group 60, a line weight of 10, a colour
# of 999, an entity visibility of 3 and $LUPREC 99.
t = replaced(b2000, "AcDbViewportTableRecord\n  2\n*Active\n 70\n0\n",
             "AcDbViewportTableRecord\n  2\n*Active\n 70\n0\n 60\n7\n")
t = replaced(t, "AcDbEntity\n  8\n0\n100\nAcDbLine\n", "AcDbEntity\n  8\n0\n370\n10\n 62\n999\n100\nAcDbLine\n")
t = replaced(t, "AcDbEntity\n  8\n0\n100\nAcDbCircle\n", "AcDbEntity\n  8\n0\n 60\n3\n100\nAcDbCircle\n")
t = replaced(t, "$LUPREC\n 70\n4\n", "$LUPREC\n 70\n99\n")
write("out_of_range.dxf", t)

# An entity with an empty handle, a second one with a handle used before.
t = b2000
first = t.index("\nLINE\n  5\n") + len("\nLINE\n  5\n")
handle = t[first:t.index("\n", first)]
t = t[:first] + t[first + len(handle):]
second = t.index("\nCIRCLE\n  5\n") + len("\nCIRCLE\n  5\n")
circle = t[second:t.index("\n", second)]
write("empty_handle.dxf", t)
t = b2000
line2 = t.index("\nLINE\n  5\n", t.index("\nLINE\n  5\n") + 1) + len("\nLINE\n  5\n")
first_line = t.index("\nLINE\n  5\n") + len("\nLINE\n  5\n")
h1 = t[first_line:t.index("\n", first_line)]
h2 = t[line2:t.index("\n", line2)]
t = t[:line2] + h1 + t[line2 + len(h2):]
write("duplicate_handle.dxf", t)

# No "Standard" text or dimension style: the file uses others.
t = replaced(b2000, "AcDbTextStyleTableRecord\n  2\nStandard\n", "AcDbTextStyleTableRecord\n  2\nOther\n")
t = replaced(t, "AcDbDimStyleTableRecord\n  2\nStandard\n", "AcDbDimStyleTableRecord\n  2\nOtherDim\n")
write("no_standard_styles.dxf", t)

# No *Model_Space block (the record stays), and a file with no BLOCK_RECORD
# table at all.
start = b2000.index("  0\nBLOCK\n")
t = b2000
model = t.index("  2\n*Model_Space\n", t.index("SECTION\n  2\nBLOCKS\n"))
block_start = t.rindex("  0\nBLOCK\n", 0, model)
block_end = t.index("  0\nBLOCK\n", t.index("  0\nENDBLK\n", model))
write("no_model_space_block.dxf", t[:block_start] + t[block_end:])
t = b2000
table = t.index("  0\nTABLE\n  2\nBLOCK_RECORD\n")
table_end = t.index("  0\nENDTAB\n", table) + len("  0\nENDTAB\n")
write("no_block_records.dxf", t[:table] + t[table_end:])

# Cut inside the ENTITIES section; text after EOF.
entities = b2000.index("  2\nENTITIES\n")
write("truncated.dxf", b2000[:b2000.index("AcDbCircle", entities)])
write("trash_after_eof.dxf", b2000 + "this is not part of the drawing\n\x00\x01\x02 and more\n")

# A handle seed at the largest handle there is; a 340 that holds a name.
write("handseed_at_maximum.dxf", replaced(b2000, "$HANDSEED\n  5\n", "$HANDSEED\n  5\nFFFFFFFFFFFFFFFF\n__\n")
      .replace("FFFFFFFFFFFFFFFF\n__\n" + b2000.split("$HANDSEED\n  5\n")[1].split("\n")[0] + "\n",
               "FFFFFFFFFFFFFFFF\n"))
t = replaced(b2000, "AcDbEntity\n  8\n0\n100\nAcDbCircle\n", "AcDbEntity\n  8\n0\n340\nStandard\n100\nAcDbCircle\n")
write("name_in_handle_group.dxf", t)

# No $ACADVER: the content says 2000. An old version's file (Release 10).
write("no_version.dxf", cut(b2000, "  9\n$ACADVER\n", "  9\n"))
write("release10.dxf", replaced(b12, "AC1009", "AC1006"))
# Only an ENTITIES section.
ents = b12[b12.index("  0\nSECTION\n  2\nENTITIES\n"):]
write("entities_only.dxf", ents[:ents.index("  0\nENDSEC\n")] + "  0\nENDSEC\n  0\nEOF\n")
# An owner that is not in the file.
t = b2000
xd = t.index("\nLAYOUT\n  5\n")
owner = t.index("330\n", xd) + 4
write("missing_owner.dxf", t[:owner] + "FFFFF" + t[t.index("\n", owner):])
