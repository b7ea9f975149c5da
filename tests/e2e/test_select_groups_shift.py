"""Picking objects for a command: "EGroup" at "Select objects" asks for a
group's name and selects its members ("?" lists the groups and asks again, a
name of no group is reported and asked again), and a pick with Shift held
takes a selected object out of the selection. Judged by the messages the
program printed and by what the saved drawing still holds."""

import ezdxf

from test_select_snap_keys import draw_line, lines_of


def test_egroup_selects_a_named_groups_members_after_a_listing_and_a_wrong_name(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    pair = [space.add_line((0, 0), (10, 0)), space.add_line((0, 5), (10, 5))]
    spare = space.add_line((0, 10), (10, 10))
    loose = space.add_line((0, 20), (10, 20))
    doc.groups.new("PAIR").extend(pair)
    doc.groups.new("SPARES").extend([spare])
    drawing = orlix.work / "groups.dxf"
    doc.saveas(drawing)
    saved = orlix.work / "erased.dxf"
    script = orlix.work / "groups.scr"
    script.write_text("\n".join([
        "erase", "EGroup", "?", "NOSUCH", "PAIR", "",
        "filedia", "0", "saveas", str(saved), "_EXIT", ""]))
    result = orlix.run_batch("-b", script, drawing, env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    # "?" listed both groups (SPARES is typed nowhere), then the unknown
    # name was refused and asked again.
    assert "SPARES" in out and "Invalid EGroup name." in out, out[-3000:]
    assert out.count("Specify EGroup name") >= 3, out[-3000:]
    left = sorted(start[1] for start, _ in lines_of(saved))
    assert left == [10.0, 20.0], "left after erasing the group: %s" % left


def test_a_pick_with_shift_held_takes_a_selected_line_out_of_the_selection(orlix):
    orlix.start()
    draw_line(orlix, (-4, -2), (4, -2))
    middle = draw_line(orlix, (-4, 0), (4, 0))
    draw_line(orlix, (-4, 2), (4, 2))
    orlix.command("erase")
    orlix.command("all")
    orlix.wait_idle()
    # A pixel of the middle line, near its middle.
    x_mid = sum(x for x, _ in middle) / len(middle)
    x, y = min(middle, key=lambda p: abs(p[0] - x_mid))
    orlix.keydown("shift")
    orlix.click(x, y)
    orlix.keyup("shift")
    orlix.wait_idle()
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("shifted.dxf")
    assert [start[1] for start, _ in lines_of(saved)] == [0.0], lines_of(saved)


def group_members(path, name):
    """The member references of a group as the file holds them (handles,
    "0" for a reference to nothing)."""
    lines = path.read_text(errors="replace").splitlines()
    pairs = [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]
    members, inside, named = {}, False, None
    # Groups are named by their dictionary's entries (3 name, 350 handle).
    names = {}
    for (code, value), (next_code, next_value) in zip(pairs, pairs[1:]):
        if code == "3" and next_code == "350":
            names[next_value] = value
    for code, value in pairs:
        if code == "0":
            inside = value == "GROUP"
            named = None
            continue
        if inside and code == "5":
            named = names.get(value)
            members.setdefault(named, [])
        elif inside and code == "340":
            members.setdefault(named, []).append(value)
    return members.get(name)


def test_an_entity_erased_leaves_its_group_and_comes_back_to_it_with_undo(orlix):
    doc = ezdxf.new("R2010")
    space = doc.modelspace()
    pair = [space.add_line((0, 0), (10, 0)), space.add_line((0, 5), (10, 5))]
    doc.groups.new("PAIR").extend(pair)
    drawing = orlix.work / "pair.dxf"
    doc.saveas(drawing)
    erased, undone = orlix.work / "erased.dxf", orlix.work / "undone.dxf"
    script = orlix.work / "erase-one.scr"
    script.write_text("\n".join([
        "filedia", "0", '(command "_ERASE" (handent "%s") "")' % pair[0].dxf.handle,
        "saveas", str(erased), "_U", "saveas", str(undone), "_EXIT", ""]))
    result = orlix.run_batch("-b", script, drawing, env={"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"})
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    # The group lists the line that is left, and no reference to nothing.
    assert group_members(erased, "PAIR") == [pair[1].dxf.handle]
    saved = ezdxf.readfile(erased)
    assert [line.dxf.handle for line in saved.groups.get("PAIR")] == [pair[1].dxf.handle]
    assert len(saved.modelspace().query("LINE")) == 1
    # Undone, the erased line is back in its group.
    assert group_members(undone, "PAIR") == [pair[0].dxf.handle, pair[1].dxf.handle]
