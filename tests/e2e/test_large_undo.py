"""A step on every entity of a large drawing is taken back whole by U and
done again whole by REDO: the drawing saved after U is the one saved before
the step, byte for byte past its header, and the one saved after REDO is the
one saved after the step."""

# CTest COST 170

from test_large_save import after_header, make_large, summary

# Several times the counts from which the step's undo records are compared
# ahead on threads and its changes worked out on threads (4096 each), and
# many of the save's pieces (2048 entities each).
ENTITIES = 12000


def save_as(orlix, name):
    """Saves under a name in the work folder (the file dialog is off);
    returns the path once the file is there."""
    path = orlix.work / name
    orlix.command("_SAVEAS")
    orlix.command(str(path))
    orlix.wait_file(path)
    orlix.wait_idle()
    return path


def line_starts(model):
    return [entity[2] for entity in model if entity[0] == "LINE"]


def open_large(orlix):
    """Opens an ezdxf drawing of many entities and saves it as it is; the
    drawing and the save."""
    drawing = orlix.work / "large.dxf"
    make_large(drawing, ENTITIES)
    orlix.start(drawing)
    orlix.wait_title(r"large\.dxf")
    # Set before anything is recorded, so that U has only the step to take back.
    orlix.command("filedia")
    orlix.command("0")
    return drawing, save_as(orlix, "before.dxf")


def move_all_and_save(orlix, shift=(10, 10), name="moved.dxf"):
    """MOVE of ALL by shift, as a user types it; the save after it."""
    orlix.command("_MOVE")
    orlix.command("_ALL")
    orlix.command("")
    orlix.command("0,0")
    orlix.command("%g,%g" % tuple(shift))
    orlix.wait_idle()
    return save_as(orlix, name)


def open_and_move_everything(orlix):
    """Opens an ezdxf drawing of many entities, saves it as it is, moves
    every entity by 10,10 and saves again; the drawing and the two saves."""
    drawing, before = open_large(orlix)
    moved = move_all_and_save(orlix)
    assert after_header(moved) != after_header(before), "MOVE changed nothing"
    original_lines = line_starts(summary(drawing)[0])
    assert len(original_lines) == (ENTITIES + 6) // 7
    moved_lines = line_starts(summary(moved)[0])
    assert len(moved_lines) == len(original_lines)
    assert all(abs(mx - x - 10) < 1e-6 and abs(my - y - 10) < 1e-6 and mz == z
               for (mx, my, mz), (x, y, z) in zip(moved_lines, original_lines)), "a line did not move by 10,10"
    return drawing, before, moved


def undo_redo_undo_and_save(orlix):
    """The step taken back, done again and taken back once more; the save
    after that."""
    orlix.command("_U")
    orlix.command("_REDO")
    orlix.command("_U")
    orlix.wait_idle()
    return save_as(orlix, "undone.dxf")


def undo_redo_and_save(orlix):
    """The step taken back and done again; the save after that."""
    orlix.command("_U")
    orlix.command("_REDO")
    orlix.wait_idle()
    return save_as(orlix, "redone.dxf")


def close(orlix):
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_a_move_of_every_entity_of_a_large_drawing_is_undone_whole(orlix):
    drawing, before, _ = open_and_move_everything(orlix)
    undone = undo_redo_undo_and_save(orlix)
    assert after_header(undone) == after_header(before), "U did not bring back the drawing as it was"
    # Another reader finds every entity of the ezdxf drawing as it was.
    assert summary(undone) == summary(drawing)
    close(orlix)


def test_a_move_of_every_entity_of_a_large_drawing_is_redone_whole(orlix):
    _, _, moved = open_and_move_everything(orlix)
    redone = undo_redo_and_save(orlix)
    assert after_header(redone) == after_header(moved), "REDO did not do the step again as it was"
    close(orlix)
