"""Other programs drive Orlix through its automation objects on the session
bus: they find the Application, open, list, add and close drawings, hear the
program's commands, LISP evaluations, opens and saves as events, and end it."""

import os
import subprocess
import time

import ezdxf

from orlix_e2e import AutomationClient, ScenarioError, START_TIMEOUT, WAIT_TIMEOUT, _wait, start_served


def drawing_by_another_program(session, name="fixture.dxf"):
    """A drawing written by ezdxf, not by Orlix."""
    document = ezdxf.new("R2010")
    document.modelspace().add_line((0, 0), (100, 50))
    document.modelspace().add_circle((50, 25), 10)
    path = session.work / name
    document.saveas(path)
    return path


def test_client_opens_walks_adds_closes_and_quits(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    written = fixture.read_bytes()
    assert "Orlix" in client.get("/Application", "Caption")
    documents = client.get("/Application", "Documents")
    before = client.get(documents, "Count")

    opened = client.call(documents, "Open", str(fixture))
    assert client.get(opened, "FullName") == str(fixture)
    assert client.get(opened, "Name") == "fixture.dxf"
    assert client.get(opened, "Saved") is True
    assert client.get(documents, "Count") == before + 1
    # The window the user sees is the drawing the client opened.
    orlix.wait_window(r"fixture\.dxf")

    names = [client.get(client.call(documents, "Item", index), "Name")
             for index in range(client.get(documents, "Count"))]
    full_names = [client.get(client.call(documents, "Item", index), "FullName")
                  for index in range(client.get(documents, "Count"))]
    assert "fixture.dxf" in names
    assert str(fixture) in full_names
    # An index past the last document is refused, not a crash.
    name, _ = client.error_of(client.call, documents, "Item", len(names))
    assert name == "TRIV_AC_X.Error.E_INVALIDARG"
    # A name is no index.
    name, _ = client.error_of(client.call, documents, "Item", "fixture.dxf")
    assert name == "TRIV_AC_X.Error.DISP_E_TYPEMISMATCH"

    added = client.call(documents, "Add")
    assert client.get(documents, "Count") == len(names) + 1
    assert client.get(added, "Active") is True
    added_name = client.get(added, "Name")
    assert client.get("/Application", "Name") == added_name

    # Nothing was changed, so closing every drawing goes through.
    client.call(documents, "Close")
    assert client.get(documents, "Count") == 0
    name, _ = client.error_of(client.get, added, "Name")
    assert name == "TRIV_AC_X.Error.E_FAIL"
    # With no drawing open the Application has no name to give.
    name, message = client.error_of(client.get, "/Application", "Name")
    assert name == "TRIV_AC_X.Error.E_FAIL" and "No drawing" in message

    # Any program on the bus, here gdbus, reaches the same members.
    answer = subprocess.run(
        ["gdbus", "call", "--address", orlix.env["DBUS_SESSION_BUS_ADDRESS"], "--dest", AutomationClient.NAME,
         "--object-path", documents, "--method", "TRIV_AC_X.Dispatch.Get", "Count"],
        capture_output=True, text=True, timeout=WAIT_TIMEOUT)
    assert answer.returncode == 0, answer.stderr
    assert answer.stdout.strip() == "(<0>,)"

    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0
    assert fixture.read_bytes() == written
    client.close()


def test_commands_and_opens_raise_events(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)

    orlix.focus(orlix.main_window)
    orlix.command("REGEN")
    client.wait_event("BeginCommand", "REGEN")
    client.wait_event("EndCommand", "REGEN")

    # A cancelled command began but did not end.
    orlix.command("LINE")
    client.wait_event("BeginCommand", "LINE")
    orlix.key("Escape")
    orlix.wait_idle()
    orlix.command("REGEN")
    _wait(lambda: len(client.heard("EndCommand", "REGEN")) == 2, WAIT_TIMEOUT, "the second REGEN's end")
    assert client.heard("EndCommand", "LINE") == []

    # A LISP expression typed at the command line begins and ends; a loop
    # stopped with Escape ends cancelled.
    orlix.command("(+ 1 2)")
    client.wait_event("BeginLisp", "(+ 1 2)")
    client.wait_event("EndLisp")
    orlix.command("(while T (setq n 1))")
    client.wait_event("BeginLisp", "(while T (setq n 1))")
    orlix.key("Escape")
    client.wait_event("LispCancelled")
    assert len(client.heard("EndLisp")) == 1

    documents = client.get("/Application", "Documents")
    client.call(documents, "Open", str(fixture))
    client.wait_event("BeginOpen", str(fixture))
    client.wait_event("EndOpen", str(fixture))
    begin = client.events.index(client.heard("BeginOpen", str(fixture))[0])
    end = client.events.index(client.heard("EndOpen", str(fixture))[0])
    assert begin < end
    # The events come from the process's own Application.
    assert client.heard("EndOpen")[0][0] == "/Application"

    orlix.focus(orlix.wait_window(r"fixture\.dxf"))
    saved = orlix.save_as("saved.dxf")
    client.wait_event("BeginSave", str(saved))
    client.wait_event("EndSave", str(saved))
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_clients_own_applications_and_the_window_shown_on_request(orlix):
    client = start_served(orlix)
    other = AutomationClient(orlix.env["DBUS_SESSION_BUS_ADDRESS"])
    own = other.server_call("CreateObject", "TRIV_AC_X.CadApplication")
    assert own.startswith("/Object/")
    assert other.server_call("GetActiveObject", "TRIV_AC_X.CadApplication") == "/Application"
    # A client's own Application drives the same program and names the
    # process's own as the Application.
    assert other.get(own, "Application") == "/Application"
    own_documents = other.get(own, "Documents")
    assert other.get(own_documents, "Count") == client.get(client.get("/Application", "Documents"), "Count")
    assert other.get(own, "Name") == client.get("/Application", "Name")
    other.close()

    # The other client's objects are gone with it; the process's own
    # Application keeps its collection.
    documents = client.get("/Application", "Documents")
    assert client.get(documents, "Count") >= 1
    assert client.get("/Application", "ActiveDocument") != "/"

    # Visible takes any non-zero value for true.
    client.put("/Application", "Visible", False)
    orlix.wait_no_window(r"Orlix")
    assert client.get("/Application", "Visible") is False
    client.put("/Application", "Visible", 1)
    orlix.wait_window(r"Orlix")
    assert client.get("/Application", "Visible") is True
    client.call("/Application", "Quit")
    assert orlix.wait_exit() == 0


def test_closing_all_is_refused_while_a_drawing_has_unsaved_changes(orlix):
    client = start_served(orlix)
    fixture = drawing_by_another_program(orlix)
    before = fixture.read_bytes()
    documents = client.get("/Application", "Documents")
    opened = client.call(documents, "Open", str(fixture))
    window = orlix.wait_window(r"fixture\.dxf")
    orlix.focus(window)
    orlix.wait_idle()
    orlix.command("LINE")
    orlix.command("0,0")
    orlix.command("30,40")
    orlix.key("Return")
    _wait(lambda: client.get(opened, "Saved") is False, WAIT_TIMEOUT, "the drawing to count as changed")
    count = client.get(documents, "Count")

    name, message = client.error_of(client.call, documents, "Close")
    assert name == "TRIV_AC_X.Error.E_FAIL"
    assert "fixture.dxf" in message and "unsaved" in message
    # Nothing was closed: the drawing and its change are still there.
    assert client.get(documents, "Count") == count
    assert client.get(opened, "Saved") is False
    assert orlix.find_window(r"fixture\.dxf")
    assert fixture.read_bytes() == before


def test_registered_server_starts_on_demand_and_quits_after_its_client(orlix):
    result = orlix.run_batch("/RegServer")
    assert result.returncode == 0, result.stdout
    service = orlix.home / ".local/share/dbus-1/services/TRIV_AC_X.CadApplication.service"
    assert service.is_file()
    assert "/embedding" in service.read_text()

    # A bus started now knows the service and starts the program when a
    # client asks for the Application's name.
    client = AutomationClient(orlix.start_bus())
    application = client.server_call("CreateObject", "TRIV_AC_X.CadApplication")
    assert application.startswith("/Object/")
    pid = int(client.bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "GetConnectionUnixProcessID", "s", [AutomationClient.NAME]))
    documents = client.get(application, "Documents")
    assert client.get(documents, "Count") >= 0
    # Started as automation server there is no Application of the process:
    # the object answers its own.
    assert client.get(application, "Application") == application
    name, _ = client.error_of(client.server_call, "GetActiveObject", "TRIV_AC_X.CadApplication")
    assert name == "TRIV_AC_X.Error.MK_E_UNAVAILABLE"

    def alive():
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return False
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split()[2] != "Z"

    assert alive()
    left = time.monotonic()
    client.close()
    _wait(lambda: not alive(), START_TIMEOUT, "the server to quit after its client left")
    waited = time.monotonic() - left
    if waited < 4.0:
        raise ScenarioError("the server quit %.1f s after its client left, not after about 5 s" % waited)

    result = orlix.run_batch("/UnregServer")
    assert result.returncode == 0
    assert not service.exists()


def test_without_a_session_bus_the_program_runs_and_says_nothing_of_it(orlix):
    # No bus address and no user bus in the runtime folder: nothing is served,
    # no bus is started on demand, and the program works as ever.
    assert "DBUS_SESSION_BUS_ADDRESS" not in orlix.env
    orlix.start()
    orlix.command("REGEN")
    orlix.wait_idle()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    said = (orlix.output() + orlix.stderr_path.read_text(errors="replace")).lower()
    assert "dbus" not in said and "d-bus" not in said
    assert not any(name.startswith("dbus") for name in os.listdir(orlix.env["XDG_RUNTIME_DIR"]))
