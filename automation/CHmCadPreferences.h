#pragma once

// The Preferences object and its nine pages. Neither holds a value: every
// property walks from the system services to the current profile (or to the
// application variables) at the moment of the call, so after another profile
// becomes current the same page objects read and write that profile.

#include "dispatch/CHmDispatch.h"

// A new Preferences object with its nine pages.
HRESULT HmCreatePreferences(CHmDispatchPtr* out);

// The names of the page objects' interfaces, in the order the Preferences
// object hands them out (Files, Display, ... Profiles).
const std::vector<QString>& HmPreferencesPageNames();
