"""Up at an angle prompt recalls the angle given last as it is typed, in the
drawing's angle units: a second text gets the first one's 30 degrees, not
0.52. A LISP program's angle request keeps the history of angles too: Up at
(getangle) recalls the angle, not the LISP line typed before. What Up gives
back is the value typed, not the display's rounding of it: 12.345 stays
12.345 where angles show two places, a DMS angle keeps its seconds (and its
closing mark does not hold the line open), and every other kind of request
gets its value back the same. Typed at the command line of the running
program; judged by the saved drawing (ezdxf) and what LISP prints."""

import ezdxf

from test_addon_files import answer
from test_lisp_drawing import start_live


def start_on_a_new_drawing(orlix, name):
    """The program started live on an empty drawing that ezdxf wrote."""
    drawing = orlix.work / name
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)


def test_up_at_an_angle_prompt_recalls_the_last_angle_in_the_drawings_units(orlix):
    drawing = orlix.work / "angles.dxf"
    ezdxf.new("R2010").saveas(drawing)
    start_live(orlix, drawing)
    for typed in ("text", "0,0", "2.5", "30", "A"):
        orlix.command(typed)
    orlix.wait_idle()
    orlix.command("text")
    orlix.command("10,0")
    orlix.key("Return")
    orlix.wait_idle()
    # At the rotation prompt: Up, then Enter takes what it recalled.
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.command("B")
    orlix.wait_idle()
    # A LISP angle request: Up recalls the same angle.
    orlix.command('(setq a (getangle "Angle: "))')
    orlix.wait_idle()
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    orlix.command('(prin1 (list "ANGLE" (fix (+ 0.5 (* a 10000)))))')
    orlix.wait_for(lambda: '("ANGLE" ' in orlix.output(), "the angle LISP was given")
    assert answer(orlix.output(), "ANGLE").strip() == "5236", orlix.output()[-2000:]
    saved = orlix.save_as("angles-saved.dxf")
    rotations = sorted((t.dxf.text, round(t.dxf.rotation, 6))
                       for t in ezdxf.readfile(saved).modelspace().query("TEXT"))
    assert rotations == [("A", 30.0), ("B", 30.0)], rotations


def two_texts_second_recalling_the_rotation(orlix, rotation):
    """A text at the rotation typed, then one whose rotation prompt is
    answered by Up and Enter; returns the saved texts' rotations."""
    for typed in ("TEXT", "10,70", "5", rotation, "third"):
        orlix.command(typed)
    orlix.wait_idle()
    for typed in ("TEXT", "10,100", "5"):
        orlix.command(typed)
    orlix.wait_idle()
    orlix.key("Up")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.command("fourth")
    orlix.wait_idle()
    saved = orlix.save_as("rotations.dxf")
    return {t.dxf.text: t.dxf.rotation for t in ezdxf.readfile(saved).modelspace().query("TEXT")}


def test_up_gives_back_the_rotation_typed_not_its_display_rounded_to_two_places(orlix):
    start_on_a_new_drawing(orlix, "places.dxf")
    orlix.command('(setvar "AUPREC" 2)')
    rotations = two_texts_second_recalling_the_rotation(orlix, "12.345")
    assert sorted(rotations) == ["fourth", "third"], rotations
    assert round(rotations["third"], 9) == 12.345, rotations
    assert round(rotations["fourth"], 9) == 12.345, rotations


def test_a_dms_rotation_typed_and_recalled_ends_at_return_and_is_given_whole(orlix):
    """Degrees, minutes and seconds with four places shown: the typed angle
    ends in its seconds mark, and so does the recalled one."""
    start_on_a_new_drawing(orlix, "dms.dxf")
    orlix.command('(setvar "AUNITS" 1)')
    orlix.command('(setvar "AUPREC" 4)')
    rotations = two_texts_second_recalling_the_rotation(orlix, "12d34'56\"")
    expected = 12 + 34 / 60 + 56 / 3600
    assert sorted(rotations) == ["fourth", "third"], rotations
    assert abs(rotations["third"] - expected) < 1e-9, rotations
    assert abs(rotations["fourth"] - expected) < 1e-9, rotations


# Each kind of request (its LISP function), a value typed at it, and how the
# same value is typed a second time: by Up and Enter.
REQUESTS = [
    ("getangle", "12.345"),
    ("getorient", "12.345"),
    ("getdist", "1.23456789"),
    ("getreal", "3.14159265358979"),
    ("getint", "42"),
    ("getpoint", "1.23456789,2.3456789"),
]


def test_up_at_each_kind_of_request_gives_back_the_value_typed_there(orlix):
    """Two places shown for lengths and angles: what Up recalls at the second
    request of each kind is the first one's value to the last digit."""
    start_on_a_new_drawing(orlix, "kinds.dxf")
    orlix.command('(setvar "AUPREC" 2)')
    orlix.command('(setvar "LUPREC" 2)')
    for number, (function, typed) in enumerate(REQUESTS):
        orlix.command('(setq a%d (%s "Value: "))' % (number, function))
        orlix.wait_idle()
        orlix.command(typed)
        orlix.wait_idle()
        orlix.command('(setq b%d (%s "Again: "))' % (number, function))
        orlix.wait_idle()
        orlix.key("Up")
        orlix.wait_idle()
        orlix.key("Return")
        orlix.wait_idle()
    same = " ".join("(equal a%d b%d)" % (n, n) for n in range(len(REQUESTS)))
    orlix.command('(prin1 (list "SAME" %s))' % same)
    orlix.wait_for(lambda: '("SAME" ' in orlix.output(), "the comparison LISP printed")
    assert answer(orlix.output(), "SAME").split() == ["T"] * len(REQUESTS), orlix.output()[-3000:]
