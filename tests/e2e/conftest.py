"""The fixture every scenario gets: a Session with a screen and a fresh home,
torn down afterwards; a screenshot and the program's output stay in the
scenario's output folder when it fails."""

import builtins
import importlib
import importlib.util
import os
import shutil
import sys
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
# This process too gets a home of its own: ezdxf brings matplotlib, which
# keeps its settings and font cache there.
sys.path.insert(0, str(Path(__file__).parent.parent / "look"))
import fresh_home  # noqa: E402,F401

import pytest  # noqa: E402


class _LoadedWhenUsed(types.ModuleType):
    """Stands for a module until something of it is used: then the module
    is imported and everything is read from it."""

    def __getattr__(self, attribute):
        return getattr(_load_now(self.__name__), attribute)


def _load_now(name):
    if isinstance(sys.modules.get(name), _LoadedWhenUsed):
        del sys.modules[name]
    return importlib.import_module(name)


_import = builtins.__import__


def _import_parts_from_the_module(name, globals=None, locals=None, fromlist=(), level=0):
    # A part of a module that stands in (`from ezdxf.enums import ...`) is
    # imported from the module itself, loaded first: under the stand-in the
    # part would be loaded twice, once more by the module.
    if level == 0:
        top = name.partition(".")[0]
        if (top != name or fromlist) and isinstance(sys.modules.get(top), _LoadedWhenUsed):
            _load_now(top)
    return _import(name, globals, locals, fromlist, level)


def _load_when_used(name):
    """Makes `import name` cheap: most scenarios import ezdxf and many never
    read a drawing; loading it takes over a second of processor time."""
    if name not in sys.modules and importlib.util.find_spec(name) is not None:
        sys.modules[name] = _LoadedWhenUsed(name)
        builtins.__import__ = _import_parts_from_the_module


_load_when_used("ezdxf")

from orlix_e2e import Session  # noqa: E402


def pytest_configure(config):
    config.addinivalue_line("markers", "glx: the scenario's screen offers OpenGL (GLX); others' do not")


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when == "call":
        item.scenario_failed = report.failed


@pytest.fixture
def orlix(request):
    program = os.environ.get("ORLIX_PROGRAM")
    source = os.environ.get("ORLIX_SOURCE_DIR")
    out_root = os.environ.get("ORLIX_E2E_OUT")
    if not program or not source or not out_root:
        pytest.fail("ORLIX_PROGRAM, ORLIX_SOURCE_DIR and ORLIX_E2E_OUT must be set (CTest sets them)")
    name = request.node.name
    session = Session(name, Path(out_root) / Path(request.node.fspath).stem / name, program, source,
                      glx=request.node.get_closest_marker("glx") is not None)
    try:
        yield session
    finally:
        if getattr(request.node, "scenario_failed", True):
            shot = session.save_screenshot("failure.png")
            print("\nscreenshot of the failure: %s" % shot)
            for path in sorted(session.out.glob("orlix-*.out")) + sorted(session.out.glob("orlix-*.err")):
                text = path.read_text(errors="replace")
                if text.strip():
                    print("--- %s (last 40 lines)\n%s" % (path.name, "\n".join(text.splitlines()[-40:])))
        session.close()
        # A sanitized program that met a fault fails the scenario, whatever
        # the scenario judged (the report may come as the program ends).
        reports = session.sanitizer_reports()
        if reports:
            pytest.fail("a sanitizer reported a fault:\n" +
                        "\n".join("--- %s\n%s" % report for report in reports), pytrace=False)
        # What a scenario that passed leaves tells nobody anything.
        if not getattr(request.node, "scenario_failed", True):
            shutil.rmtree(session.out, ignore_errors=True)
            try:
                session.out.parent.rmdir()
            except OSError:
                pass
