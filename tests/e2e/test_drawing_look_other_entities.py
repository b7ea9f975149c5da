"""Entities other writers leave are drawn as the DXF reference means their
groups: a paragraph text turned over that gives no direction runs along
the world's x axis (or along the direction its column data gives), the
columns of a set kept as texts of their own stand in their columns,
construction lines and rays cross every view, a mesh shows its faces, a
multileader its leader and text, and arc and jogged radius dimensions
their blocks. Each drawing is written with ezdxf
(tests/look/author_drawings.py), opened in orlix and its screen scored
against ezdxf's picture of the same window as tests/look scores pictures,
or judged by its pixels where ezdxf 0.18 draws the entity otherwise (a
construction line or a ray as a stretch 20 units long); a batch run's
copy keeps every entity as it was read. tests/e2e/test_plot_other_entities.py
plots them."""

# CTest COST 100

import sys
from pathlib import Path

import ezdxf

from test_drawing_look import Scale, box_of, pixels_of
from test_drawing_look_authors import LEAST, look, open_drawing, rest, scored, zoom_window
from test_dxf_roundtrip import BATCH_BOUND, UNATTENDED, script

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "look"))
import author_drawings  # noqa: E402

CONSTRUCTION_WINDOW = ((-15, -15), (115, 75))


# --- paragraph texts ----------------------------------------------------------


def test_a_paragraph_text_turned_over_without_a_direction_runs_along_x_from_its_point(orlix):
    """Its normal points down and it gives no direction (11) nor rotation
    (50): it runs along the world's x axis to the right of its point (where
    the green and yellow lines start), its lines stacked from its "up", the
    normal across the direction: -Y, so seen from above the letters stand
    on their heads above the green line."""
    window = ((30, 20), (130, 80))
    value, at, shot, background = look(orlix, "author_mtext_turned_over", window)
    red = pixels_of(shot, at.box(*window[0], *window[1]), "red")
    assert red, "the text is not drawn"
    left, top, right, bottom = box_of(red)
    assert left >= at.x(50) - 2, "the text runs left of its point (its ink starts at x=%.1f)" % (
        (left - at.x(0)) / at.per_unit)
    assert right > at.x(80), "the text does not run along +X from its point"
    assert bottom <= at.y(40) + 2, "the text hangs below its point, as a text whose up is +Y would"
    assert value >= LEAST, "the text turned over scores %.3f against ezdxf's picture" % value


def test_a_paragraph_text_takes_its_direction_from_its_column_data(orlix):
    """A text in two columns as R2018 keeps it, whose direction (straight
    up) the section after its own gives, and its own none: it runs up."""
    value, at, shot, background = look(orlix, "author_mtext_embedded_direction")
    blue = pixels_of(shot, at.box(30, -20, 110, 90), "blue")
    assert blue, "the text is not drawn"
    left, top, right, bottom = box_of(blue)
    assert bottom - top > 2 * (right - left), \
        "the text does not run up (its ink is %d wide, %d high)" % (right - left, bottom - top)
    assert value >= LEAST, "the text in columns scores %.3f against ezdxf's picture" % value


def test_the_columns_of_a_set_kept_as_texts_of_their_own_stand_in_their_columns(orlix):
    """Three static columns 20 wide and 2 apart from x = 0; the second and
    third are texts of their own whose width (41) is the whole set's (64):
    each is laid out at the column's width, in its column, and nothing
    runs out of the set."""
    window = ((-10, 10), (110, 60))
    value, at, shot, background = look(orlix, "author_mtext_linked_columns", window)
    assert pixels_of(shot, at.box(23, 40, 41, 50), "red"), "the second column is not drawn in its place"
    assert pixels_of(shot, at.box(45, 40, 63, 50), "red"), "the third column is not drawn in its place"
    assert not pixels_of(shot, at.box(66, 10, 110, 60), "red"), "a column's text runs out of the set"
    # Each column wraps: its text runs down several lines in its column.
    second = box_of(pixels_of(shot, at.box(21, 10, 43, 55), "red"))
    assert second[3] - second[1] > 3 * 2.5 * at.per_unit, "the second column is not wrapped to its width"
    assert value >= LEAST, "the columns score %.3f against ezdxf's picture" % value


# --- construction lines and rays ----------------------------------------------


def on_border(shot, rect, name, inset=2):
    """Pixels of the named colour within a few pixels of the view's edges,
    by edge."""
    left, top, right, bottom = rect
    return {
        "left": pixels_of(shot, (left, top, left + inset, bottom), name),
        "right": pixels_of(shot, (right - inset, top, right, bottom), name),
        "top": pixels_of(shot, (left, top, right, top + inset), name),
        "bottom": pixels_of(shot, (left, bottom - inset, right, bottom), name),
    }


def zoom_and_look(orlix, line):
    rect, background = orlix.view()
    before = rest(orlix)
    orlix.command(line)
    orlix.wait_change(before, rect)
    return rect, rest(orlix)


def test_construction_lines_and_rays_cross_the_view_at_every_zoom_and_pan(orlix):
    """The construction line (red, through (20, 10) at 45 degrees) runs out
    of the view at both ends, the ray (green, up from (80, 10)) out of its
    top and not below its base, zoomed in, out and panned far along the
    line; ZOOM E takes in the rectangle, not the lines without end."""
    path = open_drawing(orlix, "author_construction_lines")
    rect, background, shot = zoom_window(orlix, CONSTRUCTION_WINDOW)
    # Against ezdxf's picture with its lines drawn across the window (it
    # draws them 20 units long: see score_look.lines_without_end).
    value = scored(orlix, path, CONSTRUCTION_WINDOW, rect, background, shot)
    orlix.save_screenshot("window.png")
    at = Scale(rect, CONSTRUCTION_WINDOW)
    red = on_border(shot, rect, "red")
    assert red["bottom"] or red["left"], "the construction line does not run out of the view's lower left"
    assert red["top"] or red["right"], "the construction line does not run out of the view's upper right"
    green = on_border(shot, rect, "green")
    assert green["top"], "the ray does not run out of the view's top"
    assert abs((green["top"][0][0] - at.x(80))) <= 2, "the ray does not run straight up from its base"
    assert not pixels_of(shot, (rect[0], int(at.y(10)) + 3, rect[2], rect[3]), "green"), \
        "the ray runs below its base"
    assert value >= LEAST, "the construction lines score %.3f against ezdxf's picture drawn across" % value

    for line in ("ZOOM 0.01X", "ZOOM C 5020,5010 80"):
        rect, shot = zoom_and_look(orlix, line)
        orlix.save_screenshot("after %s.png" % line.split()[1])
        red = on_border(shot, rect, "red")
        assert sum(1 for edge in red.values() if edge) >= 2, "after %s the construction line does not cross the view" % line

    rect, shot = zoom_and_look(orlix, "ZOOM E")
    orlix.save_screenshot("extents.png")
    blue = pixels_of(shot, rect, "blue", step=2)
    left, top, right, bottom = box_of(blue)
    assert right - left > 0.8 * (rect[2] - rect[0]) or bottom - top > 0.8 * (rect[3] - rect[1]), \
        "ZOOM E does not fit the rectangle (the lines without end count in its extents)"


def lines_of(path):
    return [((e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y))
            for e in ezdxf.readfile(str(path)).modelspace().query("LINE")]


def test_construction_lines_and_rays_are_picked_and_snapped_like_lines(orlix):
    """A line drawn from where the construction line and the ray cross
    (object snap to intersections, a click near it) starts there; a click
    on the construction line far from its base picks it for ERASE."""
    open_drawing(orlix, "author_construction_lines")
    rect, background, shot = zoom_window(orlix, CONSTRUCTION_WINDOW)
    at = Scale(rect, CONSTRUCTION_WINDOW)
    orlix.command("osmode")
    orlix.command("32")
    orlix.command("line")
    orlix.click(int(at.x(80.8)), int(at.y(70.6)))
    orlix.command("0,0")
    orlix.key("Return")
    orlix.wait_idle()
    drawn = lines_of(orlix.save_as("snapped.dxf"))
    assert len(drawn) == 1, drawn
    (x, y), end = drawn[0]
    assert abs(x - 80) < 1e-6 and abs(y - 70) < 1e-6, "the line starts at (%g, %g), not where they cross" % (x, y)

    orlix.command("osmode")
    orlix.command("0")
    orlix.command("erase")
    # On the construction line at (0, -10), 28 units from its base; a
    # second click at the same point ends the box the first one starts
    # where it finds nothing.
    spot = (int(round(at.x(0))), int(round(at.y(-10))))
    orlix.click(*spot)
    orlix.wait_idle()
    orlix.click(*spot)
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    saved = ezdxf.readfile(str(orlix.save_as("picked.dxf"))).modelspace()
    assert not saved.query("XLINE"), "the construction line picked far from its base is not erased"
    assert len(saved.query("RAY")) == 1 and len(saved.query("LWPOLYLINE")) == 1 and len(saved.query("LINE")) == 1


# --- meshes, multileaders and dimensions kept as proxies -----------------------


def test_a_mesh_and_a_multileader_are_drawn(orlix):
    value, at, shot, background = look(orlix, "author_mesh_and_multileader")
    # The mesh's middle edge, shared by its two quads.
    assert pixels_of(shot, at.box(39, 5, 41, 25), "blue"), "the mesh's faces are not drawn"
    # The leader's arrow at (110, 10), and its text past the landing.
    assert pixels_of(shot, at.box(108, 8, 114, 20), "red"), "the multileader's arrow is not drawn"
    assert pixels_of(shot, at.box(130, 34, 165, 41), "red"), "the multileader's text is not drawn"
    # The other's leader, a spline from its arrow at (100, -30) up to its
    # block.
    assert pixels_of(shot, at.box(99, -31, 125, -12), "green"), "the multileader's spline leader is not drawn"
    assert value >= LEAST, "the mesh and the multileader score %.3f against ezdxf's picture" % value


def test_arc_length_and_jogged_radius_dimensions_are_drawn_by_their_blocks(orlix):
    value, at, shot, background = look(orlix, "author_arc_and_radius_dimensions")
    # The arc length dimension's arc, 45 from the arc's centre at (50, 50).
    assert pixels_of(shot, at.box(45, 93, 55, 97), "red"), "the arc length dimension is not drawn"
    # The jogged radius dimensions' lines inside the circle round (150, 50).
    assert pixels_of(shot, at.box(155, 55, 185, 70), "green"), "the first jogged radius dimension is not drawn"
    assert pixels_of(shot, at.box(115, 30, 145, 45), "blue"), "the second jogged radius dimension is not drawn"
    assert value >= LEAST, "the dimensions score %.3f against ezdxf's picture" % value


# --- the saved copy -----------------------------------------------------------


def described(doc):
    """What each model space entity of the kinds drawn here holds, as ezdxf
    reads it."""
    found = []
    for entity in doc.modelspace():
        kind = entity.dxftype()
        if kind == "MESH":
            found.append((kind, [tuple(v) for v in entity.vertices], [tuple(f) for f in entity.faces]))
        elif kind == "MULTILEADER":
            context = entity.context
            found.append((kind, context.mtext.default_content if context.mtext else None,
                          [tuple(line.vertices[0]) for leader in context.leaders for line in leader.lines]))
        elif kind in ("ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"):
            block = doc.blocks.get(entity.dxf.geometry)
            found.append((kind, entity.dxf.geometry, len(block) if block else None, tuple(entity.dxf.defpoint)))
        elif kind in ("XLINE", "RAY"):
            found.append((kind, tuple(entity.dxf.start), tuple(entity.dxf.unit_vector)))
        elif kind == "MTEXT":
            found.append((kind, entity.text, entity.dxf.width, tuple(entity.dxf.extrusion),
                          entity.dxf.get("text_direction")))
        else:
            found.append((kind,))
    return sorted(found, key=repr)


def test_a_saved_copy_keeps_every_entity_as_it_was_read(orlix):
    names = ["author_mtext_turned_over", "author_mtext_embedded_direction", "author_mtext_linked_columns",
             "author_construction_lines", "author_mesh_and_multileader", "author_arc_and_radius_dimensions"]
    for name in names:
        path = author_drawings.save(name, orlix.work)
        copy = orlix.work / ("copy-" + path.name)
        result = orlix.run_batch("-b", script(orlix, "save-%s.scr" % name, ["_SAVEAS", str(copy), "_EXIT"]), path,
                                 timeout=BATCH_BOUND, env=UNATTENDED)
        out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
        assert result.returncode == 0, out
        saved = ezdxf.readfile(str(copy))
        assert described(saved) == described(ezdxf.readfile(str(path))), name
        assert not saved.audit().has_errors, name
