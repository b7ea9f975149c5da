"""A module's own modeless window gets the keys a dialog has once the module
registers it with the program: Enter presses its default button and Escape
closes it, while the program's own event loop runs; before that, and after
the module takes it off again, the window knows nothing of those keys.
Only a window of the program can be registered."""

from test_addon import module_folder
from test_addon_documents import ask
from test_addon_files import lisp

MODULE = "orlix_keys_addon"
TITLE = r"^Module Notes$"


def asked(orlix, tag, expression):
    """Asks at the command line of the program's window, which the user
    clicks back into from the module's."""
    orlix.focus(orlix.main_window)
    return ask(orlix, tag, expression)


def test_a_registered_module_window_takes_enter_and_escape_as_a_dialog_does(orlix):
    folder = module_folder(orlix, MODULE)
    script = orlix.work / "live.scr"
    script.write_text('(setvar "XLOADPATH" %s)\n(xload "%s")\n(prin1 (strcat "SCRIPT" "-END"))\n'
                      % (lisp(folder), MODULE))
    orlix.start("-b", script)
    orlix.wait_for(lambda: "SCRIPT-END" in orlix.output(), "the script to reach its end")
    orlix.wait_idle()

    # An address that is no window of the program is refused.
    assert asked(orlix, "BOGUS", "(zk-bogus)") == "0"
    assert asked(orlix, "OPEN", "(zk-open)") == "1"
    window = orlix.wait_window(TITLE)
    # Not registered: Enter in a field does nothing; Tab goes on to the next.
    orlix.focus(window)
    orlix.type("alpha")
    orlix.key("Return")
    orlix.key("Tab")
    orlix.type("beta")
    assert asked(orlix, "REGISTER", "(zk-register)") == "1"
    # Registering it twice keeps one entry: one taking off ends it.
    assert asked(orlix, "AGAIN", "(zk-register)") == "1"
    # Registered: Enter presses Keep, once, with what was typed in both
    # fields; the Enter before it had pressed nothing.
    orlix.focus(window)
    orlix.key("Return")
    orlix.wait_for(lambda: "NOTES: alpha|beta" in orlix.output(), "the module's note")
    assert orlix.output().count("NOTES:") == 1, orlix.output()[-2000:]
    # Escape closes it.
    orlix.key("Escape")
    orlix.wait_gone(window)
    # Taken off once; a second time it is no longer registered.
    assert asked(orlix, "OFF", "(zk-unregister)") == "1"
    assert asked(orlix, "OFFAGAIN", "(zk-unregister)") == "0"

    # Opened again and not registered any more: Escape leaves it open,
    # Enter presses nothing; registered again, Enter works once more.
    assert asked(orlix, "REOPEN", "(zk-open)") == "1"
    window = orlix.wait_window(TITLE)
    orlix.focus(window)
    orlix.type("gamma")
    orlix.key("Escape")
    orlix.key("Return")
    assert asked(orlix, "BACK", "(zk-register)") == "1"
    orlix.focus(window)
    orlix.key("Return")
    orlix.wait_for(lambda: "NOTES: gamma|" in orlix.output(), "the second note")
    assert orlix.output().count("NOTES:") == 2, orlix.output()[-2000:]
    assert orlix.find_window(TITLE) is not None
