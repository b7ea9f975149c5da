/*
 * Lets a module read, make and change drawing objects as lists, and reach variables, application
 * names and messages. The wide slots lead to OnWrapper, which finds the wrapper for the handle,
 * and on to the code that does the work. The ANSI slots turn their text or lists into the wide
 * form, call the wide slot and turn the answer back. Wide lists made on the way live only for the
 * call, so nothing handed back may point into them.
 */
#include "api/ZebObjectSlots.h"

#include "api/CZEBEntityMaker.h"
#include "api/CZEBWrapper.h"
#include "api/ZebAppNames.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "api/ZebVariables.h"

#include <QString>

#include <cstring>
#include <string>

namespace {

const char16_t* Wide(const zeb_wchar* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

// An ANSI (UTF-8) text in the wide form; null stays null.
struct WideText
{
    // Remembers whether the text was null, because a null and an empty text must stay different
    // for the wide slot: null gives null from get(), while "" gives a pointer to an empty string.
    // That pointer is good only while this object lives. A temporary in a call's arguments lasts
    // until the call returns, but its pointer must not be stored.
    explicit WideText(const char* text) : given(text != nullptr)
    {
        const QString wide = QString::fromUtf8(text ? text : "");
        value.assign(reinterpret_cast<const char16_t*>(wide.utf16()), std::size_t(wide.size()));
    }
    const zeb_wchar* get() const { return given ? reinterpret_cast<const zeb_wchar*>(value.c_str()) : nullptr; }
    bool given;
    std::u16string value;
};

// An ANSI list answered by its wide form: a wide copy lives for the call.
template <class Call> auto WithWide(const zeb_resbufA* list, Call call)
{
    // The copy is released before the result is returned, so call must not answer with a pointer
    // into it.
    zeb_resbufW* wide = ZebLists::ConvertToW(list);
    auto result = call(wide);
    ZebLists::RelRbW(wide);
    return result;
}

// A wide list handed back in the ANSI form.
zeb_resbufA* Narrowed(zeb_resbufW* wide)
{
    // Takes over the wide list and releases it, so a caller must not use that list again.
    zeb_resbufA* narrow = ZebLists::ConvertToA(wide);
    ZebLists::RelRbW(wide);
    return narrow;
}

// Common body of the make slots. A null name means the caller does not want the name of what was
// made.
int MakeX(CZEBWrapper& w, const zeb_resbufW* list, ZebName* name, bool tableOnly)
{
    w.ResetCallState();
    // Cleared before any check, so a failed call leaves a zero name and not whatever the caller
    // had there.
    if (name)
        *name = ZebName{{0, 0}};
    if (!w.GetDatabase())
        return ZEB_RTERROR;
    OdDbObjectId made;
    QString type;
    // The kind is checked before Make runs, so a list for anything but a table record is refused
    // with nothing made.
    if (tableOnly && w.EntityMaker().KindOf(list, type) != CZEBEntityMaker::kTableRecord)
        return ZEB_RTERROR;
    const int result = w.EntityMaker().Make(list, made);
    // A success without an object id still answers ZEB_RTNORM, but the name stays zero.
    if (result == ZEB_RTNORM && name && !made.isNull())
        *name = ZebNames::ForObject(made);
    return result;
}

} // namespace

int Slot_RegAppW(ZebApi api, const zeb_wchar* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebAppNames::RegAppW(w, Wide(name)); });
}
int Slot_RegAppA(ZebApi api, const char* name)
{
    return Slot_RegAppW(api, WideText(name).get());
}

int Slot_NotifyApps(ZebApi api, int message, const zeb_wchar* text)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        // A null text sends the message with a null list; otherwise the list is one string record,
        // released once the applications have been told.
        zeb_resbufW* list = nullptr;
        if (text && !ZebLists::AppendW(list, ZEB_RTSTR, text))
            return int(ZEB_RTNOMEM);
        const int result = w.NotifyAppsW(message, list);
        ZebLists::RelRbW(list);
        return result;
    });
}
int Slot_NotifyAppsInt(ZebApi api, int message, int value)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        zeb_resbufW* list = nullptr;
        // The record carries a short, and AppendW is given its address, so the int is narrowed
        // first: 70000 arrives as 4464.
        const short number = short(value);
        if (!ZebLists::AppendW(list, ZEB_RTSHORT, &number))
            return int(ZEB_RTNOMEM);
        const int result = w.NotifyAppsW(message, list);
        ZebLists::RelRbW(list);
        return result;
    });
}

int Slot_GetVarW(ZebApi api, const zeb_wchar* name, zeb_resbufW* value)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebVariables::GetVarW(w, Wide(name), value); });
}
int Slot_GetVarA(ZebApi api, const char* name, zeb_resbufA* value)
{
    if (!value)
        return Slot_GetVarW(api, WideText(name).get(), nullptr);
    // The wide slot fills a local record, so the caller's record stays untouched when the call
    // fails.
    zeb_resbufW wide;
    std::memset(&wide, 0, sizeof(wide));
    const int result = Slot_GetVarW(api, WideText(name).get(), &wide);
    if (result != ZEB_RTNORM)
        return result;
    // The answer is a single record, so any link left in the caller's record is cut.
    value->rbnext = nullptr;
    value->restype = wide.restype;
    // Only text differs between the two forms; other values are copied as raw bytes.
    if (wide.restype != ZEB_RTSTR) {
        std::memcpy(&value->resval, &wide.resval, sizeof(value->resval));
        return result;
    }
    const auto* units = Wide(wide.resval.rstring);
    const QByteArray text = QString::fromUtf16(units, qsizetype(ZebMemory::Length(units))).toUtf8();
    // The UTF-8 copy is a new block registered in ZebMemory, and the wide string is released right
    // after, so one string is left for the caller to free. If the copy cannot be made, restype
    // already says string but rstring is null and the answer is ZEB_RTNOMEM.
    value->resval.rstring = ZebMemory::NewString(text.constData(), std::size_t(text.size()));
    ZebMemory::Release(wide.resval.rstring, ZebMemory::Kind::String);
    return value->resval.rstring ? result : int(ZEB_RTNOMEM);
}
int Slot_SetVarW(ZebApi api, const zeb_wchar* name, const zeb_resbufW* value)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebVariables::SetVarW(w, Wide(name), value); });
}
int Slot_SetVarA(ZebApi api, const char* name, const zeb_resbufA* value)
{
    if (!value)
        return Slot_SetVarW(api, WideText(name).get(), nullptr);
    // The first record alone is the value.
    zeb_resbufA first = *value;
    first.rbnext = nullptr;
    const WideText wideName(name);
    zeb_resbufW wide;
    std::memset(&wide, 0, sizeof(wide));
    wide.restype = first.restype;
    // Declared outside the branch because wide.resval.rstring points into it until Slot_SetVarW
    // returns. A null rstring is taken as empty text.
    std::u16string text;
    if (ZebLists::GetResType(first.restype) == ZEB_RTSTR) {
        text = WideText(first.resval.rstring).value;
        wide.resval.rstring = const_cast<zeb_wchar*>(reinterpret_cast<const zeb_wchar*>(text.c_str()));
    } else {
        std::memcpy(&wide.resval, &first.resval, sizeof(wide.resval));
    }
    return Slot_SetVarW(api, wideName.get(), &wide);
}

int Slot_EntNext(ZebApi api, const ZebName* name, ZebName* next)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::EntNext(w, name, next); });
}
int Slot_EntWalk(ZebApi api, int mode, ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::EntWalk(w, mode, name); });
}
int Slot_IsEntityNameOrErased(ZebApi api, const ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR),
                     [&](CZEBWrapper& w) { return ZebEntities::IsEntityNameOrErased(w, name); });
}
int Slot_EntLast(ZebApi api, ZebName* last)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::EntLast(w, last); });
}
int Slot_EntDel(ZebApi api, const ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::EntDel(w, name); });
}
zeb_resbufW* Slot_EntGetW(ZebApi api, const ZebName* name)
{
    // EntGetW serves both read slots: this one passes no application list and false, Slot_EntGetXW
    // passes the caller's list and true.
    return OnWrapper(api, static_cast<zeb_resbufW*>(nullptr),
                     [&](CZEBWrapper& w) { return ZebEntities::EntGetW(w, name, nullptr, false); });
}
zeb_resbufA* Slot_EntGetA(ZebApi api, const ZebName* name)
{
    return Narrowed(Slot_EntGetW(api, name));
}
zeb_resbufW* Slot_EntGetXW(ZebApi api, const ZebName* name, const zeb_resbufW* applications)
{
    return OnWrapper(api, static_cast<zeb_resbufW*>(nullptr),
                     [&](CZEBWrapper& w) { return ZebEntities::EntGetW(w, name, applications, true); });
}
zeb_resbufA* Slot_EntGetXA(ZebApi api, const ZebName* name, const zeb_resbufA* applications)
{
    // The answer is narrowed inside the call, so the list returned does not depend on the wide
    // application list that WithWide then releases.
    return WithWide(applications, [&](const zeb_resbufW* wide) { return Narrowed(Slot_EntGetXW(api, name, wide)); });
}
int Slot_EntModW(ZebApi api, const zeb_resbufW* list)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::EntModW(w, list); });
}
int Slot_EntModA(ZebApi api, const zeb_resbufA* list)
{
    return WithWide(list, [&](const zeb_resbufW* wide) { return Slot_EntModW(api, wide); });
}
int Slot_EntMakeXW(ZebApi api, const zeb_resbufW* list, ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return MakeX(w, list, name, false); });
}
int Slot_EntMakeXA(ZebApi api, const zeb_resbufA* list, ZebName* name)
{
    return WithWide(list, [&](const zeb_resbufW* wide) { return Slot_EntMakeXW(api, wide, name); });
}
int Slot_EntMakeW(ZebApi api, const zeb_resbufW* list)
{
    // Making without a name is the same work with a null name, which MakeX accepts.
    return Slot_EntMakeXW(api, list, nullptr);
}
int Slot_EntMakeA(ZebApi api, const zeb_resbufA* list)
{
    return Slot_EntMakeXA(api, list, nullptr);
}
int Slot_TblMakeW(ZebApi api, const zeb_resbufW* list)
{
    // The true sets MakeX to accept table records only.
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return MakeX(w, list, nullptr, true); });
}
int Slot_TblMakeA(ZebApi api, const zeb_resbufA* list)
{
    return WithWide(list, [&](const zeb_resbufW* wide) { return Slot_TblMakeW(api, wide); });
}
int Slot_HandEntW(ZebApi api, const zeb_wchar* handle, ZebName* name)
{
    return OnWrapper(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebEntities::HandEntW(w, Wide(handle), name); });
}
int Slot_HandEntA(ZebApi api, const char* handle, ZebName* name)
{
    return Slot_HandEntW(api, WideText(handle).get(), name);
}
