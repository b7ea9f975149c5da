// Modules add palettes to the main window, each a titled pane with the text
// the module gives, and take them out again; a module's palettes go with it
// when it is unloaded.

#include "api/CZEBModules.h"
#include "api/ZebScreenSlots.h"
#include "api/ZebSystemCalls.h"
#include "ui/CHmAddedPalettes.h"

int Slot_AddPaletteW(ZebApi api, const zeb_wchar* name, const zeb_wchar* title, int area, const zeb_wchar* text)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        const QString objectName = ZebSystem::Text(name);
        if (!HmAddedPalettes::IsArea(area) || objectName.trimmed().isEmpty()) {
            wrapper.SetErrno(ZEB_ERRNO_BAD_TYPE);
            return int(ZEB_RTERROR);
        }
        const QString caption = ZebSystem::Text(title);
        return HmAddedPalettes::Add(CZEBModules::Running(), objectName, caption.isNull() ? objectName : caption,
                                    area, ZebSystem::Text(text))
                   ? int(ZEB_RTNORM)
                   : int(ZEB_RTERROR);
    });
}

int Slot_RemovePaletteW(ZebApi api, const zeb_wchar* name)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return HmAddedPalettes::Remove(CZEBModules::Running(), ZebSystem::Text(name)) ? int(ZEB_RTNORM)
                                                                                      : int(ZEB_RTERROR);
    });
}
