"""Clicking a sheet tab shows the sheet without marking the drawing as
changed: the main window's title gains no "*" however often the user goes
between the model and the sheets; a change made on the sheet marks it. The
drawing is written by ezdxf; judged by the title and the saved drawing."""

import ezdxf


def test_clicking_sheet_tabs_leaves_the_drawing_unchanged(orlix):
    document = ezdxf.new("R2010")
    document.modelspace().add_line((0, 0), (20, 0))
    document.layouts.get("Layout1").add_viewport(center=(100, 80), size=(80, 60), view_center_point=(10, 0),
                                                 view_height=40)
    document.layouts.new("Layout2")
    path = orlix.work / "tabs.dxf"
    document.saveas(path)
    orlix.start(str(path))
    orlix.wait_title(r"tabs\.dxf")
    orlix.wait_idle()
    (left, _, _, bottom), _ = orlix.view()
    # The tabs lie just below the drawing view: Model, Layout1, Layout2.
    for x in (100, 170, 30, 100):
        before = orlix.grab()
        orlix.click(left + x, bottom + 12)
        orlix.wait_idle()
        orlix.wait_change(before, (left, bottom - 300, left + 400, bottom), least=200)
        orlix.wait_idle()
        title = orlix.title(orlix.main_window) or ""
        assert "tabs.dxf" in title and "*" not in title, (x, title)
    # A line drawn on the sheet is a change.
    orlix.focus(orlix.main_window)
    orlix.command("LINE")
    orlix.command("10,10")
    orlix.command("30,10")
    orlix.key("Return")
    orlix.wait_title(r"tabs\.dxf\*")
