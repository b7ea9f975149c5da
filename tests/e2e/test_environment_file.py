"""The environment file that setenv and getenv keep values in (APPDATA.INI
in the user's data folder) is read and written as the program's other user
files are: a named pipe, an endless device, a folder or a link to a file
outside the user's folders in its place is refused with a reason, never
waited on, read without end or written through, and is left as it was.
Keys that the file cannot hold as given are refused, a value too long to
keep is refused with a word, and a long value another writer left is read
whole. Judged by what the program printed and by the files."""

import os

from test_addon_files import answer, show
from test_lisp_environment_and_units import run_lines as run
from test_user_files import data_folder, describe, own_device


def environment_file(orlix):
    """APPDATA.INI of the user's data folder, with a value in it, as a
    first setenv leaves it."""
    out = run(orlix, ['(setenv "Kept" "yes")'])
    path = data_folder(orlix) / "APPDATA.INI"
    assert path.is_file(), out[-3000:]
    return path


def test_something_else_in_the_files_place_is_refused_and_left_as_it_was(orlix):
    """In the file's place, in turn: a named pipe (setenv waited on it for
    ever), a link to an endless device (read until memory ran out), a
    folder (setenv failed without a word), and a link to a file outside the
    user's folders (that file was rewritten). Each time setenv answers nil
    and says why, naming the file; getenv reads only a regular file, the
    one outside the user's folders too; what stood there is as it was."""
    path = environment_file(orlix)
    path.unlink()
    zero = own_device(orlix, "a-zero-device", 5)
    outside = orlix.shared_folder() / "settings.ini"
    outside.write_text("[APPDATA/Environment]\nOwn=theirs\n")

    def folder():
        path.mkdir()
        (path / "inside.txt").write_text("kept\n")

    cases = (("a named pipe", lambda: os.mkfifo(path), "nil"),
             ("a link to an endless device", lambda: os.symlink(zero, path), "nil"),
             ("a folder", folder, "nil"),
             ("a link to a file outside the user's folders", lambda: os.symlink(outside, path), '"theirs"'))
    for name, make, got in cases:
        make()
        before = (describe(path), describe(outside), describe(zero))
        out = run(orlix, [show("SET", '(setenv "Own" "mine")'), show("GOT", '(getenv "Own")')])
        assert answer(out, "SET").strip() == "nil", name + ":\n" + out[-3000:]
        assert answer(out, "GOT").strip() == got, name + ":\n" + out[-3000:]
        refusals = [line for line in out.splitlines() if "refused" in line and "APPDATA.INI" in line]
        assert len(refusals) == (2 if got == "nil" else 1), "what was said of the file (%s): %s\n%s" % (
            name, refusals, out[-3000:])
        assert (describe(path), describe(outside), describe(zero)) == before, name + " changed"
        if path.is_dir() and not path.is_symlink():
            (path / "inside.txt").unlink()
            path.rmdir()
        else:
            path.unlink()
    # A regular file in its place again: values are kept as before.
    out = run(orlix, [show("SET", '(setenv "Own" "mine")'), show("GOT", '(getenv "Own")')])
    assert answer(out, "GOT").strip() == '"mine"', out[-3000:]


def test_keys_the_file_cannot_hold_are_refused_and_the_file_is_left(orlix):
    """A key with a line break wrote a section of its own, and one holding
    "=" read back as another key. Both are refused with a word, the file
    stays as it was, and a plain key beside them is written."""
    path = environment_file(orlix)
    before = path.read_bytes()
    out = run(orlix, [
        show("BREAK", '(setenv "a\\n[APPDATA/Injected]\\nb" "v")'),
        show("EQUALS", '(setenv "c=d" "v")'),
        show("READ", '(getenv "c")'),
        show("SECTION", '(setenv "x\\ny/z" "v")'),
    ])
    assert {tag: answer(out, tag).strip() for tag in ("BREAK", "EQUALS", "READ", "SECTION")} == {
        "BREAK": "nil", "EQUALS": "nil", "READ": "nil", "SECTION": "nil"}, out[-3000:]
    assert out.count("refused") >= 3, out[-3000:]
    assert path.read_bytes() == before, path.read_text()
    out = run(orlix, [show("PLAIN", '(setenv "c" "d")'), show("BACK", '(getenv "c")')])
    assert answer(out, "BACK").strip() == '"d"', out[-3000:]
    assert "Injected" not in path.read_text()


def test_a_value_too_long_is_refused_with_a_word_and_a_long_one_reads_whole(orlix):
    """A value another writer left, ten thousand characters long, came back
    cut to 4095 without a word: now it comes back whole. A value longer
    than the file keeps is refused, says so, and the file is left."""
    path = environment_file(orlix)
    long_value = "".join("%05d," % i for i in range(1700))[:10000]
    path.write_text(path.read_text() + "Long=%s\n" % long_value)
    before = path.read_bytes()
    out = run(orlix, [
        show("LENGTH", '(strlen (getenv "Long"))'),
        show("TAIL", '(substr (getenv "Long") 9990)'),
        '(setq big "x")',
        "(progn (repeat 17 (setq big (strcat big big))) (princ))",
        show("BIG", '(strlen big)'),
        show("TOOLONG", '(setenv "Big" big)'),
        show("AFTER", '(getenv "Big")'),
    ])
    assert answer(out, "LENGTH").strip() == "10000", out[-3000:]
    assert answer(out, "TAIL").strip() == '"%s"' % long_value[9989:], out[-3000:]
    assert answer(out, "BIG").strip() == "131072", out[-3000:]
    assert answer(out, "TOOLONG").strip() == "nil" and answer(out, "AFTER").strip() == "nil", out[-3000:]
    assert "131072 characters long" in out, out[-3000:]
    assert path.read_bytes() == before
