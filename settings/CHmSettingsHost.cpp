/*
 * Answers the settings subsystem's questions about the surrounding program when no other host is
 * installed. Callers go through GetSettingsHost, which returns the installed host or a built-in
 * fallback object. The defaults come in three sorts: fixed or system-derived answers, strings that
 * a setter stores in the object for its getter, and empty bodies that do nothing. A derived host
 * overrides what it can really supply and inherits the rest. The language helpers turn a language
 * code, or the system locale, into a folder name.
 */
#include "settings/CHmSettingsHost.h"

#include "settings/CHmPreferencesProfileSections.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

// Returns a reference to the one host pointer, so the getter and the setter share it. As a
// function-local static it is ready even for calls made during static initialization.
CHmSettingsHost*& InstalledHost()
{
    static CHmSettingsHost* host = nullptr;
    return host;
}

// The numbers must agree with the cases of LanguageFolder below. A language without an entry gives
// 2, English.
int LanguageOfLocale(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::German: return 1;
    case QLocale::English: return 2;
    case QLocale::Turkish: return 3;
    case QLocale::Hungarian: return 4;
    case QLocale::Polish: return 5;
    case QLocale::Japanese: return 6;
    case QLocale::French: return 7;
    case QLocale::Chinese:
        // Only the script separates the two Chinese codes: traditional Han gives 8, any other
        // script 9.
        return locale.script() == QLocale::TraditionalHanScript ? 8 : 9;
    case QLocale::Italian: return 10;
    case QLocale::Spanish: return 11;
    case QLocale::Greek: return 12;
    case QLocale::Korean: return 13;
    case QLocale::Vietnamese: return 14;
    case QLocale::Catalan: return 15;
    case QLocale::Thai: return 16;
    case QLocale::Dutch: return 17;
    case QLocale::Russian: return 18;
    case QLocale::Portuguese: return 19;
    case QLocale::Czech: return 20;
    default: return 2;
    }
}

// Code 2 has no case of its own and takes the default, as does any unknown code. 0 would also end
// up as English here, so the caller replaces it by the locale's code first.
QString LanguageFolder(int language)
{
    const QString sep = QDir::separator();
    switch (language) {
    case 1: return QStringLiteral("german");
    case 3: return QStringLiteral("turkish");
    case 4: return QStringLiteral("hungarian");
    case 5: return QStringLiteral("polish");
    case 6: return QStringLiteral("japanese");
    case 7: return QStringLiteral("french");
    case 8: return QStringLiteral("chinese") + sep + QStringLiteral("traditional");
    case 9: return QStringLiteral("chinese") + sep + QStringLiteral("simplified");
    case 10: return QStringLiteral("italian");
    case 11: return QStringLiteral("spanish");
    case 12: return QStringLiteral("greek");
    case 13: return QStringLiteral("korean");
    case 14: return QStringLiteral("vietnamese");
    case 15: return QStringLiteral("catalan");
    case 16: return QStringLiteral("thai");
    case 17: return QStringLiteral("dutch");
    case 18: return QStringLiteral("russian");
    case 19: return QStringLiteral("portuguese");
    case 20: return QStringLiteral("czech");
    default: return QStringLiteral("english");
    }
}

} // namespace

CHmSettingsHost& GetSettingsHost()
{
    // Values set on the fallback stay in it: installing a host later switches the pointer and
    // copies nothing over.
    static CHmSettingsHost fallback;
    CHmSettingsHost* host = InstalledHost();
    return host ? *host : fallback;
}

void SetSettingsHost(CHmSettingsHost* host)
{
    InstalledHost() = host;
}

CHmString CHmSettingsHost::GetProgramName()
{
    return QStringLiteral("Orlix");
}

CHmString CHmSettingsHost::GetMainUIFileName()
{
    return QStringLiteral("orlix.xml");
}

CHmString CHmSettingsHost::GetVstaHostId()
{
    return CHmString();
}

CHmString CHmSettingsHost::GetVersion()
{
    return m_version;
}

void CHmSettingsHost::SetVersion(const CHmString& version)
{
    m_version = version;
}

CHmString CHmSettingsHost::GetPreviousUserVersion()
{
    return m_previousUserVersion;
}

void CHmSettingsHost::SetPreviousUserVersion(const CHmString& version)
{
    m_previousUserVersion = version;
}

CHmProfileImpl* CHmSettingsHost::GetActiveProfile()
{
    return nullptr;
}

CHmProfileImpl* CHmSettingsHost::GetFixedProfile()
{
    return nullptr;
}

int CHmSettingsHost::GetLanguage()
{
    return 0;
}

CHmString CHmSettingsHost::GetAutoSavePath()
{
    return m_autoSavePath;
}

void CHmSettingsHost::SetAutoSavePath(const CHmString& path)
{
    m_autoSavePath = path;
}

CHmString CHmSettingsHost::GetXLoadPath()
{
    return m_xloadPath;
}

void CHmSettingsHost::SetXLoadPath(const CHmString& path)
{
    m_xloadPath = path;
}

CHmString CHmSettingsHost::GetMyDocumentsPrefix()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

CHmString CHmSettingsHost::GetNewDrawingTemplate()
{
    return QStringLiteral("standard.dwt");
}

void CHmSettingsHost::LoadAppSysVars(CHmSettingsImpl&) {}
void CHmSettingsHost::SaveAppSysVars(CHmSettingsImpl&) {}

// Finds nothing: the empty result means "not found", so callers must be ready for it.
CHmString CHmSettingsHost::FindFile(const CHmString&, int)
{
    return CHmString();
}

void CHmSettingsHost::CreateTempLockFile(const CHmString&) {}

int CHmSettingsHost::GetDefaultPlotSettingsStorageType()
{
    return 0;
}

// On a German system 0 becomes 1 and gives "/german/" where the separator is a slash; 8 gives
// "/chinese/traditional/", two folder levels.
CHmString CHmSettingsHost::GetLanguageFolderName(int language)
{
    if (language == 0)
        language = LanguageOfLocale(QLocale::system());
    const QString sep = QDir::separator();
    return sep + LanguageFolder(language) + sep;
}

void CHmSettingsHost::BeginProgress(int) {}
void CHmSettingsHost::StepProgress() {}
void CHmSettingsHost::EndProgress() {}

void CHmSettingsHost::SaveMainWindowGeometry() {}
void CHmSettingsHost::RestoreMainWindowGeometry() {}
void CHmSettingsHost::WriteLayoutSettings(CHmSettingsImpl&) {}
void CHmSettingsHost::LoadLayoutSettings(CHmSettingsImpl&) {}
void CHmSettingsHost::WriteToolbarSettings(CHmSettingsImpl&, const CHmString&) {}
void CHmSettingsHost::ReadToolbarSettings(CHmSettingsImpl&, const CHmString&) {}
void CHmSettingsHost::SetCleanScreen(bool) {}

std::unique_ptr<CHmProfileSections> CHmSettingsHost::CreateProfileSections(bool fixedProfile)
{
    return std::make_unique<CHmPreferencesProfileSections>(fixedProfile);
}

void CHmSettingsHost::ReportSettingsFileProblem(const CHmString& message)
{
    // The message is passed as an argument, not as the format, so a percent sign in a file name is
    // printed as it is.
    qWarning("%s", qUtf8Printable(message.qstring()));
}
