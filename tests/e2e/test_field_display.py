"""Texts that show fields: a text whose extension dictionary holds a field
("ACAD_FIELD") stands on a grey box on screen while FIELDDISPLAY is 1 and on
nothing after FIELDDISPLAY 0; a plain text never has one, the plot never
shows it, and the drawing keeps its field objects when saved."""

import subprocess

import ezdxf
import pytest

from orlix_e2e import start_served
from test_automation_selection import open_drawing
from test_drawing_look import Scale, pixels_of, settle
from test_plot_look import read_pgm
from test_shipped_commands import batch, write_script

FIELD_AT = (0.0, 0.0)
PLAIN_AT = (0.0, -20.0)
HEIGHT = 5.0
WINDOW = ((-10.0, -30.0), (40.0, 10.0))


def with_field(doc, text):
    """Gives the text a field as other programs store one: its extension
    dictionary holds "ACAD_FIELD", a dictionary whose "TEXT" entry is a FIELD
    object. ezdxf writes no FIELD objects: an XRECORD stands in its place
    and becomes one in the file's text (see write)."""
    fields = text.new_extension_dict().dictionary.add_new_dict("ACAD_FIELD", hard_owned=True)
    record = doc.objects.add_xrecord(owner=fields.dxf.handle)
    fields["TEXT"] = record
    record.extend([(1, "AcVar"), (2, "\\AcVar Filename"), (90, 0), (97, 0), (91, 0), (92, 0),
                   (301, "FIELD"), (98, 5)])
    return record.dxf.handle


def write(doc, handles, path):
    """Saves the drawing, the stand-in records made FIELD objects."""
    doc.saveas(str(path))
    text = path.read_text()
    for handle in handles:
        head = "XRECORD\n  5\n%s\n" % handle
        assert text.count(head) == 1
        start = text.index(head)
        body = "100\nAcDbXrecord\n280\n1\n"
        at = text.index(body, start)
        text = text[:start] + "FIELD\n  5\n%s\n" % handle + text[start + len(head):at] \
            + "100\nAcDbField\n" + text[at + len(body):]
    path.write_text(text)
    check = ezdxf.readfile(str(path))
    assert not check.audit().has_errors
    return path


def field_drawing(orlix, kind="text"):
    """A red "FIELD" showing a field (a text, a paragraph text or a block
    reference's attribute) above a cyan plain text "PLAIN"."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    if kind == "text":
        field = msp.add_text("FIELD", dxfattribs={"height": HEIGHT, "color": 1, "insert": FIELD_AT})
    elif kind == "mtext":
        field = msp.add_mtext("FIELD", dxfattribs={"char_height": HEIGHT, "color": 1,
                                                    "insert": (FIELD_AT[0], FIELD_AT[1] + HEIGHT)})
    else:
        doc.blocks.new("TAGGED")
        reference = msp.add_blockref("TAGGED", FIELD_AT)
        field = reference.add_attrib("NAME", "FIELD", FIELD_AT, dxfattribs={"height": HEIGHT, "color": 1})
    msp.add_text("PLAIN", dxfattribs={"height": HEIGHT, "color": 4, "insert": PLAIN_AT})
    return write(doc, [with_field(doc, field)], orlix.work / "fields.dxf")


def fields_of(path):
    """The FIELD objects under each text's "ACAD_FIELD", by the text's string."""
    doc = ezdxf.readfile(str(path))
    found = {}
    for text in doc.modelspace().query("TEXT"):
        kinds = []
        if text.has_extension_dict:
            xdict = text.get_extension_dict()
            if "ACAD_FIELD" in xdict:
                kinds = [entry.dxftype() for _, entry in xdict["ACAD_FIELD"].items()]
        found[text.dxf.text] = kinds
    return doc, found


def grey(colour):
    r, g, b = colour
    return max(r, g, b) - min(r, g, b) <= 12 and 70 <= r <= 230


def grey_in(shot, box):
    return [(x, y) for x, y, colour in shot.region(*box) if grey(colour)]


@pytest.mark.parametrize("kind", ["text", "mtext", "attribute"])
def test_a_field_text_stands_on_a_grey_box_until_fielddisplay_is_0(orlix, kind):
    orlix.start(field_drawing(orlix, kind))
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    before = settle(orlix, rect)
    (x0, y0), (x1, y1) = WINDOW
    orlix.command("ZOOM W %g,%g %g,%g" % (x0, y0, x1, y1))
    orlix.wait_change(before, rect)
    scale = Scale(rect, WINDOW)
    # Each text's box: five capitals a text height wide at most, a text
    # height tall.
    field_box = scale.box(FIELD_AT[0], FIELD_AT[1], FIELD_AT[0] + 5 * HEIGHT, FIELD_AT[1] + HEIGHT)
    plain_box = scale.box(PLAIN_AT[0], PLAIN_AT[1], PLAIN_AT[0] + 5 * HEIGHT, PLAIN_AT[1] + HEIGHT)

    def boxed(shot):
        return len(grey_in(shot, field_box)) > 50 and pixels_of(shot, rect, "red")
    orlix.move((rect[0] + rect[2]) // 2, rect[3] + 65)
    orlix.wait_shot(boxed, "a grey box behind the field text in %s" % (field_box,))
    shot = settle(orlix, rect)
    orlix.save_screenshot("fields-shown.png")
    area = (field_box[2] - field_box[0]) * (field_box[3] - field_box[1])
    # The box fills most of what the text's characters leave.
    assert len(grey_in(shot, field_box)) > 0.3 * area, (len(grey_in(shot, field_box)), area)
    assert not grey_in(shot, plain_box), "a plain text has a grey box"
    assert pixels_of(shot, plain_box, "cyan"), "the plain text is not drawn"

    orlix.command("FIELDDISPLAY 0")
    orlix.wait_shot(lambda s: not grey_in(s, field_box), "the field's grey box to go")
    shot = settle(orlix, rect)
    orlix.save_screenshot("fields-hidden.png")
    assert not grey_in(shot, field_box)
    assert pixels_of(shot, field_box, "red"), "the field text went with its box"
    assert pixels_of(shot, plain_box, "cyan")

    orlix.command("FIELDDISPLAY 1")
    orlix.wait_shot(lambda s: len(grey_in(s, field_box)) > 0.3 * area, "the field's grey box to come back")
    assert orlix.running()


def test_a_saved_drawing_keeps_its_field_objects(orlix):
    source = field_drawing(orlix)
    saved = orlix.work / "saved.dxf"
    batch(orlix, write_script(orlix, "save.scr", ["_SAVEAS", str(saved), "_EXIT"]), source)
    doc, found = fields_of(saved)
    assert found == {"FIELD": ["FIELD"], "PLAIN": []}, found
    assert not doc.audit().has_errors


def test_the_plot_has_no_field_box(orlix):
    doc = ezdxf.new("R2010")
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units="mm")
    text = sheet.add_text("FIELD", dxfattribs={"height": 10, "insert": (140, 150), "color": 7})
    path = write(doc, [with_field(doc, text)], orlix.work / "sheet.dxf")
    client = start_served(orlix)
    document = open_drawing(client, orlix, path)
    plot = client.get(document, "Plot")
    out = orlix.work / "sheet.pdf"
    client.call(plot, "SetLayoutsToPlot", ["Layout1"])
    assert client.call(plot, "PlotToFile", str(out)) is True
    orlix.wait_file(out)
    subprocess.run(["pdftoppm", "-r", "254", "-gray", "-singlefile", str(out), str(orlix.work / "page")],
                   check=True)
    width, height, pixels = read_pgm(orlix.work / "page.pgm")
    # Round the text (its paper lies 10 mm in, at 10 pixels a millimetre):
    # ink (dark) and paper (white), and nothing of a grey box between them.
    rows = range((210 - 185) * 10, (210 - 145) * 10)
    columns = range(130 * 10, 210 * 10)
    values = [pixels[y * width + x] for y in rows for x in columns]
    assert any(v < 100 for v in values), "the text is not plotted"
    between = [v for v in values if 120 <= v <= 230]
    assert len(between) < 0.05 * len(values), len(between)
