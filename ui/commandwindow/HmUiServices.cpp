#include "ui/commandwindow/HmUiServices.h"

#include "document/CHmDocumentImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmInputPointManager.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"

CHmDocumentManager* HmDocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

CHmPreferencesDisplay* HmDisplayPreferences()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetDisplay() : nullptr;
}

CHmInputPointManager* HmInputPointManager(CHmDocument* document)
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(document);
    return impl ? dynamic_cast<CHmInputPointManager*>(impl->GetHmUserIO()) : nullptr;
}
