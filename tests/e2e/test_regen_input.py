"""Input used while REGEN reads a large drawing (240,000 short lines) stops
the regeneration as it arrives, though the busy program reads none of it
until the regeneration ends: a key, a button or the wheel, as far as they
are meant for the program. While the middle button drags the view only the
wheel stops it. The wheel turned sideways, and keys and clicks given to
another program's window, leave it running; the pointer moved over that
window stops it. The input is sent through the
X server's test extension, as a device gives it, again and again while
REGEN runs (sent by the automation interface); the pointer stands still.
Judged by the command line's text."""

import time

from Xlib import X, XK, display as xdisplay

from orlix_e2e import ScenarioError
from test_regen_escape import start_on_grid
from test_regen_pointer import Wiggle

STOPPED = "Regeneration stopped."
BEGUN = "Regenerating model."


class Presser(Wiggle):
    """Presses and lets go of keys or buttons, one after another, until
    stopped, on a connection of its own: as a hand on the keyboard or the
    mouse does, without moving the pointer. `presses` are ("key", keysym
    name) or ("button", number)."""

    def __init__(self, orlix, presses, interval=0.01):
        super().__init__(orlix, None, None)
        self._presses = []
        for kind, what in presses:
            if kind == "key":
                code = self._display.keysym_to_keycode(XK.string_to_keysym(what))
                self._presses.append((X.KeyPress, X.KeyRelease, code))
            else:
                self._presses.append((X.ButtonPress, X.ButtonRelease, what))
        self._interval = interval

    def _run(self):
        n = 0
        while not self._stop.is_set():
            down, up, detail = self._presses[n % len(self._presses)]
            self._display.xtest_fake_input(down, detail)
            self._display.xtest_fake_input(up, detail)
            self._display.sync()
            n += 1
            time.sleep(self._interval)


class OtherWindow:
    """Another program's window over part of the screen."""

    def __init__(self, orlix, rect):
        self._display = xdisplay.Display(orlix.screen.name)
        screen = self._display.screen()
        left, top, right, bottom = rect
        self.window = screen.root.create_window(
            left, top, right - left, bottom - top, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel, event_mask=X.KeyPressMask | X.ButtonPressMask)
        self.window.map()
        self._display.sync()

    def focus(self):
        """Gives it the keyboard."""
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self._display.sync()

    def close(self):
        self.window.destroy()
        self._display.close()


def regen(orlix, client, document):
    """One REGEN sent by the automation client and waited for to its end;
    whether it was stopped."""
    stopped = orlix.output().count(STOPPED)
    begun = orlix.output().count(BEGUN)
    client.call(document, "SendCommand", "_REGEN ")
    orlix.wait_for(lambda: orlix.output().count(BEGUN) > begun, "the regeneration to begin")
    # Answered once the event loop runs again: the regeneration has ended.
    client.get("/Application", "ActiveDocument")
    return orlix.output().count(STOPPED) > stopped


def stopped_within(orlix, client, document, attempts=4):
    """REGEN again until one is stopped (a regeneration looks for input
    every few milliseconds: one may end before the input reached it);
    whether one was."""
    return any(regen(orlix, client, document) for _ in range(attempts))


def runs_through(orlix, client, document, times=2):
    """REGEN runs to its end each time."""
    for n in range(times):
        assert not regen(orlix, client, document), "regeneration %d was stopped" % (n + 1)


def start(orlix):
    client, document, rect, _ = start_on_grid(orlix, columns=600, rows=400)
    return client, document, rect


def test_a_key_pressed_while_regen_runs_stops_it_and_the_program_goes_on(orlix):
    client, document, rect = start(orlix)
    # Shift, which types nothing: only its arrival counts.
    with Presser(orlix, [("key", "Shift_L")]):
        assert stopped_within(orlix, client, document), "keys pressed again and again never stopped REGEN"
    # The program takes the next command at once and draws it all again.
    orlix.wait_idle()
    assert not regen(orlix, client, document)


def test_the_wheel_stops_regen_but_turned_sideways_it_does_not(orlix):
    client, document, rect = start(orlix)
    left, top, right, bottom = rect
    orlix.move((left + right) // 2, (top + bottom) // 2)
    orlix.wait_idle()
    with Presser(orlix, [("button", 6), ("button", 7)]):
        runs_through(orlix, client, document)
    # Up and down in turn: the view comes back to where it was.
    with Presser(orlix, [("button", 4), ("button", 5)], interval=0.02):
        assert stopped_within(orlix, client, document), "the wheel never stopped REGEN"


def test_while_the_middle_button_drags_the_view_the_wheel_stops_regen_and_keys_do_not(orlix):
    client, document, rect = start(orlix)
    left, top, right, bottom = rect
    orlix.move((left + right) // 2, (top + bottom) // 2)
    orlix.wait_idle()
    orlix._xdotool("mousedown", "2")
    try:
        orlix.wait_idle()
        with Presser(orlix, [("key", "Shift_L")]):
            runs_through(orlix, client, document)
        with Presser(orlix, [("button", 4), ("button", 5)], interval=0.02):
            assert stopped_within(orlix, client, document), "the wheel never stopped REGEN under the drag"
    finally:
        orlix._xdotool("mouseup", "2")


def test_keys_and_clicks_given_to_another_programs_window_leave_regen_running(orlix):
    client, document, rect = start(orlix)
    left, top, right, bottom = rect
    other = OtherWindow(orlix, ((left + right) // 2, (top + bottom) // 2, right, bottom))
    try:
        # The pointer rests on the other window, which has the keyboard.
        orlix.move((left + 3 * right) // 4, (top + 3 * bottom) // 4)
        other.focus()
        orlix.wait_idle()
        with Presser(orlix, [("key", "a"), ("button", 1)]):
            runs_through(orlix, client, document)
        # The pointer moved over the other window stops it: the program
        # sees where the pointer stands, over whatever window.
        x, y = (left + 3 * right) // 4, (top + 3 * bottom) // 4
        with Wiggle(orlix, (x, y), (x + 20, y)):
            assert stopped_within(orlix, client, document), "the pointer moved over the other window never stopped REGEN"
        orlix.move(x, y)
        orlix.wait_idle()
        # The same keys given to the program stop it.
        orlix.focus(orlix.main_window)
        orlix.wait_idle()
        with Presser(orlix, [("key", "Shift_L")]):
            if not stopped_within(orlix, client, document):
                raise ScenarioError("keys given to the program never stopped REGEN")
    finally:
        other.close()
