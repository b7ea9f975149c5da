"""Drawing files attached as references: a drawing that ezdxf writes with a
block flagged as a reference shows the referenced file's model space
wherever the block is placed (moved, scaled, turned), references nested in
that file too, overlays nested there not; the file is found beside the
drawing when its path is relative. Saving keeps the block and its reference
and writes none of the file's objects. References that lead back round
still let the drawing open, and say so; a file that is not there is named
and the drawing opens without it. XATTACH shows what it attaches at once;
Escape held while it reads the files stops the read with a word, and the
next XATTACH of the file reads it."""

import ezdxf

from orlix_e2e import start_served
from test_drawing_look import Scale, box_of, pixels_of, settle
from test_shipped_commands import write_script

WINDOW = ((0, -10), (60, 30))


def reference(doc, name, path, overlay=False):
    return doc.blocks.new(name, dxfattribs={"flags": 12 if overlay else 4, "xref_path": path})


def opened_at_window(orlix, path):
    """Starts orlix on the drawing and zooms to WINDOW; the view's rectangle
    and its scale."""
    orlix.start(path)
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    before = settle(orlix, rect)
    orlix.command("ZOOM W %g,%g %g,%g" % (*WINDOW[0], *WINDOW[1]))
    orlix.wait_change(before, rect)
    return rect, Scale(rect, WINDOW)


def inked(rect, colour, box):
    """Whether a shot's pixels of that colour fill just that screen box."""
    def seen(shot):
        found = pixels_of(shot, rect, colour)
        return bool(found) and all(abs(a - b) <= 3 for a, b in zip(box_of(found), box))
    return seen


def saved_copy(orlix, name="saved.dxf"):
    """Saves the drawing under that name in the work folder; ezdxf's reading."""
    saved = orlix.work / name
    orlix.command("FILEDIA 0")
    orlix.command("_SAVEAS")
    orlix.command(str(saved))
    orlix.wait_file(saved)
    return ezdxf.readfile(str(saved))


def site_files(work):
    """site.dxf: a red circle and a wall on its own green layer, with
    detail.dxf (a cyan circle) attached inside it and note.dxf (a yellow
    line) attached as an overlay."""
    detail = ezdxf.new("R2010")
    detail.modelspace().add_circle((0, 0), 1, dxfattribs={"color": 4})
    detail.saveas(str(work / "detail.dxf"))
    note = ezdxf.new("R2010")
    note.modelspace().add_line((0, 0), (8, 0), dxfattribs={"color": 2})
    note.saveas(str(work / "note.dxf"))
    site = ezdxf.new("R2010")
    site.layers.add("WALLS", color=3)
    space = site.modelspace()
    space.add_circle((5, 5), 3, dxfattribs={"color": 1})
    space.add_line((0, 0), (10, 0), dxfattribs={"layer": "WALLS"})
    reference(site, "detail", "detail.dxf")
    space.add_blockref("detail", (9, 9))
    reference(site, "note", "note.dxf", overlay=True)
    space.add_blockref("note", (0, 1))
    site.saveas(str(work / "site.dxf"))


def test_an_attached_drawing_shows_where_placed_and_is_not_saved_into_the_drawing(orlix):
    site_files(orlix.work)
    host = ezdxf.new("R2010")
    reference(host, "site", "site.dxf")
    # Twice the size, at 20,0: the circle's centre at 30,10, radius 6.
    host.modelspace().add_blockref("site", (20, 0), dxfattribs={"xscale": 2, "yscale": 2})
    host.modelspace().add_line((0, 0), (5, 0))
    path = orlix.work / "plan.dxf"
    host.saveas(str(path))

    rect, scale = opened_at_window(orlix, path)

    def shows(name, box):
        orlix.wait_shot(inked(rect, name, box), "the attached drawing's %s at %s" % (name, box))
    settle(orlix, rect)
    shows("red", scale.box(24, 4, 36, 16))
    # The wall in its own file's layer colour; the nested file's circle at
    # 2 * (9, 9) + (20, 0), radius 2.
    shows("green", scale.box(20, 0, 40, 0))
    shows("cyan", scale.box(36, 16, 40, 20))
    # The overlay belongs to site.dxf alone.
    assert not pixels_of(orlix.grab(), rect, "yellow")
    orlix.save_screenshot("attached.png")

    doc = saved_copy(orlix)
    assert sorted(e.dxftype() for e in doc.modelspace()) == ["INSERT", "LINE"]
    block = doc.blocks.get("site")
    assert block.block.is_xref and block.block.dxf.xref_path == "site.dxf" and len(block) == 0
    (insert,) = doc.modelspace().query("INSERT")
    assert insert.dxf.name == "site" and insert.dxf.xscale == 2
    # Nothing of the attached files came in: no blocks, layers or circles.
    assert doc.blocks.get("detail") is None and doc.blocks.get("note") is None
    assert "WALLS" not in doc.layers
    assert not [e for b in doc.blocks for e in b if e.dxftype() == "CIRCLE"]
    assert not doc.audit().has_errors
    assert orlix.running()


def test_xattach_shows_the_attached_file_at_once(orlix):
    site_files(orlix.work)
    orlix.start()
    orlix.focus(orlix.main_window)
    rect, _ = orlix.view()
    # An empty drawing: the window changes nothing on the screen yet.
    orlix.command("ZOOM W %g,%g %g,%g" % (*WINDOW[0], *WINDOW[1]))
    scale = Scale(rect, WINDOW)
    orlix.command("FILEDIA 0")
    for line in ("_XATTACH", str(orlix.work / "site.dxf"), "10,0 1 90"):
        orlix.command(line)
    # Turned a quarter about 10,0: the circle's centre at 5,5, radius 3.
    settle(orlix, rect)
    orlix.wait_shot(inked(rect, "red", scale.box(2, 2, 8, 8)), "the attached circle turned about the insertion point")
    assert orlix.running()


def test_escape_held_stops_reading_attached_files_and_the_next_attach_reads_them(orlix):
    site_files(orlix.work)
    # The start script only says it ran: the command line's text is then
    # shown on the program's output too.
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    document = client.get("/Application", "ActiveDocument")
    client.call(document, "SendCommand", "FILEDIA 0 ")
    orlix.wait_idle()
    # The command is sent while the key is down, so that the read meets it
    # whatever the machine's speed.
    orlix.keydown("Escape")
    try:
        orlix.wait_idle()
        # Placed far off the window looked at below.
        client.call(document, "SendCommand", "_XATTACH\n%s\n500,500\n1\n0\n" % (orlix.work / "site.dxf"))
        orlix.wait_for(lambda: "Reading of attached drawings stopped: site" in orlix.output(),
                       "the read of the attached files to stop")
    finally:
        orlix.keyup("Escape")
    orlix.wait_idle()

    # Attached again, the file is read and shows.
    rect, _ = orlix.view()
    orlix.command("ZOOM W %g,%g %g,%g" % (*WINDOW[0], *WINDOW[1]))
    scale = Scale(rect, WINDOW)
    for line in ("_XATTACH", str(orlix.work / "site.dxf"), "10,0 1 90"):
        orlix.command(line)
    settle(orlix, rect)
    orlix.wait_shot(inked(rect, "red", scale.box(2, 2, 8, 8)), "the attached circle turned about the insertion point")
    assert orlix.output().count("Reading of attached drawings stopped") == 1


def test_references_that_lead_back_round_open_and_say_so(orlix):
    work = orlix.work
    # a.dxf attaches b.dxf, which attaches a.dxf; self.dxf attaches itself.
    a, b, own = ezdxf.new("R2010"), ezdxf.new("R2010"), ezdxf.new("R2010")
    reference(a, "b", "b.dxf")
    a.modelspace().add_blockref("b", (0, 0))
    reference(b, "a", "a.dxf")
    b.modelspace().add_blockref("a", (5, 0))
    b.modelspace().add_line((0, 0), (1, 1))
    reference(own, "self", "self.dxf")
    own.modelspace().add_blockref("self", (0, 0))
    own.modelspace().add_circle((0, 0), 2)
    for doc, name in ((a, "a.dxf"), (b, "b.dxf"), (own, "self.dxf")):
        doc.saveas(str(work / name))
    for name, block in (("a.dxf", "a"), ("self.dxf", "self")):
        saved = work / ("saved-" + name)
        script = write_script(orlix, "open.scr", ["_SAVEAS", str(saved), "_EXIT"])
        result = orlix.run_batch("-b", script, work / name, timeout=300)
        out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
        assert result.returncode == 0, out
        assert 'Error: Xref "%s" contains circular reference' % block in out, out
        doc = ezdxf.readfile(str(saved))
        assert [e.dxftype() for e in doc.modelspace()] == (["INSERT"] if block == "a" else ["INSERT", "CIRCLE"])
        assert not doc.audit().has_errors


def test_a_missing_attached_file_is_named_and_the_drawing_opens(orlix):
    host = ezdxf.new("R2010")
    reference(host, "gone", "gone.dxf")
    host.modelspace().add_blockref("gone", (0, 0))
    host.modelspace().add_circle((0, 0), 10)
    path = orlix.work / "host.dxf"
    host.saveas(str(path))
    saved = orlix.work / "saved.dxf"
    script = write_script(orlix, "open.scr", ["_SAVEAS", str(saved), "_EXIT"])
    result = orlix.run_batch("-b", script, path, timeout=300)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert "File not found - gone.dxf" in out, out
    doc = ezdxf.readfile(str(saved))
    assert sorted(e.dxftype() for e in doc.modelspace()) == ["CIRCLE", "INSERT"]
    assert doc.blocks.get("gone").block.dxf.xref_path == "gone.dxf"


def test_dgn_underlays_are_kept_and_their_frames_follow_dgnframe(orlix):
    doc = ezdxf.new("R2010")
    doc.header["$DGNFRAME"] = 2
    definition = doc.add_underlay_def("plan.dgn", fmt="dgn", name="default")
    # Twice the size at 10,10: the boundary's corners at 10,10 and 30,20.
    clipped = doc.modelspace().add_underlay(definition, insert=(10, 10, 0), scale=(2, 2, 2),
                                            dxfattribs={"color": 1})
    clipped.set_boundary_path([(0, 0), (10, 5)])
    doc.modelspace().add_underlay(definition, insert=(40, 0, 0), dxfattribs={"color": 1})
    path = orlix.work / "underlays.dxf"
    doc.saveas(str(path))

    rect, scale = opened_at_window(orlix, path)
    framed = inked(rect, "red", scale.box(10, 10, 30, 20))
    # 2 shows the frame on screen, 0 hides it, 1 shows it again.
    settle(orlix, rect)
    orlix.wait_shot(framed, "the frame along the clip boundary with DGNFRAME 2")
    for mode, shown in ((0, False), (1, True)):
        orlix.command("DGNFRAME")
        orlix.command(str(mode))
        settle(orlix, rect)
        orlix.wait_shot(framed if shown else (lambda shot: not pixels_of(shot, rect, "red")),
                        "the frame %s with DGNFRAME %d" % ("shown" if shown else "hidden", mode))

    doc = saved_copy(orlix)
    assert doc.header["$DGNFRAME"] == 1
    kept = doc.modelspace().query("DGNUNDERLAY")
    assert len(kept) == 2
    assert kept[0].clipping and [tuple(p)[:2] for p in kept[0].boundary_path] == [(0, 0), (10, 5)]
    assert doc.entitydb.get(kept[0].dxf.underlay_def_handle).dxf.filename == "plan.dgn"
    assert not doc.audit().has_errors
