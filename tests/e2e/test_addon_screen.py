"""A module brings the command text window in front and the drawing back,
clears the history that window shows, and shows its progress in the main
window's status bar: the bar follows the module's value and goes when the
module clears it or is unloaded. The reserved slots answer -5001, and a
module snaps to a hatch only while OSNAPHATCH takes hatches in."""

from collections import Counter

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_files import answer, show

MODULE = "orlix_screen_addon"
TEXT_WINDOW = r"^Command Window$"


def start_with_module(orlix):
    folder = module_folder(orlix, MODULE)
    orlix.start()
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "%s")' % MODULE)
    orlix.wait_idle()


def history_ink(orlix, window):
    """The pixels of the text window's history pane (its upper half) that
    differ from the pane's own background, its most common colour."""
    left, top, width, height = orlix.geometry(window)
    shot = orlix.grab()
    pixels = [pixel for _, _, pixel in shot.region(left + 4, top + 4, left + width - 20, top + height // 2)]
    background, _ = Counter(pixels).most_common(1)[0]
    return sum(1 for pixel in pixels if pixel != background)


def test_a_module_shows_the_text_window_clears_its_history_and_brings_the_drawing_back(orlix):
    start_with_module(orlix)
    for n in range(6):
        orlix.command('(princ "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW %d")' % n)
    orlix.wait_idle()
    assert orlix.find_window(TEXT_WINDOW) is None

    orlix.command("(zs-text)")
    window = orlix.wait_window(TEXT_WINDOW)
    orlix.wait_idle()
    written = history_ink(orlix, window)
    assert written > 500, "the text window shows no history (%d pixels)" % written

    # The text window has the keyboard: the next lines are typed there.
    orlix.command("(zs-clear)")
    orlix.wait_for(lambda: history_ink(orlix, window) < written // 4,
                   "the history to be cleared (it had %d pixels of text)" % written)

    orlix.command("(zs-graph)")
    orlix.wait_no_window(TEXT_WINDOW)

    # TextPage brings it back, as TextScr does.
    orlix.focus(orlix.main_window)
    orlix.command("(zs-page)")
    orlix.wait_window(TEXT_WINDOW)
    orlix.command("(zs-graph)")
    orlix.wait_no_window(TEXT_WINDOW)


def coloured(shot, rect):
    """The strongly coloured pixels of a rectangle: the progress bar's
    filled part, where the status bar is otherwise grey and black."""
    left, top, right, bottom = rect
    return sum(1 for _, _, (r, g, b) in shot.region(left, top, right, bottom)
               if max(r, g, b) - min(r, g, b) > 60)


def test_a_modules_progress_shows_in_the_status_bar_until_it_clears_it_or_is_unloaded(orlix):
    start_with_module(orlix)
    orlix.focus(orlix.main_window)
    bar = orlix.status_bar()
    quiet = coloured(orlix.grab(), bar)

    orlix.command('(zs-status "Counting")')
    orlix.command("(zs-progress 20)")
    orlix.wait_shot(lambda s: coloured(s, bar) > quiet + 20, "the progress bar at 20")
    orlix.wait_idle(rect=bar)
    at20 = coloured(orlix.grab(), bar) - quiet
    orlix.command("(zs-progress 80)")
    orlix.wait_shot(lambda s: coloured(s, bar) - quiet > 2.5 * at20,
                    "the progress bar to grow to 80 (at 20: %d pixels)" % at20)

    orlix.command("(zs-clear-status)")
    orlix.wait_shot(lambda s: coloured(s, bar) <= quiet + 5, "the progress bar to go when cleared")

    # A module unloaded with its progress still shown takes it away.
    orlix.command('(zs-status "Again")')
    orlix.command("(zs-progress 50)")
    orlix.wait_shot(lambda s: coloured(s, bar) > quiet + 20, "the progress bar at 50")
    orlix.command('(xunload "%s")' % MODULE)
    orlix.wait_shot(lambda s: coloured(s, bar) <= quiet + 5, "the progress bar to go with the module")


def test_the_reserved_slots_answer_minus_5001_and_leave_errno_at_0(orlix):
    out = run_module_script(orlix, MODULE, [show("RESERVED", "(zs-reserved)")])
    # (result ERRNO) for each of the nine reserved slots.
    assert answer(out, "RESERVED").strip("()").split() == ["0", "0"] * 9, answer(out, "RESERVED")


def test_a_module_snaps_to_a_hatch_only_while_osnaphatch_takes_hatches_in(orlix):
    doc = ezdxf.new("R2010")
    hatch = doc.modelspace().add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    doc.modelspace().add_line((20, 0), (30, 0))
    drawing = orlix.work / "hatch.dxf"
    doc.saveas(drawing)
    out = run_module_script(orlix, "orlix_input_addon", [
        '(setvar "OSNAPHATCH" 1)',
        show("TAKEN", '(list (zebin-osnap 9.9 0.05 "_end") (zebin-osnap 29.9 0.05 "_end"))'),
        '(setvar "OSNAPHATCH" 0)',
        show("LEFT", '(list (zebin-osnap 9.9 0.05 "_end") (zebin-osnap 29.9 0.05 "_end"))'),
    ], drawing)
    # (code x y z ERRNO): the hatch's corner while hatches are taken in;
    # nothing near the hatch once they are left out; the line's end either way.
    assert answer(out, "TAKEN") == "((5100 10.0 0.0 0.0 0) (5100 30.0 0.0 0.0 0))", out[-3000:]
    assert answer(out, "LEFT") == "((-5001 0.0 0.0 0.0 0) (5100 30.0 0.0 0.0 0))", out[-3000:]
