"""A profile that names another customization file than the current one:
making it current reads its menus, tool bars and keys in place of the old
ones while the program runs, and going back reads the old file again."""

import ezdxf

from orlix_e2e import start_served


def survey_customization(orlix, path):
    """The shipped customization with one change: its View menu's Regen
    entry draws a circle of radius 7 at the origin."""
    shipped = (orlix.source_dir / "app" / "defaults" / "UI" / "english" / "orlix.xml").read_text()
    regen = 'command="^C^C_REGEN"'
    assert shipped.count(regen) == 1
    path.write_text(shipped.replace(regen, 'command="^C^C_CIRCLE 0,0 7 "'))
    return path


def circles(path):
    return [round(c.dxf.radius, 6) for c in ezdxf.readfile(str(path)).modelspace().query("CIRCLE")]


def test_a_profile_with_another_customization_file_brings_its_menus_when_made_current(orlix):
    plan = orlix.work / "plan.dxf"
    ezdxf.new().saveas(str(plan))
    survey = survey_customization(orlix, orlix.work / "survey.xml")
    client = start_served(orlix, plan)
    preferences = client.get("/Application", "Preferences")
    profiles = client.get(preferences, "Profiles")
    files = client.get(preferences, "Files")
    first = client.get(profiles, "ActiveProfile")
    client.call(profiles, "CopyProfile", first, "Survey")
    client.put(profiles, "ActiveProfile", "Survey")
    client.put(files, "MenuFile", str(survey))

    # Back to the first profile, then to the one naming the other file:
    # each switch reads the customization again.
    client.put(profiles, "ActiveProfile", first)
    client.put(profiles, "ActiveProfile", "Survey")
    orlix.wait_idle()
    orlix.choose_menu("&View", "Regen")
    orlix.wait_idle()
    assert circles(orlix.save_as("survey.dxf")) == [7.0]

    # The first profile's file again: Regen regenerates and draws nothing.
    client.put(profiles, "ActiveProfile", first)
    orlix.wait_idle()
    orlix.choose_menu("&View", "Regen")
    orlix.wait_idle()
    assert circles(orlix.save_as("first.dxf")) == [7.0]
