// The chain forms of the conversions between ANSI and wide lists, and the
// call frame's reset. Like the other list operations they need no drawing.

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"

using ZebSlot::Guarded;

zeb_resbufW* Slot_ConvertToWList(ZebApi api, const zeb_resbufA* list)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr), [&](CZEBWrapper&) { return ZebLists::ConvertToW(list); });
}
zeb_resbufA* Slot_ConvertToAList(ZebApi api, const zeb_resbufW* list)
{
    return Guarded(api, static_cast<zeb_resbufA*>(nullptr), [&](CZEBWrapper&) { return ZebLists::ConvertToA(list); });
}
int Slot_ResetCallState(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) {
        w.ResetCallState();
        return int(ZEB_RTNORM);
    });
}
