"""Dialog-language dialogs from LISP: a program loads a .dcl file, fills a
list, sets a tile and shows the dialog; what the user types and picks is
what the program reads back. A faulty .dcl file is reported with its line."""

import re

DIALOG = r'''// A name and a pick from a list.
pickform : dialog {
  label = "Pick a row";
  : edit_box { key = "name"; label = "Name:"; edit_width = 24; }
  : list_box { key = "items"; label = "Items:"; height = 6; width = 30; }
  ok_cancel;
}
'''

PROGRAM = r'''(defun pickform (/ id status)
  (setq id (load_dialog "%(dcl)s"))
  (if (not (new_dialog "pickform" id)) (exit))
  (start_list "items")
  (add_list "alpha")
  (add_list "beta")
  (add_list "gamma")
  (end_list)
  (set_tile "name" "nobody")
  (set_tile "items" "0")
  (mode_tile "name" 2)
  (setq typed "untouched" picked "none")
  (action_tile "accept" "(setq typed (get_tile \"name\") picked (get_tile \"items\")) (done_dialog 1)")
  (setq status (start_dialog))
  (unload_dialog id)
  (princ (strcat "\nDIALOG-RESULT " (itoa status) " NAME=[" typed "] ROW=[" picked "]"))
  (if (= status 1)
    (princ (strcat " ITEM=[" (nth (atoi picked) (list "alpha" "beta" "gamma")) "]")))
  (princ))
'''


def pick_script(orlix, tail=""):
    """A script that loads the program and runs it, with the dialog file
    beside it."""
    dcl = orlix.work / "pickform.dcl"
    dcl.write_text(DIALOG)
    lisp = orlix.work / "pickform.lsp"
    lisp.write_text(PROGRAM % {"dcl": dcl})
    script = orlix.work / "pick.scr"
    script.write_text('(load "%s")\n(pickform)\n%s' % (lisp, tail))
    return script


def start_with_program(orlix):
    # The command window's lines come on standard output in a batch run;
    # the script stops at the dialog until the user ends it.
    orlix.start("-b", pick_script(orlix))
    dialog = orlix.wait_window(r"^Pick a row$")
    orlix.focus(dialog)
    orlix.wait_idle()
    return dialog


def result_line(orlix):
    orlix.wait_for(lambda: "DIALOG-RESULT" in orlix.output(), "the program's report of the dialog")
    return re.search(r"DIALOG-RESULT .*", orlix.output()).group(0)


def test_the_program_reads_back_what_the_user_typed_and_picked_in_its_dialog(orlix):
    dialog = start_with_program(orlix)
    # The name box has the focus and holds the value the program set.
    orlix.key("ctrl+a")
    orlix.type("Ada Lovelace")
    # Into the list, whose first row the program picked, and one row down.
    orlix.key("Tab")
    orlix.key("Down")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_gone(dialog)
    line = result_line(orlix)
    assert line.startswith("DIALOG-RESULT 1 NAME=[Ada Lovelace] ROW=[1] ITEM=[beta]"), line
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_escape_cancels_the_dialog_and_the_program_hears_zero(orlix):
    dialog = start_with_program(orlix)
    orlix.type("ignored")
    orlix.key("Escape")
    orlix.wait_gone(dialog)
    line = result_line(orlix)
    assert line.startswith("DIALOG-RESULT 0 NAME=[untouched] ROW=[none]"), line
    assert "ITEM=" not in line
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_a_dialog_file_with_an_error_is_reported_with_its_line_and_nothing_is_shown(orlix):
    bad = orlix.work / "broken.dcl"
    bad.write_text('broken : dialog {\n  label = "Broken";\n'
                   '  : edit_box { key = "name"; }\n'
                   '  : button { key = "go" label = "Go"; }\n'
                   '  ok_cancel;\n}\n')
    unknown = orlix.work / "unknown.dcl"
    unknown.write_text('odd : dialog {\n  ok_cancel;\n\n  : fancy_knob { key = "k"; }\n}\n')
    script = orlix.work / "load.scr"
    script.write_text(
        '(princ (strcat "\\nLOADED " (itoa (load_dialog "%s"))))\n'
        '(princ (strcat "\\nLOADED " (itoa (load_dialog "%s"))))\n'
        '(princ (strcat "\\nLOADED " (itoa (load_dialog "%s"))))\n'
        "_EXIT\n" % (bad, unknown, orlix.work / "absent.dcl"))
    result = orlix.run_batch("-b", script, timeout=90)
    out = result.stdout.decode("utf-8", "replace")
    assert re.search(r'broken\.dcl", line 4: ";" was expected after the value of "key"', out), out[-3000:]
    assert re.search(r'unknown\.dcl", line 4: the tile "fancy_knob" is not defined', out), out[-3000:]
    assert re.search(r'absent\.dcl" not found', out), out[-3000:]
    assert len(re.findall(r"^LOADED -1", out, re.M)) == 3, out[-3000:]
    assert result.returncode == 0, out[-3000:]


def test_a_dialog_in_a_run_without_a_screen_ends_as_cancelled_instead_of_waiting(orlix):
    script = pick_script(orlix, "_EXIT\n")
    result = orlix.run_batch("-b", script, timeout=90, env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert "The dialog cannot be shown without the program's window" in out, out[-3000:]
    assert "DIALOG-RESULT 0 NAME=[untouched] ROW=[none]" in out, out[-3000:]
    assert result.returncode == 0, out[-3000:]
