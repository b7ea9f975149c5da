"""Add-on modules: a module in a folder named by XLOADPATH is loaded from a
script, its LISP function answers the list it built, its command draws a
line through the command processing that one UNDO takes back, its database
hook hears of the line, it evaluates LISP text through the interface, and
once it is unloaded its function is unknown and its hook hears nothing more. Modules outside the module folders, names
found nowhere and modules built for a newer interface are refused with a
message while the script goes on."""

import os
import shutil
from pathlib import Path

import ezdxf

BATCH_BOUND = 90


def built_module(name):
    folder = Path(os.environ["ORLIX_TEST_ADDONS"])
    module = folder / (name + ".so")
    assert module.is_file(), "the test module was not built: %s" % module
    return module


def module_folder(orlix, *names):
    folder = orlix.work / "modules"
    folder.mkdir(exist_ok=True)
    for name in names:
        shutil.copy(built_module(name), folder)
    return folder


def run_script(orlix, lines):
    script = orlix.work / "addon.scr"
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def run_module_script(orlix, module, lines, drawing=None, env=None):
    """Loads the test module from a module folder, runs the script lines on
    the drawing (or a new one) without a screen and answers what it printed."""
    folder = module_folder(orlix, module)
    script = orlix.work / (module + ".scr")
    head = ['(setvar "XLOADPATH" "%s")' % folder, '(xload "%s")' % module]
    script.write_text("".join(line + "\n" for line in head + lines + ["_EXIT"]))
    args = ["-b", script] + ([drawing] if drawing else [])
    unattended = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}
    result = orlix.run_batch(*args, timeout=BATCH_BOUND, env=env or unattended)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    assert "xload failed" not in out, out[-3000:]
    return out


def lines_of(path):
    return [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2])
            for e in ezdxf.readfile(path).modelspace() if e.dxftype() == "LINE"]


def test_a_module_defines_functions_a_command_one_undo_takes_back_and_a_hook_that_goes_with_it(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    module = folder / "orlix_test_addon.so"
    drawn = orlix.work / "drawn.dxf"
    undone = orlix.work / "undone.dxf"
    after = orlix.work / "after.dxf"
    out = run_script(orlix, [
        '(setvar "XLOADPATH" "%s")' % folder,
        '(xload "%s")' % module,
        '(setq answer (zebtest-list))',
        '(prin1 (list "ANSWER" answer))',
        '(prin1 (list "EVAL" (zebtest-eval "(list 1 \\"two\\" 3.5)")))',
        '(prin1 (list "BAD" (zebtest-eval "(car 5)")))',
        "ZEBTEST-LINE",
        '(prin1 (list "APPENDED" (zebtest-appended)))',
        "_SAVEAS %s" % drawn,
        "_UNDO 1",
        "_SAVEAS %s" % undone,
        '(xunload "orlix_test_addon")',
        "(zebtest-list)",
        # The hook went with the module: drawing now calls into nothing.
        "_LINE", "5,5", "6,6", "",
        "_SAVEAS %s" % after,
    ])
    assert '("ANSWER" (42 "orlix" 1.5 (1.0 2.0 0.0)))' in out, out[-3000:]
    assert '("EVAL" (1 "two" 3.5))' in out, out[-3000:]
    assert '("BAD" -1)' in out, out[-3000:]
    assert '("APPENDED" 1)' in out, out[-3000:]
    assert lines_of(drawn) == [((0.0, 0.0), (40.0, 30.0))]
    assert lines_of(undone) == []
    assert "no function definition: ZEBTEST-LIST" in out, out[-3000:]
    assert lines_of(after) == [((5.0, 5.0), (6.0, 6.0))]


def test_modules_outside_the_folders_unknown_or_too_new_are_refused_and_the_script_goes_on(orlix):
    folder = module_folder(orlix, "orlix_test_addon", "orlix_test_addon_newer")
    outside = orlix.work / "elsewhere"
    outside.mkdir()
    shutil.copy(built_module("orlix_test_addon"), outside)
    after = orlix.work / "after.dxf"
    out = run_script(orlix, [
        '(setvar "XLOADPATH" "%s")' % folder,
        '(xload "%s")' % (outside / "orlix_test_addon.so"),
        '(xload "no-such-module")',
        '(xload "orlix_test_addon_newer")',
        "(zebtest-list)",
        "_LINE", "0,0", "10,10", "",
        "_SAVEAS %s" % after,
    ])
    assert "lies outside the module folders" in out, out[-3000:]
    assert 'Module "no-such-module" not found in the module folders' in out, out[-3000:]
    assert "was built for version 3 of the add-on interface" in out, out[-3000:]
    assert out.count("xload failed") == 3, out[-3000:]
    # None of them defined anything, and the program went on to draw and save.
    assert "no function definition: ZEBTEST-LIST" in out, out[-3000:]
    assert lines_of(after) == [((0.0, 0.0), (10.0, 10.0))]


def test_a_module_loaded_again_in_a_new_drawing_defines_its_functions_there_too(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    out = run_script(orlix, [
        '(setvar "XLOADPATH" "%s")' % folder,
        '(xload "orlix_test_addon")',
        '(prin1 (list "FIRST" (zebtest-list)))',
        "_NEW",
        '(prin1 (list "DRAWING" (getvar "DWGNAME")))',
        '(xload "orlix_test_addon")',
        '(prin1 (list "SECOND" (zebtest-list)))',
        '(xunload "orlix_test_addon")',
        "(zebtest-list)",
    ])
    assert '("FIRST" (42 "orlix" 1.5 (1.0 2.0 0.0)))' in out, out[-3000:]
    assert '("DRAWING" "Drawing2.dxf")' in out, out[-3000:]
    assert '("SECOND" (42 "orlix" 1.5 (1.0 2.0 0.0)))' in out, out[-3000:]
    assert "no function definition: ZEBTEST-LIST" in out, out[-3000:]


# ---- folders only a script names -------------------------------------------------------------

LOAD_BOX = "Load Add-On Module"


def elsewhere(orlix):
    """A folder holding the test module that only XLOADPATH names."""
    folder = orlix.work / "elsewhere"
    folder.mkdir(exist_ok=True)
    shutil.copy(built_module("orlix_test_addon"), folder)
    return folder


def test_a_folder_only_a_script_names_is_refused_in_a_batch_run_unless_the_user_names_it(orlix):
    folder = elsewhere(orlix)
    lines = ['(setvar "XLOADPATH" "%s")' % folder, '(xload "orlix_test_addon")',
             '(prin1 (list "ANSWER" (zebtest-list)))']
    out = run_script(orlix, lines)
    assert "none of your module folders" in out and str(folder) in out, out[-3000:]
    assert "no function definition: ZEBTEST-LIST" in out, out[-3000:]
    assert '("ANSWER"' not in out, out[-3000:]
    # The folder the user names in the environment is trusted.
    orlix.env["ORLIX_MODULE_PATH"] = "%s:%s" % (orlix.work / "modules", folder)
    out = run_script(orlix, lines)
    assert '("ANSWER" (42 "orlix" 1.5 (1.0 2.0 0.0)))' in out, out[-3000:]
    assert "none of your module folders" not in out, out[-3000:]


def test_the_first_load_from_a_folder_only_a_script_names_asks_the_user(orlix):
    folder = elsewhere(orlix)
    orlix.start()
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    # Enter takes the default: no.
    orlix.command('(xload "orlix_test_addon")')
    box = orlix.wait_box(LOAD_BOX)
    orlix.key("Return")
    orlix.wait_gone(box)
    orlix.wait_idle()
    orlix.command("ZEBTEST-LINE")
    orlix.wait_idle()
    refused = orlix.save_as("refused.dxf")
    # Yes loads it, and the folder is trusted for the rest of the session.
    orlix.command('(xload "orlix_test_addon")')
    box = orlix.wait_box(LOAD_BOX)
    orlix.key("alt+y")
    orlix.wait_gone(box)
    orlix.wait_idle()
    orlix.command('(xunload "orlix_test_addon")')
    orlix.command('(xload "orlix_test_addon")')
    orlix.wait_idle()
    assert orlix.find_window("^%s$" % LOAD_BOX) is None, "the second load asked again"
    orlix.command("ZEBTEST-LINE")
    orlix.wait_idle()
    loaded = orlix.save_as("loaded.dxf")
    assert lines_of(refused) == []
    assert lines_of(loaded) == [((0.0, 0.0), (40.0, 30.0))]
