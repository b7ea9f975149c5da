"""What the program writes back into a user's files keeps what it does not
know: a workspace written at the end of a session, an action macro's new
file after a rename, and text the user typed inside the program's own
elements. A drawing another program wrote keeps each entity's groups in the
order it was read, repeated groups together and in place."""

from pathlib import Path

import ezdxf
from ezdxf.math import Vec2

from test_batch_help import command_panes, started
from test_keys_menus import close_with_ok, new_command, open_customize
from test_user_files import data_folder, first_start, quit_program
from test_user_files_more import BATCH_BOUND, script


# ---- workspaces ---------------------------------------------------------------------------------


def test_a_workspace_written_at_the_end_keeps_what_the_user_added(orlix):
    """A workspace file the program wrote again (here: the command window
    closed, which the workspace remembers) lost the comments, elements,
    attributes and text the user had put in it. Now they stay where they
    stood, and the change is in the file too."""
    workspace = first_start(orlix) / "Workspace" / "default.xml"
    text = workspace.read_text()
    additions = {
        "<dockable_windows>": '<dockable_windows>\n            <!-- the palettes I use -->\n'
                              '            <my_palette side="left">tools</my_palette>',
        'dockable="1"': 'dockable="1" pinned="mine"',
        '<description description="Menus and tool bars of the classic layout"/>':
            '<description description="Menus and tool bars of the classic layout">'
            'the layout I start from</description>',
        "<groups/>": '<groups/>\n        <poem xml:space="preserve">  two  blanks\n   stay </poem>',
    }
    for old, new in additions.items():
        assert old in text, old
        text = text.replace(old, new, 1)
    workspace.write_text(text)

    started(orlix, orlix.copy_sample())
    orlix.wait_for(lambda: command_panes(orlix), "the command window")
    orlix.key("ctrl+9")
    orlix.wait_window(r"^Close Command Window$")
    orlix.key("Return")
    orlix.wait_no_window(r"^Close Command Window$")
    orlix.wait_for(lambda: command_panes(orlix) is None, "the command window to close")
    quit_program(orlix)

    after = workspace.read_text()
    assert 'object_name="CommandWindow"' in after and 'visible="0"' in after, "the change was not written:\n" + after
    for old, new in additions.items():
        if old != 'dockable="1"':
            assert new in after, (new, after)
    window = after.split('object_name="CommandWindow"', 1)[1].split("/>", 1)[0]
    assert 'pinned="mine"' in window and 'visible="0"' in window, window


# ---- action macros -------------------------------------------------------------------------------


MACRO = ('<?xml version="1.0" encoding="UTF-8"?>\n'
         '<!-- my frame macro -->\n'
         '<macro name="FRAME" author="me">\n'
         '    <action type="command" name="_LINE" note="outer">draws the outer frame</action>\n'
         '    <?review later?>\n'
         '    <action type="gesture" name="_WAVE"/>\n'
         '    <my_notes>by hand</my_notes>\n'
         '</macro>\n')


def test_a_renamed_action_macro_keeps_what_the_user_added_to_its_file(orlix):
    """Renaming an action macro wrote its new file from what the program
    holds alone: the user's comment, attributes, text, instruction, notes
    and an action of a kind the program does not know were gone. Now the
    new file holds all of it, named anew, and the old file goes."""
    actions = first_start(orlix) / "Actions"
    actions.mkdir(exist_ok=True)
    (actions / "FRAME.am").write_text(MACRO)
    run = script(orlix, "rename.scr", ["-ACTMANAGER", "Rename", "FRAME", "BORDER", "_EXIT"])
    result = orlix.run_batch("-b", run, timeout=BATCH_BOUND)
    printed = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, printed
    assert "Action macro FRAME is now BORDER." in printed, printed
    assert not (actions / "FRAME.am").exists(), "the old file stayed"
    assert (actions / "BORDER.am").read_text() == MACRO.replace('name="FRAME"', 'name="BORDER"')


# ---- text inside the program's own elements ------------------------------------------------------


def test_text_typed_inside_known_elements_of_a_customization_file_survives_a_change(orlix):
    """The customization file written after a change in Customize dropped
    text the user had typed inside the program's own elements, and blanks
    that are content. Now they stay, and the change is in the file too."""
    ui = first_start(orlix) / "UI" / "english" / "orlix.xml"
    text = ui.read_text()
    assert '<group name="' in text
    text = text.replace('<group name="', '<group xml:space="preserve" name="', 1)
    head, rest = text.split("<group ", 1)
    tag, body = rest.split(">", 1)
    typed = "\n        my group, by hand\n        "
    ui.write_text(head + "<group " + tag + ">" + typed + "<blank>   </blank>" + body)
    orlix.start()
    open_customize(orlix)
    orlix.key("Tab")
    new_command(orlix, "Typed Text", "^C^C_CIRCLE")
    close_with_ok(orlix, 1)
    quit_program(orlix)
    after = ui.read_text()
    assert "Typed Text" in after, "the new command was not written"
    assert ">" + typed + "<blank>   </blank>" in after, after[:800]


# ---- drawings another program wrote --------------------------------------------------------------


def ezdxf_drawing(path):
    """A drawing with each kind whose groups repeat: text in pieces, hatch
    boundaries and pattern lines, spline knots and points, dimensions,
    polyline vertices, multileaders, leaders, multilines, meshes."""
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    msp.add_mtext("First line\\P" + "long text " * 40, dxfattribs={"insert": (1, 2), "char_height": 2.5}) \
        .set_bg_color(2)
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    edges = hatch.paths.add_edge_path()
    edges.add_line((20, 0), (30, 0))
    edges.add_arc((30, 5), 5, -90, 90)
    edges.add_line((30, 10), (20, 10))
    edges.add_line((20, 10), (20, 0))
    hatch.set_pattern_fill("ANSI31", scale=2)
    gradient = msp.add_hatch(color=4)
    gradient.paths.add_polyline_path([(40, 0), (50, 0), (50, 10)], is_closed=True)
    gradient.set_gradient((255, 0, 0), (0, 0, 255))
    msp.add_spline([(0, 0), (3, 5), (6, 2), (10, 8), (12, 3)])
    msp.add_open_spline([(0, 30), (3, 35), (6, 32), (10, 38)])
    msp.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(10, 0)).render()
    msp.add_radius_dim(center=(30, 5), radius=5, angle=45).render()
    msp.add_angular_dim_2l(base=(60, 10), line1=((50, 0), (60, 0)), line2=((50, 0), (55, 8))).render()
    msp.add_lwpolyline([(0, 0, 0.5, 0.5, 0.2), (10, 0, 0, 0, 0), (10, 10, 1, 1, -0.3)], format="xyseb",
                       close=True)
    msp.add_polyline3d([(0, 70, 0), (10, 70, 5), (10, 80, 3)])
    leader = msp.add_multileader_mtext("Standard")
    leader.set_content("leader text")
    leader.add_leader_line(ezdxf.render.ConnectionSide.left, [Vec2(-20, -15)])
    leader.build(insert=Vec2(-10, -10))
    msp.add_leader([(0, 90), (10, 95), (20, 95)])
    msp.add_mline([(0, 100), (10, 100), (10, 110)])
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
        data.faces = [[0, 1, 2, 3]]
    msp.add_ellipse((0, 120), major_axis=(5, 0), ratio=0.5, start_param=0, end_param=3)
    doc.saveas(path)


def entity_groups(path, section="ENTITIES"):
    """Each entity of a section as (kind, [(code, value)]) in file order;
    handles and owners (which a copy renumbers) left out."""
    lines = Path(path).read_text().split("\n")
    pairs = [(int(lines[i]), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]
    start = pairs.index((2, section))
    result = []
    for code, value in pairs[start + 1:]:
        if code == 0:
            if value == "ENDSEC":
                break
            result.append((value, []))
        elif code not in (5, 105, 330, 340, 341, 343, 344, 360):
            result[-1][1].append((code, number(value)))
    return result


def number(value):
    """A value as a number where it is one: writers spell 5 and 5.0 alike."""
    try:
        return float(value)
    except ValueError:
        return value


def repeated_runs(groups):
    """Each code that comes more than once, with its values in order."""
    codes = [code for code, _ in groups]
    return {code: [value for c, value in groups if c == code] for code in set(codes) if codes.count(code) > 1}


def test_a_drawing_ezdxf_wrote_keeps_each_entitys_groups_in_order_when_saved(orlix):
    """Text in pieces, hatch boundaries, spline knots, dimension points,
    polyline vertices, multileader contexts, multiline segments and mesh
    faces come in runs of repeated groups that a reader takes by their
    order. Opened, drawn in and saved, every entity the drawing came with is
    written group by group as ezdxf wrote it; moved, the groups it had keep
    their order (a move may add a group the move sets), and each repeated
    group keeps its run."""
    original = orlix.work / "kinds.dxf"
    ezdxf_drawing(original)
    copies = {}
    for name, lines in (("saved", ["_LINE", "7,7", "9,9", ""]),
                        ("moved", ["_MOVE", "_ALL", "", "0,0", "5,5"])):
        copy = orlix.work / ("%s.dxf" % name)
        run = script(orlix, "%s.scr" % name, lines + ["_SAVEAS", str(copy), "_EXIT"])
        result = orlix.run_batch("-b", run, original, timeout=BATCH_BOUND)
        assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
        copies[name] = copy
        ezdxf.readfile(copy)  # another reader takes it
    before = entity_groups(original)
    kinds = [kind for kind, _ in before]
    for kind in ("MTEXT", "HATCH", "SPLINE", "DIMENSION", "LWPOLYLINE", "MULTILEADER", "LEADER", "MLINE", "MESH",
                 "POLYLINE", "VERTEX", "ELLIPSE"):
        assert kind in kinds, kind

    saved = entity_groups(copies["saved"])
    assert [kind for kind, _ in saved] == kinds + ["LINE"]
    for (kind, groups), (_, written) in zip(before, saved):
        assert written == groups, kind
    blocks = [entry for entry in entity_groups(original, "BLOCKS") if entry[0] not in ("BLOCK", "ENDBLK")]
    written_blocks = [entry for entry in entity_groups(copies["saved"], "BLOCKS")
                      if entry[0] not in ("BLOCK", "ENDBLK")]
    assert written_blocks == blocks

    moved = entity_groups(copies["moved"])
    assert [kind for kind, _ in moved] == kinds
    for (kind, groups), (_, written) in zip(before, moved):
        codes = [code for code, _ in written]
        # The groups it had come in the order they had.
        position = 0
        for code, _ in groups:
            assert code in codes[position:], (kind, code, codes)
            position = codes.index(code, position) + 1
        runs, written_runs = repeated_runs(groups), repeated_runs(written)
        for code, values in runs.items():
            assert len(written_runs.get(code, [])) == len(values), (kind, code)
        # A text's pieces and a hatch's pattern lines are not changed by a move.
        for code in {"MTEXT": (3, 1), "HATCH": (53, 49)}.get(kind, ()):
            assert [v for c, v in written if c == code] == [v for c, v in groups if c == code], (kind, code)


# Where each kind's repeated records of mixed codes begin, in its own section.
BODY_FROM = {"AcDbMText": 75, "AcDbHatch": 91, "AcDbMline": 11}
SHUFFLED_SECTIONS = ("AcDbMText", "AcDbEllipse", "AcDbSpline", "AcDbLeader", "AcDbHatch", "AcDbMline",
                     "AcDbDimension", "AcDbAlignedDimension", "AcDbRadialDimension", "AcDb2LineAngularDimension",
                     "AcDb3PointAngularDimension")


def reversed_heads(source, target):
    """Writes the drawing with the leading groups of each section above
    reversed, as an old writer might give them: a point stays whole, a run
    of one repeated code stays a run, and the records that follow stay."""
    lines = Path(source).read_text().split("\n")
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    out, i = [], 0
    while i < len(pairs):
        out.append(pairs[i])
        marker = pairs[i][1].strip() if int(pairs[i][0]) == 100 else None
        i += 1
        if marker not in SHUFFLED_SECTIONS:
            continue
        end = i
        while end < len(pairs) and int(pairs[end][0]) not in (0, 100, 101, 102, 1001) \
                and int(pairs[end][0]) != BODY_FROM.get(marker):
            end += 1
        units, lead, last = [], None, None
        for pair in pairs[i:end]:
            code = int(pair[0])
            # A point's Y and Z follow its X; a run of one code stays whole.
            if lead is not None and code in (lead + 10, lead + 20) and code == last + 10:
                units[-1].append(pair)
            elif units and int(units[-1][0][0]) == code:
                units[-1].append(pair)
                lead = code if code % 100 in range(10, 19) else None
            else:
                units.append([pair])
                lead = code if code % 100 in range(10, 19) else None
            last = code
        for unit in reversed(units):
            out.extend(unit)
        i = end
    Path(target).write_text("".join("%s\n%s\n" % pair for pair in out))


def test_groups_of_repeating_kinds_read_out_of_order_are_saved_in_order(orlix):
    """A drawing whose texts, ellipses, splines, leaders, hatches,
    multilines and dimensions give their leading groups out of order was
    saved in that order. Now each is written as ezdxf writes it: a text's
    pieces before its last piece, a spline's knots and points in their runs,
    a hatch's paths and a multiline's segments as they were read."""
    original = orlix.work / "kinds.dxf"
    ezdxf_drawing(original)
    shuffled = orlix.work / "shuffled.dxf"
    reversed_heads(original, shuffled)
    assert entity_groups(shuffled) != entity_groups(original)
    assert [entity for entity in ezdxf.readfile(shuffled).modelspace()]
    copy = orlix.work / "ordered.dxf"
    run = script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"])
    result = orlix.run_batch("-b", run, shuffled, timeout=BATCH_BOUND)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    written = entity_groups(copy)
    for (kind, groups), (_, again) in zip(entity_groups(original), written):
        assert again == groups, (kind, [c for c, _ in groups], [c for c, _ in again])
    assert len(written) == len(entity_groups(original))
