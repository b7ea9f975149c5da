"""Native code loads without a question only from the program's folder and
the folders the user names in ORLIX_MODULE_PATH, whatever names it: an
application a start-up list beside a drawing names, one an automation client
asks for by its path, a format module. From any other folder the first load
asks the user (default no); a batch run or an automation client, with nobody
to answer, is refused with a line that names the folder and the variable.
The test module writes a file beside itself when it is loaded."""

import os
import shutil
from pathlib import Path

import ezdxf

from orlix_e2e import start_served

BATCH_BOUND = 90
LOAD_BOX = "Load Add-On Module"
REFUSED = "is none of your module folders"
# The file name the drawing library's loader looks for: the version suffix.
VERSIONED = "mark_3.08_9.tx"


def marker_module(folder, name):
    folder.mkdir(parents=True, exist_ok=True)
    module = folder / name
    shutil.copy(Path(os.environ["ORLIX_TEST_ADDONS"]) / "orlix_marker_module.so", module)
    return module, Path(str(module) + ".loaded")


def drawing_with_startup_list(orlix):
    """A drawing whose folder holds a start-up list naming a module beside
    it, as a folder another person sent would; returns the drawing and the
    module's marker."""
    folder = orlix.work / "sent"
    _, marker = marker_module(folder, VERSIONED)
    (folder / "startup.rx").write_text(VERSIONED[:-3] + "\n")
    drawing = folder / "plan.dxf"
    ezdxf.new("R2010").saveas(drawing)
    return drawing, marker


def run(orlix, drawing, env=None):
    script = orlix.work / "done.scr"
    script.write_text('(prin1 (strcat "DO" "NE"))\n_EXIT\n')
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=env)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0 and "DONE" in out, out[-3000:]
    return out


def test_an_application_a_startup_list_names_is_refused_in_a_batch_run_unless_the_user_names_its_folder(orlix):
    drawing, marker = drawing_with_startup_list(orlix)
    for env in ({}, {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}):
        out = run(orlix, drawing, env)
        assert REFUSED in out and str(drawing.parent) in out and "ORLIX_MODULE_PATH" in out, out[-3000:]
        assert not marker.exists()
    out = run(orlix, drawing, {"ORLIX_MODULE_PATH": str(drawing.parent)})
    assert REFUSED not in out, out[-3000:]
    assert marker.exists()


def test_the_first_load_of_an_application_from_another_folder_asks_the_user(orlix):
    drawing, marker = drawing_with_startup_list(orlix)
    for key, loads in (("Return", False), ("alt+y", True)):
        orlix.start(drawing, wait_for_window=False)
        box = orlix.wait_box(LOAD_BOX)
        orlix.focus(box)
        orlix.key(key)
        orlix.wait_gone(box)
        orlix.main_window = orlix.wait_window(r"Orlix")
        orlix.wait_idle()
        assert marker.exists() == loads, key
        orlix.close_window(orlix.main_window)
        assert orlix.wait_exit() == 0


def test_an_automation_client_cannot_load_an_application_from_a_folder_the_user_does_not_trust(orlix):
    module, marker = marker_module(orlix.work / "elsewhere", VERSIONED)
    # Started by a script, the program echoes its command line.
    script = orlix.work / "ready.scr"
    script.write_text('(prin1 (strcat "REA" "DY"))\n')
    client = start_served(orlix, "-b", script)
    orlix.wait_for(lambda: "READY" in orlix.output(), "the script to reach its end")
    windows = orlix.window_ids()
    name, message = client.error_of(client.call, "/Application", "LoadArx", str(module))
    assert name == "TRIV_AC_X.Error.E_FAIL" and str(module) in message, message
    assert not marker.exists()
    assert orlix.window_ids() <= windows, orlix.windows()
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    assert REFUSED in orlix.output() and str(module.parent) in orlix.output(), orlix.output()[-3000:]


def test_a_format_module_loads_from_the_users_module_folders_and_never_from_beside_the_drawing(orlix):
    # The DWF format module, as the drawing library names it, beside the
    # drawing (and in the folder the program is started in) and in a folder
    # the user names.
    folder = orlix.work / "sent"
    _, beside = marker_module(folder, "HMDWFIO_3.08_9.DLL")
    _, own = marker_module(orlix.work / "mine", "HMDWFIO_3.08_9.DLL")
    drawing = folder / "old.dwf"
    drawing.write_text("(DWF V06.00)\n")
    for env, loaded in (({}, False), ({"ORLIX_MODULE_PATH": str(orlix.work / "mine")}, True)):
        script = orlix.work / "open.scr"
        script.write_text("_EXIT\n")
        result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=env)
        out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
        # The test module makes no reader: the file is refused either way.
        assert "The reader of .dwf files is not available" in out, out[-3000:]
        assert not beside.exists()
        assert own.exists() == loaded, out[-3000:]
