// Single records carrying a group code, made by kind, and the chain forms of
// the conversions between ANSI and wide lists. Like the other list
// operations they need no drawing and leave ERRNO as it is.

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"

#include <initializer_list>

using ZebSlot::Guarded;

namespace {

// One record of the kind carrying the code: -1 unless the code's values are
// of that kind, since the record is freed (and read) by its code's type: a
// string under a code of integers would be freed as no string, an integer
// under a code of strings freed as a pointer.
int Item(ZebApi api, int code, std::initializer_list<int> kinds, const void* value, zeb_resbufW** item,
         short binaryLength = 0)
{
    return Guarded(api, -1, [&](CZEBWrapper&) {
        if (!item)
            return -1;
        *item = nullptr;
        const int type = ZebLists::GetResType(code);
        bool fits = false;
        for (int kind : kinds)
            fits = fits || kind == type;
        zeb_resbufW* record = nullptr;
        if (!fits || !ZebLists::AppendW(record, type, value, binaryLength))
            return -1;
        record->restype = short(code);
        *item = record;
        return 0;
    });
}

} // namespace

int Slot_AddStringItem(ZebApi api, int code, const zeb_wchar* text, zeb_resbufW** item)
{
    return Item(api, code, {ZEB_RTSTR, ZEB_RTRESULTSTR}, text, item);
}
int Slot_AddStringItemChecked(ZebApi api, int code, const zeb_wchar* text, zeb_resbufW** item)
{
    if (!text) {
        if (item)
            *item = nullptr;
        return -1;
    }
    return Slot_AddStringItem(api, code, text, item);
}
int Slot_AddBinaryItem(ZebApi api, int code, const char* bytes, short length, zeb_resbufW** item)
{
    if (length < 0 || (length > 0 && !bytes)) {
        if (item)
            *item = nullptr;
        return -1;
    }
    return Item(api, code, {ZEB_RTBINARY}, bytes, item, length);
}
int Slot_AddShortItem(ZebApi api, int code, short value, zeb_resbufW** item)
{
    return Item(api, code, {ZEB_RTSHORT}, &value, item);
}
int Slot_AddLongItem(ZebApi api, int code, int32_t value, zeb_resbufW** item)
{
    return Item(api, code, {ZEB_RTLONG}, &value, item);
}
int Slot_AddRealItem(ZebApi api, int code, double value, zeb_resbufW** item)
{
    return Item(api, code, {ZEB_RTREAL, ZEB_RTANG}, &value, item);
}
int Slot_AddPointItem(ZebApi api, int code, const double point[3], zeb_resbufW** item)
{
    const double zero[3] = {0, 0, 0};
    return Item(api, code, {ZEB_RT3DPOINT, ZEB_RTPOINT, ZEB_RTORINT}, point ? point : zero, item);
}
int Slot_AddNameItem(ZebApi api, int code, const ZebName* name, zeb_resbufW** item)
{
    const ZebName none{{0, 0}};
    return Item(api, code, {ZEB_RTENAME, ZEB_RTPICKS}, name ? name : &none, item);
}
int Slot_AddEmptyItem(ZebApi api, int code, zeb_resbufW** item)
{
    return Item(api, code, {ZEB_RTNONE, ZEB_RTVOID, ZEB_RTLB, ZEB_RTLE, ZEB_RTDOTE, ZEB_RTNIL, ZEB_RTT, -3}, nullptr,
                item);
}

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
