"""Lines drawn in a line type, seen whole: a later line lies over an
earlier one where they cross, wherever in the view the crossing is, and a
see-through line is equally see-through along all its length."""

import ezdxf

from test_zoom_pan import inner, open_written

RED = (255, 0, 0)
GREEN = (0, 255, 0)
# Heights of the green lines, from the top of the red one to its foot.
HEIGHTS = (90, 45, 0, -45, -90)


def write_crossings(path):
    """A red line down the middle in a line type of one long dash, then
    green lines across it in the same line type at five heights."""
    doc = ezdxf.new()
    doc.linetypes.add("LONGDASH", pattern=[1001.0, 1000.0, -1.0], description="one long dash")
    msp = doc.modelspace()
    msp.add_line((0, -100), (0, 100), dxfattribs={"color": 1, "linetype": "LONGDASH"})
    for y in HEIGHTS:
        msp.add_line((-60, y), (60, y), dxfattribs={"color": 3, "linetype": "LONGDASH"})
    doc.saveas(path)


def lines_of(shot, rect, colour, across):
    """The columns (across=False) or rows (across=True) holding at least
    twenty pixels of the colour, with their counts."""
    counts = {}
    for x, y, seen in shot.region(*rect):
        if seen == colour:
            key = y if across else x
            counts[key] = counts.get(key, 0) + 1
    return {key: count for key, count in counts.items() if count >= 20}


def test_a_later_line_lies_over_an_earlier_one_wherever_they_cross(orlix):
    rect, _, shot = open_written(orlix, "crossings.dxf", write_crossings)
    orlix.save_screenshot("crossings")

    columns = lines_of(shot, inner(rect), RED, across=False)
    assert columns, "the red line is not on the screen"
    column = max(columns, key=columns.get)
    rows = lines_of(shot, inner(rect), GREEN, across=True)
    assert len(rows) >= len(HEIGHTS), "not every green line is on the screen: %s" % sorted(rows)
    covered = [row for row in rows if shot.pixel(column, row) != GREEN]
    assert not covered, "the earlier red line lies over the later green ones at rows %s of %s" % (
        covered, sorted(rows))
