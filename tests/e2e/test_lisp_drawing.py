"""LISP routines reach the drawing: ssget selects by mode and filter (the
user selecting when no mode is given),
sslength, ssname, ssadd, ssdel and ssmemb work on the set it gives, entget,
entnext, handent and tblsearch read what another program wrote, entmake,
entmod and entdel change the drawing as the saved file shows, sssetfirst
hands a set to the next command (CHPROP), and getenv and setenv keep a value. The
expressions come from a script or are typed at the command line of the
running program; what they answer is read from the command line's output,
what they change from the saved drawing (ezdxf)."""

import ezdxf

from test_addon import run_script
from test_addon_files import answer, show


def sample(orlix, name="shapes.dxf"):
    """Four circles (one on layer HOLES), two lines, one text: returns the
    path and the handles of the lines and the text."""
    doc = ezdxf.new("R2010")
    doc.layers.add("HOLES", color=5)
    msp = doc.modelspace()
    for x in (0, 20, 40):
        msp.add_circle((x, 0), 3)
    msp.add_circle((60, 0), 7.5, dxfattribs={"layer": "HOLES"})
    first = msp.add_line((0, 10), (50, 10))
    second = msp.add_line((0, 20), (50, 20))
    text = msp.add_text("NOTE", dxfattribs={"height": 2.5, "insert": (0, 30)})
    path = orlix.work / name
    doc.saveas(path)
    return path, first.dxf.handle, second.dxf.handle, text.dxf.handle


def asked(out, tag):
    return answer(out, tag).strip()


def test_selection_and_entity_functions_read_a_drawing_another_program_wrote(orlix):
    drawing, first, _, text = sample(orlix)
    script = orlix.work / "read.scr"
    lines = [
        show("CIRCLES", """(sslength (ssget "X" '((0 . "CIRCLE"))))"""),
        show("OR", """(sslength (ssget "_X" '((-4 . "<OR") (0 . "LINE") (8 . "HOLES") (-4 . "OR>"))))"""),
        show("NONE", """(ssget "X" '((0 . "ARC")))"""),
        show("RADIUS", """(cdr (assoc 40 (entget (ssname (ssget "X" '((8 . "HOLES"))) 0))))"""),
        show("CENTRE", """(cdr (assoc 10 (entget (ssname (ssget "X" '((8 . "HOLES"))) 0))))"""),
        show("BYHANDLE", '(cdr (assoc 0 (entget (handent "%s"))))' % first),
        show("HANDLE", '(cdr (assoc 5 (entget (handent "%s"))))' % text),
        show("WALK", "(progn (setq n 0 e (entnext)) (while e (setq n (1+ n) e (entnext e))) n)"),
        show("LAST", "(cdr (assoc 0 (entget (entlast))))"),
        show("LAYER", """(cdr (assoc 62 (tblsearch "LAYER" "holes")))"""),
        show("NOLAYER", """(tblsearch "LAYER" "NOWHERE")"""),
        show("CROSSING", """(sslength (ssget "C" '(-1 9) '(51 21)))"""),
        # A set grows and shrinks; membership follows.
        '(setq s (ssget "X" (list (cons 0 "LINE"))) t1 (handent "%s"))' % text,
        show("ADDED", "(sslength (ssadd t1 s))"),
        show("MEMBER", "(equal (ssmemb t1 s) t1)"),
        show("DELETED", "(sslength (ssdel t1 s))"),
        show("GONE", "(ssmemb t1 s)"),
        show("NEWSET", "(sslength (ssadd t1))"),
        show("OUTOFRANGE", "(ssname s 99)"),
        show("STRING", "(vl-princ-to-string (list 1 \"two\" 3.5))"),
        show("ENV", '(progn (setenv "APPDATA/Orlix/LispTest" "kept") (getenv "APPDATA/Orlix/LispTest"))'),
        show("NOENV", '(getenv "APPDATA/Orlix/NeverSet")'),
    ]
    script.write_text("".join(line + "\n" for line in lines + ["_EXIT"]))
    result = orlix.run_batch("-b", script, drawing, timeout=120)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:] + result.stderr.decode("utf-8", "replace")
    expected = {
        "CIRCLES": "4", "OR": "3", "NONE": "nil", "RADIUS": "7.5", "CENTRE": "(60.0 0.0 0.0)",
        "BYHANDLE": '"LINE"', "HANDLE": '"%s"' % text, "WALK": "7", "LAST": '"TEXT"', "LAYER": "5",
        "NOLAYER": "nil", "CROSSING": "2", "ADDED": "3", "MEMBER": "T", "DELETED": "2", "GONE": "nil",
        "NEWSET": "1", "OUTOFRANGE": "nil", "STRING": '"(1 two 3.5)"', "ENV": '"kept"', "NOENV": "nil",
    }
    said = {tag: asked(out, tag) for tag in expected}
    assert said == expected, out[-3000:]
    assert "error" not in out.lower(), out[-3000:]


def test_entmake_entmod_and_entdel_change_the_saved_drawing(orlix):
    drawing, first, second, text = sample(orlix, "edit.dxf")
    saved = orlix.work / "edited.dxf"
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        show("MADE", """(entmake '((0 . "CIRCLE") (8 . "HOLES") (10 5.0 6.0 0.0) (40 . 2.5)))"""),
        show("MADEX", """(type (entmakex '((0 . "LINE") (10 0 0 0) (11 3 4 0) (62 . 1))))"""),
        # A group of the wrong kind is refused by name; nothing is made.
        """(entmake '((0 . "CIRCLE") (10 1 1 0) (40 . "wide")))""",
        '(setq d (entget (handent "%s")))' % first,
        show("MOD", "(cdr (assoc 8 (entmod (subst (cons 8 \"HOLES\") (assoc 8 d) (subst '(11 70.0 10.0 0.0) (assoc 11 d) d)))))"),
        show("DEL", '(eq (type (entdel (handent "%s"))) (quote ENAME))' % second),
        # Deleted and brought back: the text stays.
        '(setq tx (handent "%s"))' % text,
        show("TWICE", "(and (entdel tx) (entdel tx) (entupd tx) T)"),
        "_SAVEAS", str(saved),
    ])
    assert asked(out, "MADE").startswith("((0 . \"CIRCLE\")"), out[-3000:]
    assert asked(out, "MADEX") == "ENAME", out[-3000:]
    assert '; error: bad DXF group: (40 . "wide")' in out, out[-3000:]
    assert asked(out, "MOD") == '"HOLES"', out[-3000:]
    assert asked(out, "DEL") == "T", out[-3000:]
    assert asked(out, "TWICE") == "T", out[-3000:]
    msp = ezdxf.readfile(saved).modelspace()
    circles = [(tuple(c.dxf.center), c.dxf.radius, c.dxf.layer) for c in msp.query("CIRCLE")]
    assert ((5.0, 6.0, 0.0), 2.5, "HOLES") in circles and len(circles) == 5, circles
    lines = {l.dxf.handle: l for l in msp.query("LINE")}
    assert second not in lines, "the deleted line was saved"
    moved = lines[first]
    assert moved.dxf.layer == "HOLES" and tuple(moved.dxf.end) == (70.0, 10.0, 0.0), moved.dxfattribs()
    made = [l for h, l in lines.items() if h != first]
    assert len(made) == 1 and tuple(made[0].dxf.end) == (3.0, 4.0, 0.0) and made[0].dxf.color == 1
    assert [t.dxf.text for t in msp.query("TEXT")] == ["NOTE"]


def start_live(orlix, drawing):
    """Starts the program on the drawing with a script that only says it
    ran, so that the command line's output is shown on the program's output
    too; the program stays open for what is typed next."""
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    orlix.start("-b", script, drawing)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def test_typed_expressions_count_circles_and_hand_a_set_to_the_next_command(orlix):
    drawing, first, second, _ = sample(orlix, "typed.dxf")
    start_live(orlix, drawing)
    orlix.command("""(sslength (ssget "X" '((0 . "CIRCLE"))))""")
    orlix.wait_for(lambda: """'((0 . "CIRCLE"))))4""" in orlix.output(), "the count of the circles")
    # The lines become the pick-first set, which CHPROP takes without asking.
    orlix.command("""(sssetfirst nil (ssget "X" '((0 . "LINE"))))""")
    orlix.wait_idle()
    orlix.command("CHPROP")
    orlix.command("LA")
    orlix.command("HOLES")
    orlix.key("Return")
    orlix.wait_idle()
    saved = orlix.save_as("typed-saved.dxf")
    msp = ezdxf.readfile(saved).modelspace()
    assert sorted((e.dxftype(), e.dxf.layer) for e in msp if e.dxftype() != "CIRCLE") == [
        ("LINE", "HOLES"), ("LINE", "HOLES"), ("TEXT", "0")], [e.dxfattribs() for e in msp]
    assert "Select objects" not in orlix.output().split("CHPROP")[-1], "CHPROP asked for objects"


def test_ssget_without_a_mode_lets_the_user_select_and_keeps_what_its_filter_passes(orlix):
    drawing, _, _, _ = sample(orlix, "picked.dxf")
    start_live(orlix, drawing)
    orlix.command("""(setq ss (ssget '((0 . "CIRCLE"))))""")
    orlix.wait_idle()
    orlix.command("ALL")
    orlix.key("Return")
    orlix.wait_for(lambda: "<Selection set>" in orlix.output().split("(setq ss")[-1], "the set the user selected")
    orlix.command("(prin1 (list \"N\" (sslength ss)))")
    orlix.wait_for(lambda: '("N" ' in orlix.output(), "the count of the set")
    assert asked(orlix.output(), "N") == "4", orlix.output()[-2000:]


def test_entmake_refuses_texts_and_circles_no_drawing_can_keep(orlix):
    drawing, _, _, _ = sample(orlix, "refused.dxf")
    saved = orlix.work / "refused-saved.dxf"
    refused = {
        "NOSTYLE": """'((0 . "TEXT") (10 1 1 0) (40 . 2.5) (1 . "A") (7 . "NOSUCHSTYLE"))""",
        "NEGATIVE": """'((0 . "TEXT") (10 1 1 0) (40 . -1.0) (1 . "B"))""",
        "FLAT": """'((0 . "TEXT") (10 1 1 0) (40 . 0.0) (1 . "C"))""",
        "POINTLIKE": """'((0 . "CIRCLE") (10 1 1 0) (40 . 0.0))""",
    }
    lines = ["_OPEN", str(drawing)]
    for tag, entity in refused.items():
        lines += ['(setvar "ERRNO" 0)', show(tag, "(entmake %s) (getvar \"ERRNO\")" % entity)]
    lines += [
        show("GOOD", """(cdr (assoc 1 (entmake '((0 . "TEXT") (10 1 1 0) (40 . 2.5) (1 . "KEPT") (7 . "Standard")))))"""),
        "_SAVEAS", str(saved),
    ]
    out = run_script(orlix, lines)
    for tag in refused:
        assert asked(out, tag) == "nil 33", (tag, out[-3000:])
    assert asked(out, "GOOD") == '"KEPT"', out[-3000:]
    msp = ezdxf.readfile(saved).modelspace()
    assert sorted(t.dxf.text for t in msp.query("TEXT")) == ["KEPT", "NOTE"]
    assert all(c.dxf.radius > 0 for c in msp.query("CIRCLE")) and len(msp.query("CIRCLE")) == 4
