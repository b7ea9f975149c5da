"""The drawing named on the command line is read while the program makes its
windows. What a user sees must not change: a drawing another program wrote
opens whole and is saved as it was read, on every core or held to one; a
damaged one is refused with the same questions and boxes as ever, in the same
order, and nothing is written beside it."""

import ezdxf

from test_large_save import batch_save, make_large, saved_on_every_core_and_on_one, summary

ENTITIES = 3000


def folder_contents(folder):
    return {path.name: path.read_bytes() for path in folder.iterdir() if path.is_file()}


def cut_short(orlix, part):
    """An ezdxf drawing cut off after that part of its bytes, inside its
    entities: the reader says where, and recovery is offered. Returns the
    damaged file and the whole drawing's bytes."""
    whole = orlix.work / "whole.dxf"
    make_large(whole, ENTITIES)
    data = whole.read_bytes()
    whole.unlink()
    damaged = orlix.work / "damaged.dxf"
    damaged.write_bytes(data[:int(len(data) * part)])
    return damaged, data


def test_a_drawing_given_at_start_is_shown_and_saved_as_another_program_wrote_it(orlix):
    drawing = orlix.work / "given.dxf"
    make_large(drawing, ENTITIES)
    before = drawing.read_bytes()
    saved_on_every_core_and_on_one(orlix, drawing, ENTITIES)

    # On screen: the title names it and the view shows it.
    orlix.start(drawing)
    orlix.wait_title(r"given\.dxf")
    (left, top, right, bottom), background = orlix.view()
    drawn = sum(1 for _, _, colour in orlix.grab().region(left, top, right, bottom, step=3)
                if colour != background)
    assert drawn > 500, "the view shows nothing of the drawing given at start"
    orlix.focus(orlix.main_window)
    saved = orlix.save_as("given-again.dxf")
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    assert summary(saved) == summary(drawing)
    assert drawing.read_bytes() == before


def test_a_damaged_drawing_given_at_start_is_refused_as_ever_and_nothing_is_written(orlix):
    damaged, _ = cut_short(orlix, 2 / 3)
    before = folder_contents(orlix.work)

    orlix.start(damaged, wait_for_window=False)
    question = orlix.wait_window(r"^Open Drawing$")
    orlix.focus(question)
    orlix.key("alt+n")
    orlix.wait_gone(question)
    refusal = orlix.wait_window(r"^Open Drawing$")
    orlix.focus(refusal)
    orlix.key("Return")
    orlix.wait_gone(refusal)
    orlix.main_window = orlix.wait_window(r"Orlix")
    # A new drawing to work in stands in for it.
    orlix.wait_title(r"Drawing1\.dxf")
    orlix.close_window(orlix.main_window)
    orlix.wait_exit()
    assert folder_contents(orlix.work) == before, "something was written beside the damaged drawing"


def test_a_damaged_drawing_in_a_batch_run_is_told_and_its_script_not_run(orlix):
    damaged, data = cut_short(orlix, 1 / 2)
    copy = orlix.work / "copy.dxf"
    script = orlix.work / ("save-%s.scr" % copy.stem)
    script.write_text("_SAVEAS\n%s\n_EXIT\n" % copy)
    before = folder_contents(orlix.work)
    result = orlix.run_batch("-b", script, damaged, timeout=180,
                             env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode != 0, out
    assert "did not open" in out, out
    assert "line " in out, out
    assert folder_contents(orlix.work) == before, "the batch run wrote beside the damaged drawing"
    assert not copy.exists()
    # The same file whole opens in the same way and saves.
    whole = orlix.work / "whole.dxf"
    whole.write_bytes(data)
    batch_save(orlix, whole, copy)
    assert len(list(ezdxf.readfile(str(copy)).modelspace())) == ENTITIES
