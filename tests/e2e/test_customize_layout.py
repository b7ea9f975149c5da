"""The Customize Interface dialog reorders tool-bar buttons and menu entries
(Move Up, Move Down), gives a command an icon chosen as an image file, and
edits what a workspace shows (its tool bars, menus and status bar). OK saves
the customization and workspace files and the main window shows the change at
once. Judged by the saved files and by the tool-bar row's pixels."""

import struct
import zlib
from xml.etree import ElementTree

from test_customize_remove import close_with_ok
from test_keys_menus import open_customize
from test_property_boxes import tool_bar_boxes

RED = (255, 0, 0)


def write_png(path, colour, size=16):
    """A square PNG of one colour, written by hand."""
    raw = b"".join(b"\x00" + bytes(colour) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    return path


def saved_file(orlix, marker):
    """The saved file in the fresh home that holds the marker's bytes."""
    files = [path for path in orlix.home.rglob("*.xml") if marker in path.read_bytes()]
    assert files, "no file holding %r was saved" % marker
    return ElementTree.parse(files[0]).getroot()


def red_in(orlix, centre):
    x, y = centre
    shot = orlix.grab()
    return sum(1 for _, _, pixel in shot.region(x - 6, y - 6, x + 7, y + 7) if pixel == RED)


def test_a_button_and_a_menu_entry_moved_and_an_icon_chosen_are_saved_and_shown(orlix):
    icon = write_png(orlix.work / "red square.png", RED)
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    assert not red_in(orlix, orlix.toolbar_button("Standard", "Open..."))

    dialog = open_customize(orlix)
    # The group, its Tool Bars, the first (Standard) opened, its first button (New).
    orlix.key("Home", "Right", "Down", "Down", "Right", "Down", "Right", "Down")
    orlix.wait_idle()
    orlix.key("alt+w")                              # Move Down: after Open...
    orlix.wait_idle()
    orlix.key("alt+s")                              # Choose Small Icon...
    orlix.wait_window(r"^Choose Small Icon$")
    orlix.type(str(icon))
    orlix.key("Return")
    orlix.wait_no_window(r"^Choose Small Icon$")
    # The Menus, the first (File) opened, its first entry (New): it cannot
    # go up, and goes down after Open....
    orlix.focus(dialog)
    orlix.key("alt+z")                              # back to the tree
    orlix.key("Home", "Right", "Down", "Right", "Down", "Right", "Down")
    orlix.wait_idle()
    orlix.key("alt+u")
    orlix.wait_idle()
    orlix.key("alt+w")
    orlix.wait_idle()
    close_with_ok(orlix, dialog)

    root = saved_file(orlix, b"red square.png")
    standard = next(t for t in root.iter("toolbar") if t.get("name") == "Standard" and t.find("toolbar") is not None)
    names = [b.get("name") for b in standard.findall("toolbar")]
    assert names[:3] == ["Open...", "New", "Save"], names
    file_menu = next(m for m in root.iter("menu") if m.get("UID") == "ID_MnFile")
    entries = [m.get("name") for m in file_menu.findall("menu")]
    assert entries[:3] == ["Open...", "New", ""], entries
    new = next(d for d in root.iter("definition") if d.get("id") == "ID_NEW")
    assert new.get("smallIconName") == str(icon), new.attrib
    # The second button of the row is now New, drawn with the red square.
    orlix.wait_for(lambda: red_in(orlix, orlix.toolbar_row_icons()[1]) > 50, "the red icon second in the row")
    assert not red_in(orlix, orlix.toolbar_row_icons()[0])


def test_a_workspace_edited_to_leave_out_a_tool_bar_and_the_status_bar(orlix):
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    assert len(tool_bar_boxes(orlix)) >= 2, "the Properties tool bar's boxes"

    dialog = open_customize(orlix)
    orlix.key("End", "Right", "Down")              # Workspaces, its first
    orlix.wait_idle()
    orlix.key("alt+h")                              # the list of what it shows
    orlix.key("End", "space")                       # its last: Tool bar Properties
    orlix.key("alt+b")                              # Status bar off
    orlix.wait_idle()
    close_with_ok(orlix, dialog)

    root = saved_file(orlix, b"root_toolbar_items")
    toolbars = [t.get("uid") for t in root.iter("toolbar")]
    assert "ID_TbProperties" not in toolbars and "ID_TbStandard" in toolbars, toolbars
    bar = root.find(".//status_bar_visible")
    assert bar is not None and bar.get("status_bar_visible") == "0", ElementTree.tostring(root)[:400]
    orlix.wait_for(lambda: len(boxes_or_none(orlix)) < 2, "the Properties tool bar to go")


def boxes_or_none(orlix):
    try:
        return tool_bar_boxes(orlix)
    except AssertionError:
        return []
