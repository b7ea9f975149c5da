"""A client's call never waits for a person and never misleads it: a file
that is no drawing is refused with its reason and no box on screen, SaveAs
without a type writes DXF, a failed save is not announced as ended, a file
that holds no profile is not imported, an unknown member is an unknown
method, a quit that would lose changes is refused, and commands sent while a
command waits answer that command (Escape in them cancels it). The Document
hands out its pick-first and current selections, a space takes new lines and
circles, and the user guide's example answers when the bus starts the program."""

import os
import shlex
import subprocess
from pathlib import Path

import dbus
import ezdxf

from orlix_e2e import WAIT_TIMEOUT, _wait, start_served
from test_automation_document import command_done as ended
from test_automation_document import drawing_by_another_program, open_drawing

E_FAIL = "TRIV_AC_X.Error.E_FAIL"
UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod"


def entities_of(path):
    return sorted((e.dxftype(), tuple(round(v, 6) for v in (e.dxf.start if e.dxftype() == "LINE" else e.dxf.center)))
                  for e in ezdxf.readfile(path).modelspace())


def test_a_file_that_is_no_drawing_is_refused_with_its_reason_and_nothing_on_screen(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    documents, document = open_drawing(client, orlix, fixture)
    count = client.get(documents, "Count")
    windows = orlix.window_ids()
    not_drawing = orlix.work / "notes.dxf"
    not_drawing.write_text("these are notes, not a drawing\n")

    # The call answers by itself: before, it waited for a person to press OK.
    name, message = client.error_of(client.call, documents, "Open", str(not_drawing))
    assert name == E_FAIL
    assert message.strip(), "the error does not say why"
    assert client.get(documents, "Count") == count
    assert orlix.window_ids() <= windows, orlix.windows()
    # The program goes on serving: the drawing it had is still there.
    assert client.get(document, "Name") == "fixture.dxf"

    # Unknown members are unknown methods, on the object's own interface as
    # on the generic one.
    for interface, member in (("TRIV_AC_X.Dispatch", "Frobnicate"), ("", "Frobnicate")):
        try:
            client.bus.call_blocking(client.NAME, "/Application", interface or None, member, "", [])
        except dbus.exceptions.DBusException as error:
            assert error.get_dbus_name() == UNKNOWN_METHOD, (interface, error.get_dbus_name())
        else:
            raise AssertionError("%s.%s answered" % (interface, member))
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_saveas_without_a_type_writes_dxf_and_a_failed_save_does_not_end(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)

    # Into a folder that does not exist: refused, begun but never ended.
    nowhere = orlix.work / "no-such-folder" / "copy.dxf"
    name, message = client.error_of(client.call, document, "SaveAs", str(nowhere))
    assert name == E_FAIL and message
    saved = orlix.work / "copy.dxf"
    client.call(document, "SaveAs", str(saved))
    client.wait_event("EndSave", str(saved))
    assert ezdxf.readfile(saved).modelspace().query("CIRCLE")
    assert client.heard("EndSave", str(nowhere)) == []
    assert not nowhere.exists()
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_a_file_that_holds_no_profile_is_not_imported(orlix):
    client = start_served(orlix)
    preferences = client.get("/Application", "Preferences")
    profiles = client.get(preferences, "Profiles")
    not_profile = orlix.work / "profile.xml"
    not_profile.write_text("just some words\n")
    name, message = client.error_of(client.call, profiles, "ImportProfile", "Imported", str(not_profile), True)
    assert name == E_FAIL and "no profile" in message, message
    assert "Imported" not in client.call(profiles, "GetAllProfileNames")

    # A profile the program itself wrote still comes in.
    exported = orlix.work / "exported.arg"
    current = client.get(profiles, "ActiveProfile")
    client.call(profiles, "ExportProfile", current, str(exported))
    client.call(profiles, "ImportProfile", "Imported", str(exported), True)
    assert "Imported" in client.call(profiles, "GetAllProfileNames")
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_quit_with_unsaved_changes_is_refused_and_asks_nobody(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)
    client.call(document, "SendCommand", "_LINE 0,0 10,10  ")
    ended(client, document, "LINE")
    windows = orlix.window_ids()

    name, message = client.error_of(client.call, "/Application", "Quit")
    assert name == E_FAIL and "fixture.dxf" in message, message
    # Still there and serving, with no question on screen.
    assert client.get(document, "Saved") is False
    assert orlix.window_ids() <= windows, orlix.windows()
    client.call(document, "Save")
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    assert [e.dxftype() for e in ezdxf.readfile(fixture).modelspace()] == ["CIRCLE", "LINE"]


def test_commands_sent_while_a_command_waits_answer_it_and_escape_cancels(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)

    # The line waits for its next point: the next text answers it.
    client.call(document, "SendCommand", "_LINE 0,0 ")
    client.wait_event("BeginCommand", "LINE")
    client.call(document, "SendCommand", "30,40  ")
    ended(client, document, "LINE")

    # Escape in the text cancels the circle that waits for its radius.
    client.call(document, "SendCommand", "_CIRCLE 5,5 ")
    client.wait_event("BeginCommand", "CIRCLE")
    client.call(document, "SendCommand", "\x1b")
    client.call(document, "SendCommand", "_LINE 1,2 3,4  ")
    ended(client, document, "LINE", 2)
    # Ctrl+C cancels too.
    client.call(document, "SendCommand", "_CIRCLE 7,7 \x03")
    _wait(lambda: len([e for e in client.heard("BeginCommand", "CIRCLE") if e[0] == document]) >= 2,
          WAIT_TIMEOUT, "the second circle")
    client.call(document, "SendCommand", "_LINE 9,9 8,8  ")
    ended(client, document, "LINE", 3)

    saved = orlix.work / "sent.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    assert entities_of(saved) == [("CIRCLE", (50.0, 25.0, 0.0)), ("LINE", (0.0, 0.0, 0.0)),
                                  ("LINE", (1.0, 2.0, 0.0)), ("LINE", (9.0, 9.0, 0.0))]
    assert client.heard("EndCommand", "CIRCLE") == []
    client.call(document, "Close", False)
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_the_document_hands_out_its_pick_first_and_current_selection_sets(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)
    client.call(document, "SendCommand", "_LINE 0,0 10,10  ")
    ended(client, document, "LINE")
    # Nothing picked yet.
    empty = client.get(document, "PickfirstSelectionSet")
    assert client.get(empty, "Count") == 0
    client.call(document, "SendCommand", "_PSELECT ALL  ")
    ended(client, document, "PSELECT")

    first = client.get(document, "PickfirstSelectionSet")
    second = client.get(document, "PickfirstSelectionSet")
    assert first != second
    assert client.get(first, "Count") == 2 and client.get(second, "Count") == 2
    active = client.get(document, "ActiveSelectionSet")
    assert client.get(document, "ActiveSelectionSet") == active
    assert client.get(active, "Count") == 2

    # The sets work as any other: erasing through one leaves an empty drawing.
    client.call(first, "Erase")
    saved = orlix.work / "erased.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    assert list(ezdxf.readfile(saved).modelspace()) == []
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_a_client_adds_lines_and_circles_to_the_model_space(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    _, document = open_drawing(client, orlix, fixture)
    space = client.get(document, "ModelSpace")
    before = client.get(space, "Count")
    line = client.call(space, "AddLine", [1.0, 2.0, 0.0], [11.0, 12.0, 0.0])
    circle = client.call(space, "AddCircle", [30.0, 30.0, 0.0], 4.5)
    assert client.get(line, "Handle") != client.get(circle, "Handle")
    assert client.get(space, "Count") == before + 2
    # A circle without a positive radius is refused and adds nothing.
    name, message = client.error_of(client.call, space, "AddCircle", [0.0, 0.0, 0.0], -1.0)
    assert name == "TRIV_AC_X.Error.E_INVALIDARG" and "radius" in message
    assert client.get(space, "Count") == before + 2
    saved = orlix.work / "added.dxf"
    client.call(document, "SaveAs", str(saved), 13)
    drawing = ezdxf.readfile(saved)
    assert [(tuple(e.dxf.start), tuple(e.dxf.end)) for e in drawing.modelspace().query("LINE")] == [
        ((1.0, 2.0, 0.0), (11.0, 12.0, 0.0))]
    assert sorted((tuple(e.dxf.center), e.dxf.radius) for e in drawing.modelspace().query("CIRCLE")) == [
        ((30.0, 30.0, 0.0), 4.5), ((50.0, 25.0, 0.0), 10.0)]
    assert not drawing.audit().has_errors
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_the_guides_example_answers_when_the_bus_starts_the_program(orlix):
    readme = (Path(os.environ["ORLIX_SOURCE_DIR"]) / "docs" / "user-guide.md").read_text()
    section = readme.split("## Automation on the session bus", 1)[1].split("\n## ", 1)[0]
    example = [line.strip().rstrip("\\").strip() for line in section.splitlines() if line.startswith("    ")]
    command = shlex.split(" ".join(example))
    assert command[:2] == ["gdbus", "call"], command
    assert orlix.run_batch("/RegServer").returncode == 0
    address = orlix.start_bus()
    env = dict(orlix.env, DBUS_SESSION_BUS_ADDRESS=address)
    answer = subprocess.run(command, capture_output=True, text=True, env=env, timeout=WAIT_TIMEOUT * 2)
    assert answer.returncode == 0, answer.stderr
    assert "Orlix" in answer.stdout, answer.stdout
    assert orlix.run_batch("/UnregServer").returncode == 0
