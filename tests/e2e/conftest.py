"""The fixture every scenario gets: a Session with a screen and a fresh home,
torn down afterwards; a screenshot and the program's output stay in the
scenario's output folder when it fails."""

import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from orlix_e2e import Session  # noqa: E402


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
    session = Session(name, Path(out_root) / Path(request.node.fspath).stem / name, program, source)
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
