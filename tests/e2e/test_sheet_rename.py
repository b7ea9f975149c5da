"""The sheet tabs' "Rename" renames a sheet through its dialog; with "Copy
active print configuration" unticked the sheet leaves its print
configuration behind, while the other sheets keep theirs. The drawing is
written by ezdxf and the saved one read back with it."""

import ezdxf


def sheets_with_configurations(folder):
    document = ezdxf.new("R2010")
    document.modelspace().add_line((0, 0), (20, 0))
    first = document.layouts.get("Layout1")
    first.dxf_layout.dxf.page_setup_name = "Site A3"
    second = document.layouts.new("Layout2")
    second.dxf_layout.dxf.page_setup_name = "Site A1"
    path = folder / "sheets.dxf"
    document.saveas(path)
    return path


def test_renaming_a_sheet_without_its_print_configuration(orlix):
    drawing = sheets_with_configurations(orlix.work)
    orlix.start(str(drawing))
    orlix.wait_idle()
    (left, _, _, bottom), _ = orlix.view()
    before = orlix.grab()
    # The tabs lie just below the drawing view: Model, then Layout1.
    orlix.click(left + 100, bottom + 12, button=3)
    orlix.wait_change(before, (left, max(0, bottom - 300), left + 400, bottom + 40), least=500)
    # New, From Template..., Delete, Rename.
    orlix.key("Down", "Down", "Down", "Down", "Return")
    orlix.wait_window(r"^Rename Sheet$")
    orlix.key("ctrl+a")
    orlix.type("Survey Sheet")
    # Past OK and Cancel to the check box, which is ticked; unticked, OK.
    orlix.key("Tab", "Tab", "Tab", "space", "Return")
    orlix.wait_no_window(r"^Rename Sheet$")
    orlix.wait_idle()

    saved = ezdxf.readfile(str(orlix.save_as("renamed.dxf")))
    configurations = {layout.name: layout.dxf_layout.dxf.get("page_setup_name", "")
                      for layout in saved.layouts if layout.name != "Model"}
    assert configurations == {"Survey Sheet": "", "Layout2": "Site A1"}, configurations
