"""Automatic save: SAVETIME minutes after the first change, a changed drawing
is written into the automatic-save folder (SAVEFILEPATH) and the user's own
file is left as it was; a drawing with no change since is not written again.
A folder that cannot be made is reported once."""

# CTest COST 260

import time

import ezdxf

from test_first_minutes import write_circles

# SAVETIME 1 with a few seconds of slack for the timer and a loaded machine.
AUTOSAVE_BOUND = 100


def circles(path):
    return sorted((round(e.dxf.center.x, 6), round(e.dxf.center.y, 6), round(e.dxf.radius, 6))
                  for e in ezdxf.readfile(str(path)).modelspace() if e.dxftype() == "CIRCLE")


def start_with_autosave(orlix, drawing, folder):
    folder.mkdir(exist_ok=True)
    orlix.start(drawing)
    orlix.wait_title(drawing.name.replace(".", r"\."))
    orlix.focus(orlix.main_window)
    orlix.command("SAVEFILEPATH")
    orlix.command(str(folder))
    orlix.command("SAVETIME")
    orlix.command("1")
    orlix.wait_idle()


def test_a_changed_drawing_is_saved_automatically_and_the_users_file_is_kept(orlix):
    drawing = write_circles(orlix.work / "plan.dxf", radii=(5,))
    before = drawing.read_bytes()
    folder = orlix.work / "autosave"
    start_with_autosave(orlix, drawing, folder)
    orlix.command("CIRCLE")
    orlix.command("7,7")
    orlix.command("2")
    orlix.wait_idle()

    copies = orlix.wait_for(lambda: [p for p in folder.glob("plan_*.dxf") if p.stat().st_size > 0],
                            "an automatic save of the changed drawing", timeout=AUTOSAVE_BOUND)
    assert len(copies) == 1, copies
    assert circles(copies[0]) == [(0.0, 0.0, 5.0), (7.0, 7.0, 2.0)]
    assert drawing.read_bytes() == before, "the automatic save wrote the user's file"

    # Nothing changed since: the copy is not written again.
    written = copies[0].stat().st_mtime_ns
    deadline = time.monotonic() + 70
    while time.monotonic() < deadline:
        assert copies[0].stat().st_mtime_ns == written, "an unchanged drawing was saved again"
        time.sleep(1)
    assert sorted(folder.iterdir()) == copies
    assert drawing.read_bytes() == before


def failures(orlix):
    return [line for line in orlix.stderr_path.read_text(errors="replace").splitlines()
            if "automatic save of plan.dxf failed" in line]


def test_an_automatic_save_that_cannot_be_written_is_reported_once_and_tried_again(orlix):
    drawing = write_circles(orlix.work / "plan.dxf", radii=(5,))
    before = drawing.read_bytes()
    folder = orlix.work / "autosave"
    start_with_autosave(orlix, drawing, folder)
    # The folder goes, and a file takes its name.
    folder.rmdir()
    folder.write_text("a file where the folder was\n")
    orlix.command("CIRCLE")
    orlix.command("7,7")
    orlix.command("2")
    orlix.wait_idle()

    orlix.wait_for(lambda: failures(orlix), "the failure to be told", timeout=AUTOSAVE_BOUND)
    # Once the folder can be made, the next try writes the copy; the timer
    # looked every few seconds meanwhile, and told the failure only once.
    folder.unlink()
    orlix.wait_for(lambda: list(folder.glob("plan_*.dxf")), "the copy once the folder can be made",
                   timeout=AUTOSAVE_BOUND)
    assert len(failures(orlix)) == 1, failures(orlix)
    assert drawing.read_bytes() == before
