"""More of the dialog language: a dialog hides what is typed into a
password box, ends on Enter only in the edit box that allows it, lines the
columns of a list up at its tab stops, keeps an image tile at its aspect
ratio and shows a slide in it; a
missing slide is told on the command line and the dialog goes on. An
attribute of the wrong kind is reported with the file, line and cause. An
add-on module draws a slide and asks for the tile whose action runs."""

import re

from test_addon import module_folder
from test_addon_files import answer, lisp

SLIDE = """# a red square on the left half and a blue line across the right half
ORLIX-SLIDE 1
size 20 10
colour 1
fill 0 0 10 0 10 10 0 10
colour 5
line 10 5 20 5
"""

DIALOG = r'''signin : dialog {
  label = "Sign in";
  : text { label = "Who are you?"; is_bold = true; }
  : edit_box { key = "user"; label = "User:"; edit_width = 20; allow_accept = true; }
  : edit_box { key = "pass"; label = "Password:"; edit_width = 20; password_char = "*"; }
  : list_box { key = "table"; label = "Table:"; tabs = "24"; width = 50; height = 4; fixed_height = true; }
  : image { key = "flag"; width = 30; aspect_ratio = 2; }
  : row { children_fixed_width = true; children_alignment = centered; ok_button; cancel_button; }
}
'''

PROGRAM = r'''(defun signin (/ id status)
  (setq id (load_dialog %(dcl)s))
  (if (not (new_dialog "signin" id)) (exit))
  (start_list "table")
  (add_list "i\tWW")
  (add_list "WWWWWWWWWW\tWW")
  (end_list)
  (start_image "flag")
  (fill_image 0 0 (dimx_tile "flag") (dimy_tile "flag") 3)
  (slide_image 0 0 (dimx_tile "flag") (dimy_tile "flag") %(slide)s)
  (slide_image 0 0 5 5 "no-such-slide")
  (end_image)
  (mode_tile "pass" 2)
  (setq user "untouched" pass "untouched")
  (action_tile "accept" "(setq user (get_tile \"user\") pass (get_tile \"pass\")) (done_dialog 1)")
  (setq status (start_dialog))
  (unload_dialog id)
  (princ (strcat "\nSIGNIN " (itoa status) " USER=[" user "] PASS=[" pass "]"))
  (princ))
'''


def write_slide(orlix, name="flag.sld"):
    path = orlix.work / name
    path.write_text(SLIDE)
    return path


def dialog_rect(orlix, window):
    left, top, width, height = orlix.geometry(window)
    return (left, top, left + width, top + height)


def count(shot, rect, colour):
    return sum(1 for _, _, pixel in shot.region(*rect) if pixel == colour)


def inked_box(shot, rect, colours):
    """The bounding box (width, height) of the pixels of the given colours."""
    xs, ys = [], []
    for x, y, pixel in shot.region(*rect):
        if pixel in colours:
            xs.append(x)
            ys.append(y)
    return (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else (0, 0)


def column_ends(shot, rect):
    """The rightmost dark pixel of each line of text in the list box: the
    list's white area is the tallest white run in the dialog."""
    left, top, right, bottom = rect
    best = (0, 0, 0)
    for x in range(left, right, 3):
        run = 0
        for y in range(top, bottom):
            if shot.pixel(x, y) == (255, 255, 255):
                run += 1
                if run > best[0]:
                    best = (run, y - run + 1, y)
            else:
                run = 0
    _, first, last = best
    lines, current = [], None
    for y in range(first, last + 1):
        dark = [x for x in range(left, right) if sum(shot.pixel(x, y)) < 250]
        if dark:
            current = max(current or 0, max(dark))
        elif current is not None:
            lines.append(current)
            current = None
    if current is not None:
        lines.append(current)
    return lines


def test_a_dialog_hides_the_password_accepts_enter_where_allowed_and_lines_up_list_columns(orlix):
    dcl = orlix.work / "signin.dcl"
    dcl.write_text(DIALOG)
    program = orlix.work / "signin.lsp"
    program.write_text(PROGRAM % {"dcl": lisp(dcl), "slide": lisp(write_slide(orlix))})
    script = orlix.work / "signin.scr"
    script.write_text('(load %s)\n(signin)\n' % lisp(program))
    orlix.start("-b", script)
    dialog = orlix.wait_window(r"^Sign in$")
    orlix.focus(dialog)
    rect = dialog_rect(orlix, dialog)
    orlix.wait_idle(rect=rect)
    # The missing slide was told; the one found is in the image.
    assert 'Slide "no-such-slide" not found.' in orlix.output(), orlix.output()[-2000:]
    shown = orlix.grab()
    assert count(shown, rect, (255, 0, 0)) > 200, "the slide's red square is not in the dialog"
    assert count(shown, rect, (0, 0, 255)) > 10, "the slide's blue line is not in the dialog"
    # The image, filled green under the slide, is twice as wide as high.
    width, height = inked_box(shown, rect, {(0, 255, 0), (255, 0, 0), (0, 0, 255)})
    assert height > 20 and abs(width / height - 2) < 0.06, (width, height)
    # Both rows' second columns start at the tab stop, however long the first.
    ends = column_ends(shown, rect)
    assert len(ends) == 2, ends
    assert abs(ends[0] - ends[1]) <= 2, ends

    # The password box has the focus. Enter there does not end the dialog.
    orlix.type("WWWW")
    orlix.key("Return")
    orlix.key("Tab")
    orlix.wait_idle(rect=rect)
    assert orlix.find_window(r"^Sign in$") is not None, "Enter in the password box ended the dialog"
    wide = orlix.grab()
    # Other letters typed instead look the same: only stars are shown.
    orlix.key("shift+Tab")
    orlix.key("ctrl+a")
    orlix.type("iiii")
    orlix.key("Tab")
    orlix.wait_idle(rect=rect)
    narrow = orlix.grab()
    assert narrow.differs_from(wide, rect) == 0, "the password box shows what was typed"

    # Enter in the user box, which allows it, ends the dialog as OK does.
    orlix.key("shift+Tab", "shift+Tab")
    orlix.type("Ada")
    orlix.key("Return")
    orlix.wait_gone(dialog)
    orlix.wait_for(lambda: "SIGNIN" in orlix.output(), "the program's report of the dialog")
    line = re.search(r"SIGNIN .*", orlix.output()).group(0)
    assert line.startswith("SIGNIN 1 USER=[Ada] PASS=[iiii]"), line
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_wrong_attribute_kinds_and_faulty_slides_are_told_and_nothing_breaks(orlix):
    bad = orlix.work / "kinds.dcl"
    bad.write_text('kinds : dialog {\n  label = "Kinds";\n  : button { key = "b"; fixed_height = yes; }\n'
                   '  ok_cancel;\n}\n')
    tabs = orlix.work / "tabs.dcl"
    tabs.write_text('tabs : dialog {\n  : list_box { key = "l";\n\n    tabs = "20 8"; }\n  ok_cancel;\n}\n')
    good = orlix.work / "good.dcl"
    good.write_text('good : dialog {\n  label = "Good";\n  : image { key = "i"; width = 10; height = 5; }\n'
                    '  ok_cancel;\n}\n')
    notslide = orlix.work / "plain.sld"
    notslide.write_text("size 2 2\n")
    script = orlix.work / "kinds.scr"
    script.write_text(
        '(princ (strcat "\\nLOADED " (itoa (load_dialog %s))))\n'
        '(princ (strcat "\\nLOADED " (itoa (load_dialog %s))))\n'
        '(setq id (load_dialog %s))\n'
        '(new_dialog "good" id)\n'
        '(start_image "i")\n'
        '(setq drawn (list (slide_image 0 0 10 10 %s) (slide_image 0 0 10 10 "absent")))\n'
        '(princ (strcat "\\nSLIDES " (if (or (car drawn) (cadr drawn)) "drawn" "none")))\n'
        '(end_image)\n'
        '(term_dialog)\n'
        '(princ "\\nSTILL-RUNNING")\n'
        "_EXIT\n" % (lisp(bad), lisp(tabs), lisp(good), lisp(notslide)))
    result = orlix.run_batch("-b", script, timeout=90)
    out = result.stdout.decode("utf-8", "replace")
    assert re.search(r'kinds\.dcl", line 3: the attribute "fixed_height" must be true or false, not "yes"', out), \
        out[-3000:]
    assert re.search(r'tabs\.dcl", line 4: the attribute "tabs" must be rising numbers from 0 to 1000 in quotes, '
                     r'not "20 8"', out), out[-3000:]
    assert len(re.findall(r"^LOADED -1", out, re.M)) == 2, out[-3000:]
    assert re.search(r'plain\.sld", line 1: the file is not a slide: it must begin with "ORLIX-SLIDE 1"\.', out), \
        out[-3000:]
    assert 'Slide "absent" not found.' in out, out[-3000:]
    assert re.search(r"^SLIDES none", out, re.M), out[-3000:]
    assert "STILL-RUNNING" in out, out[-3000:]
    assert result.returncode == 0, out[-3000:]


PROBE = '''probe : dialog {
  label = "Probe";
  : image { key = "picture"; width = 24; height = 6; }
  : button { key = "probe"; label = "Probe it"; is_default = true; }
}
'''


def test_an_addon_draws_a_slide_and_its_action_asks_for_its_own_tile(orlix):
    folder = module_folder(orlix, "orlix_dcl_addon")
    dcl = orlix.work / "probe.dcl"
    dcl.write_text(PROBE)
    slide = write_slide(orlix, "picture.sld")
    script = orlix.work / "probe.scr"
    script.write_text('(setvar "XLOADPATH" %s)\n(xload "orlix_dcl_addon")\n'
                      '(prin1 (list "PROBE" (zdl-show %s "probe" "picture" %s)))\n'
                      % (lisp(folder), lisp(dcl), lisp(slide)))
    orlix.start("-b", script)
    dialog = orlix.wait_window(r"^Probe$")
    orlix.focus(dialog)
    rect = dialog_rect(orlix, dialog)
    shot = orlix.wait_shot(lambda s: count(s, rect, (255, 0, 0)) > 100, "the slide in the module's dialog")
    assert count(shot, rect, (0, 0, 255)) > 10
    orlix.key("Return")
    orlix.wait_gone(dialog)
    orlix.wait_for(lambda: '("PROBE" ' in orlix.output(), "the module's answer")
    said = answer(orlix.output(), "PROBE")
    # status 4 from the action; the slide drawn; the action's tile and its
    # label; no tile outside an action; a missing slide refused.
    assert said == '(4 1 "probe" "Probe it" 0 0)', said
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
