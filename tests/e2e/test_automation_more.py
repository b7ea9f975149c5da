"""Other programs pick entities through the Utility and list the plot
devices. The user picks an entity with the mouse
for a script, and Escape cancels the pick; a file the user picks in the
file browser comes back as a "file:" URL, is copied from there, and a
network URL is refused without being fetched. A module lists the plot
devices: None, the printers Qt's print support lists, and the PDF and PNG
writers, each with its papers."""

import math
import re
from urllib.parse import quote

import dbus
import ezdxf

from orlix_e2e import ScenarioError, start_served
from test_addon import run_script
from test_addon_files import answer, loaded, show
from test_automation_menus import empty_drawing
from test_automation_selection import open_drawing, prompt_area

E_INVALIDARG = "TRIV_AC_X.Error.E_INVALIDARG"
E_FAIL = "TRIV_AC_X.Error.E_FAIL"
E_ABORT = "TRIV_AC_X.Error.E_ABORT"


def assert_cancelled(pending, what):
    """The call ends with the D-Bus error of a cancel."""
    try:
        pending.answer()
    except dbus.exceptions.DBusException as error:
        assert error.get_dbus_name() == E_ABORT, error
        return
    raise AssertionError("a cancelled %s answered as if the user had answered" % what)


def one_circle(folder):
    """A circle of radius 8 about (10, 10), the view 40 high about its centre."""
    document = ezdxf.new("R2010")
    document.set_modelspace_vport(height=40, center=(10, 10))
    handle = document.modelspace().add_circle((10, 10), 8).dxf.handle
    path = folder / "pick.dxf"
    document.saveas(path)
    return path, handle


def test_the_user_picks_an_entity_for_a_script_and_escape_cancels_the_pick(orlix):
    client = start_served(orlix)
    path, handle = one_circle(orlix.work)
    document = open_drawing(client, orlix, path)
    utility = client.get(document, "Utility")

    # The top of the circle on screen, with the pointer away from the view.
    left, top, _, _ = orlix.geometry(orlix.main_window)
    orlix.move(left + 60, top + 8)
    orlix.wait_idle()
    (view_left, view_top, view_right, view_bottom), ground = orlix.view()
    shot = orlix.grab()
    middle = (view_left + view_right) // 2
    ring = [y for y in range(view_top + 2, view_bottom - 2) for x in range(middle - 1, middle + 2)
            if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), ground)) > 60]
    if not ring:
        raise ScenarioError("the circle is not in the view")

    before = orlix.grab()
    pending = client.call_async(utility, "GetEntity", "Pick the circle: ")
    orlix.wait_change(before, prompt_area(orlix))
    orlix.click(middle, min(ring))
    entity, point = pending.answer()
    assert client.get(entity, "Handle") == handle
    assert abs(math.hypot(point[0] - 10, point[1] - 10) - 8) < 1.5, point

    before = orlix.grab()
    pending = client.call_async(utility, "GetEntity", "Pick again: ")
    orlix.wait_change(before, prompt_area(orlix))
    orlix.key("Escape")
    assert_cancelled(pending, "pick")


def test_a_file_the_user_browses_to_comes_back_as_a_url_and_only_local_urls_are_fetched(orlix):
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    utility = client.get(client.get("/Application", "ActiveDocument"), "Utility")
    plans = orlix.work / "plans"
    plans.mkdir()
    (plans / "site plan.txt").write_text("the site")
    folder_url = "file://" + quote(str(plans))

    pending = client.call_async(utility, "LaunchBrowserDialog", "Pick a plan", "Take", folder_url)
    dialog = orlix.wait_window("^Pick a plan$")
    orlix.focus(dialog)
    orlix.type("site plan.txt")
    orlix.key("Return")
    url = pending.answer()
    assert url == "file://" + quote(str(plans / "site plan.txt")), url
    assert client.call(utility, "IsURL", url) is True

    local = client.call(utility, "GetRemoteFile", url)
    assert open(local).read() == "the site"
    assert client.call(utility, "IsRemoteFile", local) == url
    client.call(utility, "PutRemoteFile", "file://" + quote(str(plans / "copy.txt")), local)
    assert (plans / "copy.txt").read_text() == "the site"

    name, message = client.error_of(client.call, utility, "GetRemoteFile", "https://example.org/plan.dxf")
    assert name == E_FAIL and "network" in message, (name, message)

    # Escape closes the browser, and the script hears of the cancel.
    pending = client.call_async(utility, "LaunchBrowserDialog", "Pick another", "Take", folder_url)
    dialog = orlix.wait_window("^Pick another$")
    orlix.focus(dialog)
    orlix.key("Escape")
    orlix.wait_gone(dialog)
    assert_cancelled(pending, "file browser")


def names(text):
    return re.findall(r'"([^"]*)"', text)


def test_a_module_lists_the_printers_and_writers_with_their_papers(orlix):
    out = run_script(orlix, loaded(orlix, [show("DEVICES", "(zf-plot-devices)")]))
    devices = names(answer(out, "DEVICES"))
    assert devices[0] == "None" and devices[-2:] == ["PDF file", "PNG image"], devices
    printers = devices[1:-2]
    out = run_script(orlix, loaded(orlix, [show("MEDIA %d" % i, "(zf-media %s)" % '"%s"' % device)
                                           for i, device in enumerate(devices)]))
    for i, device in enumerate(devices):
        media = names(answer(out, "MEDIA %d" % i))
        if device in printers:
            # A printer's papers are its page sizes, each with its size.
            assert all(re.search(r"\(\d+\.\d\d x \d+\.\d\d MM\)$", paper) for paper in media), (device, media)
        else:
            assert "ISO A4 (210.00 x 297.00 MM)" in media and "ANSI D (22.00 x 34.00 Inches)" in media, media
