/*
 * Looks the page up afresh at each call, from the settings host through the active profile, giving
 * null at the first missing link.
 */
#include "ui/commandwindow/HmDisplayPreferences.h"

#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"

CHmPreferencesDisplay* HmDisplayPreferences()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}
