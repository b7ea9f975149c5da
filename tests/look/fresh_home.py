"""Imported first by the scoring scripts and the scenarios' conftest: points
HOME and the XDG folders at a fresh folder of their own (removed at the end),
so that neither ezdxf's nor matplotlib's settings, nor the programs', come
from the caller's home or go into it."""

import atexit
import os
import shutil
import tempfile

_home = tempfile.mkdtemp(prefix="look-home-")
atexit.register(shutil.rmtree, _home, True)
os.environ["HOME"] = _home
for _name, _below in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                      ("XDG_CACHE_HOME", ".cache"), ("XDG_STATE_HOME", ".local/state"),
                      ("XDG_RUNTIME_DIR", ".run")):
    os.makedirs(os.path.join(_home, _below), mode=0o700)
    os.environ[_name] = os.path.join(_home, _below)
os.environ.pop("MPLCONFIGDIR", None)
