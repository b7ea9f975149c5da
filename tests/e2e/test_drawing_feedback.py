"""Feedback while drawing: a command that asks for a second point shows what
it would make with the point at the cursor (LINE's rubber line, CIRCLE's
circle, MOVE's objects), ortho holds the points picked, CIRCLE refuses sizes
that are none, and ortho and polar tracking exclude each other on the status
bar."""

import math

import ezdxf

from orlix_e2e import ScenarioError


def start_drawing(orlix):
    """A new drawing; returns the view's rectangle and background colour."""
    orlix.start()
    # SAVEAS takes its name typed, whatever FILEDIA said before.
    orlix.command("FILEDIA 0")
    return orlix.view()


def park(orlix, view):
    """Moves the cursor off the view, to the palette at its left."""
    left, top, _, bottom = view
    orlix.move(max(left - 60, 5), (top + bottom) // 2)


def drawn_at(shot, point, background, reach=1):
    """Whether something other than the background is drawn at the pixel or
    next to it."""
    x, y = point
    return any(shot.pixel(x + dx, y + dy) != background
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))


def share_drawn(shot, points, background):
    return sum(1 for p in points if drawn_at(shot, p, background)) / float(len(points))


def along(start, end, first=0.15, last=0.85, count=15):
    """Pixels along a segment, away from both ends."""
    return [(round(start[0] + (end[0] - start[0]) * f), round(start[1] + (end[1] - start[1]) * f))
            for f in (first + (last - first) * i / (count - 1) for i in range(count))]


def on_circle(centre, radius, degrees):
    return [(round(centre[0] + radius * math.cos(math.radians(a))),
             round(centre[1] - radius * math.sin(math.radians(a)))) for a in degrees]


def saved(orlix, name):
    path = orlix.work / name
    orlix.command("SAVEAS %s" % path)
    orlix.wait_file(path)
    return ezdxf.readfile(str(path))


def test_line_draws_a_rubber_line_from_its_first_point_to_the_cursor(orlix):
    view, background = start_drawing(orlix)
    left, top, right, bottom = view
    width, height = right - left, bottom - top
    first = (left + width // 5, top + height * 4 // 5)
    up = (left + width * 4 // 5, top + height // 5)
    level = (left + width * 4 // 5, top + height * 3 // 5)
    orlix.command("LINE")
    orlix.click(*first)
    orlix.move(*up)
    shot = orlix.wait_for(lambda: (lambda s: s if share_drawn(s, along(first, up), background) >= 0.9 else None)
                      (orlix.grab()), "a line from the first point to the cursor")
    # The line follows the cursor: where it was is background again.
    orlix.move(*level)
    shot = orlix.wait_for(lambda: (lambda s: s if share_drawn(s, along(first, level), background) >= 0.9 else None)
                      (orlix.grab()), "the line to follow the cursor")
    assert share_drawn(shot, along(first, up), background) <= 0.2, "the line to the old cursor stayed"


def test_with_ortho_on_a_line_picked_askew_is_saved_level_or_upright(orlix):
    view, background = start_drawing(orlix)
    left, top, right, bottom = view
    width, height = right - left, bottom - top
    # Ortho by the variable typed at the command line.
    orlix.command("ORTHOMODE 1")
    orlix.command("LINE")
    orlix.click(left + width // 6, top + height // 6)
    orlix.click(left + width // 2, top + height // 3)
    orlix.key("Return")
    # Ortho off, then on again by F8 with the drawing view focused.
    orlix.command("ORTHOMODE 0")
    orlix.wait_idle()
    orlix.click(left + width // 2, top + height * 5 // 6)
    orlix.key("Escape")
    orlix.wait_idle()
    orlix.key("F8")
    orlix.wait_idle()
    orlix.command("LINE")
    orlix.click(left + width * 2 // 3, top + height * 3 // 4)
    orlix.click(left + width * 3 // 4, top + height // 3)
    orlix.key("Return")
    doc = saved(orlix, "ortho.dxf")
    lines = list(doc.modelspace().query("LINE"))
    assert len(lines) == 2, "expected two lines, found %d" % len(lines)
    for line in lines:
        dx = line.dxf.end.x - line.dxf.start.x
        dy = line.dxf.end.y - line.dxf.start.y
        assert math.hypot(dx, dy) > 0, "a line of no length"
        assert dx == 0 or dy == 0, "a line drawn with ortho on is askew: %r to %r" % (line.dxf.start, line.dxf.end)
    # The first held level (further along x), the second upright.
    assert lines[0].dxf.end.y == lines[0].dxf.start.y
    assert lines[1].dxf.end.x == lines[1].dxf.start.x


def test_circle_shows_its_circle_and_takes_the_radius_from_one_click(orlix):
    view, background = start_drawing(orlix)
    left, top, right, bottom = view
    centre = ((left + right) // 2, (top + bottom) // 2)
    # 150 pixels from the centre, off every polar tracking ray.
    edge = (centre[0] + 90, centre[1] - 120)
    radius = 150
    orlix.command("CIRCLE")
    orlix.click(*centre)
    orlix.move(*edge)
    orlix.wait_for(lambda: share_drawn(orlix.grab(), on_circle(centre, radius, range(95, 360, 20)), background) >= 0.9,
               "the circle through the cursor before the radius is given")
    orlix.click(*edge)
    park(orlix, view)
    # One click gave the radius: the circle is made through the click and the
    # command is over (the next line typed saves).
    shot = orlix.wait_for(lambda: (lambda s: s if drawn_at(s, edge, background)
                               and share_drawn(s, on_circle(centre, radius, range(0, 360, 30)), background) >= 0.9
                               else None)(orlix.grab()), "the circle through the click")
    assert not drawn_at(shot, centre, background, reach=3), "something is drawn at the centre"
    doc = saved(orlix, "circle.dxf")
    circles = list(doc.modelspace().query("CIRCLE"))
    assert len(circles) == 1, "expected one circle, found %d" % len(circles)
    assert circles[0].dxf.radius > 0


def test_circle_refuses_a_radius_of_zero_or_below_and_asks_again(orlix):
    start_drawing(orlix)
    orlix.command("CIRCLE")
    orlix.command("0,0")
    orlix.command("0")
    orlix.command("5")
    orlix.command("CIRCLE")
    orlix.command("20,0")
    orlix.command("-5")
    orlix.command("7")
    # In a script the refused size is answered by the next value, and the
    # rest of the script runs: to its last line, which saves.
    script = orlix.work / "circles.scr"
    path = orlix.work / "circles.dxf"
    script.write_text("CIRCLE 40,0 -5 6\nLINE 1,1 2,2\n\nSAVEAS %s\n" % path)
    orlix.command("LOADSCRIPT %s" % script)
    orlix.wait_file(path)
    doc = ezdxf.readfile(str(path))
    circles = sorted((c.dxf.center.x, c.dxf.radius) for c in doc.modelspace().query("CIRCLE"))
    assert circles == [(0.0, 5.0), (20.0, 7.0), (40.0, 6.0)], circles
    lines = list(doc.modelspace().query("LINE"))
    assert len(lines) == 1 and lines[0].dxf.end.x == 2.0, "the script stopped at the refused size"


def test_move_drags_the_selected_objects_with_the_cursor(orlix):
    view, background = start_drawing(orlix)
    left, top, right, bottom = view
    width, height = right - left, bottom - top
    park(orlix, view)
    empty = orlix.grab()
    orlix.command("LINE")
    orlix.command("-20,-10")
    orlix.command("20,10")
    orlix.key("Return")
    orlix.wait_change(empty, view, least=20)
    orlix.wait_idle()
    drawn = orlix.grab()
    line = [(x, y) for x, y, colour in drawn.region(*view) if colour != background
            and empty.pixel(x, y) == background]
    assert len(line) >= 20, "the line is not on the view"

    def ghost(offset):
        return [(x + offset[0], y + offset[1]) for x, y in line[::3]]

    orlix.command("MOVE")
    orlix.command("L")
    orlix.key("Return")
    base = (left + width // 6, top + height // 6)
    orlix.click(*base)
    first, second = (60, 40), (150, -30)
    orlix.move(base[0] + first[0], base[1] + first[1])
    orlix.wait_for(lambda: share_drawn(orlix.grab(), ghost(first), background) >= 0.9,
               "the line to follow the cursor")
    orlix.move(base[0] + second[0], base[1] + second[1])
    shot = orlix.wait_for(lambda: (lambda s: s if share_drawn(s, ghost(second), background) >= 0.9 else None)
                      (orlix.grab()), "the line to follow the cursor further")
    assert share_drawn(shot, ghost(first), background) <= 0.3, "the line where the cursor was stayed"
    # The line itself stays where it is until the second point is given.
    assert share_drawn(shot, ghost((0, 0)), background) >= 0.9
    orlix.click(base[0] + second[0], base[1] + second[1])
    doc = saved(orlix, "moved.dxf")
    lines = list(doc.modelspace().query("LINE"))
    assert len(lines) == 1
    start, end = lines[0].dxf.start, lines[0].dxf.end
    assert abs((end.x - start.x) - 40) < 1e-9 and abs((end.y - start.y) - 20) < 1e-9
    assert (start.x, start.y) != (-20, -10), "the line did not move"


def status_strip(orlix):
    """The rectangle of the status bar: the main window's rows below the
    command line's white input field."""
    left, top, width, height = orlix.geometry(orlix.main_window)
    shot = orlix.grab()
    for y in range(top + height - 1, top + height // 2, -1):
        white = sum(1 for x in range(left, left + width, 4) if shot.pixel(x, y) == (255, 255, 255))
        if white * 4 >= width * 0.9:
            return (left, y + 1, left + width, top + height)
    raise ScenarioError("no command line above the status bar")


def changed_columns(before, after, strip):
    """The runs of columns of the strip where the two shots differ."""
    left, top, right, bottom = strip
    columns = [x for x in range(left, right)
               if any(before.pixel(x, y) != after.pixel(x, y) for y in range(top, bottom))]
    runs = []
    for x in columns:
        if runs and x - runs[-1][1] <= 6:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return runs


def test_turning_ortho_on_turns_polar_tracking_off_on_the_status_bar(orlix):
    view, _ = start_drawing(orlix)
    park(orlix, view)
    strip = status_strip(orlix)
    orlix.wait_idle()
    polar_on = orlix.grab()
    orlix.command("ORTHOMODE 1")
    # Both buttons change at once: Ortho shows on, Polar off.
    orlix.wait_for(lambda: len(changed_columns(polar_on, orlix.grab(), strip)) >= 2,
               "the Ortho and Polar buttons to change")
    orlix.wait_idle()
    ortho_on = orlix.grab()
    buttons = changed_columns(polar_on, ortho_on, strip)
    assert len(buttons) == 2, "expected the Ortho and the Polar button to change, saw %r" % buttons
    # Polar tracking on again (F10 in the view) turns ortho off: both buttons
    # look as they did at the start.
    left, top, right, bottom = view
    orlix.click((left + right) // 2, bottom - 20)
    orlix.key("Escape")
    park(orlix, view)
    orlix.key("F10")

    def as_at_start():
        shot = orlix.grab()
        return all(shot.pixel(x, y) == polar_on.pixel(x, y)
                   for first, last in buttons for x in range(first, last + 1) for y in range(strip[1], strip[3]))
    orlix.wait_for(as_at_start, "the Ortho button off and the Polar button on again")
