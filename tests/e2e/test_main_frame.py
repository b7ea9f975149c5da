"""The main window's own parts as commands and keys reach them:
PROPERTIESCLOSE and PROPERTIES, TOOLMATRIXCLOSE and TOOLMATRIX,
COMMANDLINEHIDE and COMMANDLINE hide and show their palettes; F2 shows and
hides the command text window."""

TEXT_WINDOW = r"^Command Window$"


def start_drawing(orlix, *args):
    orlix.start(*args)
    orlix.focus(orlix.main_window)
    orlix.command("filedia 0")
    orlix.wait_idle()


def away(orlix):
    left, top, width, _ = orlix.geometry(orlix.main_window)
    orlix.move(left + width - 20, top + 8)


def view_edges(orlix):
    away(orlix)
    orlix.wait_idle()
    (left, top, right, bottom), _ = orlix.view()
    return left, top, right, bottom


def wait_view(orlix, predicate, what):
    """Waits until the view's edges (left, top, right, bottom) pass."""
    seen = []

    def check():
        seen[:] = [view_edges(orlix)]
        return predicate(seen[0])
    orlix.wait_for(check, what)
    return seen[0]


def test_the_palette_commands_and_f2_hide_and_show_their_windows(orlix):
    start_drawing(orlix)
    left, top, right, bottom = view_edges(orlix)

    # The properties palette docks at the right: closed, the view widens.
    orlix.command("PROPERTIESCLOSE")
    wait_view(orlix, lambda edges: edges[2] > right + 60, "the view to widen to the right")
    orlix.command("PROPERTIES")
    wait_view(orlix, lambda edges: abs(edges[2] - right) <= 2, "the properties palette to come back")

    # The Tool Matrix docks at the left.
    orlix.command("TOOLMATRIXCLOSE")
    wait_view(orlix, lambda edges: edges[0] < left - 30, "the view to widen to the left")
    orlix.command("TOOLMATRIX")
    wait_view(orlix, lambda edges: abs(edges[0] - left) <= 2, "the Tool Matrix to come back")

    # The command window closes after asking, and the view reaches lower; the
    # line still takes what is typed, and COMMANDLINE brings it back.
    orlix.command("COMMANDLINEHIDE")
    orlix.wait_window(r"^Close Command Window$")
    orlix.key("Return")
    orlix.wait_no_window(r"^Close Command Window$")
    wait_view(orlix, lambda edges: edges[3] > bottom + 30, "the view to reach lower")
    orlix.focus(orlix.main_window)
    orlix.command("COMMANDLINE")
    wait_view(orlix, lambda edges: abs(edges[3] - bottom) <= 2, "the command window to come back")

    # F2 shows the text window and hides it again.
    assert orlix.find_window(TEXT_WINDOW) is None
    orlix.key("F2")
    orlix.wait_window(TEXT_WINDOW)
    orlix.key("F2")
    orlix.wait_no_window(TEXT_WINDOW)
