"""SELECT makes the previous selection set: ERASE with "Previous" erases what
SELECT chose, in a batch script and typed on the command line, and the
script's later lines (a save under a path) still arrive where they belong.
Judged on the saved drawing by another reader."""

import ezdxf

BATCH_BOUND = 90
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}


def make_drawing(path):
    """Lines on the left half, circles on the right."""
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    for i in range(4):
        msp.add_line((i, 0), (i, 5))
        msp.add_circle((20 + 3 * i, 2), 1)
    doc.saveas(str(path))


def kinds(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(str(path)).modelspace())


# What SELECT is given, and what model space holds after ERASE of Previous.
CASES = [
    ("everything", ["_ALL", ""], []),
    ("a window over the circles", ["_W", "15,-5", "40,10", ""], ["LINE"] * 4),
    ("nothing", [""], ["CIRCLE"] * 4 + ["LINE"] * 4),
]


def script_for(selection, saved):
    return ["_SELECT", *selection, "_ERASE", "_P", "", "_SAVEAS", str(saved), "_QUIT"]


def test_erase_of_previous_takes_what_select_chose_in_a_batch_script(orlix):
    drawing = orlix.work / "parts.dxf"
    make_drawing(drawing)
    for name, selection, left in CASES:
        saved = orlix.work / ("%s.dxf" % name.replace(" ", "-"))
        script = orlix.work / ("%s.scr" % name.replace(" ", "-"))
        script.write_text("\n".join(script_for(selection, saved)) + "\n")
        result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=UNATTENDED)
        out = (result.stdout + result.stderr).decode("utf-8", "replace")
        assert result.returncode == 0, "%s:\n%s" % (name, out)
        assert "Unrecognized command" not in out, "%s:\n%s" % (name, out)
        assert saved.exists(), "%s: the path did not reach SAVEAS:\n%s" % (name, out)
        assert kinds(saved) == left, "%s: %s" % (name, out)


def test_erase_of_previous_takes_what_select_chose_typed_on_the_command_line(orlix):
    drawing = orlix.work / "parts.dxf"
    make_drawing(drawing)
    orlix.start(drawing)
    orlix.wait_title(r"parts\.dxf")
    for line in ["_SELECT", "_W", "15,-5", "40,10", "", "_ERASE", "_P", ""]:
        orlix.command(line)
    orlix.wait_idle()
    saved = orlix.save_as("typed.dxf")
    assert kinds(saved) == ["LINE"] * 4
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
