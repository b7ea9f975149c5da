"""Escape held while REGEN reads the drawing: the regeneration stops where
it is, the command line says so and the program takes the next command at
once, and the next REGEN draws the whole drawing as before. The REGEN is
sent through the automation interface, so that it starts while the key is
already down whatever the machine's speed. Judged by the command line's
text and the view's pixels."""

import ezdxf

from orlix_e2e import changed_pixels, start_served
from test_zoom_pan import inner, settle


def write_grid(path, columns=120, rows=60):
    """Short lines in a grid, in a light colour."""
    doc = ezdxf.new()
    msp = doc.modelspace()
    for i in range(columns):
        for j in range(rows):
            msp.add_line((i * 2.0, j * 2.0), (i * 2.0 + 1.5, j * 2.0 + 1.0), dxfattribs={"color": 4})
    doc.saveas(path)


def start_on_grid(orlix, columns=120, rows=60):
    """The program on a grid drawing, served to an automation client and
    settled: the client, its document, the view's rectangle and its pixels.
    The start script only says it ran: the command line's text is then shown
    on the program's output too."""
    drawing = orlix.work / "grid.dxf"
    write_grid(drawing, columns, rows)
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script, drawing)
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    document = client.get("/Application", "ActiveDocument")
    rect, _ = orlix.view()
    return client, document, rect, settle(orlix, rect)


def test_escape_held_stops_a_regen_and_the_next_regen_draws_everything(orlix):
    client, document, rect, whole = start_on_grid(orlix)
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
