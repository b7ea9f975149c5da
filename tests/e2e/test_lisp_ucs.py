"""LISP programs work in the drawing's current user coordinate system (here
one saved by another program: its origin moved and its axes turned a
quarter): getpoint, getcorner and LASTPOINT give points in it, base points
and the points of command calls are read in it, trans moves points between
it, the world and an entity's own system, while entget and entmake keep the
file's world coordinates. Judged by what the script printed and by the
drawing it saved (ezdxf)."""

import ezdxf

from test_addon_files import answer

BATCH_BOUND = 120

# The user system: origin (10, 20), its x axis along the world's y.
ORIGIN, X_AXIS, Y_AXIS = (10, 20, 0), (0, 1, 0), (-1, 0, 0)


def to_world(u, v):
    return (10.0 - v, 20.0 + u)


def from_world(x, y):
    return (y - 20.0, 10.0 - x)


def turned_drawing(orlix):
    doc = ezdxf.new("R2010")
    doc.header["$UCSORG"] = ORIGIN
    doc.header["$UCSXDIR"] = X_AXIS
    doc.header["$UCSYDIR"] = Y_AXIS
    space = doc.modelspace()
    line = space.add_line((0, 0), (4, 0)).dxf.handle
    circle = space.add_circle((5, 5), 1, dxfattribs={"extrusion": (0, 0, -1)}).dxf.handle
    path = orlix.work / "turned.dxf"
    doc.saveas(path)
    return path, line, circle


def run(orlix, drawing, lines):
    script = orlix.work / "ucs.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    return out


def numbers(out, tag):
    return [float(n) for n in answer(out, tag).replace("(", " ").replace(")", " ").split()]


def line_ends(path):
    return [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2])
            for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]


def test_points_of_getpoint_and_command_calls_are_in_the_user_system_and_land_turned_in_the_world(orlix):
    drawing, _, _ = turned_drawing(orlix)
    saved = orlix.work / "drawn.dxf"
    out = run(orlix, drawing, [
        '(setq a (getpoint "\\nFirst: "))', "5,5",
        '(command "_LINE" a \'(3 4) "")',
        '(prin1 (list "FIRST" a (getvar "LASTPOINT")))',
        '(command "_LINE" \'(1 2) \'(3 4) "")',
        '(prin1 (list "LAST" (getvar "LASTPOINT")))',
        # "@" answers the base point itself: given and given back in the user system.
        '(prin1 (list "AT" (getpoint \'(1 2) "\\nAt: ")))', "@",
        '(prin1 (list "CORNER" (getcorner \'(-2 7) "\\nCorner: ")))', "@",
        '(setvar "LASTPOINT" \'(6 1 0))',
        '(command "_LINE" "@" \'(0 0) "")',
        "_SAVEAS", str(saved),
    ])
    first = numbers(out, "FIRST")
    picked, last = first[:3], first[3:]
    lines = line_ends(saved)
    assert len(lines) == 4, lines
    # The line from the answered point: the world point it stands for.
    start, end = lines[1]
    assert from_world(*start) == tuple(picked[:2]), (start, picked)
    assert end == to_world(3, 4)
    assert last == [3.0, 4.0, 0.0], out[-3000:]
    # Points in the program's own lists are turned the same way.
    assert lines[2] == (to_world(1, 2), to_world(3, 4))
    assert numbers(out, "LAST") == [3.0, 4.0, 0.0]
    assert numbers(out, "AT") == [1.0, 2.0, 0.0]
    assert numbers(out, "CORNER") == [-2.0, 7.0, 0.0]
    # LASTPOINT set by the program is read in the user system too.
    assert lines[3] == (to_world(6, 1), to_world(0, 0))


def test_trans_moves_points_between_systems_while_entity_lists_keep_the_files_coordinates(orlix):
    drawing, line, circle = turned_drawing(orlix)
    saved = orlix.work / "made.dxf"
    out = run(orlix, drawing, [
        '(setq ln (handent "%s") ci (handent "%s"))' % (line, circle),
        '(prin1 (list "TOWORLD" (trans \'(1 2) 1 0)))',
        '(prin1 (list "TOUSER" (trans \'(8 21 0) 0 1)))',
        '(prin1 (list "TURN" (trans \'(1 0 0) 1 0 T)))',
        '(prin1 (list "OWN" (trans (cdr (assoc 10 (entget ci))) ci 0)))',
        '(prin1 (list "BACK" (trans \'(-5 5 0) 0 \'(0 0 -1))))',
        '(prin1 (list "ENDS" (cdr (assoc 10 (entget ln))) (cdr (assoc 11 (entget ln)))))',
        '(entmake \'((0 . "LINE") (10 1.0 2.0 0.0) (11 3.0 4.0 0.0)))',
        '(prin1 (list "CROSS" (inters \'(0 0) \'(2 2) \'(0 2) \'(2 0))))',
        '(prin1 (list "APART" (inters \'(0 0) \'(1 1) \'(0 4) \'(4 0))))',
        '(prin1 (list "BEYOND" (inters \'(0 0) \'(1 1) \'(0 4) \'(4 0) nil)))',
        '(prin1 (list "PARALLEL" (inters \'(0 0) \'(1 0) \'(0 1) \'(1 1) nil)))',
        '(prin1 (list "END" (osnap \'(-20 6.05) "_end")))',
        '(prin1 (list "PICKED" (cadr (entsel "\\nPick: "))))', "2,0",
        "_SAVEAS", str(saved),
    ])
    assert numbers(out, "TOWORLD") == [8.0, 21.0, 0.0], out[-3000:]
    assert numbers(out, "TOUSER") == [1.0, 2.0, 0.0]
    assert numbers(out, "TURN") == [0.0, 1.0, 0.0]
    # The circle's centre as its file holds it, in its own (flipped) system.
    assert numbers(out, "OWN") == [-5.0, 5.0, 0.0]
    assert numbers(out, "BACK") == [5.0, 5.0, 0.0]
    # entget gives the world's coordinates, as the file has them.
    assert numbers(out, "ENDS") == [0.0, 0.0, 0.0, 4.0, 0.0, 0.0]
    assert numbers(out, "CROSS") == [1.0, 1.0]
    assert "(\"APART\" nil)" in out
    assert numbers(out, "BEYOND") == [2.0, 2.0]
    assert "(\"PARALLEL\" nil)" in out
    # The line's end (4, 0) in the world is (-20, 6) in the user system.
    assert numbers(out, "END") == [-20.0, 6.0, 0.0], out[-3000:]
    # The point the line was picked at, (2, 0) in the world.
    assert numbers(out, "PICKED") == list(from_world(2, 0)) + [0.0], out[-3000:]
    # entmake's points are the world's, as in the file.
    assert ((1.0, 2.0), (3.0, 4.0)) in line_ends(saved)
