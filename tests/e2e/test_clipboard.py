"""Drawings through the clipboard: entities copied in one drawing offer the
drawing data and two pictures to other programs and paste into a second
drawing at the point typed; a clipboard whose drawing data is damaged is
refused with a message and changes nothing."""

import json
import random

import ezdxf

DRAWING_MIME = "application/x-orlix-embed-source"
DESCRIPTOR_MIME = "application/x-orlix-object-descriptor+json"
PICTURE_MIMES = ("image/svg+xml", "image/png")

# A batch run that goes wrong must end on its own well within this.
BATCH_BOUND = 90


def entities(path):
    """The model space of a saved drawing, read by ezdxf, as sorted
    (type, rounded geometry) pairs."""
    found = []
    for entity in ezdxf.readfile(str(path)).modelspace():
        if entity.dxftype() == "LINE":
            geometry = (tuple(round(v, 6) for v in entity.dxf.start),
                        tuple(round(v, 6) for v in entity.dxf.end))
        elif entity.dxftype() == "CIRCLE":
            geometry = (tuple(round(v, 6) for v in entity.dxf.center), round(entity.dxf.radius, 6))
        else:
            geometry = ()
        found.append((entity.dxftype(), geometry))
    return sorted(found)


def drawing_of_another_program(path):
    """A line and a circle, written by ezdxf."""
    document = ezdxf.new()
    space = document.modelspace()
    space.add_line((10, 20), (110, 20))
    space.add_circle((60, 45), 25)
    document.saveas(str(path))
    return path


def test_copied_entities_offer_data_and_pictures_and_paste_into_a_second_drawing(orlix):
    first = drawing_of_another_program(orlix.work / "first.dxf")
    orlix.start(first)
    orlix.command("copyclip")
    orlix.command("all")
    orlix.key("Return")
    targets = orlix.wait_for(lambda: (lambda t: t if t and DRAWING_MIME in t else None)(orlix.clipboard()),
                             "the copied drawing on the clipboard")
    for mime in PICTURE_MIMES + (DESCRIPTOR_MIME,):
        assert mime in targets, targets
    descriptor = json.loads(orlix.clipboard(DESCRIPTOR_MIME))
    assert descriptor["source"] == "first.dxf", descriptor
    assert descriptor["extent"]["cx"] > 0 and descriptor["extent"]["cy"] > 0, descriptor
    png = orlix.clipboard("image/png")
    assert png.startswith(b"\x89PNG"), png[:16]

    saved_first = orlix.save_as("first-saved.dxf")
    orlix.command("new")
    orlix.wait_title(r"Drawing\d+\.dxf")
    # The base of what was copied is its lower left corner, (10, 20).
    orlix.command("pasteclip")
    orlix.command("200,100")
    orlix.wait_title(r"Drawing\d+\.dxf\*")
    second = orlix.save_as("second.dxf")

    assert entities(saved_first) == entities(first)
    assert entities(second) == sorted([
        ("LINE", ((200.0, 100.0, 0.0), (300.0, 100.0, 0.0))),
        ("CIRCLE", ((250.0, 125.0, 0.0), 25.0)),
    ])


def damaged_drawing_data(orlix, kind):
    """Drawing data under our MIME type that is no whole drawing."""
    if kind == "truncated":
        whole = drawing_of_another_program(orlix.work / "whole.dxf").read_bytes()
        return whole[: len(whole) // 2]
    generator = random.Random(50)
    return bytes(generator.randrange(256) for _ in range(4096))


def paste_is_refused(orlix, kind):
    """A batch run pastes the damaged data into a drawing and saves it."""
    drawing = drawing_of_another_program(orlix.work / "kept.dxf")
    saved = orlix.work / "kept-after.dxf"
    script = orlix.work / "paste.scr"
    script.write_text("\n".join(["PASTECLIP", "_SAVEAS", str(saved), "_EXIT"]) + "\n")
    holder = orlix.hold_clipboard({DRAWING_MIME: damaged_drawing_data(orlix, kind)})
    try:
        result = orlix.run_batch("-b", script, drawing, timeout=BATCH_BOUND)
    finally:
        holder.close()
    out = result.stdout.decode("utf-8", "replace")
    assert result.returncode == 0, out + result.stderr.decode("utf-8", "replace")
    assert "The drawing data on the clipboard is damaged or incomplete." in out, out
    # Refused before anything was asked.
    assert "Specify insertion point" not in out, out
    assert entities(saved) == entities(drawing)


def test_truncated_drawing_data_on_the_clipboard_is_refused_and_changes_nothing(orlix):
    paste_is_refused(orlix, "truncated")


def test_random_bytes_as_drawing_data_are_refused_and_change_nothing(orlix):
    paste_is_refused(orlix, "random")


def test_ctrl_c_and_ctrl_v_copy_and_paste_between_drawings(orlix):
    first = drawing_of_another_program(orlix.work / "keys.dxf")
    orlix.start(first)
    orlix.focus(orlix.main_window)
    orlix.key("ctrl+c")
    orlix.command("all")
    orlix.key("Return")
    orlix.wait_for(lambda: DRAWING_MIME in (orlix.clipboard() or []), "the copied drawing on the clipboard")
    orlix.command("new")
    orlix.wait_title(r"Drawing\d+\.dxf")
    orlix.key("ctrl+v")
    orlix.command("0,0")
    orlix.wait_title(r"Drawing\d+\.dxf\*")
    pasted = orlix.save_as("pasted.dxf")
    assert entities(pasted) == sorted([
        ("LINE", ((0.0, 0.0, 0.0), (100.0, 0.0, 0.0))),
        ("CIRCLE", ((50.0, 25.0, 0.0), 25.0)),
    ])
