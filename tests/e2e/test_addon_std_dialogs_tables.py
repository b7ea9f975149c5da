"""Add-on modules open the program's dialogs over the drawing's named things
and its settings: a name chosen from a table comes back in the module's
buffer (never cut), a record is made current, renamed or purged, a text or
dimension style, the units, the point style and the properties of new
objects are set, a new layer is made and the layer manager changes layers;
the saved drawing shows each change, and one U takes the last back. A run
nobody can answer ends each dialog as cancelled at once."""

import ezdxf

from test_addon import module_folder, run_module_script
from test_addon_documents import answer_of, ask, run_live
from test_addon_files import answer, lisp, show

MODULE = "orlix_table_dialogs_addon"


def loaded(orlix, lines):
    folder = module_folder(orlix, MODULE)
    return ['(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % MODULE] + lines


def drawing(orlix):
    """A drawing another program wrote: layers, a linetype, a text and a
    dimension style, a block nothing inserts."""
    doc = ezdxf.new("R2010")
    doc.layers.add("Walls", color=1)
    doc.layers.add("Doors", color=3)
    doc.layers.add("Unused", color=5)
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="Dashed __ __ __")
    doc.styles.add("Notes", font="DejaVuSans.ttf")
    doc.dimstyles.add("Arch")
    doc.blocks.new("Chair").add_line((0, 0), (1, 1))
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls"})
    msp.add_line((0, 5), (10, 5), dxfattribs={"layer": "Doors"})
    path = orlix.work / "plan.dxf"
    doc.saveas(path)
    return path


def in_dialog(orlix, tag, expression, title, *steps):
    """Runs a call at the command line, answers the dialog it shows (a tuple
    is text typed, anything else keys pressed) and returns the call's answer."""
    orlix.command(show(tag, expression))
    window = orlix.wait_window(title)
    orlix.focus(window)
    for step in steps:
        if isinstance(step, tuple):
            orlix.type(step[0])
        else:
            orlix.key(step)
    orlix.wait_no_window(title)
    return answer_of(orlix, tag)


def numbers(said):
    return [float(word) for word in said.strip("()").split()]


def test_names_are_chosen_made_current_renamed_and_purged_and_one_u_takes_the_last_back(orlix):
    plan = drawing(orlix)
    run_live(orlix, loaded(orlix, []), drawing=plan)
    layers = [layer.dxf.name for layer in ezdxf.readfile(plan).layers]
    # 18: a layer chosen by typing its first letters comes back in the buffer.
    assert in_dialog(orlix, "CHOOSE", '(zt-choose 1 "" 64)', r"^Select Layer$", ("Do",), "Return") == '(1 "Doors")'
    # A name longer than the module's buffer is refused, not cut.
    assert in_dialog(orlix, "SHORT", '(zt-choosea 1 "Walls" 3)', r"^Select Layer$", "Return") == '(0 "")'
    assert "The name chosen is longer than the module's buffer." in orlix.output()
    # 15: made current; 16: by position in the table.
    assert in_dialog(orlix, "CURRENT", '(zt-setcurrent 1 "Walls" 1)', r"^Select Layer$", "Return") == "1"
    assert in_dialog(orlix, "INDEX", "(zt-byindex 1 0 0)", r"^Select Layer$", ("Un",), "Return") == \
        "(1 %d)" % layers.index("Unused")
    assert in_dialog(orlix, "LTYPE", '(zt-byindex 2 -1 1)', r"^Select Linetype$", ("DASH",), "Return")[:2] == "(1"
    # 17: renamed; a name another layer has is refused and the dialog stays.
    assert in_dialog(orlix, "RENAME", '(zt-rename 1 "Doors" "Portes")', r"^Rename$", "Return") == "1"
    assert in_dialog(orlix, "TAKEN", '(zt-rename 1 "Walls" "Portes")', r"^Rename$", "Return", "Escape") == "-5002"
    # 19: the unused layer purged; a cancel purges nothing. One U takes
    # the purge back, and only the purge.
    assert in_dialog(orlix, "NOPURGE", '(zt-purge 7 "Chair")', r"^Purge$", "Escape") == "(-5002 -1)"
    assert in_dialog(orlix, "PURGE", '(zt-purge 1 "Unused")', r"^Purge$", "Return") == "(1 1)"
    assert ask(orlix, "GONE", '(tblsearch "LAYER" "Unused")') == "nil"
    orlix.command("_U")
    assert ask(orlix, "BACK", '(cdr (assoc 2 (tblsearch "LAYER" "Unused")))') == '"Unused"'
    # A table number that names none: -5001 and a message, no dialog.
    assert ask(orlix, "NOTABLE", '(zt-choose 9 "" 64)') == '(0 "")'
    assert "There is no table 9 of named things" in orlix.output()

    saved = ezdxf.readfile(orlix.save_as("named.dxf"))
    names = {layer.dxf.name for layer in saved.layers}
    assert "Portes" in names and "Doors" not in names and "Unused" in names, names
    assert saved.header["$CLAYER"] == "Walls"
    assert saved.header["$CELTYPE"] == "DASHED"
    assert sorted(line.dxf.layer for line in saved.modelspace()) == ["Portes", "Walls"]


def test_styles_units_points_and_the_properties_of_new_objects_are_set(orlix):
    run_live(orlix, loaded(orlix, []), drawing=drawing(orlix))
    # 7: the style's own values fill the fields; a width of 0 is refused.
    assert in_dialog(orlix, "NOWIDTH", '(zt-textstyle "Notes")', r"^Text Style$", "Tab", "Tab", ("0",), "Return",
                     "Escape") == "(-5002 -1.0 -1.0 -1.0)"
    said = in_dialog(orlix, "STYLE", '(zt-textstyle "Notes")', r"^Text Style$", "Tab", ("2.5",), "Tab", ("0.8",),
                     "Return")
    assert numbers(said) == [1, 2.5, 0.8, 0], said
    # 9: scale, text height, arrow size and decimals of a dimension style.
    said = in_dialog(orlix, "DIM", '(zt-dimstyle "Arch" 1)', r"^Dimension Style$", "Tab", ("40",), "Tab", ("3",),
                     "Tab", ("2",), "Tab", ("1",), "Return")
    assert numbers(said) == [1, 40, 3, 2, 1], said
    # 10: the units, chosen by typing in each list.
    said = in_dialog(orlix, "UNITS", "(zt-units -1 -1 -1 -1 -1 1)", r"^Drawing Units$", ("Arch",), "Tab", ("2",),
                     "Tab", ("Rad",), "Tab", ("3",), "Tab", ("Me",), "Return")
    assert said == "(1 4 2 3 3 6)", said
    # 11: a cross in a circle (five shapes further down), 2 units across.
    said = in_dialog(orlix, "POINTS", "(zt-points 0 0.0 1)", r"^Point Style$", ("Cross",), *["Down"] * 5, "Tab",
                     ("2",), "Tab", ("In",), "Return")
    assert numbers(said) == [1, 35, 2], said
    # 8: line weight, thickness and linetype scale of new objects.
    said = in_dialog(orlix, "PROPS", "(zt-current -1 0.0 1.0 1)", r"^Current Properties$", ("0.35",), "Tab",
                     ("5",), "Tab", ("0.5",), "Return")
    assert numbers(said) == [1, 35, 5, 0.5], said
    # 5: a linetype made current with the global scale.
    said = in_dialog(orlix, "LINETYPE", '(zt-linetype "" 0.0)', r"^Linetype$", ("DASH",), "Tab", ("2",), "Return")
    assert numbers(said) == [1, 2], said

    saved = ezdxf.readfile(orlix.save_as("settings.dxf"))
    header = saved.header
    assert [header[name] for name in ("$LUNITS", "$LUPREC", "$AUNITS", "$AUPREC", "$INSUNITS")] == [4, 2, 3, 3, 6]
    assert (header["$PDMODE"], header["$PDSIZE"]) == (35, 2.0)
    assert (header["$CELWEIGHT"], header["$THICKNESS"], header["$CELTSCALE"]) == (35, 5.0, 0.5)
    assert (header["$CELTYPE"], header["$LTSCALE"]) == ("DASHED", 2.0)
    assert header["$TEXTSTYLE"] == "Notes" and header["$DIMSTYLE"] == "Arch"
    notes = saved.styles.get("Notes")
    assert (notes.dxf.height, notes.dxf.width) == (2.5, 0.8)
    arch = saved.dimstyles.get("Arch")
    assert (arch.dxf.dimscale, arch.dxf.dimtxt, arch.dxf.dimasz, arch.dxf.dimdec) == (40, 3, 2, 1)


def test_a_new_layer_and_the_layer_manager_change_the_layers_as_one_step_each(orlix):
    run_live(orlix, loaded(orlix, []), drawing=drawing(orlix))
    # 13: a new layer named by the user, made current.
    said = in_dialog(orlix, "NEW", "(zt-newlayer 2 -3 0 1)", r"^New Layer$", "ctrl+a", ("Pipes",), "Tab", ("4",),
                     "Return")
    assert said == "(1 4 -3 0)", said
    # 14: the current layer cannot be frozen: refused, the dialog stays.
    assert in_dialog(orlix, "FREEZE", "(zt-layers)", r"^Layer Manager$", "alt+f", "Return", "Escape") == "-5002"
    # Walls turned off, locked, renamed and coloured; a new layer made current.
    said = in_dialog(orlix, "MANAGE", "(zt-layers)", r"^Layer Manager$", ("Wa",), "alt+o", "alt+l", "alt+m",
                     ("Murs",), "alt+r", ("2",), "alt+n", ("Lights",), "alt+c", "Return")
    assert said == "1"
    saved = ezdxf.readfile(orlix.save_as("layers.dxf"))
    walls = saved.layers.get("Murs")
    assert walls.is_off() and walls.is_locked() and walls.color == 2
    assert "Walls" not in {layer.dxf.name for layer in saved.layers}
    assert sorted(line.dxf.layer for line in saved.modelspace()) == ["Doors", "Murs"]
    assert saved.layers.get("Pipes").color == 4
    assert "Lights" in {layer.dxf.name for layer in saved.layers}
    assert saved.header["$CLAYER"] == "Lights"
    # One U takes the whole of the manager's change back.
    said = in_dialog(orlix, "AGAIN", "(zt-layers)", r"^Layer Manager$", ("Mu",), "alt+o", "alt+n", ("Fans",),
                     "alt+c", "Return")
    assert said == "1"
    assert ask(orlix, "CHANGED", '(list (getvar "CLAYER") (cdr (assoc 62 (tblsearch "LAYER" "Murs"))))') == \
        '("Fans" 2)'
    orlix.command("_U")
    assert ask(orlix, "UNDONE", '(list (getvar "CLAYER") (cdr (assoc 62 (tblsearch "LAYER" "Murs"))) '
                                '(tblsearch "LAYER" "Fans"))') == '("Lights" -2 nil)'


def test_a_run_nobody_can_answer_cancels_each_dialog_at_once(orlix):
    out = run_module_script(orlix, MODULE, [show("CHOOSE", '(zt-choose 1 "" 64)'), show("LAYERS", "(zt-layers)"),
                                            show("UNITS", "(zt-units 2 4 0 2 4 1)"),
                                            show("RENAME", '(zt-rename 1 "0" "Zero")')])
    assert answer(out, "CHOOSE") == '(-5002 "")'
    assert answer(out, "LAYERS") == "-5002"
    assert answer(out, "UNITS") == "(-5002 2 4 0 2 4)"
    assert answer(out, "RENAME") == "-5002"
    assert out.count("The dialog cannot be shown without the program's window; it ends as cancelled.") == 4, out
