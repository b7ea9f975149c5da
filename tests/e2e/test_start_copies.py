"""The files the program copies at its first start (the shipped profiles into
the user's folder, the reference copies an upgrade compares against) are
read as every settings file is: a named pipe in a file's place is refused at
once, never waited on, and left as it is."""

import os
import shutil
import stat

from test_user_files import data_folder


def test_a_named_pipe_as_the_fixed_profile_before_the_first_start_does_not_hold_the_start(orlix):
    orlix.start()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    profiles = data_folder(orlix) / "Profiles"
    # As before the first start: no profile yet, and a pipe where the fixed
    # profile goes.
    shutil.rmtree(profiles)
    profiles.mkdir()
    os.mkfifo(profiles / "profile_fixed.xml")

    orlix.start()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0
    assert stat.S_ISFIFO(os.lstat(profiles / "profile_fixed.xml").st_mode), "the named pipe was replaced"
    # The shipped profiles were seeded beside it all the same.
    assert any(path.is_dir() for path in profiles.iterdir())
