"""The drawing commands put what they draw into the space the user works
in: on a sheet with no viewport entered, LINE, CIRCLE, ARC, PLINE and TEXT
draw on the sheet; through a viewport entered on the sheet, and in model
space, they draw in the model. Judged by the saved file, read with ezdxf."""

import ezdxf
import pytest

from test_new_user_commands import batch
from test_sheet_viewport_clicks import open_sheet

DRAW = ["_LINE", "0,0", "10,0", "",
        "_CIRCLE", "5,5", "2",
        "_ARC", "20,0", "25,5", "30,0",
        "_PLINE", "0,20", "10,20", "10,30", "",
        "_TEXT", "0,40", "2.5", "0", "Note"]
KINDS = ["ARC", "CIRCLE", "LINE", "LWPOLYLINE", "TEXT"]


def kinds(space):
    return sorted(e.dxftype() for e in space if e.dxftype() in KINDS)


# (where the script starts working, the space that gets the objects)
CASES = [
    (["CTAB", "Layout1"], "sheet"),
    ([], "model"),
]


@pytest.mark.parametrize("start, space", CASES, ids=["sheet", "model"])
def test_drawing_commands_draw_in_the_space_the_user_works_in(orlix, start, space):
    doc = ezdxf.new("R2010")
    sheet = doc.layout("Layout1")
    sheet.add_viewport(center=(150, 100), size=(100, 80), view_center_point=(10, 10), view_height=60)
    drawing = orlix.work / "sheets.dxf"
    doc.saveas(str(drawing))
    saved = orlix.work / "drawn.dxf"
    batch(orlix, "draw", start + DRAW + ["_SAVEAS", str(saved)], drawing)
    doc = ezdxf.readfile(str(saved))
    on_sheet, in_model = kinds(doc.layout("Layout1")), kinds(doc.modelspace())
    if space == "sheet":
        assert (on_sheet, in_model) == (KINDS, []), (on_sheet, in_model)
    else:
        assert (on_sheet, in_model) == ([], KINDS), (on_sheet, in_model)


def test_a_circle_drawn_through_an_entered_viewport_goes_to_the_model(orlix):
    doc = ezdxf.new("R2010")
    doc.layout("Layout1").add_viewport(center=(130, 100), size=(40, 60), view_center_point=(50, 50), view_height=60)
    at = open_sheet(orlix, doc)

    # Into the viewport and back out onto the paper, a circle each time.
    orlix.double_click(*at(130, 100))
    orlix.wait_idle()
    orlix.command("_CIRCLE 50,50 3")
    orlix.wait_idle()
    orlix.double_click(*at(175, 125))
    orlix.wait_idle()
    orlix.command("_CIRCLE 175,125 4")
    orlix.wait_idle()
    saved = ezdxf.readfile(orlix.save_as("drawn.dxf"))
    radii = [[round(c.dxf.radius, 6) for c in space.query("CIRCLE")]
             for space in (saved.modelspace(), saved.layout("Layout1"))]
    assert radii == [[3.0], [4.0]], radii
