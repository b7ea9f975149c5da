#include "host/CHmHostAppServicesImplSite.h"

#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmUserFolders.h"

#include "drawing/OdDbHostAppProgressMeter.h"

CHmHostAppServicesSite::~CHmHostAppServicesSite() = default;

OdString CHmHostAppServicesSite::GetProgramName()
{
    return OdString(GetSettingsHost().GetProgramName());
}

OdString CHmHostAppServicesSite::GetManufacturer()
{
    return OdString(u"The Orlix developers");
}

CHmSystemFiles* CHmHostAppServicesSite::GetCurrentProfileFiles()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    return profile ? profile->GetSystemFiles() : nullptr;
}

bool CHmHostAppServicesSite::GetCurrentProfileName(CHmString& name)
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    if (!profile)
        return false;
    name = profile->GetName();
    return true;
}

CHmString CHmHostAppServicesSite::GetUserDataFolder()
{
    return ::GetUserDataFolder(true, false, false);
}

OdDbDatabase* CHmHostAppServicesSite::GetActiveDatabase()
{
    return nullptr;
}

OdInt16 CHmHostAppServicesSite::GetCurrentDocumentNumber()
{
    return -1;
}

bool CHmHostAppServicesSite::HasDocument(OdInt16)
{
    return false;
}

bool CHmHostAppServicesSite::ActivateDocument(OdInt16)
{
    return false;
}

bool CHmHostAppServicesSite::GetRefEditName(OdString&)
{
    return false;
}

bool CHmHostAppServicesSite::SetRefEditName(const OdString&)
{
    return false;
}

bool CHmHostAppServicesSite::GetActiveDeviceSize(int&, int&)
{
    return false;
}

bool CHmHostAppServicesSite::IsActiveViewportMaximized()
{
    return false;
}

OdInt16 CHmHostAppServicesSite::GetActionRecorderState()
{
    return 0;
}

bool CHmHostAppServicesSite::IsCleanScreen()
{
    return false;
}

bool CHmHostAppServicesSite::IsPropertiesPaletteShown()
{
    return false;
}

bool CHmHostAppServicesSite::IsCommandLineShown()
{
    return false;
}

bool CHmHostAppServicesSite::FindFile(OdString&, const OdString&, OdRxObject*, int)
{
    return false;
}

bool CHmHostAppServicesSite::GetPassword(const OdString&, bool, OdString&)
{
    return false;
}

void CHmHostAppServicesSite::PrintLine(const OdString&) {}

std::unique_ptr<OdDbHostAppProgressMeter> CHmHostAppServicesSite::CreateProgressMeter()
{
    return nullptr;
}

OdRxClass* CHmHostAppServicesSite::GetDatabaseClass()
{
    return nullptr;
}

OdDbUndoControllerPtr CHmHostAppServicesSite::CreateUndoController()
{
    return OdDbUndoControllerPtr();
}
