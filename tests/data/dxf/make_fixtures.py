#!/usr/bin/python3
# Builds the DXF fixtures of the drawing database tests with ezdxf, an
# independent writer. Run once by hand; the outputs are committed so the tests
# need no Python. Usage: make_fixtures.py <output folder>
import sys
import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else "."


def rich_drawing(version):
    doc = ezdxf.new(version, setup=True)
    doc.header["$INSBASE"] = (1.5, 2.5, 0)
    doc.layers.add("WALLS", color=3, linetype="DASHED")
    doc.layers.add("HIDDEN_LAYER", color=5).off()
    doc.appids.add("ORLIX_TEST")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS", "color": 1})
    line.set_xdata("ORLIX_TEST", [(1000, "tagged line"), (1040, 3.25), (1070, 7),
                                  (1010, (1, 2, 3))])
    xdict = line.new_extension_dict()
    xrec = xdict.add_xrecord("ORLIX_DATA")
    xrec.extend([(1, "kept"), (40, 1.0), (90, 42)])
    msp.add_circle((5, 5), 2.5, dxfattribs={"true_color": ezdxf.rgb2int((10, 20, 30))})
    msp.add_text("Hello", dxfattribs={"height": 0.5, "insert": (1, 1)})
    msp.add_arc((0, 0), 3, 10, 80)

    blk = doc.blocks.new("DOOR", base_point=(0, 0))
    blk.add_line((0, 0), (1, 0))
    blk.add_attdef("WIDTH", (0, 1), dxfattribs={"height": 0.25})
    blk.add_attdef("MAKER", (0, 2), dxfattribs={"height": 0.25})
    ref = msp.add_blockref("DOOR", (20, 0))
    ref.add_auto_attribs({"WIDTH": "900", "MAKER": "Acme"})

    layout2 = doc.layouts.new("Second")
    layout2.add_line((0, 0), (5, 5))
    doc.layouts.get("Layout1").add_circle((2, 2), 1)
    return doc


doc = rich_drawing("R2013")
doc.saveas(f"{out}/rich_2013.dxf")

doc = rich_drawing("R2000")
doc.saveas(f"{out}/rich_2000.dxf")


def with_unknown_classes(version, path):
    """A drawing holding an object and an entity of classes no reader knows:
    written by ezdxf as an xrecord and a point, then renamed in the text."""
    doc = ezdxf.new(version, setup=False)
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    shape = msp.add_point((3, 4, 0))
    shape.set_xdata("ACAD", [(1000, "shape data")])
    widget = doc.rootdict.add_xrecord("ORLIX_WIDGETS")
    widget.extend([(1, "spanner"), (70, 3), (10, (1.0, 2.0, 3.0))])
    doc.saveas(path)
    text = open(path, encoding="utf-8").read()
    widget_handle = widget.dxf.handle
    shape_handle = shape.dxf.handle

    def rename(text, handle, old_type, new_type, old_marker, new_marker):
        start = text.index(f"  0\n{old_type}\n  5\n{handle}\n")
        end = text.index("\n  0\n", start + 4)
        body = text[start:end].replace(f"  0\n{old_type}\n", f"  0\n{new_type}\n", 1)
        body = body.replace(f"100\n{old_marker}\n", f"100\n{new_marker}\n", 1)
        return text[:start] + body + text[end:]

    text = rename(text, widget_handle, "XRECORD", "ORLIX_WIDGET", "AcDbXrecord", "OrlixWidget")
    text = rename(text, shape_handle, "POINT", "ORLIX_SHAPE", "AcDbPoint", "OrlixShape")
    classes = ("  0\nCLASS\n  1\nORLIX_WIDGET\n  2\nOrlixWidget\n  3\nOrlix Test\n"
               " 90\n0\n 91\n1\n280\n0\n281\n0\n"
               "  0\nCLASS\n  1\nORLIX_SHAPE\n  2\nOrlixShape\n  3\nOrlix Test\n"
               " 90\n0\n 91\n1\n280\n0\n281\n1\n")
    marker = "  2\nCLASSES\n"
    at = text.index(marker) + len(marker)
    text = text[:at] + classes + text[at:]
    open(path, "w", encoding="utf-8", newline="").write(text)


with_unknown_classes("R2013", f"{out}/unknown_classes.dxf")
