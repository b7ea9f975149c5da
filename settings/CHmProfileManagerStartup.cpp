// The profile manager at start-up and shutdown: finding, seeding and

#include "drawing/HmUserFile.h"
// upgrading the per-user data, loading every profile and releasing them.

#include "settings/CHmProfileManagerImpl.h"

#include "kernel/CHmPreferences.h"
#include "settings/CHmProfilePaths.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmUserFolders.h"
#include "settings/CHmXmlSettingsFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kCurrentProfileGroup = "variables";
const char* const kCurrentProfileKey = "CPROFILE";

// Profile folders by name, ignoring case. A folder whose name no profile
// name would give (made by hand, say "a:b") is no profile folder: a profile
// on it would read and write another folder.
QStringList ProfileFolders(const QString& profilesFolder)
{
    if (profilesFolder.isEmpty())
        return {};
    QStringList folders =
        QDir(profilesFolder)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // The fixed profile's own files are no profile folders, even where a
    // link under their names leads to a folder.
    const QString fixedFile = QStringLiteral("profile_fixed.xml");
    const QString fixedCopy = QStringLiteral("profile_fixed_copy.xml");
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&](const QString& folder) {
                                     return MakeProfileFolderName(folder).qstring() != folder
                                            || folder.compare(fixedFile, Qt::CaseInsensitive) == 0
                                            || folder.compare(fixedCopy, Qt::CaseInsensitive) == 0;
                                 }),
                  folders.end());
    return folders;
}

QString FilePath(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

} // namespace

CHmUserDataUpgrade CHmProfileManagerImpl::MakeUpgrade() const
{
    return CHmUserDataUpgrade(GetUserDataFolder(false, false, false).qstring(), &Hooks());
}

QString CHmProfileManagerImpl::GetVersionFolderPath(const CHmString& version,
                                                    const QString& subFolder) const
{
    return MakeUpgrade().GetVersionFolderPath(version, subFolder);
}

bool CHmProfileManagerImpl::HasFixedProfileCopy(const CHmString& version) const
{
    return MakeUpgrade().HasFixedProfileCopy(version);
}

bool CHmProfileManagerImpl::DetectVersions(CHmString& newest)
{
    m_version = CHmUserDataUpgrade::ReadShippedVersion(
        FilePath(GetShippedFolder("../Default Files/").qstring(), QStringLiteral("version.xml")));
    // Without a shipped version file the program's own version names the
    // folder; with none at all there would be no per-user data to keep.
    if (m_version.isEmpty())
        m_version = QCoreApplication::applicationVersion();

    const QString base = GetUserDataFolder(false, false, false).qstring();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return false;
    newest = MakeUpgrade().FindNewestVersionFolder();
    return !newest.isEmpty() && !newest.equalNoCase(m_version);
}

void CHmProfileManagerImpl::FinishSeededProfiles(const CHmString& profilesFolder)
{
    const QString folder = profilesFolder.qstring();
    HmUserFile::Copy(FilePath(folder, QStringLiteral("profile_fixed.xml")),
                     FilePath(folder, QStringLiteral("profile_fixed_copy.xml")));

    for (const QString& name : ProfileFolders(folder)) {
        {
            CHmProfileImpl profile(CHmString(), false);
            profile.SetName(name);
            profile.LoadProfileFile();
            profile.GetSystemFilesImpl().LoadDefaults();
            if (CHmSettingsImpl* settings = profile.SaveProfileFiles())
                settings->Reopen();
        }
        // The reference copy is the shipped profile completed with the
        // default support files, so that those do not count as the user's.
        const QString profileFolder = FilePath(folder, name);
        const QString copy = FilePath(profileFolder, QStringLiteral("profile_copy.xml"));
        QFile::remove(copy);
        HmUserFile::Copy(FilePath(profileFolder, QStringLiteral("profile.xml")), copy);
    }
}

void CHmProfileManagerImpl::KeepFixedProfileCopy()
{
    // The next version's upgrade measures the user's changes against this
    // copy and runs only where it finds one. No shipped fixed profile seeds
    // it, so the first fixed profile written is where the changes start
    // from, as a profile's own copy is.
    const QString fixed = GetProfileFilePath(kProfilesLocation, CHmString(), false).qstring();
    const QString copy = GetProfileFilePath(kProfilesLocation, CHmString(), true).qstring();
    if (fixed.isEmpty() || copy.isEmpty() || QFileInfo::exists(copy) || !QFileInfo(fixed).isFile())
        return;
    HmUserFile::Copy(fixed, copy);
}

void CHmProfileManagerImpl::UpgradeUserData(const CHmString& oldVersion,
                                            const CHmString& newVersion)
{
    if (oldVersion.isEmpty() || newVersion.isEmpty())
        return;
    {
        // Seeds the new version's user folders from the shipped files, so the
        // user's files have something to be merged into.
        CHmSystemFilesImpl defaults;
        defaults.LoadDefaults();
    }
    MakeUpgrade().UpgradeFolders(oldVersion, newVersion);
}

void CHmProfileManagerImpl::CreateProfiles(const QString& profilesFolder, CHmString& currentName)
{
    CHmSettingsImpl* fixedStore = m_fixed->GetSettingsStore();
    const QStringList folders = ProfileFolders(profilesFolder);
    if (folders.isEmpty()) {
        auto profile = std::make_unique<CHmProfileImpl>(CHmString(), false);
        profile->SetName(GetUnnamedProfileName());
        currentName = profile->GetName();
        m_profiles.push_back(std::move(profile));
        if (fixedStore)
            fixedStore->SetStringValue(kCurrentProfileGroup, kCurrentProfileKey, currentName);
        return;
    }

    for (const QString& folder : folders)
        m_profiles.push_back(ProfileForFolder(profilesFolder, folder));
    if (currentName.isEmpty()) {
        currentName = m_profiles.front()->GetName();
        if (fixedStore)
            fixedStore->SetStringValue(kCurrentProfileGroup, kCurrentProfileKey, currentName);
    }
}

std::unique_ptr<CHmProfileImpl>
CHmProfileManagerImpl::ProfileForFolder(const QString& profilesFolder, const QString& folder)
{
    auto profile = std::make_unique<CHmProfileImpl>(CHmString(), false);
    // The name recorded for the folder, when it is a name of that very folder
    // (a record left from another letter case would open another folder).
    CHmString name = m_fixed->GetProfileNameForFolder(folder.toLower());
    if (!name.isEmpty() && MakeProfileFolderName(name).qstring() != folder)
        name = CHmString();
    if (name.isEmpty()) {
        profile->SetName(folder);
        profile->LoadProfileFile();
        name = profile->GetName();
        // The name the file holds takes its folder along, unless another
        // profile's folder has that name already: then the profile stays
        // where it is.
        const QString wanted = MakeProfileFolderName(name).qstring();
        if (wanted.compare(folder, Qt::CaseInsensitive) != 0
            && QFileInfo::exists(FilePath(profilesFolder, wanted)))
            return profile;
    }
    NameProfile(*profile, name);
    return profile;
}

void CHmProfileManagerImpl::Initialize()
{
    RegisterXmlSettingsFormat();

    CHmString newest;
    const bool upgradeFlag = DetectVersions(newest);
    const bool newer = !newest.isEmpty() && IsNewerVersion(m_version, newest);

    const QString profilesFolder = GetProfilesFolder(kProfilesLocation, true).qstring();
    if (!profilesFolder.isEmpty() && ProfileFolders(profilesFolder).isEmpty()) {
        CopyFolderTree(GetShippedFolder("../Default Files/Profiles/"), profilesFolder);
        FinishSeededProfiles(profilesFolder);
    }

    const bool canUpgrade = upgradeFlag && HasFixedProfileCopy(newest);
    bool upgraded = false;
    if (canUpgrade && newer) {
        UpgradeUserData(newest, m_version);
        upgraded = true;
    }

    m_fixed = std::make_unique<CHmProfileImpl>(CHmString(), true);
    m_fixed->SetName(QStringLiteral("fixed"));
    m_fixed->LoadProfileFile();
    CHmSettingsImpl* fixedStore = m_fixed->GetSettingsStore();
    CHmString currentName =
        fixedStore ? fixedStore->GetStringValue(kCurrentProfileGroup, kCurrentProfileKey)
                   : QString();
    if (m_previousUserVersion.isEmpty())
        m_previousUserVersion = newer ? newest : m_version;

    CreateProfiles(profilesFolder, currentName);

    // The start-up switch chooses for this run only; the fixed profile keeps
    // its record until it is next saved.
    const CHmString startupProfile = Hooks().GetStartupProfileName();
    if (!startupProfile.isEmpty() && FindByName(startupProfile))
        currentName = startupProfile;
    if (FindByName(currentName))
        SetActiveProfile(currentName);
    else
        ActivateProfile(m_profiles.front().get());

    CHmPreferences* preferences = m_active->GetPreferences();
    if (upgraded && preferences)
        preferences->GetOpenSave()->SetForceOpenWithCodepage(1);
    m_active->GetSystemFilesImpl().ResolveInstalledFiles();

    for (const auto& profile : m_profiles)
        if (profile.get() != m_active)
            NotifyLoaded(*profile, profile->LoadProfileFile());

    if (CHmRecentFiles* recentFiles = m_fixed->GetRecentFiles())
        Hooks().AttachRecentFiles(recentFiles);

    if (canUpgrade && preferences)
        preferences->GetSystem()->SetCheckBackBufferIssues(true);
}

void CHmProfileManagerImpl::Uninitialize()
{
    if (m_fixed) {
        CHmSettingsImpl* settings = m_fixed->SaveProfileFiles();
        if (CHmRecentFiles* recentFiles = m_fixed->GetRecentFiles())
            Hooks().DetachRecentFiles(recentFiles);
        const CHmString noName;
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileSaved(noName, settings); });
        Fire([&](CHmProfileManagerReactor& r) { r.ProfileSaveEnded(noName); });
    }

    ActivateProfile(nullptr);
    // Its store writes the file as it goes.
    const bool hadFixed = m_fixed != nullptr;
    m_fixed.reset();
    if (hadFixed)
        KeepFixedProfileCopy();

    // Out of the list first, so a reactor that asks for the profiles while
    // they are released sees none that is half gone.
    std::vector<std::unique_ptr<CHmProfileImpl>> profiles = std::move(m_profiles);
    m_profiles.clear();
    for (auto& profile : profiles) {
        SaveWithNotifications(*profile);
        profile.reset();
    }
}
