#include "settings/CHmProfileManagerImpl.h"

#include "drawing/HmRegularFile.h"
#include "drawing/HmUserFile.h"

#include "settings/CHmPreferencesDisplayImpl.h"
#include "settings/CHmProfilePaths.h"
#include "settings/CHmXmlSettingsFormat.h"
#include "settings/CHmSettingsHost.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const char* const kUnnamedProfile =
    QT_TRANSLATE_NOOP("CHmProfileManagerImpl", "<<unnamed profile>>");

} // namespace

void CHmProfileManagerHooks::ApplyDisplayPreferences()
{
    ::ApplyDisplayPreferences();
}

CHmProfileManagerImpl::CHmProfileManagerImpl() = default;

CHmProfileManagerImpl::~CHmProfileManagerImpl()
{
    // Profiles that were not released through Uninitialize are dropped
    // without a save; the fixed profile goes last, since the others record
    // their names with it.
    m_active = nullptr;
    m_profiles.clear();
    m_fixed.reset();
}

void CHmProfileManagerImpl::SetHooks(CHmProfileManagerHooks* hooks)
{
    m_hooks = hooks;
}

CHmProfileManagerHooks& CHmProfileManagerImpl::Hooks() const
{
    static CHmProfileManagerHooks defaults;
    return m_hooks ? *m_hooks : defaults;
}

CHmString CHmProfileManagerImpl::GetUnnamedProfileName()
{
    return QCoreApplication::translate("CHmProfileManagerImpl", kUnnamedProfile);
}

CHmString CHmProfileManagerImpl::NormalizeProfileName(const CHmString& name)
{
    if (name.equalNoCase(GetUnnamedProfileName()))
        return QString::fromLatin1(kUnnamedProfile);
    return name;
}

CHmProfileImpl* CHmProfileManagerImpl::FindByName(const CHmString& name) const
{
    // Both sides normalized, so the unnamed profile is found whether it was
    // named, or is asked for, in the translated or the untranslated form.
    const CHmString wanted = NormalizeProfileName(name);
    for (const auto& profile : m_profiles)
        if (NormalizeProfileName(profile->GetName()).equalNoCase(wanted))
            return profile.get();
    return nullptr;
}

int CHmProfileManagerImpl::GetAllProfileNames(std::vector<CHmString>& names)
{
    names.clear();
    for (const auto& profile : m_profiles) {
        const CHmString& name = profile->GetName();
        names.push_back(name == kUnnamedProfile ? GetUnnamedProfileName() : name);
    }
    return int(names.size());
}

// ---------------------------------------------------------------------------
// Notifications.

void CHmProfileManagerImpl::AddReactor(CHmProfileManagerReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmProfileManagerImpl::RemoveReactor(CHmProfileManagerReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void CHmProfileManagerImpl::Fire(const ReactorCall& call)
{
    // A reactor may remove itself or another while it is told: the round goes
    // over the reactors registered when it began, passing over any that have
    // left since (they may be gone).
    const std::vector<CHmProfileManagerReactor*> snapshot = m_reactors;
    for (CHmProfileManagerReactor* reactor : snapshot)
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
            call(*reactor);
}

void CHmProfileManagerImpl::NotifySaved(CHmProfileImpl& profile, CHmSettingsImpl* settings)
{
    const CHmString name = profile.GetName();
    if (&profile == m_active) {
        if (settings)
            GetSettingsHost().SaveAppSysVars(*settings);
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfileSaved(name, settings); });
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfileSaveEnded(name); });
    } else {
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileSaved(name, settings); });
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileSaveEnded(name); });
    }
}

void CHmProfileManagerImpl::NotifyLoaded(CHmProfileImpl& profile, CHmSettingsImpl* settings)
{
    const CHmString name = profile.GetName();
    if (&profile == m_active) {
        if (settings)
            GetSettingsHost().LoadAppSysVars(*settings);
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfileLoaded(name, settings); });
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfileLoadEnded(name); });
    } else {
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileLoaded(name, settings); });
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileLoadEnded(name); });
    }
}

void CHmProfileManagerImpl::SaveWithNotifications(CHmProfileImpl& profile)
{
    NotifySaved(profile, profile.SaveProfileFiles());
}

// ---------------------------------------------------------------------------
// The list.

void CHmProfileManagerImpl::NameProfile(CHmProfileImpl& profile, const CHmString& name)
{
    // A profile's folder follows its name. The folder is taken along when
    // that is possible: otherwise, on a file system that tells letter case
    // apart, a name that changes only in case would leave its old folder
    // behind, to come back as a second profile at the next start.
    CHmSettingsImpl* store = profile.GetSettingsStore();
    if (!profile.IsFixed() && store && store->IsOpen()) {
        const QFileInfo file(store->GetFilePath());
        const QString oldFolder = file.absoluteDir().dirName();
        const QString newFolder = MakeProfileFolderName(name).qstring();
        QDir parent = file.absoluteDir();
        if (oldFolder != newFolder && parent.cdUp()
            && (oldFolder.compare(newFolder, Qt::CaseInsensitive) == 0
                || !QFileInfo::exists(parent.filePath(newFolder)))) {
            store->Flush();
            if (CHmSettingsImpl* copy = profile.GetCopyStore())
                copy->Flush();
            parent.rename(oldFolder, newFolder);
        }
    }
    profile.SetName(name);
}

std::unique_ptr<CHmProfileImpl> CHmProfileManagerImpl::TakeFromList(CHmProfileImpl* profile)
{
    const auto found = std::find_if(
        m_profiles.begin(), m_profiles.end(),
        [profile](const std::unique_ptr<CHmProfileImpl>& p) { return p.get() == profile; });
    if (found == m_profiles.end())
        return nullptr;
    std::unique_ptr<CHmProfileImpl> taken = std::move(*found);
    m_profiles.erase(found);
    return taken;
}

void CHmProfileManagerImpl::CopyWholeFile(CHmProfileImpl& source, CHmProfileImpl& target)
{
    // The profile copy carries what the profile object knows; groups that
    // others keep in the file (window layout, add-on applications, ...) come
    // along with the file itself.
    CHmSettingsImpl* from = source.GetSettingsStore();
    CHmSettingsImpl* to = target.GetSettingsStore();
    if (!from || !to || !from->IsOpen() || !to->IsOpen())
        return;
    from->Flush();
    to->Flush();
    QFile in;
    if (!HmRegularFile::Open(in, from->GetFilePath(), QIODevice::ReadOnly))
        return;
    const QByteArray content = in.readAll();
    HmUserFile::Save(to->GetFilePath(), content);
}

// ---------------------------------------------------------------------------
// Operations.

OdResult CHmProfileManagerImpl::ActivateProfile(CHmProfile* profile)
{
    CHmProfileImpl* next = nullptr;
    if (profile) {
        for (const auto& listed : m_profiles)
            if (listed.get() == profile)
                next = listed.get();
        if (!next)
            return eNotApplicable;
    }

    CHmProfileImpl* previous = m_active;
    CHmString previousMenu;
    if (previous) {
        NotifySaved(*previous, previous->SaveProfileFiles());
        previousMenu = previous->GetSystemFilesImpl().GetMenuFile();
        const CHmString name = previous->GetName();
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileDeactivating(name); });
    }

    m_active = next;
    CHmString nextMenu;
    if (next) {
        nextMenu = next->GetSystemFilesImpl().GetMenuFile();
        NotifyLoaded(*next, next->LoadProfileFile());
        const CHmString name = next->GetName();
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileBecameCurrent(name); });
        next->GetSystemFilesImpl().LoadDefaults();
        next->ReloadCommandAliases();
    }

    if (!previousMenu.isEmpty() && !nextMenu.isEmpty() && previousMenu != nextMenu)
        Hooks().ScheduleUserInterfaceRebuild();
    if (previous && next)
        Hooks().ApplyDisplayPreferences();
    return eOk;
}

OdResult CHmProfileManagerImpl::SetActiveProfile(const CHmString& name)
{
    CHmProfileImpl* profile = FindByName(name);
    if (!profile)
        return eNotApplicable;
    return ActivateProfile(profile);
}

OdResult CHmProfileManagerImpl::SaveProfile(const CHmString& name)
{
    CHmProfileImpl* profile = FindByName(name);
    if (!profile)
        return eNoSuchProfile;
    SaveWithNotifications(*profile);
    return eOk;
}

OdResult CHmProfileManagerImpl::ExportProfile(const CHmString& name, const CHmString& targetFile)
{
    CHmProfileImpl* profile = FindByName(name);
    if (!profile)
        return eInvalidInput;
    SaveWithNotifications(*profile);
    if (targetFile.isEmpty())
        return eNoFilename;

    CHmSettingsImpl* store = profile->GetSettingsStore();
    if (!store || !store->IsOpen())
        return eCantOpenFile;
    store->Flush();
    QFile source;
    if (!HmRegularFile::Open(source, store->GetFilePath(), QIODevice::ReadOnly))
        return eCantOpenFile;
    const QByteArray content = source.readAll();
    if (HmUserFile::Save(targetFile.qstring(), content) == HmUserFile::Saved::kRefused)
        return eCantOpenFile;
    return eOk;
}

OdResult CHmProfileManagerImpl::ImportProfile(const CHmString& name, const CHmString& sourceFile,
                                              const CHmString& description, bool includePathInfo)
{
    CHmProfileImpl* existing = FindByName(name);
    if (existing && existing == m_active)
        return eProfileIsActive;

    // Read whole first: the source may be the target itself. A named pipe
    // or a device given as the source is refused, not waited on.
    constexpr qint64 kMaxProfileBytes = 64 * 1024 * 1024;
    QByteArray content;
    if (!HmUserFile::Read(sourceFile.qstring(), kMaxProfileBytes, content))
        return eCantOpenFile;
    // Anything else read as a profile would make an empty one.
    {
        QBuffer buffer(&content);
        QSettings::SettingsMap values;
        if (!buffer.open(QIODevice::ReadOnly) || !ReadXmlSettingsFile(buffer, values))
            return eNotThatKindOfClass;
        QXmlStreamReader root(content);
        if (!root.readNextStartElement() || root.name() != QLatin1String("settings"))
            return eNotThatKindOfClass;
    }

    std::unique_ptr<CHmProfileImpl> created;
    CHmProfileImpl* profile = existing;
    if (!profile) {
        created = std::make_unique<CHmProfileImpl>(CHmString(), false);
        created->SetName(name);
        profile = created.get();
    }
    // Changes the stores still hold would otherwise be written over the
    // imported file when they close.
    CHmSettingsImpl* store = profile->GetSettingsStore();
    if (store)
        store->Flush();
    if (CHmSettingsImpl* copy = profile->GetCopyStore())
        copy->Flush();

    const QString targetPath = store && store->IsOpen() ? store->GetFilePath() : QString();
    if (targetPath.isEmpty() || HmUserFile::Save(targetPath, content) == HmUserFile::Saved::kRefused) {
        if (created) {
            // Nothing of the failed import stays: not its name, not its folder.
            if (m_fixed)
                m_fixed->RemoveProfileName(name);
            const QString folder = QFileInfo(targetPath).absolutePath();
            created.reset();
            if (!targetPath.isEmpty())
                QDir().rmdir(folder);
        }
        return eCantOpenFile;
    }

    NameProfile(*profile, name);
    profile->SetIncludePathInfo(includePathInfo);
    NotifyLoaded(*profile, profile->LoadProfileFile());

    NameProfile(*profile, name);
    profile->SetDescription(description);
    profile->GetSystemFilesImpl().LoadDefaults();
    profile->SaveCopy();
    SaveWithNotifications(*profile);

    if (created)
        m_profiles.push_back(std::move(created));
    return eOk;
}

OdResult CHmProfileManagerImpl::CopyProfile(const CHmString& newName, const CHmString& sourceName,
                                            const CHmString& description)
{
    CHmProfileImpl* source = FindByName(sourceName);
    if (!source)
        return eNoSuchProfile;
    CHmProfileImpl* target = FindByName(newName);
    if (!target) {
        auto created = std::make_unique<CHmProfileImpl>(CHmString(), false);
        NameProfile(*created, newName);
        target = created.get();
        m_profiles.push_back(std::move(created));
    } else if (target == m_active) {
        if (!NormalizeProfileName(newName).equalNoCase(NormalizeProfileName(sourceName)))
            return eProfileIsActive;
        target->SetDescription(description);
    }

    SaveWithNotifications(*source);
    if (target != source)
        CopyWholeFile(*source, *target);

    // Copying a profile takes its saved application variables into the
    // running application; while another profile is current they are put
    // back, or that profile would save the source's values as its own.
    CHmSettingsImpl* activeStore =
        m_active && m_active != source ? m_active->GetSettingsStore() : nullptr;
    if (activeStore)
        GetSettingsHost().SaveAppSysVars(*activeStore);
    target->CopyFrom(*source);
    if (activeStore)
        GetSettingsHost().LoadAppSysVars(*activeStore);

    NameProfile(*target, newName);
    target->SetDescription(description);
    SaveWithNotifications(*target);
    return eOk;
}

OdResult CHmProfileManagerImpl::RenameProfile(const CHmString& newName, const CHmString& oldName,
                                              const CHmString& description)
{
    CHmProfileImpl* old = FindByName(oldName);
    const bool wasActive = old && old == m_active;
    const CHmString name = NormalizeProfileName(newName);

    const OdResult copied = CopyProfile(name, oldName, description);
    if (copied != eOk)
        return copied;
    if (wasActive)
        SetActiveProfile(name);
    // A change of letter case only: the copy was made onto the profile itself.
    if (name.equalNoCase(NormalizeProfileName(oldName)))
        return eOk;
    return DeleteProfile(oldName);
}

OdResult CHmProfileManagerImpl::DeleteProfile(const CHmString& name)
{
    // The profile removed is the one the name finds, so a name typed in
    // another letter case deletes the profile it names.
    CHmProfileImpl* profile = FindByName(name);
    if (!profile)
        return eNoSuchProfile;
    if (profile == m_active)
        return eProfileIsActive;

    std::unique_ptr<CHmProfileImpl> removed = TakeFromList(profile);
    if (m_fixed)
        m_fixed->RemoveProfileName(removed->GetName());
    if (!removed->DeleteFiles())
        return eProfileNotRemoved;
    return eOk;
}

OdResult CHmProfileManagerImpl::ResetProfile(const CHmString& name)
{
    CHmProfileImpl* profile = FindByName(name);
    if (!profile)
        return eNoSuchProfile;
    const CHmString displayName = profile->GetName();
    const bool current = profile == m_active;

    if (current)
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfilePreReset(displayName); });
    else
        Fire([&](CHmProfileManagerReactor& r) { r.ProfilePreReset(displayName); });

    profile->RevertToCopy();

    if (current) {
        Fire([&](CHmProfileManagerReactor& r) { r.CurrentProfileReset(displayName); });
    } else {
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileReset(displayName); });
        if (m_active)
            m_active->GetSystemFilesImpl().LoadDefaults();
    }
    return eOk;
}
