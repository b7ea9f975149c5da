"""What a careless or hostile add-on module hands the interface gets an error
and loses nothing: a list whose last record leads back into it, a walk with
one name for both ends, entities a drawing cannot keep, commands the program
does not know, answers a command refuses and a command list holding a value
of no known type (nothing of it runs). Modules written in C++ load from the
header as it is shipped."""

import os
import re
import subprocess
from pathlib import Path

import ezdxf

from test_addon import run_module_script, run_script
from test_addon_files import answer, lisp, show

GUARD = "orlix_guard_addon"
LOOPS = 103


def test_lists_that_lead_back_into_themselves_are_refused_and_the_run_goes_on(orlix):
    saved = orlix.work / "kept.dxf"
    out = run_module_script(orlix, GUARD, [
        "_LINE", "1,1", "2,2", "",
        show("LOOP", "(zebg-loop)"),
        "_SAVEAS %s" % saved,
    ])
    codes = [int(word) for word in answer(out, "LOOP").strip("()").split()]
    # RetListW, CopyListW, EntMakeW, CmdW and XdSizeW, each with its ERRNO.
    assert codes == [-5001, LOOPS] * 5, codes
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(saved).modelspace()]
    assert lines == [((1.0, 1.0), (2.0, 2.0))]


def test_a_walk_with_one_name_for_both_ends_reaches_the_end(orlix):
    drawing = ezdxf.new("R2010")
    space = drawing.modelspace()
    space.add_line((0, 0), (1, 1))
    space.add_circle((5, 5), 2)
    space.add_text("three")
    path = orlix.work / "three.dxf"
    drawing.saveas(path)
    out = run_module_script(orlix, GUARD, [show("WALK", "(zebg-walk)")], drawing=path)
    assert answer(out, "WALK") == "(3)", out[-3000:]


def test_entities_a_drawing_cannot_keep_are_refused_and_a_new_layer_gets_its_record(orlix):
    cases = [
        # layer, colour, line type, radius: made?
        ("A<B", 1, "CONTINUOUS", 2, 0),
        ("A>B", 1, "CONTINUOUS", 2, 0),
        ("A|B", 1, "CONTINUOUS", 2, 0),
        ("Walls", 999, "CONTINUOUS", 2, 0),
        ("Walls", -1, "CONTINUOUS", 2, 0),
        ("Walls", 1, "NO-SUCH-TYPE", 2, 0),
        ("Walls", 1, "CONTINUOUS", -3, 0),
        ("Walls", 256, "BYLAYER", 4, 1),
    ]
    saved = orlix.work / "made.dxf"
    lines = [show("C%d" % i, "(zebg-circle %s %d %s %d)" % (lisp(layer), colour, lisp(linetype), radius))
             for i, (layer, colour, linetype, radius, _) in enumerate(cases)]
    out = run_module_script(orlix, GUARD, lines + ["_SAVEAS %s" % saved])
    for i, case in enumerate(cases):
        assert answer(out, "C%d" % i) == str(case[-1]), (case, out[-3000:])
    drawing = ezdxf.readfile(saved)
    circles = [(c.dxf.layer, c.dxf.radius) for c in drawing.modelspace().query("CIRCLE")]
    assert circles == [("Walls", 4.0)]
    assert "Walls" in drawing.layers
    auditor = drawing.audit()
    assert not auditor.has_errors, [str(e.message) for e in auditor.errors]


def test_commands_the_program_does_not_know_or_that_refuse_an_answer_fail_and_the_script_goes_on(orlix):
    saved = orlix.work / "after.dxf"
    out = run_module_script(orlix, GUARD, [
        show("UNKNOWN", '(zebg-command "_NOSUCHCOMMAND")'),
        show("KNOWN", '(zebg-command "_LINE" "0,0" "4,4" "")'),
        show("REFUSED", '(zebg-command "_CIRCLE" "0,0" "not-a-radius")'),
        "_LINE", "10,10", "20,20", "",
        "_SAVEAS %s" % saved,
    ])
    assert answer(out, "UNKNOWN").split()[0] == "(-5001", out[-3000:]
    assert answer(out, "KNOWN").split()[0] == "(5100", out[-3000:]
    assert answer(out, "REFUSED").split()[0] == "(-5001", out[-3000:]
    drawing = ezdxf.readfile(saved)
    lines = sorted((tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in drawing.modelspace().query("LINE"))
    assert lines == [((0.0, 0.0), (4.0, 4.0)), ((10.0, 10.0), (20.0, 20.0))]
    assert not drawing.modelspace().query("CIRCLE")


def test_a_command_list_with_a_value_of_no_known_type_fails_before_anything_runs(orlix):
    saved = orlix.work / "odd.dxf"
    out = run_module_script(orlix, GUARD, [
        show("ODD", "(zebg-odd)"),
        "_LINE", "10,10", "20,20", "",
        "_SAVEAS %s" % saved,
    ])
    assert answer(out, "ODD") == "-5001", out[-3000:]
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(saved).modelspace().query("LINE")]
    assert lines == [((10.0, 10.0), (20.0, 20.0))]


def test_a_module_written_in_cxx_loads_from_the_shipped_header(orlix):
    out = run_module_script(orlix, "orlix_cxx_addon", [show("CXX", "(zebcxx-hello)")])
    assert answer(out, "CXX") == "73", out[-3000:]


def test_the_guides_example_module_builds_with_the_system_compiler_and_loads(orlix):
    readme = (Path(os.environ["ORLIX_SOURCE_DIR"]) / "docs" / "addon-modules.md").read_text()
    section = readme.split("## Writing an add-on module", 1)[1]
    source = section.split("```c\n", 1)[1].split("```", 1)[0]
    include = Path(os.environ["ORLIX_TEST_ADDONS"]).parent / "include"
    assert (include / "orlix_addon.h").is_file(), "no header at the fixed place %s" % include
    folder = orlix.work / "modules"
    folder.mkdir()
    (orlix.work / "hello.c").write_text(source)
    built = subprocess.run(["cc", "-shared", "-fPIC", "-Wall", "-Werror", "-I", str(include), "-o",
                            str(folder / "hello.so"), str(orlix.work / "hello.c")],
                           capture_output=True, text=True, timeout=120)
    assert built.returncode == 0, built.stderr
    # The same file compiled as C++, unchanged, is a module too.
    as_cxx = subprocess.run(["c++", "-x", "c++", "-shared", "-fPIC", "-Wall", "-Werror", "-I", str(include), "-o",
                             str(folder / "hello_cxx.so"), str(orlix.work / "hello.c")],
                            capture_output=True, text=True, timeout=120)
    assert as_cxx.returncode == 0, as_cxx.stderr
    out = run_script(orlix, ['(setvar "XLOADPATH" %s)' % lisp(folder),
                             '(xload "hello_cxx")', show("CXX", "(hello)"), '(xunload "hello_cxx")',
                             '(xload "hello")', show("HELLO", "(hello)")])
    assert "xload failed" not in out, out[-3000:]
    assert answer(out, "CXX") == '"Hello from a module"', out[-3000:]
    assert answer(out, "HELLO") == '"Hello from a module"', out[-3000:]


def test_modules_switch_commands_off_and_on_and_translate_their_names(orlix):
    saved = orlix.work / "switched.dxf"
    out = run_module_script(orlix, GUARD, [
        show("OFF", '(zebg-undefine "LINE")'),
        show("UNKNOWN", '(zebg-undefine "NOSUCHCOMMAND")'),
        # Switched off, the command runs only under its dotted name.
        show("SENT", '(zebg-command "LINE" "0,0" "9,9" "")'),
        ".LINE", "0,0", "5,5", "",
        show("ON", '(zebg-redefine "LINE")'),
        "LINE", "1,1", "6,6", "",
        # The same typed by the user.
        "UNDEFINE", "CIRCLE",
        show("TYPED", '(zebg-command "CIRCLE" "7,7" "1")'),
        ".CIRCLE", "3,3", "1",
        "REDEFINE", "CIRCLE",
        "CIRCLE", "9,9", "2",
        show("GLOBAL", '(zebg-names "_LINE")'),
        show("LOCAL", '(zebg-names "LINE")'),
        show("NONAME", '(zebg-names "NOSUCHCOMMAND")'),
        show("MODE", "(zebg-mode 2)"),
        "_SAVEAS %s" % saved,
    ])
    assert [answer(out, tag) for tag in ("OFF", "UNKNOWN", "ON", "MODE")] == ["1", "0", "1", "1"], out[-3000:]
    assert answer(out, "SENT").split()[0] == "(-5001", out[-3000:]
    assert answer(out, "TYPED").split()[0] == "(-5001", out[-3000:]
    assert answer(out, "GLOBAL") == '("LINE" "_LINE")', out[-3000:]
    assert answer(out, "LOCAL") == '("_LINE" "_LINE")', out[-3000:]
    assert answer(out, "NONAME") == "nil", out[-3000:]
    space = ezdxf.readfile(saved).modelspace()
    assert sorted((tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in space.query("LINE")) == [
        ((0.0, 0.0), (5.0, 5.0)), ((1.0, 1.0), (6.0, 6.0))]
    assert sorted((tuple(e.dxf.center)[:2], e.dxf.radius) for e in space.query("CIRCLE")) == [
        ((3.0, 3.0), 1.0), ((9.0, 9.0), 2.0)]


def test_modules_walk_the_current_space_from_the_last_entity_appended(orlix):
    drawing = ezdxf.new("R2010")
    space = drawing.modelspace()
    handles = [space.add_line((0, i), (1, i)).dxf.handle for i in range(3)]
    path = orlix.work / "walked.dxf"
    drawing.saveas(path)
    out = run_module_script(orlix, GUARD, [
        "_LINE", "5,5", "6,6", "",
        show("AT", "(zebg-step 4)"),
        show("AFTER", "(zebg-step 2)"),
        show("AFTER-AGAIN", "(zebg-step 2)"),
        show("BEFORE", "(zebg-step 3)"),
        show("FIRST", "(zebg-step 0)"),
        show("LAST", "(zebg-step 1)"),
        show("BAD-MODE", "(zebg-step 7)"),
        show("UPDATED", '(zebg-update "%s")' % handles[0]),
        show("ENTITY", '(zebg-entity "%s")' % handles[0]),
        '(entdel (handent "%s"))' % handles[0],
        show("ERASED", '(zebg-entity "%s")' % handles[0]),
        "_SAVEAS %s" % (orlix.work / "after.dxf"),
    ], drawing=path)
    appended = answer(out, "AT").strip('"')
    assert appended not in ("nil", *handles), out[-3000:]
    assert answer(out, "AFTER") == "nil" and answer(out, "AFTER-AGAIN") == "nil", out[-3000:]
    assert answer(out, "BEFORE") == '"%s"' % handles[2], out[-3000:]
    assert answer(out, "FIRST") == '"%s"' % handles[0], out[-3000:]
    assert answer(out, "LAST") == '"%s"' % appended, out[-3000:]
    assert answer(out, "BAD-MODE") == "nil", out[-3000:]
    assert [answer(out, tag) for tag in ("UPDATED", "ENTITY", "ERASED")] == ["1", "1", "1"], out[-3000:]


def test_dialog_slots_that_fail_say_why_on_the_command_line(orlix):
    bad = orlix.work / "broken.dcl"
    bad.write_text('broken : dialog {\n  label = "Broken";\n  : button { key = "go" label = "Go"; }\n  ok_cancel;\n}\n')
    good = orlix.work / "good.dcl"
    good.write_text('good : dialog {\n  label = "Good";\n  : image { key = "picture"; width = 10; height = 4; }\n'
                    '  : button { key = "probe"; label = "Probe"; }\n  ok_cancel;\n}\n')
    out = run_module_script(orlix, "orlix_dcl_addon", [
        show("BROKEN", '(zdl-show %s "broken" "picture" "none")' % lisp(bad)),
        show("GOOD", '(zdl-show %s "good" "picture" "none")' % lisp(good)),
    ])
    assert answer(out, "BROKEN") == "0", out[-3000:]
    assert re.search(r'broken\.dcl", line 3: ";" was expected after the value of "key"', out), out[-3000:]
    # No screen: the dialog ends as cancelled, and the module's run says so.
    assert "The dialog cannot be shown without the program's window; it ends as cancelled." in out, out[-3000:]
