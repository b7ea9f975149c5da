"""The pointer moved while REGEN reads the drawing stops the regeneration
where it is, as a key does; while the middle button drags the view, the
drag's own moves do not: that regeneration reads the whole drawing. The
REGEN is sent through the automation interface while the pointer is kept
moving. Judged by the command line's text and the view's pixels."""

import threading
import time

from Xlib import display as xdisplay

from orlix_e2e import ScenarioError, changed_pixels
from test_regen_escape import start_on_grid
from test_zoom_pan import inner, settle


class Wiggle:
    """Keeps the pointer moving between two points until stopped, as fast
    as the X server takes it (a connection of its own)."""

    def __init__(self, orlix, first, second):
        self._display = xdisplay.Display(orlix.screen.name)
        self._points = (first, second)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        root = self._display.screen().root
        n = 0
        while not self._stop.is_set():
            x, y = self._points[n % 2]
            root.warp_pointer(x, y)
            self._display.sync()
            n += 1
            time.sleep(0.002)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(timeout=10)
        self._display.close()


def test_a_moved_pointer_stops_a_regen_but_not_while_it_drags_the_view(orlix):
    # Many short lines: a regeneration that takes a while.
    client, document, rect, whole = start_on_grid(orlix, columns=300, rows=200)
    left, top, right, bottom = rect
    below = ((left + right) // 2, bottom + 65)

    # The pointer keeps moving over the command line while REGEN runs. A
    # regeneration looks for moves between batches, some milliseconds
    # apart: one that ends before its first look is given another go.
    with Wiggle(orlix, below, (below[0] + 40, below[1])):
        for attempt in range(1, 4):
            client.call(document, "SendCommand", "_REGEN ")
            orlix.wait_for(lambda: orlix.output().count("Regenerating model.") >= attempt,
                           "the regeneration to begin")
            try:
                orlix.wait_for(lambda: "Regeneration stopped." in orlix.output(), "the regeneration to stop",
                               timeout=5.0)
                break
            except ScenarioError:
                pass
        assert "Regeneration stopped." in orlix.output(), "three regenerations ran to the end under a moving pointer"
    orlix.wait_idle()
    regens = orlix.output().count("Regenerating model.")
    stopped = settle(orlix, rect)
    assert len(changed_pixels(whole, stopped, inner(rect))) > 100

    # With the pointer still, the next REGEN draws it all again.
    orlix.command("regen")
    orlix.wait_for(lambda: orlix.output().count("Regenerating model.") > regens, "the next regeneration")
    orlix.wait_change(stopped, inner(rect), least=100)
    again = settle(orlix, rect)
    assert changed_pixels(whole, again, inner(rect)) == []

    # Dragging the view with the middle button: its moves are the drag.
    centre = ((left + right) // 2, (top + bottom) // 2)
    orlix.move(*centre)
    orlix.wait_idle()
    orlix._xdotool("mousedown", "2")
    try:
        orlix.wait_idle()
        with Wiggle(orlix, centre, (centre[0] + 1, centre[1])):
            client.call(document, "SendCommand", "_REGEN ")
            orlix.wait_for(lambda: orlix.output().count("Regenerating model.") > regens + 1, "the regeneration under the drag")
            # Moves go on while it reads the drawing.
            time.sleep(1.0)
    finally:
        orlix._xdotool("mouseup", "2")
    orlix.wait_idle()
    assert orlix.output().count("Regeneration stopped.") == 1
