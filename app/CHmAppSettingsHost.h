#pragma once

// What the settings subsystem and the profile manager ask of the program:
// the profiles come from the manager, the application variables and the
// support-file search from the system services, and the profile to start
// with from the start-up switches.

#include "settings/CHmProfileManagerImpl.h"
#include "settings/CHmProfileManagerSettingsHost.h"

class CHmStartupSwitches;
class CHmSystemServices;

class CHmAppSettingsHost : public CHmProfileManagerSettingsHost
{
public:
    CHmAppSettingsHost(CHmSystemServices& services, CHmProfileManagerImpl& manager);

    int GetLanguage() override;
    CHmString FindFile(const CHmString& name, int hint) override;
    void CreateTempLockFile(const CHmString& folder) override;

private:
    CHmSystemServices& m_services;
};

class CHmAppProfileHooks : public CHmProfileManagerHooks
{
public:
    // Not owned; null when the program started without switches (tests).
    explicit CHmAppProfileHooks(CHmStartupSwitches* switches) : m_switches(switches) {}

    // The profile named by the switch p.
    CHmString GetStartupProfileName() override;

private:
    CHmStartupSwitches* m_switches;
};
