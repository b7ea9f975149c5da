"""A small drawing whose blocks insert one another ten times over, eight
deep (a hundred million lines from 24 KB), written by ezdxf: a batch run
that only saves it saves it whole at once, with a screen and without one,
and never reads its blocks for a picture; opened in the window, the view
draws part of it in bounded memory, says on the command line what it left
out and takes the next command; keys pressed while it first draws the
blocks stop the drawing of them, and Escape pressed while REGEN draws them
stops the regeneration."""

import sys

import ezdxf

from orlix_e2e import SCREEN_HEIGHT, SCREEN_WIDTH, start_served
from test_regen_input import Presser, regen, stopped_within

BATCH_BOUND = 90
LEVELS = 8
# Peak memory a run of the program may reach with this drawing: its blocks
# drawn in full would take gigabytes.
MOST_MEMORY_KB = 1024 * 1024

# Runs the program as a child and tells its peak memory on standard error;
# the program dies with it (a run cut short by the scenario's bound leaves
# nothing behind).
RSS_LAUNCHER = (sys.executable, "-c", """
import ctypes, resource, signal, subprocess, sys
libc = ctypes.CDLL(None)
code = subprocess.call(sys.argv[1:], preexec_fn=lambda: libc.prctl(1, signal.SIGKILL))
sys.stderr.write("\\nPEAK-KB %d\\n" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(code if code >= 0 else 1)
""")


def write_nested(path, levels=LEVELS):
    """K0 inserts K1 ten times, K1 inserts K2 ten times ... and the last
    block holds one short line; model space holds one K0."""
    doc = ezdxf.new("R2010")
    doc.blocks.new("K%d" % levels).add_line((0, 0), (0.5, 0.5), dxfattribs={"color": 3})
    for n in range(levels - 1, -1, -1):
        block = doc.blocks.new("K%d" % n)
        step = 10.0 ** ((levels - 1 - n) // 2)
        for i in range(10):
            at = (i * step, 0) if (levels - 1 - n) % 2 == 0 else (0, i * step)
            block.add_blockref("K%d" % (n + 1), at)
    doc.modelspace().add_blockref("K0", (0, 0))
    doc.saveas(path)


def assert_saved_whole(path, levels=LEVELS):
    doc = ezdxf.readfile(path)
    assert [e.dxf.name for e in doc.modelspace() if e.dxftype() == "INSERT"] == ["K0"]
    for n in range(levels):
        inserts = [e.dxf.name for e in doc.blocks.get("K%d" % n) if e.dxftype() == "INSERT"]
        assert inserts == ["K%d" % (n + 1)] * 10, (n, inserts)
    assert [e.dxftype() for e in doc.blocks.get("K%d" % levels)] == ["LINE"]


def peak_kb(result):
    lines = [line for line in result.stderr.decode(errors="replace").splitlines() if line.startswith("PEAK-KB ")]
    assert lines, "the launcher told no peak memory"
    return int(lines[-1].split()[1])


def test_a_batch_run_that_only_saves_nested_blocks_saves_them_whole_at_once(orlix):
    drawing = orlix.work / "nested.dxf"
    write_nested(drawing)
    runs = {
        "with a screen": {},
        "without a screen": {"DISPLAY": None, "QT_QPA_PLATFORM": "offscreen"},
    }
    for label, env in runs.items():
        saved = orlix.work / ("saved %s.dxf" % label)
        script = orlix.work / "save.scr"
        script.write_text("_SAVEAS\n%s\n_EXIT\n" % saved)
        result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND, env=env, launcher=RSS_LAUNCHER)
        out = result.stdout.decode("utf-8", "replace")
        assert result.returncode == 0, "%s: the run ended with %d:\n%s" % (label, result.returncode, out)
        assert_saved_whole(saved)
        assert peak_kb(result) < MOST_MEMORY_KB, "%s: %d KB at the peak" % (label, peak_kb(result))
        # Nothing was drawn, so nothing was left out.
        assert "drawn in full" not in out, out


def start_on_nested(orlix, wait=True):
    """The program on the nested drawing, started with a script that only
    says it ran: the command line's text is then on its output too."""
    drawing = orlix.work / "nested.dxf"
    write_nested(drawing)
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    orlix.start("-b", script, drawing, wait_for_window=wait)
    if not wait:
        orlix.main_window = orlix.wait_window(r"Orlix")
    orlix.wait_for(lambda: "LIVE-START" in orlix.output(), "the start script to run")


def peak_memory_kb(orlix):
    with open("/proc/%d/status" % orlix.process.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no peak memory for the program")


def test_the_view_draws_part_of_nested_blocks_in_bounded_memory_and_says_what_it_left_out(orlix):
    start_on_nested(orlix)
    orlix.wait_for(lambda: "Block K0 was not drawn in full" in orlix.output(), "what was left out to be told",
                   timeout=120)
    orlix.wait_idle()
    told = [line for line in orlix.output().splitlines() if "Block K0 was not drawn in full" in line]
    # K0's blocks hold 10 + 100 + ... + 10^8 references and 10^8 lines.
    assert len(told) == 1 and "of the 211111110 objects inside its blocks" in told[0], told
    # Part of it shows.
    rect, background = orlix.view()
    left, top, right, bottom = rect
    colours = orlix.grab().colours(left + 6, top + 6, right - 6, bottom - 6, step=2)
    assert sum(count for colour, count in colours.items() if colour != background) > 100, colours
    assert peak_memory_kb(orlix) < MOST_MEMORY_KB
    # The program takes the next command.
    orlix.focus(orlix.main_window)
    orlix.command('(prin1 (strcat "NEXT" "-COMMAND"))')
    orlix.wait_for(lambda: "NEXT-COMMAND" in orlix.output(), "the next command to run")


def test_keys_pressed_while_the_view_first_draws_nested_blocks_stop_the_drawing_of_them(orlix):
    # Shift again and again, as a hand waiting for the program presses it,
    # from before the window shows, the pointer where the window comes: the
    # first picture of the drawing is under way while the keys arrive.
    orlix.move(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
    with Presser(orlix, [("key", "Shift_L")], interval=0.02):
        start_on_nested(orlix, wait=False)
        orlix.wait_for(lambda: "The drawing of blocks was stopped: block K0 is not drawn in full." in orlix.output(),
                       "the drawing of the blocks to stop")
    orlix.wait_idle()
    # Stopped before the limits cut it.
    assert "was not drawn in full" not in orlix.output(), orlix.output()
    assert peak_memory_kb(orlix) < MOST_MEMORY_KB
    # The program takes the next command.
    orlix.focus(orlix.main_window)
    orlix.command('(prin1 (strcat "NEXT" "-COMMAND"))')
    orlix.wait_for(lambda: "NEXT-COMMAND" in orlix.output(), "the next command to run")


def test_escape_pressed_while_regen_draws_nested_blocks_stops_it(orlix):
    drawing = orlix.work / "nested.dxf"
    write_nested(drawing)
    script = orlix.work / "live.scr"
    script.write_text('(prin1 (strcat "LIVE" "-START"))\n')
    client = start_served(orlix, "-b", script, drawing)
    orlix.wait_for(lambda: "Block K0 was not drawn in full" in orlix.output(), "the first picture to be drawn",
                   timeout=120)
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    document = client.get("/Application", "ActiveDocument")
    # Escape again and again while REGEN runs (sent by the automation
    # interface): the regeneration stops, the limits never cut it.
    told = orlix.output().count("was not drawn in full")
    with Presser(orlix, [("key", "Escape")], interval=0.02):
        assert stopped_within(orlix, client, document), "Escape never stopped REGEN of the nested blocks"
    orlix.wait_idle()
    assert peak_memory_kb(orlix) < MOST_MEMORY_KB
    # The next REGEN draws what the limits allow again.
    assert not regen(orlix, client, document)
    orlix.wait_for(lambda: orlix.output().count("was not drawn in full") > told, "what was left out to be told")
