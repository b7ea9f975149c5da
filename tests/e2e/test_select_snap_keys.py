"""Feedback while selecting and snapping, keys wherever the focus is, LISP at
prompts and redraws, as a user sees them: selection frames and highlights on
the screen, the object-snap marker near a line's end, the status bar's Ortho
button after F8, and the points that end up in the saved drawing. Commands
are typed in lower case: a capital's Shift, held, is an override key."""

import ezdxf

from orlix_e2e import ScenarioError, changed_pixels


def save_as(orlix, name):
    """Saves the drawing under a new name from the command line; returns the path."""
    return orlix.save_as(name)


def lines_of(path):
    return [((e.dxf.start.x, e.dxf.start.y, e.dxf.start.z), (e.dxf.end.x, e.dxf.end.y, e.dxf.end.z))
            for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]


def away_from_view(orlix):
    """Moves the cursor off the drawing view, so that no cross-hairs show."""
    (left, top, _, _), _ = orlix.view()
    orlix.move(max(left - 40, 0), max(top - 40, 0))


def draw_line(orlix, start, end):
    """Draws a line by typed coordinates; returns the view's pixels it took."""
    rect, background = orlix.view()
    away_from_view(orlix)
    orlix.wait_idle()
    before = orlix.grab()
    orlix.command("line")
    orlix.command("%g,%g" % start)
    orlix.command("%g,%g" % end)
    orlix.key("Return")
    orlix.wait_change(before, rect, least=20)
    orlix.wait_idle()
    after = orlix.grab()
    drawn = [p for p in changed_pixels(before, after, rect) if after.pixel(*p) != background]
    if len(drawn) < 20:
        raise ScenarioError("the line %s-%s does not show" % (start, end))
    return drawn


def edge_row(before, shot, left, right, y):
    """The colours along the row near y (within two pixels) that changed most."""
    best = max(range(y - 2, y + 3),
               key=lambda row: len(changed_pixels(before, shot, (left, row, right, row + 1))))
    return [shot.pixel(x, best) for x in range(left, right)]


def test_a_window_drag_shows_a_solid_frame_and_a_crossing_a_dashed_one_of_another_colour(orlix):
    orlix.start()
    (left, top, right, bottom), background = orlix.view()
    cx, cy = (left + right) // 2, (top + bottom) // 2
    frames = {}
    insides = {}
    # Left to right is a window, right to left a crossing; the drawing is
    # empty, so the first click of each starts a box.
    for name, start, end in (("window", (cx - 200, cy - 120), (cx + 150, cy + 100)),
                             ("crossing", (cx + 200, cy - 120), (cx - 150, cy + 100))):
        away_from_view(orlix)
        orlix.wait_idle()
        before = orlix.grab()
        orlix.click(*start)
        orlix.move(*end)
        # The frame's edge through the first corner (the cursor's cross-hairs
        # run through the other one).
        x0, x1 = min(start[0], end[0]) + 12, max(start[0], end[0]) - 12
        edge = (x0, start[1] - 2, x1, start[1] + 3)
        # The cross-hairs have followed the cursor to the second corner (an
        # arm reaches on past the frame's corner).
        probe = (end[0] + (12 if end[0] > start[0] else -12), end[1])
        shot = orlix.wait_shot(lambda s: s.pixel(*probe) != before.pixel(*probe)
                               and len(changed_pixels(before, s, edge)) > (x1 - x0) // 2,
                               "the %s frame before the second click" % name)
        frames[name] = edge_row(before, shot, x0, x1, start[1])
        insides[name] = shot.pixel((start[0] + end[0]) // 2 + 9, (start[1] + end[1]) // 2 + 9)
        # The second click ends the box (it finds nothing).
        orlix.click(*end)
        orlix.wait_idle()
    window, crossing = frames["window"], frames["crossing"]
    # A window's edge: one colour all along.
    assert len(set(window)) == 1 and window[0] != background, set(window)
    # A crossing's: dashes of another colour with gaps between them.
    dashes = set(crossing) - {background, insides["crossing"]}
    assert dashes and window[0] not in dashes, (window[0], dashes)
    gaps = sum(1 for colour in crossing if colour not in dashes)
    assert len(crossing) // 8 < gaps < len(crossing) // 2, gaps
    # Both are tinted inside, differently.
    assert background not in (insides["window"], insides["crossing"])
    assert insides["window"] != insides["crossing"]


def test_objects_a_window_finds_are_highlighted_while_the_selection_goes_on(orlix):
    orlix.start()
    drawn = draw_line(orlix, (-2, -1), (2, 1))
    rect, background = orlix.view()
    shown = orlix.grab()
    orlix.command("erase")
    orlix.command("w")
    orlix.command("-3,-2")
    orlix.command("3,2")
    # Back at "Select objects": the line found is drawn highlighted.
    orlix.wait_shot(lambda s: sum(1 for p in drawn if s.pixel(*p) != shown.pixel(*p)) > len(drawn) // 3,
                    "the line found to show highlighted")
    orlix.key("Return")
    orlix.wait_shot(lambda s: sum(1 for p in drawn if s.pixel(*p) == background) > len(drawn) * 2 // 3,
                    "the erased line to go")
    path = save_as(orlix, "erased.dxf")
    assert lines_of(path) == []


def test_an_endpoint_marker_shows_near_a_line_end_and_a_click_there_starts_a_line_at_that_end(orlix):
    orlix.start()
    orlix.command("osmode")
    orlix.command("1")
    drawn = draw_line(orlix, (-4, -2), (3, 1))
    # The right-most pixel of the line is its end (3,1).
    end = max(drawn)
    known = {colour for _, _, colour in orlix.grab().region(*orlix.view()[0])}
    orlix.command("line")
    near = (end[0] + 5, end[1] - 4)
    away_from_view(orlix)
    orlix.wait_idle()
    box = (end[0] - 9, end[1] - 9, end[0] + 10, end[1] + 10)
    quiet = orlix.grab()
    orlix.move(*near)
    # A marker of a colour the drawing and the cursor do not have shows at the end.
    shot = orlix.wait_shot(
        lambda s: any(colour not in known and colour != (255, 255, 255) for _, _, colour in s.region(*box)),
        "the end point's marker near the line's end")
    assert changed_pixels(quiet, shot, box)
    orlix.click(*near)
    orlix.command("-4,3")
    orlix.key("Return")
    orlix.wait_idle()
    path = save_as(orlix, "snapped.dxf")
    starts = [start for start, _ in lines_of(path) if start[:2] != (-4.0, -2.0)]
    assert len(starts) == 1, lines_of(path)
    assert all(abs(a - b) < 1e-9 for a, b in zip(starts[0], (3.0, 1.0, 0.0))), starts


def test_f8_with_the_command_line_focused_turns_ortho_on(orlix):
    orlix.start()
    x, y = orlix.command_line()
    bar = orlix.status_bar()
    orlix.click(x, y)
    orlix.wait_idle()
    before = orlix.grab()
    orlix.key("F8")
    orlix.wait_change(before, bar)
    path = save_as(orlix, "ortho.dxf")
    assert ezdxf.readfile(str(path)).header.get("$ORTHOMODE") == 1


def test_f8_in_the_command_text_window_turns_ortho_on(orlix):
    orlix.start()
    bar = orlix.status_bar()
    orlix.click(*orlix.command_line())
    orlix.wait_idle()
    orlix.key("F2")
    text_window = orlix.wait_window(r"^Command Window$")
    orlix.focus(text_window)
    orlix.wait_idle()
    before = orlix.grab()
    orlix.key("F8")
    orlix.wait_change(before, bar)
    orlix.focus(orlix.main_window)
    path = save_as(orlix, "ortho-text-window.dxf")
    assert ezdxf.readfile(str(path)).header.get("$ORTHOMODE") == 1


def test_a_lisp_list_typed_at_a_point_prompt_is_that_point(orlix):
    orlix.start()
    orlix.command("line")
    orlix.command("(list 1 2)")
    orlix.command("5,5")
    orlix.key("Return")
    orlix.wait_idle()
    path = save_as(orlix, "lisp-point.dxf")
    assert lines_of(path) == [((1.0, 2.0, 0.0), (5.0, 5.0, 0.0))]


def test_the_entity_a_lisp_pick_gives_at_select_objects_is_selected(orlix):
    orlix.start()
    draw_line(orlix, (-4, 2), (4, 2))
    erased = draw_line(orlix, (-4, -2), (4, -2))
    on_erased = sorted(erased)[len(erased) // 2]
    orlix.command("erase")
    orlix.command("(car (entsel))")
    orlix.wait_idle()
    orlix.click(*on_erased)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    path = save_as(orlix, "lisp-pick.dxf")
    assert lines_of(path) == [((-4.0, 2.0, 0.0), (4.0, 2.0, 0.0))]


def test_an_edited_text_shows_its_new_state_at_once(orlix):
    orlix.start()
    rect, _ = orlix.view()
    left, top, right, bottom = rect
    away_from_view(orlix)
    orlix.wait_idle()
    empty = orlix.grab()
    orlix.command("text")
    orlix.command("-4.5,0")
    orlix.command("0.5")
    orlix.command("0")
    orlix.command("hi")
    orlix.wait_change(empty, rect)
    orlix.wait_idle()
    text = changed_pixels(empty, orlix.grab(), rect)
    orlix.command("textedit")
    orlix.wait_idle()
    orlix.click(*min(text))
    orlix.wait_idle()
    orlix.key("ctrl+a")
    orlix.type("a much longer text than before")
    away_from_view(orlix)
    orlix.wait_idle()
    orlix.key("ctrl+Return")
    orlix.wait_idle()
    at_once = orlix.grab()
    # The cursor entering the view in a corner repaints all of it; apart from
    # the cross-hairs, nothing may change by that.
    orlix.move(right - 3, bottom - 3)
    orlix.wait_idle()
    repainted = orlix.grab()
    assert changed_pixels(at_once, repainted, (left, top, right - 12, bottom - 12)) == []
    # The new text is there, longer than the old one.
    now = changed_pixels(empty, at_once, rect)
    assert max(x for x, _ in now) > max(x for x, _ in text) + 100
