"""Other programs read and change the options of the current profile through
the Application's Preferences and its pages, and copy, rename, export,
import and delete profiles; what they set is what the program writes into
the profile it exports."""

import xml.etree.ElementTree as ElementTree

from orlix_e2e import start_served

E_FAIL = "TRIV_AC_X.Error.E_FAIL"
E_INVALIDARG = "TRIV_AC_X.Error.E_INVALIDARG"

# A property of every page: the value written, and where the exported
# profile keeps it (group, key), or None where the file keeps it otherwise.
WRITES = [
    ("Display", "DockedVisibleLines", 7, ("preferences_display", "DockedVisibleLines")),
    ("Display", "CursorSize", 42, ("variables", "CURSORSIZE")),
    ("Display", "TextFont", "Mono Sans", ("preferences_display", "TextFont")),
    ("Drafting", "DynaSnapMarkerSize", 12, ("preferences_drafting", "DynaSnapMarkerSize")),
    ("Drafting", "DynaSnapApertureSize", 33, ("variables", "APERTURE")),
    ("OpenSave", "AutoSaveInterval", 600, ("variables", "SAVETIME")),
    ("OpenSave", "TempFileExtension", "tq$", ("preferences_opensave", "TempFileExtension")),
    ("Output", "DefaultOutputDevice", "Plotter A", ("preferences_output", "DefaultOutputDevice")),
    ("Output", "OLEQuality", 4, ("variables", "OLEQUALITY")),
    ("Selection", "PickBoxSize", 9, ("variables", "PICKBOX")),
    ("Selection", "PickGroup", True, ("preferences_selection", "PickGroup")),
    ("System", "BeepOnError", True, ("preferences_system", "BeepOnError")),
    ("User", "SCMTimeValue", 300, ("preferences_user", "SCMTimeValue")),
    ("User", "ADCInsertUnitsDefaultTarget", 4, ("variables", "INSUNITSDEFTARGET")),
    ("Files", "TextEditor", "/usr/bin/editor", ("files", "text_editor")),
]


def settings_of(path):
    """The exported profile as {(group, key): value text}."""
    found = {}

    def walk(element, group):
        for child in element:
            if child.tag == "group":
                walk(child, child.get("name"))
            elif child.tag == "setting" and len(child):
                found[(group, child.get("name"))] = [item.get("value") for item in child]
            elif child.tag == "setting":
                found[(group, child.get("name"))] = child.get("value")
    walk(ElementTree.parse(path).getroot(), None)
    return found


def as_text(value):
    if value is True:
        return ("1", "true")
    return (str(value),)


def pages_of(client):
    preferences = client.get("/Application", "Preferences")
    return {name: client.get(preferences, name)
            for name in ("Files", "Display", "OpenSave", "Output", "System", "User", "Drafting",
                         "Selection", "Profiles")}


def test_script_sets_an_option_of_every_page_and_the_exported_profile_keeps_it(orlix):
    client = start_served(orlix)
    pages = pages_of(client)
    profiles = pages["Profiles"]
    current = client.get(profiles, "ActiveProfile")

    for page, name, value, _ in WRITES:
        client.put(pages[page], name, value)
        assert client.get(pages[page], name) == value, (page, name)

    # A list of folders is given and taken whole.
    folders = [orlix.work / "support one", orlix.work / "support two"]
    for folder in folders:
        folder.mkdir(parents=True)
    client.put(pages["Files"], "SupportPath", ";".join(str(f) for f in folders))
    read = client.get(pages["Files"], "SupportPath").split(";")
    assert [r.rstrip("/") for r in read] == [str(f) for f in folders]

    # Out of range: refused with words, the old value kept; a number too
    # big for the variable is not cut to fit.
    for value, error in ((0, E_FAIL), (65541, E_INVALIDARG), (101, E_FAIL)):
        name, message = client.error_of(client.put, pages["Display"], "CursorSize", value)
        assert name == error and message, (value, name, message)
        assert client.get(pages["Display"], "CursorSize") == 42

    exported = orlix.work / "exported.xml"
    client.call(profiles, "ExportProfile", current, str(exported))
    orlix.wait_file(exported)
    kept = settings_of(exported)
    for page, name, value, where in WRITES:
        assert kept.get(where) in as_text(value), (page, name, where, kept.get(where))
    support = kept.get(("files", "support_paths"))
    if isinstance(support, str):
        support = support.split(";")
    assert [s.rstrip("/") for s in support] == [str(f) for f in folders], support


def test_script_copies_renames_exports_imports_and_deletes_profiles_but_not_the_current_one(orlix):
    client = start_served(orlix)
    pages = pages_of(client)
    profiles = pages["Profiles"]
    display = pages["Display"]
    current = client.get(profiles, "ActiveProfile")

    client.call(profiles, "CopyProfile", current, "Drafts")
    client.call(profiles, "RenameProfile", "Drafts", "Sketches")
    exported = orlix.work / "sketches.xml"
    client.call(profiles, "ExportProfile", "Sketches", str(exported))
    orlix.wait_file(exported)
    client.call(profiles, "ImportProfile", "Imported", str(exported), True)
    names = client.call(profiles, "GetAllProfileNames")
    assert "Sketches" in names and "Imported" in names and "Drafts" not in names, names

    # The same page object follows the current profile.
    client.put(display, "DockedVisibleLines", 3)
    client.put(profiles, "ActiveProfile", "Sketches")
    assert client.get(profiles, "ActiveProfile") == "Sketches"
    client.put(display, "DockedVisibleLines", 9)
    client.put(profiles, "ActiveProfile", current)
    assert client.get(display, "DockedVisibleLines") == 3
    client.put(profiles, "ActiveProfile", "Sketches")
    assert client.get(display, "DockedVisibleLines") == 9

    # The current profile is not deleted; names nobody has are refused.
    name, message = client.error_of(client.call, profiles, "DeleteProfile", "Sketches")
    assert name == E_FAIL and "Sketches" in message
    name, _ = client.error_of(client.call, profiles, "CopyProfile", "Nobody", "Other")
    assert name == E_INVALIDARG
    name, _ = client.error_of(client.put, profiles, "ActiveProfile", "Nobody")
    assert name == E_INVALIDARG
    assert client.get(profiles, "ActiveProfile") == "Sketches"

    client.call(profiles, "DeleteProfile", "Imported")
    names = client.call(profiles, "GetAllProfileNames")
    assert "Imported" not in names and "Sketches" in names, names


def partial_file(folder, name, group_attributes):
    path = folder / name
    path.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<ui>\n    <partial_file_list/>\n'
                    '    <group %s>\n        <menus/>\n    </group>\n</ui>\n' % group_attributes)
    return path


def call_answering_boxes(orlix, client, path, member, *args):
    """Calls a member without blocking, closing with Enter any box the
    program shows meanwhile; returns (error name or None, boxes closed)."""
    outcome = []
    client.bus.call_async(client.NAME, path, client.DISPATCH, "Call", "sav", [member, list(args)],
                          reply_handler=lambda *reply: outcome.append(None),
                          error_handler=lambda error: outcome.append(error.get_dbus_name()))
    boxes = 0

    def settled():
        nonlocal boxes
        client.pump()
        if outcome:
            return True
        box = orlix.find_window("^Loading customization file$")
        if box is not None:
            orlix.focus(box)
            orlix.key("Return")
            orlix.wait_gone(box)
            boxes += 1
        return False
    orlix.wait_for(settled, "the answer to %s" % member)
    return outcome[0], boxes


def test_script_lists_the_menu_groups_and_loads_a_partial_file_but_not_a_broken_one(orlix):
    client = start_served(orlix)
    groups = client.get("/Application", "MenuGroups")
    count = client.get(groups, "Count")
    listed = [client.call(groups, "Item", i) for i in range(count)]
    kinds = [(client.get(g, "Name"), client.get(g, "Type"), client.get(g, "MenuFileName")) for g in listed]
    # One main group, read from its customization file.
    mains = [k for k in kinds if k[1] == 0]
    assert len(mains) == 1 and mains[0][0] and mains[0][2].endswith(".xml"), kinds

    extra = partial_file(orlix.work, "extra.xml", 'name="Extra" id="{11111111-0000-0000-0000-000000000002}"')
    group = client.call(groups, "Load", str(extra))
    assert client.get(groups, "Count") == count + 1
    assert (client.get(group, "Name"), client.get(group, "Type"), client.get(group, "MenuFileName")) == \
        ("Extra", 1, str(extra))
    assert client.call(groups, "Item", "Extra") == group

    # A file that names no group is reported and refused; a missing one too.
    nameless = partial_file(orlix.work, "nameless.xml", 'id="{11111111-0000-0000-0000-000000000001}"')
    error, boxes = call_answering_boxes(orlix, client, groups, "Load", str(nameless))
    assert error == E_FAIL and boxes <= 1, (error, boxes)
    name, message = client.error_of(client.call, groups, "Load", str(orlix.work / "missing.xml"))
    assert name == E_FAIL and "missing.xml" in message
    assert client.get(groups, "Count") == count + 1


def test_script_reads_the_menu_bar_the_window_shows(orlix):
    client = start_served(orlix)
    bar = client.get("/Application", "MenuBar")
    shipped = [menu.get("name") for menu in orlix._customization().find(".//menus").findall("menu")]
    count = client.get(bar, "Count")
    menus = [client.call(bar, "Item", i) for i in range(count)]
    names = [client.get(menu, "Name") for menu in menus]
    # The bar the fresh home shows is the shipped one, in its order.
    assert names == shipped[:count] and count > 0, (names, shipped)
    for menu, name in zip(menus, names):
        assert client.get(menu, "NameNoMnemonic") == name.replace("&", "", 1)
        assert client.get(menu, "OnMenuBar") is True
        assert client.get(menu, "Count") >= 0
    assert client.call(bar, "Item", names[0]) == menus[0]
    name, _ = client.error_of(client.call, bar, "Item", count)
    assert name == E_INVALIDARG
