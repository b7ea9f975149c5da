"""The crash report's file of each open drawing lists, under "History : ",
the commands the program ran and the input each took, a command run inside
another (a transparent one, one a LISP expression runs) under the one it ran
in, values in the drawing's own units. The list is the program's, the same
in every drawing's file; what a drawing's open request answered for it (its
name, its password) is no input of the user's and is not in it."""

import os
import signal

import ezdxf

from test_crash_files import crash_paths, first_start
from test_history_recall import open_with_password
from test_lisp_drawing import start_live


def drawing_in_units(orlix, name, lunits, luprec, auprec):
    """An empty drawing that ezdxf wrote, with the linear units, their
    places and the places of its angles (in degrees) given."""
    doc = ezdxf.new("R2010")
    doc.header["$LUNITS"] = lunits
    doc.header["$LUPREC"] = luprec
    doc.header["$AUNITS"] = 0
    doc.header["$AUPREC"] = auprec
    path = orlix.work / name
    doc.saveas(path)
    return path


def type_lines(orlix, *lines):
    for line in lines:
        orlix.command(line)
        orlix.wait_idle()


def crash(orlix):
    """Once what was typed has run, the program takes the signal of an
    invalid memory access, as from a fault of its own."""
    orlix.wait_idle()
    os.kill(orlix.process.pid, signal.SIGSEGV)
    code = orlix.wait_exit(timeout=60)
    assert code == -signal.SIGSEGV, "orlix ended with %s, not by the crash's signal" % code


def history_of(path):
    """The lines of the History section of a drawing's crash file."""
    text = path.read_text()
    assert "History : \n" in text, text
    return text.split("History : \n", 1)[1].splitlines()


def block_in(history, block):
    """Whether the lines of the block stand in the history one after
    another, as they are."""
    return any(history[at:at + len(block)] == block for at in range(len(history) - len(block) + 1))


def test_each_command_is_listed_with_its_input_and_the_commands_run_inside_it_under_it(orlix):
    """A line with a transparent SETVAR between its points, a circle drawn
    by a LISP expression, an angle a LISP request took, a circle cancelled
    at its radius and a name that is no command: each is listed with what
    it took, the SETVAR and the circle under what they ran in, lengths with
    the drawing's two places and the angle with its one. A command cancelled
    is closed all the same: what follows it is not listed under it."""
    data, reports = first_start(orlix)
    drawing = drawing_in_units(orlix, "units.dxf", 2, 2, 1)
    start_live(orlix, drawing)
    type_lines(orlix, "LINE", "31.257,41", "'SETVAR", "USERI1", "7", "59,26", "")
    type_lines(orlix, '(command "CIRCLE" "5,5" "2.5")')
    type_lines(orlix, '(getangle "Angle: ")', "30")
    type_lines(orlix, "CIRCLE", "10,10")
    orlix.key("Escape")
    orlix.wait_idle()
    type_lines(orlix, "NOSUCHTHING")
    crash(orlix)

    history = history_of(crash_paths(orlix, drawing, data, reports)["drawing"])
    typed = [
        "LINE",
        "  31.26,41.00,0.00",
        "  SETVAR",
        "    USERI1",
        "    7",
        "  59.00,26.00,0.00",
        '(command "CIRCLE" "5,5" "2.5")',
        "  CIRCLE",
        "    5.00,5.00,0.00",
        "    2.50",
        '(getangle "Angle: ")',
        "  30.0",
        "CIRCLE",
        "  10.00,10.00,0.00",
        "NOSUCHTHING",
    ]
    assert block_in(history, typed), "\n".join(history)
    # The start script's expression ran before any of it, at the top.
    assert history.index('(prin1 (strcat "LIVE" "-START"))') < history.index("LINE"), "\n".join(history)


def test_every_drawings_file_lists_the_same_history_in_its_units_without_the_open_requests_answers(orlix):
    """A drawing in decimal units is open; another program opens a second
    one, in architectural units, with a password, and a line is drawn in
    it. Both drawings' files list the start script's expression and the
    line with its points, each in its own units; neither names the
    password or the second drawing, which only its open request gave."""
    data, reports = first_start(orlix)
    first = drawing_in_units(orlix, "decimal.dxf", 2, 2, 0)
    second = drawing_in_units(orlix, "locked.dxf", 4, 2, 0)
    open_with_password(orlix, second, first)
    type_lines(orlix, "LINE", "24,36", "48,36", "")
    crash(orlix)

    paths = {drawing: crash_paths(orlix, drawing, data, reports)["drawing"] for drawing in (first, second)}
    histories = {drawing: history_of(path) for drawing, path in paths.items()}
    lines = {
        first: ["LINE", "  24.00,36.00,0.00", "  48.00,36.00,0.00"],
        second: ["LINE", "  2'-0\",3'-0\",0'-0\"", "  4'-0\",3'-0\",0'-0\""],
    }
    for drawing, history in histories.items():
        assert '(prin1 (strcat "LIVE" "-START"))' in history, "\n".join(history)
        assert block_in(history, lines[drawing]), "\n".join(history)
        text = "\n".join(history)
        assert "s3cret" not in text and "locked" not in text, text
        # Nor the open requests themselves, which run with history disabled.
        assert "DOCINIT" not in text, text
    # The same entries, whatever the units.
    names = {drawing: [line for line in history if not line.startswith(" ")]
             for drawing, history in histories.items()}
    assert names[first] == names[second], names
    assert len(histories[first]) == len(histories[second]), histories
