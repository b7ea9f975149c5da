"""Opening a large drawing: the program gives the file's bytes back as it
reads past them, so that it does not hold the whole file beside the drawing.
Nothing of the drawing may go with them: opened on every core or held to
one, a drawing many times larger than what is read between two givings back
is saved again with every entity as it was."""

# CTest COST 130

from test_large_save import make_large, saved_on_every_core_and_on_one

# Entities enough for a file of several times the bytes read between two
# givings back.
ENTITIES = 140000


def test_a_large_drawing_opened_on_every_core_or_on_one_keeps_every_entity(orlix):
    drawing = orlix.work / "large-open.dxf"
    make_large(drawing, ENTITIES)
    assert drawing.stat().st_size > 24 << 20, "the drawing is too small to be given back several times"
    saved_on_every_core_and_on_one(orlix, drawing, ENTITIES)
