"""Escape held while REGEN reads the drawing: the regeneration stops where
it is, the command line says so and the program takes the next command at
once, and the next REGEN draws the whole drawing as before. The REGEN is
sent through the automation interface, so that it starts while the key is
already down whatever the machine's speed. Judged by the command line's
text and the view's pixels."""

import ezdxf

from orlix_e2e import changed_pixels, start_served
from test_zoom_pan import inner, settle


def write_grid(path):
    """Short lines in a grid, in a light colour."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    for i in range(120):
        for j in range(60):
            msp.add_line((i * 2.0, j * 2.0), (i * 2.0 + 1.5, j * 2.0 + 1.0), dxfattribs={"color": 4})
    doc.saveas(path)


def test_escape_held_stops_a_regen_and_the_next_regen_draws_everything(orlix):
    drawing = orlix.work / "grid.dxf"
    write_grid(drawing)
    # The start script only says it ran: the command line's text is then
    # shown on the program's output too.
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script, drawing)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    document = client.get("/Application", "ActiveDocument")
    rect, _ = orlix.view()
    whole = settle(orlix, rect)
    orlix.keydown("Escape")
    try:
        # The key's press has reached the idle command line first.
        orlix.wait_idle()
        client.call(document, "SendCommand", "_REGEN ")
        orlix.wait_for(lambda: "Regeneration stopped." in orlix.output(), "the regeneration to stop")
    finally:
        orlix.keyup("Escape")
    # Stopped before it read the lines: they are not drawn now.
    stopped = settle(orlix, rect)
    assert len(changed_pixels(whole, stopped, inner(rect))) > 100
    # The program goes on at once; the next REGEN draws it all again.
    orlix.command("regen")
    orlix.wait_for(lambda: orlix.output().count("Regenerating model.") >= 2, "the second regeneration")
    orlix.wait_change(stopped, inner(rect), least=100)
    again = settle(orlix, rect)
    assert changed_pixels(whole, again, inner(rect)) == []
    assert orlix.output().count("Regeneration stopped.") == 1
