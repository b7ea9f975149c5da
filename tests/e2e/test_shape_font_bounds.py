"""A shape font beside a drawing costs the program a bounded share of its
memory and time, however its file is made. A character that calls other
shapes into some 200 000 lines (a file of a few hundred bytes) is drawn as
the box round its lines, in a text of a thousand of them as in a font all
of whose characters are such, and the user is told which font it was; the
font's plain characters keep their strokes. A font of 65 535 shapes whose
names never end is read in time proportional to its size. The program runs
with its address space limited, so that a fault shows as its end rather
than as the machine's memory gone."""

import resource
import struct

import ezdxf

from orlix_e2e import START_TIMEOUT
from test_shape_fonts import open_zoomed, screen_mask

# The batch run on two fonts of endless names takes a few seconds; it took
# minutes of processor time before.
ENDLESS_BOUND = 60
# Many times what the program takes with the bounds, far less than the
# fonts made it take before.
ADDRESS_SPACE = 4 * 1024 ** 3
# The program's resident memory at its highest, with these fonts drawn.
RESIDENT_BOUND = 1024 * 1024

HEIGHT = 10.0
ABOVE = 10
# B: a whole circle of radius 4 whose rightmost point is the pen's.
CIRCLE = [1, 10, 4, 0x00, 0]
# C: a hundred circles.
CIRCLES = [7, ord("B")] * 100 + [0]
# A character 12 along, then a hundred times C: some 20 000 steps, 320 000
# moves of the pen and far more lines than any character drawn by hand (it
# is cut where the pen has moved as far as a shape may), all within the box
# from (4, -4) to (12, 4).
CALLS = [2, 8, 12, 0, 1] + [7, ord("C")] * 100 + [0]
BOX = (4, -4, 12, 4)
# L: a line down its left side and along its foot, 12 along.
ELL = [2, 0xA4, 1, 0xAC, 0x80, 2, 0x40, 0]


def shape_font(path, shapes, name):
    """A compiled shape font of the shapes (number: codes), capitals ABOVE
    units high."""
    definitions = [(0, name.encode() + b"\0" + bytes([ABOVE, 2, 0, 0]))]
    definitions += [(number, b"\0" + bytes(c & 0xFF for c in codes)) for number, codes in sorted(shapes.items())]
    data = b"TESTFONT shapes 1.0\r\n\x1a" + struct.pack("<3H", 0, 255, len(definitions))
    data += b"".join(struct.pack("<2H", number, len(body)) for number, body in definitions)
    data += b"".join(body for _, body in definitions)
    path.write_bytes(data)
    return path


def drawing(path, font, texts):
    """A drawing whose style names the font, with the texts (text, x, y) in
    it, red, HEIGHT high."""
    doc = ezdxf.new()
    doc.styles.new("Hostile", dxfattribs={"font": font})
    for text, x, y in texts:
        doc.modelspace().add_text(text, dxfattribs={"style": "Hostile", "height": HEIGHT, "color": 1,
                                                    "insert": (x, y)})
    doc.saveas(str(path))
    return path


def start_limited(orlix):
    """Starts the program with its address space limited, echoing its
    command window on its output (a start-up script that only says so)."""
    script = orlix.work / "ready.scr"
    script.write_text('(prin1 "READY")\n')
    process = orlix.start("-b", script, wait_for_window=False)
    resource.prlimit(process.pid, resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
    orlix.main_window = orlix.wait_window(r"Orlix", timeout=START_TIMEOUT)
    orlix.wait_for(lambda: '"READY"' in orlix.output(), "the start-up script")
    orlix.wait_idle()
    return process


def resident_peak(process):
    """The program's resident memory at its highest, in KB."""
    with open("/proc/%d/status" % process.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for the program")


def boxed(mask, at, what):
    """The text's first character, at the origin, is the box round its
    lines: the box's left corners inked, where its circles never come, and
    nothing left of the box. (The characters after it stand where the pen
    stopped, within the box.)"""
    left, bottom, top = BOX[0], BOX[1], BOX[3]

    def inked(x, y, reach=2):
        column, row = int(round(at.x(x) - mask.offset[0])), int(round(at.y(y) - mask.offset[1]))
        return mask.pixels[max(0, row - reach):row + reach + 1, max(0, column - reach):column + reach + 1].any()

    assert inked(left, bottom) and inked(left, top), "%s: its box's corners are not inked" % what
    assert inked(left, 0), "%s: its box's side is not inked" % what
    assert not inked(left - 2, 0, 1), "%s: ink left of its box" % what


class Mask:
    def __init__(self, shot, box):
        self.pixels = screen_mask(shot, box)
        self.offset = box[:2]


def open_and_judge_boxes(orlix, path, window, what):
    """Starts the program limited, opens the drawing zoomed to the window
    and checks that the text at the origin is drawn as boxes; returns the
    program, the screenshot and its scale."""
    process = start_limited(orlix)
    shot, at = open_zoomed(orlix, path, window, path.stem + ".png", started=True)
    assert orlix.running(), "the program ended:\n" + orlix.output()[-3000:]
    boxed(Mask(shot, (int(at.x(-5)), int(at.y(10)), int(at.x(65)), int(at.y(-10)) + 1)), at, what)
    return process, shot, at


def judge_session(orlix, process, font_name):
    out = orlix.output()
    assert orlix.running(), "the program ended:\n" + out[-3000:]
    told = [line for line in out.splitlines() if font_name in line and "boxes" in line]
    assert len(told) == 1, "what was said of %s: %s\n%s" % (font_name, told, out[-3000:])
    peak = resident_peak(process)
    assert peak < RESIDENT_BOUND, "the program took %d MB" % (peak // 1024)
    # It takes the next command.
    orlix.command('(prin1 (strcat "NEXT" "-COMMAND"))')
    orlix.wait_for(lambda: '"NEXT-COMMAND"' in orlix.output(), "the next command's answer")


def test_a_text_of_a_thousand_characters_of_200000_lines_each_is_drawn_as_boxes(orlix):
    font = shape_font(orlix.work / "calls.shx",
                      {ord("B"): CIRCLE, ord("C"): CIRCLES, ord("A"): CALLS, ord("L"): ELL}, "calls")
    path = drawing(orlix.work / "calls.dxf", "calls.shx", [("A" * 1000, 0, 0), ("LL", 0, -30)])
    assert font.stat().st_size < 2048
    process, shot, at = open_and_judge_boxes(orlix, path, ((-10, -45), (70, 20)), "the long text")
    # The font's plain characters keep their strokes: L's upright and foot
    # inked, no box round them.
    ell = Mask(shot, (int(at.x(-3)), int(at.y(-17)), int(at.x(25)), int(at.y(-33)) + 1))
    rows, columns = ell.pixels.nonzero()
    assert len(rows), "the plain text is not drawn"
    assert abs((columns.max() - columns.min()) / at.per_unit - 20) < 2, "the plain text is not its strokes"
    judge_session(orlix, process, "calls.shx")


def test_a_font_all_of_whose_characters_are_such_opens_and_draws_boxes(orlix):
    shapes = {number: CALLS for number in range(33, 256)}
    shapes.update({ord("B"): CIRCLE, ord("C"): CIRCLES})
    shape_font(orlix.work / "every.shx", shapes, "every")
    path = drawing(orlix.work / "every.dxf", "every.shx", [("HELLO", 0, 0)])
    process, _, _ = open_and_judge_boxes(orlix, path, ((-10, -20), (70, 20)), "HELLO")
    judge_session(orlix, process, "every.shx")


def endless_font(path):
    """65 535 shapes of one byte each whose names never end, and after them
    the rest of 31.8 MB without a zero byte."""
    count = 65535
    head = b"TESTFONT shapes 1.0\r\n\x1a" + struct.pack("<3H", 1, count, count)
    head += b"".join(struct.pack("<2H", number, 1) for number in range(1, count + 1))
    path.write_bytes(head + b"\x11" * (31800000 - len(head)))
    return path


def test_fonts_of_65535_shapes_whose_names_never_end_are_read_in_bounded_time(orlix):
    """Each shape's name was looked for to the end of the file, some 2 TB
    read for one such font: a batch run that opened a drawing naming two of
    them took minutes. It now ends well in time; the fonts are no fonts it
    can draw, so their texts show in the program's own face."""
    texts = []
    doc = ezdxf.new()
    for k in (1, 2):
        endless_font(orlix.work / ("endless%d.shx" % k))
        doc.styles.new("Endless%d" % k, dxfattribs={"font": "endless%d.shx" % k})
        doc.modelspace().add_text("ABC%d" % k, dxfattribs={"style": "Endless%d" % k, "height": HEIGHT,
                                                          "insert": (0, -20 * k)})
        texts.append("ABC%d" % k)
    path = orlix.work / "endless.dxf"
    doc.saveas(str(path))
    saved = orlix.work / "after.dxf"
    script = orlix.work / "endless.scr"
    script.write_text("UCSICON 0\nZOOM W -10,-50 40,0\nREGEN\n_SAVEAS\n%s\n_EXIT\n" % saved)
    result = orlix.run_batch("-b", script, path, timeout=ENDLESS_BOUND)
    assert result.returncode == 0, result.stdout.decode("utf-8", "replace")[-3000:]
    assert sorted(e.dxf.text for e in ezdxf.readfile(saved).modelspace().query("TEXT")) == texts
