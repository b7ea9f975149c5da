"""Add-on modules change table records, walk and edit dictionaries, measure
curves, pick an entity from the script's next line (a pick of nothing
answers an error and PICKAUTO has its value back), move a selection set,
fit polylines (a light-weight one keeping its handle and its group) and
define LISP functions under two names. A record modified
from a list that names it anywhere keeps what the list does not give, and a
list the drawing cannot read changes nothing; a dictionary refuses a name
another entry bears; a curve query on a text is refused; a fit with a
tension above 1 leaves the polyline as it was and U takes a fit back.
Judged by what the script printed and the saved drawings, read with ezdxf."""

import math
import re

import ezdxf

from test_addon import run_module_script
from test_addon_more import shows

def run_curves(orlix, drawing, lines):
    return run_module_script(orlix, "orlix_curves_addon", lines, drawing)


def numbers(out, tag):
    """The numbers of the list printed as ("TAG" (...))."""
    found = re.search(r'\("%s" \(([^()]*)\)\)' % re.escape(tag), out)
    assert found, "%s not in:\n%s" % (tag, out[-3000:])
    return [float(n) for n in found.group(1).split()]


def test_a_layer_modified_from_a_list_keeps_what_the_list_does_not_give(orlix):
    doc = ezdxf.new("R2010")
    doc.linetypes.add("TRIPLE", pattern=[1.5, 0.5, -0.5, 0.5], description="three dashes")
    doc.layers.add("A", color=3, linetype="TRIPLE")
    doc.layers.add("B", color=4)
    drawing = orlix.work / "layers.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "modified.dxf"
    out = run_curves(orlix, drawing, [
        '(prin1 (list "MOD" (zebcrv-tblmod "a" 5)))',
        '(prin1 (list "BAD" (zebcrv-tblmod-bad "B")))',
        '(prin1 (list "NONE" (zebcrv-tblmod "NOSUCH" 5)))',
        "_SAVEAS %s" % saved,
    ])
    shows(out, '("MOD" (5100 0))', '("BAD" (-5001))', '("NONE" (-5001 0))')
    layers = ezdxf.readfile(saved).layers
    assert layers.get("A").dxf.color == 5
    assert layers.get("A").dxf.linetype.upper() == "TRIPLE"
    assert layers.get("B").dxf.color == 4


def test_a_dictionary_walks_in_name_order_and_refuses_a_name_another_entry_bears(orlix):
    doc = ezdxf.new("R2010")
    entries = doc.rootdict.add_new_dict("ZEB_DICT")
    for key, text in (("C", "third"), ("A", "first"), ("B", "second")):
        record = entries.add_xrecord(key)
        record.reset([(1, text)])
    drawing = orlix.work / "dictionary.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "edited.dxf"
    out = run_curves(orlix, drawing, ['(prin1 (list "DICT" (zebcrv-dict)))', "_SAVEAS %s" % saved])
    shows(out, '("DICT" ("first" "second" "third" -5001 5100 5100 0))')
    kept = ezdxf.readfile(saved).rootdict.get("ZEB_DICT")
    assert sorted(kept.keys()) == ["A", "D"], sorted(kept.keys())


def test_curve_answers_agree_with_the_geometry_and_a_text_is_refused(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    handles = {
        "line": space.add_line((0, 0), (3, 4)).dxf.handle,
        "arc": space.add_arc((0, 0), 2, 0, 90).dxf.handle,
        "circle": space.add_circle((10, 0), 1).dxf.handle,
        "ellipse": space.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5).dxf.handle,
        "polyline": space.add_lwpolyline([(0, 0), (2, 0), (2, 2)]).dxf.handle,
        "spline": space.add_spline(fit_points=[(0, 0), (5, 5), (10, 0)]).dxf.handle,
        "text": space.add_text("no curve").dxf.handle,
    }
    drawing = orlix.work / "curves.dxf"
    doc.saveas(drawing)
    out = run_curves(orlix, drawing, [
        '(prin1 (list "%s" (zebcrv-curve "%s")))' % (kind.upper(), handle) for kind, handle in handles.items()])

    def near(values, expected):
        assert len(values) == len(expected), (values, expected)
        for got, want in zip(values, expected):
            if want is not None:
                assert math.isclose(got, want, abs_tol=1e-4), (values, expected)

    # start x y, end x y, length, closest point to (100 0 0), closed
    near(numbers(out, "LINE"), [0, 0, 3, 4, 5, 3, 4, 0])
    near(numbers(out, "ARC"), [2, 0, 0, 2, math.pi, 2, 0, 0])
    near(numbers(out, "CIRCLE"), [11, 0, 11, 0, 2 * math.pi, 11, 0, 1])
    ellipse = numbers(out, "ELLIPSE")
    near(ellipse, [4, 0, 4, 0, None, 4, 0, 1])
    assert 19.0 < ellipse[4] < 19.5, ellipse  # circumference of the 4 by 2 ellipse
    near(numbers(out, "POLYLINE"), [0, 0, 2, 2, 4, 2, None, 0])
    spline = numbers(out, "SPLINE")
    near(spline, [0, 0, 10, 0, None, 10, 0, 0])
    assert spline[4] > math.hypot(5, 5) * 2 - 1e-6, spline
    shows(out, '("TEXT" (-5001 2))')


def test_an_entity_is_picked_from_the_scripts_next_line(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    circle = space.add_circle((10, 0), 2).dxf.handle
    space.add_line((0, 20), (5, 20))
    drawing = orlix.work / "pick.dxf"
    doc.saveas(drawing)
    out = run_curves(orlix, drawing, [
        '(prin1 (list "PICK" (zebcrv-pick)))', "12,0",
        '(prin1 (list "MISS" (zebcrv-pick)))', "50,50",
        '(prin1 (list "AFTER" (getvar "PICKAUTO")))',
        '(prin1 (list "DEFAULT" (zebcrv-pick "default")))', "8,0",
    ])
    shows(out, "Pick a circle: ", '("PICK" (5100 "%s" 12.0 0.0))' % circle, '("MISS" (-5001))',
          "Specify entity: 8,0", '("DEFAULT" (5100 "%s" 8.0 0.0))' % circle)
    assert re.search(r'\("AFTER" [1-9]', out), out[-3000:]


def test_circles_move_through_a_set_and_every_member_is_described(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    circles = [space.add_circle((x, 0), 1).dxf.handle for x in (0, 5)]
    line = space.add_line((0, 0), (1, 1)).dxf.handle
    drawing = orlix.work / "move.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "moved.dxf"
    out = run_curves(orlix, drawing, ['(prin1 (list "XFORM" (zebcrv-xform 10)))', "_SAVEAS %s" % saved])
    shows(out, '("XFORM" (5100 2 2))')
    moved = ezdxf.readfile(saved).modelspace()
    for handle in circles:
        assert math.isclose(moved.entitydb[handle].dxf.center.y, 10), handle
    assert math.isclose(moved.entitydb[line].dxf.end.y, 1)


def polyline_fixture(orlix):
    doc = ezdxf.new("R2010")
    polyline = doc.modelspace().add_polyline2d([(0, 0), (5, 5), (10, 0)])
    drawing = orlix.work / "polyline.dxf"
    doc.saveas(drawing)
    return drawing, polyline.dxf.handle


def fit_and_undo(orlix, drawing, handle):
    """Fits the polyline with tension 0.5, saves, undoes and saves again:
    the two saved drawings."""
    fitted = orlix.work / "fitted.dxf"
    undone = orlix.work / "undone.dxf"
    out = run_curves(orlix, drawing, [
        '(prin1 (list "FIT" (zebcrv-fit "%s" 0.5)))' % handle,
        "_SAVEAS %s" % fitted,
        "_U",
        "_SAVEAS %s" % undone,
    ])
    shows(out, '("FIT" (5100))')
    return fitted, undone


def vertices(path, handle):
    """(x, y, is-frame) of each vertex of the saved polyline."""
    polyline = ezdxf.readfile(path).entitydb[handle]
    return [(v.dxf.location.x, v.dxf.location.y, bool(v.dxf.flags & 16)) for v in polyline.vertices]


def test_a_polyline_fit_keeps_its_vertices_as_the_frame_and_u_takes_it_back(orlix):
    drawing, handle = polyline_fixture(orlix)
    fitted, undone = fit_and_undo(orlix, drawing, handle)
    points = vertices(fitted, handle)
    frame = [(x, y) for x, y, is_frame in points if is_frame]
    fit = [(x, y) for x, y, is_frame in points if not is_frame]
    assert frame == [(0, 0), (5, 5), (10, 0)], points
    # A and C each twice: the frame's ends, and the curve's own first and last points.
    assert fit[:2] == [(0, 0), (0, 0)] and fit[-2:] == [(10, 0), (10, 0)], fit
    assert len(fit) > 10 and any(math.isclose(y, 5, abs_tol=0.2) for _, y in fit), fit
    assert ezdxf.readfile(fitted).entitydb[handle].dxf.flags & 2, "marked as a fitted curve"
    assert vertices(undone, handle) == [(0, 0, False), (5, 5, False), (10, 0, False)]


def test_a_fit_with_a_tension_above_one_is_refused_and_changes_nothing(orlix):
    drawing, handle = polyline_fixture(orlix)
    saved = orlix.work / "refused.dxf"
    out = run_curves(orlix, drawing, [
        '(prin1 (list "FIT" (zebcrv-fit "%s" 1.5)))' % handle, "_SAVEAS %s" % saved])
    shows(out, '("FIT" (-5001))')
    assert vertices(saved, handle) == [(0, 0, False), (5, 5, False), (10, 0, False)]


def test_a_function_answers_to_two_names_and_a_module_loads_a_lisp_file(orlix):
    lisp = orlix.work / "extra.lsp"
    lisp.write_text('(defun zeb-extra () (list "EXTRA" 42))\n')
    out = run_curves(orlix, None, [
        '(prin1 (list "TWO" (zebcrv-two)))',
        '(prin1 (list "CALLS" (zebcrv-global) (zebcrv-local) (zebcrv-bare)))',
        '(prin1 (list "ENGINE" (zebcrv-engine)))',
        '(prin1 (list "LOAD" (zebcrv-load "%s")))' % lisp,
        "(prin1 (zeb-extra))",
    ])
    shows(out, '("TWO" (5100 5100))', '("CALLS" 77 77 0)', '("LOAD" (5100))', '("EXTRA" 42)')
    engine = re.search(r'\("ENGINE" \(([^()]*)\)\)', out)
    assert engine, out[-3000:]
    for name in ("ZEBCRV-GLOBAL", "ZEBCRV-LOCAL", "ZEBCRV-BARE", "ZEBCRV-PICK"):
        assert '"%s"' % name in engine.group(1), engine.group(1)


def test_a_fitted_light_weight_polyline_keeps_its_handle_and_its_group_and_u_takes_it_back(orlix):
    doc = ezdxf.new("R2010")
    doc.layers.add("CURVES")
    light = doc.modelspace().add_lwpolyline([(0, 0), (5, 5), (10, 0)], dxfattribs={"layer": "CURVES"})
    handle = light.dxf.handle
    doc.groups.new("CURVE").extend([light])
    drawing = orlix.work / "light.dxf"
    doc.saveas(drawing)
    undone = orlix.work / "undone.dxf"
    out = run_curves(orlix, drawing, [
        '(prin1 (list "FIT" (zebcrv-fit "%s" 0.5)))' % handle,
        "_QSAVE",
        "_U",
        "_SAVEAS %s" % undone,
    ])
    shows(out, '("FIT" (5100))')
    fitted = ezdxf.readfile(drawing)
    space = fitted.modelspace()
    assert not space.query("LWPOLYLINE"), [e.dxftype() for e in space]
    (polyline,) = space.query("POLYLINE")
    assert polyline.dxf.handle == handle
    assert polyline.dxf.layer == "CURVES"
    assert polyline.dxf.flags & 2, "marked as a fitted curve"
    frame = [(v.dxf.location.x, v.dxf.location.y) for v in polyline.vertices if v.dxf.flags & 16]
    assert frame == [(0, 0), (5, 5), (10, 0)], frame
    fit = [v for v in polyline.vertices if not v.dxf.flags & 16]
    assert len(fit) > 10 and any(math.isclose(v.dxf.location.y, 5, abs_tol=0.2) for v in fit)
    assert [e.dxf.handle for e in fitted.groups.get("CURVE")] == [handle]
    back = ezdxf.readfile(undone)
    assert [e.dxf.handle for e in back.modelspace().query("LWPOLYLINE")] == [handle]
    assert not back.modelspace().query("POLYLINE")
    assert [e.dxf.handle for e in back.groups.get("CURVE")] == [handle]


def test_the_innermost_entity_is_picked_inside_a_block_and_a_polyline_answers_its_first_vertex(orlix):
    doc = ezdxf.new("R2010")
    part = doc.blocks.new("PART")
    inner = part.add_line((0, 0), (2, 0)).dxf.handle
    doc.modelspace().add_blockref("PART", (10, 10))
    polyline = doc.modelspace().add_polyline2d([(0, 30), (10, 30), (10, 40)])
    first_vertex = polyline.vertices[0].dxf.handle
    drawing = orlix.work / "nested.dxf"
    doc.saveas(drawing)
    out = run_curves(orlix, drawing, [
        '(prin1 (list "NENTSEL" (zebcrv-nentsel 11 10)))',
        '(prin1 (list "VERTEX" (zebcrv-nentsel 5 30)))',
    ])
    shows(out, '("NENTSEL" (5100 "%s" 1 10.0))' % inner, '("VERTEX" (5100 "%s" 0 0.0))' % first_vertex)
