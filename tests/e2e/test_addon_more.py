"""More of the add-on interface, driven by scripts that load the test module:
a module calls a LISP function the script defined and gets its value, sets a
symbol the script then reads and reads it back, lists itself among the loaded
modules, opens an undo record that one U takes back without taking the
command before it, hears through its select hook of a selection the script
makes, and registers images from files that Qt can read while refusing one
it cannot."""

import struct
import zlib

import ezdxf

from test_addon import lines_of, module_folder, run_script


def shows(out, *texts):
    for text in texts:
        assert text in out, "%s not in:\n%s" % (text, out[-3000:])


def load_lines(folder):
    return ['(setvar "XLOADPATH" "%s")' % folder, '(xload "orlix_test_addon")']


def test_a_module_calls_script_functions_sets_symbols_and_lists_itself(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    after = orlix.work / "after.dxf"
    out = run_script(orlix, load_lines(folder) + [
        "(defun twice (x) (* 2 x))",
        "(defun swap (a b) (list b a))",
        "(defun broken () (car 5))",
        '(prin1 (list "TWICE" (zebtest-invoke "twice" 21)))',
        '(prin1 (list "SWAP" (zebtest-invoke "swap" "x" 2.5)))',
        '(prin1 (list "UNKNOWN" (zebtest-invoke "no-such-function")))',
        '(prin1 (list "BROKEN" (zebtest-invoke "broken")))',
        '(prin1 (list "PUT" (zebtest-putsym "zebval" (list 1 "a" 2.5))))',
        '(prin1 (list "READ" zebval))',
        "(setq zebval 17)",
        '(prin1 (list "AGAIN" (zebtest-putsym "zebval" (+ zebval 1))))',
        '(prin1 (list "APPS" (zebtest-apps)))',
        # The program goes on drawing after a failed call.
        "_LINE", "0,0", "3,4", "",
        "_SAVEAS %s" % after,
    ])
    shows(out,
          '("TWICE" 42)',
          '("SWAP" (2.5 "x"))',
          '("UNKNOWN" -1)',
          '("BROKEN" -1)',
          "bad argument type",
          '("PUT" (1 "a" 2.5))',
          '("READ" (1 "a" 2.5))',
          '("AGAIN" 18)')
    assert '"orlix_test_addon.so"' in out[out.index('("APPS"'):], out[-3000:]
    assert lines_of(after) == [((0.0, 0.0), (3.0, 4.0))]


def test_one_u_takes_back_the_undo_record_a_module_opened_and_nothing_before_it(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    changed = orlix.work / "changed.dxf"
    undone = orlix.work / "undone.dxf"
    out = run_script(orlix, load_lines(folder) + [
        "_LINE", "0,0", "10,0", "",
        '(prin1 (list "DONE" (zebtest-undoable)))',
        '(prin1 (list "SET" (getvar "USERI1") (getvar "USERR1")))',
        "_SAVEAS %s" % changed,
        "_U",
        '(prin1 (list "BACK" (getvar "USERI1") (getvar "USERR1")))',
        "_SAVEAS %s" % undone,
    ])
    shows(out,
          '("DONE" T)',
          '("SET" 7 2.5)',
          '("BACK" 0 0.0)')
    changed_doc = ezdxf.readfile(changed)
    assert changed_doc.header["$USERI1"] == 7
    undone_doc = ezdxf.readfile(undone)
    assert undone_doc.header["$USERI1"] == 0
    # The line drawn before the module's change is still there.
    assert lines_of(undone) == [((0.0, 0.0), (10.0, 0.0))]


def test_a_select_hook_hears_of_the_entities_a_script_selects(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    after = orlix.work / "after.dxf"
    out = run_script(orlix, load_lines(folder) + [
        "_LINE", "0,0", "10,0", "",
        "_LINE", "0,5", "10,5", "",
        "_CIRCLE", "20,20", "3",
        '(prin1 (list "BEFORE" (zebtest-selected)))',
        "_SMARTSELECT", "LINE",
        '(prin1 (list "AFTER" (zebtest-selected)))',
        '(xunload "orlix_test_addon")',
        # The hook went with the module: selecting calls into nothing.
        "_SMARTSELECT", "CIRCLE",
        "_SAVEAS %s" % after,
    ])
    shows(out,
          '("BEFORE" 0)',
          '("AFTER" 2)')
    assert len(lines_of(after)) == 2


def png(path, width, height):
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def test_a_module_registers_an_image_qt_reads_and_is_refused_one_it_cannot(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    picture = orlix.work / "picture.png"
    png(picture, 4, 3)
    broken = orlix.work / "broken.png"
    broken.write_bytes(b"\x89PNG\r\n\x1a\nthis is no image")
    out = run_script(orlix, load_lines(folder) + [
        '(prin1 (list "IMAGE" (zebtest-image "%s")))' % picture,
        '(prin1 (list "BROKEN" (zebtest-image "%s")))' % broken,
        '(prin1 (list "MISSING" (zebtest-image "%s")))' % (orlix.work / "missing.png"),
    ])
    shows(out,
          '("IMAGE" 12)',
          '("BROKEN" -1)',
          '("MISSING" -1)')


def test_a_mouse_hook_takes_the_clicks_of_its_buttons_in_the_view_until_it_is_removed(orlix):
    folder = module_folder(orlix, "orlix_test_addon")
    orlix.start()
    left, top, right, bottom = orlix.view()[0]
    middle = (top + bottom) // 2
    orlix.command('(setvar "XLOADPATH" "%s")' % folder)
    orlix.command('(xload "orlix_test_addon")')
    # Left clicks pick into the pick-first set while PICKFIRST is on.
    orlix.command("PICKFIRST 0")
    # A mask past the three buttons keeps the three.
    orlix.command('(setvar "USERI3" (zebtest-mousehook 9))')
    for x in (left + (right - left) // 3, left + (right - left) * 2 // 3):
        orlix.click(x, middle)
    orlix.command('(setvar "USERI1" (car (zebtest-clicks)))')
    orlix.command('(setvar "USERI4" (zebtest-mousehook 0))')
    # Without the hook the click is the view's own again: a pick, ended by Escape.
    orlix.click(left + (right - left) // 2, middle)
    orlix.key("Escape")
    orlix.command('(setvar "USERI2" (car (zebtest-clicks)))')
    header = ezdxf.readfile(orlix.save_as("clicks.dxf")).header
    assert header["$USERI3"] == 7
    assert header["$USERI1"] == 2, "the module took %r clicks of two" % header["$USERI1"]
    assert header["$USERI4"] == 0
    assert header["$USERI2"] == 2, "the module still took clicks after its hook was removed"
