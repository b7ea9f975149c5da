"""LISP programs ask the user: a command defined in a script with
(defun c:twopts ...) asks two points with getpoint, the second with a rubber
band from the first, and draws the line between them, answered by clicks in
the view or by typed coordinates; getdist, getcorner, getangle, getint, getreal,
getstring and getkword take typed and picked answers, keywords set up with
initget come back as strings, a refused value is asked again with the
program's message and Enter gives nil. Judged by the saved drawing (ezdxf)
and the command line's text."""

# CTest COST 80

import math

import ezdxf

from orlix_e2e import changed_pixels
from test_addon_files import answer

PROGRAM = r'''
(defun c:twopts (/ a b)
  (setq a (getpoint "\nFirst point: "))
  (if a (setq b (getpoint a "\nSecond point: ")))
  (if (and a b) (entmake (list '(0 . "LINE") (cons 10 a) (cons 11 b))))
  (prin1 (list "TWOPTS" a b))
  (princ))

(defun c:asks (/ r)
  (foreach question
    '((getdist "\nDistance: ")
      (getangle "\nAngle: ")
      (getangle '(0 5) "\nAngle from 0,5: ")
      (getorient "\nOrientation: ")
      (progn (initget 1 "Yes No") (getkword "\nGo on? [Yes/No]: "))
      (progn (initget "Left Right") (getpoint "\nPoint or [Left/Right]: "))
      (getcorner '(1 1) "\nCorner: ")
      (getpoint "\nOptional point: ")
      (progn (initget 6) (getint "\nCount: "))
      (getreal "\nFactor: ")
      (getstring "\nWord: ")
      (getstring T "\nSentence: ")
      (getkword "\nAnything: "))
    (setq r (eval question))
    (prin1 (list "ANSWER" r)))
  (prin1 (list "ASKS" "END"))
  (princ))
'''


def start(orlix):
    """Starts the program with the commands loaded from a LISP file."""
    lisp = orlix.work / "asks.lsp"
    lisp.write_text(PROGRAM)
    script = orlix.work / "load.scr"
    script.write_text('(load "%s")\n(prin1 (strcat "LOADED" "-NOW"))\n' % lisp.as_posix())
    orlix.start("-b", script)
    orlix.wait_for(lambda: "LOADED-NOW" in orlix.output(), "the LISP file to be loaded")
    orlix.wait_idle()


def after(orlix, text, since):
    """Waits for the text in the command line's history after the offset;
    returns the offset behind it. A prompt reaches the history once it is
    answered: the program is idle while it waits."""
    orlix.wait_for(lambda: text in orlix.output()[since:], "%r on the command line" % text)
    return orlix.output().index(text, since) + len(text)


def lines_of(path):
    return [((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y))
            for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]


def test_twopts_draws_a_line_between_two_typed_points(orlix):
    start(orlix)
    at = len(orlix.output())
    orlix.command("twopts")
    orlix.wait_idle()
    orlix.command("1,2")
    orlix.wait_idle()
    orlix.command("5,2")
    at = after(orlix, '("TWOPTS" ', at)
    orlix.wait_idle()
    path = orlix.save_as("typed.dxf")
    assert lines_of(path) == [((1.0, 2.0), (5.0, 2.0))]
    said = answer(orlix.output()[at - len('("TWOPTS" '):], "TWOPTS")
    assert said == "(1.0 2.0 0.0) (5.0 2.0 0.0)"


def test_twopts_shows_a_rubber_band_from_the_first_click_and_draws_to_the_second(orlix):
    start(orlix)
    (left, top, right, bottom), _ = orlix.view()
    cx, cy = (left + right) // 2, (top + bottom) // 2
    first, second = (cx - 90, cy + 30), (cx + 90, cy - 30)
    at = len(orlix.output())
    orlix.command("twopts")
    orlix.wait_idle()
    orlix.click(*first)
    orlix.wait_idle()
    orlix.wait_idle()
    before = orlix.grab()
    orlix.move(*second)
    # The band runs from the first point to the cursor: its middle, away from
    # the cross-hairs at either end, changes.
    middle = ((first[0] + second[0]) // 2, (first[1] + second[1]) // 2)
    near = (middle[0] - 4, middle[1] - 4, middle[0] + 5, middle[1] + 5)
    orlix.wait_change(before, near)
    orlix.click(*second)
    after(orlix, '("TWOPTS" ', at)
    orlix.wait_idle()
    (x0, y0), (x1, y1) = lines_of(orlix.save_as("picked.dxf"))[0]
    # Right of and above the first point, as on the screen: 180 by 60 pixels.
    assert x1 > x0 and y1 > y0
    assert abs((y1 - y0) / (x1 - x0) - 1 / 3) < 0.05


def test_values_keywords_and_enter_answer_the_get_functions(orlix):
    start(orlix)
    at = len(orlix.output())
    orlix.command("asks")
    # Each question with its typed answers: a refused answer is asked again.
    typed = [
        ("Distance:", ["0,0", "3,4"]),
        ("Angle:", ["90"]),
        ("Angle from 0,5:", ["5,5"]),
        ("Orientation:", ["180"]),
        ("Go on?", ["", "maybe", "n"]),
        ("Point or", ["r"]),
        ("Corner:", ["3,4"]),
        ("Optional point:", [""]),
        ("Count:", ["0", "-2", "7"]),
        ("Factor:", ["2.5"]),
        ("Word:", ["hello"]),
        ("Sentence:", ["two words"]),
        ("Anything:", [""]),
    ]
    for _, answers in typed:
        for text in answers:
            orlix.wait_idle()
            if text:
                orlix.command(text)
            else:
                orlix.key("Return")
    after(orlix, '("ASKS" "END")', at)
    out = orlix.output()
    asked = out[at:]
    for prompt, _ in typed:
        assert prompt in asked, asked[-3000:]
        asked = asked[asked.index(prompt):]
    said = []
    rest = out[out.index("Distance:"):]
    while '("ANSWER" ' in rest:
        said.append(answer(rest, "ANSWER"))
        rest = rest[rest.index('("ANSWER" ') + 10:]
    assert len(said) == 13, out[-3000:]
    assert float(said[0]) == 5.0
    assert math.isclose(float(said[1]), math.pi / 2, abs_tol=1e-4)
    assert float(said[2]) == 0.0
    assert math.isclose(float(said[3]), math.pi, abs_tol=1e-4)
    assert said[4:] == ['"No"', '"Right"', "(3.0 4.0 0.0)", "nil", "7", "2.5", '"hello"', '"two words"', "nil"], out[-3000:]
    # The refusals said why.
    tail = out[out.index("Go on?"):]
    assert "Invalid option keyword." in tail
    count = out[out.index("Count:"):]
    assert count.count("Count:") >= 3, count


def test_distance_and_angle_picked_in_the_view(orlix):
    start(orlix)
    (left, top, right, bottom), _ = orlix.view()
    cx, cy = (left + right) // 2, (top + bottom) // 2
    at = len(orlix.output())
    orlix.command("asks")
    # Distance: two clicks on one row; Angle: right to left is half a turn.
    orlix.wait_idle()
    orlix.click(cx - 80, cy)
    orlix.wait_idle()
    orlix.click(cx + 80, cy)
    orlix.wait_idle()
    orlix.click(cx + 50, cy + 10)
    orlix.wait_idle()
    orlix.click(cx - 50, cy + 10)
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_idle()
    out = orlix.output()
    rest = out[out.index("Distance:"):]
    distance = answer(rest, "ANSWER")
    angle = answer(rest[rest.index('("ANSWER" ') + 10:], "ANSWER")
    assert float(distance) > 0.0
    assert math.isclose(float(angle), math.pi, abs_tol=1e-4)
    # Escape ended the program: it printed nothing more.
    assert '("ASKS" "END")' not in out
