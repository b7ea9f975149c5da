"""Other programs read and set, through the drawing's preferences, the
number of contour lines a surface is drawn with and the smoothness of
rendered curved solids. The drawing keeps both in its header ($ISOLINES,
$FACETRES): what another program wrote reads back, a drawing without them
reads their defaults, a value out of range is refused and changes nothing,
a change can be undone, and the saved drawing carries what was set."""

import ezdxf

from orlix_e2e import start_served
from test_automation_drawing_info import open_fixture, refused


def drawing_with_isolines(session, count):
    """An ezdxf drawing whose header holds $ISOLINES (which ezdxf does not
    write by itself) but no $FACETRES."""
    document = ezdxf.new("R2010")
    document.modelspace().add_line((0, 0), (10, 0))
    path = session.work / "surfaces.dxf"
    document.saveas(path)
    text = path.read_text()
    marker = "  9\n$ACADMAINTVER\n"
    assert marker in text
    path.write_text(text.replace(marker, "  9\n$ISOLINES\n 70\n%d\n%s" % (count, marker), 1))
    assert ezdxf.readfile(path).header.get("$ISOLINES") == count
    return path


def test_a_client_sets_contour_lines_and_smoothness_kept_in_the_header(orlix):
    client = start_served(orlix)
    _, document = open_fixture(orlix, client, drawing_with_isolines(orlix, 12))
    preferences = client.get(document, "Preferences")

    assert client.get(preferences, "ContourLinesPerSurface") == 12
    assert client.get(preferences, "RenderSmoothness") == 0.5

    client.put(preferences, "ContourLinesPerSurface", 20)
    client.put(preferences, "RenderSmoothness", 2.5)
    for member, value in (("ContourLinesPerSurface", -1), ("ContourLinesPerSurface", 2048),
                          ("RenderSmoothness", 0.001), ("RenderSmoothness", 10.5)):
        refused(client, client.put, preferences, member, value)
    assert client.get(preferences, "ContourLinesPerSurface") == 20
    assert client.get(preferences, "RenderSmoothness") == 2.5

    # A change is a step the user can undo.
    client.put(preferences, "RenderSmoothness", 7.25)
    orlix.command("U")
    orlix.wait_for(lambda: client.get(preferences, "RenderSmoothness") == 2.5, "the user's U taking it back")
    assert client.get(preferences, "ContourLinesPerSurface") == 20

    saved = ezdxf.readfile(orlix.save_as("surfaces-saved.dxf"))
    assert saved.header.get("$ISOLINES") == 20
    assert saved.header.get("$FACETRES") == 2.5
    auditor = saved.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]
