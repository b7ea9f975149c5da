"""Scripts end their lines alike whatever system wrote them (CR, LF or CR LF),
and a script run from another script that stops at a line it cannot take
fails the whole batch run, as a failing start-up script does."""

import re

import ezdxf

BATCH_BOUND = 90
# The longest line a script may hold.
LINE_BOUND = 8191


def lines_of(path):
    return sorted(((round(line.dxf.start.x, 3), round(line.dxf.start.y, 3)),
                   (round(line.dxf.end.x, 3), round(line.dxf.end.y, 3)))
                  for line in ezdxf.readfile(str(path)).modelspace().query("LINE"))


def test_a_script_with_any_line_ends_draws_and_saves_under_the_name_it_gives(orlix):
    """A point and a file name answered on lines ended by CR only (or by CR
    LF, or LF): each line is one answer, the file name as much as the point."""
    for ending, name in ((b"\r", "cr"), (b"\r\n", "crlf"), (b"\n", "lf")):
        target = orlix.work / ("%s.dxf" % name)
        script = orlix.work / ("%s.scr" % name)
        lines = [b"FILEDIA 0", b"LINE", b"1,2", b"3,4", b"", b"SAVEAS", str(target).encode(), b"_EXIT"]
        script.write_bytes(ending.join(lines) + ending)
        result = orlix.run_batch("-b", script, timeout=BATCH_BOUND)
        out = result.stdout.decode("utf-8", "replace")
        assert target.exists(), "%s: nothing saved as %s:\n%s" % (name, target, out[-3000:])
        assert lines_of(target) == [((1, 2), (3, 4))], name
        assert result.returncode == 0, "%s: the run ended with %d" % (name, result.returncode)


def test_a_long_line_in_a_script_run_by_a_script_fails_the_batch_run(orlix):
    drawing = orlix.copy_sample()
    before = drawing.read_bytes()
    inner = orlix.work / "inner.scr"
    inner.write_bytes(b'(setq note "' + b"x" * LINE_BOUND + b'")\n_ERASE _ALL \n')
    outer = orlix.work / "outer.scr"
    outer.write_bytes(("_SCRIPT\n%s\nLINE\n5,5\n6,6\n\n_QSAVE\n_EXIT\n" % inner).encode())
    result = orlix.run_batch("-b", outer, drawing, timeout=BATCH_BOUND)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    assert result.returncode != 0, "the batch run ended with 0:\n" + out[-3000:]
    where = r"inner\.scr, line 1: The line is longer than %d bytes" % LINE_BOUND
    assert re.search(where, err), "stderr does not name the line:\n" + err[-3000:]
    # Nothing after the refused line ran: neither the rest of the inner
    # script nor the outer script's save.
    assert drawing.read_bytes() == before
