"""Up at a point prompt recalls the last point given at a point prompt,
marks it in the view until the prompt ends, and Enter takes it. Judged by
the mark's pixels, found where a red frame drawn by another program puts
the point, and by the saved drawing. A colour prompt recalls colours, not
the text typed at another prompt. A real-number request goes on from the
value recalled and taken at the one before; a distance request starts from
the newest again. What a drawing's open request answers
for it (its name, its password) is no input of the user's: Up does not
bring it back."""

import re

import ezdxf

from orlix_e2e import ScenarioError, start_served
from test_addon_files import answer
from test_lisp_drawing import start_live
from test_recalled_angles import start_on_a_new_drawing

# The mark's colour and the frame's.
MARK = (255, 64, 255)
RED = (255, 0, 0)


def framed_drawing(orlix, name):
    """A red square from 0,0 to 100,100: its pixels tell where a point of the drawing lies on the screen."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    corners = [(0, 0), (100, 0), (100, 100), (0, 100)]
    for start, end in zip(corners, corners[1:] + corners[:1]):
        msp.add_line(start, end, dxfattribs={"color": 1})
    path = orlix.work / name
    doc.saveas(path)
    return path


def pixels_of(shot, rect, colour, tolerance=40):
    return [(x, y) for x, y, c in shot.region(*rect)
            if all(abs(a - b) <= tolerance for a, b in zip(c, colour))]


def on_screen(shot, rect, point):
    """Where a drawing point lies on the shot, from the red frame's pixels."""
    frame = pixels_of(shot, rect, RED, tolerance=10)
    if not frame:
        raise ScenarioError("the red frame is not in the view")
    xs = [x for x, _ in frame]
    ys = [y for _, y in frame]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    return (left + (right - left) * point[0] / 100.0, bottom - (bottom - top) * point[1] / 100.0)


def test_up_at_a_point_prompt_recalls_the_last_point_and_marks_it_until_the_prompt_ends(orlix):
    orlix.start(framed_drawing(orlix, "framed.dxf"))
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    orlix.command("LINE")
    orlix.command("20,30")
    orlix.command("70,30")
    orlix.key("Return")
    orlix.wait_idle()
    assert not pixels_of(orlix.grab(), rect, MARK), "a mark shows before any recall"
    orlix.command("LINE")
    orlix.wait_idle()
    orlix.key("Up")
    shot = orlix.wait_shot(lambda s: len(pixels_of(s, rect, MARK)) > 10, "the recalled point's mark")
    mark = pixels_of(shot, rect, MARK)
    centre = (sum(x for x, _ in mark) / len(mark), sum(y for _, y in mark) / len(mark))
    expected = on_screen(shot, rect, (70, 30))
    assert abs(centre[0] - expected[0]) <= 4 and abs(centre[1] - expected[1]) <= 4, (centre, expected)
    # Enter takes the recalled point; the prompt that follows has no mark.
    orlix.key("Return")
    orlix.wait_shot(lambda s: not pixels_of(s, rect, MARK), "the mark to go when the prompt ends")
    orlix.command("90,90")
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("recalled.dxf")
    lines = [(tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2]) for l in ezdxf.readfile(saved).modelspace().query("LINE")
             if l.dxf.color != 1]
    assert sorted(lines) == [((20, 30), (70, 30)), ((70, 30), (90, 90))], lines


def test_up_at_a_colour_prompt_recalls_the_colour_given_not_a_text(orlix):
    drawing = orlix.work / "colours.dxf"
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (40, 0))
    doc.saveas(drawing)
    start_live(orlix, drawing)
    for typed in ("CHPROP", "_L", "", "_C", "3", ""):
        orlix.command(typed)
    orlix.wait_idle()
    for typed in ("TEXT", "50,50", "2", "0", "hello"):
        orlix.command(typed)
    orlix.wait_idle()
    for typed in ("CHPROP", "_L", "", "_C"):
        orlix.command(typed)
    orlix.wait_idle()
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    assert "Invalid color." not in orlix.output(), orlix.output()[-2000:]
    saved = orlix.save_as("colours-saved.dxf")
    msp = ezdxf.readfile(saved).modelspace()
    assert [e.dxf.color for e in msp.query("LINE")] == [3]
    assert [(t.dxf.text, t.dxf.color) for t in msp.query("TEXT")] == [("hello", 3)]


def open_with_password(orlix, drawing, *start_with):
    """The program starts (on the drawings given, if any) with a script that
    prints LIVE-START and serves clients; another program opens the drawing
    with the password s3cret, and its window takes the keys."""
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script, *start_with)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    documents = client.get("/Application", "Documents")
    client.call(documents, "Open", str(drawing), False, "s3cret")
    orlix.wait_title(re.escape(drawing.name))
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def test_a_drawings_password_given_to_open_it_is_not_recalled_at_its_prompts(orlix):
    """Another program opens a drawing with a password; the user's first
    string and integer prompts in it recall nothing of the open request."""
    drawing = orlix.work / "locked.dxf"
    ezdxf.new("R2010").saveas(drawing)
    open_with_password(orlix, drawing)
    orlix.command('(setq s (getstring T "S: "))')
    orlix.wait_idle()
    orlix.key("Up", "Up", "Up", "Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command('(setq i (getint "I: "))')
    orlix.wait_idle()
    orlix.key("Up", "Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command('(prin1 (list "RECALLED" s i))')
    orlix.wait_for(lambda: '("RECALLED" ' in orlix.output(), "what the prompts took")
    assert answer(orlix.output(), "RECALLED") == '"" nil', orlix.output()[-2000:]
    assert "s3cret" not in orlix.output()


def test_up_at_a_real_request_goes_on_from_the_value_taken_at_the_request_before(orlix):
    """Three reals and two distances typed; then at each kind two requests
    answered by Up and Enter: the second real request recalls the real
    before the one taken, the second distance request the newest again."""
    start_on_a_new_drawing(orlix, "reals.dxf")
    for function, values in (("getreal", ("1.5", "2.5", "3.5")), ("getdist", ("1.5", "2.5"))):
        for value in values:
            orlix.command('(%s "Value: ")' % function)
            orlix.wait_idle()
            orlix.command(value)
            orlix.wait_idle()
    for name, function in (("r1", "getreal"), ("r2", "getreal"), ("d1", "getdist"), ("d2", "getdist")):
        orlix.command('(setq %s (%s "Again: "))' % (name, function))
        orlix.wait_idle()
        orlix.key("Up")
        orlix.wait_idle()
        orlix.key("Return")
        orlix.wait_idle()
    orlix.command('(prin1 (list "RECALLED" r1 r2 d1 d2))')
    orlix.wait_for(lambda: '("RECALLED" ' in orlix.output(), "what the requests took")
    assert answer(orlix.output(), "RECALLED").split() == ["3.5", "2.5", "2.5", "2.5"], orlix.output()[-2000:]
