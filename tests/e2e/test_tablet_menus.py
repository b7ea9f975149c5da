"""Tablet menus of the user's customization. An older customization file
loaded with CUILOAD is kept as a customization file of the same name: a menu
keeps its grid row by row with the cells its file leaves out empty. A menu
the program does not take in (obsolete, or a grid of more than 32,766 cells)
stays in the user's file as it stood, run after run, and the menus it holds
are written back once each. Judged by the files the program writes, read
as XML.

A pen on a tablet picking a cell of a menu area cannot be driven here: the
virtual screen has no tablet, and X input gives no tablet events."""

import xml.etree.ElementTree as ElementTree

from orlix_e2e import ScenarioError
from test_user_files import first_start, quit_program

CUI = """<?xml version="1.0" encoding="utf-8"?>
<CustSection>
  <MenuGroup Name="TABLET85">
    <MacroGroup Name="Main">
      <MenuMacro UID="MM_Line"><Macro><Name>Line</Name><Command>^C^C_line</Command></Macro></MenuMacro>
      <MenuMacro UID="MM_Arc"><Macro><Name>Arc</Name><Command>^C^C_arc</Command></Macro></MenuMacro>
      <MenuMacro UID="MM_Circle"><Macro><Name>Circle</Name><Command>^C^C_circle</Command></Macro></MenuMacro>
    </MacroGroup>
    <MenuRoot>
      <TabletMenuRoot>
        <TabletMenu Rows="2" Columns="2">
          <TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_Line"/></MenuItem></TabletMenuItem>
          <TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_Arc"/></MenuItem></TabletMenuItem>
          <TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_Circle"/></MenuItem></TabletMenuItem>
        </TabletMenu>
        <TabletMenu Rows="2" Columns="16384">
          <TabletMenuItem><MenuItem><MacroRef MenuMacroID="MM_Line"/></MenuItem></TabletMenuItem>
        </TabletMenu>
      </TabletMenuRoot>
    </MenuRoot>
  </MenuGroup>
</CustSection>
"""

# The user's tablet menus: an obsolete one, one past the limit, one the
# program holds with fewer rows and items than its counts, and one whose
# cell names a command the file does not have, with a row beyond its count;
# with a comment and attributes of the user's own.
USER_MENUS = """<tablet_menus>
            <!-- the digitizer in room 4 -->
            <menu rows_num="1" columns_num="1" obsolete="true"><row><item definition_ref="ID_ARC"/></row></menu>
            <menu rows_num="183" columns_num="180" note="mine"><row><item definition_ref="ID_CIRCLE"/></row></menu>
            <menu rows_num="2" columns_num="3" note="mine"><row><item definition_ref="ID_LINE"/></row></menu>
            <menu rows_num="1" columns_num="2"><row><item definition_ref="ID_NOPE"/><item definition_ref="ID_CIRCLE"/></row>
                <row><item definition_ref="ID_ARC"/></row></menu>
        </tablet_menus>"""

PARTIAL = """<?xml version="1.0" encoding="UTF-8"?>
<ui>
    <partial_file_list/>
    <group name="Extra%(n)d" id="{85858585-0000-0000-0000-00000000000%(n)d}">
        <menus/>
        <toolbars/>
    </group>
</ui>
"""


def main_customization_file(orlix):
    found = [p for p in orlix.home.rglob("orlix.xml") if "<ui" in p.read_text(errors="replace")]
    if not found:
        raise ScenarioError("no customization file in the user's home")
    return found[0]


def tablet_menus(path):
    """Each "menu" of the file's tablet menus: (rows_num, columns_num,
    obsolete, the definition_ref of each item row by row)."""
    menus = ElementTree.parse(path).getroot().findall(".//tablet_menus/menu")
    return [(menu.get("rows_num"), menu.get("columns_num"), menu.get("obsolete"),
             [[item.get("definition_ref") for item in row.findall("item")] for row in menu.findall("row")])
            for menu in menus]


def with_user_menus(orlix):
    """The main customization file of a first start, its tablet menus the user's."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    assert text.count("<tablet_menus/>") == 1, "the shipped file has tablet menus"
    ui.write_text(text.replace("<tablet_menus/>", USER_MENUS))
    return ui


def test_a_tablet_menu_keeps_its_grid_and_a_grid_past_the_limit_is_kept_unused(orlix):
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    # Beside the profile's main customization file, where a name alone finds it.
    folder = main_customization_file(orlix).parent
    (folder / "tablet85.cui").write_text(CUI)

    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    orlix.command("cuiload")
    orlix.command("tablet85.cui")
    orlix.wait_idle()
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0

    kept = folder / "tablet85.xml"
    assert kept.exists(), sorted(p.name for p in folder.iterdir())
    # The grid past the limit is not the program's to use, but the file made
    # of the older one keeps it, its one item in its first row.
    assert tablet_menus(kept) == [("2", "2", None, [["MM_Line", "MM_Arc"], ["MM_Circle", ""]]),
                                  ("2", "16384", None, [["MM_Line"]])]


def test_saving_writes_each_tablet_menu_back_once_and_keeps_those_not_taken_in(orlix):
    ui = with_user_menus(orlix)
    # The grid held is written whole; the rest as it stood.
    expected = [("1", "1", "true", [["ID_ARC"]]),
                ("183", "180", None, [["ID_CIRCLE"]]),
                ("2", "3", None, [["ID_LINE", "", ""], ["", "", ""]]),
                ("1", "2", None, [["ID_NOPE", "ID_CIRCLE"], ["ID_ARC"]])]
    for run in (1, 2):
        # Each run changes the main group (a partial file joins it), so the
        # program writes the group when it ends.
        (ui.parent / ("extra%d.xml" % run)).write_text(PARTIAL % {"n": run})
        orlix.start()
        orlix.focus(orlix.main_window)
        orlix.wait_idle()
        orlix.command("cuiload")
        orlix.command("extra%d.xml" % run)
        orlix.wait_idle()
        quit_program(orlix)
        assert "extra%d.xml" % run in ui.read_text(), "run %d did not write the main file" % run
        assert tablet_menus(ui) == expected, "run %d" % run
        text = ui.read_text()
        assert (text.count("<!-- the digitizer in room 4 -->"), text.count('note="mine"')) == (1, 2), "run %d" % run

