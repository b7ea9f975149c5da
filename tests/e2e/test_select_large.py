"""Everything of a large drawing selected with ALL, as a user types it: the
entities on a locked layer are left out of what ERASE and MOVE take, the
rest is erased or moved whole, and U brings back the drawing as it was, byte for byte past its header. The
drawing is written by ezdxf and judged by what ezdxf reads of the saves."""

import ezdxf

from test_large_save import after_header
# As many entities as the large undo scenarios take, for the same reasons.
from test_large_undo import ENTITIES, close, move_all_and_save, save_as

LOCKED_EVERY = 10


def make_layered(path):
    """An ezdxf drawing of lines, circles and polylines on three layers, one
    in ten entities on the locked layer LOCKED; the count on it."""
    doc = ezdxf.new("R2013")
    doc.layers.add("A", color=2)
    doc.layers.add("B", color=3)
    doc.layers.add("LOCKED", color=4).lock()
    msp = doc.modelspace()
    locked = 0
    for i in range(ENTITIES):
        x, y = (i % 250) * 2.0, (i // 250) * 2.0
        layer = "LOCKED" if i % LOCKED_EVERY == 0 else ("A" if i % 2 else "B")
        locked += layer == "LOCKED"
        kind = i % 3
        if kind == 0:
            msp.add_line((x, y), (x + 1.2, y + 0.6), dxfattribs={"layer": layer})
        elif kind == 1:
            msp.add_circle((x, y), 0.5, dxfattribs={"layer": layer})
        else:
            msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1)], close=True, dxfattribs={"layer": layer})
    doc.saveas(str(path))
    return locked


def layers_of(path):
    """Per layer, how many entities model space holds on it."""
    counts = {}
    for entity in ezdxf.readfile(str(path)).modelspace():
        counts[entity.dxf.layer] = counts.get(entity.dxf.layer, 0) + 1
    return counts


def open_layered(orlix):
    """Opens the drawing and saves it as it is; the count on the locked layer
    and the save."""
    drawing = orlix.work / "layered.dxf"
    locked = make_layered(drawing)
    orlix.start(drawing)
    orlix.wait_title(r"layered\.dxf")
    orlix.command("filedia")
    orlix.command("0")
    return locked, save_as(orlix, "before.dxf")


def erase_and_check(orlix, locked, before):
    """Saves what is left after the ERASE and checks it: only the entities on
    the locked layer; then U, and the drawing saved as it was."""
    orlix.wait_idle()
    erased = save_as(orlix, "erased.dxf")
    assert layers_of(erased) == {"LOCKED": locked}, "ERASE of ALL did not take exactly what is not locked"
    orlix.command("_U")
    orlix.wait_idle()
    undone = save_as(orlix, "undone.dxf")
    assert after_header(undone) == after_header(before), "U did not bring back the drawing as it was"
    assert layers_of(undone) == layers_of(before)
    close(orlix)


def test_erase_of_all_takes_everything_not_on_a_locked_layer_and_u_brings_it_back(orlix):
    locked, before = open_layered(orlix)
    orlix.command("_ERASE")
    orlix.command("_ALL")
    orlix.command("")
    erase_and_check(orlix, locked, before)


def line_starts_by_layer(path):
    """Per layer, where its lines start, in the file's order."""
    starts = {}
    for line in ezdxf.readfile(str(path)).modelspace().query("LINE"):
        starts.setdefault(line.dxf.layer, []).append(tuple(round(v, 6) for v in line.dxf.start))
    return starts


def test_move_of_all_leaves_the_locked_layer_in_place_and_u_brings_everything_back(orlix):
    _, before = open_layered(orlix)
    moved = move_all_and_save(orlix)
    old = line_starts_by_layer(before)
    new = line_starts_by_layer(moved)
    assert new["LOCKED"] == old["LOCKED"], "MOVE of ALL moved entities on the locked layer"
    for layer in ("A", "B"):
        assert len(new[layer]) == len(old[layer])
        assert all(abs(nx - x - 10) < 1e-6 and abs(ny - y - 10) < 1e-6
                   for (nx, ny, _), (x, y, _) in zip(new[layer], old[layer])), "a line on %s did not move" % layer
    orlix.command("_U")
    orlix.wait_idle()
    undone = save_as(orlix, "undone.dxf")
    assert after_header(undone) == after_header(before), "U did not bring back the drawing as it was"
    close(orlix)
