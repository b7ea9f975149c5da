"""A save is no step of the user's: U after SAVEAS takes back the edit made
before it, and SAVEAS after U leaves REDO the step it took back, in a script
run in a batch and typed on the command line alike. Each save is judged by
another reader."""

import ezdxf

from test_large_save import summary

BATCH_BOUND = 90
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}
SHIFT = (10.0, 0.0)


def make_drawing(path):
    """A few entities of the common kinds, made by ezdxf."""
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    msp.add_line((0, 0), (5, 2))
    msp.add_circle((3, 3), 1.5)
    msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], close=True)
    msp.add_text("Plan", dxfattribs={"insert": (1, 4), "height": 0.5})
    doc.saveas(str(path))


def line_start(path):
    lines = [e for e in ezdxf.readfile(str(path)).modelspace() if e.dxftype() == "LINE"]
    assert len(lines) == 1, path
    return tuple(round(v, 9) for v in lines[0].dxf.start)[:2]


# After each step, the save that follows and whether it holds the drawing
# moved. A save's name is the step's number.
STEPS = [
    ("_MOVE\n_ALL\n\n0,0\n%g,%g" % SHIFT, True),
    ("_U", False),
    ("_REDO", True),
    # A save between U and REDO: REDO still does the step again.
    ("_U", False),
    ("_REDO", True),
    # Two saves in a row, then U: the MOVE made before both goes back.
    ("", True),
    ("_U", False),
    ("_REDO", True),
]


def from_blocks(path):
    text = path.read_bytes()
    start = text.find(b"\nBLOCKS\n")
    assert start > 0, path
    return text[start:]


def script_lines(work):
    lines = []
    for number, (step, _) in enumerate(STEPS):
        if step:
            lines.extend(step.split("\n"))
        lines.extend(["_SAVEAS", str(work / ("step%d.dxf" % number))])
    return lines + ["_QUIT"]


def judge_saves(work, drawing):
    original = line_start(drawing)
    moved = (original[0] + SHIFT[0], original[1] + SHIFT[1])
    as_read = summary(drawing)
    for number, (step, is_moved) in enumerate(STEPS):
        saved = work / ("step%d.dxf" % number)
        assert saved.exists(), "save %d was not written" % number
        assert line_start(saved) == (moved if is_moved else original), \
            "after step %d (%r) the drawing was saved %s" % (number, step, "unmoved" if is_moved else "moved")
        if not is_moved:
            # Taken back whole: another reader finds the drawing as read.
            assert summary(saved) == as_read, "step %d did not give back the drawing as read" % number
    # Every moved save holds the same blocks, entities and objects, byte for
    # byte. The tables are left out: the active viewport's shape follows the
    # window, which may still be settling while the script runs.
    moved_saves = [from_blocks(work / ("step%d.dxf" % n)) for n, (_, m) in enumerate(STEPS) if m]
    assert all(body == moved_saves[0] for body in moved_saves), "REDO did not do the MOVE again as it was"


def test_u_and_redo_work_across_saves_in_a_batch_script(orlix):
    drawing = orlix.work / "plan.dxf"
    make_drawing(drawing)
    script = orlix.work / "steps.scr"
    script.write_text("\n".join(script_lines(orlix.work)) + "\n")
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=UNATTENDED)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "Nothing to redo" not in out, out
    judge_saves(orlix.work, drawing)


def test_u_and_redo_work_across_saves_typed_on_the_command_line(orlix):
    drawing = orlix.work / "plan.dxf"
    make_drawing(drawing)
    orlix.start(drawing)
    orlix.wait_title(r"plan\.dxf")
    orlix.command("filedia")
    orlix.command("0")
    for number, (step, _) in enumerate(STEPS):
        for line in step.split("\n") if step else []:
            orlix.command(line)
        saved = orlix.work / ("step%d.dxf" % number)
        orlix.command("_SAVEAS")
        orlix.command(str(saved))
        orlix.wait_file(saved)
        orlix.wait_idle()
    judge_saves(orlix.work, drawing)
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
