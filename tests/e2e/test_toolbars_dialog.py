"""The TOOLBARS list: a tool bar unticked there leaves the workspace, and the
screen follows the workspace; ticked, it comes back; the next run starts as
the workspace was left."""

TOOLBARS = r"^Toolbars$"


def start_drawing(orlix):
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.wait_idle()


def tick_standard(orlix):
    """Opens TOOLBARS, toggles the first "Standard" row, the drawing's
    (found by its first letter), and closes the list."""
    orlix.focus(orlix.main_window)
    orlix.command("toolbars")
    dialog = orlix.wait_window(TOOLBARS)
    orlix.wait_idle()
    orlix.focus(dialog)
    orlix.key("s", "space")
    orlix.wait_idle()
    orlix.key("Escape")
    orlix.wait_no_window(TOOLBARS)
    orlix.focus(orlix.main_window)


def test_a_tool_bar_unticked_in_the_list_leaves_the_screen_and_comes_back(orlix):
    start_drawing(orlix)
    standard = orlix.toolbar_row_icons()
    assert standard, "no Standard tool bar at the start"
    tick_standard(orlix)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() != standard, "the Standard tool bar to go")
    tick_standard(orlix)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() == standard, "the Standard tool bar to come back")

    # The workspace was told: unticked, the next run starts without it.
    tick_standard(orlix)
    orlix.wait_for(lambda: orlix.toolbar_row_icons() != standard, "the Standard tool bar to go again")
    orlix.command("_QUIT")
    assert orlix.wait_exit() == 0
    start_drawing(orlix)
    assert orlix.toolbar_row_icons() != standard, "the Standard tool bar came back in the next run"
