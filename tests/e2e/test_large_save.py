"""Saving a large drawing: its entities are written on every core the
program may use, to the very file the program writes when held to one core;
another reader finds every entity as it was; and a drawing saved over itself
is replaced only once the new file is whole, so that nobody ever finds half
a drawing under its name."""

import atexit
import hashlib
import os
import shutil
import threading
from pathlib import Path

import ezdxf

from orlix_e2e import wait_until

# Entities enough that the save cuts them into many pieces for its threads.
ENTITIES = 24000
BATCH_BOUND = 180
UNATTENDED = {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"}


# The drawings ezdxf wrote for this run of scenarios, by their number of
# entities: the next scenario that asks for the same gets a copy, as ezdxf
# takes seconds of processor for each ten thousand entities.
_made = {}


def make_large(path, count=ENTITIES):
    """A drawing ezdxf writes: lines on layers, circles, arcs, closed
    polylines, texts with non-ASCII letters, old-style polylines with
    vertices, block references with attributes, and some entities in paper
    space among them."""
    made = _made.get(count)
    if made is None or not made.is_file():
        made = _made[count] = Path(os.environ["ORLIX_E2E_OUT"]) / ("large-%d-%d.dxf" % (count, os.getpid()))
        atexit.register(made.unlink, missing_ok=True)
        write_large(made, count)
    shutil.copyfile(made, path)


def write_large(path, count):
    doc = ezdxf.new("R2013", setup=True)
    for n in range(5):
        doc.layers.add("LAYER%d" % n, color=n + 1)
    block = doc.blocks.new("TAG")
    block.add_circle((0, 0), 0.2)
    block.add_attdef("ID", (0, 0.3), dxfattribs={"height": 0.1})
    msp = doc.modelspace()
    psp = doc.layout("Layout1")
    for i in range(count):
        x, y = (i % 200) * 3.0, (i // 200) * 3.0
        kind = i % 7
        if kind == 0:
            msp.add_line((x, y), (x + 1.5, y + 0.7), dxfattribs={"layer": "LAYER%d" % (i % 5)})
        elif kind == 1:
            msp.add_circle((x, y), 0.4 + (i % 9) * 0.05)
        elif kind == 2:
            msp.add_arc((x, y), 1.0, 10 + i % 90, 200)
        elif kind == 3:
            msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1)], close=True)
        elif kind == 4:
            msp.add_text("Raum %d Größe Ø" % i, dxfattribs={"insert": (x, y), "height": 0.3})
        elif kind == 5:
            msp.add_polyline2d([(x, y), (x + 1, y + 1), (x + 2, y)])
        else:
            msp.add_blockref("TAG", (x, y)).add_auto_attribs({"ID": "T%d" % i})
        if i % 97 == 0:
            psp.add_line((x / 10, 0), (x / 10, 5))
    doc.saveas(str(path))


# What summary found in the drawings read so far, by their bytes: scenarios
# read the same drawing again under another name (a copy, a save that U
# took back), and ezdxf takes seconds for each ten thousand entities.
_summaries = {}


def summary(path):
    """What another reader finds: per space, each entity's type, layer and
    main points, in the file's order."""
    key = hashlib.sha1(Path(path).read_bytes()).digest()
    if key not in _summaries:
        _summaries[key] = read_summary(path)
    return _summaries[key]


def read_summary(path):
    doc = ezdxf.readfile(str(path))

    def describe(e):
        values = [e.dxftype(), e.dxf.layer]
        for name in ("start", "end", "center", "insert", "radius", "text"):
            if e.dxf.hasattr(name):
                value = e.dxf.get(name)
                values.append(tuple(round(v, 9) for v in value) if hasattr(value, "__iter__")
                              and not isinstance(value, str) else value)
        if e.dxftype() == "LWPOLYLINE":
            values.append([tuple(round(v, 9) for v in p[:2]) for p in e.get_points()])
        if e.dxftype() == "POLYLINE":
            values.append([tuple(round(v, 9) for v in v.dxf.location) for v in e.vertices])
        if e.dxftype() == "INSERT":
            values.append([(a.dxf.tag, a.dxf.text) for a in e.attribs])
        return values

    return ([describe(e) for e in doc.modelspace()], [describe(e) for e in doc.layout("Layout1")])


def after_header(path):
    """The file from its first section after HEADER on: the header holds the
    times of the save, which differ between two saves."""
    data = path.read_bytes()
    end = data.index(b"\nENDSEC\n")
    return data[end:]


def batch_save(orlix, drawing, copy, launcher=()):
    script = orlix.work / ("save-%s.scr" % copy.stem)
    script.write_text("_SAVEAS\n%s\n_EXIT\n" % copy)
    result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=UNATTENDED, launcher=launcher)
    out = (result.stdout + result.stderr).decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert copy.exists(), out
    return out


def saved_on_every_core_and_on_one(orlix, drawing, entities):
    """Opens and saves the drawing in a program that may use every core and
    in one held to one core: the two files are the same, and another reader
    finds every entity of the drawing as it was, in order."""
    everywhere = orlix.work / ("%s-everywhere.dxf" % drawing.stem)
    one_core = orlix.work / ("%s-one-core.dxf" % drawing.stem)
    batch_save(orlix, drawing, everywhere)
    batch_save(orlix, drawing, one_core, launcher=("taskset", "-c", "0"))
    assert after_header(everywhere) == after_header(one_core), \
        "the program on every core wrote another file than the program on one core"
    original = summary(drawing)
    assert len(original[0]) == entities
    assert summary(everywhere) == original


def test_a_large_drawing_saved_on_every_core_is_the_file_written_on_one(orlix):
    drawing = orlix.work / "large.dxf"
    make_large(drawing)
    saved_on_every_core_and_on_one(orlix, drawing, ENTITIES)


def test_a_large_drawing_saved_over_itself_is_never_found_half_written(orlix):
    drawing = orlix.work / "large.dxf"
    make_large(drawing)
    original = orlix.work / "original.dxf"
    shutil.copyfile(drawing, original)
    before = drawing.stat()
    orlix.start(drawing)
    orlix.wait_title(r"large\.dxf")
    orlix.command("line")
    orlix.command("-50,-50")
    orlix.command("-40,-45")
    orlix.command("")
    orlix.wait_idle()

    # Another program looks at the drawing all through the save: it finds
    # the old file or the new one, each whole, never a part of one.
    seen = set()
    stop = threading.Event()

    def watch():
        while not stop.is_set():
            try:
                with open(drawing, "rb") as f:
                    inode = os.fstat(f.fileno()).st_ino
                    f.seek(-4, os.SEEK_END)
                    seen.add((inode, f.read()))
            except OSError as e:
                seen.add((None, str(e).encode()))

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        orlix.command("qsave")
        wait_until(lambda: drawing.stat().st_ino != before.st_ino, "the drawing saved over itself")
        orlix.wait_idle()
    finally:
        stop.set()
        watcher.join()
    assert seen, "the drawing was never looked at"
    assert all(tail == b"EOF\n" for _, tail in seen), \
        "a part of a drawing was found under its name: %s" % sorted(set(t for _, t in seen if t != b"EOF\n"))
    assert {inode for inode, _ in seen} <= {before.st_ino, drawing.stat().st_ino}

    model, paper = summary(drawing)
    original_model, original_paper = summary(original)
    assert paper == original_paper
    assert model[:-1] == original_model and model[-1][0] == "LINE"
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0

