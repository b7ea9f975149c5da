"""On a sheet with a viewport, MODELMODE (or a double click inside the
viewport) lets the user work in the model through it: a line drawn by
clicks goes into the model, at the model points the viewport shows under
the clicks; SHEETMODE (or a double click outside every viewport) takes the
user back to the paper, where the next line is drawn on the sheet. Judged by
the saved drawing (ezdxf)."""

import ezdxf
import pytest

from test_sheet_viewport_clicks import open_sheet


def sheet_with_viewport():
    """A sheet whose viewport, 60 units square round 130,100, shows the model
    at half size round 50,50: a sheet point p shows the model point
    50,50 + 2 (p - 130,100)."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((50, 50), 10)
    doc.layout("Layout1").add_viewport(center=(130, 100), size=(60, 60), view_center_point=(50, 50),
                                       view_height=120)
    return doc


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def draw_line(orlix, at, start, end, snap=None):
    """A line by two clicks at sheet points; the first through the object
    snap override when one is given."""
    orlix.command("LINE")
    orlix.wait_idle()
    if snap:
        orlix.command(snap)
        orlix.wait_idle()
    orlix.click(*at(*start))
    orlix.wait_idle()
    orlix.click(*at(*end))
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()


@pytest.mark.parametrize("enter, leave", [("typed", "typed"), ("double click", "double click")])
def test_lines_drawn_by_clicks_go_into_the_model_through_the_viewport_and_then_onto_the_sheet(orlix, enter, leave):
    at = open_sheet(orlix, sheet_with_viewport())
    if enter == "typed":
        orlix.command("MODELMODE")
    else:
        orlix.double_click(*at(130, 100))
    orlix.wait_idle()
    draw_line(orlix, at, (120, 90), (146, 104))
    if leave == "typed":
        orlix.command("SHEETMODE")
    else:
        orlix.double_click(*at(150, 140))
    orlix.wait_idle()
    draw_line(orlix, at, (170, 130), (190, 136))
    saved = ezdxf.readfile(orlix.save_as("drawn.dxf"))
    model = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved.modelspace().query("LINE")]
    sheet = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in saved.layout("Layout1").query("LINE")]
    # A pixel of the screen is about a tenth of a sheet unit, a fifth of the model's.
    assert len(model) == 1 and len(sheet) == 1, (model, sheet)
    (start, end), = model
    assert close(start, (30, 30), 0.6) and close(end, (82, 58), 0.6), model
    (start, end), = sheet
    assert close(start, (170, 130), 0.3) and close(end, (190, 136), 0.3), sheet


def test_through_the_viewport_picks_select_and_snaps_find_the_models_objects(orlix):
    doc = sheet_with_viewport()
    # A line of the sheet itself, under the viewport where the model's circle shows.
    doc.layout("Layout1").add_line((110, 100), (150, 100))
    doc.modelspace().add_line((40, 20), (60, 20))
    at = open_sheet(orlix, doc)
    orlix.command("MODELMODE")
    orlix.wait_idle()
    # The circle round 50,50 with radius 10 shows round the viewport's centre,
    # 5 sheet units across: its rightmost point 60,50 at the sheet's 135,100.
    orlix.command("ERASE")
    orlix.wait_idle()
    orlix.click(*at(135, 100))
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    # A line from near the model line's right end, snapped onto it.
    draw_line(orlix, at, (135.3, 85.2), (140, 90), snap="_END")
    saved = ezdxf.readfile(orlix.save_as("picked.dxf"))
    assert not saved.modelspace().query("CIRCLE"), "the circle picked through the viewport is still there"
    assert len(saved.layout("Layout1").query("LINE")) == 1, "the sheet's own line went"
    drawn = [e for e in saved.modelspace().query("LINE") if tuple(e.dxf.start)[:2] != (40.0, 20.0)]
    assert len(drawn) == 1, [tuple(e.dxf.start) for e in saved.modelspace().query("LINE")]
    assert tuple(drawn[0].dxf.start)[:2] == (60.0, 20.0), tuple(drawn[0].dxf.start)
