/*
 * Moves one profile between memory and two settings stores, the profile's own file and a reference
 * copy that a reset goes back to. Load and Save work on the store they are given, so the methods
 * around them mainly choose which one that is. Both split on the fixed flag: shared names and
 * recent files go one way, preferences, support folders and window layout the other. SetName
 * replaces both stores, so a store pointer taken before it must not be used after it. Command
 * aliases live outside the stores, in a table filled from XML files.
 */
#include "settings/CHmProfileImpl.h"
#include "drawing/HmUserFile.h"

#include "settings/CHmProfilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kProfileGroup = "profile";
const char* const kWorkspaceGroup = "Current Workspace";
const char* const kProfileNamesGroup = "profile_names";

// A plain scan, because the map's own find goes by key order and not by equalNoCase. The iterator
// lets callers overwrite or erase the entry.
CHmNameTable::iterator FindNoCase(CHmNameTable& table, const CHmString& key)
{
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->first.equalNoCase(key))
            return it;
    return table.end();
}

QString TrimmedOf(const QString& text, QChar trimmed)
{
    // Only the one given character is stripped. With a space, "  LINE " has begin stop at 2 and
    // end at 6, which leaves "LINE"; a text of nothing but spaces has begin reach end and gives an
    // empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == trimmed)
        ++begin;
    while (end > begin && text[end - 1] == trimmed)
        --end;
    return text.mid(begin, end - begin);
}

// Removes a file that exists; a file that is not there is gone already.
bool RemoveIfPresent(const QString& path)
{
    // An empty path counts as removed, so a profile that has no stores can still be deleted.
    return path.isEmpty() || !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

// The name only selects the files to open; m_name stays empty until SetName or Load fills it.
CHmProfileImpl::CHmProfileImpl(const CHmString& name, bool fixed)
    : m_sections(GetSettingsHost().CreateProfileSections(fixed)), m_fixed(fixed)
{
    if (fixed || !name.isEmpty())
        OpenStores(name);
}

CHmProfileImpl::~CHmProfileImpl() = default;

void CHmProfileImpl::OpenStores(const CHmString& name)
{
    // Location and name are the same for both stores; only the last argument tells the reference
    // copy from the profile's own file.
    m_settings = std::make_unique<CHmSettingsImpl>(kProfilesLocation, name, false);
    m_copy = std::make_unique<CHmSettingsImpl>(kProfilesLocation, name, true);
}

// Made on first request; without create the result may be null. SetName and CopyFrom drop the
// object, so callers must not keep the pointer across them.
CHmProfileStorage* CHmProfileImpl::GetStorage(bool create)
{
    if (!m_storage && create)
        m_storage = std::make_unique<CHmProfileStorageImpl>();
    return m_storage.get();
}

CHmRecentFiles* CHmProfileImpl::GetRecentFiles()
{
    return m_fixed && m_sections ? m_sections->GetRecentFiles() : nullptr;
}

CHmPreferences* CHmProfileImpl::GetPreferences()
{
    return m_sections ? m_sections->GetPreferences() : nullptr;
}

void CHmProfileImpl::SetName(const CHmString& name)
{
    // The old stores are closed before the new ones open. What the profile holds in memory, such
    // as its description and preferences, is kept and reaches the new files only with the next
    // save.
    m_settings.reset();
    m_copy.reset();
    m_storage.reset();
    const CHmString folderName = m_fixed ? CHmString() : MakeProfileFolderName(name);
    OpenStores(folderName);
    m_name = name;
    if (!m_fixed)
        if (CHmProfileImpl* fixedProfile = GetSettingsHost().GetFixedProfile())
            fixedProfile->SetProfileNameForFolder(folderName, name);
}

void CHmProfileImpl::Save(CHmSettingsImpl& settings)
{
    CHmSettingsHost& host = GetSettingsHost();
    settings.SetStringValue(kProfileGroup, "description", m_description);
    settings.SetStringValue(kProfileGroup, "name", m_name);

    if (m_fixed) {
        // A profile deleted since the last save is gone; names that stay are
        // left in place, so that a save changing nothing leaves the file alone.
        for (const CHmString& folder : settings.GetChildKeys(kProfileNamesGroup))
            if (m_profileNames.find(folder) == m_profileNames.end())
                settings.RemoveKey(kProfileNamesGroup, folder);
        for (const auto& [folder, displayName] : m_profileNames)
            settings.SetStringValue(kProfileNamesGroup, folder, displayName);
        if (m_sections)
            m_sections->SaveRecentFiles(settings);
        // With no active profile the name saved earlier stays in the file.
        if (CHmProfileImpl* active = host.GetActiveProfile())
            settings.SetStringValue("variables", "CPROFILE", active->GetName());
        settings.SetStringValue("version", "prev_user_version", host.GetPreviousUserVersion());
        return;
    }

    // An empty name is not written, so a workspace name already in the store survives.
    if (!m_currentWorkspace.isEmpty())
        settings.SetStringValue(kWorkspaceGroup, "Workspace Name", m_currentWorkspace);
    if (m_sections)
        m_sections->SavePreferences(settings);
    m_systemFiles.Save(settings);

    // Layout and toolbars belong to the running window, which shows the active profile. Written
    // for another profile, they would put the current window's layout into that profile's file.
    if (host.GetActiveProfile() == this) {
        host.SaveMainWindowGeometry();
        host.WriteLayoutSettings(settings);
        host.WriteToolbarSettings(settings, m_systemFiles.GetMenuFile());
    }
}

// A name, description or workspace missing from the store leaves the member as it was. An empty
// stored name is ignored too, while an empty stored description does replace the old one.
void CHmProfileImpl::Load(CHmSettingsImpl& settings)
{
    CHmSettingsHost& host = GetSettingsHost();
    if (settings.Contains(kProfileGroup, "name")) {
        const QString name = settings.GetStringValue(kProfileGroup, "name");
        if (!name.isEmpty())
            m_name = name;
    }
    if (settings.Contains(kProfileGroup, "description"))
        m_description = settings.GetStringValue(kProfileGroup, "description");

    // The groups are removed from the store itself, ahead of the reads below. The flag holds for
    // one load only: ImportProfile clears it just before loading, and it is set again here.
    if (!m_includePathInfo) {
        settings.RemoveGroup("files");
        settings.RemoveGroup("current workspace");
        m_includePathInfo = true;
    }

    if (m_fixed) {
        for (const CHmString& folder : settings.GetChildKeys(kProfileNamesGroup))
            SetProfileNameForFolder(folder, settings.GetStringValue(kProfileNamesGroup, folder));
        if (m_sections)
            m_sections->LoadRecentFiles(settings);
        host.SetPreviousUserVersion(settings.GetStringValue("version", "prev_user_version"));
        return;
    }

    if (settings.Contains(kWorkspaceGroup, "Workspace Name"))
        m_currentWorkspace = settings.GetStringValue(kWorkspaceGroup, "Workspace Name");

    // ActivateProfile sets the active profile before it loads, so a profile being made current
    // takes this branch.
    if (host.GetActiveProfile() == this) {
        host.LoadLayoutSettings(settings);
        host.ReadToolbarSettings(settings, m_systemFiles.GetMenuFile());
        host.RestoreMainWindowGeometry();
    }

    if (m_sections)
        m_sections->LoadPreferences(settings);
    m_systemFiles.Load(settings);
    // The additional folders come from the preference pages, so those must be loaded before this
    // call.
    m_systemFiles.SetAdditionalSupportFolders(m_sections ? m_sections->GetAdditionalSupportPaths()
                                                         : CHmString());
}

void CHmProfileImpl::ReloadValues()
{
    if (!m_settings || m_fixed)
        return;
    if (m_sections)
        m_sections->LoadPreferences(*m_settings);
    m_systemFiles.Load(*m_settings);
    m_systemFiles.SetAdditionalSupportFolders(m_sections ? m_sections->GetAdditionalSupportPaths() : CHmString());
    if (GetSettingsHost().GetActiveProfile() == this)
        GetSettingsHost().LoadAppSysVars(*m_settings);
}

// Returns null, with nothing loaded, while the profile has no stores.
CHmSettingsImpl* CHmProfileImpl::LoadProfileFile()
{
    if (m_settings)
        Load(*m_settings);
    return m_settings.get();
}

// The first save of a normal profile also fills its empty copy. Later saves leave the copy alone,
// so RevertToCopy returns to that first state until SaveCopy replaces it.
CHmSettingsImpl* CHmProfileImpl::SaveProfileFiles()
{
    if (!m_settings)
        return nullptr;
    Save(*m_settings);
    // A copy written earlier in this session may not be on disk yet, so the
    // store is asked, not the file system.
    if (!m_fixed && m_copy && m_copy->IsOpen() && m_copy->IsEmpty())
        Save(*m_copy);
    return m_settings.get();
}

void CHmProfileImpl::SaveCopy()
{
    if (m_copy)
        Save(*m_copy);
}

// Reads the source's store and not its members, so the source has to be saved first, as
// CopyProfile does. This profile's own file gets only the application variables here; the caller
// saves the rest.
bool CHmProfileImpl::CopyFrom(CHmProfileImpl& source)
{
    m_fixed = source.m_fixed;
    // Load takes over the name found in the source's store, so the own name is set aside and given
    // back through SetName.
    const CHmString ownName = m_name;
    m_storage.reset();
    if (CHmSettingsImpl* from = source.GetSettingsStore()) {
        Load(*from);
        if (!m_fixed) {
            // The variables pass through the running application on their way to this store, which
            // is why CopyProfile saves and reloads those of another active profile around this
            // call.
            GetSettingsHost().LoadAppSysVars(*from);
            if (m_settings)
                GetSettingsHost().SaveAppSysVars(*m_settings);
        }
    }
    SetName(ownName);
    SaveCopy();
    return true;
}

bool CHmProfileImpl::RevertToCopy()
{
    // Done before the load, which restores the window layout when this profile is the active one.
    // The load changes memory only; the profile's own file follows at the next save.
    GetSettingsHost().SetCleanScreen(false);
    if (m_copy)
        Load(*m_copy);
    return true;
}

bool CHmProfileImpl::DeleteFiles()
{
    // Pending changes are written first, so that nothing brings the files
    // back when the stores close.
    if (m_settings)
        m_settings->Flush();
    if (m_copy)
        m_copy->Flush();
    const QString profileFile = m_settings ? m_settings->GetFilePath() : QString();
    const QString copyFile = m_copy ? m_copy->GetFilePath() : QString();
    if (!RemoveIfPresent(profileFile) || !RemoveIfPresent(copyFile))
        return false;
    // QDir::rmdir takes only an empty folder. Anything else left in it makes the result false,
    // although both files are gone by then.
    if (!m_fixed && !profileFile.isEmpty()) {
        const QString folder = QFileInfo(profileFile).absolutePath();
        if (QFileInfo(folder).isDir() && !QDir().rmdir(folder))
            return false;
    }
    return true;
}

CHmString CHmProfileImpl::GetProfileNameForFolder(const CHmString& folderName) const
{
    for (const auto& [folder, displayName] : m_profileNames)
        if (folder.equalNoCase(folderName))
            return displayName;
    return CHmString();
}

void CHmProfileImpl::SetProfileNameForFolder(const CHmString& folderName,
                                             const CHmString& displayName)
{
    if (folderName.isEmpty())
        return;
    // The first spelling of a folder stays as the key: after "Work", a call with "WORK" changes
    // the display name under "Work" and adds no second entry.
    auto found = FindNoCase(m_profileNames, folderName);
    if (found != m_profileNames.end())
        found->second = displayName;
    else
        m_profileNames.emplace(folderName, displayName);
}

void CHmProfileImpl::RemoveProfileName(const CHmString& name)
{
    // Given a folder name or a display name: both lead to the folder's entry.
    for (const CHmString& key : {name, MakeProfileFolderName(name)}) {
        // Looked up afresh for each key, so when both keys lead to one entry, the second search
        // simply finds nothing.
        auto found = FindNoCase(m_profileNames, key);
        if (found != m_profileNames.end())
            m_profileNames.erase(found);
    }
}

void CHmProfileImpl::ReloadCommandAliases()
{
    m_commandAliases.clear();
    const QString folder = m_systemFiles.GetAliasPath().qstring();
    if (folder.isEmpty())
        return;
    // Files are read in name order, ignoring case, and a later record replaces an earlier one: an
    // alias in both a.xml and B.xml gets its command from B.xml.
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files)
        LoadCommandAliasFile(QDir::toNativeSeparators(dir.filePath(file)), m_commandAliases);
}

void CHmProfileImpl::LoadCommandAliasFile(const CHmString& path, CHmNameTable& table)
{
    // An alias file is a flat list of records: a few hundred kilobytes at
    // most, two levels deep.
    constexpr qint64 kMaxAliasFileBytes = 8 * 1024 * 1024;
    constexpr int kMaxAliasNesting = 8;
    QByteArray content;
    QString why;
    bool exists = false;
    // Size and nesting are checked before a document tree is built from the content. The second
    // check reuses why, where an empty text means no objection.
    if (!HmUserFile::Read(path.qstring(), kMaxAliasFileBytes, content, &why, &exists)
        || !(why = HmUserFile::XmlNestingRefusal(content, kMaxAliasNesting, path.qstring())).isEmpty()) {
        if (exists)
            GetSettingsHost().ReportSettingsFileProblem(
                QCoreApplication::translate("CHmProfileImpl", "%1 Its aliases are left out.").arg(why));
        return;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(content, true, &error, &line, &column)) {
        GetSettingsHost().ReportSettingsFileProblem(
            QCoreApplication::translate("CHmProfileImpl",
                                        "The command alias file \"%1\" cannot be read (%2, line "
                                        "%3, column %4); its aliases are left out.")
                .arg(path.qstring(), error)
                .arg(line)
                .arg(column));
        return;
    }

    // The first version of the file seen is kept for upgrades to compare the
    // user's changes against.
    const QFileInfo info(path.qstring());
    // completeBaseName drops only the last suffix, so my.set.xml is kept as my.set.bak. A backup
    // that exists is never overwritten.
    const QString backup =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bak");
    if (!QFileInfo::exists(backup))
        HmUserFile::Copy(info.absoluteFilePath(), backup);

    // Only records directly under the root count. Both sides are stored in upper case: alias "l"
    // with command "_line" becomes "L" to "_LINE", and a repeated alias keeps its last command.
    for (QDomElement record = document.documentElement().firstChildElement(QStringLiteral("record"));
         !record.isNull(); record = record.nextSiblingElement(QStringLiteral("record")))
        table[record.attribute(QStringLiteral("alias")).toUpper()] =
            record.attribute(QStringLiteral("command")).toUpper();
}

void CHmProfileImpl::FindCommandAlias(CHmString& command, const CHmString& text)
{
    // Spaces go first, then line ends, so "  l\n " is looked up as "L". If that fails, "_L" is
    // tried.
    const QString key =
        TrimmedOf(TrimmedOf(text.qstring(), QLatin1Char(' ')), QLatin1Char('\n')).toUpper();
    auto found = m_commandAliases.find(key);
    if (found == m_commandAliases.end())
        found = m_commandAliases.find(QLatin1Char('_') + key);
    // Without a match the caller gets its text back as typed, untrimmed and in its own letter
    // case. A command that is found is not looked up again as an alias.
    command = found != m_commandAliases.end() ? found->second : text;
}
