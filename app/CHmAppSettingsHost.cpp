/*
 * Passes requests from the settings code and the profile manager on to the parts of the program
 * that carry them out. The settings host sends file search and lock files to the system services,
 * progress to one shared object, and window, layout and tool bar calls to the user-interface
 * manager, which it looks up again for each call. The profile hooks carry customization files
 * over, tie a recent-files list to the document manager and the editor, and ask for the interface
 * to be rebuilt.
 */
#include "app/CHmAppSettingsHost.h"

#include "app/CHmSplashProgress.h"
#include "app/CHmStartupSwitches.h"
#include "app/CHmSystemServicesImpl.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmEditor.h"
#include "settings/CHmRecentFilesImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"
#include "ui/live/CHmLiveUI.h"

CHmAppSettingsHost::CHmAppSettingsHost(CHmSystemServices& services, CHmProfileManagerImpl& manager,
                                       CHmHostAppServicesImpl& hostServices)
    : CHmHostAppServicesSettingsHost(manager, hostServices), m_services(services)
{
}

CHmString CHmAppSettingsHost::FindFile(const CHmString& name, int hint)
{
    CHmString found;
    return m_services.FindFile(found, name, false, nullptr, hint);
}

void CHmAppSettingsHost::CreateTempLockFile(const CHmString& folder)
{
    // The lock file is asked of the concrete class; with another implementation of the services
    // nothing is made and the caller is not told.
    if (auto* services = dynamic_cast<CHmSystemServicesImpl*>(&m_services))
        services->CreateTempLockFile(folder);
}

// Begin, step and end reach the same single instance, so the step count set here holds for the
// steps that follow.
void CHmAppSettingsHost::BeginProgress(int steps)
{
    CHmAppDataManager* progress = CHmAppDataManager::GetInstance();
    progress->SetStepCount(steps);
    progress->ShowProgress();
}

void CHmAppSettingsHost::StepProgress()
{
    CHmAppDataManager::GetInstance()->Step();
}

void CHmAppSettingsHost::EndProgress()
{
    CHmAppDataManager::GetInstance()->Finish();
}

// May be null. The callers below test for it, so without a user interface the settings are neither
// read nor written.
CHmUIImpl* CHmAppSettingsHost::Manager() const
{
    return CHmUIImpl::From(m_services.GetUI());
}

void CHmAppSettingsHost::SaveMainWindowGeometry()
{
    if (CHmUIImpl* ui = Manager())
        ui->SaveMainWindowGeometry();
}

void CHmAppSettingsHost::RestoreMainWindowGeometry()
{
    if (CHmUIImpl* ui = Manager())
        ui->RestoreMainWindowGeometry();
}

void CHmAppSettingsHost::WriteLayoutSettings(CHmSettingsImpl& settings)
{
    if (CHmUIImpl* ui = Manager())
        ui->WriteLayoutSettings(settings);
}

void CHmAppSettingsHost::LoadLayoutSettings(CHmSettingsImpl& settings)
{
    if (CHmUIImpl* ui = Manager())
        ui->LoadLayoutSettings(settings);
}

void CHmAppSettingsHost::WriteToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile)
{
    if (CHmUIImpl* ui = Manager())
        ui->WriteToolbarSettings(settings, menuFile.qstring());
}

void CHmAppSettingsHost::ReadToolbarSettings(CHmSettingsImpl& settings, const CHmString& menuFile)
{
    if (CHmUIImpl* ui = Manager())
        ui->ReadToolbarSettings(settings, menuFile.qstring());
}

void CHmAppSettingsHost::SetCleanScreen(bool on)
{
    if (CHmUIImpl* ui = Manager())
        ui->SetCleanScreen(on);
}

void CHmAppProfileHooks::MigrateCustomizationFile(const QString& userFile, const QString& backupFile,
                                                  const QString& patchFile, const QString& targetFile)
{
    CHmUIMigrateCustomizationFile(userFile, backupFile, patchFile, targetFile);
}

void CHmAppProfileHooks::MigrateWorkspaceFile(const QString& userFile, const QString& backupFile,
                                              const QString& patchFile, const QString& targetFile)
{
    CHmUIMigrateWorkspaceFile(userFile, backupFile, patchFile, targetFile);
}

CHmString CHmAppProfileHooks::GetStartupProfileName()
{
    return m_switches ? m_switches->GetProfileName() : CHmString();
}

void CHmAppProfileHooks::AttachRecentFiles(CHmRecentFiles* recentFiles)
{
    // The cast also gives null for a null list, so both a missing list and one of another class
    // end here with nothing attached.
    auto* list = dynamic_cast<CHmRecentFilesImpl*>(recentFiles);
    if (!list)
        return;
    // The document manager must exist by now, while the editor may be missing: then only the
    // document reactor is attached, and an editor made later is not picked up here.
    m_services.GetDocumentManagerImpl().AddReactor(list->GetDocumentManagerReactor());
    if (OdSmartPtr<CHmEditor> editor = m_services.GetEditor())
        editor->addReactor(list->GetEditorReactor());
}

void CHmAppProfileHooks::DetachRecentFiles(CHmRecentFiles* recentFiles)
{
    auto* list = dynamic_cast<CHmRecentFilesImpl*>(recentFiles);
    if (!list)
        return;
    // The list must still be alive, as it is asked for the same two reactors that were attached.
    m_services.GetDocumentManagerImpl().RemoveReactor(list->GetDocumentManagerReactor());
    if (OdSmartPtr<CHmEditor> editor = m_services.GetEditor())
        editor->removeReactor(list->GetEditorReactor());
}

void CHmAppProfileHooks::ScheduleUserInterfaceRebuild()
{
    HmLiveUI::ScheduleRebuild(true);
}
