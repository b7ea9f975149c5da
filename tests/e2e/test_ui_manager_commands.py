"""The customization changed from the command line while the program runs:
CUILOAD loads a partial customization file as a group of its own and
CUIUNLOAD takes it out again (the main group stays); -TOOLBAR makes a tool
bar by name, which shows at once, and deletes it again; WORKSPACE lists the
workspaces, keeps the current one under a new name in a file of its own and
deletes it with its file. Judged by the windows on the screen, the files in
the user's home, the command line's text and what an automation client
lists."""

import ezdxf

from orlix_e2e import start_served


def empty_drawing(folder):
    path = folder / "empty85.dxf"
    doc = ezdxf.new("R2000")
    doc.modelspace().add_line((0, 0), (10, 10))
    doc.saveas(str(path))
    return path


def partial_file(folder):
    path = folder / "tools85.xml"
    path.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui>\n    <partial_file_list/>\n'
                    '    <group name="Tools85" id="{85858585-0000-0000-0000-000000000085}">\n'
                    '        <menus/>\n        <toolbars/>\n'
                    '        <definitions>\n'
                    '            <definition id="ID_T85" name="T85" command="_LINE" description=""/>\n'
                    '        </definitions>\n'
                    '    </group>\n</ui>\n')
    return path


def group_names(client):
    groups = client.get("/Application", "MenuGroups")
    return [client.get(client.call(groups, "Item", i), "Name") for i in range(client.get(groups, "Count"))]


def start(orlix):
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script, empty_drawing(orlix.work))
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    return client


def workspace_files(orlix, name):
    return [p for p in orlix.home.rglob("*.xml")
            if "<workspace" in p.read_text(errors="replace") and name in p.read_text(errors="replace")]


def test_groups_tool_bars_and_workspaces_change_from_the_command_line(orlix):
    client = start(orlix)
    shipped = group_names(client)
    assert "Tools85" not in shipped

    orlix.command("cuiload")
    orlix.command(str(partial_file(orlix.work)))
    orlix.wait_for(lambda: "Tools85" in group_names(client), "the partial file's group to load")

    # The listing names every group; the main group is not unloaded, the
    # partial one is (letter case aside).
    orlix.command("cuiunload")
    orlix.wait_for(lambda: "Customization groups loaded (" in orlix.output(), "the list of groups")
    listed = orlix.output().rsplit("Customization groups loaded (", 1)[1].splitlines()[0]
    assert "Tools85" in listed, listed
    orlix.command("tools85")
    orlix.wait_for(lambda: "Tools85" not in group_names(client), "the group to unload")
    assert group_names(client) == shipped
    orlix.command("cuiunload")
    orlix.command("Orlix")
    orlix.wait_for(lambda: "The main customization group cannot be unloaded." in orlix.output(),
                   "the main group to stay")
    assert group_names(client) == shipped

    # A tool bar made by name shows at once; deleted, it goes.
    orlix.command("-toolbar")
    orlix.command("Mine85")
    orlix.command("New")
    orlix.wait_window("^Mine85$")
    orlix.focus(orlix.main_window)
    orlix.command("-toolbar")
    orlix.command("Mine85")
    orlix.command("Delete")
    orlix.wait_no_window("^Mine85$")
    # The customization's own tool bars are not deleted here.
    orlix.command("-toolbar")
    orlix.command("Draw")
    orlix.command("Delete")
    orlix.wait_for(lambda: 'Toolbar "Draw" belongs to a customization file' in orlix.output(),
                   "the customization's tool bar to stay")

    # A workspace kept under a new name gets a file; listed, then deleted
    # with its file once another is current.
    orlix.command("workspace")
    orlix.command("saveas")
    orlix.command("Second85")
    orlix.wait_for(lambda: workspace_files(orlix, "Second85"), "the new workspace's file")
    orlix.command("workspace")
    orlix.command("setcurrent")
    orlix.wait_for(lambda: "Second85" in orlix.output().rsplit("Workspaces: ", 1)[-1].splitlines()[0],
                   "the list of workspaces")
    orlix.command("Classic Default")
    orlix.wait_idle()
    orlix.command("workspace")
    orlix.command("delete")
    orlix.command("second85")
    orlix.wait_for(lambda: not workspace_files(orlix, "Second85"), "the workspace's file to go")
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
