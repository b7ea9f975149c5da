// Path aliases (the folders and files of the current profile by symbolic
// names), alias values (an initialisation file's value, an alias or an
// environment variable) and the support-file search path.
//
// An alias is copied only into a buffer that holds it (ERRNO 99 otherwise).
// Setting a name outside the alias table sets an environment variable only
// when the name carries the prefix ZEB_ADDON_VARIABLE_PREFIX, so a module
// cannot change PATH, HOME or LD_* for the program. Support folders are
// compared in one normal form on both sides.

#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include "ini/CHmIniFile.h"

#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace ZebSystem;

namespace {

// Where an alias gets its value. Program is known without a profile; the rest are read from the
// active profile's files object.
enum class Source
{
    Program,
    Drivers,
    Fonts,
    Support,
    Drawings,
    Menu,
    Temp,
    Help,
    AliasFile
};

// Two spellings of one alias; FindAlias takes either, in any letter case.
struct Alias
{
    const char* zuma;
    const char* cad;
    Source source;
};

// Several aliases may share a source, so setting one changes what the others answer: setting
// ZUMADLG replaces the same support folders that ZUMASUP reads.
const Alias kAliases[] = {
    {"ZUMASYS", "CADSYS", Source::Program},   {"ZUMADEV", "CADDEV", Source::Program},
    {"ZUMACMD", "CADCMD", Source::Program},   {"ZUMACFG", "CADCFG", Source::Drivers},
    {"ZUMAFONT", "CADFONT", Source::Fonts},   {"ZUMASUP", "CADSUP", Source::Support},
    {"ZUMADLG", "CADDLG", Source::Support},   {"ZUMADWG", "CADDWG", Source::Drawings},
    {"ZUMAMNU", "CADMNU", Source::Menu},      {"ZUMATMP", "CADTMP", Source::Temp},
    {"ZUMAHLP", "CADHLP", Source::Help},      {"ZUMAKEY", "CADKEY", Source::AliasFile},
};

// Null means the name is not an alias, which sends SetPathAlias and GetAliasValue on to the
// environment.
const Alias* FindAlias(const QString& name)
{
    for (const Alias& alias : kAliases)
        if (name.compare(QLatin1String(alias.zuma), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(alias.cad), Qt::CaseInsensitive) == 0)
            return &alias;
    return nullptr;
}

// Semicolons join the folders, the same mark at which Tidied and FolderList split them.
QString Joined(const std::vector<CHmString>& folders)
{
    QStringList texts;
    for (const CHmString& folder : folders)
        texts << folder.qstring();
    return texts.join(QLatin1Char(';'));
}

QString CollapseSeparators(QString path)
{
    // One pass can leave doubles behind, so it repeats: "a////b" becomes "a//b", then "a/b".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// The raw value of an alias from its source; false without a profile.
bool RawValue(Source source, QString& value)
{
    // Answered before the profile is asked for, so the program's folder is available even without
    // one.
    if (source == Source::Program) {
        value = QCoreApplication::applicationDirPath();
        return true;
    }
    CHmSystemFiles* files = ActiveSystemFiles();
    if (!files)
        return false;
    switch (source) {
    case Source::Drivers: value = Joined(files->GetDriversPath()); break;
    case Source::Fonts: value = Joined(files->GetFontsPaths()); break;
    case Source::Support: value = Joined(files->GetSupportPaths()); break;
    case Source::Drawings: value = Joined(files->GetDrawingsPaths()); break;
    case Source::Menu:
        // The alias means the menu file's folder, not the file. A menu in the root folder would
        // give "//" here, which is collapsed to one slash.
        value = CollapseSeparators(QFileInfo(files->GetMenuFile().qstring()).absolutePath() + QLatin1Char('/'));
        break;
    case Source::Temp: value = files->GetTempPath().qstring(); break;
    case Source::Help: value = files->GetHelpFile().qstring(); break;
    case Source::AliasFile:
        value = CollapseSeparators(files->GetAliasPath().qstring() + QStringLiteral("/alias.xml"));
        break;
    // Already answered above; listed so that the switch names every source.
    case Source::Program: break;
    }
    return true;
}

// Native separators; none at the end of the value or of any of its folders.
QString Tidied(const QString& raw)
{
    // Separators are made native before the split, so the loop has one kind to look for at the end
    // of a folder.
    QStringList folders = QDir::toNativeSeparators(raw).split(QLatin1Char(';'));
    // The last character is never removed, so a root folder survives: "/a/;/" becomes "/a;/" where
    // "/" is the native separator.
    for (QString& folder : folders)
        while (folder.size() > 1 && folder.endsWith(QDir::separator()))
            folder.chop(1);
    return folders.join(QLatin1Char(';'));
}

bool PathAlias(const QString& name, QString& value)
{
    // On false the caller's value is left as it was, whether the name is unknown or the profile is
    // missing.
    const Alias* alias = name.isEmpty() ? nullptr : FindAlias(name);
    QString raw;
    if (!alias || !RawValue(alias->source, raw))
        return false;
    value = Tidied(raw);
    return true;
}

// An alias into the caller's buffer: ERRNO 99 and -5001 when it does not fit.
template <class Char> int CopyAlias(CZEBWrapper& w, const QString& value, Char* buffer, int size)
{
    if (!Fits(value, buffer, size)) {
        w.SetErrno(ZEB_ERRNO_BUFFER_TOO_SMALL);
        return ZEB_RTERROR;
    }
    CopyOut(value, buffer, size);
    return ZEB_RTNORM;
}

template <class Char> int GetPathAlias(CZEBWrapper& w, const QString& name, Char* buffer, int size)
{
    QString value;
    // An unknown alias or a null buffer is an error without an error number; only a short buffer
    // sets one, in CopyAlias.
    if (!buffer || !PathAlias(name, value))
        return ZEB_RTERROR;
    return CopyAlias(w, value, buffer, size);
}

template <class Char>
int GetAliasValue(CZEBWrapper& w, const QString& key, const QString& section, const QString& file, int size,
                  Char* buffer)
{
    if (!buffer || key.isEmpty() || size < 1)
        return ZEB_RTERROR;
    // The initialisation file is used only when both section and file are given. With one of them
    // null the key is looked up as an alias, then in the environment. A text that is given but
    // empty is an error, not a missing argument.
    if (!section.isNull() && !file.isNull()) {
        if (section.isEmpty() || file.isEmpty())
            return ZEB_RTERROR;
        const QString value = CHmIniFile(file).Value(section, key);
        // The copy comes before the verdict, so the buffer may be changed even when the answer is
        // an error. An empty value counts as not found, and a buffer of one unit always fails.
        CopyOut(value, buffer, size);
        return value.isEmpty() || size < 2 ? ZEB_RTERROR : ZEB_RTNORM;
    }
    QString value;
    // Aliases come first, so an environment variable of the same name cannot hide one. If the
    // alias has no value because there is no profile, the environment is still tried.
    if (PathAlias(key, value))
        return CopyAlias(w, value, buffer, size);
    // Tested apart from reading, because a variable that is set but empty is a success.
    if (!qEnvironmentVariableIsSet(key.toLocal8Bit().constData()))
        return ZEB_RTERROR;
    CopyOut(qEnvironmentVariable(key.toLocal8Bit().constData()), buffer, size);
    return ZEB_RTNORM;
}

// "a;b/../c" as cleaned folders; empty entries dropped.
std::vector<CHmString> FolderList(const QString& value)
{
    std::vector<CHmString> folders;
    // SkipEmptyParts drops only truly empty entries, so blank ones are tested as well: "a; ;b"
    // gives two folders.
    for (const QString& folder : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!folder.trimmed().isEmpty())
            folders.emplace_back(NormalFolder(folder));
    return folders;
}

int SetPathAlias(const QString& name, const QString& value)
{
    // A null value is refused, but an empty one goes on: it may be given to an environment
    // variable, while the alias branches below refuse it.
    if (name.isEmpty() || value.isNull())
        return ZEB_RTERROR;
    const Alias* alias = FindAlias(name);
    if (!alias) {
        // The prefix must match in letter case, unlike an alias. An equals sign is refused because
        // it separates name from value in the environment.
        if (!name.startsWith(QLatin1String(ZEB_ADDON_VARIABLE_PREFIX)) || name.contains(QLatin1Char('=')))
            return ZEB_RTERROR;
        return qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit()) ? ZEB_RTNORM : ZEB_RTERROR;
    }
    CHmSystemFiles* files = ActiveSystemFiles();
    if (!files)
        return ZEB_RTERROR;
    using Setter = void (CHmSystemFiles::*)(const std::vector<CHmString>&);
    // The four folder-list aliases differ only in their setter, so the switch picks it and the
    // parsing below is shared.
    Setter setList = nullptr;
    switch (alias->source) {
    case Source::Support: setList = &CHmSystemFiles::SetSupportPaths; break;
    case Source::Drivers: setList = &CHmSystemFiles::SetDriversPath; break;
    case Source::Fonts: setList = &CHmSystemFiles::SetFontsPaths; break;
    case Source::Drawings: setList = &CHmSystemFiles::SetDrawingsPaths; break;
    // These two hold a single path, so the value is not split at semicolons and is stored here
    // directly.
    case Source::Temp:
    case Source::Help:
        if (value.trimmed().isEmpty())
            return ZEB_RTERROR;
        if (alias->source == Source::Temp)
            files->SetTempPath(CHmString(NormalFolder(value)));
        else
            files->SetHelpFile(CHmString(NormalFolder(value)));
        return ZEB_RTNORM;
    default: return ZEB_RTERROR; // the program's folders, the menu and alias files are not set here
    }
    // The list is built before anything is stored, so a value such as ";;" is an error and leaves
    // the old folders in place.
    const std::vector<CHmString> folders = FolderList(value);
    if (folders.empty())
        return ZEB_RTERROR;
    (files->*setList)(folders);
    // Files found earlier may have come from folders no longer in the list.
    if (CHmSystemServices* services = GetHmSystemServices())
        services->ForgetFoundFiles();
    return ZEB_RTNORM;
}

// A folder as the file system names it: its canonical path when it exists.
QString SameFolderKey(const QString& folder)
{
    const QString normal = NormalFolder(folder);
    const QString canonical = QFileInfo(normal).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist, so such folders are compared
    // by absolute path. For existing ones links are resolved: a link and its target count as the
    // same folder.
    return canonical.isEmpty() ? QFileInfo(normal).absoluteFilePath() : canonical;
}

// Adds (add) or removes the folder; 5100 without a profile.
int ChangeSupportPath(const QString& folder, bool add)
{
    if (folder.trimmed().isEmpty())
        return ZEB_RTERROR;
    CHmSystemFiles* files = ActiveSystemFiles();
    // Without a profile there is no list to change, and this counts as success, unlike in
    // SetPathAlias.
    if (!files)
        return ZEB_RTNORM;
    // A copy is edited and then stored whole, so an error return leaves the profile's list as it
    // was.
    std::vector<CHmString> paths = files->GetSupportPaths();
    const QString key = SameFolderKey(folder);
    // Finds the first entry only; if the same folder is listed twice, a removal takes out one of
    // them.
    auto match = std::find_if(paths.begin(), paths.end(),
                              [&key](const CHmString& entry) { return SameFolderKey(entry.qstring()) == key; });
    // Covers both refusals at once: adding a folder that is already listed, and removing one that
    // is not.
    if (add == (match != paths.end()))
        return ZEB_RTERROR;
    if (add)
        paths.emplace_back(NormalFolder(folder));
    else
        paths.erase(match);
    files->SetSupportPaths(paths);
    if (CHmSystemServices* services = GetHmSystemServices())
        services->ForgetFoundFiles();
    return ZEB_RTNORM;
}

} // namespace

// ---- slots ----------------------------------------------------------------------

int Slot_GetPathAliasW(ZebApi api, const zeb_wchar* name, zeb_wchar* buffer, int size)
{
    // The buffer's type picks the template, so the W and A slots share everything up to the final
    // copy.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return GetPathAlias(w, Text(name), buffer, size); });
}
int Slot_GetPathAliasA(ZebApi api, const char* name, char* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return GetPathAlias(w, Text(name), buffer, size); });
}
int Slot_GetAliasValueW(ZebApi api, const zeb_wchar* key, const zeb_wchar* section, const zeb_wchar* file, int size,
                        zeb_wchar* buffer)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return GetAliasValue(w, Text(key), Text(section), Text(file), size, buffer);
    });
}
int Slot_GetAliasValueA(ZebApi api, const char* key, const char* section, const char* file, int size, char* buffer)
{
    // Section and file are optional: their null keeps its meaning here.
    const QString sectionText = section ? Text(section) : QString();
    const QString fileText = file ? Text(file) : QString();
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper& w) { return GetAliasValue(w, Text(key), sectionText, fileText, size, buffer); });
}
int Slot_SetPathAliasW(ZebApi api, const zeb_wchar* name, const zeb_wchar* value)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetPathAlias(Text(name), Text(value)); });
}
int Slot_SetPathAliasA(ZebApi api, const char* name, const char* value)
{
    // A null value must arrive as a null QString, which SetPathAlias refuses, and must not turn
    // into an empty text, which it could accept.
    return Call(api, int(ZEB_RTERROR),
                [&](CZEBWrapper&) { return SetPathAlias(Text(name), value ? Text(value) : QString()); });
}
int Slot_AddSupportPathW(ZebApi api, const zeb_wchar* folder)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ChangeSupportPath(Text(folder), true); });
}
int Slot_AddSupportPathA(ZebApi api, const char* folder)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ChangeSupportPath(Text(folder), true); });
}
int Slot_RemoveSupportPathW(ZebApi api, const zeb_wchar* folder)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ChangeSupportPath(Text(folder), false); });
}
int Slot_RemoveSupportPathA(ZebApi api, const char* folder)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ChangeSupportPath(Text(folder), false); });
}
