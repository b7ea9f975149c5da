#pragma once

// The profile manager: the profiles of the per-user data folder of this
// version, the fixed profile they share, the current profile and the
// reactors that hear about them.
//
// The settings code reaches the manager's versions and profiles through the
// settings host, so the host that the program installs must answer them from
// this manager (derive it from CHmProfileManagerSettingsHost). The saving and
// loading of the application variables around a profile's own save and load
// goes to that host too (CHmSettingsHost::SaveAppSysVars and LoadAppSysVars).

#include "kernel/CHmProfileManager.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmUserDataUpgrade.h"

#include <functional>
#include <memory>
#include <vector>

class CHmRecentFiles;

// What the manager asks of the program above the settings layer. Every
// operation does nothing, or answers nothing, unless overridden.
class CHmProfileManagerHooks : public CHmUserDataUpgradeHooks
{
public:
    // The profile that the start-up switches name; empty for none.
    virtual CHmString GetStartupProfileName() { return CHmString(); }
    // The new current profile uses another main customization file: the user
    // interface is to be built again, reloading its files.
    virtual void ScheduleUserInterfaceRebuild() {}
    // The recent-files list hears about drawings opened and saved while it is
    // attached (document manager and editor reactors).
    virtual void AttachRecentFiles(CHmRecentFiles* /*recentFiles*/) {}
    virtual void DetachRecentFiles(CHmRecentFiles* /*recentFiles*/) {}
    // Another profile became current: the tool bars and the command window
    // follow its Display page.
    virtual void ApplyDisplayPreferences();
};

class CHmProfileManagerImpl : public CHmProfileManager
{
public:
    CHmProfileManagerImpl();
    ~CHmProfileManagerImpl() override;

    CHmProfileManagerImpl(const CHmProfileManagerImpl&) = delete;
    CHmProfileManagerImpl& operator=(const CHmProfileManagerImpl&) = delete;

    // Not owned; null restores the defaults. Set before Initialize.
    void SetHooks(CHmProfileManagerHooks* hooks);

    // CHmProfileManager
    int GetAllProfileNames(std::vector<CHmString>& names) override;
    OdResult ExportProfile(const CHmString& name, const CHmString& targetFile) override;
    OdResult ImportProfile(const CHmString& name, const CHmString& sourceFile,
                           const CHmString& description, bool includePathInfo) override;
    OdResult DeleteProfile(const CHmString& name) override;
    OdResult ResetProfile(const CHmString& name) override;
    OdResult SetActiveProfile(const CHmString& name) override;
    CHmProfileImpl* GetActiveProfile() override { return m_active; }
    CHmProfileImpl* GetFixedProfile() override { return m_fixed.get(); }
    CHmProfileImpl* FindProfile(const CHmString& name) override { return FindByName(name); }
    OdResult CopyProfile(const CHmString& newName, const CHmString& sourceName,
                         const CHmString& description) override;
    OdResult RenameProfile(const CHmString& newName, const CHmString& oldName,
                           const CHmString& description) override;
    OdResult SaveProfile(const CHmString& name) override;
    void AddReactor(CHmProfileManagerReactor* reactor) override;
    void RemoveReactor(CHmProfileManagerReactor* reactor) override;
    // A profile that is not in the list is refused with eNotApplicable.
    OdResult ActivateProfile(CHmProfile* profile) override;
    void Initialize() override;
    void Uninitialize() override;

    // The version that names this version's per-user data folder ("Product"/
    // "version" of the shipped version file); empty before Initialize.
    const CHmString& GetVersion() const { return m_version; }
    // The version of the per-user data that the current profiles derive from.
    const CHmString& GetPreviousUserVersion() const { return m_previousUserVersion; }
    void SetPreviousUserVersion(const CHmString& version) { m_previousUserVersion = version; }

    // The untranslated "<<unnamed profile>>" for its translation; any other
    // name as it is.
    static CHmString NormalizeProfileName(const CHmString& name);
    // The translated name of the profile made when there is no other.
    static CHmString GetUnnamedProfileName();
    // The first listed profile whose display name equals the name, ignoring
    // case; null for none.
    CHmProfileImpl* FindByName(const CHmString& name) const;

    // Per-user data of other versions (Initialize runs these).
    // Reads the shipped version into the manager and finds the newest version
    // folder; true when that folder is another version's.
    bool DetectVersions(CHmString& newest);
    // A freshly seeded Profiles folder: the shipped profiles completed with
    // their default support files, which also become their reference copies.
    void FinishSeededProfiles(const CHmString& profilesFolder);
    // Once the fixed profile file is written: copies it to the fixed copy
    // file that the upgrade compares it with, unless that copy exists.
    void KeepFixedProfileCopy();
    // Carries the user's data of the old version into this version's folder.
    void UpgradeUserData(const CHmString& oldVersion, const CHmString& newVersion);
    bool HasFixedProfileCopy(const CHmString& version) const;
    QString GetVersionFolderPath(const CHmString& version, const QString& subFolder) const;

private:
    using ReactorCall = std::function<void(CHmProfileManagerReactor&)>;

    CHmProfileManagerHooks& Hooks() const;
    CHmUserDataUpgrade MakeUpgrade() const;
    void Fire(const ReactorCall& call);
    // The notifications that follow a save or a load of the profile from or
    // into the store; for the current profile they save or load the
    // application variables first.
    void NotifySaved(CHmProfileImpl& profile, CHmSettingsImpl* settings);
    void NotifyLoaded(CHmProfileImpl& profile, CHmSettingsImpl* settings);
    void SaveWithNotifications(CHmProfileImpl& profile);
    // Gives the profile a name. A name whose folder differs from the
    // profile's folder only in letter case takes the folder along.
    void NameProfile(CHmProfileImpl& profile, const CHmString& name);
    void CopyWholeFile(CHmProfileImpl& source, CHmProfileImpl& target);
    std::unique_ptr<CHmProfileImpl> TakeFromList(CHmProfileImpl* profile);
    // The profiles of the Profiles folder's sub-folders, or the unnamed one.
    void CreateProfiles(const QString& profilesFolder, CHmString& currentName);
    std::unique_ptr<CHmProfileImpl> ProfileForFolder(const QString& profilesFolder,
                                                     const QString& folder);

    std::unique_ptr<CHmProfileImpl> m_fixed;
    std::vector<std::unique_ptr<CHmProfileImpl>> m_profiles;
    CHmProfileImpl* m_active = nullptr;
    std::vector<CHmProfileManagerReactor*> m_reactors;
    CHmString m_version;
    CHmString m_previousUserVersion;
    CHmProfileManagerHooks* m_hooks = nullptr;
};
