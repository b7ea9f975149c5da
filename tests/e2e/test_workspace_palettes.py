"""A workspace keeps a record of every palette of the main window; a record
that does not say the palette shows hides it when the workspace is made
current, and a palette docks only in the areas its record lets it."""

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


FLOATING = r"^Properties window$"


def drag_palette(orlix, start):
    """The properties palette, by its title at start, onto the main window's
    left edge."""
    (_, top, _, bottom), _ = orlix.view()
    left, _, _, _ = orlix.geometry(orlix.main_window)
    orlix.drag(start, (left + 4, (top + bottom) // 2))
    orlix.wait_idle()


def test_a_palette_docks_only_where_its_workspace_record_lets_it(orlix):
    start_drawing(orlix)
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    path = workspace_file(orlix)
    properties = [name for name, w in windows(path).items() if "ropert" in (w.get("name") or "")][0]
    text = path.read_text().replace("Classic Default", "Right Only")
    pattern = r'(<window object_name="%s"[^>]*?available_orientations=")\d+"' % re.escape(properties)
    text, count = re.subn(pattern, r'\g<1>2"', text)
    assert count == 1
    (path.parent / "right-only.xml").write_text(text)

    # Where the workspace lets it, the palette docks at the left edge (beside
    # the Tool Matrix): it leaves the right of the view and is no window of
    # its own.
    start_drawing(orlix)
    (left, top, docked_right, _), _ = orlix.view()
    drag_palette(orlix, (docked_right + 70, top + 9))
    orlix.wait_for(lambda: orlix.view()[0][2] > docked_right + 100, "the palette to leave the right dock")
    assert orlix.find_window(FLOATING) is None, "the palette floats where it may dock"

    # A workspace that lets it dock at the right only: dragged from the left
    # dock to the left edge again, it floats.
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.command("Right Only")
    orlix.wait_idle()
    window_left, _, _, _ = orlix.geometry(orlix.main_window)
    drag_palette(orlix, (window_left + 60, top + 9))
    orlix.wait_window(FLOATING)
