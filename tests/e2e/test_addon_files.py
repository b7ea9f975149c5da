"""Add-on modules reach files, folders and settings: a module loaded from a
script copies, appends, renames, sizes, dates, lists and deletes files in a
tree (hidden files too), sends a bare destination into the drawings folder,
makes temporary files that exist and differ, and never deletes a support file
found elsewhere by its bare name; its environment values survive a restart
in APPDATA.INI under a section with slashes; its registry values round-trip
while the machine root and root-less paths are refused; a support folder added
twice is listed once and its removal gives the search path back; and the plot
devices and their papers are listed."""

import base64
import json
import os
import re
import time
from pathlib import Path

from test_addon import module_folder, run_script

MODULE = "orlix_files_addon"


def lisp(text):
    """A path or text as a LISP string literal."""
    return '"%s"' % str(text).replace("\\", "\\\\").replace('"', '\\"')


def loaded(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines


def show(tag, expression):
    return '(prin1 (list "%s" %s))' % (tag, expression)


def answer(out, tag):
    """What the script printed for a tag: the rest of its list ("TAG" ...),
    up to the parenthesis that closes it."""
    start = out.find('("%s" ' % tag)
    assert start >= 0, "no answer for %s in:\n%s" % (tag, out[-3000:])
    at = start + len(tag) + 4
    depth, quoted, escaped = 0, False, False
    for end in range(at, len(out)):
        c = out[end]
        if quoted:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c == "(":
            depth += 1
        elif c == ")":
            if depth == 0:
                return out[at:end]
            depth -= 1
    raise AssertionError("the answer for %s is not closed" % tag)


def only_file(home, name):
    found = [p for p in Path(home).rglob(name) if p.is_file()]
    assert len(found) == 1, "expected one %s under %s: %s" % (name, home, found)
    return found[0]


def test_a_module_copies_renames_sizes_dates_lists_and_deletes_files(orlix):
    tree = orlix.work / "tree"
    (tree / "sub").mkdir(parents=True)
    (tree / "a.txt").write_bytes(b"hello")
    (tree / ".hidden").write_bytes(b"secret!")
    stamp = time.mktime((2024, 3, 5, 6, 7, 8, 0, 0, -1))  # a Tuesday, local time
    os.utime(tree / ".hidden", (stamp, stamp))
    drawings = orlix.work / "drawings"
    drawings.mkdir()
    support = orlix.work / "support"
    support.mkdir()
    (support / "only-here.txt").write_bytes(b"kept")
    t = lambda name: lisp(tree / name)
    out = run_script(orlix, loaded(orlix, [
        '(zf-set-alias "ZUMADWG" %s)' % lisp(drawings),
        show("COPY", '(zf-copy %s %s 0)' % (t("a.txt"), t("b.txt"))),
        show("COPYONTO", '(zf-copy %s %s 0)' % (t(".hidden"), t("b.txt"))),
        show("APPEND", '(zf-copy %s %s 1)' % (t(".hidden"), t("b.txt"))),
        show("APPENDNOSOURCE", '(zf-copy %s %s 1)' % (t("missing.txt"), t("c.txt"))),
        show("BARE", '(zf-copy %s "bare.txt" 0)' % t("a.txt")),
        show("RENAME", '(zf-rename %s %s)' % (t("b.txt"), t("sub/moved.txt"))),
        show("SIZE", '(zf-size %s)' % t("sub/moved.txt")),
        show("SIZEGONE", '(zf-size %s)' % t("b.txt")),
        show("TIME", '(zf-time %s)' % t(".hidden")),
        show("TIMEGONE", '(car (zf-time %s))' % t("b.txt")),
        show("DIRP", '(zf-dirp %s) (zf-dirp %s)' % (t("sub"), t("a.txt"))),
        show("FILES", '(zf-dir %s "*" 1)' % lisp(tree)),
        show("FOLDERS", '(zf-dir %s nil -1)' % lisp(tree)),
        show("SPLIT", '(zf-split "dir/name.tar.gz") (zf-split "name")'),
        show("TEMP1", '(zf-mktemp nil nil nil)'),
        show("TEMP2", '(zf-mktemp nil nil nil)'),
        show("TEMPEXT", '(zf-mktemp "notes.txt" %s nil)' % lisp(tree)),
        '(zf-add-support %s)' % lisp(support),
        show("FOUND", '(zf-size "only-here.txt")'),
        show("DELSUPPORT", '(zf-delete "only-here.txt")'),
        show("DELETE", '(zf-delete %s) (zf-delete %s) (zf-delete %s)' % (t("a.txt"), t(".hidden"), t("a.txt"))),
    ]))
    assert answer(out, "COPY") == "(1 5)"
    # The destination was there: refused, and left as it was until the append.
    assert answer(out, "COPYONTO") == "(0 -1)"
    assert answer(out, "APPEND") == "(1 7)"
    assert (tree / "sub" / "moved.txt").read_bytes() == b"hellosecret!"
    # A source that cannot be read leaves no empty destination behind.
    assert answer(out, "APPENDNOSOURCE") == "(0 -1)"
    assert not (tree / "c.txt").exists()
    assert answer(out, "BARE") == "(1 5)"
    assert (drawings / "bare.txt").read_bytes() == b"hello"
    assert answer(out, "RENAME") == "1"
    assert answer(out, "SIZE") == "(1 12)"
    assert answer(out, "SIZEGONE") == "(1 0)"
    assert answer(out, "TIME") == "(1 2024 3 2 5 6 7 8 0)"
    assert answer(out, "TIMEGONE") == "0"
    assert answer(out, "DIRP") == "1 0"
    assert sorted(re.findall(r'"([^"]*)"', answer(out, "FILES"))) == [".hidden", "a.txt"]
    assert sorted(re.findall(r'"([^"]*)"', answer(out, "FOLDERS"))) == [".", "..", "sub"]
    assert answer(out, "SPLIT") == '("dir" "name" "gz") ("." "name" "")'
    temps = []
    for tag in ("TEMP1", "TEMP2"):
        code, name = re.fullmatch(r'\((\d) "(.*)"\)', answer(out, tag)).groups()
        assert code == "1"
        temps.append(Path(name))
    assert temps[0] != temps[1]
    for temp in temps:
        assert temp.is_file(), "the temporary name was handed out but not made: %s" % temp
        assert temp.parent == orlix.out / "tmp" and temp.name.startswith("$VL~~")
    assert re.fullmatch(r'\(1 "%s/notes\d{3,}\.txt"\)' % re.escape(str(tree)), answer(out, "TEMPEXT"))
    assert answer(out, "FOUND") == "(1 4)"
    # The support search finds it, but a delete touches only the path given.
    assert answer(out, "DELSUPPORT") == "0"
    assert (support / "only-here.txt").read_bytes() == b"kept"
    assert answer(out, "DELETE") == "1 1 0"
    assert not (tree / "a.txt").exists() and not (tree / ".hidden").exists()


def test_environment_and_configuration_values_survive_a_restart(orlix):
    out = run_script(orlix, loaded(orlix, [
        show("SET", '(zf-setenv "APPDATA/Tools/Width" "3") (zf-setenv "Tools/Width" "4")'),
        show("CFG", '(zf-cfg-set "Tools" "Name" "orlix") (zf-cfg-setint "Tools" "Count" -42)'),
    ]))
    assert answer(out, "SET") == "1 0"
    assert answer(out, "CFG") == "1 1"
    environment = only_file(orlix.home, "APPDATA.INI")
    text = environment.read_text()
    assert "[APPDATA/Tools]\nWidth=3\n" in text, text
    assert "Tools/Width" not in text.replace("APPDATA/Tools", "")

    out = run_script(orlix, loaded(orlix, [
        show("GET", '(zf-getenv "APPDATA/Tools/Width" 64) (zf-getenv "appdata/tools/WIDTH" 64)'),
        show("GETA", '(zf-getenv-a "APPDATA/Tools/Width" 64)'),
        show("MISSING", '(zf-getenv "APPDATA/Tools/Height" 64) (zf-getenv "Tools/Width" 64)'),
        show("CFGGET", '(zf-cfg-get "Tools" "Name" "" 3) (zf-cfg-get "Tools" "None" "dflt" 64)'),
        show("CFGINT", '(zf-cfg-getint "Tools" "Count" 7) (zf-cfg-getint "Tools" "None" 7)'),
    ]))
    assert answer(out, "GET") == '(1 "3") (1 "3")'
    assert answer(out, "GETA") == '(1 "3")'
    assert answer(out, "MISSING") == '(0 "") (0 "")'
    # Cut to the buffer, still an answer.
    assert answer(out, "CFGGET") == '(1 "or") (1 "dflt")'
    assert answer(out, "CFGINT") == "-42 7"
    configs = list((environment.parent / "Support").glob("*.ini"))
    assert len(configs) == 1, configs
    assert "[Tools]\nName=orlix\nCount=-42\n" in configs[0].read_text()


def registry_file(orlix):
    return only_file(orlix.home / ".config", "HKEY_CURRENT_USER.json")


def utf16(*texts):
    """Texts each ended by a zero, as the store keeps them."""
    data = b"".join(t.encode("utf-16-le") + b"\0\0" for t in texts)
    return base64.b64encode(data).decode()


def test_registry_values_round_trip_and_the_machine_root_is_refused(orlix):
    key = "HKEY_CURRENT_USER\\Software\\Zf"
    out = run_script(orlix, loaded(orlix, [
        show("WRITE", '(zf-reg-write %s "Name" "orlix") (zf-reg-write %s "x" "1")'
             % (lisp(key), lisp("\\hkey_current_user\\Software\\Zf\\Sub"))),
        show("READ", '(zf-reg-read %s "NAME")' % lisp(key)),
        show("KEYS", '(zf-reg-keys %s) (zf-reg-keys %s)' % (lisp("HKEY_CURRENT_USER\\Software"), lisp(key + "\\Sub"))),
        show("REFUSED", '(zf-reg-write %s "Name" "x") (zf-reg-write %s "Name" "x") (zf-reg-write %s "Name" "x")'
             % (lisp("HKEY_LOCAL_MACHINE\\Software\\Zf"), lisp("Software\\Zf"), lisp("HKEY_USERS\\Zf"))),
        show("MACHINE", '(zf-reg-read %s "Name")' % lisp("HKEY_LOCAL_MACHINE\\Software\\Zf")),
        show("DELETE", '(zf-reg-delete %s nil) (zf-reg-delete %s nil) (zf-reg-delete %s nil)'
             % (lisp(key), lisp(key + "\\Sub"), lisp(key + "\\Sub"))),
        show("AFTER", '(zf-reg-keys %s)' % lisp(key)),
    ]))
    assert answer(out, "WRITE") == "1 1"
    assert answer(out, "READ") == '(1 "orlix")'
    assert answer(out, "KEYS") == '("Zf") nil'
    assert answer(out, "REFUSED") == "0 0 0"
    assert answer(out, "MACHINE") == "nil"
    # A key with sub-keys stays, and says so; the emptied one goes once.
    assert answer(out, "DELETE") == "0 1 0"
    assert answer(out, "AFTER") == "nil"

    # Values of other types, as another program of the user left them.
    store = registry_file(orlix)
    tree = json.loads(store.read_text())
    values = tree["keys"]["Software"]["keys"]["Zf"]["values"]
    values["List"] = {"type": 7, "data": utf16("one", "two", "")}
    values["Count"] = {"type": 4, "data": base64.b64encode((1).to_bytes(4, "little")).decode()}
    values["Big"] = {"type": 11, "data": base64.b64encode((-5).to_bytes(8, "little", signed=True)).decode()}
    store.write_text(json.dumps(tree))
    out = run_script(orlix, loaded(orlix, [
        show("LIST", '(zf-reg-read %s "list")' % lisp(key)),
        show("COUNT", '(zf-reg-read %s "Count")' % lisp(key)),
        show("BIG", '(zf-reg-read %s "Big")' % lisp(key)),
        show("GONE", '(zf-reg-delete %s "Count") (zf-reg-read %s "Count")' % (lisp(key), lisp(key))),
    ]))
    assert answer(out, "LIST") == '(7 "one" "two")'
    assert answer(out, "COUNT") == "(4 1)"
    assert answer(out, "BIG") == '(11 "-5")'
    assert answer(out, "GONE") == "1 nil"


def test_a_support_folder_added_twice_is_listed_once_and_its_removal_gives_the_path_back(orlix):
    support = orlix.work / "support"
    support.mkdir()
    (support / "only-here.txt").write_bytes(b"found")
    out = run_script(orlix, loaded(orlix, [
        '(setq before (cadr (zf-alias "ZUMASUP" 4096)))',
        show("MISSING", '(zf-size "only-here.txt")'),
        show("ADD", '(zf-add-support %s) (zf-add-support %s)' % (lisp(support), lisp(str(support) + "/"))),
        show("LIST", '(cadr (zf-alias "zumasup" 4096))'),
        show("FOUND", '(zf-size "only-here.txt")'),
        show("REMOVE", '(zf-remove-support %s) (zf-remove-support %s)' % (lisp(str(support) + "/"), lisp(support))),
        show("SAME", '(equal before (cadr (zf-alias "ZUMASUP" 4096)))'),
        show("GONE", '(zf-size "only-here.txt")'),
        show("SMALL", '(zf-alias "ZUMASUP" 2)'),
        show("ERRNO", '(progn (zf-alias-only "ZUMASUP" 2) (getvar "ERRNO")) (progn (zf-alias-only "ZUMASUP" 4096) (getvar "ERRNO"))'),
        show("UNKNOWN", '(zf-alias "NOSUCHALIAS" 64)'),
        show("ENV", '(zf-set-alias "PATH" "/nowhere") (zf-set-alias "ZUMASYS" "/x") (zf-set-alias "ZEBVAR_COLOUR" "red")'),
        show("VALUE", '(zf-alias-value "ZEBVAR_COLOUR" nil nil 64)'),
    ]))
    assert answer(out, "MISSING") == "(1 0)"
    assert answer(out, "ADD") == "1 0"
    listed = answer(out, "LIST").strip('"').split(";")
    assert listed.count(str(support)) == 1, listed
    assert answer(out, "FOUND") == "(1 5)"
    assert answer(out, "REMOVE") == "1 0"
    assert answer(out, "SAME") == "T"
    assert answer(out, "GONE") == "(1 0)"
    # Too small a buffer: nothing copied, ERRNO 99.
    assert answer(out, "SMALL") == '(0 "")'
    assert answer(out, "ERRNO") == "99 0"
    assert answer(out, "UNKNOWN") == '(0 "")'
    assert answer(out, "ENV") == "0 0 1"
    assert answer(out, "VALUE") == '(1 "red")'


def test_plot_devices_and_their_papers_are_listed(orlix):
    out = run_script(orlix, loaded(orlix, [
        show("DEVICES", "(zf-plot-devices)"),
        show("MEDIA", '(zf-media "none")'),
        show("NODEVICE", '(zf-media "No such plotter")'),
    ]))
    # None, the printers Qt lists, then the PDF and PNG writers.
    devices = re.findall(r'"([^"]*)"', answer(out, "DEVICES"))
    assert devices[0] == "None" and devices[-2:] == ["PDF file", "PNG image"], devices
    media = re.findall(r'"([^"]*)"', answer(out, "MEDIA"))
    assert "ISO A4 (210.00 x 297.00 MM)" in media
    assert media == sorted(media, key=str.lower) and len(set(media)) == len(media)
    assert answer(out, "NODEVICE") == "0"


def test_a_bare_destination_goes_to_the_folder_last_opened(orlix):
    source = orlix.work / "source.txt"
    source.write_bytes(b"abc")
    last = orlix.work / "last opened"
    last.mkdir()
    drawings = orlix.work / "drawings"
    drawings.mkdir()
    # The first run makes the profile; the folder last opened is kept in it.
    run_script(orlix, loaded(orlix, []))
    profile = only_file(orlix.home, "profile.xml")
    text = profile.read_text()
    setting = '<setting name="LASTOPENFOLDER" type="QString" value=""/>'
    assert setting in text
    profile.write_text(text.replace(setting, setting.replace('value=""', 'value="%s"' % last)))
    out = run_script(orlix, loaded(orlix, [
        '(zf-set-alias "ZUMADWG" %s)' % lisp(drawings),
        show("COPY", '(zf-copy %s "copy.txt" 0)' % lisp(source)),
        show("RENAME", '(zf-rename %s "moved.txt")' % lisp(source)),
    ]))
    assert answer(out, "COPY") == "(1 3)"
    assert answer(out, "RENAME") == "1"
    # Joined with a separator: not "last openedcopy.txt" beside it.
    assert sorted(p.name for p in last.iterdir()) == ["copy.txt", "moved.txt"]
    assert not source.exists() and not list(drawings.iterdir())
