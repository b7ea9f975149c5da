#include "app/CHmAppSettingsHost.h"

#include "app/CHmStartupSwitches.h"
#include "app/CHmSystemServicesImpl.h"
#include "kernel/CHmAppVariables.h"

CHmAppSettingsHost::CHmAppSettingsHost(CHmSystemServices& services, CHmProfileManagerImpl& manager)
    : CHmProfileManagerSettingsHost(manager), m_services(services)
{
}

int CHmAppSettingsHost::GetLanguage()
{
    CHmAppVariables* variables = m_services.GetAppVariables();
    return variables ? variables->GetInt("LANGUAGE") : 0;
}

CHmString CHmAppSettingsHost::FindFile(const CHmString& name, int hint)
{
    CHmString found;
    return m_services.FindFile(found, name, false, nullptr, hint);
}

void CHmAppSettingsHost::CreateTempLockFile(const CHmString& folder)
{
    if (auto* services = dynamic_cast<CHmSystemServicesImpl*>(&m_services))
        services->CreateTempLockFile(folder);
}

CHmString CHmAppProfileHooks::GetStartupProfileName()
{
    return m_switches ? m_switches->GetProfileName() : CHmString();
}
