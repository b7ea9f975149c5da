"""The model window shows the drawing along the direction its view looks
from, twisted as the view says: a drawing another program saved looking at
a box from aside opens showing the box from there, an add-on module turns
the view with SetViewParameters and the saved drawing keeps the direction
and the twist, a module's display coordinates turn with the view, and in
a twisted plan view a click on a line where it is drawn picks that line.
Judged by the pixels on the screen and by the saved drawing (ezdxf)."""

import math
import re

import ezdxf

from test_addon_documents import ask, ask_and_see, loaded, run_live

RED = 1


def is_red(colour):
    r, g, b = colour
    return r > 90 and g < r * 0.45 and b < r * 0.45


def red_pixels(orlix, rect):
    left, top, right, bottom = rect
    return [(x, y) for x, y, colour in orlix.grab().region(left + 2, top + 2, right - 2, bottom - 2)
            if is_red(colour)]


def settled(orlix, rect):
    """Moves the cursor off the drawing and waits for the view to rest."""
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    orlix.wait_idle(rect=rect)


def box_drawing(path, direction=None, twist=None):
    """A box of ten units, its twelve edges red lines, in a drawing whose
    active viewport looks from the direction with the twist (in degrees)."""
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    corners = [(x, y, z) for z in (0, 10) for y in (0, 10) for x in (0, 10)]
    for i, a in enumerate(corners):
        for b in corners[i + 1:]:
            if sum(1 for p, q in zip(a, b) if p != q) == 1:
                space.add_line(a, b, dxfattribs={"color": RED})
    vport = doc.set_modelspace_vport(30, (5, 5))
    if direction:
        vport.dxf.direction = direction
    if twist is not None:
        vport.dxf.view_twist = twist
    doc.saveas(path)
    return path


def looks_like_a_box_from_aside(points):
    """Seen from (1,-1,1) the box is a hexagon higher than wide, with the
    edges of its near corner meeting in the middle; from above it is a
    square with nothing inside."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    width, height = max(xs) - min(xs), max(ys) - min(ys)
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    middle = [p for p in points if abs(p[0] - cx) < width / 10 and abs(p[1] - cy) < height / 10]
    return width > 40 and height > 1.08 * width and len(middle) > 4, (width, height, len(middle))


def test_a_drawing_saved_looking_from_aside_opens_showing_that_view(orlix):
    drawing = box_drawing(orlix.work / "aside.dxf", direction=(1, -1, 1))
    orlix.start(drawing)
    rect, _ = orlix.view()
    settled(orlix, rect)
    orlix.wait_shot(lambda shot: red_pixels(orlix, rect), "the box to show")
    seen, numbers = looks_like_a_box_from_aside(red_pixels(orlix, rect))
    orlix.save_screenshot("aside.png")
    assert seen, numbers
    # The same drawing from above: the square, empty inside.
    orlix.stop()
    plan = box_drawing(orlix.work / "plan.dxf")
    orlix.start(plan)
    rect, _ = orlix.view()
    settled(orlix, rect)
    orlix.wait_shot(lambda shot: red_pixels(orlix, rect), "the box to show")
    seen, numbers = looks_like_a_box_from_aside(red_pixels(orlix, rect))
    assert not seen, numbers


def test_a_module_shows_the_view_it_sets_and_the_saved_drawing_keeps_it(orlix):
    drawing = box_drawing(orlix.work / "turned.dxf")
    run_live(orlix, loaded(orlix, []), drawing)
    number = re.fullmatch(r'\((\d+) "(.*)"\)', ask(orlix, "DOC", "(zd-active)")).group(1)
    rect, _ = orlix.view()
    settled(orlix, rect)
    # Looking along (-1,1,-1), from (1,-1,1), the view's right along (1,1,0).
    assert ask_and_see(orlix, rect, "ASIDE", "(zd-viewparams %s -1 1 -1 40.0 1 1 0)" % number) == "1"
    settled(orlix, rect)
    seen, numbers = looks_like_a_box_from_aside(red_pixels(orlix, rect))
    orlix.save_screenshot("module.png")
    assert seen, numbers
    # Its right along the x axis instead: the picture turns by 30 degrees.
    assert ask_and_see(orlix, rect, "TWIST", "(zd-viewparams %s -1 1 -1 40.0 1 0 0)" % number) == "1"
    settled(orlix, rect)
    before = drawing.stat().st_mtime_ns
    orlix.command("_QSAVE")
    orlix.wait_file(drawing, since=before)
    vport = ezdxf.readfile(drawing).viewports.get_config("*Active")[0]
    direction = vport.dxf.direction
    length = math.sqrt(sum(c * c for c in direction))
    assert all(abs(c / length - e / math.sqrt(3)) < 1e-6 for c, e in zip(direction, (1, -1, 1))), direction
    assert abs(vport.dxf.view_twist - 30) < 1e-6, vport.dxf.view_twist
    assert tuple(vport.dxf.target) == (0, 0, 0)


def test_in_a_twisted_plan_view_a_click_on_a_line_picks_it(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    space.add_line((0, 0), (20, 0), dxfattribs={"color": RED})
    space.add_line((0, 8), (20, 8))
    doc.set_modelspace_vport(30, (10, 4)).dxf.view_twist = 30
    drawing = orlix.work / "twisted.dxf"
    doc.saveas(drawing)
    orlix.start(drawing)
    rect, background = orlix.view()
    settled(orlix, rect)
    orlix.wait_shot(lambda shot: red_pixels(orlix, rect), "the red line to show")
    red = red_pixels(orlix, rect)
    # The line rises 30 degrees to the right on the screen.
    (x0, y0), (x1, y1) = min(red), max(red)
    assert abs(math.degrees(math.atan2(y0 - y1, x1 - x0)) - 30) < 4, (min(red), max(red))
    # A click on it, half way along, picks it for ERASE.
    at = sorted(red)[len(red) // 2]
    shown = orlix.grab()
    orlix.command("ERASE")
    orlix.wait_idle()
    orlix.click(*at)
    # Found, it is drawn highlighted.
    orlix.wait_shot(lambda shot: sum(1 for p in red if shot.pixel(*p) != shown.pixel(*p)) > len(red) // 4,
                    "the line found to show highlighted")
    orlix.key("Return")
    orlix.wait_shot(lambda shot: not red_pixels(orlix, rect), "the red line to go")
    saved = orlix.save_as("picked.dxf")
    left = [round(line.dxf.start.y, 6) for line in ezdxf.readfile(saved).modelspace().query("LINE")]
    assert left == [8.0], left


def test_a_modules_display_coordinates_turn_with_the_views_direction_and_twist(orlix):
    from test_addon_input import run_trans
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 0))
    # Looking from the front, twisted a quarter turn.
    vport = doc.set_modelspace_vport(30, (0, 0))
    vport.dxf.direction = (0, -1, 0)
    vport.dxf.view_twist = 90
    drawing = orlix.work / "front.dxf"
    doc.saveas(drawing)
    got = run_trans(orlix, drawing, "DCS", [
        ((0.0, 0.0, 5.0), "0", "2", 0),    # up the world: left on the twisted screen
        ((3.0, 0.0, 0.0), "0", "2", 0),    # along x: up
        ((0.0, -2.0, 0.0), "0", "2", 0),   # towards the viewer
        ((0.0, 3.0, 0.0), "2", "0", 0),    # and back
    ])
    expected = [(-5, 0, 0), (0, 3, 0), (0, 0, 2), (3, 0, 0)]
    assert [code for code, _ in got] == [5100] * 4, got
    assert all(math.isclose(a, b, abs_tol=1e-9) for (_, point), want in zip(got, expected)
               for a, b in zip(point, want)), got
