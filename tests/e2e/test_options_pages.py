"""OPTIONS shows the program's settings on pages of their own (Files, Open
and Save, Drafting, Selection, User Preferences beside Display); what the
user sets there is what the variables hold afterwards, and a folder that does
not exist is refused with a message while the dialog stays open. PDFATTACH
with FILEDIA 1 takes its PDF file from the file dialog, and a sheet made
"From Template..." on the tabs' menu takes its template drawing from one."""

import ezdxf

from test_addon_documents import answer_of, run_live
from test_addon_files import show
from test_pdf_underlay import write_pdf

OPTIONS = r"^Options$"


def open_options(orlix):
    orlix.focus(orlix.main_window)
    orlix.command("OPTIONS")
    dialog = orlix.wait_window(OPTIONS)
    orlix.wait_idle()
    orlix.focus(dialog)
    return dialog


def set_field(orlix, page_key, field_key, text):
    """Alt+page_key brings the page up, Alt+field_key goes to the field,
    whose text the typed one replaces."""
    orlix.key("alt+" + page_key)
    orlix.key("alt+" + field_key)
    orlix.key("ctrl+a")
    orlix.type(text)


def variables(orlix, tag, *names):
    """The variables' values as LISP prints them, asked at the command line."""
    orlix.focus(orlix.main_window)
    orlix.command(show(tag, "(list %s)" % " ".join('(getvar "%s")' % name for name in names)))
    return answer_of(orlix, tag)


def test_the_options_pages_set_the_programs_variables(orlix):
    saves = orlix.work / "autosaves"
    saves.mkdir()
    run_live(orlix, [])
    assert variables(orlix, "BEFORE", "PICKBOX", "SAVETIME", "APERTURE", "PICKADD") == "(3 10 10 2)"

    open_options(orlix)
    set_field(orlix, "s", "p", "9")           # Selection: Pickbox size
    orlix.key("alt+h")                        # ticks Use Shift to add: PICKADD 0
    set_field(orlix, "o", "m", "25")          # Open and Save: minutes between saves
    set_field(orlix, "r", "a", "14")          # Drafting: aperture
    set_field(orlix, "i", "a", str(saves))    # Files: automatic save file location
    orlix.key("Return")
    orlix.wait_no_window(OPTIONS)

    said = variables(orlix, "AFTER", "PICKBOX", "SAVETIME", "APERTURE", "PICKADD", "SAVEFILEPATH")
    assert said.startswith("(9 25 14 0 "), said
    assert str(saves) in said, said


def test_a_folder_that_does_not_exist_is_refused_and_the_dialog_stays(orlix):
    run_live(orlix, [])
    before = variables(orlix, "BEFORE", "SAVEFILEPATH")
    dialog = open_options(orlix)
    set_field(orlix, "i", "a", str(orlix.work / "no such folder"))
    orlix.key("Return")
    shown = lambda: [window for window, title in orlix._windows() if title == "Options"]
    orlix.wait_for(lambda: len(shown()) == 2, "the message beside the dialog")
    orlix.key("Return")                       # the message's OK
    orlix.wait_for(lambda: len(shown()) == 1, "the message to go, the dialog staying")
    orlix.focus(dialog)
    orlix.key("Escape")
    orlix.wait_no_window(OPTIONS)
    assert variables(orlix, "AFTER", "SAVEFILEPATH") == before


def test_pdfattach_takes_its_file_from_the_file_dialog(orlix):
    pdf = write_pdf(orlix.work / "site plan.pdf")
    orlix.start()
    orlix.focus(orlix.main_window)
    orlix.command("PDFATTACH")
    orlix.wait_window(r"^Select PDF File$")
    orlix.type(str(pdf))
    orlix.key("Return")
    orlix.wait_no_window(r"^Select PDF File$")
    # The main window has the keyboard again once the program has taken it
    # back (there is no window manager to give it at once).
    orlix.focus(orlix.main_window)
    orlix.wait_idle()
    orlix.key("Return")                       # page 1
    orlix.command("10,20")
    orlix.command("2")
    orlix.command("0")
    orlix.wait_idle()
    saved = orlix.save_as("with-pdf.dxf")
    doc = ezdxf.readfile(str(saved))
    found = list(doc.modelspace().query("PDFUNDERLAY"))
    assert len(found) == 1, [e.dxftype() for e in doc.modelspace()]
    assert tuple(found[0].dxf.insert)[:2] == (10.0, 20.0) and abs(found[0].dxf.scale_x - 2.0) < 1e-9
    assert doc.entitydb.get(found[0].dxf.underlay_def_handle).dxf.filename == str(pdf)


def test_a_sheet_from_a_template_takes_the_template_from_the_file_dialog(orlix):
    template = orlix.work / "title block.dxf"
    source = ezdxf.new()
    source.layout("Layout1").add_circle((40, 30), 17)
    source.saveas(template)
    drawing = orlix.work / "plan.dxf"
    ezdxf.new().saveas(drawing)

    orlix.start(drawing)
    orlix.focus(orlix.main_window)
    (left, _, _, bottom), _ = orlix.view()
    before = orlix.grab()
    orlix.click(left + 28, bottom + 12, button=3)   # the Model tab's menu
    orlix.wait_change(before, (left, max(0, bottom - 300), left + 400, bottom + 40), least=500)
    orlix.key("Down", "Down", "Return")             # New, From Template...
    orlix.wait_window(r"^Select Template$")
    orlix.type(str(template))
    orlix.key("Return")
    orlix.wait_no_window(r"^Select Template$")
    orlix.focus(orlix.main_window)
    orlix.key("Return")                             # the template's first sheet
    orlix.wait_idle()
    saved = orlix.save_as("from-template.dxf")

    doc = ezdxf.readfile(str(saved))
    sheets = [name for name in doc.layouts.names() if name not in ("Model", "Layout1")]
    assert len(sheets) == 1, doc.layouts.names()
    circles = list(doc.layout(sheets[0]).query("CIRCLE"))
    assert len(circles) == 1 and abs(circles[0].dxf.radius - 17) < 1e-9, [e.dxftype() for e in doc.layout(sheets[0])]
    assert not doc.layout("Layout1").query("CIRCLE")
