"""A drawing handed to a program that is still starting is not lost when that
start ends before it took the drawing: the second start opens it itself."""

import shutil
import subprocess
from pathlib import Path

import pytest

from orlix_e2e import wait_until


def program_that_stops_at_a_driver_box(orlix):
    """A copy of the program beside a driver list that names every driver
    unstable: its start stops at a box that offers to end it."""
    folder = orlix.out / "program"
    (folder / "bin").mkdir(parents=True)
    copy = folder / "bin" / "orlix"
    shutil.copy2(orlix.program, copy)
    (folder / "Default Files").symlink_to(Path(orlix.program).resolve().parent.parent / "Default Files")
    (folder / "bin" / "driver_blacklist.txt").write_text("unstable *\n")
    return copy


def connected_to(pid, folder):
    """Whether the process holds a connection to a socket in the folder."""
    rows = subprocess.run(["ss", "-xpH"], capture_output=True, text=True).stdout.splitlines()
    # Each row: type, state, queues, local address and inode, peer address
    # and inode, users.
    peers = set()
    listening_side = {}
    for row in rows:
        fields = row.split()
        if len(fields) < 8:
            continue
        local, local_inode, peer_inode = fields[4], fields[5], fields[7]
        if "pid=%d," % pid in row:
            peers.add(peer_inode)
        if local.startswith(folder + "/"):
            listening_side[local_inode] = local
    return bool(peers & set(listening_side))


# The driver check reads the driver through OpenGL.
@pytest.mark.glx
def test_a_drawing_handed_to_a_start_that_ends_opens_in_the_second_start(orlix):
    first_drawing = orlix.copy_sample(to=orlix.work / "first.dxf")
    handed = orlix.copy_sample(to=orlix.work / "given.dxf")
    program = orlix.program
    orlix.program = str(program_that_stops_at_a_driver_box(orlix))
    first = orlix.start(first_drawing, wait_for_window=False)
    orlix.program = program
    box = orlix.wait_box("Driver incompatibility")

    second_err = orlix.out / "second.err"
    second = subprocess.Popen([program, str(handed)], cwd=str(orlix.work), env=orlix.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=open(second_err, "wb"))
    try:
        # The second start hands the drawing over; the first start holds it
        # until its main window takes it, and the second start waits for that.
        wait_until(lambda: second.poll() is not None or connected_to(second.pid, orlix.env["XDG_RUNTIME_DIR"]),
                   "the second start to connect to the first")
        assert second.poll() is None, "the second start ended before the first took its drawing: %s" % (
            second_err.read_text(errors="replace"))
        # Abort, as the box's close box answers it: the first start ends.
        orlix.close_window(box)
        assert orlix.wait_exit() == 0
        assert "given.dxf" not in orlix.stderr_path.read_text(errors="replace")

        # The second start runs and opens the drawing itself.
        orlix.process = second
        window = orlix.wait_window(r"given\.dxf")
        told = second_err.read_text(errors="replace")
        assert "Orlix: opened %s" % handed in told, told
        assert "over to the running instance" not in told, told
        orlix.close_window(window)
        assert orlix.wait_exit() == 0
    finally:
        if second.poll() is None:
            second.kill()
            second.wait()
