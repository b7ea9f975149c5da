"""On a sheet, the sheet's own (overall) viewport, which stands for the paper,
is never selected, however the user or a program selects: ERASE ALL; a
window, crossing, box, window polygon, crossing polygon or fence round the
whole paper; Last, Previous and SELECT; a window made with clicks while no
command runs (the pick-first set) and SMARTSELECT; (ssget "L"), (ssget "A")
and (ssget "P"); and an automation client's SelectionSets.Select of
everything or of a window. The viewports onto the model and the sheet's other
objects are selected as before. (ssget "X") and (entlast) walk the drawing's
objects and still name it, as other writers' tools do.

Two sheets: Layout1 of a drawing ezdxf wrote, with a viewport onto the model,
a circle and the sheet's own viewport (ezdxf put it last), and a new sheet
made through the Model tab's menu. Judged by the saved drawing (ezdxf)."""

import ezdxf

from orlix_e2e import start_served
from test_automation_selection import NOTHING, handles_of
from test_sheet_viewports import new_sheet_by_its_tab, paper_of

ALL = 5
WINDOW = 0


def written_drawing(orlix):
    """A red square in the model; Layout1 (A4 across, margins 10) holds a
    viewport onto it, a circle on the paper and, added last, its own viewport
    (number 1), which ezdxf makes a tenth larger than the paper."""
    doc = ezdxf.new("R2010")
    hatch = doc.modelspace().add_hatch(color=1)
    hatch.paths.add_polyline_path([(30, 30), (70, 30), (70, 70), (30, 70)], is_closed=True)
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
    sheet.delete_entity(sheet.main_viewport())
    sheet.add_viewport(center=(100, 80), size=(80, 60), view_center_point=(50, 50), view_height=120)
    sheet.add_circle((220, 100), 10)
    sheet.add_new_main_viewport()
    path = orlix.work / "written.dxf"
    doc.saveas(str(path))
    kinds = [(e.dxftype(), e.dxf.id == 1 if e.dxftype() == "VIEWPORT" else None) for e in sheet]
    assert kinds == [("VIEWPORT", False), ("CIRCLE", None), ("VIEWPORT", True)], kinds
    return path




def contents(path, sheet):
    """(own, model, others) of the sheet as saved: the handle of its own
    viewport (the one numbered 1, or the first when it is unnumbered), those
    of the viewports onto the model, and those of its other objects."""
    layout = ezdxf.readfile(str(path)).layouts.get(sheet)
    viewports = [(v.dxf.handle, v.dxf.id) for v in layout.query("VIEWPORT")]
    own = [h for h, n in viewports if n == 1] or [h for h, n in viewports[:1] if n == 0]
    model = sorted(h for h, _ in viewports if h not in own)
    others = sorted(e.dxf.handle for e in layout if e.dxftype() != "VIEWPORT")
    return own, model, others


def each_sheet(orlix):
    """With the written drawing open, makes a new sheet (Layout2) by the
    Model tab's menu, then shows Layout1 and Layout2 in turn: for each, its
    name, the drawing saved as it is shown and the sheet's contents."""
    orlix.focus(orlix.main_window)
    new_sheet_by_its_tab(orlix)
    for sheet in ["Layout1", "Layout2"]:
        orlix.command("_SHEET_CONTROL A %s" % sheet)
        orlix.wait_idle()
        saved = orlix.save_as("%s-before.dxf" % sheet)
        yield sheet, saved, contents(saved, sheet)


def sheet_box(path, sheet):
    """A box round the sheet's paper and all its viewports, a tenth larger
    each way."""
    x0, y0, x1, y1 = paper_of(path, sheet)
    for viewport in ezdxf.readfile(str(path)).layouts.get(sheet).query("VIEWPORT"):
        cx, cy = viewport.dxf.center[0], viewport.dxf.center[1]
        w, h = viewport.dxf.width / 2, viewport.dxf.height / 2
        x0, y0, x1, y1 = min(x0, cx - w), min(y0, cy - h), max(x1, cx + w), max(y1, cy + h)
    dx, dy = (x1 - x0) / 10, (y1 - y0) / 10
    return x0 - dx, y0 - dy, x1 + dx, y1 + dy


def check_step(orlix, sheet, before, name, takes_all=True):
    """Saves and judges what a step left of the sheet: its own viewport
    always, and nothing else when the step took everything it could."""
    after = orlix.save_as("%s-%s.dxf" % (sheet, name.replace(" ", "-").replace('"', "")))
    own, model, others = contents(after, sheet)
    assert own == before[0], "%s on %s took the sheet's own viewport %s" % (name, sheet, before[0])
    if takes_all:
        assert (model, others) == ([], []), "%s on %s left %s of %s" % (name, sheet, (model, others), before)
    return after


def undo(orlix):
    orlix.command("_U")
    orlix.wait_idle()


def test_erase_all_leaves_the_sheets_own_viewport_and_takes_everything_else(orlix):
    orlix.start(written_drawing(orlix))
    for sheet, _, before in each_sheet(orlix):
        orlix.command("ERASE")
        orlix.command("ALL")
        orlix.key("Return")
        orlix.wait_idle()
        check_step(orlix, sheet, before, "ERASE ALL")
        assert before[1], "%s had no viewport onto the model for ALL to take" % sheet


def test_areas_round_the_whole_paper_leave_the_sheets_own_viewport(orlix):
    orlix.start(written_drawing(orlix))
    for sheet, saved, before in each_sheet(orlix):
        x0, y0, x1, y1 = sheet_box(saved, sheet)
        corners = ["%g,%g" % p for p in ((x0, y0), (x1, y0), (x1, y1), (x0, y1))]
        steps = [
            ("window", ["W", corners[0], corners[2]]),
            ("crossing", ["C", corners[0], corners[2]]),
            ("box left to right", ["BOX", corners[0], corners[2]]),
            ("box right to left", ["BOX", corners[2], corners[0]]),
            ("window polygon", ["WP"] + corners + [""]),
            ("crossing polygon", ["CP"] + corners + [""]),
        ]
        for name, lines in steps:
            for line in ["ERASE"] + lines + [""]:
                orlix.command(line)
            orlix.wait_idle()
            check_step(orlix, sheet, before, name)
            undo(orlix)
        # A fence from corner to corner crosses the viewport onto the model
        # and the frame the sheet's own viewport would have.
        for line in ["ERASE", "F", corners[0], corners[2], "", ""]:
            orlix.command(line)
        orlix.wait_idle()
        after = check_step(orlix, sheet, before, "fence", takes_all=False)
        assert contents(after, sheet)[1] == [], "the fence left the viewport onto the model"
        undo(orlix)


def test_picks_at_the_idle_prompt_and_smartselect_leave_the_sheets_own_viewport(orlix):
    orlix.start(written_drawing(orlix))
    for sheet, saved, before in each_sheet(orlix):
        orlix.command("ZOOM W %g,%g %g,%g" % sheet_box(saved, sheet))
        orlix.wait_idle()
        (left, top, right, bottom), _ = orlix.view()
        # Clicks on nothing at two corners of the view make a window (left
        # to right) or a crossing (right to left) round the whole sheet;
        # Delete erases what it selected.
        for name, first, second in [("window by clicks", (left + 4, top + 4), (right - 4, bottom - 4)),
                                    ("crossing by clicks", (right - 4, bottom - 4), (left + 4, top + 4))]:
            orlix.click(*first)
            orlix.wait_idle()
            orlix.click(*second)
            orlix.wait_idle()
            orlix.key("Delete")
            orlix.wait_idle()
            check_step(orlix, sheet, before, name)
            undo(orlix)
        # SMARTSELECT makes the sheet's viewports the pick-first set, which
        # ERASE takes without asking.
        for line in ["SMARTSELECT", "VIEWPORT", "ERASE"]:
            orlix.command(line)
        orlix.wait_idle()
        after = check_step(orlix, sheet, before, "SMARTSELECT", takes_all=False)
        assert contents(after, sheet)[1:] == ([], before[2]), "SMARTSELECT VIEWPORT did not take the others"
        undo(orlix)


def test_last_previous_and_the_lisp_selections_leave_the_sheets_own_viewport(orlix):
    orlix.start(written_drawing(orlix))
    # Each step is undone after it: all are judged, then every failure told.
    failures = []
    for sheet, _, before in each_sheet(orlix):
        steps = [
            ("ERASE Last", ["ERASE", "L", ""], False),
            ("ERASE Previous after SELECT ALL", ["SELECT", "ALL", "", "ERASE", "P", ""], True),
            ('ssget "L"', ['(command "_.ERASE" (ssget "L") "")'], False),
            ('ssget "A"', ['(command "_.ERASE" (ssget "A") "")'], True),
            ('ssget "P" after SELECT ALL', ["SELECT", "ALL", "", '(command "_.ERASE" (ssget "P") "")'], True),
        ]
        for name, lines, takes_all in steps:
            for line in lines:
                orlix.command(line)
            orlix.wait_idle()
            try:
                after = check_step(orlix, sheet, before, name, takes_all)
                if not takes_all:
                    # The last drawn of the others went.
                    own, model, others = contents(after, sheet)
                    assert len(model) + len(others) == len(before[1]) + len(before[2]) - 1, (name, before, after)
            except AssertionError as failure:
                failures.append(str(failure).splitlines()[0])
            undo(orlix)
        # (ssget "X") lists the sheet's objects as the drawing holds them, its
        # own viewport too; so does (entlast) on the written sheet, where it
        # is the drawing's last object.
        orlix.command('(setvar "USERI1" (sslength (ssget "X" (list (cons 0 "VIEWPORT")))))')
        orlix.command('(setvar "USERI2" (cdr (assoc 69 (entget (entlast)))))')
        orlix.wait_idle()
        header = ezdxf.readfile(str(orlix.save_as("%s-listed.dxf" % sheet))).header
        assert header["$USERI1"] == len(before[0]) + len(before[1]), header["$USERI1"]
        if sheet == "Layout1":
            assert header["$USERI2"] == 1, header["$USERI2"]
    assert not failures, failures


def test_an_automation_clients_selection_of_everything_leaves_the_sheets_own_viewport(orlix):
    client = start_served(orlix, written_drawing(orlix))
    document = client.get("/Application", "ActiveDocument")
    sets = client.get(document, "SelectionSets")
    for sheet, saved, (own, model, others) in each_sheet(orlix):
        x0, y0, x1, y1 = sheet_box(saved, sheet)
        everything = client.call(sets, "Add", "Everything on %s" % sheet)
        client.call(everything, "Select", ALL, NOTHING, NOTHING)
        assert sorted(handles_of(client, everything)) == sorted(model + others), (own, model, others)
        window = client.call(sets, "Add", "Window on %s" % sheet)
        client.call(window, "Select", WINDOW, [x0, y0, 0.0], [x1, y1, 0.0])
        assert sorted(handles_of(client, window)) == sorted(model + others), (own, model, others)
    client.close()
