"""What a new user tries first works as a user of a CAD program expects: a
circle clicked and then Del or MOVE is the circle worked on; the short names
L, C, PL, ... draw (and a user's own alias file is read and kept through an
upgrade); PLINE shows each segment as it is placed, takes the last one back
with Undo and keeps what was placed on Escape; UNDO marks, goes back,
groups, turns undo off or to one step back; angles, a polar point's too,
are typed in the drawing's angle units; OOPS brings back what
ERASE took; an in-place text edit shows at once. Drawings are written by
ezdxf and what was saved is read back with it."""

import re

import ezdxf

from test_first_minutes import leftmost_red, red_pixels, write_circles

BATCH_BOUND = 90
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}
RED = 1


def model(path):
    return list(ezdxf.readfile(str(path)).modelspace())


def kinds(path):
    return sorted(e.dxftype() for e in model(path))


def centres(path):
    return sorted((round(e.dxf.center.x, 6), round(e.dxf.center.y, 6)) for e in model(path)
                  if e.dxftype() == "CIRCLE")


def batch(orlix, name, lines, drawing=None):
    """Runs the lines as a script without a screen; returns what it printed."""
    script = orlix.work / ("%s.scr" % name)
    # Saved at the end, so that the run ends without a question.
    end = ["_SAVEAS", str(orlix.work / ("%s-end.dxf" % name)), "_EXIT"]
    script.write_text("\n".join(lines + end) + "\n")
    args = ["-b", script] + ([drawing] if drawing else [])
    result = orlix.run_batch(*args, timeout=BATCH_BOUND, env=UNATTENDED)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "Unrecognized command" not in out, out
    return out


def red_layer_drawing(path, texts=()):
    """An empty drawing whose layer 0 is red, in a view of -5..25 by about
    -5..15; the texts are (content, insert, height)."""
    doc = ezdxf.new("R2000")
    doc.layers.get("0").color = RED
    for content, insert, height in texts:
        doc.modelspace().add_text(content, dxfattribs={"insert": insert, "height": height})
    doc.set_modelspace_vport(height=30, center=(10, 5))
    doc.saveas(str(path))
    return path


# ---- pick-first selection ---------------------------------------------------------------------------

def test_a_clicked_circle_is_what_del_erases_and_move_moves(orlix):
    drawing = write_circles(orlix.work / "circle.dxf", radii=(5,))
    orlix.start(drawing)
    orlix.wait_title(r"circle\.dxf")

    # Clicked, then MOVE: the base and second point follow at once.
    orlix.click(*leftmost_red(orlix))
    orlix.wait_idle()
    orlix.focus(orlix.main_window)
    for line in ["MOVE", "0,0", "10,0"]:
        orlix.command(line)
    orlix.wait_idle()
    moved = orlix.save_as("moved.dxf")
    assert centres(moved) == [(10.0, 0.0)], "MOVE did not move the clicked circle: %s" % centres(moved)

    # Clicked, then Del: gone.
    orlix.click(*leftmost_red(orlix))
    orlix.wait_idle()
    orlix.key("Delete")
    orlix.wait_idle()
    erased = orlix.save_as("erased.dxf")
    assert kinds(erased) == [], "Del left %s" % kinds(erased)


def test_move_takes_the_pick_first_set_only_while_pickfirst_is_on(orlix):
    drawing = write_circles(orlix.work / "circle.dxf", radii=(5,))
    saved = orlix.work / "moved.dxf"
    # On: MOVE goes straight to its base point. Off: it asks for its objects.
    batch(orlix, "pickfirst", ["PICKFIRST", "1", "_PSELECT", "_ALL", "", "_MOVE", "0,0", "0,7",
                               "PICKFIRST", "0", "_PSELECT", "_ALL", "", "_MOVE", "_ALL", "", "0,0", "0,3",
                               "PICKFIRST", "1", "_SAVEAS", str(saved)], drawing)
    assert centres(saved) == [(0.0, 10.0)], centres(saved)


# ---- command aliases --------------------------------------------------------------------------------

def data_folder(orlix):
    folders = sorted((orlix.home / ".local/share/Orlix").glob("[0-9]*"))
    assert folders, "the first start made no per-user data folder"
    return folders[-1]


def alias_folder(orlix):
    shipped = sorted(data_folder(orlix).glob("Alias/**/aliases.xml"))
    assert shipped, "no alias file in %s" % data_folder(orlix)
    return shipped[0].parent


def draw_with(orlix, lines, name):
    orlix.start()
    for line in lines:
        orlix.command(line)
    orlix.wait_idle()
    saved = orlix.save_as(name)
    orlix.close_window(orlix.main_window)
    # Not saved again: the drawing was saved under its name.
    assert orlix.wait_exit() == 0
    return saved


def test_short_names_draw_and_a_users_own_alias_file_is_read_and_kept_through_an_upgrade(orlix):
    first = draw_with(orlix, ["L", "0,0", "10,0", "", "c", "20,0", "3", "PL", "0,5", "5,5", "5,10", ""],
                      "short.dxf")
    assert kinds(first) == ["CIRCLE", "LINE", "LWPOLYLINE"], kinds(first)

    # The user's own file: read after the shipped one, it also replaces a name.
    folder = alias_folder(orlix)
    (folder / "mine.xml").write_text('<?xml version="1.0"?>\n<aliases>\n'
                                     '    <record alias="qq" command="circle"/>\n'
                                     '    <record alias="C" command="LINE"/>\n</aliases>\n')
    own = draw_with(orlix, ["QQ", "5,5", "2", "C", "0,0", "3,3", ""], "own.dxf")
    assert kinds(own) == ["CIRCLE", "LINE"], kinds(own)

    # The data becomes an older version's: the next start moves it on.
    version = data_folder(orlix)
    version.rename(version.with_name("0.0.1"))
    upgraded = draw_with(orlix, ["QQ", "5,5", "2", "L", "0,0", "1,1", ""], "upgraded.dxf")
    assert data_folder(orlix).name == version.name
    assert (alias_folder(orlix) / "mine.xml").is_file(), "the user's alias file was left behind"
    assert kinds(upgraded) == ["CIRCLE", "LINE"], kinds(upgraded)


# ---- PLINE ------------------------------------------------------------------------------------------

def test_pline_shows_each_segment_undoes_the_last_and_keeps_them_on_escape(orlix):
    drawing = red_layer_drawing(orlix.work / "empty.dxf")
    orlix.start(drawing)
    orlix.wait_title(r"empty\.dxf")
    orlix.focus(orlix.main_window)
    # The pointer in the view's bottom left corner, below and beside the
    # segments: the rubber band from the last point to it covers none of them.
    (left, _, _, bottom), _ = orlix.view()
    orlix.move(left + 5, bottom - 5)
    assert len(red_pixels(orlix)) == 0
    orlix.command("PLINE")
    orlix.command("0,0")
    orlix.command("4,0")
    # The segment is drawn while PLINE waits for the next point.
    orlix.wait_for(lambda: len(red_pixels(orlix)) > 50, "the first segment to show")
    one = len(red_pixels(orlix))
    orlix.command("4,3")
    orlix.wait_for(lambda: len(red_pixels(orlix)) > one + 20, "the second segment to show")
    orlix.command("0,3")
    orlix.wait_idle()
    three = len(red_pixels(orlix))
    orlix.command("U")
    orlix.wait_for(lambda: len(red_pixels(orlix)) < three - 20, "Undo to take the last segment away")
    orlix.key("Escape")
    orlix.wait_idle()
    saved = orlix.save_as("pline.dxf")
    lines = [e for e in model(saved) if e.dxftype() == "LWPOLYLINE"]
    assert len(lines) == 1, kinds(saved)
    assert [tuple(round(v, 6) for v in p[:2]) for p in lines[0].get_points()] == [(0, 0), (4, 0), (4, 3)]


# ---- UNDO -------------------------------------------------------------------------------------------

def test_undo_marks_goes_back_groups_and_says_when_everything_is_undone(orlix):
    drawing = write_circles(orlix.work / "one.dxf", radii=(5,))
    marked = orlix.work / "marked.dxf"
    grouped = orlix.work / "grouped.dxf"
    counted = orlix.work / "counted.dxf"
    out = batch(orlix, "undo", [
        "_UNDO", "_M", "_CIRCLE", "0,0", "1", "_CIRCLE", "9,9", "1", "_UNDO", "_B",
        "_SAVEAS", str(marked),
        "_UNDO", "_BE", "_CIRCLE", "0,0", "2", "_CIRCLE", "9,9", "2", "_UNDO", "_E", "_CIRCLE", "4,4", "2",
        "_UNDO", "2", "_SAVEAS", str(grouped),
        "_CIRCLE", "1,1", "1", "_UNDO", "1", "_SAVEAS", str(counted),
        "_UNDO", "100"], drawing)
    assert centres(marked) == [(0.0, 0.0)], "UNDO Back left %s" % centres(marked)
    assert "Mark encountered" in out, out
    # The group of two circles went with one step, the circle after it with the other.
    assert centres(grouped) == [(0.0, 0.0)], "UNDO 2 after BEgin/End left %s" % centres(grouped)
    assert centres(counted) == [(0.0, 0.0)], centres(counted)
    assert "Everything has been undone" in out, out


def test_undo_back_without_a_mark_asks_before_it_undoes_everything(orlix):
    drawing = write_circles(orlix.work / "one.dxf", radii=(5,))
    kept = orlix.work / "kept.dxf"
    out = batch(orlix, "back", ["_CIRCLE", "3,3", "1", "_UNDO", "_B", "_N", "_SAVEAS", str(kept),
                                "_UNDO", "_B", "_Y"], drawing)
    assert "This will undo everything." in out, out
    assert centres(kept) == [(0.0, 0.0), (3.0, 3.0)], centres(kept)
    assert "Everything has been undone" in out, out


def test_undo_control_none_keeps_what_was_drawn_and_one_allows_one_step_back(orlix):
    drawing = write_circles(orlix.work / "one.dxf", radii=(5,))
    off = orlix.work / "off.dxf"
    one = orlix.work / "one-step.dxf"
    again = orlix.work / "again.dxf"
    out = batch(orlix, "control", [
        "_UNDO", "_C", "_N", "_CIRCLE", "3,3", "1", "_U", "_SAVEAS", str(off), "UNDOCTL",
        "_UNDO", "_C", "_O", "_CIRCLE", "6,6", "1", "_CIRCLE", "9,9", "1", "_U", "_U", "_SAVEAS", str(one),
        "UNDOCTL", "_UNDO", "_A", "_OFF", "UNDOCTL",
        "_UNDO", "_C", "_A", "_CIRCLE", "7,7", "1", "_CIRCLE", "8,8", "1", "_UNDO", "2", "_SAVEAS", str(again)],
        drawing)
    # Off: the circle stays, and U says why.
    assert centres(off) == [(0.0, 0.0), (3.0, 3.0)], centres(off)
    assert "Undo is turned off" in out, out
    # One step back: the second U finds nothing more.
    assert centres(one) == [(0.0, 0.0), (3.0, 3.0), (6.0, 6.0)], centres(one)
    assert "Everything has been undone" in out.split("one-step")[0], out
    # UNDOCTL: off with Auto and the zoom grouping (20), one step (23), then Auto off (19).
    shown = re.findall(r"UNDOCTL\D*?(\d+)", out)
    assert shown[-3:] == ["20", "23", "19"], out
    # All: as many steps back as asked.
    assert centres(again) == [(0.0, 0.0), (3.0, 3.0), (6.0, 6.0)], centres(again)


def test_a_polar_points_angle_is_read_in_angle_units_from_angbase_in_angdir(orlix):
    saved = orlix.work / "polar.dxf"
    batch(orlix, "polar", [
        "AUNITS", "3", "_LINE", "0,0", "@10<1.5708", "",
        "AUNITS", "2", "_LINE", "0,0", "@10<50", "",
        "AUNITS", "0", "ANGBASE", "90", "ANGDIR", "1", "_LINE", "0,0", "@10<90", "",
        "ANGDIR", "0", "_LINE", "0,0", "@10<90", "",
        "ANGBASE", "0", "_SAVEAS", str(saved)])
    ends = sorted((round(e.dxf.end.x, 3), round(e.dxf.end.y, 3)) for e in model(saved) if e.dxftype() == "LINE")
    half = round(10 / 2 ** 0.5, 3)
    # 1.5708 radians; 50 grads; 90 clockwise from north; 90 counter-clockwise from north.
    assert ends == sorted([(0.0, 10.0), (half, half), (10.0, 0.0), (-10.0, 0.0)]), ends


# ---- angles in the drawing's units ------------------------------------------------------------------

def test_angles_are_typed_in_the_drawings_angle_units(orlix):
    saved = orlix.work / "angles.dxf"
    out = batch(orlix, "angles", [
        "AUNITS", "3", "_TEXT", "0,0", "1", "1.5708", "radians",
        "AUNITS", "2", "_TEXT", "0,5", "1", "50", "grads",
        "AUNITS", "1", "_TEXT", "0,10", "1", "30d30'", "dms",
        "AUNITS", "4", "_TEXT", "0,15", "1", "N45dE", "bearing",
        "AUNITS", "0", "ANGBASE", "90", "(princ (getvar \"ANGBASE\"))",
        "ANGBASE", "0", "_SAVEAS", str(saved)])
    rotations = {e.dxf.text: round(e.dxf.rotation, 3) for e in model(saved) if e.dxftype() == "TEXT"}
    assert rotations == {"radians": 90.0, "grads": 45.0, "dms": 30.5, "bearing": 45.0}, rotations
    # SETVAR takes degrees here; LISP reads radians.
    assert re.search(r"\b1\.570[78]", out), out


# ---- OOPS -------------------------------------------------------------------------------------------

def test_oops_brings_back_what_the_last_erase_took(orlix):
    drawing = write_circles(orlix.work / "two.dxf", radii=(3, 5))
    back = orlix.work / "back.dxf"
    out = batch(orlix, "oops", ["_ERASE", "_ALL", "", "_CIRCLE", "20,20", "1", "_OOPS", "_SAVEAS", str(back),
                                "_OOPS"], drawing)
    assert centres(back) == [(0.0, 0.0), (0.0, 0.0), (20.0, 20.0)], centres(back)
    assert "Nothing to restore." in out.split("_OOPS")[-1], out


# ---- in-place text edit -----------------------------------------------------------------------------

def test_an_in_place_text_edit_shows_the_new_text_when_the_editor_closes(orlix):
    drawing = red_layer_drawing(orlix.work / "note.dxf", texts=[("II", (0, 0), 4)])
    orlix.start(drawing)
    orlix.wait_title(r"note\.dxf")
    before = red_pixels(orlix)
    assert len(before) > 20, "the text does not show"
    right = max(x for x, _ in before)
    orlix.focus(orlix.main_window)
    orlix.command("TEXTEDIT")
    orlix.click(*before[len(before) // 2])
    orlix.wait_idle()
    orlix.key("ctrl+a")
    orlix.type("WWWWWW")
    orlix.key("Return")
    # TEXTEDIT goes on asking for the next text; the view shows the new one.
    orlix.wait_for(lambda: max((x for x, _ in red_pixels(orlix)), default=0) > right + 40,
                   "the edited text to show while TEXTEDIT goes on")
    orlix.key("Escape")
    orlix.wait_idle()
    saved = orlix.save_as("edited.dxf")
    assert [e.dxf.text for e in model(saved) if e.dxftype() == "TEXT"] == ["WWWWWW"]


def test_a_text_edited_after_a_double_click_shows_only_its_new_content(orlix):
    drawing = red_layer_drawing(orlix.work / "wide.dxf", texts=[("WWWWWW", (0, 0), 4)])
    orlix.start(drawing)
    orlix.wait_title(r"wide\.dxf")
    before = red_pixels(orlix)
    assert len(before) > 20, "the text does not show"
    right = max(x for x, _ in before)
    left = min(x for x, _ in before)
    orlix.focus(orlix.main_window)
    # A double click on the text opens the editor over it.
    orlix.double_click(*before[len(before) // 2])
    orlix.wait_idle()
    orlix.key("ctrl+a")
    orlix.type("II")
    orlix.key("Return")
    # Without Escape: the wide old text is gone from the view, the narrow
    # new one shows where it began.
    orlix.wait_for(lambda: 0 < max((x for x, _ in red_pixels(orlix)), default=0) < left + (right - left) // 2,
                   "the old text to leave the view once the edit ended")
    orlix.key("Escape")
    orlix.wait_idle()
    saved = orlix.save_as("edited.dxf")
    assert [e.dxf.text for e in model(saved) if e.dxftype() == "TEXT"] == ["II"]
