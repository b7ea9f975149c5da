"""A start hands its drawing over only to a program of its own user's: one
listening in a runtime folder that another user made first gets nothing, and
the start opens the drawing itself."""

import os
import pwd
import subprocess

from orlix_e2e import START_TIMEOUT, wait_until

# Run as another user: makes the folder, listens on the socket a program of
# the tests' user would look for there, answers every hand-over as taken and
# writes down what it received.
SQUATTER = r"""
import os, select, socket, sys
folder, name, record = sys.argv[1:]
os.mkdir(folder, 0o700)
servers = []
# In the runtime folder the program would take, and beside it in the
# temporary folder, where it might look when that folder is not its own.
for place in (folder, os.path.dirname(folder)):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(place, name))
    os.chmod(os.path.join(place, name), 0o777)
    server.listen(5)
    servers.append(server)
os.chmod(folder, 0o755)
print("listening", flush=True)
while True:
    ready, _, _ = select.select(servers, [], [])
    for server in ready:
        peer, _ = server.accept()
        data = peer.recv(65536)
        with open(record, "ab") as out:
            out.write(data)
        peer.sendall(b"1")
        peer.close()
"""

def test_a_start_without_a_runtime_folder_of_its_own_hands_nothing_to_another_user(orlix):
    sample = orlix.copy_sample()
    # Without XDG_RUNTIME_DIR the program's runtime folder is named in the
    # temporary folder, which every user may write in.
    # A temporary folder the other user can reach, with a short path, so that
    # the socket's name fits.
    orlix.env.pop("XDG_RUNTIME_DIR")
    temporary = orlix.shared_folder()
    orlix.env["TMPDIR"] = str(temporary)
    user = pwd.getpwuid(os.getuid()).pw_name
    folder = temporary / ("runtime-%s" % user)
    name = "orlix-%d-CAD_Application" % os.getuid()
    assert len(bytes(folder / name)) <= 107
    record = temporary / "received"
    squatter = subprocess.Popen(
        ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c", SQUATTER,
         str(folder), name, str(record)],
        stdout=subprocess.PIPE, stderr=open(orlix.out / "squatter.err", "wb"))
    try:
        assert squatter.stdout.readline().strip() == b"listening", "the other user's listener did not start"
        assert folder.stat().st_uid != os.getuid()

        orlix.start(sample)
        orlix.wait_title(r"\[sample\.dxf")
        assert orlix.running()
        # A second start finds no program to hand to either (the first runs
        # alone too) and opens its drawing itself.
        other = orlix.copy_sample(to=orlix.work / "other.dxf")
        second = subprocess.Popen([orlix.program, str(other)], cwd=str(orlix.work), env=orlix.env,
                                  stdin=subprocess.DEVNULL, stdout=open(orlix.out / "second.out", "wb"),
                                  stderr=subprocess.STDOUT)
        try:
            wait_until(lambda: second.poll() is not None or orlix.find_window(r"\[other\.dxf"),
                       "the second start's own window", timeout=START_TIMEOUT)
            assert second.poll() is None, "the second start ended (code %s)" % second.returncode
        finally:
            second.kill()
            second.wait()
        assert squatter.poll() is None
        assert not record.exists(), "the other user's listener received %r" % record.read_bytes()
    finally:
        squatter.kill()
        squatter.wait()
