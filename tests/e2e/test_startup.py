"""The program starts on a drawing, shows it, and quits from the keyboard."""

from orlix_e2e import ScenarioError


def test_opens_the_sample_shows_it_and_quits(orlix):
    sample = orlix.copy_sample()
    before = sample.read_bytes()
    orlix.start(sample)
    assert "sample.dxf" in orlix.title(orlix.main_window)
    (left, top, right, bottom), background = orlix.view()
    assert right - left > 400 and bottom - top > 300, "the drawing view is too small"
    # The drawing is drawn: the view holds more than its background.
    drawn = sum(1 for _, _, colour in orlix.grab().region(left, top, right, bottom, step=2)
                if colour != background)
    assert drawn > 500, "the drawing view shows nothing of the drawing"
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    assert sample.read_bytes() == before
