/*
 * Keeps the values in memory in three arrays that share the index Key: single texts, path lists
 * and language defaults. Most of the getters and setters only name a key and pass on to Get, Set,
 * GetList or SetList, so the rules for a value sit in those four. The order of calls is Load,
 * LoadDefaults, ResolveInstalledFiles: Load overwrites what was set before it, and each later step
 * tests what the earlier ones left. What the setters put into the arrays reaches a settings store
 * only through Save.
 */
#pragma once

// The named support folders and files of one profile, kept in the group
// "files" of its settings file and completed with defaults built from the
// per-user data folder, the shipped default files and the user's language.
// The automatic-save folder and the extra load path are application
// variables and are reached through the settings host.

#include "kernel/CHmSystemFiles.h"

#include <QStringList>

#include <array>
#include <map>

// Only references to the store are used here, so the header does without its full type.
class CHmSettingsImpl;

// Holds no settings store of its own: Load and Save use the one they are given for the length of
// the call.
class CHmSystemFilesImpl : public CHmSystemFiles
{
public:
    // The keys of group "files", in the order they are read and written.
    enum Key
    {
        // The numbers index the arrays below and the table in CHmSystemFilesImpl.cpp, so a new key
        // needs a row at the same place there.
        kSupportPaths,
        kWorkspacePath,
        kDriversPath,
        kDrawingsPaths,
        kWblockPath,
        kMenusPaths,
        kMenuFile,
        kEnterpriseMenuFile,
        kCustomIconPath,
        kHelpFile,
        kDefaultInternetUrl,
        // Has a getter but no setter, and no default is made for it, so it holds what Load read.
        kConfigFile,
        kTextEditor,
        kMainDictionary,
        kCustomDictionary,
        kAltFontFile,
        // The text fonts.fmp without a folder is the sign for ResolveInstalledFiles to look for
        // the shipped font map.
        kFontFileMap,
        // The default is the first drawings folder with a dot after it.
        kPlotFile,
        kPrintSpoolExecutable,
        kPostScriptPrologFile,
        kPrintSpoolerPath,
        kPrinterConfigPath,
        kPrinterDescPath,
        kPlotStyleTablesPath,
        kColorBookPath,
        // ResolveInstalledFiles looks in this folder for the new-drawing template.
        kTemplateDwgPath,
        kVstaTemplates,
        // Gets no default in LoadDefaults; ResolveInstalledFiles fills it if it is empty and the
        // template file exists.
        kSmartnewTemplateFile,
        kPageSetupOverridesTemplatePath,
        kToolPalettePath,
        kLogFilePath,
        kPlotLogFilePath,
        // LoadDefaults replaces it not only when it is missing but also when the system's
        // temporary folder differs from the one last noted.
        kTempPath,
        kTextureMapPath,
        kFontsPaths,
        kMultilineStylePath,
        kLinetypesPath,
        kAliasPath,
        kVstaHostid,
        kPrintFile,
        kPrinterStyleSheetPath,
        kAltTabletMenuFile,
        kXrefPath,
        // Loaded, saved and given a default only while the host's default plot settings storage
        // type is 4.
        kPrintSettingsPath,
        // Gets no default, so it stays empty until it is loaded or set.
        kLastTemplateFile,
        // Not a key but the number of keys, 45. It sizes the arrays, so it has to stay last.
        kKeyCount
    };

    // The settings key of a value ("support_paths", ...).
    static const char* KeyName(Key key);

    // Every text, list and map starts empty, so no language default shows before LoadDefaults has
    // run.
    CHmSystemFilesImpl() = default;

    // Reads every value from group "files"; a store without the group leaves
    // every value empty. Path lists drop repeated folders.
    void Load(CHmSettingsImpl& settings);
    // Writes every value as stored (not as the getters give it).
    void Save(CHmSettingsImpl& settings);
    // Completes empty or missing values with defaults and computes the
    // language defaults. Creates and seeds the user folders it names.
    void LoadDefaults();
    // The new-drawing template file and the installed font map.
    void ResolveInstalledFiles();

    // The System page's additional support folders (";" between them),
    // handed over by the profile and read only by LoadDefaults.
    const CHmString& GetAdditionalSupportFolders() const { return m_additionalSupportFolders; }
    // Has to come before LoadDefaults, and has an effect there only when the support paths are
    // empty or one of them does not exist.
    void SetAdditionalSupportFolders(const CHmString& folders) { m_additionalSupportFolders = folders; }

    // CHmSystemFiles
    std::vector<CHmString> GetSupportPaths() override { return GetList(kSupportPaths); }
    // Replaces the whole list. The getter sees to the trailing separator, so the paths may be
    // given with or without one.
    void SetSupportPaths(const std::vector<CHmString>& paths) override { SetList(kSupportPaths, paths); }
    std::vector<CHmString> GetDrawingsPaths() override { return GetList(kDrawingsPaths); }
    // The first folder has a special part: LoadDefaults derives kPlotFile, kWblockPath and
    // kXrefPath from it when they are missing.
    void SetDrawingsPaths(const std::vector<CHmString>& paths) override { SetList(kDrawingsPaths, paths); }
    std::vector<CHmString> GetMenusPaths() override { return GetList(kMenusPaths); }
    void SetMenusPaths(const std::vector<CHmString>& paths) override { SetList(kMenusPaths, paths); }
    std::vector<CHmString> GetFontsPaths() override { return GetList(kFontsPaths); }
    void SetFontsPaths(const std::vector<CHmString>& paths) override { SetList(kFontsPaths, paths); }
    CHmString GetTempPath() override { return Get(kTempPath); }
    void SetTempPath(const CHmString& value) override { Set(kTempPath, value); }
    CHmString GetHelpFile() override { return Get(kHelpFile); }
    void SetHelpFile(const CHmString& value) override { Set(kHelpFile, value); }
    CHmString GetPlotFile() override { return Get(kPlotFile); }
    void SetPlotFile(const CHmString& value) override { Set(kPlotFile, value); }
    CHmString GetPlotStyleTablesPath() override { return Get(kPlotStyleTablesPath); }
    // An empty text clears the value and brings back the language default; any other text is
    // stored cleaned, with "/" between the folders and at the end. The same holds for the other
    // folders with language defaults.
    void SetPlotStyleTablesPath(const CHmString& value) override { Set(kPlotStyleTablesPath, value); }
    CHmString GetWblockPath() override { return Get(kWblockPath); }
    void SetWblockPath(const CHmString& value) override { Set(kWblockPath, value); }
    CHmString GetMultilineStylePath() override { return Get(kMultilineStylePath); }
    void SetMultilineStylePath(const CHmString& value) override { Set(kMultilineStylePath, value); }
    CHmString GetLinetypesPath() override { return Get(kLinetypesPath); }
    void SetLinetypesPath(const CHmString& value) override { Set(kLinetypesPath, value); }
    CHmString GetAutoSavePath() override;
    // Goes straight to the settings host, so Load and Save of this class have no part in it.
    void SetAutoSavePath(const CHmString& value) override;
    CHmString GetAliasPath() override { return Get(kAliasPath); }
    void SetAliasPath(const CHmString& value) override { Set(kAliasPath, value); }
    CHmString GetReservedPath() override;
    void SetReservedPath(const CHmString& value) override;
    std::vector<CHmString> GetWorkspacePath() override { return GetList(kWorkspacePath); }
    void SetWorkspacePath(const std::vector<CHmString>& paths) override { SetList(kWorkspacePath, paths); }
    std::vector<CHmString> GetDriversPath() override { return GetList(kDriversPath); }
    void SetDriversPath(const std::vector<CHmString>& paths) override { SetList(kDriversPath, paths); }
    CHmString GetMenuFile() override { return Get(kMenuFile); }
    // Stored as given, since this is a file: a text hides the language defaults, and an empty one
    // brings them back.
    void SetMenuFile(const CHmString& value) override { Set(kMenuFile, value); }
    CHmString GetEnterpriseMenuFile() override { return Get(kEnterpriseMenuFile); }
    void SetEnterpriseMenuFile(const CHmString& value) override { Set(kEnterpriseMenuFile, value); }
    CHmString GetCustomIconPath() override { return Get(kCustomIconPath); }
    void SetCustomIconPath(const CHmString& value) override { Set(kCustomIconPath, value); }
    CHmString GetDefaultInternetUrl() override { return Get(kDefaultInternetUrl); }
    void SetDefaultInternetUrl(const CHmString& value) override { Set(kDefaultInternetUrl, value); }
    CHmString GetConfigFile() override { return Get(kConfigFile); }
    CHmString GetTextEditor() override { return Get(kTextEditor); }
    void SetTextEditor(const CHmString& value) override { Set(kTextEditor, value); }
    CHmString GetMainDictionary() override { return Get(kMainDictionary); }
    void SetMainDictionary(const CHmString& value) override { Set(kMainDictionary, value); }
    CHmString GetCustomDictionary() override { return Get(kCustomDictionary); }
    void SetCustomDictionary(const CHmString& value) override { Set(kCustomDictionary, value); }
    CHmString GetAltFontFile() override { return Get(kAltFontFile); }
    void SetAltFontFile(const CHmString& value) override { Set(kAltFontFile, value); }
    CHmString GetFontFileMap() override { return Get(kFontFileMap); }
    void SetFontFileMap(const CHmString& value) override { Set(kFontFileMap, value); }
    CHmString GetPrintFile() override { return Get(kPrintFile); }
    void SetPrintFile(const CHmString& value) override { Set(kPrintFile, value); }
    CHmString GetPrintSpoolExecutable() override { return Get(kPrintSpoolExecutable); }
    void SetPrintSpoolExecutable(const CHmString& value) override { Set(kPrintSpoolExecutable, value); }
    CHmString GetPostScriptPrologFile() override { return Get(kPostScriptPrologFile); }
    void SetPostScriptPrologFile(const CHmString& value) override { Set(kPostScriptPrologFile, value); }
    CHmString GetPrintSpoolerPath() override { return Get(kPrintSpoolerPath); }
    void SetPrintSpoolerPath(const CHmString& value) override { Set(kPrintSpoolerPath, value); }
    std::vector<CHmString> GetPrinterConfigPath() override { return GetList(kPrinterConfigPath); }
    void SetPrinterConfigPath(const std::vector<CHmString>& paths) override { SetList(kPrinterConfigPath, paths); }
    std::vector<CHmString> GetPrinterDescPath() override { return GetList(kPrinterDescPath); }
    void SetPrinterDescPath(const std::vector<CHmString>& paths) override { SetList(kPrinterDescPath, paths); }
    std::vector<CHmString> GetPrinterStyleSheetPath() override { return GetList(kPrinterStyleSheetPath); }
    void SetPrinterStyleSheetPath(const std::vector<CHmString>& paths) override { SetList(kPrinterStyleSheetPath, paths); }
    std::vector<CHmString> GetColorBookPath() override { return GetList(kColorBookPath); }
    void SetColorBookPath(const std::vector<CHmString>& paths) override { SetList(kColorBookPath, paths); }
    CHmString GetSmartnewTemplateFile() override { return Get(kSmartnewTemplateFile); }
    void SetSmartnewTemplateFile(const CHmString& value) override { Set(kSmartnewTemplateFile, value); }
    CHmString GetPageSetupOverridesTemplatePath() override { return Get(kPageSetupOverridesTemplatePath); }
    void SetPageSetupOverridesTemplatePath(const CHmString& value) override { Set(kPageSetupOverridesTemplatePath, value); }
    std::vector<CHmString> GetToolPalettePath() override { return GetList(kToolPalettePath); }
    void SetToolPalettePath(const std::vector<CHmString>& paths) override { SetList(kToolPalettePath, paths); }
    CHmString GetLogFilePath() override { return Get(kLogFilePath); }
    void SetLogFilePath(const CHmString& value) override { Set(kLogFilePath, value); }
    CHmString GetPlotLogFilePath() override { return Get(kPlotLogFilePath); }
    void SetPlotLogFilePath(const CHmString& value) override { Set(kPlotLogFilePath, value); }
    CHmString GetTemplateDwgPath() override { return Get(kTemplateDwgPath); }
    void SetTemplateDwgPath(const CHmString& value) override { Set(kTemplateDwgPath, value); }
    CHmString GetXLoadPath() override;
    void SetXLoadPath(const CHmString& value) override;
    std::vector<CHmString> GetTextureMapPath() override { return GetList(kTextureMapPath); }
    void SetTextureMapPath(const std::vector<CHmString>& paths) override { SetList(kTextureMapPath, paths); }
    CHmString GetAltTabletMenuFile() override { return Get(kAltTabletMenuFile); }
    void SetAltTabletMenuFile(const CHmString& value) override { Set(kAltTabletMenuFile, value); }
    CHmString GetVstaTemplates() override { return Get(kVstaTemplates); }
    void SetVstaTemplates(const CHmString& value) override { Set(kVstaTemplates, value); }
    CHmString GetVstaHostid() override { return Get(kVstaHostid); }
    void SetVstaHostid(const CHmString& value) override { Set(kVstaHostid, value); }
    CHmString GetXrefPath() override { return Get(kXrefPath); }
    void SetXrefPath(const CHmString& value) override { Set(kXrefPath, value); }
    CHmString GetPrintSettingsPath() override { return Get(kPrintSettingsPath); }
    void SetPrintSettingsPath(const CHmString& value) override { Set(kPrintSettingsPath, value); }
    CHmString GetLastTemplateFile() override { return Get(kLastTemplateFile); }
    void SetLastTemplateFile(const CHmString& value) override { Set(kLastTemplateFile, value); }
    CHmString GetApplicationFilePath() override;
    // Not a stored value: it is asked from the free function of the same name on each call.
    CHmString GetUserDataFolder() override;

private:
    // The value as its getter gives it: folders with one trailing separator,
    // language defaults for empty values, other text as stored.
    CHmString Get(Key key) const;
    // For single values only; the text of a list key would land where GetList does not look.
    void Set(Key key, const CHmString& value);
    std::vector<CHmString> GetList(Key key) const;
    void SetList(Key key, const std::vector<CHmString>& paths);

    static bool IsList(Key key);

    // Defaults, one step each (CHmSystemFilesDefaults.cpp).
    bool IsMissing(Key key) const;
    // For list keys; the present folders keep their places before the added ones.
    void AppendToList(Key key, const QStringList& folders);
    // For language keys; does nothing when the value or its current default exists.
    void FillLanguageDefaults(Key key, const QString& subFolder, const QString& shippedFolder,
                              bool preferPrevious);
    // More than a question: it also notes the current folder, so of two calls in a row the second
    // gives false.
    bool TakeTempPathChange();
    void DefaultTempPath(bool force);
    void DefaultHelpFile();
    void DefaultAutoSavePath();
    void DefaultMenuFile();
    void DefaultTemplatePath();
    void DefaultToUserDataFolder();
    QString FirstDrawingsFolder() const;

    // Single values as loaded, set or defaulted, without the separators and language defaults that
    // Get adds. The slots of list keys stay empty.
    std::array<QString, kKeyCount> m_values;
    // The slots of the other kinds stay empty. An entry may lack its trailing separator, so
    // callers are served through GetList.
    std::array<QStringList, kKeyCount> m_lists;
    // Maps a language number to its default, with 0 for languages without an entry. Filled by
    // LoadDefaults for the language keys and not saved.
    std::array<std::map<int, QString>, kKeyCount> m_languageDefaults;
    CHmString m_additionalSupportFolders;
};
