"""Answers typed ahead reach their prompts whole and in order: a user who
types a line of several answers while the program is busy (opening a large
drawing, regenerating it) gets what was typed, as if each answer had waited
for its prompt. The drawings are judged as saved, read with ezdxf."""

import ezdxf

# Enough entities that opening and regenerating keep the program busy for a
# while on a loaded machine.
BUSY_LINES = 200000


def busy_drawing(path, count=BUSY_LINES):
    """A drawing written by another program (ezdxf) with many short lines on
    a layer of their own, over the place the scenarios draw in, so that every
    picture of it keeps the program busy."""
    doc = ezdxf.new("R2010")
    doc.layers.add("BUSY", color=8)
    msp = doc.modelspace()
    side = int(count ** 0.5)
    for i in range(count):
        x = -50 + (i % side) * 300 / side
        y = -50 + (i // side) * 300 / side
        msp.add_line((x, y), (x + 2, y + 1), dxfattribs={"layer": "BUSY"})
    doc.saveas(str(path))
    return path


def drawn(path):
    """The lines and circles of the saved drawing that are not the busy ones,
    rounded to a thousandth."""
    msp = ezdxf.readfile(str(path)).modelspace()
    lines = sorted((round(e.dxf.start.x, 3), round(e.dxf.start.y, 3), round(e.dxf.end.x, 3), round(e.dxf.end.y, 3))
                   for e in msp.query("LINE") if e.dxf.layer != "BUSY")
    circles = sorted((round(e.dxf.center.x, 3), round(e.dxf.center.y, 3), round(e.dxf.radius, 3))
                     for e in msp.query("CIRCLE"))
    return lines, circles


def saved(orlix, path, since):
    """Waits until the drawing was saved again after `since` (its time
    before); returns what it holds."""
    orlix.wait_for(lambda: path.stat().st_mtime_ns != since, "the drawing to be saved")
    orlix.wait_idle()
    return drawn(path)


def test_a_line_of_answers_typed_while_a_large_drawing_regenerates(orlix):
    path = busy_drawing(orlix.work / "busy.dxf")
    since = path.stat().st_mtime_ns
    orlix.start(path)
    orlix.focus(orlix.main_window)
    # All in one go ("\r" is Enter), while each picture of the busy lines
    # keeps the program from looking at the keys.
    orlix.type("LINE 0,0 100,0 100,50 \rZOOM W 0,0 10,10 CIRCLE 5,5 3 REGEN\rQSAVE\r")
    assert saved(orlix, path, since) == ([(0, 0, 100, 0), (100, 0, 100, 50)], [(5, 5, 3)])
