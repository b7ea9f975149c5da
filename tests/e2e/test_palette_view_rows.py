"""With nothing selected the properties palette shows the view on the
screen (its centre, height and width) from the first paint on: of the model
in a drawing just opened, whose stored view ("*Active") is not what the
window shows, and of a sheet's paper, where the wheel zooms. Judged by the
palette's pixels: the rows at the first paint look as they do once the
view has been zoomed in and back out to where it was, and differ while it
is zoomed in."""

import ezdxf
import pytest

from test_properties_palette import palette_rect, palette_shot, show_palette


def rows_of(orlix, rect):
    """The palette's rows, once the view and the palette have settled."""
    orlix.wait_idle()
    return palette_shot(orlix, rect)


def zoomed_in_and_back(orlix, rect, zoom_in, zoom_out):
    """The palette's rows while the view is zoomed in, and once it has been
    zoomed back out to where it was."""
    first = rows_of(orlix, rect)
    zoom_in()
    orlix.wait_for(lambda: orlix.grab().differs_from(first, rect) > 30, "the rows to follow the zoom")
    inside = rows_of(orlix, rect)
    zoom_out()
    orlix.wait_idle()
    return first, inside, rows_of(orlix, rect)


def test_at_open_the_rows_show_the_models_view_on_the_screen(orlix):
    """The sample's "*Active" record says centre 0,0 and height 1000; the
    window shows the whole plan."""
    orlix.start(orlix.copy_sample())
    rect = show_palette(orlix)

    def zoom(factor):
        orlix.command("ZOOM")
        orlix.command(factor)

    first, inside, back = zoomed_in_and_back(orlix, rect, lambda: zoom("2X"), lambda: zoom("0.5X"))
    assert back.differs_from(first, rect) < 10, "the rows at the first paint do not show the view on the screen"
    assert inside.differs_from(first, rect) > 30


def sheet_drawing(with_own_viewport):
    """A sheet, A4 across, with a viewport onto the model's circle; its own
    viewport as ezdxf makes it, or none (the program gives it one)."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_circle((50, 50), 10)
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
    if not with_own_viewport:
        for viewport in sheet.viewports():
            sheet.delete_entity(viewport)
    sheet.add_viewport(center=(130, 100), size=(60, 60), view_center_point=(50, 50), view_height=120)
    return doc


@pytest.mark.parametrize("with_own_viewport", [True, False], ids=["own viewport", "none of its own"])
def test_on_a_sheet_the_rows_show_the_papers_view_and_follow_the_wheel(orlix, with_own_viewport):
    path = orlix.work / "sheet.dxf"
    sheet_drawing(with_own_viewport).saveas(str(path))
    orlix.start(path)
    orlix.command("_SHEET_CONTROL A Layout1")
    rect = show_palette(orlix)
    (left, top, right, bottom), _ = orlix.view()
    # Over the paper, away from the viewport's middle.
    point = (left + (right - left) // 4, top + (bottom - top) // 4)
    first, inside, back = zoomed_in_and_back(orlix, rect, lambda: orlix.wheel(*point, 3),
                                             lambda: orlix.wheel(*point, -3))
    assert inside.differs_from(first, rect) > 30
    assert back.differs_from(first, rect) < 10, "the rows at the first paint do not show the paper's view"
