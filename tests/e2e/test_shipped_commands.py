"""What the shipped interface calls exists and does what it shows; values a
variable cannot hold are refused and the variable keeps its own; an action
macro cannot take a command's name."""

import re
import struct
import zlib
from pathlib import Path

import ezdxf

# A run that goes wrong must end on its own well within this.
BATCH_BOUND = 90


def write_script(orlix, name, lines):
    path = orlix.work / name
    path.write_text("\n".join(lines) + "\n")
    return path


def batch(orlix, script, *args):
    """Runs the script to its end; returns what it printed. The run must end with 0."""
    result = orlix.run_batch("-b", script, *args, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    return out


def entities(path):
    return [e.dxftype() for e in ezdxf.readfile(path).modelspace()]


def write_png(path, width, height):
    """A grey picture of that size, written without any imaging library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    path.write_bytes(b"\x89PNG\r\n\x1a\n"
                     + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return path


def started(orlix, *args):
    orlix.start(*args)
    orlix.focus(orlix.main_window)


def quit_program(orlix):
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def dark_pixels(shot, rect):
    left, top, right, bottom = rect
    return sum(1 for _, _, colour in shot.region(left, top, right, bottom) if sum(colour) < 360)


# ---- values that must not slip through ------------------------------------------------------

def test_setvar_refuses_a_value_outside_the_variables_type_and_keeps_its_own(orlix):
    before = orlix.work / "before.dxf"
    after = orlix.work / "after.dxf"
    script = write_script(orlix, "setvar.scr", [
        "_SAVEAS", str(before),
        "SETVAR", "OSMODE", "70000",
        "SETVAR", "CMDECHO", "65536",
        "_SAVEAS", str(after), "_EXIT"])
    out = batch(orlix, script)
    assert 'variable setting rejected: "OSMODE" 70000' in out, out
    assert 'variable setting rejected: "CMDECHO" 65536' in out, out
    kept = ezdxf.readfile(before).header.get("$OSMODE")
    assert kept is not None
    assert ezdxf.readfile(after).header.get("$OSMODE") == kept
    # The same value through LISP gets the same words.
    lisp = write_script(orlix, "setvar-lisp.scr", ['(setvar "OSMODE" 70000)', "_EXIT"])
    result = orlix.run_batch("-b", lisp, timeout=BATCH_BOUND)
    assert 'variable setting rejected: "OSMODE" 70000' in result.stdout.decode("utf-8", "replace")


def test_cmdactive_reads_0_from_lisp_at_idle_so_a_waiting_loop_ends(orlix):
    """Typed at the command line with nothing running, CMDACTIVE is 0 and the
    common loop that waits for a command to end ends at once; in a script it
    has only the script's bit (4)."""
    drawing = orlix.copy_sample()
    started(orlix, drawing)
    orlix.command('(setvar "USERI1" (+ 100 (getvar "CMDACTIVE")))')
    orlix.command('(setq turns 0)')
    orlix.command('(while (> (getvar "CMDACTIVE") 0) (setq turns (1+ turns)) (command pause))')
    orlix.command('(setvar "USERI2" (+ 7 turns))')
    before = drawing.stat().st_mtime_ns
    orlix.command("qsave")
    orlix.wait_file(drawing, since=before)
    quit_program(orlix)
    header = ezdxf.readfile(drawing).header
    assert header.get("$USERI1") == 100, "CMDACTIVE read %s at idle" % (header.get("$USERI1") - 100)
    assert header.get("$USERI2") == 7, "the waiting loop ran %s times" % (header.get("$USERI2") - 7)

    script = write_script(orlix, "idle.scr", [
        '(princ (strcat "CMDACTIVE in a script: " (itoa (getvar "CMDACTIVE"))))', "_EXIT"])
    out = batch(orlix, script)
    assert "CMDACTIVE in a script: 4" in out, out


def test_an_action_macro_cannot_take_a_commands_name(orlix):
    drawn = orlix.work / "drawn.dxf"
    script = write_script(orlix, "record.scr", [
        "ACTRECORD", "CIRCLE", "50,50", "5",
        "ACTSTOP", "LINE", "ROUNDONE",
        "LINE", "0,0", "10,10", "",
        "_SAVEAS", str(drawn), "_EXIT"])
    out = batch(orlix, script)
    assert '"LINE" is the name of a command: give the action macro another name.' in out, out
    assert "Action macro ROUNDONE was saved." in out, out
    # LINE still draws a line; it did not play the circle.
    assert sorted(entities(drawn)) == ["CIRCLE", "LINE"], entities(drawn)

    # The next run: LINE is still the command, ROUNDONE the macro.
    again = orlix.work / "again.dxf"
    script = write_script(orlix, "again.scr", [
        "LINE", "0,0", "20,0", "", "ROUNDONE", "_SAVEAS", str(again), "_EXIT"])
    batch(orlix, script)
    assert sorted(entities(again)) == ["CIRCLE", "LINE"], entities(again)
    kept = [p.name for p in orlix.home.rglob("*.am")]
    assert "ROUNDONE.am" in kept and "LINE.am" not in kept, kept


# ---- commands the interface calls -----------------------------------------------------------

def test_an_image_attached_by_its_command_is_saved_with_its_file_and_size(orlix):
    picture = write_png(orlix.work / "site photo.png", 64, 32)
    broken = orlix.work / "notes.png"
    broken.write_text("not a picture\n")
    saved = orlix.work / "with-image.dxf"
    script = write_script(orlix, "image.scr", [
        "-ATTACHIMAGE", str(broken),
        "-ATTACHIMAGE", str(picture), "10,20", "128", "0",
        "_SAVEAS", str(saved), "_EXIT"])
    out = batch(orlix, script)
    assert '"%s" cannot be read as an image.' % broken in out, out
    doc = ezdxf.readfile(saved)
    images = list(doc.modelspace().query("IMAGE"))
    assert len(images) == 1, entities(saved)
    image = images[0]
    assert tuple(image.dxf.insert)[:2] == (10.0, 20.0)
    assert tuple(image.dxf.image_size)[:2] == (64.0, 32.0)
    # 128 units wide: each pixel two units, both ways.
    assert abs(image.dxf.u_pixel[0] - 2.0) < 1e-9 and abs(image.dxf.v_pixel[1] - 2.0) < 1e-9
    definition = doc.entitydb.get(image.dxf.image_def_handle)
    assert definition is not None and definition.dxf.filename == str(picture)


def test_ctrl_alt_t_shows_the_performance_counters(orlix):
    started(orlix, "-perfmon", orlix.copy_sample())
    # With the command line holding the keyboard, as after the start.
    orlix.key("ctrl+alt+t")
    orlix.wait_window(r"^Statistics$")
    orlix.save_screenshot("statistics.png")
    orlix.key("Return")
    orlix.wait_no_window(r"^Statistics$")
    assert orlix.running()
    quit_program(orlix)


def test_the_plot_previews_tool_bar_shows_its_images(orlix):
    started(orlix, orlix.copy_sample())
    orlix.command("preview")
    dialog = orlix.wait_window(r"^Print Preview$")
    orlix.wait_idle()
    left, top, width, _ = orlix.geometry(dialog)
    shot = orlix.grab()
    orlix.save_screenshot("preview.png")
    # The tool bar is the dialog's top row: past its grip, each button's
    # image is drawn in dark strokes on the light bar.
    strip = (left + 14, top + 2, left + min(width, 260), top + 36)
    assert dark_pixels(shot, strip) > 60, "the tool bar shows %d dark pixels" % dark_pixels(shot, strip)
    orlix.key("Escape")
    orlix.wait_no_window(r"^Print Preview$")
    quit_program(orlix)


def test_the_sheet_tabs_menu_opens_the_plot_preview(orlix):
    """Right-click on the Model tab: the menu offers Print Preview... (second
    from the bottom), which opens the plot preview; nothing offers to print."""
    started(orlix, orlix.copy_sample())
    (left, _, _, bottom), _ = orlix.view()
    before = orlix.grab()
    # The tabs lie just below the drawing view, Model first.
    orlix.click(left + 28, bottom + 12, button=3)
    orlix.wait_change(before, (left, max(0, bottom - 300), left + 400, bottom + 40), least=500)
    orlix.key("Up", "Up", "Return")
    orlix.wait_window(r"^Print Preview$")
    orlix.key("Escape")
    orlix.wait_no_window(r"^Print Preview$")
    quit_program(orlix)
