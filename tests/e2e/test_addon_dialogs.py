"""Add-on modules open the program's own dialogs and get back what the user
chose there: a module opens the colour dialog, the user types a colour, the
module sets it on a line and the saved drawing has that colour; a cancel
answers -5001 and a true colour 5100, both leaving the module's colour
alone. The standard dialogs the program has (colours, line weights, files,
options) show themselves and answer what the user left in them. A run
nobody can answer ends the dialog as cancelled instead of waiting. Bitmaps
load from PNG and BMP files, and a missing or broken file is refused with a
message. A module paints an image over a rectangle of the drawing that the
user sees until the module removes it or is unloaded; a bitmap it loaded is
painted there. A module replaces the drawing in the window by a new or a
loaded one; changes not saved are first put to the user as closing does
(Cancel keeps them, No lets them go, Yes saves them), and a batch run's
script answers that question on its next line."""

import struct
import zlib

import ezdxf

from test_addon import module_folder, run_module_script, run_script
from test_addon_documents import answer_of, ask, run_live
from test_addon_files import answer, lisp, show

MODULE = "orlix_dialogs_addon"
PICKER = r"^Select Color$"


def loaded(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines


def in_dialog(orlix, tag, expression, title, *keys, typed=None):
    """Runs a call at the command line, answers the dialog it shows (text
    typed over what the field holds, then the keys) and returns the call's
    answer once the dialog is gone."""
    orlix.command(show(tag, expression))
    window = orlix.wait_window(title)
    orlix.focus(window)
    if typed is not None:
        orlix.key("ctrl+a")
        orlix.type(typed)
    orlix.key(*keys)
    orlix.wait_no_window(title)
    return answer_of(orlix, tag)


def test_a_colour_chosen_in_the_dialog_is_set_on_a_line_and_saved(orlix):
    run_live(orlix, loaded(orlix, ["_LINE", "0,0", "100,40", ""]))
    # The module paints the last line with the colour the user typed.
    said = in_dialog(orlix, "PAINT", "(list (setq c (zg-color 7 0)) (zg-paint (cadr c)))", PICKER,
                     "Return", typed="3")
    assert said == "((1 3) 1)", said
    # Cancelled: -5001, and the module's variable (preset to -1) untouched.
    assert in_dialog(orlix, "CANCEL", "(zg-color 7 0)", PICKER, "Escape") == "(0 -1)"
    # A true colour, where the module offers one, is accepted but has no
    # index to give: the variable stays as it was. By layer gives 256.
    assert in_dialog(orlix, "TRUE", "(zg-color 7 1)", PICKER, "Return", typed="250,0,0") == "(1 -1)"
    assert in_dialog(orlix, "LAYER", "(zg-color 7 1)", PICKER, "Return", typed="ByLayer") == "(1 256)"
    saved = orlix.save_as("painted.dxf")
    lines = [e for e in ezdxf.readfile(saved).modelspace() if e.dxftype() == "LINE"]
    assert [e.dxf.color for e in lines] == [3]


def test_the_standard_dialogs_the_program_has_show_and_answer(orlix):
    run_live(orlix, loaded(orlix, []))
    # Colour indexes (6): the dialog starts on the module's colour.
    assert in_dialog(orlix, "KEEP", "(zg-pick 5)", PICKER, "Return") == "(1 5)"
    assert in_dialog(orlix, "PICK", "(zg-pick 5)", PICKER, "Return", typed="ByBlock") == "(1 0)"
    assert in_dialog(orlix, "NOPICK", "(zg-pick 5)", PICKER, "Escape") == "(-5002 5)"
    # Line weights (12): the weight the dialog starts on comes back.
    assert in_dialog(orlix, "WEIGHT", "(zg-lineweight 50)", r"^Lineweight Settings$", "Return") == "(1 50)"
    # Files (23): the name typed into the file dialog.
    name = orlix.work / "chosen.txt"
    said = in_dialog(orlix, "FILE", '(zg-file 1 "Where to")', r"^Where to$", "Return", typed=str(name))
    assert said == '(1 "%s")' % name, said
    # Options (26), closed without a change.
    assert in_dialog(orlix, "OPTIONS", "(zg-options)", r"^Options$", "Escape") == "-5002"


def test_a_dialog_nobody_can_answer_ends_as_cancelled(orlix):
    out = run_module_script(orlix, MODULE, [show("COLOR", "(zg-color 7 0)"), show("PICK", "(zg-pick 4)")])
    # The colour dialog's cancel is a failure (-5001); the colour index
    # dialog's is a cancel (-5002).
    assert answer(out, "COLOR") == "(0 -1)"
    assert answer(out, "PICK") == "(-5002 4)"
    assert out.count("The dialog cannot be shown without the program's window; it ends as cancelled.") == 2, out


def png(path, width, height, rgb):
    row = b"\x00" + bytes(rgb) * width
    body = zlib.compress(row * height)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", body) + chunk(b"IEND", b""))
    return path


def bmp(path, width, height, rgb):
    stride = (width * 3 + 3) & ~3
    row = bytes(reversed(rgb)) * width + b"\x00" * (stride - width * 3)
    pixels = row * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)
    return path


def test_bitmaps_load_from_png_and_bmp_and_a_missing_or_broken_file_is_refused(orlix):
    good_png = png(orlix.work / "mark.png", 8, 5, (200, 20, 20))
    good_bmp = bmp(orlix.work / "mark.bmp", 7, 3, (20, 200, 20))
    broken = orlix.work / "broken.png"
    broken.write_bytes(b"\x89PNG\r\n\x1a\nnothing of an image follows")
    missing = orlix.work / "missing.bmp"
    out = run_script(orlix, loaded(orlix, [
        show("PNG", "(car (zg-bitmap %s))" % lisp(good_png)),
        show("BMP", "(car (zg-bitmap %s))" % lisp(good_bmp)),
        show("BROKEN", "(zg-bitmap %s)" % lisp(broken)),
        show("MISSING", "(zg-bitmap %s)" % lisp(missing)),
    ]))
    assert answer(out, "PNG") == "1"
    assert answer(out, "BMP") == "1"
    assert answer(out, "BROKEN") == "(0 0)"
    assert answer(out, "MISSING") == "(0 0)"
    assert 'The image "%s" cannot be loaded: ' % broken in out, out[-3000:]
    assert 'The image "%s" cannot be loaded: the file is not there.' % missing in out, out[-3000:]


def reds(shot, rect):
    """How many of every other pixel of the rectangle are pure red."""
    return sum(1 for _, _, colour in shot.region(*rect, step=2) if colour == (255, 0, 0))


def test_an_image_a_module_paints_over_the_drawing_is_seen_until_removed_or_unloaded(orlix):
    run_live(orlix, loaded(orlix, ["_LINE", "0,0", "100,100", "", "_ZOOM", "_E"]))
    orlix.move(1, 1)
    rect, _ = orlix.view()
    orlix.wait_idle(rect=rect)
    assert reds(orlix.grab(), rect) == 0
    number = ask(orlix, "TRACK", "(zg-track 25.0 25.0 75.0 75.0)")
    assert int(number) > 0
    # A square of a quarter of the drawing's extents or so.
    orlix.wait_shot(lambda shot: reds(shot, rect) > 500,
                    "the module's red square")
    assert ask(orlix, "UNTRACK", "(zg-untrack %s)" % number) == "1"
    orlix.wait_shot(lambda shot: reds(shot, rect) == 0,
                    "the red square to go")
    assert ask(orlix, "AGAIN", "(zg-untrack %s)" % number) == "0"
    # Unloaded, the module takes its image with it; the program goes on.
    again = ask(orlix, "RETRACK", "(zg-track 25.0 25.0 75.0 75.0)")
    assert int(again) > int(number)
    orlix.wait_shot(lambda shot: reds(shot, rect) > 500,
                    "the red square again")
    orlix.command('(xunload "%s")' % MODULE)
    orlix.wait_shot(lambda shot: reds(shot, rect) == 0,
                    "the red square to go with the module")
    assert ask(orlix, "ALIVE", "(+ 1 2)") == "3"


def test_a_bitmap_a_module_loads_is_painted_where_its_image_tracker_shows(orlix):
    # A blue picture of 4 by 3 pixels, stretched over the tracker's square.
    blue = png(orlix.work / "blue.png", 4, 3, (0, 0, 255))
    run_live(orlix, loaded(orlix, ["_LINE", "0,0", "100,100", "", "_ZOOM", "_E"]))
    orlix.move(1, 1)
    rect, _ = orlix.view()
    orlix.wait_idle(rect=rect)

    def blues(shot):
        return sum(1 for _, _, colour in shot.region(*rect, step=2) if colour == (0, 0, 255))
    assert blues(orlix.grab()) == 0
    code, handle = ask(orlix, "LOAD", "(zg-bitmap %s)" % lisp(blue)).strip("()").split()
    assert code == "1"
    number = ask(orlix, "TRACK", "(zg-trackbitmap 25.0 25.0 75.0 75.0 %s)" % handle)
    assert int(number) > 0
    orlix.wait_shot(lambda shot: blues(shot) > 500, "the module's bitmap")
    assert ask(orlix, "UNTRACK", "(zg-untrack %s)" % number) == "1"
    orlix.wait_shot(lambda shot: blues(shot) == 0, "the bitmap to go")


def kinds(path):
    return sorted(e.dxftype() for e in ezdxf.readfile(path).modelspace())


# The question put before a changed drawing goes, in a box titled with the
# program's name.
QUESTION = r"^Orlix$"


def test_a_module_replaces_the_drawing_of_the_window_once_the_user_answered_for_its_changes(orlix):
    other = orlix.work / "other.dxf"
    doc = ezdxf.new()
    doc.modelspace().add_circle((5, 5), 3)
    doc.saveas(other)
    run_live(orlix, loaded(orlix, ["_LINE", "0,0", "10,10", ""]))
    # Cancel keeps the drawing and its changes.
    assert in_dialog(orlix, "CANCEL", "(zg-loaddrawing %s 0)" % lisp(other), QUESTION, "Escape") == "0"
    first = orlix.save_as("first.dxf")
    assert kinds(first) == ["LINE"]
    # No lets the changes go; the window takes the other drawing.
    orlix.command("_LINE")
    orlix.command("0,10")
    orlix.command("10,0")
    orlix.command("")
    assert in_dialog(orlix, "LOAD", "(zg-loaddrawing %s 0)" % lisp(other), QUESTION, "alt+n") == "1"
    orlix.wait_title(r"other\.dxf")
    assert kinds(first) == ["LINE"]
    # Work goes on in it; Yes saves it before a new drawing takes its place.
    orlix.command("_LINE")
    orlix.command("20,0")
    orlix.command("30,0")
    orlix.command("")
    assert in_dialog(orlix, "SAVED", '(zg-newdrawing "" "")', QUESTION, "alt+y") == "1"
    assert kinds(other) == ["CIRCLE", "LINE"]
    assert kinds(orlix.save_as("second.dxf")) == []
    # A missing file or template replaces nothing; a new drawing from nothing does.
    assert ask(orlix, "NOFILE", '(zg-loaddrawing "nowhere-at-all.dxf" 0)') == "0"
    assert ask(orlix, "NOTEMPLATE", '(zg-newdrawing "" "nowhere-at-all.dwt")') == "0"
    assert 'Template "nowhere-at-all.dwt" cannot be loaded.' in orlix.output()
    assert ask(orlix, "NEW", '(zg-newdrawing "" "")') == "1"
    third = orlix.save_as("third.dxf")
    assert kinds(third) == []
    # Looking a document up by number tells nothing, as those calls do.
    assert ask(orlix, "NUMBER", "(zg-bynumber 1)") == "(0 0)"

def test_a_batch_runs_script_answers_for_the_changes_a_module_would_replace(orlix):
    other = orlix.work / "other.dxf"
    doc = ezdxf.new()
    doc.modelspace().add_circle((5, 5), 3)
    doc.saveas(other)
    kept, loaded_over = orlix.work / "kept.dxf", orlix.work / "loaded.dxf"
    out = run_module_script(orlix, MODULE, [
        "_LINE", "0,0", "10,10", "",
        # The script's next line answers: C keeps the drawing, N lets it go.
        show("KEEP", "(zg-loaddrawing %s 0)" % lisp(other)), "C",
        "_SAVEAS %s" % kept,
        "_LINE", "0,10", "10,0", "",
        show("LOAD", "(zg-loaddrawing %s 0)" % lisp(other)), "N",
        "_SAVEAS %s" % loaded_over,
    ])
    assert answer(out, "KEEP") == "0" and answer(out, "LOAD") == "1", out[-3000:]
    assert kinds(kept) == ["LINE"]
    assert kinds(loaded_over) == ["CIRCLE"]

