"""Add-on modules select with the user and draw while the user works: a
module asks for a selection, the user drags a window over two of three
circles and presses Enter, and exactly those two are erased (Escape before
cancels and erases nothing); windows and crossings given by points pick
through the module's filter, a single selection ends without Enter, the
module's own prompts show, and a selection that finds nothing answers an
error; what the user picked before the module asked is what "_I" takes.
Texts a module writes show in the status bar until it clears them or a
system variable changes. A point or a corner
asked for from a base point, and the rubber band a module sets, show a
line or a box from that point to the pointer while it moves. A module
hides, shows, highlights and unhighlights one entity, the others staying
as they were. Judged by the saved drawings, what the program printed and
the screen."""

# CTest COST 155

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_more import shows
from test_drawing_look import Scale, box_of, pixels_of, show

MODULE = "orlix_pick_addon"


def load(orlix):
    folder = module_folder(orlix, MODULE)
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "%s")' % MODULE)


def off_view(orlix, rect):
    """Moves the cursor below the view, so that no cross-hairs show in it."""
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)


def handles_in(path):
    return sorted(e.dxf.handle for e in ezdxf.readfile(path).modelspace())


def kept(orlix, name, integers=(), reals=()):
    """Keeps the values of LISP expressions in USERI1... and USERR1..., saves
    the drawing under the name and answers the two lists read back."""
    for kind, expressions in (("I", integers), ("R", reals)):
        for i, expression in enumerate(expressions, 1):
            orlix.command('(setvar "USER%s%d" %s)' % (kind, i, expression))
    header = ezdxf.readfile(orlix.save_as(name)).header
    return ([header["$USERI%d" % i] for i in range(1, len(integers) + 1)],
            [header["$USERR%d" % i] for i in range(1, len(reals) + 1)])


def test_a_module_asks_the_user_who_drags_a_window_and_exactly_what_it_held_is_erased(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    handles = {name: space.add_circle((x, 0), 1, dxfattribs={"color": colour}).dxf.handle
               for name, x, colour in (("red", 0, 1), ("green", 4, 3), ("blue", 8, 5))}
    rect, _, shot = show(orlix, doc, "circles.dxf", ((-2, -4), (10, 4)), "blue")
    red, green = box_of(pixels_of(shot, rect, "red")), box_of(pixels_of(shot, rect, "green"))
    load(orlix)
    # Escape at the module's question cancels it: nothing is erased.
    orlix.command('(setq cancelled (zp-erase "" nil))')
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_idle()
    orlix.command('(setq picked (zp-erase "" nil))')
    orlix.wait_idle()
    # A window from left to right around the red and the green circle.
    start, end = (red[0] - 15, red[1] - 15), (green[2] + 15, green[3] + 15)
    orlix.click(*start)
    orlix.move((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    orlix.move(*end)
    orlix.click(*end)
    off_view(orlix, rect)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_shot(lambda s: not pixels_of(s, rect, "red", step=2) and not pixels_of(s, rect, "green", step=2),
                    "the red and the green circle to go")
    assert pixels_of(orlix.grab(), rect, "blue", step=2), "the blue circle went too"
    assert kept(orlix, "erased.dxf", ["(car cancelled)", "(cadr picked)"]) == ([-5002, 2], [])
    assert handles_in(orlix.work / "erased.dxf") == [handles["blue"]]


def test_windows_and_crossings_select_through_the_filter_and_a_single_selection_ends_by_itself(orlix):
    doc = ezdxf.new("R2010")
    for name in ("A", "B", "C"):
        doc.layers.add(name)
    space = doc.modelspace()
    space.add_circle((0, 0), 1, dxfattribs={"layer": "A"})
    space.add_circle((4, 0), 1, dxfattribs={"layer": "B"})
    space.add_line((5, 0), (7, 0), dxfattribs={"layer": "A"})
    space.add_circle((20, 0), 1, dxfattribs={"layer": "A"})
    space.add_circle((30, 0), 1, dxfattribs={"layer": "C"})
    kept = space.add_circle((50, 0), 1, dxfattribs={"layer": "C"}).dxf.handle
    drawing = orlix.work / "layers.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "selected.dxf"
    out = run_module_script(orlix, MODULE, [
        # The window holds the circles at 0 and 4; the filter keeps layer A.
        '(prin1 (list "WINDOW" (zp-erase "_W" "A" -2 -2 6 2)))',
        # The crossing takes the circle at 4 and the line across its edge.
        '(prin1 (list "CROSSING" (zp-erase "_C" nil -2 -2 6 2)))',
        # The module's prompts; the user's window, then Enter.
        '(prin1 (list "OWN" (zp-erase "_:$" nil)))', "W", "15,-5", "25,5", "",
        # One window ends a single selection: no Enter follows.
        '(prin1 (list "SINGLE" (zp-erase "_:S" nil)))', "W", "25,-5", "35,5",
        '(prin1 (list "EMPTY" (zp-erase "_W" nil 100 100 110 110)))',
        "_SAVEAS %s" % saved], drawing)
    shows(out, '("WINDOW" (1 1))', '("CROSSING" (1 2))', '("OWN" (1 1))', '("SINGLE" (1 1))',
          '("EMPTY" (0 0))', "Pick yours")
    assert handles_in(saved) == [kept]


def test_texts_a_module_writes_show_in_the_status_bar_until_it_or_a_variables_change_clears_them(orlix):
    orlix.start()
    load(orlix)
    rect, _ = orlix.view()
    off_view(orlix, rect)
    left, top, right, bottom = orlix.status_bar()
    area = (left, top, (left + right) // 2, bottom)
    orlix.wait_idle()
    quiet = orlix.grab()
    # The answers wait in LISP: the text must stand while variables change.
    orlix.command('(setq direct (zp-grtext "Module at work" -2))')
    orlix.wait_change(quiet, area, least=20)
    # A change of any system variable shows the mode macro (empty) again.
    orlix.command('(setvar "USERI1" 5)')
    orlix.wait_shot(lambda s: s.differs_from(quiet, area) == 0, "a variable's change to clear the status text")
    orlix.command('(setq direct (zp-grtext "Module at work" -2))')
    orlix.wait_change(quiet, area, least=20)
    # No box clears the text (and answers nil's code); box 5 is no place.
    orlix.command('(setq cleared (zp-grtext "ignored" nil))')
    orlix.wait_shot(lambda s: s.differs_from(quiet, area) == 0, "the status text to clear")
    orlix.command('(setq nowhere (zp-grtext "ignored" 5))')
    orlix.command('(setq macro (zp-grtext "Mode text" -1))')
    orlix.wait_change(quiet, area, least=20)
    answers = ["direct", "cleared", "nowhere", "macro", '(strlen (getvar "MODEMACRO"))']
    assert kept(orlix, "texts.dxf", answers) == ([1, 5019, 5019, 1, 9], [])


WINDOW = ((-10, -8), (10, 8))


def band_view(orlix):
    """An empty stretch of drawing (a blue mark far off in a corner) with the
    module loaded: the view's rectangle, background and scale."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((9, -7), 0.3, dxfattribs={"color": 5})
    rect, background, _ = show(orlix, doc, "band.dxf", WINDOW, "blue")
    load(orlix)
    return rect, background, Scale(rect, WINDOW)


def inked(shot, point, background):
    x, y = int(round(point[0])), int(round(point[1]))
    return any(shot.pixel(x + dx, y + dy) != background for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def along(scale, start, end, fractions=(0.25, 0.5, 0.75)):
    """Screen points at fractions of the way between two drawing points."""
    return [(scale.x(start[0] + (end[0] - start[0]) * f), scale.y(start[1] + (end[1] - start[1]) * f))
            for f in fractions]


def wait_band(orlix, scale, background, cursor, drawn, clear):
    """Moves the pointer to the drawing point and waits until every point of
    drawn is inked and every point of clear shows the background."""
    orlix.move(int(round(scale.x(cursor[0]))), int(round(scale.y(cursor[1]))))
    return orlix.wait_shot(lambda s: all(inked(s, p, background) for p in drawn)
                           and not any(inked(s, p, background) for p in clear),
                           "the band to %s" % (cursor,))


def test_a_point_and_a_corner_from_a_base_point_show_a_line_and_a_box_that_follow_the_pointer(orlix):
    rect, background, scale = band_view(orlix)
    quiet = orlix.grab()
    first, second = along(scale, (0, 0), (6, 4)), along(scale, (0, 0), (-6, 4))
    assert not any(inked(quiet, p, background) for p in first + second)
    orlix.command("(setq p (zp-point 0 0))")
    wait_band(orlix, scale, background, (6, 4), first, second)
    wait_band(orlix, scale, background, (-6, 4), second, first)
    orlix.command("3,4")
    # A corner: the box's edges through the base point.
    edges = along(scale, (0, 0), (6, 0)) + along(scale, (0, 0), (0, 4))
    other = along(scale, (0, 0), (-6, 0)) + along(scale, (0, 0), (0, -4))
    orlix.command("(setq c (zp-corner 0 0))")
    wait_band(orlix, scale, background, (6, 4), edges, other)
    wait_band(orlix, scale, background, (-6, -4), other, edges)
    orlix.command("-2,-3")
    off_view(orlix, rect)
    orlix.wait_shot(lambda s: not any(inked(s, p, background) for p in edges + other), "the box to go")
    answers = ["(cadr p)", "(caddr p)", "(cadr c)", "(caddr c)"]
    assert kept(orlix, "points.dxf", ["(car p)", "(car c)"], answers) == ([1, 1], [3.0, 4.0, -2.0, -3.0])


def test_a_rubber_band_a_module_sets_follows_the_pointer_until_it_clears_it(orlix):
    rect, background, scale = band_view(orlix)
    first, second = along(scale, (-5, -5), (5, -2)), along(scale, (-5, -5), (-2, 5))
    orlix.command("(setq b (zp-band 0 -5 -5))")
    wait_band(orlix, scale, background, (5, -2), first, second)
    wait_band(orlix, scale, background, (-2, 5), second, first)
    orlix.command("1,1")
    off_view(orlix, rect)
    orlix.wait_shot(lambda s: not any(inked(s, p, background) for p in first + second), "the band to go")
    assert kept(orlix, "band.dxf", ["(car b)", "(cadr b)", "(nth 4 b)"], ["(caddr b)"]) == ([1, 1, 1], [1.0])


def test_a_rubber_band_in_box_mode_draws_a_box_from_the_modules_point_to_the_pointer(orlix):
    rect, background, scale = band_view(orlix)

    def box(corner):
        """Points on the four sides of the box from (-5, -5) to the corner."""
        (x, y) = corner
        return (along(scale, (-5, -5), (x, -5)) + along(scale, (x, -5), (x, y))
                + along(scale, (x, y), (-5, y)) + along(scale, (-5, y), (-5, -5)))

    # Neither the diagonal a line would draw nor the other box.
    diagonal = along(scale, (-5, -5), (5, 3))
    orlix.command("(setq b (zp-band 1 -5 -5))")
    wait_band(orlix, scale, background, (5, 3), box((5, 3)), diagonal)
    wait_band(orlix, scale, background, (-1, 5), box((-1, 5)), [p for p in box((5, 3))
                                                                 if p[0] > scale.x(0)])
    orlix.command("1,1")
    off_view(orlix, rect)
    orlix.wait_shot(lambda s: not any(inked(s, p, background) for p in box((-1, 5))), "the box to go")
    assert kept(orlix, "box.dxf", ["(car b)", "(cadr b)", "(nth 4 b)"], ["(caddr b)"]) == ([1, 1, 1], [1.0])


def test_a_module_hides_shows_highlights_and_unhighlights_one_entity_and_no_other(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    red = space.add_circle((0, 0), 1, dxfattribs={"color": 1}).dxf.handle
    space.add_circle((4, 0), 1, dxfattribs={"color": 5})
    rect, _, shot = show(orlix, doc, "two.dxf", ((-2, -4), (6, 4)), "red")
    load(orlix)
    off_view(orlix, rect)
    orlix.wait_idle()
    shown = orlix.grab()
    reds, blues = pixels_of(shown, rect, "red"), pixels_of(shown, rect, "blue")
    assert reds and blues

    def redraw(mode, what, check):
        orlix.command('(zp-redraw "%s" %d)' % (red, mode))
        off_view(orlix, rect)
        got = orlix.wait_shot(lambda s: check(pixels_of(s, rect, "red")), "the red circle %s" % what)
        assert pixels_of(got, rect, "blue") == blues, "the blue circle changed when the red one was %s" % what

    redraw(2, "hidden", lambda now: not now)
    redraw(1, "shown", lambda now: now == reds)
    redraw(3, "highlighted", lambda now: len(now) < len(reds) * 0.8)
    redraw(4, "no longer highlighted", lambda now: now == reds)


def test_a_drag_follows_the_pointer_and_shows_the_pick_box_only_when_the_module_asks_for_it(orlix):
    rect, background, scale = band_view(orlix)
    orlix.command('(setvar "PICKBOX" 10)')
    # The module drags every entity from the origin to the pointer; a circle
    # of radius 1 stands there.
    orlix.command("_CIRCLE 0,0 1")

    def circle_at(x, y):
        return along(scale, (x - 0.7071, y - 0.7071), (x + 0.7071, y + 0.7071), (0.0, 1.0)) \
            + along(scale, (x - 0.7071, y + 0.7071), (x + 0.7071, y - 0.7071), (0.0, 1.0))

    def box_around(x, y):
        cx, cy = int(round(scale.x(x))), int(round(scale.y(y)))
        return [(cx - 10, cy - 5), (cx + 10, cy + 5), (cx - 5, cy - 10), (cx + 5, cy + 10)]

    for kind, (x, y), pickbox in ((2, (5, 3), True), (1, (-5, -3), False)):
        orlix.command("(setq d%d (zp-drag %d))" % (kind, kind))
        wanted = circle_at(x, y) + (box_around(x, y) if pickbox else [])
        wait_band(orlix, scale, background, (x, y), wanted, [] if pickbox else box_around(x, y))
        orlix.command("%g,%g" % (x, y))
    off_view(orlix, rect)
    assert kept(orlix, "dragged.dxf", ["(car d2)", "(car d1)"], ["(cadr d2)", "(caddr d1)"]) == ([1, 1], [5.0, -3.0])


def test_a_module_takes_what_the_user_picked_before_it_asked(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    space.add_circle((0, 0), 1, dxfattribs={"color": 1})
    blue = space.add_circle((4, 0), 1, dxfattribs={"color": 5}).dxf.handle
    rect, _, shot = show(orlix, doc, "picked.dxf", ((-2, -4), (6, 4)), "red")
    load(orlix)
    # A click on the red circle's right-most point picks it.
    right = max(pixels_of(shot, rect, "red"))
    orlix.click(*right)
    off_view(orlix, rect)
    orlix.wait_shot(lambda s: len(pixels_of(s, rect, "red")) < len(pixels_of(shot, rect, "red")) * 0.8,
                    "the red circle to show picked")
    orlix.command('(setq picked (zp-erase "_I" nil))')
    orlix.wait_shot(lambda s: not pixels_of(s, rect, "red", step=2), "the red circle to go")
    assert kept(orlix, "taken.dxf", ["(car picked)", "(cadr picked)"]) == ([1, 1], [])
    assert handles_in(orlix.work / "taken.dxf") == [blue]
