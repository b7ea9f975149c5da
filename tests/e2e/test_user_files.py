"""The files the program reads at start and writes back for the user
(customization, profiles, action macros, the proxy file) never hang the
start, never replace what a link points at, and are left byte for byte as
they are when nothing in them changed."""

import os
import stat
import time

import ezdxf
import pytest

# A start that reads a hostile file must still show its window well within this.
START_BOUND = 60
BATCH_BOUND = 90


def data_folder(orlix):
    """The per-user data folder of this version (the one a first start makes)."""
    folders = sorted((orlix.home / ".local/share/Orlix").glob("[0-9]*"))
    assert folders, "the first start made no per-user data folder"
    return folders[-1]


def first_start(orlix):
    """Starts and quits once, so that the per-user files exist as a user has them."""
    orlix.start()
    quit_program(orlix)
    return data_folder(orlix)


def quit_program(orlix):
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def start_through_boxes(orlix, title):
    """Starts the program and answers each box of that title with Enter until
    the main window shows; returns how many boxes there were."""
    started = time.monotonic()
    orlix.start(wait_for_window=False)
    boxes = 0
    while True:
        main = orlix.find_window(r"Orlix")
        if main is not None:
            break
        box = orlix.find_window("^%s$" % title)
        if box is not None:
            orlix.focus(box)
            orlix.key("Return")
            # Looked for once a turn: the box may go between two looks.
            orlix.wait_for(lambda: getattr(orlix.find_window("^%s$" % title), "id", None) != box.id,
                           "the box to go")
            boxes += 1
        assert time.monotonic() - started < START_BOUND, "no main window after %d s (windows: %s)" % (
            START_BOUND, orlix.windows())
        assert orlix.running(), "the program ended during its start"
        time.sleep(0.1)
    orlix.main_window = main
    orlix.wait_idle()
    return boxes


def stderr_text(orlix):
    return orlix.stderr_path.read_text(errors="replace")


def describe(path):
    """What stands at path, links not followed: kind, link target, content."""
    facts = os.lstat(path)
    if stat.S_ISLNK(facts.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISFIFO(facts.st_mode):
        return ("fifo", None)
    if stat.S_ISDIR(facts.st_mode):
        return ("folder", sorted(os.listdir(path)))
    if stat.S_ISREG(facts.st_mode):
        return ("file", path.read_bytes())
    return ("other", facts.st_rdev)


def own_device(orlix, name, minor):
    """A character device of the scenario's own, in its home: the memory
    device with that minor number (3: the null device, 5: the endless zero
    device). Should the program ever write to or replace it, the machine's
    own /dev stays untouched."""
    path = orlix.home / name
    try:
        os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, minor))
    except PermissionError:
        pytest.skip("making a device node needs root")
    return path


def test_a_named_pipe_as_the_main_customization_file_is_reported_and_the_window_shows(orlix):
    """A named pipe where the main customization file belongs used to hold
    the start for ever, with no window. Now a box says the file cannot be
    read, the main window comes up, and the pipe is left in place."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    ui.unlink()
    os.mkfifo(ui)
    assert start_through_boxes(orlix, "Loading customization file") >= 1, "nothing said the file was refused"
    quit_program(orlix)
    assert describe(ui) == ("fifo", None), "the named pipe was replaced"


def test_a_customization_file_nested_a_hundred_thousand_deep_does_not_stall_the_start(orlix):
    """A customization file of 100 000 nested menus took minutes to read and
    was written back many times its size. Now it is refused at once with a
    box that names it, and it is not written."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    depth = 100000
    ui.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui><group name="deep"><menus>'
                  + '<menu name="m">' * depth + '</menu>' * depth + '</menus></group></ui>\n')
    before = ui.read_bytes()
    assert start_through_boxes(orlix, "Loading customization file") >= 1, "nothing said the file was refused"
    quit_program(orlix)
    assert ui.read_bytes() == before, "the deep file was written over"


def test_a_fixed_profile_linked_to_a_pipe_a_folder_or_a_device_is_left_as_it_was(orlix):
    """With the fixed profile file a link to a named pipe, a folder or a
    device, the start neither hangs nor replaces it, and quitting (which
    saves the settings) leaves the link and what it points at as they were;
    the program says why it does not use the file."""
    profile = first_start(orlix) / "Profiles" / "profile_fixed.xml"
    pipe = orlix.home / "a-pipe"
    os.mkfifo(pipe)
    folder = orlix.home / "a-folder"
    folder.mkdir()
    (folder / "inside.txt").write_text("kept\n")
    device = own_device(orlix, "a-null-device", 3)
    for target in (pipe, folder, device):
        profile.unlink()
        os.symlink(target, profile)
        before = (describe(profile), describe(target))
        orlix.start()
        quit_program(orlix)
        after = (describe(profile), describe(target))
        assert after == before, "the link to %s or its target changed: %s" % (target, after)
        assert "profile_fixed.xml" in stderr_text(orlix), "nothing said why the profile is not used"
    assert stat.S_ISCHR(os.lstat(device).st_mode)


def test_a_proxy_file_linked_to_an_endless_device_is_refused(orlix):
    """A proxy settings file linked to an endless device was read until memory ran
    out. Now the start refuses it, says so, and quitting leaves the link."""
    proxy = first_start(orlix) / "ProxyServerConfig.xml"
    proxy.unlink()
    zero = own_device(orlix, "a-zero-device", 5)
    os.symlink(zero, proxy)
    orlix.start(wait_for_window=False)
    orlix.main_window = orlix.wait_window(r"Orlix", timeout=START_BOUND)
    orlix.wait_idle()
    quit_program(orlix)
    assert describe(proxy) == ("link", str(zero))
    assert stat.S_ISCHR(os.lstat(zero).st_mode)
    assert "ProxyServerConfig.xml" in stderr_text(orlix)


def test_a_customization_file_with_a_comment_of_the_user_survives_a_start_and_quit(orlix):
    """The main customization file was written again at every run, dropping
    what the user had added to it. Unchanged, it is now left byte for byte."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    assert "<ui>" in text
    ui.write_text(text.replace("<ui>", "<ui>\n    <!-- my own note: keep this -->\n"
                               "    <my_notes owner=\"me\">kept</my_notes>", 1))
    before = ui.read_bytes()
    orlix.start()
    quit_program(orlix)
    assert ui.read_bytes() == before, "the customization file was rewritten"


def macro_file(name, command, comment=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n%s<macro name="%s">\n'
            '    <action type="command" name="%s" kept_by="me"/>\n</macro>\n' % (comment, name, command))


def test_action_macros_named_like_commands_are_refused_and_others_are_not_rewritten(orlix):
    """A macro file naming its macro LINE or _SAVEAS took the command over.
    Now each is refused at the start with a message, LINE still draws a line
    and _SAVEAS still saves. A macro file FOO.am that names its macro BAR is
    loaded, and at the end neither rewritten nor joined by a BAR.am."""
    actions = first_start(orlix) / "Actions"
    actions.mkdir(exist_ok=True)
    files = {
        "LINE.am": macro_file("LINE", "_CIRCLE"),
        "SAVEAS.am": macro_file("_SAVEAS", "_ERASE"),
        "FOO.am": macro_file("BARMACRO", "_REGEN", "<!-- mine -->\n"),
    }
    for name, text in files.items():
        (actions / name).write_text(text)
    out_file = orlix.work / "drawn.dxf"
    script = orlix.work / "draw.scr"
    script.write_text("\n".join(["LINE", "0,0", "100,50", "", "_SAVEAS", str(out_file), "_EXIT"]) + "\n")
    result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
    printed = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, printed
    assert '"LINE" is the name of a command' in printed, printed
    assert '"_SAVEAS" is the name of a command' in printed, printed
    lines = [(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2])
             for e in ezdxf.readfile(out_file).modelspace() if e.dxftype() == "LINE"]
    assert lines == [((0.0, 0.0), (100.0, 50.0))], lines
    for name, text in files.items():
        assert (actions / name).read_text() == text, "%s was rewritten" % name
    assert not (actions / "BARMACRO.am").exists(), "a BARMACRO.am was made beside FOO.am"


def test_a_workspace_of_another_kind_and_a_damaged_proxy_file_are_reported_and_kept(orlix):
    """A workspace file whose root is another element, and a proxy settings
    file that does not parse, were replaced at the end without a word. Now
    each is reported and left byte for byte as it was."""
    data = first_start(orlix)
    workspace = data / "Workspace" / "default.xml"
    workspace.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<notes><workspace>mine</workspace></notes>\n')
    proxy = data / "ProxyServerConfig.xml"
    proxy.write_text("<proxy_config>\n  <type>3</type>\n  <host>proxy.example</host\n")
    before = {path: path.read_bytes() for path in (workspace, proxy)}
    assert start_through_boxes(orlix, "Loading workspace") >= 1, "nothing said the workspace was refused"
    quit_program(orlix)
    for path, content in before.items():
        assert path.read_bytes() == content, "%s was written over" % path.name
    assert "ProxyServerConfig.xml" in stderr_text(orlix), "nothing said the proxy file was not read"
