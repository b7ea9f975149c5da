"""The properties palette as a user meets it: it shows what was picked in the
drawing, a value typed into it changes the object and is saved, Ctrl+1 and
PROPERTIES hide and show it, PSELECT fills it, and it follows the drawing left
open when another is closed. The drawings are written by ezdxf; the palette is
judged by its pixels (its look with nothing selected against its look with a
circle selected), the edits by the saved file."""

import math

import ezdxf

from orlix_e2e import ScenarioError

RED = 1


def write_circles(path, radii):
    """A drawing of red circles about the origin, of these radii, whose view
    shows them all, written by ezdxf."""
    doc = ezdxf.new("R2000")
    space = doc.modelspace()
    for radius in radii:
        space.add_circle((0, 0), radius, dxfattribs={"color": RED})
    doc.set_modelspace_vport(height=30, center=(0, 0))
    doc.saveas(str(path))
    return path


def saved_radii(path):
    return sorted(round(e.dxf.radius, 6) for e in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def is_red(pixel):
    r, g, b = pixel
    return r > 180 and g < 90 and b < 90


class Circles:
    """Where the circles about the origin show in the view, read from the
    screen before anything is selected (a selected circle is drawn in
    another colour): the centre, pixels per drawing unit, the red pixels."""

    def __init__(self, orlix, largest):
        self.view, self.background = orlix.view()
        left, top, right, bottom = self.view
        shot = orlix.grab()
        self.pixels = [(x, y) for x, y, pixel in shot.region(left, top, right, bottom) if is_red(pixel)]
        if len(self.pixels) < 20:
            raise ScenarioError("no circles on the screen")
        xs = [x for x, _ in self.pixels]
        ys = [y for _, y in self.pixels]
        self.centre = ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
        self.scale = (max(xs) - min(xs)) / (2.0 * largest)

    def drawn_near(self, shot, radius):
        """Whether something shows where the circle of that radius passes
        left of its top, inside the view (a selected circle is dashed: a
        stretch of it is looked at)."""
        left, top, right, bottom = self.view
        points = [p for p in (self.at(radius, degrees / 2.0) for degrees in range(280, 321))
                  if left + 4 <= p[0] < right - 4 and top + 4 <= p[1] < bottom - 4]
        if len(points) < 5:
            raise ScenarioError("the circle of radius %g passes outside the view" % radius)
        return any(shot.pixel(x + dx, y + dy) != self.background
                   for x, y in points for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    def at(self, radius, degrees):
        """Where the circle of that radius passes at that angle (counted
        anticlockwise from the right, as in the drawing)."""
        angle = math.radians(degrees)
        return (round(self.centre[0] + radius * self.scale * math.cos(angle)),
                round(self.centre[1] - radius * self.scale * math.sin(angle)))

    def on(self, radius):
        """A red pixel of the circle at its lower left, away from its grips
        (a click on the grip of a selected circle would start stretching)."""
        tx, ty = self.at(radius, 225)
        return min(self.pixels, key=lambda p: (p[0] - tx) ** 2 + (p[1] - ty) ** 2)


def pick(orlix, circles, radius):
    """Clicks on the circle of that radius: at idle it becomes the selection."""
    orlix.click(*circles.on(radius))


def away(orlix):
    """The cursor off the view and off the palette: over the menu bar's end."""
    left, top, width, _ = orlix.geometry(orlix.main_window)
    orlix.move(left + width - 20, top + 8)


def palette_rect(orlix):
    """The palette's part of the screen: docked on the right, from the
    drawing view's right edge to the main window's, as high as the view."""
    (_, top, view_right, bottom), _ = orlix.view()
    left, _, width, _ = orlix.geometry(orlix.main_window)
    if left + width - view_right < 150:
        raise ScenarioError("no palette right of the drawing view")
    return (view_right + 4, top, left + width - 2, bottom)


def palette_shot(orlix, rect):
    away(orlix)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def differing_rows(before, after, rect):
    left, top, right, bottom = rect
    return sorted({y for y in range(top, bottom) for x in range(left, right)
                   if before.pixel(x, y) != after.pixel(x, y)})


def looks_like(shot, other, rect, slack=30):
    """Two shots of the palette show the same thing: the class selector and
    the rows' names (a few pixels may differ, a blinking caret). The values
    are left out (the view's size in the rows shown with nothing selected
    follows the view a moment late), and so are the tool buttons (the
    PICKADD button takes its look when the palette first refreshes)."""
    left, top, right, bottom = rect
    selector = (left, top, (left + right) // 2, min(bottom, top + 60))
    names = (left, top + 60, left + 90, bottom)
    parts = [selector, names] if bottom - top > 60 else [selector]
    return sum(shot.differs_from(other, part) for part in parts) < slack


def wait_palette(orlix, rect, predicate, what):
    away(orlix)
    orlix.wait_shot(predicate, what)
    orlix.wait_idle(rect=rect)
    return orlix.grab()


def let_go(orlix, rect, nothing):
    """Escape in the view, as a user lets go of a selection, until the
    palette shows nothing selected: an Escape that comes while the click's
    selecting is still ending ends that instead, and a user presses again."""
    for _ in range(5):
        orlix.key("Escape")
        away(orlix)
        try:
            orlix.wait_shot(lambda s: looks_like(s, nothing, rect), "the palette to empty", timeout=6)
        except ScenarioError:
            continue
        orlix.wait_idle(rect=rect)
        return
    raise ScenarioError("Escape did not empty the selection")


def show_palette(orlix):
    """The palette shows in front at a first start, with no key pressed:
    waits until the window has settled and returns the palette's rectangle."""
    away(orlix)
    orlix.wait_idle()
    return palette_rect(orlix)


def start_with_circles(orlix, name="circles.dxf", radii=(3, 5)):
    """Opens a drawing of two circles about the origin and shows the palette;
    returns the drawing's path, where the circles are, and the palette's
    rectangle."""
    path = write_circles(orlix.work / name, radii)
    orlix.start(path)
    orlix.wait_idle()
    rect = show_palette(orlix)
    # The view is measured as it is beside the palette.
    return path, Circles(orlix, max(radii)), rect


def type_into(orlix, field, text):
    """Types a value into a palette editor and presses Enter."""
    orlix.double_click(*field)
    orlix.key("ctrl+a")
    orlix.type(text)
    orlix.key("Return")


def bands(rows):
    """Runs of adjacent screen rows: the palette's rows that changed."""
    runs = []
    for y in rows:
        if runs and y - runs[-1][-1] <= 3:
            runs[-1].append(y)
        else:
            runs.append([y])
    return runs


def test_a_click_or_a_window_shows_the_circle_in_the_palette_and_escape_empties_it(orlix):
    _, circles, rect = start_with_circles(orlix)
    nothing = palette_shot(orlix, rect)

    pick(orlix, circles, 3)
    small = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect),
                         "the palette to show the picked circle")
    let_go(orlix, rect, nothing)

    # The other circle differs in its size rows only (diameter, radius and
    # area), not in the general rows, the centre or the class selector.
    pick(orlix, circles, 5)
    large = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect) and s.differs_from(small, rect) > 30,
                         "the palette to show the other circle")
    assert len(bands(differing_rows(small, large, rect))) == 3, bands(differing_rows(small, large, rect))
    let_go(orlix, rect, nothing)

    # A window at idle around the small circle (it cuts the large one):
    # the palette shows the small circle as the click did.
    corner = round(4 * circles.scale)
    cx, cy = circles.centre
    orlix.click(cx - corner, cy - corner)
    orlix.click(cx + corner, cy + corner)
    wait_palette(orlix, rect, lambda s: s.differs_from(small, rect) < 30, "the palette to show the windowed circle")
    assert orlix.running()


def test_with_nothing_selected_the_views_rows_follow_zoom_and_pan(orlix):
    """The width and height rows follow each zoom and come back with the
    zoom back; the centre rows follow a pan, and the size rows stay."""
    _, _, rect = start_with_circles(orlix)
    shown = [palette_shot(orlix, rect)]

    def zoom(*answers, what, like=None):
        orlix.command("zoom")
        for answer in answers:
            orlix.command(answer)
        orlix.wait_idle()
        if like is None:
            shown.append(wait_palette(orlix, rect, lambda s: s.differs_from(shown[-1], rect) > 30, what))
        else:
            shown.append(wait_palette(orlix, rect, lambda s: s.differs_from(like, rect) < 10, what))
        return bands(differing_rows(shown[-2], shown[-1], rect))

    zoom("2x", what="the view's rows to follow the zoom")
    size_rows = zoom("2x", what="the view's rows to follow the second zoom")
    zoom("0.5x", what="the view's rows to come back with the zoom back", like=shown[1])
    centre_rows = zoom("c", "4,3", "", what="the view's rows to follow the pan")
    # The zoom changes the height and width rows, the pan the centre's X
    # and Y rows.
    assert len(size_rows) == 2 and len(centre_rows) == 2, (size_rows, centre_rows)
    assert not {y for band in size_rows for y in band} & {y for band in centre_rows for y in band}, \
        (size_rows, centre_rows)


def test_a_radius_typed_into_the_palette_changes_the_circle_and_is_saved(orlix):
    path, circles, rect = start_with_circles(orlix)
    nothing = palette_shot(orlix, rect)
    pick(orlix, circles, 3)
    small = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to show the circle")
    let_go(orlix, rect, nothing)
    pick(orlix, circles, 5)
    large = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect) and s.differs_from(small, rect) > 30,
                         "the palette to show the other circle")

    # Of the rows that differ between the two circles (diameter, radius,
    # area, in this order) the second is the radius; its editor is where the
    # value's text differs.
    left, _, right, _ = rect
    radius_rows = bands(differing_rows(small, large, rect))[1]
    xs = [x for x in range(left, right) for y in radius_rows if small.pixel(x, y) != large.pixel(x, y)]
    field = ((min(xs) + max(xs)) // 2, (radius_rows[0] + radius_rows[-1]) // 2)
    assert not circles.drawn_near(orlix.grab(), 4)
    type_into(orlix, field, "4")

    # The view shows the circle at its new size at once, where it was empty
    # (between the two circles: the view beside both docks is about as wide
    # as it is high).
    orlix.wait_shot(lambda s: circles.drawn_near(s, 4), "the circle to show with its new radius")
    # The Enter stayed in the palette (at the command line it would repeat
    # a command): it still shows the circle.
    assert looks_like(palette_shot(orlix, rect), large, rect)

    # QSAVE writes it: the picked circle has the new radius, the other its old one.
    orlix.click(*orlix.command_line())
    orlix.command("qsave")
    orlix.wait_for(lambda: saved_radii(path) == [3.0, 4.0], "the saved radii 3 and 4")

    # Another edit leaves the drawing modified: closing it asks to save.
    # (QSAVE, a command, let go of the selection: the circle is picked again.)
    # Its part left of the top, inside the view.
    orlix.click(*circles.at(4, 151))
    wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect),
                 "the palette to show the circle")
    type_into(orlix, field, "4.5")
    orlix.wait_shot(lambda s: not circles.drawn_near(s, 4), "the circle to grow")
    orlix.click(*orlix.command_line())
    orlix.command("close")
    orlix.focus(orlix.wait_box("Orlix"))
    orlix.key("alt+n")
    orlix.wait_for(lambda: "circles.dxf" not in (orlix.title(orlix.main_window) or ""), "the drawing to close")
    assert saved_radii(path) == [3.0, 4.0]


def test_ctrl_1_and_properties_hide_and_show_the_palette_and_keep_the_selection(orlix):
    _, circles, rect = start_with_circles(orlix)
    nothing = palette_shot(orlix, rect)
    pick(orlix, circles, 3)
    shown = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to show the circle")

    # Hidden and shown again, it still shows the selected circle.
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+1")
    wait_palette(orlix, rect, lambda s: not looks_like(s, shown, rect), "Ctrl+1 to hide the palette")
    orlix.key("ctrl+1")
    wait_palette(orlix, rect, lambda s: looks_like(s, shown, rect), "Ctrl+1 to show the palette again")

    orlix.click(*orlix.command_line())
    orlix.command("properties")
    wait_palette(orlix, rect, lambda s: not looks_like(s, shown, rect), "PROPERTIES to hide the palette")
    orlix.command("properties")
    wait_palette(orlix, rect, lambda s: looks_like(s, shown, rect), "PROPERTIES to show the palette")
    assert orlix.running()


def test_pselect_and_smartselect_make_the_selection_the_palette_shows(orlix):
    _, circles, rect = start_with_circles(orlix)
    nothing = palette_shot(orlix, rect)

    orlix.command("pselect")
    pick(orlix, circles, 3)
    orlix.key("Return")
    # Kept after the command: the palette and the grips show the circle.
    chosen = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect),
                          "the palette to show what PSELECT selected")
    # A click on it again keeps it; Escape in the view lets it go.
    pick(orlix, circles, 3)
    let_go(orlix, rect, nothing)
    pick(orlix, circles, 3)
    wait_palette(orlix, rect, lambda s: looks_like(s, chosen, rect), "a click to show what PSELECT showed")
    let_go(orlix, rect, nothing)

    # SMARTSELECT takes the circles by their type: both are shown.
    orlix.click(*orlix.command_line())
    orlix.command("smartselect")
    orlix.command("circle")
    wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect) and not looks_like(s, chosen, rect),
                 "the palette to show both circles")
    assert orlix.running()


def test_after_closing_one_of_two_drawings_the_palette_follows_the_other(orlix):
    first, circles, rect = start_with_circles(orlix, "first.dxf")
    second = write_circles(orlix.work / "second.dxf", [4])
    nothing = palette_shot(orlix, rect)
    pick(orlix, circles, 3)
    chosen = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to show the circle")

    orlix.click(*orlix.command_line())
    orlix.command("filedia")
    orlix.command("0")
    orlix.command("open")
    orlix.command(str(second))
    orlix.wait_for(lambda: "second.dxf" in (orlix.title(orlix.main_window) or ""), "the second drawing")
    away(orlix)
    orlix.wait_idle()
    pick(orlix, Circles(orlix, 4), 4)
    wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect) and s.differs_from(chosen, rect) > 30,
                 "the palette to show the second drawing's circle")

    orlix.click(*orlix.command_line())
    orlix.command("close")
    orlix.wait_for(lambda: "first.dxf" in (orlix.title(orlix.main_window) or ""), "the first drawing to be shown")
    # The first drawing's selection went with the OPEN command: the palette
    # shows it with nothing selected, its view's rows as at the start, and a
    # click there shows its circle.
    wait_palette(orlix, rect, lambda s: looks_like(s, nothing, rect), "the palette to show the first drawing")
    pick(orlix, circles, 3)
    wait_palette(orlix, rect, lambda s: looks_like(s, chosen, rect), "the palette to show the first drawing's circle")
    assert orlix.running()


def palette_buttons(orlix, rect):
    """The centres of the palette's three tool buttons, left to right (the
    PICKADD toggle, Select, Smart Select), found as the runs of their icons'
    ink along the palette's top row."""
    left, top, right, _ = rect
    shot = orlix.grab()

    # The icons are drawn in a bluish slate; texts and frames are grey.
    def inked(x):
        return [y for y in range(top, top + 60)
                if shot.pixel(x, y)[2] - shot.pixel(x, y)[0] >= 15 and sum(shot.pixel(x, y)) < 500]

    runs, start, rows, gap = [], None, [], 0
    for x in range(left, right):
        found = inked(x)
        if found:
            start = x if start is None else start
            rows += found
            gap = 0
        elif start is not None:
            gap += 1
            # A line of an icon may leave a column or two blank.
            if gap > 2:
                runs.append((start, x - gap, rows))
                start, rows, gap = None, [], 0
    icons = [((first + last) // 2, (min(ys) + max(ys)) // 2) for first, last, ys in runs if last - first >= 6]
    if len(icons) != 3:
        raise ScenarioError("found %d tool buttons on the palette, expected 3" % len(icons))
    return icons


def test_the_palette_buttons_run_select_and_smart_select(orlix):
    _, circles, rect = start_with_circles(orlix)
    nothing = palette_shot(orlix, rect)
    _, select, smart = palette_buttons(orlix, rect)
    # How one circle and both look, picked at idle.
    pick(orlix, circles, 3)
    one = wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to show a circle")
    pick(orlix, circles, 5)
    both = wait_palette(orlix, rect, lambda s: not looks_like(s, one, rect), "the palette to show both circles")
    let_go(orlix, rect, nothing)

    # Select: a command asks to select objects (the palette waits, greyed),
    # and what is selected is shown.
    orlix.click(*select)
    wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to wait for the command")
    pick(orlix, circles, 3)
    orlix.key("Return")
    wait_palette(orlix, rect, lambda s: looks_like(s, one, rect), "the palette to show the selected circle")
    pick(orlix, circles, 3)
    let_go(orlix, rect, nothing)

    # Smart Select asks for a type; Enter takes every type: both circles.
    orlix.click(*smart)
    wait_palette(orlix, rect, lambda s: not looks_like(s, nothing, rect), "the palette to wait for the command")
    orlix.key("Return")
    wait_palette(orlix, rect, lambda s: looks_like(s, both, rect), "the palette to show both circles")
    assert orlix.running()


def test_a_command_typed_over_the_palette_reaches_the_command_line_letter_for_letter(orlix):
    path, circles, rect = start_with_circles(orlix)
    since = path.stat().st_mtime_ns
    # A click in the palette's empty lower part gives it the keyboard; what
    # is typed then goes to the command line, each key once.
    left, top, right, bottom = rect
    orlix.click((left + right) // 2, bottom - 40)
    orlix.wait_idle()
    orlix.type("LINE 0,0 10,0 \rQSAVE\r")
    orlix.wait_file(path, since=since)
    orlix.wait_idle()
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]
    assert lines == [((0, 0), (10, 0))]
