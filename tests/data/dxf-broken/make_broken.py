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


# ---- Minimal cases: input that reads, each a few dozen bytes ----
# Every copy written of them must read back with the same entities.
def groups(*pairs):
    return "".join("%3s\n%s\n" % (c, v) for c, v in pairs)


def entities(*body, name="ENTITIES"):
    return groups((0, "SECTION"), (2, name), *body, (0, "ENDSEC"))


LINE = ((0, "LINE"), (8, "0"), (10, 0), (20, 0), (11, 1), (21, 1))
EOF_ = groups((0, "EOF"))

# A table record among entities.
write("record_in_entities.dxf", entities((0, "LAYER"), (2, "X"), (70, 0), *LINE) + EOF_)
# A VERTEX after a block reference whose attributes follow.
write("vertex_after_insert.dxf",
      entities((0, "INSERT"), (8, "0"), (2, "B"), (66, 1), (10, 0), (20, 0),
               (0, "VERTEX"), (8, "0"), (10, 1), (20, 1), (0, "SEQEND"), (8, "0"), *LINE) + EOF_)
# An ATTRIB after a polyline.
write("attrib_after_polyline.dxf",
      entities((0, "POLYLINE"), (8, "0"), (66, 1), (10, 0), (20, 0),
               (0, "ATTRIB"), (8, "0"), (10, 1), (20, 1), (40, 1), (1, "A"), (2, "T"),
               (0, "SEQEND"), (8, "0"), *LINE) + EOF_)
# Section names with control bytes, after a first section that makes the
# file a drawing.
HEAD = groups((0, "SECTION"), (2, "HEADER"), (0, "ENDSEC"))
write("tables_name_control.dxf",
      HEAD + groups((0, "SECTION"), (2, "TABLES\0"), (0, "TABLE"), (2, "LAYER"), (70, 1), (0, "LAYER"), (2, "X"),
             (70, 0), (62, 7), (6, "CONTINUOUS"), (0, "ENDTAB"), (0, "ENDSEC")) + entities(*LINE) + EOF_)
write("entities_name_control.dxf", HEAD + entities(*LINE, name="ENTITIES\0\1") + EOF_)
# An old drawing's LINE with its coordinates in the order 10, 11, 20, 21.
write("old_group_order.dxf",
      groups((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1006"), (0, "ENDSEC"))
      + entities((0, "LINE"), (8, "0"), (10, 0), (11, 1), (20, 0), (21, 1)) + EOF_)

# A Release 12 drawing whose layer name holds a character of no code page
# (written as a \U+ escape), with a polyline on it.
doc = ezdxf.new("R12")
doc.layers.add("Ω-Plan")
doc.modelspace().add_polyline2d([(0, 0), (1, 0), (1, 1)], dxfattribs={"layer": "Ω-Plan"})
doc.modelspace().add_line((0, 0), (2, 2), dxfattribs={"layer": "Ω-Plan"})
doc.saveas(os.path.join(out, "_escaped.dxf"))
with open(os.path.join(out, "_escaped.dxf")) as f:
    escaped = text_of(small_header(pairs_of(f.read())))
os.remove(os.path.join(out, "_escaped.dxf"))
write("r12_escaped_layer.dxf", escaped)

# Layouts that point at objects not in the file: the paper-space record and
# the last active viewport.
t = b2000
at = t.index("\nLAYOUT\n  5\n")
block = t.index("\n330\n", t.index("AcDbLayout", at)) + 5
t = t[:block] + "FFFF1" + t[t.index("\n", block):]
write("layout_missing_objects.dxf", t)

# An ENDSEC where a SECTION should be: read only when recovering.
write("needs_recovery.dxf", replaced(b2000, "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n",
                                     "  0\nENDSEC\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"))

# A second *Model_Space: a block record of that name again, with a block
# that holds a line.
t = b2000
name_at = t.index("  2\n*Model_Space\n", t.index("  2\nBLOCK_RECORD\n"))
rec_start = t.rindex("  0\nBLOCK_RECORD\n", 0, name_at)
rec_end = t.index("  0\n", name_at)
record = t[rec_start:rec_end]
rec_handle = record.split("\n")[3]
second = record.replace("  5\n%s\n" % rec_handle, "  5\nFFF0\n", 1)
second = second[:second.index("340\n")]  # no layout of its own
t = t[:rec_end] + second + t[rec_end:]
blk_name = t.index("  2\n*Model_Space\n", t.index("SECTION\n  2\nBLOCKS\n"))
blk_start = t.rindex("  0\nBLOCK\n", 0, blk_name)
blk_end = t.index("  0\n", t.index("  0\nENDBLK\n", blk_name) + 4)
pair = t[blk_start:blk_end]
begin_handle = pair.split("\n")[3]
end_handle = pair[pair.index("ENDBLK\n  5\n") + 11:].split("\n")[0]
copy = (pair.replace("  5\n%s\n" % begin_handle, "  5\nFFF1\n", 1)
        .replace("  5\n%s\n" % end_handle, "  5\nFFF2\n", 1)
        .replace("330\n%s\n" % rec_handle, "330\nFFF0\n"))
line = groups((0, "LINE"), (5, "FFF3"), (330, "FFF0"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbLine"),
              (10, 5), (20, 5), (30, 0), (11, 6), (21, 6), (31, 0))
endblk = copy.index("  0\nENDBLK\n")
copy = copy[:endblk] + line + copy[endblk:]
t = t[:blk_end] + copy + t[blk_end:]
t = replaced(t, "$HANDSEED\n  5\n", "$HANDSEED\n  5\nFFF4\n__\n")
t = t.replace("FFF4\n__\n" + t.split("FFF4\n__\n")[1].split("\n")[0] + "\n", "FFF4\n")
write("model_space_twice.dxf", t)

# A third layout whose block is not in the file, and that no block names.
t = b2000
first = t.index("  0\nLAYOUT\n  5\n", t.index("SECTION\n  2\nOBJECTS\n"))
second = t.index("  0\nLAYOUT\n  5\n", first + 1)
end = t.index("  0\n", t.index("AcDbLayout", second))
layout = t[second:end]
own = layout.split("\n")[3]
copy = layout.replace("  5\n%s\n" % own, "  5\nFFF5\n", 1).replace("  1\nLayout1\n", "  1\nLayout2\n", 1)
block = copy.index("\n330\n", copy.index("AcDbLayout")) + 5
copy = copy[:block] + "FFF6" + copy[copy.index("\n", block):]
t = t[:end] + copy + t[end:]
t = replaced(t, "  3\nLayout1\n350\n%s\n" % own, "  3\nLayout1\n350\n%s\n  3\nLayout2\n350\nFFF5\n" % own)
write("layout_without_block.dxf", t)


# A drawing whose entities give their groups out of the usual order, as
# other programs may: each section's groups reversed (a polyline's vertices
# stay whole and in their order, its other groups after them), with the
# same drawing in ezdxf's order beside it.
def shuffled_entities(text):
    pairs = pairs_of(text)
    start = pairs.index(("2", "ENTITIES"))
    end = pairs.index(("0", "ENDSEC"), start)
    out_pairs, i = pairs[:start + 1], start + 1
    while i < end:
        j = i + 1
        while j < end and pairs[j][0].strip() != "0":
            j += 1
        entity = pairs[i:j]
        head, sections, current = [], [], None
        for pair in entity[1:]:
            if pair[0] == "100":
                current = [pair, []]
                sections.append(current)
            elif current is None:
                head.append(pair)
            else:
                current[1].append(pair)
        body = [entity[0]] + head
        for marker, groups_ in sections:
            if marker[1] == "AcDbPolyline":
                first = next(k for k, p in enumerate(groups_) if p[0] == "10")
                last = max(k for k, p in enumerate(groups_) if p[0] in ("10", "20", "40", "41", "42"))
                others = groups_[:first] + groups_[last + 1:]
                groups_ = groups_[first:last + 1] + others[::-1]
            else:
                # Coordinates stay with their X: a point is one group.
                points, k = [], 0
                while k < len(groups_):
                    code = int(groups_[k][0])
                    n = 1
                    if 10 <= code <= 18 or code == 210:
                        while k + n < len(groups_) and int(groups_[k + n][0]) in (code + 10, code + 20):
                            n += 1
                    points.append(groups_[k:k + n])
                    k += n
                groups_ = [p for point in points[::-1] for p in point]
            body += [marker] + groups_
        out_pairs += body
        i = j
    out_pairs += pairs[end:]
    return text_of(out_pairs)


doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((0, 0), (3, 2), dxfattribs={"color": 1, "linetype": "CONTINUOUS"})
msp.add_circle((1, 1), 2, dxfattribs={"color": 3})
msp.add_text("Plan", dxfattribs={"height": 0.5, "rotation": 15, "insert": (2, 2), "color": 5})
msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (4, 0, 0, 0, 0), (4, 3, 0, 0, 0)], format="xyseb",
                   dxfattribs={"const_width": 0, "color": 4})
blk = doc.blocks.new("TAG")
blk.add_circle((0, 0), 0.5)
blk.add_attdef("NO", (0, 0), dxfattribs={"height": 0.25})
ref = msp.add_blockref("TAG", (5, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
ref.add_attrib("NO", "17", (5, 5), dxfattribs={"height": 0.25})
doc.saveas(os.path.join(out, "_order.dxf"))
with open(os.path.join(out, "_order.dxf")) as f:
    in_order = text_of(small_header(pairs_of(f.read())))
os.remove(os.path.join(out, "_order.dxf"))
write("groups_in_order.dxf", in_order)
write("groups_out_of_order.dxf", shuffled_entities(in_order))
