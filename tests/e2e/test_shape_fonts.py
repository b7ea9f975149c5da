"""Texts whose style names a compiled shape font kept beside the drawing are
drawn in that font's strokes, on the screen and in a PDF plot: the test
writes a small font of its own (a box, a plus, a circle), works out from the
same bytes where each stroke goes and judges the pixels there, and that the
insides of the shapes, where the program's own face would put its ink, stay
empty. A style naming a font that is nowhere still shows its text, in the
program's own face. (ezdxf does not read shape fonts: its picture is no
measure here.)"""

import math
import struct

import ezdxf
import numpy as np

from test_drawing_look import Scale, is_colour, settle

HEIGHT = 10.0

# Capitals 10 units high. A: a box 10 by 10. B: a plus, each arm from its
# centre, pushed and popped. C: a circle of radius 5 by an octant arc. Each
# ends with the pen 12 units along.
SHAPES = {
    "A": [1, 0xA0, 0xA4, 0xA8, 0xAC, 2, 0xC0, 0],
    "B": [2, 8, 5, 5, 1, 5, 0x54, 6, 5, 0x5C, 6, 5, 0x50, 6, 0x58, 2, 8, 12, -5, 0],
    "C": [2, 8, 10, 5, 1, 10, 5, 0x00, 2, 8, 2, -5, 0],
    " ": [2, 0x80, 0],
    # Cyrillic Zhe, numbered by its byte in code page 1251 (0xC6): an X.
    "\u0416": [1, 8, 10, 10, 2, 8, -10, 0, 1, 8, 10, -10, 2, 8, 2, 0, 0],
}
# A big font for code page 932: hiragana A (0x82A0 there) is an X, 10 units
# high, the pen ending 12 along.
BIG = {"\u3042": [1, 8, 10, 10, 2, 8, -10, 0, 1, 8, 10, -10, 2, 8, 2, 0, 0]}
ABOVE = 10
TEXT = "ABC"
# Places inside the shapes that no stroke of theirs comes near, and the gap
# between two shapes, in font units from the text's start.
HOLES = [(2.5, 2.5), (7.5, 7.5), (2.5, 7.5), (7.5, 2.5), (5, 5), (11, 5),
         (14.5, 2.5), (19.5, 7.5), (14.5, 7.5), (19.5, 2.5), (29, 5), (24.6, 0.6), (33.4, 9.4)]

DIRECTIONS = [(1, 0), (1, .5), (1, 1), (.5, 1), (0, 1), (-.5, 1), (-1, 1), (-1, .5),
              (-1, 0), (-1, -.5), (-1, -1), (-.5, -1), (0, -1), (.5, -1), (1, -1), (1, -.5)]


def shape_font(path):
    """Writes the font as a compiled shape font: its header, first and last
    number and count, the index of numbers and lengths, the definitions
    (each a name ended by a zero, then its codes)."""
    definitions = [(0, b"boxes\0" + bytes([ABOVE, 2, 0, 0]))]
    definitions += [(character.encode("cp1251")[0], b"\0" + bytes(c & 0xFF for c in codes))
                    for character, codes in sorted(SHAPES.items())]
    data = b"TESTFONT shapes 1.0\r\n\x1a" + struct.pack("<3H", 0, 255, len(definitions))
    data += b"".join(struct.pack("<2H", number, len(body)) for number, body in definitions)
    data += b"".join(body for _, body in definitions)
    path.write_bytes(data)


def big_font(path):
    """Writes the big font: its header, the counts of its index and of its
    escape ranges, the ranges, the index of codes, lengths and places in the
    file, then the definitions."""
    definitions = [(0, b"big\0" + bytes([ABOVE, 0, 0, 0]))]
    definitions += [(int.from_bytes(character.encode("shift_jis"), "big"), b"\0" + bytes(c & 0xFF for c in codes))
                    for character, codes in BIG.items()]
    ranges = [(0x81, 0x9F)]
    data = b"TESTFONT bigfont 1.0\r\n\x1a" + struct.pack("<3H", len(definitions), 0, len(ranges))
    data += b"".join(struct.pack("<2H", *r) for r in ranges)
    place = len(data) + 8 * len(definitions)
    for code, body in definitions:
        data += struct.pack("<2HI", code, len(body), place)
        place += len(body)
    data += b"".join(body for _, body in definitions)
    path.write_bytes(data)


def strokes(text):
    """The lines each shape's codes draw, character after character, in font
    units from the text's start (the few codes the font uses)."""
    lines, start = [], 0.0
    for character in text:
        codes, i = SHAPES.get(character) or BIG[character], 0
        x, y, down, stack = start, 0.0, True, []

        def to(nx, ny):
            nonlocal x, y
            if down:
                lines.append(((x, y), (nx, ny)))
            x, y = nx, ny

        while codes[i] != 0:
            code = codes[i]
            i += 1
            if code >= 0x10:
                dx, dy = DIRECTIONS[code & 15]
                to(x + dx * (code >> 4), y + dy * (code >> 4))
            elif code in (1, 2):
                down = code == 1
            elif code == 5:
                stack.append((x, y))
            elif code == 6:
                x, y = stack.pop()
            elif code == 8:
                to(x + codes[i], y + codes[i + 1])
                i += 2
            elif code == 10:  # a whole circle from octant 0
                radius = codes[i]
                i += 2
                cx, cy = x - radius, y
                for step in range(1, 65):
                    angle = 2 * math.pi * step / 64
                    to(cx + radius * math.cos(angle), cy + radius * math.sin(angle))
        start = x
    return lines


def samples(lines, every=0.5):
    points = []
    for (x0, y0), (x1, y1) in lines:
        count = max(1, int(math.hypot(x1 - x0, y1 - y0) / every))
        points += [(x0 + (x1 - x0) * k / count, y0 + (y1 - y0) * k / count) for k in range(count + 1)]
    return points


def inked_near(mask, x, y, reach):
    top, left = max(0, int(round(y - reach))), max(0, int(round(x - reach)))
    return mask[top:int(round(y + reach)) + 1, left:int(round(x + reach)) + 1].any()


def judge(mask, what, text=TEXT, holes=HOLES):
    """The ink of a mask is the text's strokes: the box of the ink as wide
    as the shapes' advances make the text (not as the program's own face
    would set it), every stroke inked and no hole."""
    lines = strokes(text)
    width = max(max(a[0], b[0]) for a, b in lines)
    rows, columns = np.nonzero(mask)
    assert len(rows), "no %s ink" % what
    left, right, top, bottom = columns.min(), columns.max(), rows.min(), rows.max()
    ratio = (right - left) / max(1, bottom - top)
    assert abs(ratio - width / ABOVE) < 0.1 * width / ABOVE, (
        "the %s text is %.2f times as wide as high; its shapes make it %.2f" % (what, ratio, width / ABOVE))
    per_unit = (bottom - top) / ABOVE

    def at(x, y):
        return left + x * per_unit, bottom - y * per_unit

    points = samples(lines)
    missed = [p for p in points if not inked_near(mask, *at(*p), 2)]
    assert len(missed) <= 0.02 * len(points), "%s strokes without ink at %s" % (what, missed[:8])
    blotted = [h for h in holes if inked_near(mask, *at(*h), max(1.0, 0.3 * per_unit))]
    assert not blotted, "%s ink inside the shapes at %s: not drawn in the shape font" % (what, blotted)
    return left, top, right, bottom, per_unit


def red_mask(pixels):
    r, g, b = pixels[:, :, 0].astype(int), pixels[:, :, 1].astype(int), pixels[:, :, 2].astype(int)
    return (r > 90) & (g < r * 0.45) & (b < r * 0.45)


def screen_mask(shot, box):
    left, top, right, bottom = box
    mask = np.zeros((bottom - top, right - left), dtype=bool)
    for x, y, colour in shot.region(left, top, right, bottom):
        mask[y - top, x - left] = is_colour("red", colour)
    return mask


def users_fonts_folder(orlix):
    """The user's fonts folder, which the first start makes."""
    script = orlix.work / "first.scr"
    script.write_text("_EXIT\n")
    assert orlix.run_batch("-b", script).returncode == 0
    folders = [f for f in orlix.home.rglob("Fonts") if f.is_dir()]
    assert len(folders) == 1, "the user's fonts folder: %s" % folders
    return folders[0]


def open_zoomed(orlix, path, window, shot_name, started=False, opened=False):
    """Opens the drawing (by OPEN when orlix is running; not at all when it
    is open already), zooms to the window (two corners in drawing units) and
    returns the screenshot at rest and the window's place on it."""
    if opened:
        pass
    elif started:
        orlix.command("filedia 0")
        orlix.command("open")
        orlix.command(str(path))
        orlix.wait_for(lambda: path.name in (orlix.title(orlix.main_window) or ""), "the drawing to open")
    else:
        orlix.start(path)
    orlix.command("UCSICON 0")
    rect, _ = orlix.view()
    before = settle(orlix, rect)
    orlix.command("ZOOM W %g,%g %g,%g" % (window[0] + window[1]))
    orlix.wait_change(before, rect)
    shot = settle(orlix, rect)
    orlix.save_screenshot(shot_name)
    at = Scale(rect, window)
    assert at.per_unit > 4, "the texts are too small on screen to judge"
    return shot, at


def test_a_styles_shape_font_beside_the_drawing_draws_its_texts_strokes(orlix):
    """A style naming the font beside the drawing (a text and a paragraph
    text in it, the paragraph also by a font code) and one naming a font
    that is nowhere: the first two are the font's strokes where its codes
    put them, the line text standing on its point; the other is still
    drawn, in the program's own face."""
    shape_font(orlix.work / "boxes.shx")
    doc = ezdxf.new()
    doc.styles.new("Boxes", dxfattribs={"font": "boxes.shx"})
    doc.styles.new("Lost", dxfattribs={"font": "nosuchfont.shx"})
    msp = doc.modelspace()
    msp.add_text(TEXT, dxfattribs={"style": "Boxes", "height": HEIGHT, "color": 1, "insert": (0, 0)})
    msp.add_text(TEXT, dxfattribs={"style": "Lost", "height": HEIGHT, "color": 1, "insert": (0, -30)})
    msp.add_mtext("{\\Fboxes|c0;" + TEXT + "}", dxfattribs={"style": "Standard", "char_height": HEIGHT,
                                                              "color": 1, "insert": (0, -50)})
    path = orlix.work / "boxes.dxf"
    doc.saveas(str(path))

    shot, at = open_zoomed(orlix, path, ((-10, -75), (50, 20)), "shape-fonts.png")

    def band(y0, y1):
        return (int(at.x(-5)), int(at.y(y1)), int(at.x(45)), int(at.y(y0)) + 1)

    box = band(-5, 15)
    left, top, right, bottom, per_unit = judge(screen_mask(shot, box), "line text's")
    # The line text's shapes start on its point and stand on its baseline.
    assert abs(box[0] + left - at.x(0)) <= 2 and abs(box[1] + bottom - at.y(0)) <= 2, (
        "the text's strokes start at %d,%d, its point is at %.0f,%.0f"
        % (box[0] + left, box[1] + bottom, at.x(0), at.y(0)))
    assert abs(per_unit / at.per_unit - HEIGHT / ABOVE) < 0.05, "the capitals are not one text height high"

    judge(screen_mask(shot, band(-70, -35)), "paragraph text's")

    lost = screen_mask(shot, band(-35, -15))
    assert lost.sum() > 40, "the text whose font is nowhere is not drawn"


def test_a_pdf_plot_draws_a_shape_fonts_strokes(orlix):
    """The same text on a sheet, plotted to PDF: the page shows the font's
    strokes, its insides empty."""
    from test_sheets_on_paper import plot_layout, rendered

    shape_font(orlix.work / "boxes.shx")
    doc = ezdxf.new("R2018")
    doc.styles.new("Boxes", dxfattribs={"font": "boxes.shx"})
    doc.layout("Layout1").add_text(TEXT, dxfattribs={"style": "Boxes", "height": 20, "color": 1,
                                                     "insert": (40, 60)})
    page = rendered(orlix, plot_layout(orlix, doc, "boxes"), "boxes")
    judge(red_mask(page), "plotted text's")


def test_a_font_beside_the_drawing_is_not_reported_as_replaced(orlix):
    """Opening the drawing says FONTALT's font stands in for the font that
    is nowhere, and says nothing of the one beside the drawing."""
    shape_font(orlix.work / "boxes.shx")
    doc = ezdxf.new()
    doc.styles.new("Boxes", dxfattribs={"font": "boxes.shx"})
    doc.styles.new("Lost", dxfattribs={"font": "nosuchfont.shx"})
    path = orlix.work / "fonts.dxf"
    doc.saveas(str(path))
    script = orlix.work / "fonts.scr"
    script.write_text("FILEDIA 0\n_OPEN\n%s\n_EXIT\n" % path)
    result = orlix.run_batch("-b", script)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    assert "Substituting [simplex.shx] for [nosuchfont.shx]" in out, out[-3000:]
    assert "for [boxes.shx]" not in out, out[-3000:]


def test_a_styles_big_font_draws_the_characters_it_has(orlix):
    """A style naming the shape font and a big font beside the drawing, in
    a drawing of code page 932: a capital is the shape font's box, a
    hiragana letter the big font's X, side by side by their advances."""
    shape_font(orlix.work / "boxes.shx")
    big_font(orlix.work / "testbig.shx")
    judge_in_code_page(orlix, "cp932", {"font": "boxes.shx", "bigfont": "testbig.shx"}, "A\u3042", "big-font",
                       "big font text's")


def judge_in_code_page(orlix, encoding, style, text, name, what):
    """An R2000 drawing written in the code page (ezdxf names it in the
    header) whose text, in a style of the given fonts, is a capital and one
    more character: judged on the screen as the fonts' strokes."""
    doc = ezdxf.new("R2000")
    doc.encoding = encoding
    doc.styles.new("Fonts", dxfattribs=style)
    doc.modelspace().add_text(text, dxfattribs={"style": "Fonts", "height": HEIGHT, "color": 1, "insert": (0, 0)})
    path = orlix.work / (name + ".dxf")
    doc.saveas(str(path))

    shot, at = open_zoomed(orlix, path, ((-10, -10), (35, 20)), name + ".png")
    box = (int(at.x(-5)), int(at.y(15)), int(at.x(30)), int(at.y(-5)) + 1)
    holes = [(2.5, 2.5), (7.5, 7.5), (5, 5), (11, 5), (17, 2), (17, 8), (14, 5), (20, 5)]
    judge(screen_mask(shot, box), what, text, holes)


def test_a_shape_font_in_the_users_fonts_folder_serves_drawings_elsewhere(orlix):
    """The user's fonts folder (made at the first start) is on the fonts
    path: a font put there draws the texts of a drawing in a folder of its
    own whose style names it."""
    shape_font(users_fonts_folder(orlix) / "boxes.shx")
    doc = ezdxf.new()
    doc.styles.new("Boxes", dxfattribs={"font": "boxes"})
    doc.modelspace().add_text(TEXT, dxfattribs={"style": "Boxes", "height": HEIGHT, "color": 1, "insert": (0, 0)})
    (orlix.work / "plans").mkdir()
    path = orlix.work / "plans" / "plan.dxf"
    doc.saveas(str(path))

    shot, at = open_zoomed(orlix, path, ((-10, -10), (45, 20)), "fonts-folder.png")
    judge(screen_mask(shot, (int(at.x(-5)), int(at.y(15)), int(at.x(40)), int(at.y(-5)) + 1)), "text's")


def lost_font_drawing(path):
    """A drawing whose text's style names a shape font that is nowhere."""
    doc = ezdxf.new()
    doc.styles.new("Lost", dxfattribs={"font": "nosuchfont.shx"})
    doc.modelspace().add_text(TEXT, dxfattribs={"style": "Lost", "height": HEIGHT, "color": 1, "insert": (0, 0)})
    doc.saveas(str(path))
    return path


def test_fontalts_shape_font_stands_in_for_a_missing_one(orlix):
    """FONTALT set to a shape font in the user's fonts folder: a drawing
    opened then, whose style names a font that is nowhere, shows its text
    in FONTALT's font."""
    shape_font(users_fonts_folder(orlix) / "boxes.shx")
    path = lost_font_drawing(orlix.work / "lost.dxf")

    orlix.start()
    orlix.command("fontalt")
    orlix.command("boxes.shx")
    shot, at = open_zoomed(orlix, path, ((-10, -10), (45, 20)), "fontalt.png", started=True)
    judge(screen_mask(shot, (int(at.x(-5)), int(at.y(15)), int(at.x(40)), int(at.y(-5)) + 1)), "text's")


def test_the_font_the_user_chooses_for_a_missing_one_draws_its_texts(orlix):
    """FONTALT nowhere: opening a drawing whose style names a font that is
    nowhere asks for a font; the shape font chosen draws the text."""
    chosen = orlix.work / "chosen" / "boxes.shx"
    chosen.parent.mkdir()
    shape_font(chosen)
    path = lost_font_drawing(orlix.work / "asked.dxf")

    orlix.start()
    orlix.command("fontalt")
    orlix.command("nofont.shx")
    orlix.command("filedia 0")
    orlix.command("open")
    orlix.command(str(path))
    orlix.wait_window(r"^Choose a font in place of nosuchfont\.shx")
    orlix.type(str(chosen))
    orlix.key("Return")
    orlix.wait_no_window(r"^Choose a font in place of ")
    orlix.wait_for(lambda: path.name in (orlix.title(orlix.main_window) or ""), "the drawing to open")
    shot, at = open_zoomed(orlix, path, ((-10, -10), (45, 20)), "chosen-font.png", opened=True)
    judge(screen_mask(shot, (int(at.x(-5)), int(at.y(15)), int(at.x(40)), int(at.y(-5)) + 1)), "text's")


def test_a_shape_fonts_characters_past_ascii_are_their_bytes_in_the_drawings_code_page(orlix):
    """A drawing in code page 1251 (an R2000 file, written in it) whose
    style names the font: a Cyrillic letter is the shape numbered by its
    byte there, beside a capital."""
    shape_font(orlix.work / "boxes.shx")
    judge_in_code_page(orlix, "cp1251", {"font": "boxes.shx"}, "A\u0416", "code-page", "Cyrillic text's")
