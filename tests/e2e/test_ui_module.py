"""The optional user-interface module: with the System option "LoadMFCUI"
on in the user's profile, a module of that name in one of the user's module
folders is loaded, its application object is initialized once the main
window is built and uninitialized when the program ends; with the option
off it is never called. Judged by the calls the module notes into a file."""

import shutil
import xml.etree.ElementTree as ElementTree

from test_addon import built_module
from test_user_files import data_folder


def set_load_option(orlix, on):
    """Sets "LoadMFCUI" in the System options of every profile the user has,
    as the options file keeps a yes-or-no value of that group."""
    changed = 0
    for path in (data_folder(orlix) / "Profiles").rglob("*.xml"):
        tree = ElementTree.parse(path)
        for group in tree.getroot().iter("group"):
            if group.get("name") != "preferences_system":
                continue
            model = group.find("setting[@name='BeepOnError']")
            setting = group.find("setting[@name='LoadMFCUI']")
            if setting is None:
                setting = ElementTree.SubElement(group, "setting", dict(model.attrib) if model is not None else {})
                setting.set("name", "LoadMFCUI")
            setting.set("value", "1" if on else "0")
            changed += 1
        tree.write(path, encoding="UTF-8", xml_declaration=True)
    assert changed, "no profile holds System options"


def run_once(orlix):
    orlix.start()
    orlix.close_window(orlix.main_window)
    assert orlix.wait_exit() == 0


def test_the_user_interface_module_is_initialized_with_the_main_window_and_uninitialized_at_the_end(orlix):
    folder = orlix.work / "modules"
    folder.mkdir(exist_ok=True)
    shutil.copy(built_module("libhmmfcui"), folder)
    log = orlix.work / "calls.txt"
    orlix.env["ORLIX_TEST_MFCUI_LOG"] = str(log)
    # The first start makes the profile; the option is off by default.
    run_once(orlix)
    assert not log.exists(), log.read_text()
    set_load_option(orlix, True)
    run_once(orlix)
    assert log.read_text().split("\n") == ["initialize 0", "uninitialize 0", ""], log.read_text()
    log.unlink()
    set_load_option(orlix, False)
    run_once(orlix)
    assert not log.exists(), log.read_text()
