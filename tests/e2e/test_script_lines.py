"""Scripts end their lines alike whatever system wrote them (CR, LF or CR LF)."""

import ezdxf

BATCH_BOUND = 90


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

