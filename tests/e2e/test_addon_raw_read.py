"""An add-on module's raw read answers one event of the user: a single key
press ends it at once with the key's character code (and the key is not left
on the command line), a cursor move over the drawing ends it with the point
when the module asks for tracking, and a pick ends it with the point when the
module does not (a move is then no answer). Judged by what the module's
answers printed on the command line."""

from test_addon import module_folder

MODULE = "orlix_input_addon"


def load(orlix):
    """Starts the program with a script that loads the module (the command
    window shows on standard output for the whole run); waits for its end."""
    folder = module_folder(orlix, MODULE)
    script = orlix.work / "load.scr"
    script.write_text('(setvar "XLOADPATH" "%s")\n(xload "%s")\n(prin1 (strcat "LOADED" "-NOW"))\n'
                      % (folder, MODULE))
    orlix.start("-b", script)
    orlix.wait_for(lambda: "LOADED-NOW" in orlix.output(), "the module to load")
    orlix.wait_idle()


def printed(orlix, tag):
    """The items of the answer printed after ("TAG" (, once it is there."""
    marker = '("%s" (' % tag
    orlix.wait_for(lambda: marker in orlix.output(), "the answer for %s" % tag)
    out = orlix.output()
    start = out.rindex(marker) + len(marker)
    return out[start:out.index(")", start)].split()


def ask(orlix, tag, flags):
    orlix.command('(prin1 (list "%s" (zebin-grread %d)))' % (tag, flags))
    orlix.wait_idle()


def test_a_raw_read_ends_on_one_key_with_its_code_and_the_key_stays_off_the_command_line(orlix):
    load(orlix)
    ask(orlix, "GRKEY", 0)
    # One key, no Enter.
    orlix.key("k")
    assert printed(orlix, "GRKEY") == ["5100", "2", str(ord("k"))], orlix.output()[-2000:]
    # The key did not stay behind as typed text: the next line runs as typed.
    orlix.command('(prin1 (list "AFTER" (list 7)))')
    assert printed(orlix, "AFTER") == ["7"], orlix.output()[-2000:]


def test_a_tracking_raw_read_reports_a_cursor_move_and_an_untracked_one_waits_for_a_pick(orlix):
    load(orlix)
    (left, top, right, bottom), _ = orlix.view()
    middle = ((left + right) // 2, (top + bottom) // 2)
    orlix.move(left + 20, top + 20)
    ask(orlix, "GRMOVE", 1)
    orlix.move(*middle)
    code, kind, *point = printed(orlix, "GRMOVE")
    assert (code, kind) == ("5100", "5") and len(point) == 3, orlix.output()[-2000:]
    # Without tracking a move is no answer: the pick after it is.
    ask(orlix, "GRPICK", 0)
    orlix.move(left + 40, top + 40)
    orlix.click(*middle)
    code, kind, *picked = printed(orlix, "GRPICK")
    assert (code, kind) == ("5100", "3"), orlix.output()[-2000:]
    # Both events were at the middle of the view: the same drawing point.
    assert [round(float(v), 6) for v in picked] == [round(float(v), 6) for v in point], (picked, point)
