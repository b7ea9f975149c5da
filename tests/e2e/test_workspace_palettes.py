"""A workspace keeps a record of every palette of the main window, and a
record that does not say the palette shows hides it when the workspace is
made current."""

import re
import xml.etree.ElementTree as ElementTree

from orlix_e2e import ScenarioError


def start_drawing(orlix):
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def workspace_file(orlix):
    found = [p for p in orlix.home.rglob("*.xml") if "Classic Default" in p.read_text(errors="replace")
             and "<workspace" in p.read_text(errors="replace")]
    if not found:
        raise ScenarioError("no workspace file in the user's home")
    return found[0]


def windows(path):
    return {w.get("object_name"): w for w in ElementTree.parse(path).getroot().iter("window")}


def palette_right(orlix):
    """The width the main window gives right of the drawing view."""
    (_, _, view_right, _), _ = orlix.view()
    left, _, width, _ = orlix.geometry(orlix.main_window)
    return left + width - view_right


def test_every_palette_is_kept_and_a_record_without_visible_hides_its_palette(orlix):
    start_drawing(orlix)
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    path = workspace_file(orlix)
    records = windows(path)
    # The shipped workspace names the command window alone; the properties
    # palette and the Tool Matrix are kept beside it.
    assert "CommandWindow" in records
    assert len(records) >= 3, sorted(records)
    properties = [name for name, w in records.items() if "ropert" in (w.get("name") or "")]
    assert properties, sorted((name, w.get("name")) for name, w in records.items())

    # A workspace of its own whose properties record says nothing of showing.
    text = path.read_text().replace("Classic Default", "Plain Palettes")
    pattern = r'(<window object_name="%s"[^>]*?)\s+visible="[01]"' % re.escape(properties[0])
    text, count = re.subn(pattern, r"\1", text)
    assert count == 1
    (path.parent / "plain-palettes.xml").write_text(text)

    start_drawing(orlix)
    assert palette_right(orlix) > 150, "no palette docked right of the view"
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.command("Plain Palettes")
    orlix.wait_for(lambda: palette_right(orlix) < 60, "the properties palette to go with the workspace")
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.command("Classic Default")
    orlix.wait_for(lambda: palette_right(orlix) > 150, "the properties palette to come back")
