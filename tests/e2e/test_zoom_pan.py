"""Zooming and panning the drawing view: ZOOM in its forms from the command
line, the menu and the tool bar, the wheel, PAN with two points and in real
time, ZOOM Previous going back over all of them, and the view the drawing
keeps (VIEWSIZE, the saved active viewport)."""

import ezdxf

from orlix_e2e import wait_until


def drawn_box(shot, rect, background):
    """The bounds (left, top, right, bottom) of what differs from the
    background inside rect; None when nothing does."""
    xs, ys = [], []
    for x, y, colour in shot.region(*rect):
        if colour != background:
            xs.append(x)
            ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def wait_saved(path, check, what):
    """Waits until the file reads as a drawing for which check is true;
    returns the drawing."""
    def read():
        try:
            doc = ezdxf.readfile(str(path))
        except (IOError, ezdxf.DXFError):
            return None
        return doc if check(doc) else None
    return wait_until(read, what)


def settle(orlix, rect):
    """Moves the cursor off the drawing in rect (its cross-hairs are not
    the drawing) onto the command line below it, where the keys keep going,
    and waits for the screen to rest; returns the screenshot."""
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def open_written(orlix, name, write):
    """Starts the program on a drawing write(path) makes in the work folder
    and waits for its view to rest; returns the view's rectangle, its
    background and the screenshot."""
    path = orlix.work / name
    write(path)
    orlix.start(str(path))
    rect, background = orlix.view()
    return rect, background, settle(orlix, rect)


def inner(rect, margin=6):
    left, top, right, bottom = rect
    return left + margin, top + margin, right - margin, bottom - margin


def open_sample(orlix):
    orlix.start(orlix.copy_sample())
    rect, background = orlix.view()
    return rect, background, settle(orlix, rect)


def changed_view(orlix, rect, before, least=1):
    """Waits until the view differs from before, then for it to rest;
    returns the screenshot."""
    orlix.wait_change(before, inner(rect), least=least)
    return settle(orlix, rect)


def zoom_and_wait(orlix, text, rect, before):
    orlix.command(text)
    return changed_view(orlix, rect, before)


def assert_fills(shot, rect, background, slack=8):
    box = drawn_box(shot, rect, background)
    assert box, "the view shows nothing"
    left, top, right, bottom = rect
    across = box[0] - left <= slack and right - box[2] <= slack
    down = box[1] - top <= slack and bottom - box[3] <= slack
    assert across or down, "the drawing %s does not fill the view %s" % (box, rect)


def test_zoom_extents_fills_the_view_and_previous_goes_back(orlix):
    rect, background, first = open_sample(orlix)
    zoomed = zoom_and_wait(orlix, "ZOOM 2X", rect, first)
    assert zoomed.differs_from(first, inner(rect)) > 500
    extents = zoom_and_wait(orlix, "ZOOM E", rect, zoomed)
    assert_fills(extents, rect, background)
    back = zoom_and_wait(orlix, "ZOOM P", rect, extents)
    assert back.differs_from(zoomed, inner(rect)) == 0, "ZOOM P did not bring back the view before ZOOM E"


def test_zoom_window_by_two_clicks_and_back(orlix):
    rect, background, first = open_sample(orlix)
    left, top, right, bottom = rect
    orlix.command("ZOOM")
    # A window round the middle quarter of the view.
    width, height = right - left, bottom - top
    orlix.click(left + width * 3 // 8, top + height * 3 // 8)
    orlix.click(left + width * 5 // 8, top + height * 5 // 8)
    orlix.wait_change(first, inner(rect))
    zoomed = settle(orlix, rect)
    assert zoomed.differs_from(first, inner(rect)) > 500
    back = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)
    assert back.differs_from(first, inner(rect)) == 0


def test_the_wheel_zooms_about_the_cursor_and_previous_goes_back(orlix):
    rect, background, first = open_sample(orlix)
    left, top, right, bottom = rect
    # A point of the drawing well off the view's middle, where a zoom about
    # the middle would move it a long way.
    aim = (left + (right - left) // 4, top + (bottom - top) // 4)
    spot = min(((x, y) for x, y, colour in first.region(*inner(rect)) if colour != background),
               key=lambda p: (p[0] - aim[0]) ** 2 + (p[1] - aim[1]) ** 2)
    orlix.wheel(spot[0], spot[1], 2)
    orlix.wait_change(first, inner(rect))
    zoomed = settle(orlix, rect)
    assert zoomed.differs_from(first, inner(rect)) > 500
    near = [zoomed.pixel(x, y) != background for x in range(spot[0] - 2, spot[0] + 3)
            for y in range(spot[1] - 2, spot[1] + 3)]
    assert any(near), "the drawing under the cursor moved away from it"
    back = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)
    assert back.differs_from(first, inner(rect)) == 0


def shifted_match(before, after, rect, background, dx, dy):
    """The share of the drawing's pixels of `before` (within rect, where
    they stay inside it when moved) found again at (x+dx, y+dy) in `after`."""
    left, top, right, bottom = rect
    total = found = 0
    for x, y, colour in before.region(left, top, right, bottom, step=2):
        if colour == background or not (left <= x + dx < right and top <= y + dy < bottom):
            continue
        total += 1
        found += after.pixel(x + dx, y + dy) == colour
    assert total > 100, "too little of the drawing to follow"
    return found / total


def test_pan_by_two_points_moves_the_picture_by_their_offset(orlix):
    rect, background, first = open_sample(orlix)
    left, top, right, bottom = rect
    # Two spots in the middle of the view, apart by (-90, -60) pixels.
    start = ((left + right) // 2 + 40, (top + bottom) // 2 + 30)
    end = (start[0] - 90, start[1] - 60)
    orlix.command("-PAN")
    orlix.click(*start)
    orlix.click(*end)
    orlix.wait_change(first, inner(rect))
    moved = settle(orlix, rect)
    share = shifted_match(first, moved, inner(rect), background, -90, -60)
    assert share > 0.9, "only %.0f%% of the drawing moved by the pan's offset" % (share * 100)


def test_zoom_extents_from_the_menu_and_the_tool_bar(orlix):
    rect, background, first = open_sample(orlix)
    zoomed = zoom_and_wait(orlix, "ZOOM 4X", rect, first)
    extents = zoom_and_wait(orlix, "ZOOM E", rect, zoomed)
    zoomed = zoom_and_wait(orlix, "ZOOM 4X", rect, extents)
    orlix.choose_menu("&View", "Zoom Extents")
    orlix.wait_change(zoomed, inner(rect))
    assert settle(orlix, rect).differs_from(extents, inner(rect)) == 0, "View > Zoom Extents differs from ZOOM E"
    zoomed = zoom_and_wait(orlix, "ZOOM 4X", rect, extents)
    orlix.click(*orlix.toolbar_button("Standard", "Zoom Extents"))
    orlix.wait_change(zoomed, inner(rect))
    assert settle(orlix, rect).differs_from(extents, inner(rect)) == 0, "the Zoom Extents button differs from ZOOM E"


def test_real_time_zoom_and_pan_follow_the_mouse_until_escape(orlix):
    rect, background, first = open_sample(orlix)
    left, top, right, bottom = rect
    middle = ((left + right) // 2, (top + bottom) // 2)
    # Enter at the first prompt: real time. Dragging up magnifies.
    orlix.command("ZOOM")
    orlix.key("Return")
    orlix.drag(middle, (middle[0], middle[1] - 120))
    orlix.wait_change(first, inner(rect))
    orlix.key("Escape")
    zoomed = settle(orlix, rect)
    box = drawn_box(zoomed, inner(rect, 1), background)
    assert box and box[0] <= left + 2 and box[2] >= right - 2, "the drag up did not magnify the drawing"
    # Pan from the tool bar: the drawing follows the cursor.
    orlix.click(*orlix.toolbar_button("Standard", "Pan"))
    orlix.wait_idle()
    orlix.drag(middle, (middle[0] + 70, middle[1] + 50))
    orlix.wait_change(zoomed, inner(rect))
    orlix.key("Escape")
    moved = settle(orlix, rect)
    share = shifted_match(zoomed, moved, inner(rect), background, 70, 50)
    assert share > 0.9, "only %.0f%% of the drawing followed the real-time pan" % (share * 100)
    # Both runs are steps back for ZOOM P.
    back = zoom_and_wait(orlix, "ZOOM P", rect, moved)
    assert back.differs_from(zoomed, inner(rect)) == 0
    back = zoom_and_wait(orlix, "ZOOM P", rect, zoomed)
    assert back.differs_from(first, inner(rect)) == 0


def test_bad_scales_are_asked_again_and_a_transparent_zoom_is_part_of_line(orlix):
    rect, background, first = open_sample(orlix)
    # Zero, negative and text are refused; the prompt stays and takes 2x.
    orlix.command("ZOOM")
    for refused in ("0x", "-2", "abc"):
        orlix.command(refused)
    orlix.wait_idle()
    assert settle(orlix, rect).differs_from(first, inner(rect)) == 0, "a refused scale changed the view"
    orlix.command("2x")
    orlix.wait_change(first, inner(rect))
    zoomed = settle(orlix, rect)
    # Inside LINE: 'ZOOM E, and LINE goes on to its next point.
    orlix.command("LINE")
    orlix.command("100,100")
    orlix.command("500,100")
    orlix.command("'ZOOM")
    orlix.command("E")
    orlix.wait_change(zoomed, inner(rect))
    orlix.command("900,700")
    orlix.key("Return")
    orlix.command("QSAVE")
    path = orlix.work / "sample.dxf"

    def segments(doc):
        return [line for line in doc.modelspace().query("LINE")
                if tuple(line.dxf.start)[:2] in ((100, 100), (500, 100))]

    wait_saved(path, lambda doc: len(segments(doc)) == 2, "both segments, before and after the zoom")
    # The zoom was part of LINE: U takes back the whole line.
    orlix.command("U")
    orlix.command("QSAVE")
    wait_saved(path, lambda doc: not segments(doc), "the line undone as a whole")


def test_viewsize_after_zoom_extents_matches_the_drawing_and_is_saved(orlix):
    # A drawing of another program: a 1200 by 300 frame and a circle.
    path = orlix.work / "frame.dxf"
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (1200, 0), (1200, 300), (0, 300)], close=True)
    msp.add_circle((600, 150), 100)
    doc.saveas(str(path))
    orlix.start(path)
    rect, background = orlix.view()
    first = settle(orlix, rect)
    zoomed = zoom_and_wait(orlix, "ZOOM 3X", rect, first)
    extents = zoom_and_wait(orlix, "ZOOM E", rect, zoomed)
    assert_fills(extents, rect, background)
    # VIEWSIZE as a user reads it, kept where a saved file shows it.
    orlix.command('(setvar "USERR1" (getvar "VIEWSIZE"))')
    orlix.command("QSAVE")
    left, top, right, bottom = rect
    aspect = (right - left) / (bottom - top)
    # The frame fills the view's width: the field's height is its width
    # over the view's proportions (and a few pixels of margin).
    expected = max(300.0, 1200.0 / aspect)

    saved_doc = wait_saved(path, lambda doc: doc.header.get("$USERR1", 0.0) > 0, "VIEWSIZE saved in USERR1")
    viewsize = saved_doc.header.get("$USERR1")
    assert abs(viewsize - expected) / expected < 0.03, "VIEWSIZE %g, the extents want %g" % (viewsize, expected)
    active = saved_doc.viewports.get("*Active")[0]
    assert abs(active.dxf.height - viewsize) < 1e-6 * viewsize, "the saved view is not the one shown"
    assert abs(active.dxf.center[0] - 600) < 5 and abs(active.dxf.center[1] - 150) < 5
