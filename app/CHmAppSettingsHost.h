#pragma once

// What the settings subsystem and the profile manager ask of the program:
// the profiles come from the manager, the application variables (and their
// load and save with each profile) from the host-application services, the
// support-file search from the system services, and the profile to start
// with from the start-up switches.

#include "host/CHmHostAppServicesImplSettingsHost.h"
#include "settings/CHmProfileManagerImpl.h"

class CHmStartupSwitches;
class CHmSystemServices;
class CHmSystemServicesImpl;
class CHmUIImpl;

class CHmAppSettingsHost : public CHmHostAppServicesSettingsHost
{
public:
    // All borrowed; they must outlive the host.
    CHmAppSettingsHost(CHmSystemServices& services, CHmProfileManagerImpl& manager,
                       CHmHostAppServicesImpl& hostServices);

    CHmString FindFile(const CHmString& name, int hint) override;
    void CreateTempLockFile(const CHmString& folder) override;
    // The per-user data refresh drives the start-up's progress object, whose
    // end repaints the splash the refresh may have covered.
    void BeginProgress(int steps) override;
    void StepProgress() override;
    void EndProgress() override;
    // The profile's save and load reach the user-interface manager's layout.
    void SaveMainWindowGeometry() override;
    void RestoreMainWindowGeometry() override;
    void WriteLayoutSettings(CHmSettingsImpl& settings) override;
    void LoadLayoutSettings(CHmSettingsImpl& settings) override;
    void WriteToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile) override;
    void ReadToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile) override;
    void SetCleanScreen(bool on) override;

private:
    CHmUIImpl* Manager() const;
    CHmSystemServices& m_services;
};

class CHmAppProfileHooks : public CHmProfileManagerHooks
{
public:
    // Not owned; switches are null when the program started without them
    // (tests).
    CHmAppProfileHooks(CHmSystemServicesImpl& services, CHmStartupSwitches* switches)
        : m_services(services), m_switches(switches)
    {
    }

    // The profile named by the switch p.
    CHmString GetStartupProfileName() override;
    // The profile upgrade carries the user's customization and workspace
    // changes to the newer shipped files.
    void MigrateCustomizationFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                                  const QString& targetFile) override;
    void MigrateWorkspaceFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                              const QString& targetFile) override;
    // The list hears the document manager and the application's editor.
    void AttachRecentFiles(CHmRecentFiles* recentFiles) override;
    void DetachRecentFiles(CHmRecentFiles* recentFiles) override;
    // The menus, tool bars and keys are built again from the new profile's
    // customization once the event loop runs.
    void ScheduleUserInterfaceRebuild() override;

private:
    CHmSystemServicesImpl& m_services;
    CHmStartupSwitches* m_switches;
};
