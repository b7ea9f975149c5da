"""The first minutes of a new user: what the window shows is what the program
does. The properties palette is in front and readable at a first start and
stays as the user leaves it; the title marks a changed drawing until it is
saved; Escape at the command line lets go of the selection; a drawing open
already is brought to the front rather than read again; a script goes on in
the drawing it opened or made; a second start hands its drawing over; the
function keys leave a text being edited alone. Drawings are written by
ezdxf and what was saved is read back with it."""

import re
import subprocess
import time

import ezdxf

from orlix_e2e import START_TIMEOUT, ScenarioError, wait_until

BATCH_BOUND = 90
RED = 1
# A palette this wide shows a row's name and a value with its decimals.
READABLE_WIDTH = 280


def write_circles(path, radii=(3, 5)):
    """Red circles about the origin, in a view that shows them all."""
    doc = ezdxf.new("R2000")
    for radius in radii:
        doc.modelspace().add_circle((0, 0), radius, dxfattribs={"color": RED})
    doc.set_modelspace_vport(height=30, center=(0, 0))
    doc.saveas(str(path))
    return path


def is_red(pixel):
    r, g, b = pixel
    return r > 180 and g < 90 and b < 90


def red_pixels(orlix):
    (left, top, right, bottom), _ = orlix.view()
    return [(x, y) for x, y, pixel in orlix.grab().region(left, top, right, bottom) if is_red(pixel)]


def leftmost_red(orlix):
    """A red pixel at the left end of what is drawn red: on the largest
    circle, away from its grips (which sit at its quadrants' ends only when
    selected, and are not red)."""
    pixels = red_pixels(orlix)
    if len(pixels) < 20:
        raise ScenarioError("nothing red in the view")
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    cx, cy = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
    radius = (max(xs) - min(xs)) // 2
    # Lower left of the circle, 45 degrees from its grips.
    target = (cx - int(radius * 0.707), cy + int(radius * 0.707))
    return min(pixels, key=lambda p: (p[0] - target[0]) ** 2 + (p[1] - target[1]) ** 2)


def away(orlix):
    """The cursor off the view and the palettes: over the menu bar's end."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    orlix.move(left + width - 20, top + 8)


def right_dock(orlix):
    """The rectangle between the view and the main window's right edge,
    where the properties palette docks."""
    (_, top, view_right, bottom), _ = orlix.view()
    left, _, width, _ = orlix.geometry(orlix.main_window)
    return (view_right + 4, top, left + width - 2, bottom)


def settled(orlix, rect=None):
    away(orlix)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def answers_a_click(orlix, rect):
    """Whether the palette in rect shows what a click on a circle selects:
    the rectangle changes after the click. Escape lets go again."""
    before = settled(orlix, rect)
    orlix.click(*leftmost_red(orlix))
    try:
        orlix.wait_change(before, rect, least=40, timeout=12)
        changed = True
    except ScenarioError:
        changed = False
    orlix.key("Escape")
    settled(orlix)
    return changed


def saved_entities(path):
    return [e.dxftype() for e in ezdxf.readfile(str(path)).modelspace()]


def write_script(orlix, name, lines):
    path = orlix.work / name
    path.write_text("\n".join(lines) + "\n")
    return path


# ---- the properties palette ----------------------------------------------------------------------

def test_the_properties_palette_is_in_front_and_readable_at_first_start_and_stays_as_left(orlix):
    drawing = write_circles(orlix.work / "circles.dxf")
    orlix.start(drawing)
    rect = right_dock(orlix)
    assert rect[2] - rect[0] >= READABLE_WIDTH, \
        "the palettes right of the view are %d pixels wide" % (rect[2] - rect[0])
    # The palette in front shows what a click selects: it is the properties
    # palette, not a palette behind which it hides.
    assert answers_a_click(orlix, rect), "a click on a circle does not show in the palette at a first start"

    # The user puts it away and quits; the next start keeps it away.
    orlix.focus(orlix.main_window)
    before = settled(orlix, rect)
    orlix.key("ctrl+1")
    orlix.wait_change(before, rect, least=40)
    settled(orlix)
    # Its place is the view's while it is away.
    assert orlix.view()[0][2] > rect[0] + 100, "Ctrl+1 did not put the palette away"
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0

    orlix.start(drawing)
    settled(orlix)
    assert orlix.view()[0][2] > rect[0] + 100, "the palette put away shows again at the next start"
    orlix.focus(orlix.main_window)
    before = settled(orlix)
    orlix.key("ctrl+1")
    orlix.wait_change(before, rect, least=40)
    assert answers_a_click(orlix, right_dock(orlix)), "Ctrl+1 does not bring the palette back"
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_the_palette_left_in_front_comes_back_in_front_at_every_start(orlix):
    # The properties palette shares its tab group with another palette; each
    # start must bring back the one that was in front when the program quit,
    # not the one shown last.
    drawing = write_circles(orlix.work / "fronts.dxf")
    for start in range(1, 4):
        orlix.start(drawing)
        assert answers_a_click(orlix, right_dock(orlix)), \
            "start %d shows another palette in front of the properties palette" % start
        orlix.close_window(orlix.main_window)
        assert orlix.wait_exit() == 0


# ---- the title -----------------------------------------------------------------------------------

def test_the_title_marks_a_changed_drawing_until_it_is_saved(orlix):
    drawing = write_circles(orlix.work / "marked.dxf")
    orlix.start(drawing)
    title = orlix.wait_title(r"marked\.dxf")
    assert "*" not in title, "a drawing just opened is marked changed: %r" % title

    orlix.command("line")
    orlix.command("0,0")
    orlix.command("10,10")
    orlix.key("Return")
    orlix.wait_title(r"marked\.dxf\*")

    orlix.command("qsave")
    title = orlix.wait_title(r"marked\.dxf[^*]*$")
    assert "*" not in title, title
    assert saved_entities(drawing).count("LINE") == 1

    # Undoing the line changes the drawing again; a drawing made new is
    # marked once something is drawn in it, and the mark follows the
    # active drawing.
    orlix.command("u")
    orlix.wait_title(r"marked\.dxf\*")
    orlix.command("new")
    title = orlix.wait_title(r"Drawing\d+\.dxf")
    assert "*" not in title, title
    orlix.command("circle")
    orlix.command("0,0")
    orlix.command("2")
    orlix.wait_title(r"Drawing\d+\.dxf\*")
    assert orlix.running()


# ---- Escape at the command line ------------------------------------------------------------------

def test_escape_at_the_command_line_lets_go_of_the_selection_and_its_grips(orlix):
    drawing = write_circles(orlix.work / "picked.dxf")
    orlix.start(drawing)
    (view, _) = orlix.view()
    nothing = settled(orlix, view)
    orlix.click(*leftmost_red(orlix))
    orlix.wait_change(nothing, view, least=10)
    picked = settled(orlix, view)
    assert picked.differs_from(nothing, view) > 0

    # The keyboard at the command line, as a user clicks there to type.
    orlix.click(*orlix.command_line())
    orlix.key("Escape")
    orlix.wait_shot(lambda shot: shot.differs_from(nothing, view) == 0,
                    "the grips to go after Escape at the command line")
    # A second Escape has nothing to let go of and harms nothing.
    orlix.key("Escape")
    again = settled(orlix, view)
    assert again.differs_from(nothing, view) == 0

    # Nothing is selected any more: ERASE asks for objects instead of
    # erasing the circle that was picked.
    orlix.command("erase")
    orlix.key("Escape")
    orlix.wait_idle()
    saved = orlix.save_as("after.dxf")
    assert saved_entities(saved).count("CIRCLE") == 2
    assert orlix.running()


# ---- a drawing open already ----------------------------------------------------------------------

def test_opening_a_drawing_open_already_brings_it_to_the_front(orlix):
    plan = orlix.copy_sample(to=orlix.work / "plan.dxf")
    orlix.start(plan)
    orlix.wait_title(r"plan\.dxf")
    orlix.command("new")
    orlix.wait_title(r"Drawing\d+\.dxf")
    orlix.command("filedia")
    orlix.command("0")
    # The same file by another spelling of its path.
    orlix.command("open")
    orlix.command(str(orlix.work / "." / "plan.dxf"))
    orlix.wait_title(r"plan\.dxf")
    orlix.wait_idle()
    # Two drawings are open, not three: closing this one leaves the new one.
    orlix.command("close")
    orlix.wait_title(r"Drawing\d+\.dxf")
    orlix.command("close")
    orlix.wait_title(r"^Orlix$")
    assert orlix.running()


def test_a_script_opening_a_drawing_open_already_says_so_and_goes_on_in_it(orlix):
    plan = orlix.copy_sample(to=orlix.work / "plan.dxf")
    before = len(saved_entities(plan))
    script = write_script(orlix, "again.scr", [
        "filedia", "0", "open", str(plan), "line", "0,0", "5,5", "", "qsave", "_EXIT"])
    result = orlix.run_batch("-b", script, plan, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    assert "plan.dxf is open already" in out, out
    # The line went into the one document of the drawing and was saved.
    assert len(saved_entities(plan)) == before + 1


# ---- scripts -------------------------------------------------------------------------------------

def test_a_script_goes_on_in_the_drawing_it_opened_and_in_the_one_it_made(orlix):
    first = write_circles(orlix.work / "first.dxf")
    first_before = first.read_bytes()
    other = orlix.work / "other.dxf"
    ezdxf.new("R2000").saveas(str(other))
    made = orlix.work / "made.dxf"
    script = write_script(orlix, "open-new.scr", [
        "filedia", "0",
        "open", str(other),
        "line", "0,0", "10,10", "",
        "qsave",
        "new",
        "circle", "0,0", "5",
        "saveas", str(made)])
    orlix.start(first)
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("script")
    orlix.command(str(script))
    orlix.wait_file(made)
    orlix.wait_title(r"made\.dxf")
    assert saved_entities(other) == ["LINE"]
    assert saved_entities(made) == ["CIRCLE"]
    assert first.read_bytes() == first_before
    assert orlix.running()


# ---- a second start ------------------------------------------------------------------------------

def test_a_second_start_hands_its_drawing_to_the_running_program_and_ends_with_0(orlix):
    plan = orlix.copy_sample(to=orlix.work / "plan.dxf")
    other = orlix.copy_sample(to=orlix.work / "other plan.dxf")
    orlix.start()
    result = orlix.run_batch(plan, timeout=BATCH_BOUND)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    orlix.wait_title(r"\[plan\.dxf")
    # A name relative to where the second start runs.
    result = orlix.run_batch(other.name, timeout=BATCH_BOUND)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    orlix.wait_title(r"\[other plan\.dxf")
    # The first drawing again: brought to the front, not opened twice.
    result = orlix.run_batch(plan, timeout=BATCH_BOUND)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    orlix.wait_title(r"\[plan\.dxf")
    orlix.wait_idle()
    # Three drawings: the one the first start made and the two handed over.
    orlix.command("close")
    orlix.wait_title(r"\[other plan\.dxf")
    orlix.command("close")
    orlix.wait_title(r"\[Drawing1\.dxf")
    assert orlix.running()


def test_starts_at_the_same_moment_with_drawings_make_one_program_that_opens_them_all(orlix):
    names = ["north", "south", "east"]
    drawings = [orlix.copy_sample(to=orlix.work / (name + ".dxf")) for name in names]
    starts = [subprocess.Popen([orlix.program, str(drawing)], cwd=str(orlix.work), env=orlix.env,
                               stdin=subprocess.DEVNULL, stdout=open(orlix.out / ("start-%s.out" % drawing.stem), "wb"),
                               stderr=subprocess.STDOUT)
              for drawing in drawings]
    try:
        # Two hand their drawing over and end with 0; one runs on with all three.
        wait_until(lambda: sum(start.poll() is not None for start in starts) >= 2,
                   "two of the three starts to end", timeout=BATCH_BOUND)
        ended = [start for start in starts if start.poll() is not None]
        assert len(ended) == 2, "more than one start runs on as a program of its own"
        assert all(start.returncode == 0 for start in ended)
        orlix.process = next(start for start in starts if start.poll() is None)
        orlix.main_window = orlix.wait_window(r"Orlix", timeout=START_TIMEOUT)
        # The drawings handed over open as the running program reads them.
        orlix.wait_idle(quiet=1.5)
        closed = []
        for _ in names:
            left = "|".join(name for name in names if name not in closed)
            title = orlix.wait_title(r"\[(%s)\.dxf" % left)
            closed.append(re.search(r"\[(%s)\.dxf" % left, title).group(1))
            orlix.command("close")
            orlix.wait_title(r"^(?!.*\[%s\.dxf)" % closed[-1])
        assert sorted(closed) == sorted(names)
        assert orlix.running()
    finally:
        for start in starts:
            if start.poll() is None and start is not orlix.process:
                start.kill()
                start.wait()


# ---- function keys while a text is edited --------------------------------------------------------

def edit_a_note_in_place(orlix):
    """Starts on a drawing of one text, "NOTE", and opens TEXTEDIT's field
    over it, its caret at the end."""
    drawing = orlix.work / "note.dxf"
    doc = ezdxf.new("R2000")
    doc.header["$ORTHOMODE"] = 0
    doc.modelspace().add_text("NOTE", height=4, dxfattribs={"color": RED, "insert": (-6, -2)})
    doc.set_modelspace_vport(height=30, center=(0, 0))
    doc.saveas(str(drawing))
    orlix.start(drawing)
    pixels = red_pixels(orlix)
    assert len(pixels) > 20, "the text is not on the screen"
    xs = sorted(x for x, _ in pixels)
    ys = sorted(y for _, y in pixels)
    on_text = min(pixels, key=lambda p: (p[0] - xs[len(xs) // 2]) ** 2 + (p[1] - ys[len(ys) // 2]) ** 2)

    orlix.command("textedit")
    orlix.wait_idle()
    view, _ = orlix.view()
    before = settled(orlix, view)
    orlix.click(*on_text)
    # The field opens over the text.
    orlix.wait_change(before, view, least=40)
    orlix.wait_idle()
    orlix.key("End")


def test_function_keys_while_a_text_is_edited_in_place_leave_the_text_and_the_aids_alone(orlix):
    edit_a_note_in_place(orlix)
    orlix.type("X")
    orlix.key("F8", "F7", "F3", "F9")
    orlix.type("Y")
    orlix.key("Return")
    orlix.wait_idle()
    # TEXTEDIT asks for the next text; Enter ends it.
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("edited.dxf")
    result = ezdxf.readfile(str(saved))
    texts = [e.dxf.text for e in result.modelspace().query("TEXT")]
    assert texts == ["NOTEXY"], texts
    assert result.header.get("$ORTHOMODE", 0) == 0, "F8 in the text field switched Ortho on"
    assert orlix.running()


def test_a_shortcut_key_while_a_text_is_edited_in_place_runs_no_command(orlix):
    """Ctrl+N (New) in the field is the field's: no new drawing, now or when
    the edit ends, and the text is saved as typed."""
    edit_a_note_in_place(orlix)
    orlix.type("X")
    orlix.key("ctrl+n")
    orlix.type("Y")
    orlix.key("Return")
    orlix.wait_idle()
    # TEXTEDIT asks for the next text; Enter ends it.
    orlix.key("Return")
    orlix.wait_idle()
    title = orlix.title(orlix.main_window) or ""
    assert "[note.dxf" in title and "Drawing" not in title, "a new drawing came: %s" % title
    saved = orlix.save_as("edited.dxf")
    texts = [e.dxf.text for e in ezdxf.readfile(str(saved)).modelspace().query("TEXT")]
    assert texts == ["NOTEXY"], texts
    title = orlix.title(orlix.main_window) or ""
    assert "[edited.dxf" in title and "Drawing" not in title, "a new drawing came: %s" % title


def test_keys_pressed_while_the_program_starts_leave_it_running_and_answering(orlix):
    """Escape pressed again and again while the program starts, as an
    impatient user does: the key the command line does not take is not handed
    back and forth between the main window and the command line until the
    program's stack runs out. The program runs on and takes a command."""
    orlix.start(wait_for_window=False)
    deadline = time.monotonic() + START_TIMEOUT
    window = None
    while time.monotonic() < deadline and orlix.running():
        orlix.key(*["Escape"] * 20)
        if window is None:
            window = orlix.find_window(r"Orlix")
        elif time.monotonic() - orlix.started_at > 3:
            break
    assert orlix.running(), "orlix ended while keys were pressed during its start"
    orlix.main_window = orlix.wait_window(r"Orlix", timeout=START_TIMEOUT)
    orlix.wait_idle()
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
