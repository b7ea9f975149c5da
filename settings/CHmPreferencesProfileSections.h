#pragma once

// A profile's preference pages and recent-files list, as the profile reaches
// them (CHmSettingsHost::CreateProfileSections). Every profile has pages; only
// the fixed profile, shared by all user profiles, hands out its recent files.

#include "settings/CHmPreferencesImpl.h"
#include "settings/CHmRecentFilesImpl.h"
#include "settings/CHmSettingsHost.h"

class CHmPreferencesProfileSections final : public CHmProfileSections
{
public:
    explicit CHmPreferencesProfileSections(bool fixedProfile) : m_fixedProfile(fixedProfile) {}

    CHmPreferencesImpl* GetPreferences() override { return &m_preferences; }
    CHmRecentFilesImpl* GetRecentFiles() override { return m_fixedProfile ? &m_recentFiles : nullptr; }
    void LoadPreferences(CHmSettingsImpl& settings) override { m_preferences.LoadPreferences(&settings); }
    void SavePreferences(CHmSettingsImpl& settings) override { m_preferences.SavePreferences(&settings); }
    void LoadRecentFiles(CHmSettingsImpl& settings) override { m_recentFiles.Load(&settings); }
    void SaveRecentFiles(CHmSettingsImpl& settings) override { m_recentFiles.Save(&settings); }
    CHmString GetAdditionalSupportPaths() override
    {
        return m_preferences.GetSystem()->GetAdditionalSupportPaths();
    }
    CHmString GetHelpFileName() override { return m_preferences.GetSystem()->GetHelpFileName(); }

private:
    const bool m_fixedProfile;
    CHmPreferencesImpl m_preferences;
    CHmRecentFilesImpl m_recentFiles;
};
