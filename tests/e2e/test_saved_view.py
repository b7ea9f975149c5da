"""The view a drawing keeps (its active viewport, as another reader finds it)
is the drawing's own until someone moves the view. A drawing opened and
saved keeps the view it came with, whatever size its window had and
whenever the window was laid out: given at start or opened later, in a
window on the screen or in a run without one. Meanwhile the window shows the
whole drawing at its final size, and VIEWSIZE tells what it shows; a zoom
is what the drawing keeps from then on."""

import ezdxf

from test_large_save import BATCH_BOUND, UNATTENDED
from test_zoom_pan import assert_fills, settle

# The view another program left in the drawing: far from what it holds.
KEPT_CENTER = (20.0, 10.0)
KEPT_HEIGHT = 40.0


def drawing_with_a_view(path):
    """A 200 by 100 frame with a diagonal, and the view of another program."""
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    msp.add_lwpolyline([(500, 500), (700, 500), (700, 600), (500, 600)], close=True)
    msp.add_line((500, 500), (700, 600))
    vport = doc.set_modelspace_vport(height=KEPT_HEIGHT, center=KEPT_CENTER)
    vport.dxf.aspect_ratio = 1.5
    doc.saveas(str(path))


def active_view(path):
    """The saved active viewport's centre, height and proportions."""
    vport = ezdxf.readfile(str(path)).viewports.get("*Active")[0]
    return (round(vport.dxf.center[0], 9), round(vport.dxf.center[1], 9), round(vport.dxf.height, 9),
            round(vport.dxf.aspect_ratio, 9))


def viewport_table(path):
    data = path.read_bytes()
    start = data.index(b"\n  2\nVPORT\n")
    return data[start:data.index(b"\nENDTAB\n", start)]


def save_in_window(orlix, name, open_it):
    """Opens the drawing (open_it), waits for the whole of it in the view,
    notes VIEWSIZE in USERR1, saves under name and quits; returns the saved
    path and the view's rectangle."""
    open_it()
    rect, background = orlix.view()
    assert_fills(settle(orlix, rect), rect, background)
    orlix.command('(setvar "USERR1" (getvar "VIEWSIZE"))')
    saved = orlix.save_as(name)
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    return saved, rect


def test_a_drawing_opened_at_start_or_by_open_shows_whole_and_keeps_its_view(orlix):
    drawing = orlix.work / "kept.dxf"
    drawing_with_a_view(drawing)
    written = active_view(drawing)

    def at_start():
        orlix.start(drawing)
        orlix.wait_title(r"kept\.dxf")

    def by_open():
        orlix.start()
        orlix.command("filedia")
        orlix.command("0")
        orlix.command("_open")
        orlix.command(str(drawing))
        orlix.wait_title(r"kept\.dxf")

    first, rect = save_in_window(orlix, "at-start.dxf", at_start)
    second, _ = save_in_window(orlix, "by-open.dxf", by_open)
    assert active_view(first) == written
    assert viewport_table(first) == viewport_table(second)

    # VIEWSIZE is the height of what the window showed: the frame across
    # the view's width (or its height), not the view kept in the drawing.
    left, top, right, bottom = rect
    expected = max(100.0, 200.0 / ((right - left) / (bottom - top)))
    viewsize = ezdxf.readfile(str(first)).header["$USERR1"]
    assert abs(viewsize - expected) / expected < 0.05, "VIEWSIZE %g, the window showed %g" % (viewsize, expected)


def batch_save(orlix, drawing, copy, env, zoom=""):
    script = orlix.work / ("save-%s.scr" % copy.stem)
    script.write_text("%s_SAVEAS\n%s\n_EXIT\n" % (zoom, copy))
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=env)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    return copy


def test_batch_runs_with_windows_of_other_sizes_save_the_view_the_drawing_had_or_was_zoomed_to(orlix):
    drawing = orlix.work / "kept.dxf"
    drawing_with_a_view(drawing)
    on_screen, unattended = {}, UNATTENDED  # the screen's size, and a run without a screen
    saved = [batch_save(orlix, drawing, orlix.work / ("saved-%d.dxf" % n), env)
             for n, env in enumerate((on_screen, unattended))]
    assert active_view(saved[0]) == active_view(drawing)
    assert viewport_table(saved[0]) == viewport_table(saved[1])

    # A zoom to a tall window is kept: its centre and height, in either run.
    zoom = "_ZOOM\n_W\n600,400\n610,700\n"
    zoomed = [active_view(batch_save(orlix, drawing, orlix.work / ("zoomed-%d.dxf" % n), env, zoom))
              for n, env in enumerate((on_screen, unattended))]
    for view in zoomed:
        assert view[:3] == (605.0, 550.0, 300.0), view
