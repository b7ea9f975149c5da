"""Answers typed ahead reach their prompts whole and in order: a user who
types a line of several answers while the program is busy (opening a large
drawing, regenerating it) gets what was typed, as if each answer had waited
for its prompt. The drawings are judged as saved, read with ezdxf."""

# CTest COST 150

import atexit
import os
import shutil
from pathlib import Path

import ezdxf

from orlix_e2e import _wait

# Enough entities that opening and regenerating keep the program busy for a
# while on a loaded machine.
BUSY_LINES = 200000


# The busy drawing ezdxf wrote for the first scenario of this file, copied
# for the others: writing it takes ezdxf some twenty seconds of processor.
_made = {}


def busy_drawing(path, count=BUSY_LINES):
    """A drawing written by another program (ezdxf) with many short lines on
    a layer of their own, over the place the scenarios draw in, so that every
    picture of it keeps the program busy."""
    made = _made.get(count)
    if made is None or not made.is_file():
        made = _made[count] = Path(os.environ["ORLIX_E2E_OUT"]) / ("busy-%d-%d.dxf" % (count, os.getpid()))
        atexit.register(made.unlink, missing_ok=True)
        write_busy_drawing(made, count)
    shutil.copyfile(made, path)
    return path


def write_busy_drawing(path, count):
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


# The drawing read last, by its file: a scenario judges one save in several
# ways, and ezdxf takes seconds to read the busy lines.
_read = {}


def read(path):
    status = Path(path).stat()
    key = (str(path), status.st_ino, status.st_size, status.st_mtime_ns)
    if key not in _read:
        _read.clear()
        _read[key] = ezdxf.readfile(str(path))
    return _read[key]


def drawn(path):
    """The lines and circles of the saved drawing that are not the busy ones,
    rounded to a thousandth."""
    msp = read(path).modelspace()
    lines = sorted((round(e.dxf.start.x, 3), round(e.dxf.start.y, 3), round(e.dxf.end.x, 3), round(e.dxf.end.y, 3))
                   for e in msp.query("LINE") if e.dxf.layer != "BUSY")
    circles = sorted((round(e.dxf.center.x, 3), round(e.dxf.center.y, 3), round(e.dxf.radius, 3))
                     for e in msp.query("CIRCLE"))
    return lines, circles


def saved(orlix, path, since):
    """Waits until the drawing was saved again after `since` (its time
    before); returns what it holds."""
    # The program is kept busy on purpose: it gets room.
    orlix.wait_file(path, timeout=180, since=since)
    orlix.wait_idle()
    return drawn(path)


def header(path, name):
    return read(path).header.get(name)


def test_a_line_of_answers_typed_while_a_large_drawing_regenerates(orlix):
    path = busy_drawing(orlix.work / "busy.dxf")
    since = path.stat().st_mtime_ns
    orlix.start(path)
    orlix.focus(orlix.main_window)
    # All in one go ("\r" is Enter), while each picture of the busy lines
    # keeps the program from looking at the keys.
    orlix.type("LINE 0,0 100,0 100,50 \rZOOM W 0,0 10,10 CIRCLE 5,5 3 REGEN\rQSAVE\r")
    assert saved(orlix, path, since) == ([(0, 0, 100, 0), (100, 0, 100, 50)], [(5, 5, 3)])


def focus_view(orlix, rect):
    """Gives the drawing view the keyboard as a user does: a click in it, a
    window selection over the empty margin beside the busy lines."""
    left, top, right, bottom = rect
    for fx, fy in ((0.03, 0.1), (0.08, 0.2)):
        orlix.click(left + int((right - left) * fx), top + int((bottom - top) * fy))
        orlix.wait_idle()


def test_capitals_typed_ahead_in_the_view_are_text_not_override_keys(orlix):
    # Shift+L and Shift+A are override keys while a prompt waits for a
    # point; the capitals of commands typed ahead are letters all the same.
    path = busy_drawing(orlix.work / "capitals.dxf")
    since = path.stat().st_mtime_ns
    orlix.start(path)
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    focus_view(orlix, rect)
    orlix.type("LINE 0,0 100,0 100,50 \rLINE 0,50 0,0 \rZOOM W 0,0 10,10 ARC 5,5 5,8 2,5 "
               "CIRCLE 5,5 3 LINE 1,1 2,1 \rQSAVE\r")
    lines, circles = saved(orlix, path, since)
    assert lines == [(0, 0, 100, 0), (0, 50, 0, 0), (1, 1, 2, 1), (100, 0, 100, 50)]
    assert circles == [(5, 5, 3)]
    assert len(read(path).modelspace().query("ARC")) == 1
    # Neither override acted: ortho is off as it was.
    assert header(path, "$ORTHOMODE") in (0, None)


def title_holds(orlix, text):
    return text in orlix.title(orlix.main_window)


def test_keys_typed_right_after_new_and_after_closing_a_drawing_all_arrive(orlix):
    path = busy_drawing(orlix.work / "first.dxf")
    since = path.stat().st_mtime_ns
    orlix.start(path)
    orlix.focus(orlix.main_window)
    second = orlix.work / "second.dxf"
    # The first key after NEW starts the circle in the new drawing, which is
    # saved under a name and closed; the first key after the close starts
    # the line in the busy drawing, which is then saved.
    orlix.type("NEW\rCIRCLE 5,5 3 FILEDIA\r0\rSAVEAS\r%s\rCLOSE\r" % second)
    orlix.type("LINE 0,0 100,0 \rQSAVE\r")
    assert saved(orlix, path, since) == ([(0, 0, 100, 0)], [])
    assert drawn(second) == ([], [(5, 5, 3)])
