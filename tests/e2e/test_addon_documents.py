"""Add-on modules work on whole drawings: a module loaded from a script
makes a new drawing from a template (a missing template is named on the
command line and refused), saves it under a new name that ezdxf reads, keeps
the replaced file as ".bak" on the next save, closes it by its number and
opens it again; it erases the current space in one step that U takes back,
fits a polyline as a spline in one undo step, zooms to the extents and shows
a view the user sees, sets the viewport; it loads a partial customization
file whose tool bar appears, hides, shows and places tool bars, shows all
but the macro tool bar; it finds files, picks them in the file dialog with
the default extension rules, and disables a menu entry by a menu command."""

import re
from pathlib import Path

import ezdxf

from test_addon import module_folder, run_script
from test_addon_files import answer, lisp, show

MODULE = "orlix_docs_addon"


def loaded(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines


def run_live(orlix, lines, drawing=None):
    """Runs the script (on the drawing, or a new one) in a program that stays
    open afterwards, as a user's session goes on; returns once the script has
    reached its end."""
    script = orlix.work / "live.scr"
    script.write_text("".join(line + "\n" for line in lines + ['(prin1 (strcat "SCRIPT" "-END"))']))
    orlix.start("-b", script, *([drawing] if drawing else []))
    orlix.wait_for(lambda: "SCRIPT-END" in orlix.output(), "the script to reach its end")
    orlix.wait_idle()
    return orlix.output()


def ask(orlix, tag, expression):
    """Types a LISP expression at the command line; returns its answer."""
    orlix.command(show(tag, expression))
    orlix.wait_for(lambda: ('("%s" ' % tag) in orlix.output().split(": " + show(tag, expression))[-1],
                   "the answer for %s" % tag)
    return answer(orlix.output().split(": " + show(tag, expression))[-1], tag)


def ask_and_see(orlix, rect, tag, expression):
    """Asks as ask does, once the rectangle of the screen has settled, and
    waits for the answer to change what the rectangle shows."""
    orlix.wait_idle(rect=rect)
    before = orlix.grab()
    said = ask(orlix, tag, expression)
    orlix.wait_change(before, rect)
    return said


def template(path):
    doc = ezdxf.new()
    doc.modelspace().add_circle((50, 50), 20)
    doc.saveas(path)
    return path


def kinds(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(path).modelspace())


def test_a_module_makes_saves_closes_and_reopens_a_drawing(orlix):
    base = template(orlix.work / "base.dxf")
    made = orlix.work / "made.dxf"
    bare = orlix.work / "bare"
    out = run_live(orlix, loaded(orlix, [
        '(setvar "ISAVEBAK" 1)',
        show("MISSING", '(zd-new "" "no-such-template.dxf")'),
        show("NEW", '(zd-new "" %s)' % lisp(base)),
        # The script goes on in the new drawing, where the module is loaded again.
        '(xload "%s")' % MODULE,
        show("FIRST", '(zd-active)'),
        "_LINE", "0,0", "100,40", "",
        show("SAVEAS", '(zd-saveas %s)' % lisp(made)),
        "_LINE", "0,40", "100,0", "",
        show("QSAVE", '(zd-qsave)'),
        show("BARE", '(zd-saveas %s)' % lisp(bare)),
        show("DWG", '(zd-saveas %s)' % lisp(orlix.work / "made.dwg")),
        show("DOCS", '(zd-docs)'),
        show("CLOSE", '(zd-close 0)'),
        show("GONE", '(zd-open "no-such-drawing.dxf" 0)'),
        show("OPEN", '(zd-open %s 0)' % lisp(made)),
        '(xload "%s")' % MODULE,
        show("OPENED", '(zd-active)'),
    ]))
    assert answer(out, "MISSING") == "0"
    assert 'Template "no-such-template.dxf" cannot be loaded.' in out, out[-3000:]
    assert answer(out, "NEW") == "1"
    number = re.fullmatch(r'\((\d+) "(.*)"\)', answer(out, "FIRST")).group(1)
    assert answer(out, "SAVEAS") == "1"
    assert answer(out, "QSAVE") == "1"
    # The second save kept the first file as the drawing's ".bak".
    assert kinds(made) == ["CIRCLE", "LINE", "LINE"]
    assert kinds(orlix.work / "made.bak") == ["CIRCLE", "LINE"]
    # A name without a drawing suffix is written as DXF; a DWG name is refused.
    assert answer(out, "BARE") == "1" and kinds(orlix.work / "bare.dxf") == ["CIRCLE", "LINE", "LINE"]
    assert answer(out, "DWG") == "0" and not (orlix.work / "made.dwg").exists()
    assert answer(out, "CLOSE") == "1"
    assert answer(out, "GONE") == "0"
    assert answer(out, "OPEN") == "1"
    reopened = re.fullmatch(r'\((\d+) "(.*)"\)', answer(out, "OPENED"))
    assert reopened and reopened.group(1) != number, out[-3000:]
    assert Path(reopened.group(2)) == made
    # The closed drawing, named by its number, is no longer open.
    # The close waits for the script to let the window's events run.
    left = [int(n) for n in re.findall(r'(\d+) "', ask(orlix, "LEFT", "(zd-docs)"))]
    assert int(number) in [int(n) for n in re.findall(r'(\d+) "', answer(out, "DOCS"))]
    assert int(number) not in left and int(reopened.group(1)) in left, out[-3000:]


def run_on(orlix, lines, drawing):
    """Runs the script with the module loaded on a drawing; returns what it printed."""
    folder = module_folder(orlix, MODULE)
    script = orlix.work / "edits.scr"
    head = ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE]
    script.write_text("".join(line + "\n" for line in head + lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, drawing, timeout=90)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    return out


def fit_vertices(path):
    """How many generated (spline-fit) and frame vertices the saved drawing's
    2-D polyline has."""
    polyline = ezdxf.readfile(path).modelspace().query("POLYLINE")[0]
    return (sum(1 for v in polyline.vertices if v.dxf.flags & 8),
            sum(1 for v in polyline.vertices if v.dxf.flags & 16))


def test_erasing_the_space_and_a_spline_fit_are_each_taken_back_by_one_undo(orlix):
    doc = ezdxf.new()
    doc.modelspace().add_polyline2d([(0, 0), (10, 10), (20, 0), (30, 10)])
    # The drawing's segments per span of a spline fit.
    doc.header["$SPLINESEGS"] = 3
    drawing = orlix.work / "frame.dxf"
    doc.saveas(drawing)
    saved = {name: orlix.work / (name + ".dxf")
             for name in ("fitted", "unfitted", "erased", "restored", "finer", "single")}
    out = run_on(orlix, [
        show("FIT", "(zd-fit)"),
        "_SAVEAS %s" % saved["fitted"],
        "_U",
        "_SAVEAS %s" % saved["unfitted"],
        # A fit again with more segments replaces the first one's points.
        '(setvar "SPLINESEGS" 10)', "(zd-fit)", "(zd-fit)",
        "_SAVEAS %s" % saved["finer"],
        '(setvar "SPLINESEGS" 0)', "(zd-fit)",
        "_SAVEAS %s" % saved["single"],
        # No such VIEW record: nothing is changed or shown.
        show("NOVIEW", "(zd-setview 0.0 0.0 10.0 0 -1)"),
        "_LINE", "0,20", "10,30", "",
        "_CIRCLE", "50,50", "5",
        show("ERASE", "(zd-erase)"),
        "_SAVEAS %s" % saved["erased"],
        "_U",
        "_SAVEAS %s" % saved["restored"],
    ], drawing)
    assert answer(out, "FIT") == "1"
    fitted = ezdxf.readfile(saved["fitted"]).modelspace().query("POLYLINE")[0]
    # A cubic spline fit: its frame of four and the curve's points.
    assert fitted.dxf.flags & 4 and fitted.dxf.smooth_type == 6
    # One span of three segments: four points on the curve; then ten.
    assert fit_vertices(saved["fitted"]) == (4, 4)
    assert fit_vertices(saved["finer"]) == (11, 4)
    # No segments asked for still gives one a span.
    assert fit_vertices(saved["single"]) == (2, 4)
    assert answer(out, "NOVIEW") == "0"
    unfitted = ezdxf.readfile(saved["unfitted"]).modelspace().query("POLYLINE")[0]
    assert not unfitted.dxf.flags & 4
    assert [tuple(v.dxf.location)[:2] for v in unfitted.vertices] == [(0, 0), (10, 10), (20, 0), (30, 10)]
    assert answer(out, "ERASE") == "1"
    assert kinds(saved["erased"]) == []
    assert kinds(saved["restored"]) == ["CIRCLE", "LINE", "POLYLINE"]


def ink(orlix, rect, background):
    """How many pixels of the rectangle are drawn in something but the background."""
    left, top, right, bottom = rect
    return sum(1 for (_, _, colour) in orlix.grab().region(left + 2, top + 2, right - 2, bottom - 2, step=2)
               if colour != background)


def inked_rows(orlix, rect, background):
    """The rows of the rectangle with anything drawn in them."""
    left, top, right, bottom = rect
    return {y for (_, y, colour) in orlix.grab().region(left + 2, top + 2, right - 2, bottom - 2) if colour != background}


def test_zoom_extents_and_a_view_change_what_the_user_sees_and_viewports_count_from_two(orlix):
    # A drawing with a named view that the module's view changes.
    doc = ezdxf.new()
    doc.views.new("ZD", dxfattribs={"center": (1, 2), "height": 3, "width": 4})
    drawing = orlix.work / "views.dxf"
    doc.saveas(drawing)
    # The view placed round the origin, as a user's zoom places it: a view
    # of an empty drawing still looks at everything, and would take in the
    # lines as soon as the window settles at its size.
    run_live(orlix, loaded(orlix, [
        "_LINE", "0,0", "0.4,0.3", "",
        "_LINE", "0.4,0", "0,0.3", "",
        "_ZOOM", "_C", "0,0", "10",
    ]), drawing)
    number = re.fullmatch(r'\((\d+) "(.*)"\)', ask(orlix, "DOC", "(zd-active)")).group(1)
    # The cursor stays off the drawing, so only the drawing changes the view.
    orlix.move(1, 1)
    rect, background = orlix.view()
    orlix.wait_idle(rect=rect)
    small = ink(orlix, rect, background)
    assert ask_and_see(orlix, rect, "ZOOM", "(zd-zoomext %s)" % number) == "1"
    orlix.wait_idle(rect=rect)
    zoomed = ink(orlix, rect, background)
    assert zoomed > 3 * small + 100, (small, zoomed)
    # A view of an empty place, in model space, for the current viewport.
    assert ask_and_see(orlix, rect, "VIEW", "(zd-setview 500.0 500.0 10.0 0 -1)") == "1"
    orlix.wait_idle(rect=rect)
    assert ink(orlix, rect, background) < zoomed / 3
    # Looking down on the origin again, with a field as high as the lines' box.
    assert ask_and_see(orlix, rect, "PARAMS", "(zd-viewparams %s 0 0 -1 1.0)" % number) == "1"
    orlix.wait_idle(rect=rect)
    assert ink(orlix, rect, background) > 3 * small
    assert len(inked_rows(orlix, rect, background)) > 50
    # From the side the lines, lying flat, are seen edge-on: one row of ink.
    assert ask_and_see(orlix, rect, "SIDE", "(zd-viewparams %s 1 0 0 1.0)" % number) == "1"
    orlix.wait_idle(rect=rect)
    assert 0 < len(inked_rows(orlix, rect, background)) <= 3
    assert ask(orlix, "NOWHERE", "(zd-viewparams %s 0 0 0 1.0)" % number) == "0"
    # A paper-space view while model space is current, and a viewport out of range.
    assert ask(orlix, "PAPER", "(zd-setview 0.0 0.0 10.0 1 -1)") == "0"
    assert ask(orlix, "RANGE", "(zd-setview 0.0 0.0 10.0 0 4)") == "0"
    assert ask(orlix, "PORT", '(list (zd-setviewstate %s 0) (getvar "CVPORT") (zd-viewstate))' % number) \
        == "(1 2 (1 %s 2))" % number
    assert ask(orlix, "ACTIVATE", "(list (zd-activate %s) (zd-activate 999))" % number) == "(1 0)"
    # The named view took the module's centre and height; the rest it kept.
    view = ezdxf.readfile(orlix.save_as("viewed.dxf")).views.get("ZD")
    assert tuple(view.dxf.center)[:2] == (500, 500) and view.dxf.height == 10 and view.dxf.width == 4


PARTIAL = """<?xml version="1.0" encoding="UTF-8"?>
<ui>
    <partial_file_list/>
    <group name="ZdExtra" id="{2d000000-0000-0000-0000-000000000047}">
        <menus/>
        <toolbars>
            <toolbar UID="ID_TbZdExtra" name="Zd Extra" definition_ref="" on_by_default="true" movable="true" orientation="4" def_x_location="0" def_y_location="0" rows="1" dock_row="2" dock_column="0">
                <toolbar UID="TTB_ZdExtra_CIRCLE" name="Circle" definition_ref="ID_ZDCIRCLE"/>
            </toolbar>
            <toolbar UID="ID_TbVSTA" name="Macros" definition_ref="" on_by_default="false" movable="true" orientation="4" def_x_location="0" def_y_location="0" rows="1" dock_row="2" dock_column="1">
                <toolbar UID="TTB_ZdExtra_MACRO" name="Circle" definition_ref="ID_ZDCIRCLE"/>
            </toolbar>
        </toolbars>
        <definitions>
            <definition id="ID_ZDCIRCLE" name="Circle" command="^C^C_CIRCLE" iconRecource="" iconName="circle.svg" smallIconName="circle.svg" description="Draws a circle"/>
        </definitions>
    </group>
</ui>
"""


def test_a_module_loads_a_tool_bar_and_shows_hides_and_places_tool_bars_on_the_window(orlix):
    partial = orlix.work / "zdextra.xml"
    partial.write_text(PARTIAL)
    run_live(orlix, loaded(orlix, []))
    left, top, width, _ = orlix.geometry(orlix.main_window)
    bars = (left, top + 22, left + width, top + 110)
    orlix.move(1, 1)
    assert ask_and_see(orlix, bars, "LOAD", "(zd-menuload %s)" % lisp(partial)) == "1"
    # A lower-case id finds the loaded tool bar, docked on the window.
    assert ask(orlix, "EXISTS", '(zd-tbexists "id_tbzdextra")') == "(1 1)"
    assert ask(orlix, "LOADED", '(zd-tbdock "id_tbzdextra")') in ("(1 1)", "(1 2)", "(1 3)", "(1 4)")
    assert ask_and_see(orlix, bars, "HIDE", '(zd-tbhide "standard")') == "1"
    assert ask(orlix, "HIDDEN", '(zd-tbdock "Standard")') == "(1 -1)"
    assert ask(orlix, "NOBODY", '(zd-tbhide "No Such Bar")') == "0"
    assert ask_and_see(orlix, bars, "SHOW", '(zd-tbshow "ID_TBSTANDARD")') == "1"
    assert ask(orlix, "SHOWN", '(zd-tbdock "Standard")') == "(1 3)"
    # Into the Tool Matrix, and out again to the window's right side.
    assert ask(orlix, "MATRIX", '(list (zd-tbplace "Zd Extra" 5) (zd-tbdock "Zd Extra"))') == "(1 (1 5))"
    assert ask(orlix, "RIGHT", '(list (zd-tbplace "zd extra" 2) (zd-tbdock "Zd Extra"))') == "(1 (1 2))"
    # All tool bars but the macro host's, which has no integration here.
    assert ask(orlix, "ALL", "(zd-tbvsta 1)") == "1"
    assert ask(orlix, "MACROS", '(zd-tbdock "ID_TbVSTA")') == "(1 -1)"
    assert ask(orlix, "EXTRA", '(zd-tbdock "Zd Extra")') != "(1 -1)"
    assert ask(orlix, "DRAW", '(zd-tbdock "Draw")') != "(1 -1)"


def test_a_module_opens_the_tool_bar_configuration_where_the_user_hides_a_tool_bar(orlix):
    run_live(orlix, loaded(orlix, []))
    left, top, width, _ = orlix.geometry(orlix.main_window)
    bars = (left, top + 22, left + width, top + 110)
    assert ask(orlix, "BEFORE", '(zd-tbdock "Standard")') == "(1 3)"
    orlix.wait_idle(rect=bars)
    before = orlix.grab()
    # The module's call shows the program's tool-bar list; the user takes
    # the tick off Standard and closes it, and the call answers.
    orlix.command(show("CONFIG", "(zd-tbconfig)"))
    dialog = orlix.wait_window(r"^Toolbars$")
    orlix.focus(dialog)
    orlix.type("Standard")
    orlix.key("space")
    orlix.wait_change(before, bars)
    orlix.key("Escape")
    orlix.wait_gone(dialog)
    assert answer_of(orlix, "CONFIG") == "1"
    assert ask(orlix, "AFTER", '(zd-tbdock "Standard")') == "(1 -1)"


def pick(orlix, tag, expression, typed, title=r"^Pick a drawing$"):
    """Runs a file-dialog call at the command line and types a name into the
    dialog it shows; returns the dialog and the call's answer."""
    orlix.command(show(tag, expression))
    orlix.wait_window(title)
    orlix.type(str(typed))
    orlix.key("Return")
    orlix.wait_no_window(title)
    return orlix


def answer_of(orlix, tag):
    orlix.wait_for(lambda: ('("%s" ' % tag) in orlix.output(), "the answer for %s" % tag)
    return answer(orlix.output(), tag)


def file_menu_picture(orlix):
    """Opens the menu bar's first menu (File) with the mouse, as a user
    does, and returns its picture (a screenshot and the menu's rectangle)."""
    before = orlix.window_ids()
    orlix.click(*orlix.first_menu_point())
    menu = orlix.wait_for(lambda: next((w for w, _ in orlix._windows() if w.id not in before), None),
                          "the File menu")
    x, y, width, height = orlix.geometry(menu)
    rect = (x, y, x + width, y + height)
    orlix.wait_idle(rect=rect)
    shot = orlix.grab()
    orlix.key("Escape")
    orlix.wait_gone(menu)
    return shot, rect


def test_a_module_picks_files_with_the_default_extension_finds_files_and_disables_a_menu_entry(orlix):
    run_live(orlix, loaded(orlix, []))
    default = lisp(orlix.work / "drawing.dxf")
    call = '(zd-getfiled "Pick a drawing" %s "dxf" %d)'
    # A name without a suffix gets the default extension.
    pick(orlix, "PLAN", call % (default, 1), orlix.work / "plan")
    assert answer_of(orlix, "PLAN") == '(1 "%s")' % (orlix.work / "plan.dxf")
    # Another extension is refused with a message naming the default.
    pick(orlix, "TEXT", call % (default, 1), orlix.work / "plan.txt")
    box = orlix.wait_box("WARNING")
    orlix.focus(box)
    orlix.key("Return")
    orlix.wait_gone(box)
    assert answer_of(orlix, "TEXT") == '(0 "")'
    # Flag 4 takes any extension.
    pick(orlix, "ANY", call % (default, 5), orlix.work / "plan.txt")
    assert answer_of(orlix, "ANY") == '(1 "%s")' % (orlix.work / "plan.txt")

    there = orlix.work / "there.lsp"
    there.write_text("(princ)\n")
    assert ask(orlix, "FOUND", "(zd-findfile %s)" % lisp(there)) == '(1 "%s")' % there
    assert ask(orlix, "MISSING", '(progn (zd-findfile-only "nowhere-at-all.lsp") (getvar "ERRNO"))') == "57"
    # The File menu's second entry is disabled, as the menu shows it.
    enabled, rect = file_menu_picture(orlix)
    assert ask(orlix, "MENU", '(zd-menucmd "P1.2=~")') == "1"
    disabled, again = file_menu_picture(orlix)
    assert again == rect and disabled.differs_from(enabled, rect) > 20
    assert ask(orlix, "NOENTRY", '(zd-menucmd "P1.99=~")') == "0"
    assert ask(orlix, "EMPTY", '(zd-menucmd "")') == "0"


def test_a_standard_dialog_given_nowhere_for_its_answer_is_refused_with_an_empty_text(orlix):
    out = run_script(orlix, loaded(orlix, [show("DIALOG", "(zd-dialog)")]))
    # The text output is emptied.
    assert answer(out, "DIALOG") == '(0 "")'


def test_a_module_lists_tool_bars_works_the_tool_matrix_and_removes_its_group(orlix):
    partial = orlix.work / "zdextra.xml"
    partial.write_text(PARTIAL)
    run_live(orlix, loaded(orlix, ['(zd-menuload %s)' % lisp(partial)]))
    listed = ask(orlix, "GROUPS", "(zd-groups)")
    assert '("ID_TbZdExtra" "Zd Extra" "ZdExtra")' in listed and '("ID_TbStandard" "Standard" ' in listed, listed
    assert ask(orlix, "FILE", "(zd-menufile)") == '(0 "")'
    # Into the Tool Matrix at its first place: listed there, expanded or not as asked.
    assert ask(orlix, "DOCK", '(list (zd-tbmatrix "zd extra" 0) (zd-tbdock "Zd Extra"))') == "(1 (1 5))"
    assert '("ID_TbZdExtra" "Zd Extra" "ZdExtra")' in ask(orlix, "MATRIX", "(zd-matrixbars)")
    assert ask(orlix, "OUTSIDE", '(zd-tbvisible "Standard")') == "(1 -1)"
    state = ask(orlix, "STATE", '(zd-tbvisible "Zd Extra")')
    assert state in ("(1 0)", "(1 1)"), state
    # The Tool Matrix's own place: hidden, then shown on the right.
    assert ask(orlix, "HIDEMATRIX", "(list (zd-setmatrixdock -1) (zd-matrixdock))") == "(1 (1 -1))"
    assert ask(orlix, "RIGHTMATRIX", "(list (zd-setmatrixdock 2) (zd-matrixdock))") == "(1 (1 2))"
    # Hidden at a negative place, closed out of the Tool Matrix.
    assert ask(orlix, "NOWHERE", '(list (zd-tbposition "Draw" -1 0 0) (zd-tbdock "Draw"))') == "(1 (1 -1))"
    assert ask(orlix, "CLOSE", '(list (zd-tbclose "Zd Extra") (zd-tbdock "Zd Extra"))') == "(1 (1 -1))"
    # Removing the group's last tool bars removes the group, and its file stays out.
    assert ask(orlix, "REMOVE", '(list (zd-menuremove "ZdExtra") (zd-tbexists "Zd Extra"))') == "(1 (1 0))"
    assert ask(orlix, "AGAIN", '(zd-menuremove "ZdExtra")') == "0"
    assert '"ZdExtra"' not in ask(orlix, "LEFT", "(zd-groups)")


def test_a_fit_taken_off_leaves_the_frame_and_colours_read_as_the_drawing_shows_them(orlix):
    doc = ezdxf.new()
    doc.modelspace().add_polyline2d([(0, 0), (10, 10), (20, 0), (30, 10)])
    drawing = orlix.work / "frame.dxf"
    doc.saveas(drawing)
    plain = orlix.work / "plain.dxf"
    out = run_on(orlix, [
        show("SIMPLE", "(zd-decurve)"),
        show("FIT", "(zd-fit)"),
        show("DECURVE", "(zd-decurve)"),
        "_SAVEAS %s" % plain,
        show("RED", "(zd-rgb 1)"),
        show("BLUE", "(zd-rgb 5)"),
        show("BYLAYER", "(zd-rgb 256)"),
        show("BACKGROUND", "(zd-screen 0 5)"),
        show("WHITE", "(zd-screen 1 3)"),
        show("NOELEMENT", "(zd-screen 6 1)"),
    ], drawing)
    # A simple polyline has no fit to take off.
    assert answer(out, "SIMPLE") == "0"
    assert answer(out, "FIT") == "1" and answer(out, "DECURVE") == "1"
    polyline = ezdxf.readfile(plain).modelspace().query("POLYLINE")[0]
    assert not polyline.dxf.flags & 4
    assert [tuple(v.dxf.location)[:2] for v in polyline.vertices] == [(0, 0), (10, 10), (20, 0), (30, 10)]
    # As a number red is high; as the drawing shows it red is the low byte.
    assert answer(out, "RED") == "(%d 1 %d)" % (255 << 16, 255)
    assert answer(out, "BLUE") == "(255 1 %d)" % (255 << 16)
    # By layer: layer 0's white.
    assert answer(out, "BYLAYER").endswith(" 1 %d)" % 0xFFFFFF)
    assert answer(out, "BACKGROUND") == "(1 1 5)"
    assert answer(out, "WHITE") == "(1 1 7)"
    # No element 6: refused, and the index asked for is left as it was.
    assert answer(out, "NOELEMENT") == "(0 0 -1)"
