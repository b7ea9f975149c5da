"""The cross-hairs at the cursor in the drawing view, as a user sees them: as
long as CURSORSIZE says (a small cross at the default 5), across the whole
view at 100, and across the whole view, whatever CURSORSIZE says, while the
corners of a selection polygon are asked. Judged by the screen's pixels."""

import ezdxf

from test_lisp_drawing import start_live


def cross_at(orlix, x, y):
    """Moves the cursor to (x, y) in the view; once its cross-hairs show
    there, answers whether they reach the view's left and top edges."""
    (left, top, _, _), background = orlix.view_now
    orlix.move(x, y)
    orlix.wait_shot(lambda shot: shot.pixel(x + 12, y) != background, "the cross-hairs at the cursor")
    orlix.wait_idle()
    shot = orlix.grab()
    return shot.pixel(left + 3, y) != background, shot.pixel(x, top + 3) != background


def test_cursorsize_sets_how_far_the_cross_hairs_reach_and_a_polygons_corners_get_the_whole_view(orlix):
    drawing = orlix.work / "empty.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    (left, top, right, bottom), background = orlix.view_now = orlix.view()
    cx, cy = (left + right) // 2, (top + bottom) // 2
    reaches = {}
    for size, offset in ((None, 0), ("100", 5), ("5", -5)):
        if size:
            orlix.command("cursorsize")
            orlix.command(size)
            orlix.wait_idle()
        reaches[size] = cross_at(orlix, cx + offset, cy + offset)
    assert reaches == {None: (False, False), "100": (True, True), "5": (False, False)}, reaches
    # Selecting by a window polygon: after its first corner, the cursor's
    # cross-hairs run across the view.
    orlix.command("select")
    orlix.command("wp")
    orlix.wait_idle()
    orlix.click(cx + 60, cy - 60)
    orlix.wait_idle()
    assert cross_at(orlix, cx - 40, cy + 40) == (True, True)
    orlix.key("Escape")
    orlix.key("Escape")


def test_the_first_corner_of_a_window_or_crossing_and_a_polygons_first_point_get_the_whole_view(orlix):
    drawing = orlix.work / "corners.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    (left, top, right, bottom), background = orlix.view_now = orlix.view()
    cx, cy = (left + right) // 2, (top + bottom) // 2
    orlix.command("select")
    orlix.wait_idle()
    # At "Select objects" itself the cross-hairs keep their CURSORSIZE.
    assert cross_at(orlix, cx, cy) == (False, False)
    reaches = {}
    for keyword, offset in (("w", 7), ("c", -7), ("cp", 14)):
        orlix.command(keyword)
        orlix.wait_idle()
        # Asked for the first corner (the first point): no click yet.
        reaches[keyword] = cross_at(orlix, cx + offset, cy + offset)
        orlix.key("Escape")
        orlix.wait_idle()
        orlix.command("select")
        orlix.wait_idle()
    orlix.key("Escape")
    assert reaches == {"w": (True, True), "c": (True, True), "cp": (True, True)}, reaches
