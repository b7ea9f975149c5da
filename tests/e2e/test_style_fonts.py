"""A drawing whose text style names a font that is nowhere: FONTALT stands in
for it and the command line says so; when FONTALT is nowhere either the user
is asked for a font once, and a run nobody watches asks nothing."""

import ezdxf

CHOOSER = r"^Choose a font in place of "


def drawing_with_font(path, font):
    """An ezdxf drawing with a text in a style whose shape font is `font`."""
    doc = ezdxf.new()
    doc.styles.new("Labels", dxfattribs={"font": font})
    doc.modelspace().add_text("PLAN", dxfattribs={"style": "Labels", "height": 2.5})
    doc.saveas(str(path))
    return path


def open_typed(orlix, path):
    """OPEN with the name typed (commands in lower case: a capital's Shift,
    held, is an override key)."""
    orlix.command("filedia 0")
    orlix.command("open")
    orlix.command(str(path))


def wait_title(orlix, text):
    orlix.wait_for(lambda: text in (orlix.title(orlix.main_window) or ""),
                   "the main window's title to show %r" % text)


def batch(orlix, lines):
    script = orlix.work / "fonts.scr"
    script.write_text("\n".join(lines + ["_EXIT"]) + "\n")
    result = orlix.run_batch("-b", script)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out[-3000:]
    return out


def test_fontalt_stands_in_for_a_missing_font_once_and_a_batch_run_asks_nothing(orlix):
    first = drawing_with_font(orlix.work / "first.dxf", "romans.shx")
    second = drawing_with_font(orlix.work / "second.dxf", "ROMANS.SHX")
    plain = drawing_with_font(orlix.work / "plain.dxf", "txt")
    out = batch(orlix, ["FILEDIA 0", "_OPEN", str(plain), "_OPEN", str(first), "_OPEN", str(second)])
    assert out.count("Substituting [simplex.shx] for [romans.shx]") == 1, out[-3000:]
    assert "for [txt]" not in out

    # FONTALT nowhere: a run nobody watches does not wait for an answer.
    out = batch(orlix, ["FONTALT", "nofont.shx", "FILEDIA 0", "_OPEN", str(first)])
    assert "Substituting" not in out


def test_a_missing_font_with_fontalt_nowhere_is_asked_for_once(orlix):
    chosen = orlix.work / "mine.shx"
    chosen.write_bytes(b"a shape font of the user's own\n")
    plain = drawing_with_font(orlix.work / "plain.dxf", "txt")
    first = drawing_with_font(orlix.work / "first.dxf", "romans.shx")
    second = drawing_with_font(orlix.work / "second.dxf", "ROMANS.SHX")
    orlix.start()
    orlix.command("fontalt")
    orlix.command("nofont.shx")

    # Fonts that resolve ask nothing.
    open_typed(orlix, plain)
    wait_title(orlix, "plain.dxf")
    orlix.wait_idle()
    assert orlix.find_window(CHOOSER) is None

    open_typed(orlix, first)
    orlix.wait_window(CHOOSER + r"romans\.shx")
    orlix.type(str(chosen))
    orlix.key("Return")
    orlix.wait_no_window(CHOOSER)
    wait_title(orlix, "first.dxf")

    # The choice holds for the name in any letter case.
    open_typed(orlix, second)
    wait_title(orlix, "second.dxf")
    orlix.wait_idle()
    assert orlix.find_window(CHOOSER) is None


def test_a_drawing_named_at_start_gets_the_same_message_and_question(orlix):
    first = drawing_with_font(orlix.work / "first.dxf", "romans.shx")
    second = drawing_with_font(orlix.work / "second.dxf", "ROMANS.SHX")
    script = orlix.work / "quit.scr"
    script.write_text("_EXIT\n")
    result = orlix.run_batch(first, "-b", script)
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0 and out.count("Substituting [simplex.shx] for [romans.shx]") == 1, out[-3000:]

    # FONTALT nowhere, kept for the next start: the drawing given at start
    # asks, and the answer holds for the drawings opened after it.
    batch(orlix, ["FONTALT", "nofont.shx"])
    chosen = orlix.work / "mine.shx"
    chosen.write_bytes(b"a shape font of the user's own\n")
    orlix.start(first, wait_for_window=False)
    orlix.wait_window(CHOOSER + r"romans\.shx")
    orlix.type(str(chosen))
    orlix.key("Return")
    orlix.wait_no_window(CHOOSER)
    # The main window as it shows the drawing: a window titled "Orlix" seen
    # while the start ends may not be the one that stays.
    orlix.main_window = orlix.wait_window(r"^Orlix.*first\.dxf")
    orlix.wait_idle()
    open_typed(orlix, second)
    wait_title(orlix, "second.dxf")
    orlix.wait_idle()
    assert orlix.find_window(CHOOSER) is None
