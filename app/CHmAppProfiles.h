#pragma once

// The profiles as start-up, shutdown and the support-file search need them:
// made ready once at start-up, saved and released at shutdown, and the
// current one in between. The profile manager answers it once it is part of
// the program; until then CHmBasicProfiles keeps one profile, named by the
// start-up switch p or "Default", and the fixed profile shared by all.
//
// CHmAppSettingsHost is what the settings subsystem asks of the application:
// the profiles, the application variables and the support-file search.

#include "settings/CHmSettingsHost.h"

#include <memory>

class CHmProfile;
class CHmSystemServices;

class CHmAppProfiles
{
public:
    virtual ~CHmAppProfiles();
    // Loads the profiles and makes one current. Once, at start-up.
    virtual void Initialize() = 0;
    // Saves every profile and releases them. Once, at shutdown.
    virtual void Uninitialize() = 0;
    // Borrowed; null before Initialize and after Uninitialize.
    virtual CHmProfile* GetActiveProfile() = 0;
    virtual CHmProfile* GetFixedProfile() = 0;
};

class CHmBasicProfiles : public CHmAppProfiles
{
public:
    // requestedName: the profile to use; empty for "Default".
    explicit CHmBasicProfiles(const CHmString& requestedName);
    ~CHmBasicProfiles() override;

    void Initialize() override;
    void Uninitialize() override;
    CHmProfile* GetActiveProfile() override;
    CHmProfile* GetFixedProfile() override;

private:
    CHmString m_requestedName;
    std::unique_ptr<CHmProfileImpl> m_fixed;
    std::unique_ptr<CHmProfileImpl> m_active;
};

class CHmAppSettingsHost : public CHmSettingsHost
{
public:
    CHmAppSettingsHost(CHmSystemServices& services, CHmAppProfiles& profiles);

    CHmProfileImpl* GetActiveProfile() override;
    CHmProfileImpl* GetFixedProfile() override;
    int GetLanguage() override;
    CHmString FindFile(const CHmString& name, int hint) override;
    void CreateTempLockFile(const CHmString& folder) override;

private:
    CHmSystemServices& m_services;
    CHmAppProfiles& m_profiles;
};

// The version whose per-user data folder the profiles live in.
CHmString HmUserDataVersion();
