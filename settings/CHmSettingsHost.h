#pragma once

// What the settings subsystem asks of the program around it: application
// variables that it reads and writes, resource names, the profile manager's
// versions and profiles, the support-file search, the progress meter and the
// user-interface manager. The higher layers install their own host at
// start-up (SetSettingsHost); until then, and in tests that install nothing,
// the defaults below answer, so nothing here ever needs a window or a drawing.

#include "kernel/CHmString.h"

#include <memory>

class CHmPreferences;
class CHmProfileImpl;
class CHmRecentFiles;
class CHmSettingsImpl;

// A profile's preference pages and its recent-files list are kept by classes
// of their own. A profile reaches them through this interface, made for it by
// the host (CreateProfileSections), so it does not depend on their headers.
class CHmProfileSections
{
public:
    virtual ~CHmProfileSections() = default;
    virtual CHmPreferences* GetPreferences() = 0;
    virtual CHmRecentFiles* GetRecentFiles() = 0;
    virtual void LoadPreferences(CHmSettingsImpl& settings) = 0;
    virtual void SavePreferences(CHmSettingsImpl& settings) = 0;
    virtual void LoadRecentFiles(CHmSettingsImpl& settings) = 0;
    virtual void SaveRecentFiles(CHmSettingsImpl& settings) = 0;
    // The System page's "AdditionalSupportPaths" and "HelpFileName".
    virtual CHmString GetAdditionalSupportPaths() = 0;
    virtual CHmString GetHelpFileName() = 0;
};

class CHmSettingsHost
{
public:
    // File-search hints that the support files use.
    enum FindFileHint
    {
        kDefaultHint = 0,
        kFontMapFile = 8
    };

    virtual ~CHmSettingsHost() = default;

    // Resources.
    virtual CHmString GetProgramName();
    virtual CHmString GetMainUIFileName();
    virtual CHmString GetVstaHostId();

    // The profile manager: the version that names the per-user data
    // sub-folder, the version the current profiles derive from, and the
    // profiles themselves (null while there are none).
    virtual CHmString GetVersion();
    virtual void SetVersion(const CHmString& version);
    virtual CHmString GetPreviousUserVersion();
    virtual void SetPreviousUserVersion(const CHmString& version);
    virtual CHmProfileImpl* GetActiveProfile();
    virtual CHmProfileImpl* GetFixedProfile();

    // Application variables.
    virtual int GetLanguage();                      // LANGUAGE; 0 is the system locale
    virtual CHmString GetAutoSavePath();            // SAVEFILEPATH
    virtual void SetAutoSavePath(const CHmString& path);
    virtual CHmString GetXLoadPath();               // XLOADPATH
    virtual void SetXLoadPath(const CHmString& path);
    virtual CHmString GetMyDocumentsPrefix();       // MYDOCUMENTSPREFIX
    virtual CHmString GetNewDrawingTemplate();      // ZMTEMPLATE
    virtual void LoadAppSysVars(CHmSettingsImpl& settings);
    virtual void SaveAppSysVars(CHmSettingsImpl& settings);

    // System services.
    // The full path of a support file, or empty when it is not found.
    virtual CHmString FindFile(const CHmString& name, int hint);
    virtual void CreateTempLockFile(const CHmString& folder);
    // 4 when plot configurations are kept as print settings.
    virtual int GetDefaultPlotSettingsStorageType();
    // Separator + folder name + separator of a language code (see the
    // language folders of the customization files); 0 is the system locale.
    virtual CHmString GetLanguageFolderName(int language);

    // The per-user data refresh progress.
    virtual void BeginProgress(int steps);
    virtual void StepProgress();
    virtual void EndProgress();

    // The user-interface manager, for the active profile.
    virtual void SaveMainWindowGeometry();
    virtual void RestoreMainWindowGeometry();
    virtual void WriteLayoutSettings(CHmSettingsImpl& settings);
    virtual void LoadLayoutSettings(CHmSettingsImpl& settings);
    virtual void WriteToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile);
    virtual void ReadToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile);
    virtual void SetCleanScreen(bool on);

    // Preference pages and recent files of a new profile; null gives a
    // profile without them.
    virtual std::unique_ptr<CHmProfileSections> CreateProfileSections(bool fixedProfile);

    // A message for the user about a settings file (already translated).
    virtual void ReportSettingsFileProblem(const CHmString& message);

private:
    CHmString m_version;
    CHmString m_previousUserVersion;
    CHmString m_autoSavePath;
    CHmString m_xloadPath;
};

// The installed host, or the default one.
CHmSettingsHost& GetSettingsHost();
// Not owned; null restores the default. The host must outlive its use.
void SetSettingsHost(CHmSettingsHost* host);
