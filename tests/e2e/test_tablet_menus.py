"""Tablet menus of an older customization file: loaded with CUILOAD and kept
as a customization file of the same name, a menu keeps its grid row by row
with the cells its file leaves out empty, and a grid of more than 32,766
cells is refused (the menu stays without cells). Judged by the file the
program writes when it quits."""

import xml.etree.ElementTree as ElementTree

from orlix_e2e import ScenarioError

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


def main_customization_file(orlix):
    found = [p for p in orlix.home.rglob("orlix.xml") if "<ui" in p.read_text(errors="replace")]
    if not found:
        raise ScenarioError("no customization file in the user's home")
    return found[0]


def test_a_tablet_menu_keeps_its_grid_and_a_grid_past_the_limit_is_refused(orlix):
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
    menus = ElementTree.parse(kept).getroot().findall(".//tablet_menus/menu")
    assert len(menus) == 2
    first, refused = menus
    assert (first.get("rows_num"), first.get("columns_num")) == ("2", "2")
    cells = [[item.get("definition_ref") for item in row.findall("item")] for row in first.findall("row")]
    assert cells == [["MM_Line", "MM_Arc"], ["MM_Circle", ""]]
    assert (refused.get("rows_num"), refused.get("columns_num")) == ("0", "0")
    assert refused.findall("row/item") == []
