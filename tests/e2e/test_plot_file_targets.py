"""A plot goes to a file only where a regular file is or nothing is, as a
drawing is saved: a named pipe in the file's place (which held the program
for good, deaf to every call), or a folder, is refused with the reason, is
left as it was, and the program goes on answering; a plot to a regular
file is written as before. Through automation (Plot.PlotToFile) and
through the print dialog's file name."""

import os
import stat

import ezdxf

from orlix_e2e import ScenarioError, start_served
from test_automation_selection import open_drawing
from test_user_files import describe


def sheet(path):
    doc = ezdxf.new("R2010")
    doc.layout("Layout1").add_text("PIPE SHEET", dxfattribs={"height": 10, "insert": (40, 60)})
    doc.saveas(str(path))
    return path


def test_plot_to_file_onto_a_named_pipe_or_a_folder_is_refused_and_the_program_answers(orlix):
    path = sheet(orlix.work / "sheet.dxf")
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    targets = []
    for name in ("plot.pdf", "plot.ps"):
        os.mkfifo(orlix.work / name)
        targets.append((orlix.work / name, "not a regular file"))
    (orlix.work / "folder.pdf").mkdir()
    targets.append((orlix.work / "folder.pdf", "is a folder"))
    for target, reason in targets:
        before = describe(target)
        client.call(plot, "SetLayoutsToPlot", ["Layout1"])
        name, message = client.error_of(client.call, plot, "PlotToFile", str(target))
        assert name == "TRIV_AC_X.Error.E_FAIL" and reason in message and str(target) in message, (
            target.name, name, message)
        assert describe(target) == before, "%s was replaced" % target.name
        # The program still answers its callers.
        assert client.get(document, "Name") == "sheet.dxf"
    out = orlix.work / "plotted.pdf"
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    assert out.read_bytes().startswith(b"%PDF")


def test_printing_to_a_named_pipe_from_the_print_dialog_is_refused(orlix):
    """The print dialog's file name names a named pipe: the dialog itself
    opened it to see whether it could be written, and waited for good. Now
    a box says the name is refused and the dialog stays for another; the
    pipe is left, and once the dialog is closed the program takes the next
    command."""
    path = sheet(orlix.work / "sheet.dxf")
    pipe = orlix.work / "printed.pdf"
    os.mkfifo(pipe)
    orlix.start(path)
    orlix.focus(orlix.main_window)
    orlix.command("_SHEET_CONTROL A Layout1")
    orlix.command("PRINT")
    orlix.wait_window(r"^Print$")
    # The file name's field by its label's key.
    orlix.key("alt+f")
    orlix.key("ctrl+a")
    orlix.type(str(pipe))
    orlix.key("Return")
    # The field may take a completed name with the first Return; then the
    # dialog is asked to print, and a box over it refuses the name.
    try:
        orlix.wait_for(lambda: orlix.windows().count("Print") == 2, "the box that refuses the name", timeout=10)
    except ScenarioError:
        orlix.key("Return")
        orlix.wait_for(lambda: orlix.windows().count("Print") == 2, "the box that refuses the name")
    orlix.save_screenshot("refused.png")
    orlix.key("Return")
    orlix.wait_for(lambda: orlix.windows().count("Print") == 1, "the box to go, the dialog to stay")
    orlix.focus(orlix.find_window(r"^Print$"))
    orlix.key("Escape")
    orlix.wait_no_window(r"^Print$")
    assert stat.S_ISFIFO(os.lstat(pipe).st_mode), "the pipe was replaced"
    saved = orlix.save_as("after.dxf")
    assert saved.exists(), "the program takes no command after the dialog"
