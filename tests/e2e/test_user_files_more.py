"""What a user's files hold never misleads or erases, continued: a batch run
ends on a signal as a quit, waits on no box and names a script it cannot
find; what the program writes back of a customization file keeps what the
user added; an empty profile is reported and kept; a drawing's entities are
saved with their groups in the writer's order; and a lock left by a crash
does not keep the drawing from its owner."""

import os
import signal
import time
from pathlib import Path

import ezdxf
import pytest

from test_keys_menus import close_with_ok, new_command, open_customize
from test_user_files import data_folder, first_start, quit_program, stderr_text

# A batch run must end on its own well within this.
BATCH_BOUND = 90


def script(orlix, name, lines):
    path = orlix.work / name
    path.write_text("\n".join(lines) + "\n")
    return path


def fixture(orlix, name, folder="dxf-broken"):
    target = orlix.work / name
    target.write_bytes((orlix.source_dir / "tests" / "data" / folder / name).read_bytes())
    return target


def recovery_copies(orlix):
    return sorted(str(path) for path in orlix.out.rglob("*_recover_*"))


# ---- batch runs ---------------------------------------------------------------------------


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["SIGTERM", "SIGINT", "SIGHUP"])
def test_a_signal_after_a_batch_script_ends_the_run_as_a_quit(orlix, number):
    """After any batch script a termination request took the crash path: a
    recovery copy beside the drawing and the crash report's question. Now
    it ends the run as a quit nobody answers: exit 0, the changes named as
    not saved, no recovery copy, the drawing as it was."""
    drawing = orlix.copy_sample(to=orlix.work / "plan.dxf")
    before = drawing.read_bytes()
    # Draws a line and leaves the program running.
    batch = script(orlix, "draw.scr", ["_LINE", "0,0", "40,30", "", "_REGEN"])
    orlix.start("-b", batch, drawing)
    # The command window's lines come on standard output in a batch run.
    orlix.wait_for(lambda: ": _REGEN" in orlix.output(), "the script to reach its last line")
    orlix.wait_idle()
    orlix.process.send_signal(number)
    assert orlix.wait_exit(timeout=BATCH_BOUND) == 0, stderr_text(orlix)
    err = stderr_text(orlix)
    assert "Nobody answered: the changes to plan.dxf were not saved." in err, err
    assert "recovered to" not in err and "crash report" not in err, err
    assert recovery_copies(orlix) == []
    assert drawing.read_bytes() == before


def test_a_batch_run_with_a_screen_waits_on_no_box_for_a_damaged_drawing(orlix):
    """With a screen, a batch run on a drawing that needs recovery waited on
    a message box for ever. Now nothing waits: the refusal goes to standard
    error, the script is not run, and the run fails; with the recover
    switch the same run goes on and saves."""
    drawing = fixture(orlix, "needs_recovery.dxf")
    before = drawing.read_bytes()
    copy = orlix.work / "copy.dxf"
    save = script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"])
    result = orlix.run_batch("-b", save, drawing, timeout=BATCH_BOUND)
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode != 0, err
    assert "needs_recovery.dxf" in err, err
    assert not copy.exists()
    assert drawing.read_bytes() == before
    result = orlix.run_batch("-b", save, "-recover", drawing, timeout=BATCH_BOUND)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    assert sorted(e.dxftype() for e in ezdxf.readfile(str(copy)).modelspace()) == [
        "CIRCLE", "INSERT", "LINE", "LINE", "LWPOLYLINE"]


def test_a_batch_script_that_does_not_exist_is_named_on_stderr(orlix):
    """A batch run whose script is not there failed with no word (with a
    screen, a box waited). Now standard error names it and the run fails."""
    missing = orlix.work / "nowhere" / "missing.scr"
    result = orlix.run_batch("-b", missing, timeout=BATCH_BOUND)
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode != 0, err
    assert "Cannot find script %s" % missing in err, err


# ---- files the program writes back ---------------------------------------------------------


def test_a_customization_file_changed_in_the_program_keeps_what_the_user_added(orlix):
    """The main customization file written after a change in Customize lost
    the comments, elements and attributes the user had put in it. Now they
    stay where they stood, and the change is in the file too."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    note = "    <!-- my own note: keep this -->\n"
    element = '    <my_notes owner="me">kept</my_notes>\n'
    assert "<ui>\n" in text and '<group name="' in text
    text = text.replace("<ui>\n", "<ui>\n" + note + element, 1)
    text = text.replace('<group name="', '<group mine="yes" name="', 1)
    ui.write_text(text)
    orlix.start()
    open_customize(orlix)
    # From the tree to New Command: a command of its own, no key given.
    orlix.key("Tab")
    new_command(orlix, "Kept Note", "^C^C_LINE")
    close_with_ok(orlix, 1)
    quit_program(orlix)
    after = ui.read_text()
    assert "Kept Note" in after, "the new command was not written"
    assert "<ui>\n" + note + element in after, after[:600]
    group_tag = after.split("<group ", 1)[1].split(">", 1)[0]
    assert ' mine="yes"' in " " + group_tag, group_tag


def test_an_empty_profile_is_reported_and_kept_before_it_is_written(orlix):
    """A zero-byte profile was written over with the defaults without a
    word. Now standard error says the file was empty and where a copy of it
    is kept; the copy is beside it, and the profile is written again."""
    profiles = first_start(orlix) / "Profiles"
    profile = next(profiles.glob("*/profile.xml"))
    profile.write_bytes(b"")
    orlix.start()
    quit_program(orlix)
    err = stderr_text(orlix)
    copy = Path(str(profile) + ".unreadable")
    assert 'The settings file "%s" is empty' % profile in err, err
    assert 'A copy of it is kept as "%s"' % copy in err, err
    assert copy.exists() and copy.read_bytes() == b""
    assert profile.stat().st_size > 0, "the profile was not written again"


# ---- drawings -----------------------------------------------------------------------------


def sections_of(path):
    """Each entity of the model space as (type, its groups' codes section by
    section), in file order; a point's Y and Z go with its X."""
    lines = Path(path).read_text().split("\n")
    pairs = [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    start = pairs.index((2, "ENTITIES"))
    result, current = [], None
    for code, value in pairs[start + 1:]:
        if code == 0:
            if value == "ENDSEC":
                break
            current = (value, [])
            result.append(current)
        elif code == 100:
            current[1].append([value])
        # 38 and 39 (elevation, thickness) are values of their own.
        elif current[1] and not (20 <= code <= 37 or 220 <= code <= 239):
            current[1][-1].append(code)
    return result


def attributes_of(drawing):
    """What ezdxf reads of each entity (and a reference's attributes), without
    handles and owners."""
    def plain(entity):
        facts = entity.dxf.all_existing_dxf_attribs()
        facts.pop("handle", None)
        facts.pop("owner", None)
        return entity.dxftype(), facts
    result = []
    for entity in ezdxf.readfile(str(drawing)).modelspace():
        result.append(plain(entity))
        if entity.dxftype() == "INSERT":
            result.extend(plain(attrib) for attrib in entity.attribs)
    return result


def test_entity_groups_read_out_of_order_are_saved_in_the_writers_order(orlix):
    """A drawing whose entities give their groups out of the usual order was
    saved in that order. Now each entity is written in the order the writer
    gives the same entity read in order, and in the order of one it made
    itself; ezdxf reads the copy with the same entities as the original."""
    shuffled = fixture(orlix, "groups_out_of_order.dxf")
    ordered = fixture(orlix, "groups_in_order.dxf")
    copies = {}
    for drawing in (shuffled, ordered):
        copy = orlix.work / ("copy-" + drawing.name)
        save = script(orlix, "save-%s.scr" % drawing.stem, [
            "_LINE", "7,7", "9,9", "", "_CIRCLE", "3,3", "1", "_SAVEAS", str(copy), "_EXIT"])
        result = orlix.run_batch("-b", save, drawing, timeout=BATCH_BOUND)
        assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
        copies[drawing.name] = copy
    out_of_order = sections_of(copies[shuffled.name])
    in_order = sections_of(copies[ordered.name])
    assert [kind for kind, _ in out_of_order] == ["LINE", "CIRCLE", "TEXT", "LWPOLYLINE", "INSERT", "ATTRIB",
                                                  "SEQEND", "LINE", "CIRCLE"], out_of_order
    assert out_of_order == in_order
    # The line and the circle the program drew are written alike.
    made = {kind: sections for kind, sections in out_of_order[-2:]}
    for kind, sections in out_of_order[:2]:
        strip = [[code for code in section if code not in (6, 62)] for section in sections]
        assert strip == made[kind], (kind, sections, made[kind])
    assert attributes_of(copies[shuffled.name])[:6] == attributes_of(shuffled)
    assert attributes_of(shuffled) == attributes_of(ordered)


# ---- locks --------------------------------------------------------------------------------


def lock_of(drawing):
    return Path(str(drawing) + ".lock")


def test_a_lock_left_by_a_crash_neither_blocks_nor_warns_and_goes_with_the_owner(orlix):
    """A drawing's lock left by a program that ended without closing it:
    opening the drawing again must not say it is open elsewhere, and closing
    it removes the lock. So too for a lock cut short before it named its
    program, and one naming a program number now reused by a later run."""
    drawing = orlix.copy_sample(to=orlix.work / "plan.dxf")
    orlix.start(drawing)
    orlix.wait_for(lambda: lock_of(drawing).exists(), "the open drawing's lock")
    orlix.process.send_signal(signal.SIGKILL)
    orlix.process.wait()
    assert lock_of(drawing).exists(), "the ended program's lock is gone already"

    hour_ago = time.time() - 3600
    for case in ("left by the crash", "cut short", "naming this run's number"):
        if case == "cut short":
            lock_of(drawing).write_bytes(b"")
            os.utime(lock_of(drawing), (hour_ago, hour_ago))
        orlix.start(wait_for_window=False)
        if case == "naming this run's number":
            # What a restart that hands out the crashed run's number leaves.
            lock_of(drawing).write_text("%d\norlix\n%s\n" % (orlix.process.pid, os.uname().nodename))
            os.utime(lock_of(drawing), (hour_ago, hour_ago))
        orlix.main_window = orlix.wait_window(r"Orlix")
        orlix.wait_idle()
        orlix.focus(orlix.main_window)
        # One line at a time, each once the program rests.
        for line in ("FILEDIA 0", "_OPEN", str(drawing)):
            orlix.command(line)
            orlix.wait_idle()
        orlix.wait_window(r"plan\.dxf")
        orlix.wait_idle()
        assert "for editing in another session" not in orlix.output() + stderr_text(orlix), case
        quit_program(orlix)
        assert not lock_of(drawing).exists(), "%s: the owner's quit left the lock" % case
