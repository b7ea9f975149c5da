"""A program started minimized opens the drawing it was given and keeps
working."""

import ezdxf


def test_a_program_started_minimized_opens_its_drawing_and_saves_it(orlix):
    sample = orlix.copy_sample()
    expected = len(ezdxf.readfile(str(sample)).modelspace())
    orlix.start("/i", sample)
    orlix.wait_title(r"sample\.dxf")
    copy = orlix.save_as("copy.dxf")
    assert len(ezdxf.readfile(str(copy)).modelspace()) == expected
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
