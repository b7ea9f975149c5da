"""Values that programs hand to a command's prompts. A selection set from
LISP's ssget or a module answers "Select objects" (through LISP's command
call, typed as !name, or through a module's CommandW); a value of the wrong
type at a point prompt is refused with the prompt's message and the prompt
asks again; a command list that ends before the command's last prompt
returns to its caller with the command waiting, and the script's next lines
answer it afterwards. Scripts run in a batch on a drawing another program
wrote; the saved drawing (ezdxf) and the command line's output judge."""

import ezdxf

from test_addon import module_folder, run_script
from test_addon_files import answer, lisp, show

MODULE = "orlix_test_addon"


def shapes(orlix, name):
    """Two circles, two texts, a line and an arc, written by ezdxf."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_circle((0, 0), 2)
    msp.add_circle((10, 0), 2)
    msp.add_text("A", dxfattribs={"insert": (0, 10), "height": 1})
    msp.add_text("B", dxfattribs={"insert": (5, 10), "height": 1})
    msp.add_line((0, 20), (10, 20))
    msp.add_arc((20, 0), 3, 0, 90)
    path = orlix.work / name
    doc.saveas(path)
    return path


def count(kind):
    return '(if (setq found (ssget "X" (list (cons 0 "%s")))) (sslength found) 0)' % kind


def kinds(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(path).modelspace())


def test_selection_sets_of_lisp_and_of_a_module_answer_select_objects(orlix):
    drawing = shapes(orlix, "sets.dxf")
    saved = orlix.work / "sets-saved.dxf"
    folder = module_folder(orlix, MODULE)
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        '(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE,
        # LISP's command call hands the set to ERASE's prompt.
        """(setq s (ssget "X" '((0 . "CIRCLE"))))""",
        '(command "_ERASE" s "")',
        show("CIRCLES", count("CIRCLE")),
        # Typed as !name at the prompt.
        """(setq t2 (ssget "X" '((0 . "TEXT"))))""",
        "_ERASE", "!t2", "",
        show("TEXTS", count("TEXT")),
        # A module's set through CommandW.
        show("MODULE", """(zebtest-erase (ssget "X" '((0 . "LINE"))))"""),
        show("LINES", count("LINE")),
        "_SAVEAS", str(saved),
    ])
    assert "failed" not in out, out[-3000:]
    assert answer(out, "CIRCLES").strip() == "0", out[-3000:]
    assert answer(out, "TEXTS").strip() == "0", out[-3000:]
    assert answer(out, "MODULE").strip() == "1", out[-3000:]
    assert answer(out, "LINES").strip() == "0", out[-3000:]
    assert kinds(saved) == ["ARC"], out[-3000:]


def test_a_lisp_value_of_the_wrong_type_at_a_point_prompt_is_refused_and_asked_again(orlix):
    drawing = shapes(orlix, "wrong.dxf")
    saved = orlix.work / "wrong-saved.dxf"
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        "_ERASE", "_ALL", "",
        "_LINE", "0,0", '(list "a" 1)', "5,5", "",
        "_SAVEAS", str(saved),
    ])
    refused = out[out.find('(list "a" 1)'):]
    assert "Point or option keyword required." in refused or "Invalid point." in refused, out[-3000:]
    lines = [(tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2]) for l in ezdxf.readfile(saved).modelspace()]
    assert lines == [((0, 0), (5, 5))], out[-3000:]


def test_a_command_list_that_ends_early_returns_with_the_command_waiting(orlix):
    drawing = shapes(orlix, "early.dxf")
    saved = orlix.work / "early-saved.dxf"
    folder = module_folder(orlix, MODULE)
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        "_ERASE", "_ALL", "",
        '(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE,
        # CommandW returns (5100) before LINE has its second point: no line yet.
        show("MODULE", '(zebtest-startline) %s' % count("LINE")),
        # The script's next lines answer the waiting command afterwards.
        "40,30", "",
        # LISP's command call the same way.
        show("LISP", '(progn (command "_LINE" "0,0") %s)' % count("LINE")),
        "0,10", "",
        "_SAVEAS", str(saved),
    ])
    assert answer(out, "MODULE").strip() == "1 0", out[-3000:]
    assert answer(out, "LISP").strip() == "1", out[-3000:]
    assert "too deep" not in out, out[-3000:]
    lines = sorted((tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2])
                   for l in ezdxf.readfile(saved).modelspace().query("LINE"))
    assert lines == [((0, 0), (0, 10)), ((0, 0), (40, 30))], out[-3000:]
