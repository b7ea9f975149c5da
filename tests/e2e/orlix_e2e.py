"""Drives the built orlix from outside, as a user does.

A Session owns a virtual X server (Xvfb) and a fresh home folder. It starts
the program, finds its windows by title, sends keys, text, clicks and wheel
turns with xdotool, closes windows the way a window's close box does, and
reads the screen. Nothing here reaches into the program: what a scenario
judges is what a user sees (windows, pixels, files on disk, exit codes).
"""

import collections
import ctypes
import ctypes.util
import hashlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from Xlib import X, Xatom, display as xdisplay, error as xerror, protocol

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

# Bounds that hold on a loaded machine; a scenario waits for what it expects
# and only gives up at these.
START_TIMEOUT = 60.0
WAIT_TIMEOUT = 30.0
# Settling after work on a large drawing, and files written, may take long
# on a loaded machine.
IDLE_TIMEOUT = 120.0
FILE_TIMEOUT = 120.0
# Processor time an idle program may take in a quiet spell (a caret's blink).
IDLE_PROCESSOR = 0.03
# The longest pause between two looks at the screen while waiting.
POLL_LONGEST = 0.25


# The first line of a report by the address, leak or undefined-behaviour
# sanitizer.
SANITIZER_REPORT = re.compile(r"^(==\d+==ERROR: \w+Sanitizer|\S+:\d+:\d+: runtime error: |SUMMARY: \w+Sanitizer)",
                              re.MULTILINE)


class ScenarioError(AssertionError):
    pass


def wait_until(predicate, what, timeout=WAIT_TIMEOUT):
    """Polls predicate until it returns something true, and returns that;
    fails after timeout, naming what was awaited."""
    return _wait(predicate, timeout, what, interval=0.2)


def _wait(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something true; fails after timeout.
    The polls start quick and slow down to a few a second: most waits end
    at once, and a long one (a large drawing, a loaded machine) should not
    spend the processor the program needs on screenshots."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise ScenarioError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)
        interval = min(interval * 1.5, POLL_LONGEST)


class ScreenDrawings:
    """What the X server says was drawn on the screen: its DAMAGE extension
    reports each drawing into the root window or a window on it. A scenario
    waiting for the screen looks at it only after something was drawn, and
    a look at a screen nobody drew on since the last gives that last one."""

    # The latest drawings kept to answer where they were; a mark older than
    # these counts as drawn everywhere.
    KEPT = 4096

    def __init__(self, x):
        from Xlib.ext import damage
        self.x = x
        x.damage_query_version()
        self.notify = x.extension_event.DamageNotify
        self.handle = x.screen().root.damage_create(damage.DamageReportRawRectangles)
        self.count = 0
        self.areas = collections.deque(maxlen=self.KEPT)
        self.update()

    def update(self):
        """Takes in every drawing the server did up to now (a round trip
        brings each report sent before it); returns how many there were so
        far, a mark for drawn_since."""
        self.x.sync()
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type & 0x7F != self.notify:
                continue
            area = event.area
            self.count += 1
            self.areas.append((self.count, area.x, area.y, area.x + area.width, area.y + area.height))
        return self.count

    def drawn_since(self, mark, rect=None):
        """Whether anything was drawn (in rect: left, top, right, bottom)
        after the mark, as of the last update."""
        if self.count == mark:
            return False
        if rect is None or self.count - mark > len(self.areas):
            return True
        left, top, right, bottom = rect
        for number, a_left, a_top, a_right, a_bottom in reversed(self.areas):
            if number <= mark:
                return False
            if a_left < right and left < a_right and a_top < bottom and top < a_bottom:
                return True
        return False


class _XImage(ctypes.Structure):
    # The leading members of the X library's XImage.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _ShmSegment(ctypes.Structure):
    # The X library's XShmSegmentInfo.
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A refused request makes the read give nothing, rather than end Python.
_ignore_x_error = _X_ERROR_HANDLER(lambda display, event: 0)


class PixelReader:
    """Reads the screen's pixels through shared memory (the X library's
    MIT-SHM), on a connection of its own: received through the socket, a
    whole screen costs the reader ten times the processor time. Where that
    cannot be had, read gives None."""

    def __init__(self, name):
        self.display = None
        try:
            self._open(name)
        except (OSError, AttributeError):
            self.close()

    def _open(self, name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
        libc = ctypes.CDLL(None, use_errno=True)
        pointer, image_pointer = ctypes.c_void_p, ctypes.POINTER(_XImage)
        segment_pointer = ctypes.POINTER(_ShmSegment)
        for function, result, arguments in (
                (x11.XOpenDisplay, pointer, [ctypes.c_char_p]),
                (x11.XCloseDisplay, ctypes.c_int, [pointer]),
                (x11.XSetErrorHandler, pointer, [_X_ERROR_HANDLER]),
                (x11.XDefaultRootWindow, ctypes.c_ulong, [pointer]),
                (x11.XDefaultVisual, pointer, [pointer, ctypes.c_int]),
                (x11.XDefaultDepth, ctypes.c_int, [pointer, ctypes.c_int]),
                (x11.XSync, ctypes.c_int, [pointer, ctypes.c_int]),
                (xext.XShmQueryExtension, ctypes.c_int, [pointer]),
                (xext.XShmCreateImage, image_pointer, [pointer, pointer, ctypes.c_uint, ctypes.c_int, pointer,
                                                       segment_pointer, ctypes.c_uint, ctypes.c_uint]),
                (xext.XShmAttach, ctypes.c_int, [pointer, segment_pointer]),
                (xext.XShmDetach, ctypes.c_int, [pointer, segment_pointer]),
                (xext.XShmGetImage, ctypes.c_int, [pointer, ctypes.c_ulong, image_pointer, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]),
                (libc.shmget, ctypes.c_int, [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]),
                (libc.shmat, pointer, [ctypes.c_int, pointer, ctypes.c_int]),
                (libc.shmdt, ctypes.c_int, [pointer]),
                (libc.shmctl, ctypes.c_int, [ctypes.c_int, ctypes.c_int, pointer])):
            function.restype, function.argtypes = result, arguments
        self.x11, self.xext, self.libc = x11, xext, libc
        x11.XSetErrorHandler(_ignore_x_error)
        self.display = x11.XOpenDisplay(name.encode())
        if not self.display or not xext.XShmQueryExtension(self.display):
            raise OSError("no shared memory for pixels")
        self.root = x11.XDefaultRootWindow(self.display)
        self.segment = _ShmSegment()
        self.segment.shmid = libc.shmget(0, SCREEN_WIDTH * SCREEN_HEIGHT * 4, 0o1600)
        if self.segment.shmid < 0:
            raise OSError("no shared memory for pixels")
        self.segment.shmaddr = libc.shmat(self.segment.shmid, None, 0)
        if self.segment.shmaddr in (None, ctypes.c_void_p(-1).value):
            self.segment.shmaddr = None
            raise OSError("no shared memory for pixels")
        self.image = xext.XShmCreateImage(self.display, x11.XDefaultVisual(self.display, 0),
                                          x11.XDefaultDepth(self.display, 0), 2, self.segment.shmaddr,
                                          ctypes.byref(self.segment), SCREEN_WIDTH, SCREEN_HEIGHT)
        if not self.image or self.image.contents.bits_per_pixel != 32:
            raise OSError("no shared memory for pixels")
        self.attached = bool(xext.XShmAttach(self.display, ctypes.byref(self.segment)))
        x11.XSync(self.display, 0)
        # Gone with the last of the two processes that use it.
        libc.shmctl(self.segment.shmid, 0, None)
        if not self.attached:
            raise OSError("no shared memory for pixels")

    def read(self, left, top, width, height):
        """The rectangle's pixels, four bytes each (blue, green, red, pad),
        row after row; None when they cannot be read so."""
        if not self.display:
            return None
        header = self.image.contents
        header.width, header.height, header.bytes_per_line = width, height, width * 4
        if not self.xext.XShmGetImage(self.display, self.root, self.image, left, top, 0xFFFFFFFF):
            return None
        return ctypes.string_at(self.segment.shmaddr, width * height * 4)

    def close(self):
        if self.display:
            if getattr(self, "attached", False):
                self.xext.XShmDetach(self.display, ctypes.byref(self.segment))
            self.x11.XCloseDisplay(self.display)
            self.display = None
        segment = getattr(self, "segment", None)
        if segment is not None and segment.shmaddr:
            self.libc.shmdt(segment.shmaddr)
            segment.shmaddr = None


class VirtualScreen:
    """An Xvfb server on a free display number, with no window manager."""

    def __init__(self, log_folder, glx=False):
        read_end, write_end = os.pipe()
        # Without GLX unless asked: it costs the server a third of a
        # processor-second to start, and only the graphics-driver check of
        # the program's start uses it.
        extensions = [] if glx else ["-extension", "GLX"]
        self._log = open(Path(log_folder) / "xvfb.log", "wb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT), "-nolisten", "tcp", "-noreset"] + extensions,
            pass_fds=(write_end,), stdout=self._log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise ScenarioError("Xvfb did not start (see xvfb.log)")
                chunk = pipe.read(1)
                if not chunk:
                    raise ScenarioError("Xvfb did not report its display (see xvfb.log)")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.x = xdisplay.Display(self.name)
        # None: every look at the screen reads it whole again.
        self.drawings = ScreenDrawings(self.x) if self.x.has_extension("DAMAGE") else None
        self.pixels = PixelReader(self.name)

    def close(self):
        try:
            self.x.close()
        except Exception:
            pass
        self.pixels.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()


class Screenshot:
    """The screen's pixels, read once: the whole screen, or a rectangle of
    it whose top left corner is (left, top). Points are the screen's."""

    def __init__(self, data, width, height, left=0, top=0):
        self.data = data
        self.width = width
        self.height = height
        self.left = left
        self.top = top
        # Answers of view_rect for this shot.
        self.views = {}

    def pixel(self, x, y):
        offset = ((y - self.top) * self.width + x - self.left) * 4
        blue, green, red = self.data[offset], self.data[offset + 1], self.data[offset + 2]
        return (red, green, blue)

    def rows(self, rect):
        """The bytes of a rectangle the shot holds, row after row."""
        left, top, right, bottom = rect
        return b"".join(self._row(y, left, right) for y in range(top, bottom))

    def _row(self, y, left, right):
        start = ((y - self.top) * self.width + left - self.left) * 4
        return self.data[start:start + (right - left) * 4]

    def region(self, left, top, right, bottom, step=1):
        """The pixels of a rectangle, right and bottom excluded."""
        for y in range(max(top, self.top), min(bottom, self.top + self.height), step):
            row = (y - self.top) * self.width - self.left
            for x in range(max(left, self.left), min(right, self.left + self.width), step):
                offset = (row + x) * 4
                yield x, y, (self.data[offset + 2], self.data[offset + 1], self.data[offset])

    def colours(self, left, top, right, bottom, step=1):
        """How many pixels of a rectangle have each colour."""
        counts = {}
        for _, _, colour in self.region(left, top, right, bottom, step):
            counts[colour] = counts.get(colour, 0) + 1
        return counts

    def differs_from(self, other, rect):
        """How many pixels of the rectangle differ between the two shots."""
        left, top, right, bottom = rect
        count = 0
        for y in range(top, bottom):
            a = self._row(y, left, right)
            b = other._row(y, left, right)
            if a != b:
                count += sum(1 for i in range(0, len(a), 4) if a[i:i + 3] != b[i:i + 3])
        return count


class ClipboardHolder:
    """Another program on the screen that owns the X clipboard and offers
    the given bytes under the given MIME types until it is closed (or
    another program takes the clipboard)."""

    def __init__(self, display_name, contents):
        import threading
        self._display = xdisplay.Display(display_name)
        self._window = self._display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self._clipboard = self._display.intern_atom("CLIPBOARD")
        self._targets = self._display.intern_atom("TARGETS")
        self._contents = {self._display.intern_atom(mime): data for mime, data in contents.items()}
        self._window.set_selection_owner(self._clipboard, X.CurrentTime)
        self._display.flush()
        if self._display.get_selection_owner(self._clipboard) != self._window:
            raise ScenarioError("could not take the clipboard")
        self._running = True
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        import select
        while self._running:
            readable, _, _ = select.select([self._display.fileno()], [], [], 0.1)
            if not readable and not self._display.pending_events():
                continue
            while self._display.pending_events():
                event = self._display.next_event()
                if event.type == X.SelectionRequest:
                    self._answer(event)

    def _answer(self, request):
        answered = request.property if request.property != X.NONE else request.target
        if request.target == self._targets:
            request.requestor.change_property(answered, Xatom.ATOM, 32,
                                              [self._targets] + list(self._contents))
        elif request.target in self._contents:
            request.requestor.change_property(answered, request.target, 8, self._contents[request.target])
        else:
            answered = X.NONE
        notice = protocol.event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                selection=request.selection, target=request.target,
                                                property=answered)
        request.requestor.send_event(notice)
        self._display.flush()

    def close(self):
        self._running = False
        self._thread.join(5)
        self._display.close()


def read_clipboard(display_name, target="TARGETS", timeout=WAIT_TIMEOUT):
    """What the clipboard's owner gives for a target, as another program
    pasting would ask: the MIME type names for "TARGETS", else the bytes.
    None when nobody holds the clipboard or the owner refuses the target."""
    display = xdisplay.Display(display_name)
    try:
        window = display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        clipboard = display.intern_atom("CLIPBOARD")
        wanted = display.intern_atom(target)
        into = display.intern_atom("ORLIX_E2E_PASTE")
        if display.get_selection_owner(clipboard) == X.NONE:
            return None
        window.convert_selection(clipboard, wanted, into, X.CurrentTime)
        display.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while display.pending_events():
                event = display.next_event()
                if event.type == X.SelectionNotify:
                    if event.property == X.NONE:
                        return None
                    reply = window.get_full_property(into, X.AnyPropertyType, sizehint=1 << 22)
                    if reply is None:
                        return None
                    if target == "TARGETS":
                        return [display.get_atom_name(atom) for atom in reply.value]
                    value = reply.value
                    return value if isinstance(value, bytes) else bytes(value)
            time.sleep(0.02)
        raise ScenarioError("the clipboard's owner did not answer for %s" % target)
    finally:
        display.close()


class Session:
    """One scenario: a screen, a fresh home, and the program run in it."""

    def __init__(self, name, out_folder, program, source_dir, glx=False):
        self.name = name
        self.out = Path(out_folder)
        if self.out.exists():
            shutil.rmtree(self.out)
        self.out.mkdir(parents=True)
        self.program = program
        self.source_dir = Path(source_dir)
        self.home = self.out / "home"
        self.work = self.out / "work"
        env = dict(os.environ)
        for key in list(env):
            # A session bus is the scenario's own (start_bus), never the caller's.
            if key.startswith(("XDG_", "QT_", "Orlix", "ORLIX_")) or key in ("WAYLAND_DISPLAY", "MPLCONFIGDIR",
                                                                               "DBUS_SESSION_BUS_ADDRESS"):
                del env[key]
        folders = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.home / ".config",
            "XDG_DATA_HOME": self.home / ".local/share",
            "XDG_CACHE_HOME": self.home / ".cache",
            "XDG_STATE_HOME": self.home / ".local/state",
            # Short, so that the program's socket fits in it (a local socket's
            # path holds at most 107 bytes) whatever the scenario's name.
            "XDG_RUNTIME_DIR": self.out.parent.parent / "rt" / hashlib.sha1(bytes(self.out)).hexdigest()[:10],
            "TMPDIR": self.out / "tmp",
        }
        if folders["XDG_RUNTIME_DIR"].exists():
            shutil.rmtree(folders["XDG_RUNTIME_DIR"])
        for key, folder in folders.items():
            folder.mkdir(parents=True, exist_ok=True)
            env[key] = str(folder)
        os.chmod(folders["XDG_RUNTIME_DIR"], 0o700)
        self._runtime = folders["XDG_RUNTIME_DIR"]
        self.work.mkdir()
        self.screen = VirtualScreen(self.out, glx)
        env["DISPLAY"] = self.screen.name
        env["QT_QPA_PLATFORM"] = "xcb"
        # The user's own module folder: add-on modules built there load
        # without the question a folder only XLOADPATH names asks.
        env["ORLIX_MODULE_PATH"] = str(self.work / "modules")
        self.env = env
        self.process = None
        self.bus = None
        self.runs = 0
        # The last whole screen read, and the screen's drawings until then.
        self._shot = None
        self._shot_mark = None
        self.stdout_path = None
        self.stderr_path = None
        self._shared_folders = []

    def shared_folder(self):
        """A folder every user may write in, as the machine's temporary folder
        is, made in that folder (not below the scenario's own, which another
        user may not be able to reach when the checkout sits in a private
        folder); it goes when the session closes."""
        folder = Path(tempfile.mkdtemp(prefix="orlix-shared-", dir="/tmp"))
        os.chmod(folder, 0o1777)
        self._shared_folders.append(folder)
        return folder

    # --- the program -------------------------------------------------------

    def start(self, *args, wait_for_window=True, cwd=None):
        """Starts orlix with the arguments; waits for its main window."""
        self.runs += 1
        self.stdout_path = self.out / ("orlix-%d.out" % self.runs)
        self.stderr_path = self.out / ("orlix-%d.err" % self.runs)
        self.started_at = time.monotonic()
        self.process = subprocess.Popen(
            [self.program, *map(str, args)], cwd=str(cwd or self.work), env=self.env,
            stdin=subprocess.DEVNULL, stdout=open(self.stdout_path, "wb"),
            stderr=open(self.stderr_path, "wb"))
        if wait_for_window:
            self.main_window = self.wait_window(r"Orlix", timeout=START_TIMEOUT)
            self.wait_idle()
        return self.process

    def run_batch(self, *args, timeout=120, env=None, launcher=()):
        """Runs orlix to its end without waiting for windows; returns the
        exit code and what it printed. `env` adds variables to the session's
        environment; a variable given as None is taken out of it (DISPLAY:
        a run without a screen). `launcher`: a command that starts orlix
        (as "taskset -c 0" to hold it to one core)."""
        self.runs += 1
        run_env = dict(self.env)
        for key, value in (env or {}).items():
            if value is None:
                run_env.pop(key, None)
            else:
                run_env[key] = value
        result = subprocess.run([*launcher, self.program, *map(str, args)], cwd=str(self.work), env=run_env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        (self.out / ("orlix-%d.out" % self.runs)).write_bytes(result.stdout)
        (self.out / ("orlix-%d.err" % self.runs)).write_bytes(result.stderr)
        return result

    def output(self):
        return self.stdout_path.read_text(errors="replace") if self.stdout_path else ""

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=WAIT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioError("orlix did not end within %.0f s" % timeout)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()

    def close(self):
        self.stop()
        self.stop_bus()
        self.screen.close()
        for folder in self._shared_folders + [self._runtime]:
            shutil.rmtree(folder, ignore_errors=True)
        try:
            self._runtime.parent.rmdir()
        except OSError:
            pass

    # --- a session bus of the scenario's own ---------------------------------

    def start_bus(self):
        """Starts a private session bus (dbus-daemon) with the session's
        environment, so programs it starts on demand see the scenario's home
        and screen; later starts of orlix use it. Returns its address."""
        self.bus_log = open(self.out / "dbus-daemon.log", "wb")
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--address=unix:tmpdir=/tmp"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.bus_log)
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            raise ScenarioError("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return address

    def stop_bus(self):
        if self.bus and self.bus.poll() is None:
            self.bus.terminate()
            try:
                self.bus.wait(10)
            except subprocess.TimeoutExpired:
                self.bus.kill()
                self.bus.wait()
        self.bus = None

    # --- windows -----------------------------------------------------------

    def _windows(self):
        """The viewable top-level windows with their titles."""
        result = []
        x = self.screen.x
        try:
            children = x.screen().root.query_tree().children
        except xerror.XError:
            return result
        for window in children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                title = window.get_full_property(x.intern_atom("_NET_WM_NAME"),
                                                 x.intern_atom("UTF8_STRING"))
                name = title.value.decode("utf-8", "replace") if title else (window.get_wm_name() or "")
                result.append((window, name))
            except xerror.XError:
                continue
        return result

    def windows(self):
        return [name for _, name in self._windows()]

    def window_ids(self):
        """The ids of the windows on screen: what a title change leaves as it is."""
        return {window.id for window, _ in self._windows()}

    def find_window(self, pattern):
        regex = re.compile(pattern)
        for window, name in reversed(self._windows()):
            if regex.search(name):
                return window
        return None

    def wait_window(self, pattern, timeout=WAIT_TIMEOUT):
        def found():
            if self.process is not None and self.process.poll() is not None:
                raise ScenarioError("orlix ended (code %s) while waiting for a window %r"
                                    % (self.process.returncode, pattern))
            return self.find_window(pattern)
        return _wait(found, timeout, "a window titled like %r (windows: %s)" % (pattern, self.windows()))

    def wait_box(self, title, timeout=WAIT_TIMEOUT):
        """Waits for a window of exactly that title besides the main window
        (a message box titled with the program's name), and returns it."""
        def found():
            main_window = getattr(self, "main_window", None)
            main = main_window.id if main_window is not None else None
            return next((window for window, name in self._windows()
                         if name == title and window.id != main), None)
        return _wait(found, timeout, "a box titled %r (windows: %s)" % (title, self.windows()))

    def wait_for(self, predicate, what, timeout=WAIT_TIMEOUT):
        """Waits until predicate() gives something true, and returns it."""
        return _wait(predicate, timeout, what)

    def wait_title(self, pattern, timeout=WAIT_TIMEOUT):
        """Waits until the main window's title matches the regular
        expression, and returns the title."""
        regex = re.compile(pattern)

        def matches():
            title = self.title(self.main_window) or ""
            return title if regex.search(title) else None
        return _wait(matches, timeout, "the main window's title to match %r (it is %r)"
                     % (pattern, self.title(self.main_window)))

    def wait_no_window(self, pattern, timeout=WAIT_TIMEOUT):
        _wait(lambda: self.find_window(pattern) is None, timeout, "the window %r to close" % pattern)

    def title(self, window):
        for candidate, name in self._windows():
            if candidate.id == window.id:
                return name
        return None

    def view(self):
        """The drawing view's rectangle and background colour, as on screen now."""
        left, top, width, height = self.geometry(self.main_window)
        return view_rect(self.grab(), (left, top, left + width, top + height))

    def geometry(self, window):
        """(left, top, width, height) of a window on the screen."""
        g = window.get_geometry()
        position = window.translate_coords(self.screen.x.screen().root, 0, 0)
        return (-position.x, -position.y, g.width, g.height)

    def close_window(self, window):
        """What a window's close box does: asks the program to close it."""
        x = self.screen.x
        event = protocol.event.ClientMessage(
            window=window, client_type=x.intern_atom("WM_PROTOCOLS"),
            data=(32, [x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        x.flush()

    def focus(self, window):
        self._xdotool("windowfocus", "--sync", str(window.id))

    def key_in_window(self, pattern, *keys):
        """Waits for the window titled like pattern, gives it the focus and
        presses keys there once the program is idle: a key sent to a
        dialog that has only just been mapped may reach the window that had
        the focus before it."""
        self.focus(self.wait_window(pattern))
        self.wait_idle()
        self.key(*keys)

    # --- input -------------------------------------------------------------

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT_TIMEOUT)

    def key(self, *keys):
        """Presses keys (xdotool names: ctrl+o, Return, Escape, F8)."""
        self._xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        # "--" lets a text begin with a dash (a negative coordinate).
        self._xdotool("type", "--delay", "20", "--", text)

    def keydown(self, *keys):
        """Presses keys and keeps them down until keyup (xdotool names: shift, l)."""
        self._xdotool("keydown", "--delay", "30", *keys)

    def keyup(self, *keys):
        """Lets go of keys that keydown pressed."""
        self._xdotool("keyup", "--delay", "30", *keys)

    def command(self, text):
        """Types a line and presses Enter."""
        self.type(text)
        self.key("Return")

    def move(self, x, y):
        # "--sync" waits for the pointer to move: it would wait in vain for a
        # pointer that is there already.
        pointer = self.screen.x.screen().root.query_pointer()
        if (pointer.root_x, pointer.root_y) == (x, y):
            return
        self._xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", str(button))

    def double_click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", "--repeat", "2", "--delay", "80", str(button))

    def wheel(self, x, y, steps):
        """Turns the wheel at a point: positive steps away from the user."""
        self.move(x, y)
        button = "4" if steps > 0 else "5"
        self._xdotool("click", "--repeat", str(abs(steps)), "--delay", "40", button)

    def drag(self, start, end, button=1):
        """Presses at start, moves through the middle to end and lets go,
        each step once the program has handled the one before, as a hand
        is slower than a busy program (a dock's separator follows the
        pointer only after a press and a move it has seen)."""
        self.move(*start)
        self._handled()
        self._xdotool("mousedown", str(button))
        self._handled()
        self.move((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        self._handled()
        self.move(*end)
        self._handled()
        self._xdotool("mouseup", str(button))

    def _handled(self, spell=0.1, timeout=IDLE_TIMEOUT):
        """Waits until the running program has handled the input sent so
        far: its main thread asleep and next to no processor time taken
        for a short spell. Returns at once when no program runs."""
        def asleep():
            try:
                with open("/proc/%d/stat" % self.process.pid) as stat:
                    return stat.read().rsplit(")", 1)[1].split()[0] in ("S", "D")
            except (OSError, AttributeError):
                return True
        deadline = time.monotonic() + timeout
        used = self._processor_seconds()
        while used is not None and time.monotonic() < deadline:
            time.sleep(spell)
            using = self._processor_seconds()
            if using is None or (using - used <= IDLE_PROCESSOR / 3 and asleep()):
                return
            used = using

    # --- menus and tool bars ------------------------------------------------

    def popup_menu(self, x, y, button=3):
        """Right-clicks (or clicks with another button) at the point and
        waits for the menu that pops up (a new window on the screen);
        returns it."""
        before = {window.id for window, _ in self._windows()}
        self.click(x, y, button=button)

        def popped():
            if self.process is not None and self.process.poll() is not None:
                raise ScenarioError("orlix ended (code %s) while waiting for a pop-up menu"
                                    % self.process.returncode)
            return next((window for window, _ in self._windows() if window.id not in before), None)
        return _wait(popped, WAIT_TIMEOUT, "a pop-up menu after a click at (%d, %d)" % (x, y))

    def wait_gone(self, window, timeout=WAIT_TIMEOUT):
        """Waits until the window is no longer on the screen."""
        _wait(lambda: all(candidate.id != window.id for candidate, _ in self._windows()), timeout,
              "the window %#x to go" % window.id)

    def _customization(self):
        """The shipped customization file: the menus and tool bars a fresh
        home shows."""
        path = self.source_dir / "app" / "defaults" / "UI" / "english" / "orlix.xml"
        return ElementTree.parse(path).getroot()

    def first_menu_point(self):
        """A point on the menu bar's first title. A maximised drawing puts
        its window's icon (its window menu) before the titles: this point is
        past it and still on the first title when there is none."""
        left, top, _, _ = self.geometry(self.main_window)
        return left + 34, top + 8

    def choose_menu(self, menu, item):
        """Chooses a menu bar item as a user does with the mouse and the
        keys: opens the first menu, moves right to `menu`, to its first item
        and down to `item`, and presses Enter. Names as the customization file has
        them ("&View", "Zoom Extents")."""
        menus = self._customization().find(".//menus")
        titles = [m.get("name") for m in menus.findall("menu")]
        entries = [m.get("name") for m in menus.findall("menu")[titles.index(menu)].findall("menu")
                   if m.get("name")]
        self.click(*self.first_menu_point())
        # A menu reached with Right opens on its first item; the first menu,
        # opened by the click, on none: Down takes it to its first item.
        index = titles.index(menu)
        first = ["Right"] * index if index else ["Down"]
        self.key(*first, *(["Down"] * entries.index(item)), "Return")

    def toolbar_button(self, toolbar, button):
        """The centre of a button of a tool bar that the main window shows
        first in its top row (names as the customization file has them:
        "Standard", "Zoom Extents"): the buttons are found on the screen as
        the runs of icon pixels along that row, in the file's order."""
        bars = self._customization().find(".//toolbars")
        bar = next(b for b in bars.findall("toolbar") if b.get("name") == toolbar)
        names = [b.get("name") for b in bar.findall("toolbar") if b.get("name")]
        icons = self.toolbar_row_icons()
        if len(icons) < len(names):
            raise ScenarioError("found %d buttons on the %s tool bar, expected %d" % (len(icons), toolbar, len(names)))
        return icons[names.index(button)]

    def toolbar_row_icons(self):
        """The centres of the buttons at the left end of the main window's
        top tool-bar row, up to the first box (a combo box): the runs of icon
        pixels along the row, left to right."""
        left, top, width, _ = self.geometry(self.main_window)
        shot = self.grab()
        # The row below the menu bar, on the ground just under it.
        band = range(top + 27, top + 46)
        under = [shot.pixel(x, top + 48) for x in range(left, left + width, 5)]
        ground = max(set(under), key=under.count)

        def inked(x):
            return any(sum(abs(a - b) for a, b in zip(shot.pixel(x, y), ground)) > 60 for y in band)

        runs, start = [], None
        for x in range(left, left + width):
            if inked(x):
                start = x if start is None else start
            elif start is not None:
                runs.append((start, x))
                start = None
        # Icons are wider than a grip or a separator line; a wide run is the
        # next tool bar's box.
        icons = []
        for first, last in runs:
            if last - first > 40:
                break
            if last - first >= 8:
                icons.append(((first + last) // 2, top + 35))
        return icons

    # --- the screen --------------------------------------------------------

    def grab(self, rect=None):
        """The screen's pixels now: the whole screen, or with rect (left,
        top, right, bottom) at least that rectangle. A screen that nobody
        drew on since the last whole look is not read again."""
        drawings = self.screen.drawings
        mark = drawings.update() if drawings else None
        if self._shot is not None and drawings and not drawings.drawn_since(self._shot_mark):
            return self._shot
        if rect is not None:
            left, top, right, bottom = (max(rect[0], 0), max(rect[1], 0),
                                        min(rect[2], SCREEN_WIDTH), min(rect[3], SCREEN_HEIGHT))
            if right > left and bottom > top:
                return self._read(left, top, right - left, bottom - top)
        self._shot, self._shot_mark = self._read(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), mark
        return self._shot

    def _read(self, left, top, width, height):
        data = self.screen.pixels.read(left, top, width, height)
        if data is None:
            root = self.screen.x.screen().root
            data = root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
        return Screenshot(data, width, height, left, top)

    def save_screenshot(self, name):
        path = self.out / name
        subprocess.run(["import", "-display", self.screen.name, "-window", "root", str(path)],
                       env=self.env, timeout=WAIT_TIMEOUT, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def _processor_seconds(self):
        """The processor time the running program has used so far; None
        when none runs."""
        if not self.running():
            return None
        try:
            with open("/proc/%d/stat" % self.process.pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            return None
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_idle(self, quiet=0.4, timeout=IDLE_TIMEOUT, rect=None):
        """Waits until the screen (or its rectangle rect: left, top, right,
        bottom) has not changed for `quiet` seconds and the program has been
        idle as long: it took next to no processor time. A still screen
        alone may be a program at work on a loaded machine."""
        drawn = self._drawn_anew(rect)

        def look():
            # Nothing drawn there since the last look: the same pixels.
            if not drawn():
                return last
            if rect is None:
                return self.grab().data
            left, top, right, bottom = (max(rect[0], 0), max(rect[1], 0),
                                        min(rect[2], SCREEN_WIDTH), min(rect[3], SCREEN_HEIGHT))
            return self.grab(rect).rows((left, top, max(left, right), max(top, bottom)))
        last = None
        last = look()
        still_since = time.monotonic()
        used = self._processor_seconds()
        deadline = time.monotonic() + timeout
        pause = 0.05
        while time.monotonic() < deadline:
            time.sleep(pause)
            pause = min(pause * 1.5, quiet / 3, POLL_LONGEST)
            now = look()
            if now != last:
                last = now
                still_since = time.monotonic()
                used = self._processor_seconds()
            elif time.monotonic() - still_since >= quiet:
                using = self._processor_seconds()
                if used is None or using is None or using - used <= IDLE_PROCESSOR:
                    return
                still_since, used = time.monotonic(), using
        raise ScenarioError("the screen and the program did not settle within %.0f s" % timeout)

    def wait_change(self, before, rect, timeout=WAIT_TIMEOUT, least=1):
        """Waits until at least `least` pixels of rect differ from `before`."""
        drawn = self._drawn_anew(rect)
        # Looks again only once something was drawn in rect.
        return _wait(lambda: drawn() and self.grab(rect).differs_from(before, rect) >= least, timeout,
                     "the screen to change in %s" % (rect,))

    def _drawn_anew(self, rect=None):
        """A function that tells whether something was drawn (in rect) since
        it last said so; its first answer is yes, and so is every answer
        when the server reports no drawings."""
        drawings = self.screen.drawings
        marks = [None]

        def drawn():
            if not drawings:
                return True
            mark = drawings.update()
            if marks[0] is not None and not drawings.drawn_since(marks[0], rect):
                return False
            marks[0] = mark
            return True
        return drawn

    def wait_shot(self, predicate, what, timeout=WAIT_TIMEOUT):
        """Waits for a screenshot that satisfies predicate; returns it."""
        def check():
            shot = self.grab()
            return shot if predicate(shot) else None
        return _wait(check, timeout, what)

    def command_line(self):
        """A point on the command line's input: the white band between the
        drawing view and the bottom of the main window."""
        (left, top, right, bottom), _ = self.view()
        _, window_top, _, window_height = self.geometry(self.main_window)
        shot = self.grab()
        x = left + 200
        rows = [y for y in range(bottom, window_top + window_height)
                if all(shot.pixel(x + dx, y) == (255, 255, 255) for dx in (0, 40, 80))]
        if not rows:
            raise ScenarioError("no command line below the drawing view")
        # The history pane above is white too: the command line is the last
        # band of white rows.
        first = len(rows) - 1
        while first > 0 and rows[first - 1] == rows[first] - 1:
            first -= 1
        return x, (rows[first] + rows[-1]) // 2

    def status_bar(self):
        """The rectangle of the status bar: below the command line to the
        bottom of the main window."""
        _, line_y = self.command_line()
        left, window_top, width, height = self.geometry(self.main_window)
        shot = self.grab()
        x = left + 200
        y = line_y
        while y < window_top + height and shot.pixel(x, y) == (255, 255, 255):
            y += 1
        return (left, y + 2, left + width, window_top + height)

    # --- files -------------------------------------------------------------

    def wait_file(self, path, timeout=FILE_TIMEOUT, since=None):
        """Waits until the file is written whole: not empty, a DXF file
        ended by its EOF record, a PDF file by its end-of-file line, and
        unchanged from one look to the next; with `since` (an earlier
        st_mtime_ns), written again after it."""
        path = Path(path)
        last = [None]

        def written():
            try:
                status = path.stat()
            except FileNotFoundError:
                return False
            if status.st_size == 0 or (since is not None and status.st_mtime_ns == since):
                return False
            end = {".dxf": b"EOF", ".pdf": b"%%EOF"}.get(path.suffix.lower())
            if end:
                with open(path, "rb") as file:
                    file.seek(max(0, status.st_size - 16))
                    if end not in file.read():
                        return False
            now = (status.st_size, status.st_mtime_ns, status.st_ino)
            steady, last[0] = last[0] == now, now
            return steady
        return _wait(written, timeout, "the file %s to be written" % path, interval=0.2)

    def save_as(self, name):
        """Saves the drawing under a name in the work folder, typed at the
        command line with FILEDIA 0; returns the path once it is written."""
        path = self.work / name
        self.command("filedia")
        self.command("0")
        self.command("saveas")
        self.command(str(path))
        self.wait_file(path)
        self.wait_idle()
        return path

    def hold_clipboard(self, contents):
        """Puts {MIME type: bytes} on the clipboard from another program;
        close the returned holder when done."""
        return ClipboardHolder(self.screen.name, contents)

    def clipboard(self, target="TARGETS"):
        """What a program pasting now would get: read_clipboard."""
        return read_clipboard(self.screen.name, target)

    def sanitizer_reports(self):
        """What a sanitizer printed in the programs' output of this scenario
        (a sanitized build's report of a memory or undefined-behaviour
        fault), as (file name, report) pairs; empty in a clean run."""
        reports = []
        for path in sorted(self.out.glob("orlix-*.err")) + sorted(self.out.glob("orlix-*.out")) + \
                sorted(self.out.glob("*.log")):
            text = path.read_text(errors="replace")
            found = SANITIZER_REPORT.search(text)
            if found:
                start = text.rfind("\n", 0, found.start()) + 1
                reports.append((path.name, "\n".join(text[start:].splitlines()[:40])))
        return reports

    def copy_sample(self, name="sample.dxf", to=None):
        target = Path(to) if to else self.work / name
        shutil.copyfile(self.source_dir / "samples" / name, target)
        return target


def changed_pixels(before, after, rect, step=1):
    """The pixels of rect whose colour differs between two shots."""
    left, top, right, bottom = rect
    return [(x, y) for (x, y, colour) in after.region(left, top, right, bottom, step)
            if before.pixel(x, y) != colour]


def view_rect(shot, within=None):
    """The drawing view's rectangle (left, top, right, bottom) on a shot: the
    bounds of its background, the commonest dark colour of the window."""
    origin = (getattr(shot, "left", 0), getattr(shot, "top", 0))
    left, top, right, bottom = within or (origin[0], origin[1], origin[0] + shot.width, origin[1] + shot.height)
    known = getattr(shot, "views", {})
    if (left, top, right, bottom) in known:
        return known[(left, top, right, bottom)]
    counts = {}
    for _, _, colour in shot.region(left, top, right, bottom, step=7):
        if sum(colour) < 3 * 110:
            counts[colour] = counts.get(colour, 0) + 1
    if not counts:
        raise ScenarioError("no drawing view on the screen")
    background = max(counts, key=counts.get)
    xs, ys = [], []
    for x, y, colour in shot.region(left, top, right, bottom, step=3):
        if colour == background:
            xs.append(x)
            ys.append(y)
    found = (min(xs), min(ys), max(xs) + 1, max(ys) + 1), background
    known[(left, top, right, bottom)] = found
    return found


class AutomationClient:
    """A client of the automation server on a bus, as another program would
    be: python3-dbus, calls by member name through the generic interface,
    and the events the server sends as signals."""

    NAME = "TRIV_AC_X.CadApplication"
    DISPATCH = "TRIV_AC_X.Dispatch"

    def __init__(self, address):
        import dbus
        import dbus.bus
        from dbus.mainloop.glib import DBusGMainLoop
        from gi.repository import GLib
        self._dbus = dbus
        self._context = GLib.MainContext.default()
        self.bus = dbus.bus.BusConnection(address, mainloop=DBusGMainLoop())
        self.events = []
        self.bus.add_signal_receiver(self._heard, dbus_interface="TRIV_AC_X.Events",
                                     member_keyword="member", path_keyword="path")

    def _heard(self, *args, member=None, path=None):
        self.events.append((str(path), str(member), [_plain(arg) for arg in args]))

    def pump(self):
        while self._context.pending():
            self._context.iteration(False)

    def wait_server(self, timeout=START_TIMEOUT):
        _wait(lambda: self.bus.name_has_owner(self.NAME), timeout, "the automation server on the bus")

    def get(self, path, member):
        return _plain(self.bus.call_blocking(self.NAME, path, self.DISPATCH, "Get", "s", [member]))

    def put(self, path, member, value):
        self.bus.call_blocking(self.NAME, path, self.DISPATCH, "Put", "sv", [member, value])

    def call(self, path, member, *args):
        return _plain(self.bus.call_blocking(self.NAME, path, self.DISPATCH, "Call", "sav",
                                             [member, list(args)], timeout=WAIT_TIMEOUT * 2))

    def call_async(self, path, member, *args):
        """Starts a call that waits on the user (a prompt answered at the
        screen); its answer is read with answer()."""
        pending = PendingCall(self)
        self.bus.call_async(self.NAME, path, self.DISPATCH, "Call", "sav", [member, list(args)],
                            pending._replied, pending._failed, timeout=WAIT_TIMEOUT * 2)
        # Out to the server now, not at the next turn of the client's loop.
        self.bus.flush()
        return pending

    def server_call(self, member, prog_id):
        return str(self.bus.call_blocking(self.NAME, "/", "TRIV_AC_X.Server", member, "s", [prog_id]))

    def error_of(self, function, *args):
        """The D-Bus error a call fails with (name, message); fails the
        scenario when the call succeeds."""
        try:
            function(*args)
        except self._dbus.exceptions.DBusException as error:
            return error.get_dbus_name(), error.get_dbus_message()
        raise ScenarioError("the call succeeded where it should have failed")

    def heard(self, member, argument=None):
        self.pump()
        return [event for event in self.events
                if event[1] == member and (argument is None or (event[2] and event[2][0] == argument))]

    def wait_event(self, member, argument=None, timeout=WAIT_TIMEOUT):
        _wait(lambda: self.heard(member, argument), timeout, "the event %s %s" % (member, argument or ""))

    def close(self):
        self.bus.close()


class PendingCall:
    """A call on its way: answer() waits for its reply and gives the value,
    or raises the D-Bus error it failed with."""

    def __init__(self, client):
        self._client = client
        self._reply = None

    def _replied(self, *values):
        self._reply = ("ok", _plain(values[0]) if values else None)

    def _failed(self, error):
        self._reply = ("error", error)

    def answered(self):
        self._client.pump()
        return self._reply is not None

    def answer(self, timeout=WAIT_TIMEOUT):
        _wait(self.answered, timeout, "the answer of a call")
        kind, value = self._reply
        if kind == "error":
            raise value
        return value


def start_served(session, *args):
    """Orlix started on a private bus (with the arguments given), with a
    client that found its Application there."""
    address = session.start_bus()
    session.start(*args)
    client = AutomationClient(address)
    client.wait_server()
    return client


def _plain(value):
    """A D-Bus value as plain Python: strings, numbers, lists, paths as text."""
    if isinstance(value, (list, tuple)):
        return [_plain(item) for item in value]
    if isinstance(value, bool) or type(value).__name__ == "Boolean":
        return bool(value)
    if isinstance(value, int):
        return int(value)
    if isinstance(value, float):
        return float(value)
    return str(value)
