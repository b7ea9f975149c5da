"""Drawings that other DXF writers made (tests/data/dxf/other_*.dxf, see
PROVENANCE.md there) open in a batch run and save a copy that ezdxf reads
plainly, holding the same entities where they were. Some of these files
ezdxf itself reads only in its recover mode, or not at all (then as the
look score reads them); the copy Orlix saves needs no recovery."""

import shutil
import sys
from pathlib import Path

import ezdxf
import pytest

from test_dxf_roundtrip import UNATTENDED, BATCH_BOUND, script

DATA = "tests/data/dxf"
SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "look"))
from score_look import reference_document  # noqa: E402


def other_drawings():
    return sorted(path.name for path in (SOURCE / DATA).glob("other_*.dxf"))


def geometry(doc):
    """Model space as sorted (type, layer, points) of each entity, rounded."""
    def points(entity):
        kind = entity.dxftype()
        if kind == "LINE":
            found = [entity.dxf.start, entity.dxf.end]
        elif kind == "POLYLINE":
            found = list(entity.points())
        elif kind == "LWPOLYLINE":
            found = [(x, y) for x, y, *_ in entity.get_points()]
        elif entity.dxf.hasattr("insert"):
            found = [entity.dxf.insert]
        elif entity.dxf.hasattr("center"):
            found = [entity.dxf.center]
        else:
            found = []
        return tuple(tuple(round(value, 6) for value in point) for point in found)
    return sorted((entity.dxftype(), entity.dxf.layer, points(entity)) for entity in doc.modelspace())


@pytest.mark.parametrize("name", other_drawings())
def test_a_drawing_another_writer_made_saves_a_copy_that_reads_the_same(orlix, name):
    drawing = orlix.work / name
    shutil.copyfile(orlix.source_dir / DATA / name, drawing)
    expected = geometry(reference_document(drawing))
    assert expected, "ezdxf finds nothing in %s" % name
    copy = orlix.work / ("copy-" + name)
    result = orlix.run_batch("-b", script(orlix, "save.scr", ["_SAVEAS", str(copy), "_EXIT"]), drawing,
                             timeout=BATCH_BOUND, env=UNATTENDED)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    assert result.returncode == 0, out
    assert copy.exists(), out
    saved = ezdxf.readfile(str(copy))
    assert geometry(saved) == expected, out
    assert not saved.audit().has_errors, out
