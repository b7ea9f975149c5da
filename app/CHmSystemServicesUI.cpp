// The user-interface manager's part of start-up and shutdown: the shipped
// and profile customization files it reads, and the message box it reports to.

#include "app/CHmSystemServicesImpl.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmUtils.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"
#include "settings/CHmUserFolders.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A shipped file beside the program, in the language's folder, else the English one.
QString ShippedLanguageFile(const QString& folder, const QString& languageFolder, const QString& fileName)
{
    const QString root = GetShippedFolder(CHmString(QStringLiteral("../Default Files/") + folder)).qstring();
    const QString localized = QDir::cleanPath(root + QLatin1Char('/') + languageFolder + QLatin1Char('/') + fileName);
    // Only the localized path is tested. The English one is returned even when no such file
    // exists, so a caller still has to cope with a missing file.
    if (QFileInfo::exists(localized))
        return localized;
    return QDir::cleanPath(root + QStringLiteral("/english/") + fileName);
}

} // namespace

// The pointer stays owned by m_ui: it is null before InitializeCustomization and after
// ReleaseCustomization, so callers must test it and not keep it past shutdown.
CHmUI* CHmSystemServicesImpl::GetUI()
{
    return m_ui.get();
}

// Fills a CHmUIHost with callbacks that look up the profile, variables and settings afresh on each
// call, so a profile change needs no new host. The callbacks capture this, so the services must
// outlive the manager that holds them. m_ui is set only near the end; until then GetUI does not
// return the new manager.
void CHmSystemServicesImpl::InitializeCustomization()
{
    // Set before the manager is built, so what it reports while initializing already reaches the
    // message box. The two arguments change places: the reporter gets the title first, MessageBox
    // takes the text first.
    SetCHmUIReporter([this](const QString& title, const QString& text) { MessageBox(text, title, 0); });
    // Read again when another profile with another main customization file
    // becomes current (the rebuild with reload).
    const auto customizationFiles = [this] {
        const int language = m_variables ? m_variables->GetInt("LANGUAGE") : 0;
        const QString languageFolder = GetSettingsHost().GetLanguageFolderName(language).qstring();
        const QString mainName = GetSettingsHost().GetMainUIFileName().qstring();

        CHmUIStartupFiles files;
        files.startupMenuFile = ShippedLanguageFile(QStringLiteral("StartupMenu"), languageFolder, QStringLiteral("menu.xml"));
        files.shippedMainFile = ShippedLanguageFile(QStringLiteral("UI"), languageFolder, mainName);
        files.shippedWorkspaceFile = QDir::cleanPath(
            GetShippedFolder(CHmString(QStringLiteral("../Default Files/Workspace/"))).qstring() + QStringLiteral("/default.xml"));
        // With no active profile the main file, workspace folders and current workspace keep their
        // initial values; the shipped files are filled in regardless.
        if (CHmProfile* profile = GetActiveProfile()) {
            if (CHmSystemFiles* systemFiles = profile->GetSystemFiles()) {
                files.mainFile = systemFiles->GetMenuFile().qstring();
                for (const CHmString& folder : systemFiles->GetWorkspacePath())
                    files.workspaceFolders.append(folder.qstring());
            }
            if (auto* profileImpl = dynamic_cast<CHmProfileImpl*>(profile)) {
                CHmString workspace;
                profileImpl->GetCurrentWorkspace(workspace);
                files.currentWorkspace = workspace.qstring();
            }
        }
        // If this is empty, writableFolders gets a single path named as nonexistent instead of an
        // empty list, so it holds exactly one entry either way.
        const QString userData = GetUserDataFolder(true, false, false).qstring();
        // A side effect of asking for the files: the group class is given the main file's name and
        // the data folder again on each call.
        CHmUIGroupImpl::SetMainFileIdentity(mainName, userData);
        // Customization is written only inside the profile's own data folder.
        files.writableFolders = userData.isEmpty() ? QStringList {QStringLiteral("/nonexistent-orlix-folder")}
                                                   : QStringList {userData};
        files.shippedIconFolder =
            QDir::cleanPath(GetShippedFolder(CHmString(QStringLiteral("../Default Files/Icons/"))).qstring());
        return files;
    };
    CHmUIHost host;
    host.startupFiles = customizationFiles;
    host.findFile = [this](const QString& name) {
        CHmString fullPath;
        return FindFile(fullPath, CHmString(name), false, nullptr, kDefault).qstring();
    };
    host.profileSettings = [this] { return GetCurrentProfileSettings(); };
    host.customIconFolder = [this] {
        CHmProfile* profile = GetActiveProfile();
        CHmSystemFiles* systemFiles = profile ? profile->GetSystemFiles() : nullptr;
        return systemFiles ? systemFiles->GetCustomIconPath().qstring() : QString();
    };
    host.supportFolders = [this] {
        QStringList folders;
        CHmProfile* profile = GetActiveProfile();
        if (CHmSystemFiles* systemFiles = profile ? profile->GetSystemFiles() : nullptr)
            for (const CHmString& folder : systemFiles->GetSupportPaths())
                folders.append(folder.qstring());
        return folders;
    };
    host.currentWorkspaceChanged = [this](const QString& name) {
        if (auto* profile = dynamic_cast<CHmProfileImpl*>(GetActiveProfile()))
            profile->SetCurrentWorkspace(CHmString(name));
    };
    host.language = [this] { return m_variables ? m_variables->GetInt("LANGUAGE") : 0; };
    // The next start takes the new language's default customization file.
    host.languageChanged = [this] {
        CHmProfile* profile = GetActiveProfile();
        if (CHmSystemFiles* systemFiles = profile ? profile->GetSystemFiles() : nullptr)
            systemFiles->SetMenuFile(CHmString());
    };

    auto ui = std::make_unique<CHmUIImpl>();
    // The host goes in before Initialize, so its callbacks are in place when the manager starts;
    // it is moved from and not used again here.
    ui->SetHost(std::move(host));
    static_cast<CHmUI&>(*ui).Initialize();
    ui->ListenForLanguageChanges();
    // The profile was read before the manager existed: its layout is taken now.
    if (auto* settings = dynamic_cast<CHmSettingsImpl*>(GetCurrentProfileSettings()))
        ui->LoadLayoutSettings(*settings);
    // Moving the unique_ptr afterwards does not move the manager itself, so a reference taken here
    // stays valid.
    HmLiveUI::FollowModel(*ui);
    m_ui = std::move(ui);
    // The main window shows the customization once the event loop runs.
    HmLiveUI::SyncMode();
    HmLiveUI::ScheduleRebuild();
}

void CHmSystemServicesImpl::SaveCustomization()
{
    // Does nothing before start-up or after the release, so a save has to come before
    // ReleaseCustomization.
    if (m_ui)
        m_ui->SaveAll();
}

void CHmSystemServicesImpl::ReleaseCustomization()
{
    // The manager goes first, so that anything it reports while being destroyed still has a
    // reporter. The reporter captures this and must be cleared before the services are gone.
    m_ui.reset();
    SetCHmUIReporter(nullptr);
}
