"""Object tracking at point prompts, as a user sees it: temporary tracking
points ("TT") lay tracking lines through them; a distance typed while the
cursor follows one such line is measured along it from its point, and a
pick where two lines cross lands on the crossing. A temporary point shows
in the drawing until the drawing is saved, and the file never holds it.
Judged by the lines the saved drawing holds and the view's pixels."""

import ezdxf

from orlix_e2e import changed_pixels
from test_lisp_drawing import start_live
from test_select_snap_keys import lines_of


def framed_drawing(orlix, name):
    """A drawing of a frame from (-40,-40) to (240,140), which shows where
    world points are on the screen; returns its path."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_lwpolyline([(-40, -40), (240, -40), (240, 140), (-40, 140)], close=True)
    path = orlix.work / name
    doc.saveas(path)
    return path


def screen_of_frame(orlix):
    """Shows the frame whole, with room on every side however narrow the
    view is laid out, reads it off the screen and answers a function from a
    world point to the screen point it shows at."""
    orlix.command("zoom")
    orlix.command("c")
    orlix.command("100,50")
    orlix.command("400")
    (left, top, right, bottom), background = orlix.view()
    orlix.move(max(left - 40, 0), max(top - 40, 0))
    orlix.wait_idle()
    shot = orlix.grab()
    rows = {}
    columns = {}
    for x, y, colour in shot.region(left + 2, top + 2, right - 2, bottom - 2):
        if colour != background:
            rows[y] = rows.get(y, 0) + 1
            columns[x] = columns.get(x, 0) + 1
    edges = lambda counts: [at for at, n in counts.items() if n >= 0.8 * max(counts.values())]
    x0, x1 = min(edges(columns)), max(edges(columns))
    y0, y1 = min(edges(rows)), max(edges(rows))
    assert x1 - x0 > 200 and y1 - y0 > 100, "the frame shows at %s" % ((x0, y0, x1, y1),)
    return lambda wx, wy: (round(x0 + (wx + 40) * (x1 - x0) / 280.0), round(y1 - (wy + 40) * (y1 - y0) / 180.0))


def draw_along_tracking_lines(orlix, first=lambda: None):
    """With tracking on, runs first (what the user does before), then draws
    a line whose second point is typed as a distance along one tracking line
    and whose third is picked where two cross; answers the saved lines."""
    drawing = framed_drawing(orlix, "framed.dxf")
    start_live(orlix, drawing)
    screen = screen_of_frame(orlix)
    for name, value in (("osmode", "0"), ("dynasnap", "16")):
        orlix.command(name)
        orlix.command(value)
    first()
    orlix.command("line")
    orlix.command("150,80")
    # Two temporary tracking points: lines run through (120,0) and (60,90).
    for point in ("120,0", "60,90"):
        orlix.command("tt")
        orlix.wait_idle()
        orlix.command(point)
        orlix.wait_idle()
    # Up the vertical line through (120,0), a little beside it: 30 typed is
    # 30 up that line from (120,0), not 30 from the line's start.
    orlix.move(*screen(121, 45))
    orlix.wait_idle()
    orlix.command("30")
    orlix.wait_idle()
    # Near where the vertical through (120,0) meets the horizontal through
    # (60,90): the pick is the crossing itself.
    x, y = screen(121, 91)
    orlix.click(x, y)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("tracked.dxf")
    return lines_of(saved)


def assert_tracked(drawn):
    assert len(drawn) == 2, drawn
    first, second = drawn
    assert first[0][:2] == (150.0, 80.0), drawn
    assert abs(first[1][0] - 120.0) < 1e-9 and abs(first[1][1] - 30.0) < 1e-9, drawn
    assert abs(second[1][0] - 120.0) < 1e-9 and abs(second[1][1] - 90.0) < 1e-9, drawn


def test_a_distance_follows_a_tracking_line_and_a_pick_lands_where_two_cross(orlix):
    assert_tracked(draw_along_tracking_lines(orlix))


def test_tracking_is_back_on_for_the_points_asked_after_a_number(orlix):
    def scale_the_frame():
        # CHPROP's linetype scale is asked as a number.
        for answer in ("chprop", "all", None, "s", "2", None):
            if answer:
                orlix.command(answer)
            else:
                orlix.key("Return")
            orlix.wait_idle()
    assert_tracked(draw_along_tracking_lines(orlix, scale_the_frame))


def test_a_temporary_tracking_point_shows_in_the_drawing_until_the_drawing_is_saved(orlix):
    drawing = framed_drawing(orlix, "framed.dxf")
    start_live(orlix, drawing)
    screen = screen_of_frame(orlix)
    (left, top, _, _), background = orlix.view()
    away = (max(left - 40, 0), max(top - 40, 0))
    for name, value in (("osmode", "0"), ("dynasnap", "16")):
        orlix.command(name)
        orlix.command(value)
    orlix.command("line")
    orlix.command("150,80")
    orlix.wait_idle()
    x, y = screen(120, 60)
    around = (x - 3, y - 3, x + 4, y + 4)
    before = orlix.grab()
    assert all(colour == background for _, _, colour in before.region(*around))
    orlix.command("tt")
    orlix.wait_idle()
    orlix.command("120,60")
    orlix.wait_idle()
    orlix.move(*away)
    orlix.wait_shot(lambda shot: changed_pixels(before, shot, around), "the temporary point in the view")
    # Later requests track from it: 25 typed down its vertical line.
    orlix.move(*screen(121, 20))
    orlix.wait_idle()
    orlix.command("25")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.move(*away)
    orlix.wait_idle()
    assert changed_pixels(before, orlix.grab(), around), "the point went with the command"
    saved = orlix.save_as("kept.dxf")
    # The file holds the line, not the point; the view no longer shows it.
    document = ezdxf.readfile(str(saved))
    assert len(document.modelspace().query("POINT")) == 0
    # Nor the layer and the application name the point came with.
    assert not document.layers.has_entry("HM_INFERENCE_POINTS_LAYER")
    assert "HM_INFERENCE_POINT" not in document.appids
    drawn = [line for line in lines_of(saved) if line[0][:2] == (150.0, 80.0)]
    assert len(drawn) == 1 and drawn[0][1][:2] == (120.0, 35.0), lines_of(saved)
    orlix.wait_shot(lambda shot: not changed_pixels(before, shot, around), "the view without the point")
