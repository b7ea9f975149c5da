#pragma once

// The Display preference page of the current profile; null while there is
// no profile.

class CHmPreferencesDisplay;

CHmPreferencesDisplay* HmDisplayPreferences();
