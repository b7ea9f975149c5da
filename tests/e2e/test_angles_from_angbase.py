"""A typed angle is measured from the drawing's ANGBASE in the direction
ANGDIR gives, as a user who set them expects: with the zero pointing north,
a text's rotation typed 90 points west and 0 points north; clockwise, 90
points east. A point picked for the rotation is the direction it shows,
whatever ANGBASE is. Judged by the saved rotations (ezdxf)."""

import ezdxf

from test_new_user_commands import batch

# (ANGBASE, ANGDIR, rotation answered, the text's saved rotation)
CASES = [
    ("90", "0", "90", 180.0),
    ("90", "0", "0", 90.0),
    ("90", "1", "90", 0.0),
    ("0", "1", "90", 270.0),
    # A point north of the text's start, whatever ANGBASE says.
    ("90", "0", "0,5", 90.0),
    ("45", "1", "0,5", 90.0),
]


def test_a_typed_rotation_is_measured_from_angbase_in_angdir(orlix):
    saved = orlix.work / "rotations.dxf"
    lines = []
    for number, (base, direction, answer, _) in enumerate(CASES):
        lines += ["ANGBASE", base, "ANGDIR", direction, "_TEXT", "0,0", "1", answer, "case%d" % number]
    lines += ["ANGBASE", "0", "ANGDIR", "0", "_SAVEAS", str(saved)]
    batch(orlix, "angbase", lines)
    texts = {e.dxf.text: round(e.dxf.rotation % 360.0, 3)
             for e in ezdxf.readfile(str(saved)).modelspace().query("TEXT")}
    expected = {"case%d" % number: case[3] for number, case in enumerate(CASES)}
    assert texts == expected, texts
