"""A crash, forced from outside with SIGSEGV, leaves the recovery copy of the
changed drawing first and writes its text files only as regular files of the
user's own: never through a link, never into a named pipe, never into a
folder another user made; and the report it leaves tells what was typed."""

import datetime
import os
import signal
import subprocess
from pathlib import Path

import ezdxf

from test_user_files import data_folder, describe


def report_folder(orlix):
    folders = [path for path in orlix.home.rglob("crash-reports") if path.is_dir()]
    assert len(folders) == 1, "crash report folders: %s" % folders
    return folders[0]


def first_start(orlix):
    """Starts and quits once, so that the per-user folders exist."""
    orlix.start()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    return data_folder(orlix), report_folder(orlix)


def lines_of(document):
    return sorted(((round(line.dxf.start.x, 3), round(line.dxf.start.y, 3)),
                   (round(line.dxf.end.x, 3), round(line.dxf.end.y, 3)))
                  for line in document.modelspace().query("LINE"))


def draw_and_crash(orlix, sample, start, end):
    """Starts on the drawing, draws a line, waits for the program to be idle
    and ends it with SIGSEGV from outside; returns the recovery copy."""
    orlix.start(sample)
    orlix.command("LINE")
    orlix.command("%g,%g" % start)
    orlix.command("%g,%g" % end)
    orlix.key("Return")
    orlix.wait_idle()
    os.kill(orlix.process.pid, signal.SIGSEGV)
    code = orlix.wait_exit(timeout=60)
    assert code == -signal.SIGSEGV, "orlix ended with %s, not by the crash's signal" % code
    copies = sorted(sample.parent.glob("%s_recover_*.dxf" % sample.stem))
    assert [copy.name for copy in copies] == [
        "%s_recover_%s.dxf" % (sample.stem, datetime.date.today().isoformat())], "recovery copies: %s" % copies
    drawn = ((round(start[0], 3), round(start[1], 3)), (round(end[0], 3), round(end[1], 3)))
    assert drawn in lines_of(ezdxf.readfile(str(copies[0])))
    return copies[0]


def crash_paths(orlix, sample, data, reports):
    """Where a crash writes its text files."""
    return {
        "variables": data / "variables.txt",
        "history": data / "history.txt",
        "drawing": data / ("%s.txt" % sample.stem),
        "report": reports / "crash-report.txt",
        "xml": Path(orlix.env["TMPDIR"]) / "OrlixATF" / "crash.xml",
    }


def test_a_crash_writes_nothing_through_links_and_leaves_the_recovery_copy(orlix):
    data, reports = first_start(orlix)
    sample = orlix.copy_sample()
    atf = Path(orlix.env["TMPDIR"]) / "OrlixATF"
    atf.mkdir(mode=0o700)
    victims = orlix.home / "victims"
    victims.mkdir()
    before = {}
    for name, path in crash_paths(orlix, sample, data, reports).items():
        victim = victims / name
        victim.write_text("the user's own %s file\n" % name)
        path.unlink(missing_ok=True)
        os.symlink(victim, path)
        before[path] = (describe(path), describe(victim))

    copy = draw_and_crash(orlix, sample, (123, 456), (789, 12))

    for path, (link, victim) in before.items():
        assert describe(path) == link, "%s was replaced" % path
        assert describe(Path(os.readlink(path))) == victim, "the file %s points at was written" % path
    assert copy.exists()


def test_named_pipes_on_the_crash_path_neither_hold_the_crash_nor_cost_the_recovery_copy(orlix):
    """With every text file of the crash a named pipe nobody reads, the
    crash used to wait in the first open until the watch ended it, before
    the drawing was saved. Now the copy is made and the pipes stay pipes."""
    data, reports = first_start(orlix)
    sample = orlix.copy_sample()
    atf = Path(orlix.env["TMPDIR"]) / "OrlixATF"
    atf.mkdir(mode=0o700)
    paths = crash_paths(orlix, sample, data, reports)
    for name, path in paths.items():
        if name != "report":
            path.unlink(missing_ok=True)
            os.mkfifo(path)

    copy = draw_and_crash(orlix, sample, (-7, 8), (9, -10))

    for name, path in paths.items():
        if name != "report":
            assert describe(path) == ("fifo", None), "%s was replaced" % path
    report = paths["report"].read_text()
    assert "file: %s (Recovered drawing)" % copy in report
    # The pipes were not written, so the report does not name them.
    assert "variables.txt" not in report and "history.txt" not in report


def test_a_crash_folder_another_user_made_in_the_shared_temporary_folder_is_not_used(orlix):
    """In a temporary folder every user may write to, another user (nobody)
    makes the folder the crash's XML file goes in, with a link in it to a
    file of ours. The crash writes neither through the link nor into that
    folder, and still leaves the recovery copy."""
    shared = orlix.shared_folder()
    orlix.env["TMPDIR"] = str(shared)
    victim = orlix.home / "victim.txt"
    victim.write_text("root's own file\n")
    as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
    subprocess.run(as_nobody + ["mkdir", "-m", "755", str(shared / "OrlixATF")], check=True)
    subprocess.run(as_nobody + ["ln", "-s", str(victim), str(shared / "OrlixATF" / "crash.xml")], check=True)
    assert os.lstat(shared / "OrlixATF").st_uid != os.getuid()

    sample = orlix.copy_sample()
    draw_and_crash(orlix, sample, (1, 2), (3, 4))

    assert victim.read_text() == "root's own file\n"
    assert describe(shared / "OrlixATF" / "crash.xml") == ("link", str(victim))


def test_the_crash_report_tells_the_commands_and_values_typed_in_the_first_seconds(orlix):
    """Straight after the start a few commands are typed and the program is
    made to crash: the command history, the drawing's input history (the
    commands with the points each took) and the XML file in the user's own
    temporary folder are all written, and the report names them."""
    data, reports = first_start(orlix)
    sample = orlix.copy_sample()
    atf = Path(orlix.env["TMPDIR"]) / "OrlixATF"
    atf.mkdir(mode=0o700)

    copy = draw_and_crash(orlix, sample, (31, 41), (59, 26))

    paths = crash_paths(orlix, sample, data, reports)
    history = paths["history"].read_text().splitlines()
    assert "LINE" in history
    drawing = paths["drawing"].read_text()
    assert "File Name : sample\n" in drawing
    assert "Was Active : true\n" in drawing
    typed = drawing.split("History : \n", 1)[1].splitlines()
    assert "LINE" in typed
    # The points the line took, under it, in the drawing's units (four places).
    at = typed.index("LINE")
    assert typed[at + 1:at + 3] == ["  31.0000,41.0000,0.0000", "  59.0000,26.0000,0.0000"], \
        "the points given are not in the drawing's history: %s" % typed
    variables = paths["variables"].read_text()
    assert variables.startswith("System locale: ")
    assert "DEBUGMODE = " in variables
    xml = paths["xml"].read_text()
    assert xml.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<crash_report')
    assert xml.endswith("</crash_report>\n")
    report = paths["report"].read_text()
    assert report.splitlines()[1] == "cause: signal 11"
    for name, description in (("history", "Application's command history"),
                              ("variables", "Application's variables"),
                              ("drawing", "sample's command history")):
        assert "file: %s (%s)" % (paths[name], description) in report, report
    assert "file: %s (Recovered drawing)" % copy in report
