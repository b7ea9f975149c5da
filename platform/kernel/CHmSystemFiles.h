/*
 * Declares a purely abstract interface for reading and changing a profile's file locations; it
 * holds no data or logic, so storage, defaults and the shaping of folder text are up to the
 * implementing class. Most values come as a getter and setter pair, either for a single text or
 * for a whole list. Getters return by value, so a caller works on its own copy, and a change
 * reaches the profile only through the matching setter. The configuration file, the program file
 * and the per-user data folder have getters alone, and callers cannot redirect them through this
 * interface.
 */
#pragma once

// The named support folders and files of a profile: search paths, menus,
// fonts, templates, the temporary and automatic-save folders, the help file
// and more. Folder getters give each folder with exactly one trailing native
// separator; path lists are lists of such folders (stored as one text with
// ";" between entries). A value that is not set gives its default once the
// profile's defaults have been computed.

#include "kernel/CHmString.h"

#include <vector>

// Everything but the destructor is pure virtual, so a concrete implementation must override each
// member, and adding one here means extending every such class. The getters are not const, so code
// holding only a const reference cannot read a value.
class CHmSystemFiles
{
public:
    // Virtual so that deleting an implementation through a pointer to this interface also runs the
    // derived destructor.
    virtual ~CHmSystemFiles() = default;

    virtual std::vector<CHmString> GetSupportPaths() = 0;
    // Takes the complete list, not an addition to it. To add a folder to two existing ones, get
    // the list, append the third and pass all three back; passing just the new folder hands over a
    // list of one.
    virtual void SetSupportPaths(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetDrawingsPaths() = 0;
    virtual void SetDrawingsPaths(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetMenusPaths() = 0;
    virtual void SetMenusPaths(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetFontsPaths() = 0;
    virtual void SetFontsPaths(const std::vector<CHmString>& paths) = 0;
    // Because a folder ends in exactly one separator, a file name can be appended directly:
    // "C:\Temp\" and "a.txt" give "C:\Temp\a.txt". Adding another separator would double it.
    virtual CHmString GetTempPath() = 0;
    virtual void SetTempPath(const CHmString& value) = 0;
    // Names a file rather than a folder, so the trailing-separator rule does not apply and nothing
    // should be appended to it.
    virtual CHmString GetHelpFile() = 0;
    virtual void SetHelpFile(const CHmString& value) = 0;
    virtual CHmString GetPlotFile() = 0;
    virtual void SetPlotFile(const CHmString& value) = 0;
    virtual CHmString GetPlotStyleTablesPath() = 0;
    virtual void SetPlotStyleTablesPath(const CHmString& value) = 0;
    virtual CHmString GetWblockPath() = 0;
    virtual void SetWblockPath(const CHmString& value) = 0;
    virtual CHmString GetMultilineStylePath() = 0;
    virtual void SetMultilineStylePath(const CHmString& value) = 0;
    virtual CHmString GetLinetypesPath() = 0;
    virtual void SetLinetypesPath(const CHmString& value) = 0;
    virtual CHmString GetAutoSavePath() = 0;
    virtual void SetAutoSavePath(const CHmString& value) = 0;
    virtual CHmString GetAliasPath() = 0;
    virtual void SetAliasPath(const CHmString& value) = 0;
    virtual CHmString GetReservedPath() = 0;
    virtual void SetReservedPath(const CHmString& value) = 0;
    // A list in spite of the singular name, as is the drivers path below; the return type, not the
    // name, tells whether one folder or several are meant.
    virtual std::vector<CHmString> GetWorkspacePath() = 0;
    virtual void SetWorkspacePath(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetDriversPath() = 0;
    virtual void SetDriversPath(const std::vector<CHmString>& paths) = 0;
    virtual CHmString GetMenuFile() = 0;
    virtual void SetMenuFile(const CHmString& value) = 0;
    virtual CHmString GetEnterpriseMenuFile() = 0;
    virtual void SetEnterpriseMenuFile(const CHmString& value) = 0;
    virtual CHmString GetCustomIconPath() = 0;
    virtual void SetCustomIconPath(const CHmString& value) = 0;
    // An address rather than a file-system path, so it must not be treated as a folder to which
    // file names are appended.
    virtual CHmString GetDefaultInternetUrl() = 0;
    virtual void SetDefaultInternetUrl(const CHmString& value) = 0;
    virtual CHmString GetConfigFile() = 0;
    virtual CHmString GetTextEditor() = 0;
    virtual void SetTextEditor(const CHmString& value) = 0;
    virtual CHmString GetMainDictionary() = 0;
    virtual void SetMainDictionary(const CHmString& value) = 0;
    virtual CHmString GetCustomDictionary() = 0;
    virtual void SetCustomDictionary(const CHmString& value) = 0;
    virtual CHmString GetAltFontFile() = 0;
    virtual void SetAltFontFile(const CHmString& value) = 0;
    // Returns one text, not a container of font pairs.
    virtual CHmString GetFontFileMap() = 0;
    virtual void SetFontFileMap(const CHmString& value) = 0;
    virtual CHmString GetPrintFile() = 0;
    virtual void SetPrintFile(const CHmString& value) = 0;
    virtual CHmString GetPrintSpoolExecutable() = 0;
    virtual void SetPrintSpoolExecutable(const CHmString& value) = 0;
    virtual CHmString GetPostScriptPrologFile() = 0;
    virtual void SetPostScriptPrologFile(const CHmString& value) = 0;
    // A single folder, unlike the printer configuration, description and style sheet paths that
    // follow, which are lists.
    virtual CHmString GetPrintSpoolerPath() = 0;
    virtual void SetPrintSpoolerPath(const CHmString& value) = 0;
    virtual std::vector<CHmString> GetPrinterConfigPath() = 0;
    virtual void SetPrinterConfigPath(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetPrinterDescPath() = 0;
    virtual void SetPrinterDescPath(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetPrinterStyleSheetPath() = 0;
    virtual void SetPrinterStyleSheetPath(const std::vector<CHmString>& paths) = 0;
    virtual std::vector<CHmString> GetColorBookPath() = 0;
    virtual void SetColorBookPath(const std::vector<CHmString>& paths) = 0;
    // The template the last new drawing was made from; the start-up drawing
    // is made from it when AUTONEW asks so.
    virtual CHmString GetLastTemplateFile() = 0;
    virtual void SetLastTemplateFile(const CHmString& value) = 0;
    virtual CHmString GetSmartnewTemplateFile() = 0;
    virtual void SetSmartnewTemplateFile(const CHmString& value) = 0;
    virtual CHmString GetPageSetupOverridesTemplatePath() = 0;
    virtual void SetPageSetupOverridesTemplatePath(const CHmString& value) = 0;
    // Also a list under a singular name, so callers must go through its entries and allow for an
    // empty result.
    virtual std::vector<CHmString> GetToolPalettePath() = 0;
    virtual void SetToolPalettePath(const std::vector<CHmString>& paths) = 0;
    virtual CHmString GetLogFilePath() = 0;
    virtual void SetLogFilePath(const CHmString& value) = 0;
    virtual CHmString GetPlotLogFilePath() = 0;
    virtual void SetPlotLogFilePath(const CHmString& value) = 0;
    virtual CHmString GetTemplateDwgPath() = 0;
    virtual void SetTemplateDwgPath(const CHmString& value) = 0;
    virtual CHmString GetXLoadPath() = 0;
    virtual void SetXLoadPath(const CHmString& value) = 0;
    // The last of the list-valued settings; those after it are single texts.
    virtual std::vector<CHmString> GetTextureMapPath() = 0;
    virtual void SetTextureMapPath(const std::vector<CHmString>& paths) = 0;
    virtual CHmString GetAltTabletMenuFile() = 0;
    virtual void SetAltTabletMenuFile(const CHmString& value) = 0;
    virtual CHmString GetVstaTemplates() = 0;
    virtual void SetVstaTemplates(const CHmString& value) = 0;
    virtual CHmString GetVstaHostid() = 0;
    virtual void SetVstaHostid(const CHmString& value) = 0;
    virtual CHmString GetXrefPath() = 0;
    virtual void SetXrefPath(const CHmString& value) = 0;
    virtual CHmString GetPrintSettingsPath() = 0;
    virtual void SetPrintSettingsPath(const CHmString& value) = 0;

    // The program file, with its full path.
    virtual CHmString GetApplicationFilePath() = 0;
    // The per-user data folder of this version (no trailing separator); empty
    // while the version is not known. Nothing is created.
    virtual CHmString GetUserDataFolder() = 0;
};
