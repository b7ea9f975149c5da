#pragma once

// A settings host that answers the profile manager's part of the settings
// host from one manager: its versions, its current profile and its fixed
// profile. The program's own host derives from it; the rest of the host
// (application variables, resources, user interface) it leaves to the
// derived class.

#include "settings/CHmProfileManagerImpl.h"
#include "settings/CHmSettingsHost.h"

class CHmProfileManagerSettingsHost : public CHmSettingsHost
{
public:
    explicit CHmProfileManagerSettingsHost(CHmProfileManagerImpl& manager) : m_manager(manager) {}

    CHmString GetVersion() override { return m_manager.GetVersion(); }
    // The version comes from the shipped version file when the manager
    // starts; nobody else sets it.
    void SetVersion(const CHmString&) override {}
    CHmString GetPreviousUserVersion() override { return m_manager.GetPreviousUserVersion(); }
    void SetPreviousUserVersion(const CHmString& version) override
    {
        m_manager.SetPreviousUserVersion(version);
    }
    CHmProfileImpl* GetActiveProfile() override { return m_manager.GetActiveProfile(); }
    CHmProfileImpl* GetFixedProfile() override { return m_manager.GetFixedProfile(); }

    CHmProfileManagerImpl& GetProfileManager() { return m_manager; }

private:
    CHmProfileManagerImpl& m_manager;
};
