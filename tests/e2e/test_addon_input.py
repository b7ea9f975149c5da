"""Add-on modules ask the user and work in the drawing's units and systems:
a module's keyword request takes "Yes" and answers the global keyword, its
point request from a base point takes a typed relative point, its distance,
angle, number, count and text requests take what the script typed (an angle
of -90 degrees comes back as 3/2 pi); Escape at a point request cancels it
and the command line goes on; text a module prints, "<b>x</b>" among it,
shows as written. Units convert through the shipped unit file, a unit file
with a cycle answers an error at once and its long lines count whole; reals
and angles are written and read in every unit mode. Points move between the
world, a turned user system, an extruded circle's system and a viewport's
sheet. A drag moves a selection where the module's callback puts it, and
its refusal cancels the drag; snaps find a line's end or middle; temporary
vectors show over the view until a redraw. Judged by what the program
printed, the saved drawings and the screen."""

import math

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_more import shows

MODULE = "orlix_input_addon"


def load_lines(orlix):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" "%s")' % folder, '(xload "%s")' % MODULE]


def run_input(orlix, lines, drawing=None):
    """Runs the lines after loading the module, on the drawing when one is
    given; answers what the program printed."""
    return run_module_script(orlix, MODULE, lines, drawing)


def answer(out, tag):
    """The list printed after ("TAG" as text: its values split at blanks."""
    start = out.index('("%s" (' % tag) + len(tag) + 5
    return out[start:out.index(")", start)].split()


def test_a_module_takes_keywords_points_distances_angles_numbers_and_text_typed_to_it(orlix):
    out = run_input(orlix, [
        '(prin1 (list "KWORD" (zebin-kword)))', "Yes",
        '(prin1 (list "POINT" (zebin-point)))', "@2,3",
        '(prin1 (list "DIST" (zebin-dist)))', "7.5",
        '(prin1 (list "ANGLE" (zebin-angle)))', "-90",
        '(prin1 (list "REAL" (zebin-real)))', "2.25",
        '(prin1 (list "INT" (zebin-int)))', "42",
        '(prin1 (list "STRING" (zebin-string)))', "two words",
    ])
    shows(out, '("KWORD" (5100 "Y"))', '("INT" (5100 42))', '("STRING" (5100 "two words"))')
    code, x, y, z = answer(out, "POINT")
    assert code == "5100" and (float(x), float(y), float(z)) == (3.0, 4.0, 0.0), out[-3000:]
    assert answer(out, "DIST") == ["5100", "7.5"], out[-3000:]
    code, angle = answer(out, "ANGLE")
    assert code == "5100" and math.isclose(float(angle), 1.5 * math.pi, rel_tol=1e-6), out[-3000:]
    assert answer(out, "REAL") == ["5100", "2.25"], out[-3000:]
    # The module's own prompt stood in the command window.
    shows(out, "Next point", "Answer [Yes/No]")


def test_escape_at_a_module_point_request_cancels_it_and_the_command_line_goes_on(orlix):
    orlix.start()
    for line in load_lines(orlix):
        orlix.command(line)
    orlix.command('(setvar "USERI1" (car (zebin-point)))')
    # The request's prompt is up once the screen is quiet again.
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_idle()
    # The next request of the module is answered as usual.
    orlix.command('(setvar "USERR1" (cadr (zebin-dist)))')
    orlix.command("7.5")
    header = ezdxf.readfile(orlix.save_as("cancelled.dxf")).header
    assert header["$USERI1"] == -5002, "the cancelled request answered %r" % header["$USERI1"]
    assert header["$USERR1"] == 7.5, "the next request answered %r" % header["$USERR1"]


def test_text_a_module_prints_shows_markup_characters_as_written(orlix):
    out = run_input(orlix, ['(prin1 (list "SAY" (zebin-say "<b>x</b> & y")))'])
    shows(out, '("SAY" (5100 5100 5100))', "<b>x</b> & y", "|<b>x</b> & y|")


def values(out, tag):
    """The (code value) pairs printed after ("TAG" as (code, text) tuples."""
    start = out.index('("%s" ' % tag) + len(tag) + 4
    body = out[start:out.index("))", start) + 1]
    pairs = []
    for item in body.split(")")[:-1]:
        code, _, value = item.strip(" (").partition(" ")
        pairs.append((int(code), value.strip('"')))
    return pairs


def test_a_module_converts_lengths_both_ways_and_temperatures_through_the_shipped_units(orlix):
    out = run_input(orlix, [
        '(prin1 (list "CVUNIT" (zebin-cvunit 1.0 "inch" "cm") (zebin-cvunit 2.54 "CM" "in")'
        ' (zebin-cvunit 100.0 "celsius" "fahrenheit") (zebin-cvunit -40.0 "degF" "degC")'
        ' (zebin-cvunit 1.0 "inch" "litre")))',
    ])
    converted = values(out, "CVUNIT")
    assert [code for code, _ in converted] == [5100, 5100, 5100, 5100, -5001], out[-3000:]
    expected = [2.54, 1.0, 212.0, -40.0]
    for (code, value), wanted in zip(converted, expected):
        assert math.isclose(float(value), wanted, rel_tol=1e-9), (converted, out[-3000:])


def test_a_unit_file_with_a_cycle_answers_an_error_at_once_and_its_long_lines_count_whole(orlix):
    folder = orlix.work / "own units"
    folder.mkdir()
    long_names = ",".join("alias%d" % i for i in range(30)) + ",farthest"
    assert len(long_names) > 200
    (folder / "zuma.unt").write_text(
        "; units of this drawing alone\n"
        "$wheel\n=2 gear\n$gear\n=3 wheel\n"
        "$" + long_names + "\n=4 m\n")
    doc = ezdxf.new("R2010")
    drawing = folder / "units.dxf"
    doc.saveas(drawing)
    out = run_input(orlix, [
        '(prin1 (list "CYCLE" (zebin-cvunit 1.0 "wheel" "metre") (zebin-cvunit 1.0 "farthest" "m")'
        ' (zebin-cvunit 1.0 "alias0" "M")))'], drawing)
    converted = values(out, "CYCLE")
    assert converted[0][0] == -5001, out[-3000:]
    assert converted[1:] == [(5100, "4.0"), (5100, "4.0")], out[-3000:]


def test_reals_and_angles_are_written_and_read_in_every_unit_mode(orlix):
    lines = ['(prin1 (list "RTOS%d" (zebin-rtos 17.5 %d 2) (rtos 17.5 %d 2)))' % (m, m, m) for m in range(1, 6)]
    lines += [
        '(prin1 (list "ANGTOS" (zebin-angtos (/ pi 4) 0 2) (zebin-angtos (/ pi 4) 1 4) (zebin-angtos (/ pi 4) 2 2)'
        ' (zebin-angtos (/ pi 4) 3 2) (zebin-angtos (/ pi 4) 4 2) (zebin-angtos (- (/ pi 2)) 0 0)))',
        '(setvar "LUNITS" 4)',
        '(prin1 (list "DISTOF" (zebin-distof "1\'-6\\"" 2) (zebin-distof "1\'-6\\"" 5)))',
        '(prin1 (list "ANGTOF" (zebin-angtof "50g" 2) (zebin-angtof "N 45d E" 4) (zebin-angtof "45" 0)))',
    ]
    out = run_input(orlix, lines)
    for mode in range(1, 6):
        tag = '("RTOS%d" (5100 ' % mode
        start = out.index(tag) + len(tag)
        ours, _, lisp = out[start:out.index("\n", start)].partition(") ")
        assert lisp.startswith(ours + ")"), "mode %d: %s against %s" % (mode, ours, lisp)
    shows(out, '("ANGTOS" (5100 "45.00") (5100 "45d0\'0.0\\"") (5100 "50.00g") (5100 "0.79r")'
               ' (5100 "N 45d0\' E") (5100 "270"))')
    assert values(out, "DISTOF") == [(5100, "18.0"), (5100, "18.0")], out[-3000:]
    read = values(out, "ANGTOF")
    assert all(code == 5100 and math.isclose(float(v), math.pi / 4, rel_tol=1e-5) for code, v in read), read


def points(out, tag):
    """The (code x y z) lists printed after ("TAG" as (code, (x, y, z)) tuples."""
    start = out.index('("%s" ' % tag) + len(tag) + 4
    body = out[start:out.index("))", start) + 1]
    result = []
    for item in body.split(")")[:-1]:
        code, x, y, z = item.strip(" (").split()
        result.append((int(code), (float(x), float(y), float(z))))
    return result


def run_trans(orlix, drawing, tag, calls):
    line = '(prin1 (list "%s" %s))' % (tag, " ".join(
        '(zebin-trans %r %r %r "%s" "%s" %d)' % (x, y, z, source, target, displacement)
        for (x, y, z), source, target, displacement in calls))
    out = run_input(orlix, [line], drawing)
    return points(out, tag)


def test_points_move_between_world_a_turned_user_system_and_an_extruded_circles_own_system(orlix):
    doc = ezdxf.new("R2010")
    # The user system: origin (10, 0), its x axis along the world's y.
    doc.header["$UCSORG"] = (10, 0, 0)
    doc.header["$UCSXDIR"] = (0, 1, 0)
    doc.header["$UCSYDIR"] = (-1, 0, 0)
    circle = doc.modelspace().add_circle((5, 5), 1, dxfattribs={"extrusion": (0, 0, -1)})
    drawing = orlix.work / "systems.dxf"
    doc.saveas(drawing)
    own = "h:" + circle.dxf.handle
    got = run_trans(orlix, drawing, "TRANS", [
        ((10.0, 5.0, 0.0), "0", "1", 0),   # a point into the user system
        ((1.0, 0.0, 0.0), "0", "1", 1),    # a displacement only turns
        ((5.0, 0.0, 0.0), "1", "0", 0),
        ((5.0, 5.0, 0.0), own, "0", 0),    # the circle's centre as its file holds it
        ((-5.0, 5.0, 0.0), "0", own, 0),
        ((5.0, 5.0, 0.0), own, "1", 0),
        ((1.0, 2.0, 3.0), "v:0,0,5", "v:0,0,5", 0),
        ((10.0, 5.0, 0.0), "2", "3", 0),   # no sheet while the model is shown
        ((10.0, 5.0, 0.0), "9", "0", 0),
    ])
    assert got == [
        (5100, (5.0, 0.0, 0.0)),
        (5100, (0.0, -1.0, 0.0)),
        (5100, (10.0, 5.0, 0.0)),
        (5100, (-5.0, 5.0, 0.0)),
        (5100, (5.0, 5.0, 0.0)),
        (5100, (5.0, 15.0, 0.0)),
        (5100, (1.0, 2.0, 3.0)),
        (-5001, (0.0, 0.0, 0.0)),
        (-5001, (0.0, 0.0, 0.0)),
    ], got


def test_points_of_a_viewport_land_on_the_sheet_where_it_shows_them(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 5))
    layout = doc.layouts.get("Layout1")
    layout.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    # 60 units of sheet show 30 of the model: twice the size, centred on (100, 100).
    layout.add_viewport(center=(100, 100), size=(80, 60), view_center_point=(0, 0), view_height=30)
    doc.layouts.set_active_layout("Layout1")
    doc.header["$TILEMODE"] = 0
    drawing = orlix.work / "sheet.dxf"
    doc.saveas(drawing)
    got = run_trans(orlix, drawing, "SHEET", [
        ((10.0, 5.0, 0.0), "2", "3", 0),
        ((10.0, 5.0, 0.0), "0", "3", 0),
        ((120.0, 110.0, 0.0), "3", "2", 0),
        ((120.0, 110.0, 0.0), "3", "0", 0),
    ])
    assert got == [
        (5100, (120.0, 110.0, 0.0)),
        (5100, (120.0, 110.0, 0.0)),
        (5100, (10.0, 5.0, 0.0)),
        (-5001, (0.0, 0.0, 0.0)),
    ], got


def test_a_module_drags_a_selection_to_the_typed_point_and_its_refusal_cancels_the_drag(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    line = space.add_line((0, 0), (10, 0)).dxf.handle
    circle = space.add_circle((20, 0), 2).dxf.handle
    drawing = orlix.work / "drag.dxf"
    doc.saveas(drawing)
    moved = orlix.work / "moved.dxf"
    out = run_input(orlix, [
        '(prin1 (list "BEFORE" (zebin-extents)))',
        '(prin1 (list "DRAG" (zebin-drag 0)))', "5,5",
        '(prin1 (list "REFUSED" (zebin-drag 1)))', "1,1",
        '(prin1 (list "AFTER" (zebin-extents)))',
        "_SAVEAS %s" % moved], drawing)
    shows(out, '("DRAG" (5100 5.0 5.0 0.0))', '("REFUSED" (-5002 1.0 1.0 0.0))')
    # The extents of the set, then the freed set's name refused.
    assert answer(out, "BEFORE")[:5] == ["5100", "0.0", "-2.0", "22.0", "2.0"], out[-3000:]
    assert answer(out, "BEFORE")[-1] == "-5001", out[-3000:]
    # The whole drawing's extents: the file holds the "none yet" marker, so
    # they come from its entities.
    assert answer(out, "BEFORE")[5:10] == ["5100", "0.0", "-2.0", "22.0", "2.0"], out[-3000:]
    assert answer(out, "AFTER")[:5] == ["5100", "5.0", "3.0", "27.0", "7.0"], out[-3000:]
    entities = {e.dxf.handle: e for e in ezdxf.readfile(moved).modelspace()}
    assert tuple(entities[line].dxf.start)[:2] == (5.0, 5.0), out[-3000:]
    assert tuple(entities[line].dxf.end)[:2] == (15.0, 5.0)
    assert tuple(entities[circle].dxf.center)[:2] == (25.0, 5.0)


def test_a_module_snaps_to_the_end_or_else_the_middle_of_a_line_near_its_point(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 0))
    doc.modelspace().add_circle((20, 0), 2)
    drawing = orlix.work / "snap.dxf"
    doc.saveas(drawing)
    out = run_input(orlix, [
        '(prin1 (list "SNAP" (zebin-osnap 0.05 0.03 "end,mid") (zebin-osnap 5.02 0.03 "end,mid")'
        ' (zebin-osnap 5.02 0.03 "_end") (zebin-osnap 19.9 2.05 "center") (zebin-osnap 50.0 50.0 "end")'
        ' (zebin-osnap 5.02 0.03 "_from")))'], drawing)
    # (code x y z ERRNO): the end, the middle when no end is near, nothing
    # for an end far from the point, the circle's centre, nothing near, and
    # "from" alone refused with its error number.
    shows(out, '("SNAP" (5100 0.0 0.0 0.0 0) (5100 5.0 0.0 0.0 0) (-5001 0.0 0.0 0.0 0)'
               ' (5100 20.0 0.0 0.0 0) (-5001 0.0 0.0 0.0 0) (-5001 0.0 0.0 0.0 72))')


def coloured(shot, rect, colour):
    left, top, right, bottom = rect
    return sum(1 for _, _, pixel in shot.region(left, top, right, bottom, step=1) if pixel == colour)


def test_temporary_vectors_a_module_draws_show_over_the_view_until_a_redraw(orlix):
    red, green = (255, 0, 0), (0, 255, 0)
    orlix.start()
    for line in load_lines(orlix):
        orlix.command(line)
    orlix.wait_idle()
    rect, _ = orlix.view()
    assert coloured(orlix.grab(), rect, red) == 0
    # A red vector across the middle of the view (GrVecsW), a green one from
    # bottom to top (GrDraw): a few hundred pixels each.
    orlix.command("(zebin-grvecs)")
    shot = orlix.wait_shot(lambda s: coloured(s, rect, red) > 100 and coloured(s, rect, green) > 100,
                           "the module's vectors over the view")
    across = [y for x, y, pixel in shot.region(*rect) if pixel == red]
    assert max(across) - min(across) <= 2, "the red vector is not level"
    orlix.command("(zebin-redraw)")
    orlix.wait_shot(lambda s: coloured(s, rect, red) == 0 and coloured(s, rect, green) == 0,
                    "the redraw to take the vectors away")


def test_a_module_matches_wildcards_fails_aloud_and_reads_any_text_raw_events_and_tracked_points(orlix):
    out = run_input(orlix, [
        '(prin1 (list "MORE" (zebin-more)))', "abc", "hello", "hi", "7,8",
        '(prin1 (list "AFTER" 1))',
    ])
    # A* matches, B* does not; the text taken for a number comes back as a
    # keyword answer and reads back whole; two raw events read typed text
    # (kind 2) in both forms; the tracked input is a point (kind 4).
    shows(out, "***** ERROR: broken *****",
          '("MORE" (5100 -5001 -5005 "abc" 5100 2 "hello" 5100 2 "hi" 4))', '("AFTER" 1)')


def test_the_box_of_a_text_from_another_program_grows_with_its_height_wherever_it_stands(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    small = space.add_text("ABC", height=2, rotation=30, dxfattribs={"insert": (50, 60)}).dxf.handle
    large = space.add_text("ABC", height=4, dxfattribs={"insert": (-20, 5)}).dxf.handle
    drawing = orlix.work / "texts.dxf"
    doc.saveas(drawing)
    out = run_input(orlix, ['(prin1 (list "BOX" (zebin-textbox "%s") (zebin-textbox "%s")))' % (small, large)],
                    drawing)
    start = out.index('("BOX" ') + 7
    boxes = out[start:out.index("))", start) + 1].replace("(", "").replace(")", " ").split()
    first, second = [list(map(float, boxes[i + 1:i + 5])) for i in (0, 5)]
    assert boxes[0] == boxes[5] == "5100", out[-3000:]
    # Measured at the origin, unturned: the corner near the origin whatever
    # the text's own place and angle, twice the height for twice the size.
    assert abs(first[0]) < 2 and abs(first[1]) < 2, first
    assert math.isclose(second[3] - second[1], 2 * (first[3] - first[1]), rel_tol=0.05), (first, second)
