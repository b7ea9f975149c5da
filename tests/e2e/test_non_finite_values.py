"""Infinity and not-a-number never reach the drawing, whatever sends them to
a command's prompt. Typed, "1e400" and "nan,0" are refused with the prompt's
message; the same values handed over by LISP's command call or by a module's
CommandW and CmdW are refused with the same message ("Invalid point.",
"Requires valid numeric distance or second point" ...), and the program that
sent them is told its command failed. A LISP expression at a prompt whose
value is not finite is refused as a typed value is, and the prompt asks
again. Scripts run in a batch on a drawing another program wrote; the saved
drawing (ezdxf, every number of it finite) and the command line's text
judge."""

import math

import ezdxf

from test_addon import module_folder, run_script
from test_addon_files import answer, lisp, show

GUARD = "orlix_guard_addon"
INF = "(expt 10.0 400)"
NAN = "(- (expt 10.0 400) (expt 10.0 400))"
POINT_REFUSED = "Invalid point."
POINT_OR_KEYWORD_REFUSED = "Point or option keyword required."
DISTANCE_REFUSED = "Requires valid numeric distance or second point"
SCALE_REFUSED = "Requires valid numeric distance or second point, or option keyword."


def drawing(orlix):
    """One line, written by ezdxf."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((1, 1), (4, 5))
    path = orlix.work / "line.dxf"
    doc.saveas(path)
    return path


def numbers(entity):
    """Every number of the entity's attributes, coordinates one by one."""
    for value in entity.dxfattribs().values():
        if isinstance(value, (int, float)):
            yield float(value)
        elif hasattr(value, "__iter__") and not isinstance(value, str):
            yield from (float(v) for v in value)


def contents(path):
    """The saved entities, each by kind and numbers; none may be other than finite."""
    found = []
    for entity in ezdxf.readfile(path).modelspace():
        values = list(numbers(entity))
        assert all(math.isfinite(v) for v in values), (entity.dxftype(), values)
        found.append(entity.dxftype())
    return sorted(found)


def after(out, line):
    """What the command line showed from the script's line on."""
    at = out.find(line)
    assert at >= 0, "the line %r did not run:\n%s" % (line, out[-3000:])
    return out[at:]


def test_lisp_command_calls_with_infinity_or_not_a_number_are_refused_as_typed(orlix):
    source = drawing(orlix)
    saved = orlix.work / "refused.dxf"
    calls = [
        # call, what the prompt says
        ('(command "_SCALE" (entlast) "" "0,0" %s)' % INF, SCALE_REFUSED),
        ('(command "_LINE" (list %s 0.0) "5,5" "")' % NAN, POINT_REFUSED),
        ('(command "_LINE" "0,0" (list 5.0 %s) "")' % INF, POINT_OR_KEYWORD_REFUSED),
        ('(command "_CIRCLE" "0,0" %s)' % INF, DISTANCE_REFUSED),
        ('(command "_CIRCLE" "0,0" "_D" %s)' % NAN, DISTANCE_REFUSED),
    ]
    out = run_script(orlix, ["_OPEN", str(source)] + [call for call, _ in calls] + [
        # Typed, the same values: refused, and the next line answers.
        "_CIRCLE", "0,0", "1e400", "2",
        "_LINE", "nan,0", "1,1", "2,2", "",
        # A LISP expression at the prompt is refused as a typed value is.
        "_LINE", "(list %s 0.0)" % NAN, "3,3", "4,4", "",
        "_CIRCLE", "9,9", INF, "1",
        "_SAVEAS", str(saved),
    ])
    for call, message in calls:
        told = after(out, call)
        assert message in told.split("command failed")[0], (call, told[:600])
        assert "; error: command failed" in told[:800], (call, told[:800])
    typed = after(out, "1e400")
    assert DISTANCE_REFUSED in typed[:300], typed[:300]
    assert POINT_REFUSED in after(out, "nan,0")[:200], out[-3000:]
    assert POINT_REFUSED in after(out, "(list %s 0.0)" % NAN)[:400], out[-3000:]
    assert DISTANCE_REFUSED in after(out, "9,9")[:400], out[-3000:]
    # The line another program wrote, unchanged; the typed circles and lines.
    assert contents(saved) == ["CIRCLE", "CIRCLE", "LINE", "LINE", "LINE"], out[-3000:]
    doc = ezdxf.readfile(saved)
    assert sorted((tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2]) for e in doc.modelspace().query("LINE")) == [
        ((1, 1), (2, 2)), ((1, 1), (4, 5)), ((3, 3), (4, 4))]
    assert sorted(c.dxf.radius for c in doc.modelspace().query("CIRCLE")) == [1, 2]


def test_module_requests_with_infinity_or_not_a_number_fail_and_store_nothing(orlix):
    source = drawing(orlix)
    saved = orlix.work / "module.dxf"
    folder = module_folder(orlix, GUARD)
    cases = [
        # tag, centre and radius, form of the request, code, what the prompt says
        ("RADIUS-W", "0 0 %s" % INF, "W", -5001, DISTANCE_REFUSED),
        ("RADIUS-CW", "0 0 %s" % NAN, "CW", -5001, DISTANCE_REFUSED),
        ("CENTRE-W", "%s 0 1.0" % NAN, "W", -5001, POINT_REFUSED),
        ("CENTRE-CW", "0 %s 1.0" % INF, "CW", -5001, POINT_REFUSED),
        ("FINITE", "6 6 1.5", "CW", 5100, None),
    ]
    lines = ["_OPEN", str(source), '(setvar "XLOADPATH" %s)' % lisp(folder), '(xload "%s")' % GUARD]
    for tag, values, form, _, _ in cases:
        lines += ['(zebg-circle-at %s "%s")' % (values, form), show(tag, "(zebg-last)")]
    out = run_script(orlix, lines + ["_SAVEAS", str(saved)])
    for tag, values, form, code, message in cases:
        assert int(answer(out, tag).strip("()").split()[0]) == code, (tag, out[-3000:])
        if message:
            told = after(out, '(zebg-circle-at %s "%s")' % (values, form))
            assert message in told[:600], (tag, told[:600])
    assert contents(saved) == ["CIRCLE", "LINE"], out[-3000:]
    circle = ezdxf.readfile(saved).modelspace().query("CIRCLE")[0]
    assert (tuple(circle.dxf.center)[:2], circle.dxf.radius) == ((6, 6), 1.5)
