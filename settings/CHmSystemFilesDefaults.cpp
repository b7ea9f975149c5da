// The defaults of the support files: what an empty or missing value becomes
// when a profile is initialised, activated, imported or reset.

#include "settings/CHmSystemFilesImpl.h"

#include "kernel/CHmUtils.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmUserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The loops below take in both ends, 1 to 20. Entry 0 in the maps of language defaults is not one
// of these languages: it serves each language without an entry of its own.
const int kFirstLanguage = 1;
const int kLastLanguage = 20;
const int kEnglish = 2;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString LanguageFolderName(int language)
{
    return GetSettingsHost().GetLanguageFolderName(language).qstring();
}

// A user folder as a plain text, seeded from the shipped folder when asked.
QString UserFolder(const char* subFolder, const char* shippedFolder, bool copy, bool preferPrevious)
{
    return PrepareUserFolder(subFolder, shippedFolder, copy, preferPrevious).qstring();
}

// The first help file of a folder (or of its language variant, unless the
// language is -1), or empty.
QString FindHelpFileInFolder(const QString& folder, int language)
{
    const QString searched = language == -1 ? folder : folder + LanguageFolderName(language);
    const QDir dir(searched);
    if (!dir.exists())
        return QString();
    // Sorting by name makes the choice repeatable: with a.hlp and b.chm in the folder, a.hlp is
    // taken, since the file type does not count. Links are skipped.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.chm"), QStringLiteral("*.hlp")},
                                                  QDir::Files | QDir::NoSymLinks, QDir::Name);
    return files.isEmpty() ? QString() : Native(files.first().absoluteFilePath());
}

// Temporary and automatic-save files stay with their user: folders in the
// user's cache and state homes, not a shared folder others could prepare.
QString PerUserTempFolder()
{
    return Native(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                  + QLatin1Char('/') + GetSettingsHost().GetProgramName().qstring()
                  + QStringLiteral("/temp"));
}

QString PerUserAutoSaveFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory rules tell programs to ignore a relative path here. Without this test
    // a value such as "state" would place the folder under whatever directory is current.
    if (stateHome.isEmpty() || !QDir::isAbsolutePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return Native(stateHome + QLatin1Char('/') + GetSettingsHost().GetProgramName().qstring()
                  + QStringLiteral("/autosave"));
}

} // namespace

// A list is missing when it is empty or when even one of its folders does not exist. A single
// value is tested through Get, so an existing language default is enough to make it present,
// although nothing is stored.
bool CHmSystemFilesImpl::IsMissing(Key key) const
{
    if (IsList(key)) {
        const std::vector<CHmString> list = GetList(key);
        if (list.empty())
            return true;
        for (const CHmString& folder : list)
            if (!Exists(folder.qstring()))
                return true;
        return false;
    }
    return !Exists(Get(key).qstring());
}

// Keeps the present folders first and in order, then adds those that AppendUniquePath does not
// find among them. A folder that does not exist stays in the list: {A/, gone/} completed with {A/,
// B/} becomes {A/, gone/, B/}.
void CHmSystemFilesImpl::AppendToList(Key key, const QStringList& folders)
{
    QStringList list;
    for (const CHmString& present : GetList(key))
        list.append(present.qstring());
    for (const QString& folder : folders)
        AppendUniquePath(list, folder);
    m_lists[key] = list;
}

// Meant for keys of kind Language, whose empty value Get fills from this map. The stored value is
// not touched, so the default follows a later change of language and Save does not write it to the
// file.
void CHmSystemFilesImpl::FillLanguageDefaults(Key key, const QString& subFolder,
                                              const QString& shippedFolder, bool preferPrevious)
{
    if (!IsMissing(key))
        return;
    const QString fallback = PrepareUserFolder(subFolder, shippedFolder, true, preferPrevious).qstring();
    std::map<int, QString>& defaults = m_languageDefaults[key];
    defaults.clear();
    defaults[0] = fallback;
    for (int language = kFirstLanguage; language <= kLastLanguage; ++language) {
        const QString variant =
            GetLanguageVariantFolder(subFolder, language, preferPrevious).qstring();
        // A language whose folder is the fallback itself needs no entry, as Get turns to entry 0
        // for it. With fallback F and the variants F for 1 and G for 2, the map gets 0: F and 2:
        // G.
        if (variant != fallback)
            defaults[language] = variant;
    }
}

QString CHmSystemFilesImpl::FirstDrawingsFolder() const
{
    const std::vector<CHmString> drawings = GetList(kDrawingsPaths);
    return drawings.empty() ? QString() : drawings.front().qstring();
}

// Compares the system's temporary folder with the one noted in the fixed profile's store, then
// notes the current one, so a change is reported once. On a first run nothing is noted yet, and an
// empty text against /tmp counts as a change. Without a fixed profile or its store the answer is
// false.
bool CHmSystemFilesImpl::TakeTempPathChange()
{
    CHmProfileImpl* fixedProfile = GetSettingsHost().GetFixedProfile();
    CHmSettingsImpl* settings = fixedProfile ? fixedProfile->GetSettingsStore() : nullptr;
    if (!settings)
        return false;
    const QString previous = settings->GetStringValue("system", "previous_temppath");
    const QString current = QDir::tempPath();
    settings->SetStringValue("system", "previous_temppath", current);
    return previous != current;
}

// With force the stored folder is replaced even if it exists. The lock file is asked for in either
// case, in the folder as Get gives it, with its trailing separator.
void CHmSystemFilesImpl::DefaultTempPath(bool force)
{
    if (force || IsMissing(kTempPath)) {
        m_values[kTempPath] = PerUserTempFolder();
        MakePrivateFolder(m_values[kTempPath]);
    }
    GetSettingsHost().CreateTempLockFile(Get(kTempPath));
}

// A help file named by the active profile's sections replaces the stored one and ends the method
// before any language default is computed. Otherwise a stored file that exists stays, and the
// defaults serve only while the value is empty.
void CHmSystemFilesImpl::DefaultHelpFile()
{
    QString& helpFile = m_values[kHelpFile];
    // Get prefers any stored text, so a value whose file is gone has to be cleared or the language
    // defaults would not be reached.
    if (!helpFile.isEmpty() && !QFileInfo::exists(helpFile))
        helpFile.clear();
    const QString helpFolder = GetShippedFolder("../Help/").qstring();

    CHmProfileImpl* active = GetSettingsHost().GetActiveProfile();
    CHmProfileSections* sections = active ? active->GetSections() : nullptr;
    const QString helpName = sections ? sections->GetHelpFileName().qstring() : QString();
    if (!helpName.isEmpty()) {
        helpFile = Native(helpFolder + QDir::separator() + helpName);
        return;
    }

    QString fallback;
    // Language 0 is tried first, then English, then the help folder itself, and the first hit ends
    // the search. If only the English folder has a file, that file serves every language.
    for (int language : {0, kEnglish, -1}) {
        fallback = FindHelpFileInFolder(helpFolder, language);
        if (!fallback.isEmpty())
            break;
    }
    std::map<int, QString>& defaults = m_languageDefaults[kHelpFile];
    defaults.clear();
    defaults[0] = fallback;
    for (int language = kFirstLanguage; language <= kLastLanguage; ++language) {
        const QString found = FindHelpFileInFolder(helpFolder, language);
        if (fallback.isEmpty() && !found.isEmpty()) {
            fallback = found;
            defaults[language] = found;
        } else if (!found.isEmpty() && found != fallback) {
            defaults[language] = found;
        }
    }
}

// The value lives with the settings host, not in m_values. An existing folder is kept but written
// back with one trailing separator; otherwise the user's own folder is made and takes its place.
void CHmSystemFilesImpl::DefaultAutoSavePath()
{
    QString path = GetAutoSavePath().qstring();
    if (!Exists(path)) {
        path = PerUserAutoSaveFolder();
        MakePrivateFolder(path);
    }
    SetAutoSavePath(path);
}

// Computes the defaults on each call, even when a menu file is stored; the stored one still wins
// in Get. If there is no user folder for the menus, the earlier defaults stay as they are.
void CHmSystemFilesImpl::DefaultMenuFile()
{
    const QString userUI = UserFolder("UI/", "../Default Files/UI/", true, false);
    if (userUI.isEmpty())
        return;
    const QString mainFile = GetSettingsHost().GetMainUIFileName().qstring();
    QString folder = userUI + QDir::separator() + LanguageFolderName(0);
    if (!QFileInfo(folder).isDir())
        folder = userUI + QDir::separator() + LanguageFolderName(kEnglish);
    std::map<int, QString>& defaults = m_languageDefaults[kMenuFile];
    defaults.clear();
    defaults[0] = QDir::cleanPath(Native(folder + QDir::separator() + mainFile));
    for (int language = kFirstLanguage; language <= kLastLanguage; ++language) {
        const QString variant = GetLanguageVariantFolder("UI/", language, false).qstring();
        if (variant.isEmpty())
            continue;
        const QString file = Native(variant + mainFile);
        if (file != defaults[0])
            defaults[language] = file;
    }
}

void CHmSystemFilesImpl::DefaultTemplatePath()
{
    if (!IsMissing(kTemplateDwgPath))
        return;
    const QString fallback = UserFolder("Template/", "../Default Files/Template/", true, true);
    if (fallback.isEmpty())
        return;
    QString languageName = LanguageFolderName(GetSettingsHost().GetLanguage());
    // Leading separators are dropped from the name, /x/ becoming x/, so the fallback folder has to
    // end with one for the join below.
    while (languageName.startsWith(QDir::separator()))
        languageName.remove(0, 1);
    const QString candidate = fallback + languageName;
    std::map<int, QString>& defaults = m_languageDefaults[kTemplateDwgPath];
    defaults.clear();
    // Unlike the style folders, the general default prefers the folder of the language in use at
    // this moment and takes the plain template folder only when that one does not exist.
    defaults[0] = QFileInfo(candidate).isDir() ? candidate : fallback;
    for (int language = kFirstLanguage; language <= kLastLanguage; ++language) {
        const QString variant = GetLanguageVariantFolder("Template/", language, true).qstring();
        if (variant != fallback)
            defaults[language] = variant;
    }
}

// A last resort for values still empty, so it has to run after the steps that give better
// defaults. Lists are tested as stored, single values through Get: a menu file that has only a
// language default counts as filled.
void CHmSystemFilesImpl::DefaultToUserDataFolder()
{
    const QString userData = UserFolder("", "", false, false);
    if (userData.isEmpty())
        return;
    for (Key key : {kDriversPath, kPrinterConfigPath, kPrinterDescPath, kPrinterStyleSheetPath,
                    kColorBookPath, kToolPalettePath})
        if (m_lists[key].isEmpty())
            m_lists[key] = QStringList {userData};
    for (Key key : {kMenuFile, kCustomIconPath, kDefaultInternetUrl, kTextEditor, kMainDictionary,
                    kCustomDictionary, kAltFontFile, kFontFileMap, kPrintFile,
                    kPrintSpoolExecutable, kPostScriptPrologFile, kPrintSpoolerPath,
                    kPageSetupOverridesTemplatePath, kLogFilePath, kPlotLogFilePath})
        if (Get(key).isEmpty())
            m_values[key] = userData;
}

// The order of the blocks matters. The drawings folder of block 7 feeds kPlotFile, kWblockPath and
// kXrefPath, and the user data folder is put in only after the editor, dictionaries, fonts and
// menu file have had their own defaults.
void CHmSystemFilesImpl::LoadDefaults()
{
    CHmSettingsHost& host = GetSettingsHost();
    const bool printSettings = host.GetDefaultPlotSettingsStorageType() == 4;
    // One step per block below but the last.
    host.BeginProgress(28);

    // 1-3: search paths, each completed with its user folder.
    if (IsMissing(kSupportPaths)) {
        QStringList folders {UserFolder("Support/", "../Default Files/Support/", true, false),
                             Native(GetShippedFolder("../Default Files/Support/").qstring())};
        // Empty parts are skipped: "a;;b" adds a/ and b/, each made absolute, after the user's and
        // the shipped folder.
        for (const QString& part : m_additionalSupportFolders.qstring().split(
                 QLatin1Char(';'), Qt::SkipEmptyParts))
            folders.append(MakeAbsolutePath(QDir::cleanPath(part) + QLatin1Char('/')).qstring());
        AppendToList(kSupportPaths, folders);
    }
    host.StepProgress();
    if (IsMissing(kMenusPaths))
        AppendToList(kMenusPaths, {UserFolder("UI/", "../Default Files/UI/", true, false)});
    host.StepProgress();
    if (IsMissing(kFontsPaths))
        AppendToList(kFontsPaths, {Native(GetShippedFolder("../Fonts/").qstring() + QLatin1Char('/')),
                                   UserFolder("Fonts/", "../Fonts/", false, false)});
    host.StepProgress();

    // 4-6: language defaults of the style folders.
    FillLanguageDefaults(kPlotStyleTablesPath, "Print Styles/", "../Default Files/Print Styles/", true);
    host.StepProgress();
    FillLanguageDefaults(kMultilineStylePath, "RichLine Styles/",
                         "../Default Files/RichLine Styles/", true);
    host.StepProgress();
    FillLanguageDefaults(kLinetypesPath, "Linestyles/", "../Default Files/Linestyles/", true);
    host.StepProgress();

    // 7: the user's own drawings.
    if (IsMissing(kDrawingsPaths)) {
        const QString drawings =
            Native(host.GetMyDocumentsPrefix().qstring() + QStringLiteral("/My Drawings/"));
        if (!QFileInfo(drawings).isDir())
            QDir().mkpath(drawings);
        AppendToList(kDrawingsPaths, {drawings});
    }
    host.StepProgress();

    // 8-9: temporary folder, chosen again when the system's changed.
    const bool tempChanged = TakeTempPathChange();
    host.StepProgress();
    DefaultTempPath(tempChanged);
    host.StepProgress();

    // 10-13
    DefaultHelpFile();
    host.StepProgress();
    const QString firstDrawings = FirstDrawingsFolder();
    // The folder text ends with a separator, so a folder D/ gives the value D/. with the dot. That
    // names the folder itself and passes the existence test next time, as long as the folder is
    // there.
    if (!firstDrawings.isEmpty()
        && (m_values[kPlotFile].isEmpty() || !QFileInfo::exists(m_values[kPlotFile])))
        m_values[kPlotFile] = firstDrawings + QLatin1Char('.');
    host.StepProgress();
    if (!firstDrawings.isEmpty() && IsMissing(kWblockPath))
        m_values[kWblockPath] = firstDrawings;
    host.StepProgress();
    DefaultAutoSavePath();
    host.StepProgress();

    // 14-15
    FillLanguageDefaults(kAliasPath, "Alias/", "../Default Files/Alias/", false);
    host.StepProgress();
    if (IsMissing(kWorkspacePath))
        AppendToList(kWorkspacePath, {UserFolder("Workspace/", "../Default Files/Workspace/", true, false)});
    host.StepProgress();

    // 16-20: editor, dictionaries and fonts.
    if (m_values[kTextEditor].isEmpty())
        m_values[kTextEditor] = QStringLiteral("Internal");
    host.StepProgress();
    if (m_values[kMainDictionary].isEmpty())
        m_values[kMainDictionary] = QStringLiteral("enu");
    host.StepProgress();
    if (m_values[kCustomDictionary].isEmpty()) {
        const QString found =
            host.FindFile("sample.cus", CHmSettingsHost::kDefaultHint).qstring();
        m_values[kCustomDictionary] = found.isEmpty() ? QStringLiteral("sample.cus") : found;
    }
    host.StepProgress();
    if (m_values[kAltFontFile].isEmpty())
        m_values[kAltFontFile] = QStringLiteral("ivsimp.shx");
    host.StepProgress();
    if (m_values[kFontFileMap].isEmpty()) {
        const QString found = host.FindFile("fonts.fmp", CHmSettingsHost::kFontMapFile).qstring();
        // The bare name has a use of its own: ResolveInstalledFiles looks for exactly this text
        // and replaces it with the installed font map.
        m_values[kFontFileMap] = found.isEmpty() ? QStringLiteral("fonts.fmp") : found;
    }
    host.StepProgress();

    // 21-23
    DefaultMenuFile();
    host.StepProgress();
    if (m_values[kEnterpriseMenuFile].isEmpty())
        m_values[kEnterpriseMenuFile] = QStringLiteral(".");
    host.StepProgress();
    // Has to follow DefaultMenuFile. Before it, kMenuFile could still read as empty and would get
    // the user data folder as a stored value, which Get prefers to any language default.
    DefaultToUserDataFolder();
    host.StepProgress();

    // 24-28
    DefaultTemplatePath();
    host.StepProgress();
    const QString userData = UserFolder("", "", false, false);
    if (!userData.isEmpty()) {
        if (host.GetXLoadPath().isEmpty())
            host.SetXLoadPath(userData);
        if (m_lists[kTextureMapPath].isEmpty())
            m_lists[kTextureMapPath] = QStringList {userData};
        if (m_values[kAltTabletMenuFile].isEmpty())
            m_values[kAltTabletMenuFile] = userData;
    }
    host.StepProgress();
    // cleanPath resolves the ".." in the text: with the program in /opt/app/bin the result is
    // /opt/app/VSTATemplates.
    if (IsMissing(kVstaTemplates))
        m_values[kVstaTemplates] = Native(QDir::cleanPath(
            CHmUtils::applicationDirPath().qstring() + QStringLiteral("/../VSTATemplates")));
    host.StepProgress();
    if (!firstDrawings.isEmpty() && IsMissing(kXrefPath))
        m_values[kXrefPath] = firstDrawings;
    host.StepProgress();
    if (printSettings && IsMissing(kPrintSettingsPath))
        m_values[kPrintSettingsPath] =
            UserFolder("Print Settings/", "../Default Files/Print Settings/", true, false);
    host.StepProgress();

    // 29
    if (m_values[kVstaHostid].isEmpty())
        m_values[kVstaHostid] = host.GetVstaHostId().qstring();
    host.EndProgress();
}
