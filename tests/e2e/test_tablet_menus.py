"""Tablet menus of the user's customization. An older customization file
loaded with CUILOAD is kept as a customization file of the same name: a menu
keeps its grid row by row with the cells its file leaves out empty. A menu
the program does not take in (obsolete, or a grid of more than 32,766 cells)
stays in the user's file as it stood, run after run, and the menus it holds
are written back once each. Other programs reach a menu group's tablet
menus through the automation objects: counts past the limit, cells outside
the grid and commands the group lacks are refused, and what they change is
what the saved file holds. Judged by the files the program writes, read as
XML, and by the answers of the automation objects.

A pen on a tablet picking a cell of a menu area cannot be driven here: the
virtual screen has no tablet, and X input gives no tablet events."""

import xml.etree.ElementTree as ElementTree

from orlix_e2e import ScenarioError, start_served
from test_automation_menus import empty_drawing, main_group
from test_user_files import first_start, quit_program

E_FAIL = "TRIV_AC_X.Error.E_FAIL"
E_INVALIDARG = "TRIV_AC_X.Error.E_INVALIDARG"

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


def test_other_programs_change_tablet_menus_within_their_limits_and_the_group_saves_them(orlix):
    ui = with_user_menus(orlix)
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    group = main_group(client)
    menus = client.get(group, "TabletMenus")

    # The menus the program took in from the file, numbered anew.
    assert client.get(menus, "Count") == 2
    grid = client.call(menus, "Item", 0)
    assert client.get(grid, "Uid") == "TMI_1"
    assert client.get(client.call(menus, "Item", "TMI_2"), "Uid") == "TMI_2"
    assert (client.get(grid, "RowCount"), client.get(grid, "ColumnCount")) == (2, 3)
    assert client.get(grid, "Name") == "Line"
    assert client.call(grid, "GetItem", 0, 0) == "ID_LINE"
    assert [client.call(grid, "GetItem", *cell) for cell in ((1, 2), (2, 0), (0, 3), (-1, 0))] == [""] * 4
    assert client.error_of(client.call, menus, "Item", 2)[0] == E_INVALIDARG

    # Counts within 32,766 cells are taken; past them, or below 0, refused.
    client.put(grid, "ColumnCount", 180)
    client.put(grid, "RowCount", 182)
    for member, value in (("RowCount", 183), ("RowCount", -1), ("ColumnCount", 181), ("ColumnCount", -3)):
        name, words = client.error_of(client.put, grid, member, value)
        assert name == E_INVALIDARG and "32766" in words, (member, value, name, words)
    assert (client.get(grid, "RowCount"), client.get(grid, "ColumnCount")) == (182, 180)
    assert client.call(grid, "GetItem", 0, 0) == "ID_LINE"
    client.put(grid, "RowCount", 2)
    client.put(grid, "ColumnCount", 3)

    # A new grid: its cells take the group's commands; a cell outside it
    # or a command the group lacks is refused and changes nothing.
    square = client.call(menus, "Add", 3, 3)
    assert client.get(square, "Uid") == "TMI_3"
    for row, column, command in ((0, 0, "ID_CIRCLE"), (1, 1, "ID_ARC"), (2, 2, "ID_LINE"), (2, 0, "ID_LINE")):
        client.call(square, "SetItem", row, column, command)
    for cell in ((3, 0, "ID_LINE"), (0, 3, "ID_LINE"), (0, 0, "ID_NOT_THERE")):
        assert client.error_of(client.call, square, "SetItem", *cell)[0] == E_INVALIDARG, cell
    assert client.call(square, "GetItem", 0, 0) == "ID_CIRCLE"
    # Two rows: the third goes; three again: it comes back empty.
    client.put(square, "RowCount", 2)
    client.put(square, "RowCount", 3)
    assert [client.call(square, "GetItem", 2, column) for column in range(3)] == ["", "", ""]
    assert client.call(square, "GetItem", 1, 1) == "ID_ARC"
    for rows, columns in ((183, 180), (-1, 2), (2, 16384)):
        assert client.error_of(client.call, menus, "Add", rows, columns)[0] == E_INVALIDARG, (rows, columns)
    assert client.get(menus, "Count") == 3

    # A grid of no cells names no command.
    empty = client.call(menus, "Add", 2, 0)
    assert client.error_of(client.get, empty, "Name")[0] == E_FAIL
    client.put(empty, "Obsolete", True)
    assert client.get(empty, "Obsolete") is True

    # The menu whose cell names a command the file lacks goes; its object
    # answers an error from then on.
    unknown = client.call(menus, "Item", 1)
    client.call(menus, "Remove", 1)
    assert client.get(menus, "Count") == 3
    assert client.error_of(client.get, unknown, "RowCount")[0] == E_FAIL
    assert [client.get(client.call(menus, "Item", i), "Uid") for i in range(3)] == ["TMI_1", "TMI_3", "TMI_4"]

    client.call(group, "Save", 1)
    saved = tablet_menus(ui)
    assert saved == [("1", "1", "true", [["ID_ARC"]]),
                     ("183", "180", None, [["ID_CIRCLE"]]),
                     ("2", "3", None, [["ID_LINE", "", ""], ["", "", ""]]),
                     ("3", "3", None, [["ID_CIRCLE", "", ""], ["", "ID_ARC", ""], ["", "", ""]]),
                     ("2", "0", "true", [[], []])], saved
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0

    # Read again: the obsolete grid is not taken in; the others are, under
    # new uids.
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    menus = client.get(main_group(client), "TabletMenus")
    assert client.get(menus, "Count") == 2
    square = client.call(menus, "Item", 1)
    assert client.get(square, "Uid") == "TMI_2"
    assert [client.call(square, "GetItem", row, row) for row in range(3)] == ["ID_CIRCLE", "ID_ARC", ""]
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    assert tablet_menus(ui) == saved
