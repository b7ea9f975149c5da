"""On a sheet, a double click inside a viewport enters the model through it,
a click in another viewport then makes that one current, and a double click
outside every viewport returns to the paper. Judged by the current viewport
(CVPORT) the drawing holds after each, kept by a typed line and saved."""

import ezdxf


def open_sheet(orlix, doc):
    """Saves the drawing, opens it on Layout1 zoomed to the sheet's 100 by 80
    units round 150,100, and gives the screen point of a sheet point."""
    path = orlix.work / "sheet.dxf"
    doc.saveas(path)
    orlix.start(path)
    orlix.command("_SHEET_CONTROL A Layout1")
    orlix.command("ZOOM W 100,60 200,140")
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    # The zoom window fills the view in one direction at least.
    per_unit = min((right - left) / 100.0, (bottom - top) / 80.0)
    cx, cy = (left + right) / 2.0, (top + bottom) / 2.0

    def at(x, y):
        return int(round(cx + (x - 150) * per_unit)), int(round(cy - (y - 100) * per_unit))
    return at


def test_double_clicks_enter_and_leave_a_viewport_and_a_click_changes_it(orlix):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((50, 50), 20)
    sheet = doc.layout("Layout1")
    sheet.add_viewport(center=(130, 100), size=(30, 60), view_center_point=(50, 50), view_height=60)
    sheet.add_viewport(center=(170, 100), size=(30, 60), view_center_point=(50, 50), view_height=60)
    at = open_sheet(orlix, doc)

    orlix.double_click(*at(130, 100))
    orlix.wait_idle()
    orlix.command('(setvar "USERI1" (getvar "CVPORT"))')
    orlix.click(*at(170, 100))
    orlix.wait_idle()
    orlix.command('(setvar "USERI2" (getvar "CVPORT"))')
    orlix.double_click(*at(150, 136))
    orlix.wait_idle()
    orlix.command('(setvar "USERI3" (getvar "CVPORT"))')
    header = ezdxf.readfile(orlix.save_as("clicked.dxf")).header
    first, second, last = header["$USERI1"], header["$USERI2"], header["$USERI3"]
    assert first > 1 and second > 1 and first != second, (first, second)
    assert last == 1, "after the double click on the paper CVPORT is %s" % last
