"""A crossing window typed in a large drawing of many short entities takes
the few long ones that pass through it, however far their ends lie, with the
short ones it touches, and nothing else: the drawing is written by ezdxf, the
crossings are typed to ERASE, and what ezdxf reads of the save is judged."""

# CTest COST 60

import ezdxf

from test_large_undo import save_as

COLUMNS = 200
ROWS = 200
LONG = 200


def make_drawing(path):
    """Short lines on a grid (one every 2 units, 0.8 long, on even y), long
    lines across the whole drawing between its rows (y = 2k + 1.2) and a
    large circle."""
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    for i in range(COLUMNS * ROWS):
        x, y = (i % COLUMNS) * 2.0, (i // COLUMNS) * 2.0
        msp.add_line((x, y), (x + 0.8, y))
    for k in range(LONG):
        msp.add_line((5, 2 * k + 1.2), (395, 2 * k + 1.2))
    msp.add_circle((300.5, 300.5), 50.3)
    doc.saveas(str(path))


def lines_and_circles(path):
    model = ezdxf.readfile(str(path)).modelspace()
    lines = {(round(e.dxf.start.x, 3), round(e.dxf.start.y, 3), round(e.dxf.end.x, 3)) for e in model.query("LINE")}
    return lines, len(model.query("CIRCLE"))


def erase_crossing(orlix, first, second):
    orlix.command("_ERASE")
    orlix.command("_C")
    orlix.command("%g,%g" % first)
    orlix.command("%g,%g" % second)
    orlix.command("")
    orlix.wait_idle()


def test_a_crossing_takes_the_long_entities_through_it_and_the_short_ones_it_touches(orlix):
    drawing = orlix.work / "long-and-short.dxf"
    make_drawing(drawing)
    orlix.start(drawing)
    orlix.wait_title(r"long-and-short\.dxf")
    orlix.command("filedia")
    orlix.command("0")
    before, circles = lines_and_circles(save_as(orlix, "before.dxf"))
    assert len(before) == COLUMNS * ROWS + LONG and circles == 1

    # Between two short lines, on one long line only: its ends lie 190 units away.
    erase_crossing(orlix, (201.1, 101.1), (201.3, 101.3))
    # On the circle's rightmost point, touching nothing else.
    erase_crossing(orlix, (350.7, 300.45), (350.9, 300.55))
    # Across six short lines (y 10 to 20 at x 10) and the five long lines between them.
    erase_crossing(orlix, (10.5, 9.9), (10.6, 20.1))
    after, circles = lines_and_circles(save_as(orlix, "after.dxf"))

    gone = before - after
    expected = {(5.0, 101.2, 395.0)}
    expected |= {(10.0, float(y), 10.8) for y in range(10, 21, 2)}
    expected |= {(5.0, round(y + 0.2, 3), 395.0) for y in range(11, 20, 2)}
    assert gone == expected
    assert circles == 0
    assert after <= before
