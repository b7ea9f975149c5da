// Edits of a list in place (AppendRb, SetResBufName, RemoveRb) and single
// list items of a given group code (AddStringItem ...). A record copies what
// it is given: strings and chunks are its own, never shared with the
// caller's record. A failure answers that call alone (-1): the next call
// works again.
#include "api/ZebObjectSlots.h"

#include "api/ZebLists.h"
#include "api/ZebMemory.h"

#include <QString>

#include <cstring>

namespace {

constexpr int kItemFailed = -1;
// The longest text of one item; a longer one is cut into pieces (3 ... 3, 1).
constexpr int kPieceLength = 250;

// A new one-record list of the kind type, carrying code; kItemFailed when
// memory runs out or the code's own type would read the value another way.
int Item(zeb_resbufW** out, int code, int type, const void* value, short binaryLength = 0)
{
    if (!out)
        return kItemFailed;
    *out = nullptr;
    const int codeType = ZebLists::GetResType(code);
    const bool owned = type == ZEB_RTSTR || type == ZEB_RTBINARY;
    // A string or chunk under a code of another type would never be freed, or freed as something else.
    if (owned ? codeType != type : (codeType == ZEB_RTSTR || codeType == ZEB_RTBINARY))
        return kItemFailed;
    zeb_resbufW* rb = nullptr;
    if (!ZebLists::AppendW(rb, type, value, binaryLength)) {
        ZebLists::RelRbW(rb);
        return kItemFailed;
    }
    rb->restype = short(code);
    *out = rb;
    return 0;
}

} // namespace

int Slot_AppendRb(ZebApi api, zeb_resbufW** link, int type, const zeb_resvalW* value)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!link || !value)
            return int(ZEB_RTERROR);
        zeb_resbufW given;
        std::memset(&given, 0, sizeof(given));
        given.restype = short(type);
        given.resval = *value;
        zeb_resbufW* copy = nullptr;
        if (ZebLists::CopyListW(&given, &copy) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        copy->rbnext = *link;
        *link = copy;
        return int(ZEB_RTNORM);
    });
}

int Slot_SetResBufName(ZebApi api, zeb_resbufW* list, const ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        for (zeb_resbufW* rb = list; rb && name; rb = rb->rbnext) {
            if (rb->restype != 0)
                continue;
            ZebMemory::Release(rb->resval.rstring, ZebMemory::Kind::String);
            rb->restype = -1;
            rb->resval.rlname = *name;
            return int(ZEB_RTNORM);
        }
        return int(ZEB_RTERROR);
    });
}

int Slot_RemoveRb(ZebApi api, zeb_resbufW** head, int type)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        for (zeb_resbufW** link = head; link && *link; link = &(*link)->rbnext) {
            zeb_resbufW* rb = *link;
            if (rb->restype != type)
                continue;
            // Unlinked first: freeing the record frees it alone, not the rest of the list.
            *link = rb->rbnext;
            rb->rbnext = nullptr;
            ZebLists::RelRbW(rb);
            return int(ZEB_RTNORM);
        }
        return int(ZEB_RTERROR);
    });
}

int Slot_AddStringItem(ZebApi api, int code, const zeb_wchar* text, zeb_resbufW** out)
{
    static const zeb_wchar empty[1] = {0};
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTSTR, text ? text : empty); });
}

int Slot_AddStringItemChecked(ZebApi api, int, const zeb_wchar* text, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) {
        if (!out)
            return kItemFailed;
        *out = nullptr;
        if (!text) {
            static const zeb_wchar empty[1] = {0};
            return Item(out, 1, ZEB_RTSTR, empty);
        }
        const auto* units = reinterpret_cast<const char16_t*>(text);
        const QString whole = QString::fromUtf16(units, qsizetype(ZebMemory::Length(units)));
        zeb_resbufW* list = nullptr;
        for (qsizetype at = 0; at < whole.size(); at += kPieceLength) {
            const QString piece = whole.mid(at, kPieceLength);
            if (!ZebLists::AppendW(list, ZEB_RTSTR, piece.utf16())) {
                ZebLists::RelRbW(list);
                return kItemFailed;
            }
        }
        for (zeb_resbufW* rb = list; rb; rb = rb->rbnext)
            rb->restype = short(rb->rbnext ? 3 : 1);
        *out = list;
        return 0;
    });
}

int Slot_AddBinaryItem(ZebApi api, int code, const char* bytes, int length, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) {
        static const char zero[1] = {0};
        if (length < 0 || length > 32767)
            return kItemFailed;
        return bytes ? Item(out, code, ZEB_RTBINARY, bytes, short(length)) : Item(out, code, ZEB_RTBINARY, zero, 1);
    });
}

int Slot_AddShortItem(ZebApi api, int code, short value, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTSHORT, &value); });
}

int Slot_AddLongItem(ZebApi api, int code, int32_t value, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTLONG, &value); });
}

int Slot_AddRealItem(ZebApi api, int code, double value, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTREAL, &value); });
}

int Slot_AddPointItem(ZebApi api, int code, const double point[3], zeb_resbufW** out)
{
    const double origin[3] = {0, 0, 0};
    return OnWrapper(api, kItemFailed,
                     [&](CZEBWrapper&) { return Item(out, code, ZEB_RT3DPOINT, point ? point : origin); });
}

int Slot_AddNameItem(ZebApi api, int code, const ZebName* name, zeb_resbufW** out)
{
    const ZebName none{{0, 0}};
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTENAME, name ? name : &none); });
}

int Slot_AddEmptyItem(ZebApi api, int code, zeb_resbufW** out)
{
    return OnWrapper(api, kItemFailed, [&](CZEBWrapper&) { return Item(out, code, ZEB_RTNONE, nullptr); });
}
