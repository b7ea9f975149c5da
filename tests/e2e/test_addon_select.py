"""Add-on modules select entities through selection sets: a filter of
layer alternatives, an exclusion and a relational test picks exactly the
fixture's circles it should and leaves the module's own filter as it was; a
set held twice survives its first release and its name answers nothing
once it is freed; a filter closing a group it never opened is refused with
its error number; an entity added to a new set is a member until it is
removed. Tables walked record by record give each table's list shape,
layout blocks never among the blocks; a layer that is off shows a negative
colour; reading the tables leaves the drawing unmodified; a duplicate
record is refused with its error number; the current layer cannot be
purged and an unused one can. Circles erased through a set come
back with one U. Judged by what the script printed and the saved drawings."""

import ezdxf

from test_addon import run_module_script
from test_addon_more import shows

def run_select(orlix, drawing, lines):
    return run_module_script(orlix, "orlix_select_addon", lines, drawing)


def fixture(orlix):
    """Circles on layers A, B and C, a small one and a line on A."""
    doc = ezdxf.new("R2010")
    for name in ("A", "B", "C"):
        doc.layers.add(name)
    space = doc.modelspace()
    handles = {
        "big_a": space.add_circle((0, 0), 2, dxfattribs={"layer": "A"}).dxf.handle,
        "on_b": space.add_circle((10, 0), 1, dxfattribs={"layer": "B"}).dxf.handle,
        "on_c": space.add_circle((20, 0), 3, dxfattribs={"layer": "C"}).dxf.handle,
        "small_a": space.add_circle((30, 0), 0.5, dxfattribs={"layer": "A"}).dxf.handle,
        "line_a": space.add_line((0, 5), (10, 5), dxfattribs={"layer": "A"}).dxf.handle,
    }
    path = orlix.work / "circles.dxf"
    doc.saveas(path)
    return path, handles


def test_a_filter_selects_the_circles_on_a_or_b_not_c_of_radius_one_or_more(orlix):
    drawing, handles = fixture(orlix)
    out = run_select(orlix, drawing, ['(prin1 (list "PICK" (zebsel-pick)))'])
    shows(out, '("PICK" (2 "a" "%s" "%s"))' % (handles["big_a"], handles["on_b"]))


def test_a_set_held_twice_survives_one_free_and_its_freed_name_answers_nothing(orlix):
    drawing, _ = fixture(orlix)
    out = run_select(orlix, drawing, ['(prin1 (list "REFS" (zebsel-refs)))'])
    # get, add-ref, free, length (still live), free, free again, length, ERRNO,
    # then name, membership, removal and addition on the freed name.
    shows(out, '("REFS" (5100 5100 5100 5100 5100 -5001 -5001 2 -5001 -5001 -5001 -5001))')


def test_a_filter_closing_a_group_it_never_opened_is_refused(orlix):
    drawing, _ = fixture(orlix)
    out = run_select(orlix, drawing, ['(prin1 (list "STRAY" (zebsel-stray)))'])
    shows(out, '("STRAY" (-5001 38))')


def test_an_entity_added_to_a_new_set_is_a_member_until_removed(orlix):
    drawing, handles = fixture(orlix)
    out = run_select(orlix, drawing, ['(prin1 (list "ADD" (zebsel-add "%s")))' % handles["line_a"]])
    shows(out, '("ADD" (5100 5100 5100 0 -5001))')


def table_fixture(orlix):
    """Layers, one off; a linetype of three dashes; a block; a group."""
    doc = ezdxf.new("R2010")
    doc.layers.add("A")
    doc.layers.add("DARK", color=3).off()
    doc.layers.add("SPARE")
    doc.linetypes.add("TRIPLE", pattern=[1.5, 0.5, -0.5, 0.5], description="three dashes")
    block = doc.blocks.new("PART")
    block.add_circle((0, 0), 1)
    space = doc.modelspace()
    first = space.add_circle((0, 0), 1, dxfattribs={"layer": "A"})
    second = space.add_circle((5, 0), 1, dxfattribs={"layer": "A"})
    doc.groups.new("PAIR").extend([first, second])
    path = orlix.work / "tables.dxf"
    doc.saveas(path)
    return path


def walked(out, table):
    """The texts ZEBSEL-WALK printed for the table, as name -> codes."""
    tag = '("%s" (' % table
    start = out.index(tag) + len(tag)
    end = out.index("))", start)
    texts = out[start:end].strip('"').split('" "')
    return dict(text.split("|", 1) for text in texts)


def test_tables_walk_in_their_list_shapes_without_changing_the_drawing(orlix):
    drawing = table_fixture(orlix)
    tables = ["LAYER", "ltype", "Style", "BLOCK", "DIMSTYLE", "GROUP"]
    out = run_select(orlix, drawing, [
        '(prin1 (list "%s" (zebsel-walk "%s")))' % (table.upper(), table) for table in tables] + [
        '(prin1 (list "DARK" (zebsel-colour "DARK")))',
        '(prin1 (list "DBMOD" (getvar "DBMOD")))',
        '(prin1 (list "DUPLICATE" (zebsel-make "LAYER" "A")))',
        '(setvar "CLAYER" "DARK")',
        '(prin1 (list "PURGE" (zebsel-canpurge "LAYER" "DARK") (zebsel-canpurge "LAYER" "SPARE")'
        ' (zebsel-canpurge "LAYER" "A")))',
    ])
    layers = walked(out, "LAYER")
    assert {"0", "A", "DARK"} <= set(layers), layers
    assert set(layers.values()) == {"0 2 70 62 6"}, layers
    assert walked(out, "LTYPE")["TRIPLE"] == "0 2 70 3 72 73 40 49 49 49"
    assert walked(out, "STYLE")["Standard"] == "0 2 70 40 41 50 71 42 3 4"
    blocks = walked(out, "BLOCK")
    assert blocks.get("PART") == "0 2 70 10 -2", blocks
    assert not [name for name in blocks if name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE")], blocks
    assert walked(out, "DIMSTYLE")["Standard"].startswith("0 2 70 "), out[-3000:]
    assert walked(out, "GROUP")["PAIR"] == "0 2 70 3 71 300 340 340"
    shows(out, '("DARK" -3)', '("DBMOD" 0)', '("DUPLICATE" (-5001 77))', '("PURGE" (5100) (5000) (5100))')


def test_circles_erased_through_a_set_come_back_with_one_u(orlix):
    drawing, handles = fixture(orlix)
    erased = orlix.work / "erased.dxf"
    undone = orlix.work / "undone.dxf"
    out = run_select(orlix, drawing, [
        '(prin1 (list "ERASE" (zebsel-erase)))',
        "_SAVEAS %s" % erased,
        "_U",
        "_SAVEAS %s" % undone,
    ])
    shows(out, '("ERASE" 1)')
    circles = {h for k, h in handles.items() if k != "line_a"}

    def kinds(path):
        return {e.dxf.handle: e.dxftype() for e in ezdxf.readfile(path).modelspace()}

    left = kinds(erased)
    assert set(left) == {handles["line_a"]}, left
    assert circles <= set(kinds(undone)), kinds(undone)
