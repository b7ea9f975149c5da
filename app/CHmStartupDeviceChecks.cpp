/*
 * Runs the start-up checks in a fixed order: graphics driver, tablet support, then the update
 * check. The driver check gets its answers through a site object that forwards to the services and
 * to the active profile's System preferences. Parts whose data or objects are absent are skipped,
 * but the update check is started in every case.
 */
#include "app/CHmStartupDeviceChecks.h"

#include "app/CHmGraphicsDrivers.h"
#include "app/CHmSystemServicesImpl.h"
#include "app/CHmTabletSupport.h"
#include "app/CHmUpdateCheck.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "settings/CHmPreferencesImpl.h"
#include "settings/CHmUserFolders.h"

#include <QDir>

namespace {

// Null when there is no profile or its preferences are of another class; callers must test the
// result.
CHmPreferencesSystemImpl* SystemPreferences(CHmProfile* profile)
{
    auto* preferences = profile ? dynamic_cast<CHmPreferencesImpl*>(profile->GetPreferences()) : nullptr;
    return preferences ? preferences->GetSystem() : nullptr;
}

// The driver check's questions, answered by the services and the active
// profile's System preferences.
class ServicesDriverCheckSite : public CHmDriverCheckSite
{
public:
    explicit ServicesDriverCheckSite(CHmSystemServicesImpl& services) : m_services(services) {}

    bool GetCheckFlag() override
    {
        // Looked up on each call, so a change of the active profile is followed; without System
        // preferences the flag reads as false.
        CHmPreferencesSystemImpl* system = SystemPreferences(m_services.GetActiveProfile());
        return system && system->GetCheckBackBufferIssues();
    }
    void ClearCheckFlag() override
    {
        if (CHmPreferencesSystemImpl* system = SystemPreferences(m_services.GetActiveProfile()))
            system->SetCheckBackBufferIssues(false);
    }
    bool AskAbort(const QString& title, const QString& message) override
    {
        // Retry and Ignore both give false.
        return m_services.MessageBox(message, title,
                                     CHmSystemServices::kMbAbortRetryIgnore | CHmSystemServices::kMbIconCritical)
               == CHmSystemServices::kIdAbort;
    }
    void RequestExit() override { m_services.Exit(0); }
    int32_t GetVariable(const char* name) override
    {
        // Without a variable table the result is 0, the same as a variable holding 0.
        CHmAppVariables* variables = m_services.GetAppVariables();
        return variables ? variables->GetInt(OdString(name)) : 0;
    }
    void SetVariable(const char* name, int32_t value) override
    {
        if (CHmAppVariables* variables = m_services.GetAppVariables())
            variables->SetInt(OdString(name), value);
    }

private:
    CHmSystemServicesImpl& m_services;
};

} // namespace

void RunStartupDeviceChecks(CHmSystemServicesImpl& services)
{
    const QString blacklistText = CHmDriverBlacklist::ReadBlacklist(CHmDriverBlacklist::DefaultBlacklistPath());
    if (!blacklistText.isEmpty()) {
        const CHmDriverBlacklist blacklist(QueryGraphicsDriverInfo(), blacklistText);
        // Lives on the stack and holds only a reference to the services, so it serves this one
        // call.
        ServicesDriverCheckSite site(services);
        RunGraphicsDriverCheck(blacklist, site);
        const QString folder = GetUserDataFolder(true, false, false).qstring();
        // An empty folder would make QDir mean the working directory, and the file would land
        // there.
        if (!folder.isEmpty())
            blacklist.WriteGLInfoFile(QDir(folder).filePath(QStringLiteral("GLInfo.txt")));
    }

    CHmAppVariables* variables = services.GetAppVariables();
    CHmMainFrame* mainFrame = services.GetMainFrame();
    if (variables && mainFrame)
        ApplyTabletSupport(mainFrame->GetWidget(), variables->GetInt(OdString("DEBUGMODE")));

    CHmAutoUpdateManager& updates = GetHmAutoUpdateManager();
    // Set before StartAppCast. The lambda captures nothing and finds the services and profile anew
    // when called, so it holds no reference to the services argument; a missing link in that chain
    // means no permission.
    updates.SetPermission([] {
        auto* current = dynamic_cast<CHmSystemServicesImpl*>(GetHmSystemServices());
        CHmPreferencesSystemImpl* system = current ? SystemPreferences(current->GetActiveProfile()) : nullptr;
        return system && system->GetCheckForVantelUpdates();
    });
    updates.StartAppCast(-1);
}

