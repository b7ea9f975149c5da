"""What a user's own customization files give: a partial file of the older
XML format (.cui) is read, kept as a customization file of its menu group's
name, and its keys work in that run and the next; a menu entry of the macro
manager, which has no macro host here, is left out of its menu. Judged by
the circles the saved drawings hold, read with ezdxf."""

import re

import ezdxf

from test_user_files import first_start, quit_program

CUI = """<?xml version="1.0" encoding="utf-8"?>
<CustSection>
  <FileVersion MajorVersion="0" MinorVersion="0"/>
  <MenuGroup Name="EXTRAS">
    <MacroGroup Name="Extras">
      <MenuMacro UID="MM_Ring"><Macro type="Any"><Name>Ring</Name><Command>^C^C_CIRCLE 3,4 7 </Command></Macro></MenuMacro>
    </MacroGroup>
    <MenuRoot>
      <AcceleratorRoot>
        <MenuAccelerator><Accelerator><KeyCombo accKeys="Ctrl+Shift" AccelChar="K"/>
          <MenuItem><MacroRef MenuMacroID="MM_Ring"/></MenuItem></Accelerator></MenuAccelerator>
      </AcceleratorRoot>
    </MenuRoot>
  </MenuGroup>
</CustSection>
"""


def circles_of(path):
    return sorted((round(c.dxf.center.x, 6), round(c.dxf.center.y, 6), round(c.dxf.radius, 6))
                  for c in ezdxf.readfile(str(path)).modelspace().query("CIRCLE"))


def start_on_new_drawing(orlix, name):
    path = orlix.work / name
    doc = ezdxf.new("R2010")
    doc.set_modelspace_vport(height=40, center=(5, 5))
    doc.saveas(path)
    orlix.start(path)
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def list_partial_file(ui, name):
    text = ui.read_text()
    listed = '<partial_file file_name="%s"/>' % name
    text, count = re.subn(r"<partial_file_list\s*/>", "<partial_file_list>%s</partial_file_list>" % listed, text,
                          count=1)
    assert count == 1, "the customization file lists partial files already"
    ui.write_text(text)


def test_a_cui_partial_file_loads_under_its_menu_groups_name_and_its_key_runs(orlix):
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    (ui.parent / "extras.cui").write_text(CUI)
    list_partial_file(ui, "extras.cui")

    for run in ("first", "second"):
        start_on_new_drawing(orlix, "%s.dxf" % run)
        orlix.key("ctrl+shift+k")
        orlix.wait_idle()
        saved = orlix.save_as("%s-after.dxf" % run)
        assert circles_of(saved) == [(3.0, 4.0, 7.0)], "%s run: %s" % (run, circles_of(saved))
        assert "names no group" not in orlix.output()
        quit_program(orlix)
        err = orlix.stderr_path.read_text(errors="replace")
        assert "names no group" not in err and "not loaded" not in err, err
        # Kept as a customization file beside it, under the group's name,
        # which the main file lists in its place.
        made = ui.parent / "extras.xml"
        assert made.is_file(), sorted(p.name for p in ui.parent.iterdir())
        assert 'name="EXTRAS"' in made.read_text()
        assert "extras.cui" not in ui.read_text(), "the main file still lists the .cui file"


def test_a_macro_manager_entry_in_a_users_menu_is_left_out(orlix):
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    draw = '<menu UID="ID_MnDraw" name="&amp;Draw" definition_ref="">'
    assert text.count(draw) == 1, "the Draw menu changed"
    # First in the Draw menu: the macro manager's entry, then an entry of
    # the user's own; both draw a circle, of different radii.
    text = text.replace(draw, draw + '\n<menu UID="PMI_User_MACROS" name="Macros..." definition_ref="ID_VSTAMANAGER"/>'
                        '\n<menu UID="PMI_User_RING" name="Ring" definition_ref="ID_USER_RING"/>')
    text = text.replace("<definitions>", '<definitions>\n'
                        '<definition id="ID_VSTAMANAGER" name="Macros..." command="^C^C_CIRCLE 3,4 7 "/>\n'
                        '<definition id="ID_USER_RING" name="Ring" command="^C^C_CIRCLE 3,4 5 "/>', 1)
    ui.write_text(text)

    start_on_new_drawing(orlix, "menus.dxf")
    # The Draw menu, the fourth of the bar, its first entry.
    orlix.click(*orlix.first_menu_point())
    orlix.key("Right", "Right", "Right", "Home", "Return")
    orlix.wait_idle()
    saved = orlix.save_as("after.dxf")
    assert circles_of(saved) == [(3.0, 4.0, 5.0)], circles_of(saved)
