"""A module reads and writes values of the profile the program runs with:
a preference comes back as one record of its kind, a new value in that kind
is taken at once and is still there after the program is started again,
and a value of another kind, or a key the profile does not hold, is refused
and changes nothing."""

from test_addon import module_folder, run_script
from test_addon_files import answer, lisp, show

MODULE = "orlix_profile_addon"
GROUP = lisp("preferences_display")
KEY = lisp("DockedVisibleLines")


def run(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return run_script(orlix, ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines)


def got(out, tag):
    """What (zp-get ...) answered under the tag: [flag, value...]."""
    return answer(out, tag).strip("()").split()


def test_a_module_sets_a_profile_value_the_program_keeps_and_refuses_one_of_another_kind(orlix):
    out = run(orlix, [
        show("BEFORE", "(zp-get %s %s)" % (GROUP, KEY)),
        show("SET", "(zp-set %s %s 9)" % (GROUP, KEY)),
        show("AFTER", "(zp-get %s %s)" % (GROUP, KEY)),
        show("ANSI", "(zp-get-a %s %s)" % (GROUP, KEY)),
        show("TEXT", "(zp-set %s %s \"many\")" % (GROUP, KEY)),
        show("REAL", "(zp-set %s %s 2.5)" % (GROUP, KEY)),
        show("MISSING", "(zp-set %s \"NoSuchKey\" 3)" % GROUP),
        show("NOGROUP", "(zp-get \"no_such_group\" %s)" % KEY),
        show("KEPT", "(zp-get %s %s)" % (GROUP, KEY)),
    ])
    before = got(out, "BEFORE")
    assert len(before) == 2 and before[0] == "1" and before[1].isdigit() and before[1] != "9", before
    assert answer(out, "SET") == "1"
    assert got(out, "AFTER") == ["1", "9"]
    assert got(out, "ANSI") == ["1", "9"]
    for refused in ("TEXT", "REAL", "MISSING"):
        assert answer(out, refused) == "0", (refused, answer(out, refused))
    assert got(out, "NOGROUP") == ["0"]
    assert got(out, "KEPT") == ["1", "9"]

    # Started again, the program runs with the value the module set.
    out = run(orlix, [show("RESTARTED", "(zp-get %s %s)" % (GROUP, KEY))])
    assert got(out, "RESTARTED") == ["1", "9"]
