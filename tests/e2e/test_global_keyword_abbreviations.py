"""Menu macros and scripts answer options by the "_" form of their
abbreviations ("_M", "_C", "_LA", "_A", "_B", "_E"): every prompt takes it as
it takes the plain abbreviation, whether the command wrote its options'
global names in capitals (LAYER, CHPROP) or as they are shown (PLINE, UNDO,
ZOOM, SAVEAS). A script of another program's drawing is run in a batch;
the saved drawing (ezdxf) and the command line's output judge it."""

import ezdxf

from test_addon import run_script


def drawing_of_another_program(path):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (10, 0))
    doc.saveas(path)
    return path


def test_underscore_abbreviations_answer_the_options_of_several_commands(orlix):
    drawing = drawing_of_another_program(orlix.work / "other.dxf")
    saved = orlix.work / "abbreviated.dxf"
    out = run_script(orlix, [
        "_OPEN", str(drawing),
        # LAYER: Make a layer (current), Color it 3.
        "_-LAYER", "_M", "WALLS", "_C", "3", "WALLS", "",
        # CHPROP of the line already there: Color 1, LAyer WALLS.
        "_CHPROP", "_L", "", "_C", "1", "_LA", "WALLS", "",
        # PLINE: an arc segment after a straight one, then back to lines.
        "_PLINE", "0,10", "10,10", "_A", "20,20", "_L", "30,20", "",
        # UNDO: a mark, a circle, back to the mark: the circle goes.
        "_UNDO", "_M",
        "_CIRCLE", "50,50", "5",
        "_UNDO", "_B",
        "_ZOOM", "_E",
        # SAVEAS: the binary keyword first, then ASCII again by "_A".
        "_SAVEAS", "_B", "_A", str(saved),
    ])
    assert "Invalid option keyword" not in out, out[-3000:]
    doc = ezdxf.readfile(saved)
    assert doc.layers.get("WALLS").color == 3
    assert doc.header["$CLAYER"] == "WALLS"
    msp = doc.modelspace()
    lines = list(msp.query("LINE"))
    assert [(l.dxf.layer, l.dxf.color) for l in lines] == [("WALLS", 1)], out[-3000:]
    polylines = list(msp.query("LWPOLYLINE"))
    assert len(polylines) == 1, out[-3000:]
    bulges = [round(b, 6) for *_, b in polylines[0].get_points("xyseb")]
    # The segment drawn after "_A" is an arc, the one after "_L" straight.
    assert bulges[0] == 0 and bulges[1] != 0 and bulges[2] == 0, bulges
    assert not list(msp.query("CIRCLE")), "UNDO _B left the circle"
    # Saved as ASCII DXF: "_A" was taken after "_B".
    assert b"\0" not in saved.read_bytes()[:400]
