"""Other programs make typed arrays and pick entities through the Utility
and list the plot devices. The user picks an entity with the mouse
for a script, and Escape cancels the pick; the URL members, the file
browser and the pick inside blocks are not offered. A module lists the plot
devices: None, the printers Qt's print support lists, and the PDF and PNG
writers, each with its papers."""

import math
import re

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
E_NOTIMPL = "TRIV_AC_X.Error.E_NOTIMPL"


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

    # Typed arrays: the values one each, as their type holds them.
    assert client.call(utility, "CreateTypedArray", 2, 1, 2.4, "3") == [1, 2, 3]
    assert client.call(utility, "CreateTypedArray", 4, 0.5, 3) == [0.5, 3.0]
    name, _ = client.error_of(client.call, utility, "CreateTypedArray", 2, 70000)
    assert name == "TRIV_AC_X.Error.DISP_E_OVERFLOW", name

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


def test_the_utilitys_url_members_and_sub_entity_pick_are_not_offered_and_show_nothing(orlix):
    client = start_served(orlix, empty_drawing(orlix.work))
    orlix.wait_title("empty")
    utility = client.get(client.get("/Application", "ActiveDocument"), "Utility")
    before = orlix.window_ids()
    for member, args in (("IsURL", ("file:///tmp/plan.dxf",)), ("GetRemoteFile", ("https://example.org/plan.dxf",)),
                         ("LaunchBrowserDialog", ("Pick a plan", "Take", "file:///tmp")),
                         ("GetSubEntity", ("Pick: ",))):
        name, _ = client.error_of(client.call, utility, member, *args)
        assert name == E_NOTIMPL, (member, name)
    # No file browser or other window came up.
    assert orlix.window_ids() == before, orlix.windows()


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
