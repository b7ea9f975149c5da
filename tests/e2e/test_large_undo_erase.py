"""Half of a large drawing erased is brought back whole by U and erased again
whole by REDO: the drawing saved after U is the one saved before the ERASE,
byte for byte past its header, and the one saved after REDO is the one saved
after the ERASE."""

# CTest COST 155

from test_large_save import after_header, summary
from test_large_undo import close, open_large, save_as, undo_redo_and_save, undo_redo_undo_and_save


def open_and_erase_the_left_half(orlix):
    """Opens an ezdxf drawing of many entities, saves it as it is, erases the
    entities inside a window over its left half and saves again; the drawing
    and the two saves."""
    drawing, before = open_large(orlix)
    orlix.command("_ERASE")
    orlix.command("_W")
    orlix.command("-10,-10")
    orlix.command("300,1000")
    orlix.command("")
    orlix.wait_idle()
    erased = save_as(orlix, "erased.dxf")
    kept = len(summary(erased)[0])
    assert 0 < kept < len(summary(drawing)[0]) * 0.6, "ERASE did not take about half the drawing"
    return drawing, before, erased


def test_half_of_a_large_drawing_erased_is_brought_back_whole(orlix):
    drawing, before, _ = open_and_erase_the_left_half(orlix)
    undone = undo_redo_undo_and_save(orlix)
    assert after_header(undone) == after_header(before), "U did not bring back the drawing as it was"
    assert summary(undone) == summary(drawing)
    close(orlix)


def test_half_of_a_large_drawing_erased_is_erased_again_by_redo(orlix):
    _, _, erased = open_and_erase_the_left_half(orlix)
    redone = undo_redo_and_save(orlix)
    assert after_header(redone) == after_header(erased), "REDO did not erase the same entities again"
    close(orlix)
