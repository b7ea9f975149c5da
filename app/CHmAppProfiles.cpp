/*
 * Loads a fixed and a named profile, lends them out, and writes both back at the end. Initialize
 * has to run first: it gives the settings host a version before the profile files are loaded.
 * After Uninitialize both getters return null again. The settings host looks the profiles up on
 * each call and keeps no pointer to them.
 */
#include "app/CHmAppProfiles.h"

#include "app/CHmSystemServicesImpl.h"
#include "kernel/CHmAppVariables.h"
#include "settings/CHmProfileImpl.h"

#include <QVersionNumber>

CHmAppProfiles::~CHmAppProfiles() = default;

CHmString HmUserDataVersion()
{
    // Only major and minor are kept, so 3.2.1 and 3.2.7 both give "3.2".
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(ORLIX_VERSION));
    return QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}

CHmBasicProfiles::CHmBasicProfiles(const CHmString& requestedName) : m_requestedName(requestedName) {}

CHmBasicProfiles::~CHmBasicProfiles() = default;

void CHmBasicProfiles::Initialize()
{
    // The active profile doubles as the ready mark; a second call must not replace objects that
    // callers still borrow.
    if (m_active)
        return;
    CHmSettingsHost& host = GetSettingsHost();
    if (host.GetVersion().isEmpty())
        host.SetVersion(HmUserDataVersion());
    m_fixed = std::make_unique<CHmProfileImpl>(CHmString(), true);
    m_fixed->LoadProfileFile();
    m_active = std::make_unique<CHmProfileImpl>(CHmString(), false);
    m_active->SetName(m_requestedName.isEmpty() ? CHmString("Default") : m_requestedName);
    m_active->LoadProfileFile();
    m_active->GetSystemFilesImpl().LoadDefaults();
}

void CHmBasicProfiles::Uninitialize()
{
    if (m_active) {
        if (CHmSettingsImpl* settings = m_active->SaveProfileFiles())
            settings->Flush();
        if (CHmSettingsImpl* copy = m_active->GetCopyStore(); copy && copy->IsOpen())
            copy->Flush();
    }
    if (m_fixed)
        if (CHmSettingsImpl* settings = m_fixed->SaveProfileFiles())
            settings->Flush();
    // Pointers lent out by the getters dangle from here on, so saving comes first.
    m_active.reset();
    m_fixed.reset();
}

CHmProfile* CHmBasicProfiles::GetActiveProfile()
{
    return m_active.get();
}

CHmProfile* CHmBasicProfiles::GetFixedProfile()
{
    return m_fixed.get();
}

CHmAppSettingsHost::CHmAppSettingsHost(CHmSystemServices& services, CHmAppProfiles& profiles)
    : m_services(services), m_profiles(profiles)
{
}

CHmProfileImpl* CHmAppSettingsHost::GetActiveProfile()
{
    // Null without a profile, and also when the profile is of another implementation class.
    return dynamic_cast<CHmProfileImpl*>(m_profiles.GetActiveProfile());
}

CHmProfileImpl* CHmAppSettingsHost::GetFixedProfile()
{
    return dynamic_cast<CHmProfileImpl*>(m_profiles.GetFixedProfile());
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
    // Other service implementations get no lock file, and the caller is not told.
    if (auto* services = dynamic_cast<CHmSystemServicesImpl*>(&m_services))
        services->CreateTempLockFile(folder);
}
