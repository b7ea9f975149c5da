"""Changing the colour and lineweight of every entity of a drawing ezdxf
wrote, of every common kind (lines, circles, arcs, texts plain, backwards
and aligned, lightweight polylines with widths and bulges, points, 2D and 3D
polylines, block references with attributes), flat and on tilted planes:
CHPROP of ALL gives each the colour and lineweight typed and keeps
everything else, and U puts back exactly the drawing that was read."""

import ezdxf

from test_large_save import after_header
from test_large_undo import save_as
from test_move_packed import COPIES, EXTRUSIONS, describe, write

RED = 1
WEIGHT = 50


def properties(e):
    return (e.dxf.get("color", 256), e.dxf.get("lineweight", -1), e.dxf.get("true_color", None),
            e.dxf.get("layer", "0"), e.dxf.get("linetype", "BYLAYER"))


def test_every_common_kind_recoloured_is_saved_so_and_undone_exactly(orlix):
    path = orlix.work / "kinds.dxf"
    write(path)
    read = [describe(e, False) for e in ezdxf.readfile(str(path)).modelspace()]
    assert len(read) == 11 * len(EXTRUSIONS) * COPIES
    assert all(properties(e)[:2] == (256, -1) for e in ezdxf.readfile(str(path)).modelspace())

    orlix.start(str(path))
    orlix.wait_title(r"kinds\.dxf")
    # Set before anything is recorded, so that U has only the change to take back.
    orlix.command("filedia")
    orlix.command("0")
    before = save_as(orlix, "kinds-before.dxf")
    orlix.command("_CHPROP")
    orlix.command("_ALL")
    orlix.command("")
    orlix.command("C")
    orlix.command(str(RED))
    orlix.command("LW")
    orlix.command("0.5")
    orlix.command("")
    orlix.wait_idle()
    changed = save_as(orlix, "kinds-changed.dxf")
    orlix.command("_U")
    orlix.wait_idle()
    undone = save_as(orlix, "kinds-undone.dxf")

    msp = ezdxf.readfile(str(changed)).modelspace()
    assert [describe(e, False) for e in msp] == read, "CHPROP changed more than colour and lineweight"
    wrong = [(e.dxftype(), properties(e)) for e in msp if properties(e) != (RED, WEIGHT, None, "0", "BYLAYER")]
    assert not wrong, "%d of %d entities did not take colour %d and lineweight %d, first: %s" % (
        len(wrong), len(msp), RED, WEIGHT, wrong[0])
    # The attributes of the block references keep their own properties.
    attribs = [a for e in msp.query("INSERT") for a in e.attribs]
    assert attribs and all(properties(a)[:2] == (256, -1) for a in attribs)

    assert [describe(e, False) for e in ezdxf.readfile(str(undone)).modelspace()] == read
    assert after_header(undone) == after_header(before), "U did not put back the drawing as it was read"
