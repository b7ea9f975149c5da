#pragma once

// One profile: its settings file and reference copy, its support files, its
// preference pages and its command aliases. The fixed profile holds what all
// profiles share instead: the display names of the profile folders, the
// recent-files list, the current profile's name and the version of the
// per-user data the profiles derive from.

#include "kernel/CHmProfile.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmSystemFilesImpl.h"

#include <map>
#include <memory>

// Upper-case alias or folder name to its value; ordered, so files and lists
// come out in a stable order.
using CHmNameTable = std::map<CHmString, CHmString>;

class CHmProfileStorageImpl : public CHmProfileStorage
{
public:
    int WriteValue(const CHmString&, const CHmString&) override { return 0; }
    int ReadValue(const CHmString&, CHmString&) override { return 0; }
    int WriteData(const CHmString&, const CHmString&) override { return 0; }
    int RemoveValue(const CHmString&) override { return 0; }
    int HasValue(const CHmString&) override { return 0; }
    int Flush() override { return 0; }
};

class CHmProfileImpl : public CHmProfile
{
public:
    // A fixed profile opens the fixed profile's files for an empty name (or
    // the file a path names). A normal profile opens the files of that
    // folder name; with an empty name it has no files until SetName.
    CHmProfileImpl(const CHmString& name, bool fixed);
    ~CHmProfileImpl() override;

    CHmProfileImpl(const CHmProfileImpl&) = delete;
    CHmProfileImpl& operator=(const CHmProfileImpl&) = delete;

    // CHmProfile
    void GetName(CHmString& name) override { name = m_name; }
    void GetDescription(CHmString& description) override { description = m_description; }
    CHmSettings* GetSettings() override { return m_settings.get(); }
    CHmProfileStorage* GetStorage(bool create) override;
    CHmSystemFiles* GetSystemFiles() override { return &m_systemFiles; }
    CHmRecentFiles* GetRecentFiles() override;
    void FindCommandAlias(CHmString& command, const CHmString& text) override;
    void ReloadCommandAliases() override;
    CHmPreferences* GetPreferences() override;

    const CHmString& GetName() const { return m_name; }
    bool IsFixed() const { return m_fixed; }
    // The same stores with their typed operations; null while there are none.
    CHmSettingsImpl* GetSettingsStore() { return m_settings.get(); }
    CHmSettingsImpl* GetCopyStore() { return m_copy.get(); }
    CHmSystemFilesImpl& GetSystemFilesImpl() { return m_systemFiles; }
    // The preference pages and recent files; null when the host gives none.
    CHmProfileSections* GetSections() { return m_sections.get(); }

    // Reopens both stores on the files of the new name (the fixed profile's
    // own files for the fixed profile) and records the name with the fixed
    // profile.
    void SetName(const CHmString& name);
    void SetDescription(const CHmString& description) { m_description = description; }
    void SetIncludePathInfo(bool include) { m_includePathInfo = include; }
    bool GetIncludePathInfo() const { return m_includePathInfo; }
    void GetCurrentWorkspace(CHmString& name) const { name = m_currentWorkspace; }
    void SetCurrentWorkspace(const CHmString& name) { m_currentWorkspace = name; }

    void Save(CHmSettingsImpl& settings);
    void Load(CHmSettingsImpl& settings);
    // Takes the preference pages, folders and application variables from
    // the profile's store again, after a value was written there directly;
    // the window's layout stays as it is.
    void ReloadValues();
    // Loads from the profile's own file; returns its store.
    CHmSettingsImpl* LoadProfileFile();
    // Saves into the profile's file, and into its reference copy while a
    // normal profile has none yet; returns the profile's store.
    CHmSettingsImpl* SaveProfileFiles();
    void SaveCopy();
    // Takes the source's content under this profile's own name.
    bool CopyFrom(CHmProfileImpl& source);
    // Takes the content of the reference copy back.
    bool RevertToCopy();
    // Removes the profile file, its copy and (for a normal profile) its
    // folder when that is then empty. Stops at the first failure.
    bool DeleteFiles();

    // Fixed profile: display names of the profile folders.
    CHmString GetProfileNameForFolder(const CHmString& folderName) const;
    void SetProfileNameForFolder(const CHmString& folderName, const CHmString& displayName);
    void RemoveProfileName(const CHmString& name);
    const CHmNameTable& GetProfileNames() const { return m_profileNames; }

    const CHmNameTable& GetCommandAliases() const { return m_commandAliases; }
    // Adds the records of one alias file to the table and keeps a first copy
    // of the file beside it (".bak") for later upgrades. A file that does not
    // parse adds nothing, is reported and gets no copy.
    static void LoadCommandAliasFile(const CHmString& path, CHmNameTable& table);

private:
    void OpenStores(const CHmString& name);

    CHmString m_name;
    CHmString m_description;
    bool m_includePathInfo = true;
    CHmString m_currentWorkspace;
    std::unique_ptr<CHmSettingsImpl> m_settings;
    std::unique_ptr<CHmSettingsImpl> m_copy;
    std::unique_ptr<CHmProfileStorageImpl> m_storage;
    CHmSystemFilesImpl m_systemFiles;
    std::unique_ptr<CHmProfileSections> m_sections;
    bool m_fixed;
    CHmNameTable m_commandAliases;
    CHmNameTable m_profileNames;
};
