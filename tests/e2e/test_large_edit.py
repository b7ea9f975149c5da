"""Editing a drawing of forty thousand lines as a whole, as the users of
large drawings do: ALL where MOVE asks for objects takes every line but
what lies on a locked layer, the view shows the lines where they went as
soon as the command ends, ERASE of a window over half of them leaves the
other half on the screen, and the saved drawing holds exactly that."""

import ezdxf

from test_view_large_drawing import box_of
from test_zoom_pan import inner, open_written, settle

CYAN = (0, 255, 255)
MAGENTA = (255, 0, 255)
COLUMNS = 200
ROWS = 200
SHIFT = 100.0


def write(path):
    """Short cyan lines, one a drawing unit apart over 200 by 200 units, and
    a magenta square right of them on a locked layer."""
    doc = ezdxf.new()
    doc.layers.add("FIXED", color=6).lock()
    msp = doc.modelspace()
    for i in range(COLUMNS):
        for j in range(ROWS):
            msp.add_line((i, j), (i + 0.6, j + 0.4), dxfattribs={"color": 4})
    msp.add_solid([(320, 0), (400, 0), (320, 200), (400, 200)], dxfattribs={"layer": "FIXED"})
    doc.saveas(str(path))


def lines_from(orlix, rect, beyond, what):
    """Waits until the cyan lines on the screen begin right of the column
    beyond (a long command shows the drawing as it was until it ends);
    returns the screenshot at rest."""
    def begin(shot):
        xs = [x for x, _, seen in shot.region(*inner(rect), step=2) if seen == CYAN]
        return xs and min(xs) > beyond
    orlix.wait_shot(begin, what)
    return settle(orlix, rect)


def test_all_of_a_large_drawing_moved_and_half_erased_shows_and_saves_as_done(orlix):
    # The whole drawing in view: it opens so, at the view's final size, and
    # ZOOM E keeps it so.
    rect, _, _ = open_written(orlix, "lines.dxf", write)
    orlix.command("_ZOOM")
    orlix.command("_E")
    first = settle(orlix, rect)
    lines = box_of(first, inner(rect), CYAN)
    square = box_of(first, inner(rect), MAGENTA)
    width = lines[2] - lines[0]
    assert width > 100, "the lines are too small on the screen to tell where they are: %s" % (lines,)

    # Every line, not the square on the locked layer, goes half their width
    # to the right; the view shows it when the command ends.
    orlix.command("_MOVE")
    orlix.command("_ALL")
    orlix.command("")
    orlix.command("0,0")
    orlix.command("%g,0" % SHIFT)
    moved = lines_from(orlix, rect, lines[0] + width / 4, "the lines shown where they were moved")
    after = box_of(moved, inner(rect), CYAN)
    shift = after[0] - lines[0]
    assert abs(shift - width / 2.0) < width * 0.05, \
        "the lines moved by %d pixels on the screen, not half their width of %d" % (shift, width)
    assert abs((after[2] - after[0]) - width) < width * 0.05
    assert box_of(moved, inner(rect), MAGENTA) == square, "the square on the locked layer moved"

    # A window over the left half of the moved lines erases them.
    orlix.command("_ERASE")
    orlix.command("_W")
    orlix.command("%g,-5" % (SHIFT - 5))
    orlix.command("%g,%g" % (SHIFT + COLUMNS / 2 - 0.2, ROWS + 5))
    orlix.command("")
    erased = lines_from(orlix, rect, after[0] + width / 4, "the erased lines gone from the screen")
    left = box_of(erased, inner(rect), CYAN)
    assert abs((left[0] - after[0]) - width / 2.0) < width * 0.05, \
        "the lines left begin at %d on the screen, not half way along the moved ones (%d to %d)" % (
            left[0], after[0], after[2])
    assert abs(left[2] - after[2]) <= 2

    saved = orlix.save_as("edited.dxf")
    msp = ezdxf.readfile(str(saved)).modelspace()
    kept = sorted((round(e.dxf.start.x, 6), round(e.dxf.start.y, 6), round(e.dxf.end.x - e.dxf.start.x, 6),
                   round(e.dxf.end.y - e.dxf.start.y, 6)) for e in msp.query("LINE"))
    expected = sorted((i + SHIFT, float(j), 0.6, 0.4) for i in range(COLUMNS // 2, COLUMNS) for j in range(ROWS))
    assert kept == expected, "the saved lines are not the right half of the lines, moved"
    solids = list(msp.query("SOLID"))
    assert len(solids) == 1 and solids[0].dxf.layer == "FIXED"
    assert [tuple(solids[0].dxf.get(name))[:2] for name in ("vtx0", "vtx1", "vtx2", "vtx3")] == \
        [(320, 0), (400, 0), (320, 200), (400, 200)], "the square on the locked layer moved"
