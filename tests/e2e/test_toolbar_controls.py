"""Tool-bar buttons of the program's own controls follow their rules: the
action recorder's Record button is usable while nothing records and its
Stop button only while something does; of the in-place reference edit's
buttons, Edit is usable while no edit runs and Save only while one does
(none runs here). A button that is not usable runs nothing when clicked.
The tool bar comes from a partial customization file loaded with CUILOAD
and is shown with -TOOLBAR. Judged by the command line's text."""

import ezdxf

from orlix_e2e import ScenarioError, start_served
from test_automation_menus import inked_columns

BUTTONS = [("Record", "ID_RECORDMACRO", "^C^C_ACTRECORD", "circle.svg"),
           ("Stop", "ID_STOPMACRO", "^C^C_ACTSTOP", "erase.svg"),
           ("Edit", "ID_EDITCOMPONENT", '(prin1 "EDIT-RAN")', "line.svg"),
           ("Save", "ID_SAVECOMPONENT", '(prin1 "SAVE-RAN")', "save.svg")]


def partial_file(folder):
    buttons = "".join('                <toolbar UID="TTB_85_%s" name="%s" definition_ref="%s"/>\n'
                      % (name.upper(), name, ident) for name, ident, _, _ in BUTTONS)
    definitions = "".join('            <definition id="%s" name="%s" command="%s" iconRecource="" iconName="%s" '
                          'smallIconName="%s" description=""/>\n'
                          % (ident, name, macro.replace('"', "&quot;"), icon, icon)
                          for name, ident, macro, icon in BUTTONS)
    path = folder / "controls85.xml"
    path.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui>\n    <partial_file_list/>\n'
                    '    <group name="Controls85" id="{85858585-0000-0000-0000-0000000000c5}">\n'
                    '        <menus/>\n        <toolbars>\n'
                    '            <toolbar UID="TB_Controls85" name="Controls85" definition_ref="" '
                    'on_by_default="true" movable="true" orientation="16" def_x_location="400" '
                    'def_y_location="300" rows="1" dock_row="0" dock_column="0">\n'
                    + buttons + '            </toolbar>\n        </toolbars>\n        <definitions>\n'
                    + definitions + '        </definitions>\n    </group>\n</ui>\n')
    return path


def test_control_buttons_are_usable_as_their_rules_say(orlix):
    drawing = orlix.work / "controls85.dxf"
    doc = ezdxf.new("R2000")
    doc.modelspace().add_line((0, 0), (10, 10))
    doc.saveas(str(drawing))
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    start_served(orlix, "-b", script, drawing)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    orlix.command("cuiload")
    orlix.command(str(partial_file(orlix.work)))
    orlix.wait_idle()
    orlix.command("-toolbar")
    orlix.command("Controls85")
    orlix.command("Show")
    window = orlix.wait_window("^Controls85$")
    orlix.wait_idle()
    x, y, width, height = orlix.geometry(window)
    # A band across the buttons' middle, inside the tool bar's frame.
    middle = y + height // 2
    buttons = inked_columns(orlix.grab(), (x + 2, middle - 7, x + width - 2, middle + 7))
    if len(buttons) < len(BUTTONS):
        raise ScenarioError("found %d buttons on the tool bar, expected %d" % (len(buttons), len(BUTTONS)))
    record, stop, edit, save = buttons[:4]

    def click(button):
        orlix.click(*button)
        orlix.wait_idle()

    # No reference edit runs: Save runs nothing, Edit runs its macro.
    click(save)
    click(edit)
    orlix.wait_for(lambda: "EDIT-RAN" in orlix.output(), "the edit button's macro")
    assert "SAVE-RAN" not in orlix.output()

    # Nothing records: Stop runs nothing; Record starts, and then only Stop runs.
    click(stop)
    click(record)
    orlix.wait_for(lambda: "Recording actions." in orlix.output(), "the recorder to start")
    assert "The action recorder is not recording." not in orlix.output()
    click(record)
    click(stop)
    orlix.wait_for(lambda: "Nothing was recorded that an action macro could play." in orlix.output(),
                   "the recorder to stop")
    assert "The action recorder is recording already." not in orlix.output()
    assert orlix.output().count("Recording actions.") == 1
