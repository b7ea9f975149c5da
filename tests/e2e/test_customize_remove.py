"""Taking a button out of a tool bar lets go of its command: in the
Customize Interface dialog a command that a button still runs cannot be
deleted, and once the button is removed it can, and the saved
customization holds neither."""

from xml.etree import ElementTree

from test_keys_menus import CUSTOMIZE, open_customize

MACRO = "^C^C_LINE 1,1 9,9 ;"


def close_with_ok(orlix, dialog):
    """A click in the tree (which passes Enter on to the dialog), then Enter:
    OK writes the changes and closes the dialog."""
    left, top, width, height = orlix.geometry(dialog)
    orlix.click(left + 60, top + height // 2)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_no_window(CUSTOMIZE)
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def saved(orlix):
    """The commands and the tool-bar buttons named "Diagonal" in the
    customization the program saved in the fresh home."""
    files = [path for path in orlix.home.rglob("*.xml")
             if b"<definitions" in path.read_bytes() and b"Diagonal" in path.read_bytes()]
    if not files:
        return [], []
    root = ElementTree.parse(files[0]).getroot()
    commands = [d.get("id") for d in root.iter("definition") if d.get("name") == "Diagonal"]
    buttons = [t for t in root.iter("toolbar") if t.get("name") == "Diagonal"]
    return commands, buttons


def test_a_command_a_button_runs_is_deleted_only_after_the_button_is_removed(orlix):
    orlix.start()
    dialog = open_customize(orlix)
    # New Command, named and given its macro; from the key field past
    # Assign to the tool bars (the first chosen) and Add to Tool Bar.
    orlix.key("Tab", "space")
    orlix.wait_idle()
    orlix.type("Diagonal")
    orlix.key("Tab")
    orlix.type(MACRO)
    orlix.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")
    orlix.wait_idle()
    # Past the menus and Add to Menu, Remove Entry, to Delete Command: the
    # button still runs the command, so it stays.
    orlix.key("Tab", "Tab", "Tab", "Tab", "space")
    orlix.wait_idle()
    close_with_ok(orlix, dialog)
    commands, buttons = saved(orlix)
    assert len(commands) == 1 and len(buttons) == 1, (commands, buttons)
    assert buttons[0].get("definition_ref") == commands[0]

    # The button, last of the first tool bar (opened in the tree), is
    # removed; the command it ran is then chosen and deleted.
    first = orlix._customization().find(".//toolbars").find("toolbar")
    below = len(first.findall("toolbar")) + 1
    dialog = open_customize(orlix)
    orlix.key("Home", "Right", "Down", "Down", "Right", "Down", "Right", *(["Down"] * below))
    orlix.wait_idle()
    orlix.key(*(["Tab"] * 11), "space")
    orlix.wait_idle()
    orlix.key("Tab", "space")
    orlix.wait_idle()
    close_with_ok(orlix, dialog)
    assert saved(orlix) == ([], [])
