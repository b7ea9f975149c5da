#pragma once

// One user profile: a named set of settings kept in a folder of its own under
// the per-user Profiles folder, with its support files, preference pages and
// command aliases. The profile manager owns the profiles; everyone else
// reaches the current one through it and borrows what it hands out.

#include "kernel/CHmString.h"

class CHmPreferences;
class CHmRecentFiles;
class CHmSettings;
class CHmSystemFiles;

// Room for data that add-ons keep with a profile. Nothing is kept yet: every
// operation answers 0 (nothing stored, nothing found).
class CHmProfileStorage
{
public:
    virtual ~CHmProfileStorage() = default;
    virtual int WriteValue(const CHmString& name, const CHmString& value) = 0;
    virtual int ReadValue(const CHmString& name, CHmString& value) = 0;
    virtual int WriteData(const CHmString& name, const CHmString& data) = 0;
    virtual int RemoveValue(const CHmString& name) = 0;
    virtual int HasValue(const CHmString& name) = 0;
    virtual int Flush() = 0;
};

class CHmProfile
{
public:
    virtual ~CHmProfile() = default;

    // The display name and the description.
    virtual void GetName(CHmString& name) = 0;
    virtual void GetDescription(CHmString& description) = 0;
    // The store over the profile's file; borrowed.
    virtual CHmSettings* GetSettings() = 0;
    // Created on the first request with create set; null before that.
    virtual CHmProfileStorage* GetStorage(bool create) = 0;
    virtual CHmSystemFiles* GetSystemFiles() = 0;
    // The list shared by all profiles: only the fixed profile has one.
    virtual CHmRecentFiles* GetRecentFiles() = 0;
    // The command that an alias stands for. A text that is no alias comes
    // back unchanged.
    virtual void FindCommandAlias(CHmString& command, const CHmString& text) = 0;
    // Reads the alias files of the profile's alias folder again.
    virtual void ReloadCommandAliases() = 0;
    virtual CHmPreferences* GetPreferences() = 0;
};
