// Profile values for modules: a value under a group and key of the current
// profile's settings, as one typed record. The values are those the program
// runs with: the profile's store is brought up to date before a read, and the
// profile takes a written value at once (its pages, folders and application
// variables read the store again), so the value is kept with the profile and
// is there after a restart. Only a key the profile already holds is written,
// and only with a value of the kind it holds.

#include "api/ZebProfileValues.h"

#include "api/ZebLists.h"
#include "api/ZebSystemCalls.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmSettingsImpl.h"

namespace {

using namespace ZebSystem;

CHmProfileImpl* RunningProfile()
{
    return dynamic_cast<CHmProfileImpl*>(ActiveProfile());
}

// The store with the values the program runs with now; null without one.
CHmSettingsImpl* CurrentStore(CHmProfileImpl& profile)
{
    CHmSettingsImpl* store = profile.SaveProfileFiles();
    if (store)
        GetSettingsHost().SaveAppSysVars(*store);
    return store && store->IsOpen() ? store : nullptr;
}

} // namespace

int ZebReadProfileValue(CHmSettingsImpl& store, const QString& group, const QString& key, zeb_resbufW** out)
{
    if (!out)
        return ZEB_RTERROR;
    *out = nullptr;
    if (group.isNull() || key.isNull() || !store.GroupExists(group) || !store.Contains(group, key))
        return ZEB_RTERROR;
    const int kind = store.GetValueType(group, key);
    const OdResBufPtr value = store.GetValue(group, key, kind);
    zeb_resbufW* record = nullptr;
    bool made = false;
    switch (kind) {
    case CHmSettings::kInt32: {
        const int32_t number = value->getInt32();
        made = ZebLists::AppendW(record, ZEB_RTLONG, &number);
        break;
    }
    case CHmSettings::kReal: {
        const double number = value->getDouble();
        made = ZebLists::AppendW(record, ZEB_RTREAL, &number);
        break;
    }
    case CHmSettings::kString:
        made = ZebLists::AppendW(record, ZEB_RTSTR, value->getString().qString().utf16());
        break;
    case CHmSettings::kBytes: {
        // The record's count is 16 bits: a longer value is not given at all.
        const OdBinaryData bytes = value->getBinaryChunk();
        made = bytes.size() <= 32767
               && (bytes.size() == 0 ? ZebLists::AppendW(record, ZEB_RTBINARY, nullptr)
                                 : ZebLists::AppendW(record, ZEB_RTBINARY, bytes.asArrayPtr(), short(bytes.size())));
        break;
    }
    default: break; // 64-bit numbers and other kinds are not given
    }
    if (!made) {
        ZebLists::RelRbW(record);
        return ZEB_RTERROR;
    }
    *out = record;
    return ZEB_RTNORM;
}

int ZebWriteProfileValue(CHmSettingsImpl& store, const QString& group, const QString& key, const zeb_resbufW* value)
{
    if (!value || group.isNull() || key.isNull() || !store.GroupExists(group) || !store.Contains(group, key))
        return ZEB_RTERROR;
    const int kind = store.GetValueType(group, key);
    OdResBufPtr stored;
    if (value->restype == ZEB_RTREAL && kind == CHmSettings::kReal)
        stored = OdResBuf::newRb(OdResBuf::kRtDouble, value->resval.rreal);
    else if (value->restype == ZEB_RTLONG && kind == CHmSettings::kInt32)
        stored = OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value->resval.rlong));
    else if (value->restype == ZEB_RTSTR && kind == CHmSettings::kString && value->resval.rstring)
        stored = OdResBuf::newRb(OdResBuf::kRtString, OdString(Text(value->resval.rstring)));
    else if (value->restype == ZEB_RTBINARY && kind == CHmSettings::kBytes && value->resval.rbinary.clen >= 0) {
        const bool bytes = value->resval.rbinary.buf != nullptr;
        stored = OdResBuf::newRb(310);
        stored->setBinaryChunk(value->resval.rbinary.buf, bytes ? OdUInt32(value->resval.rbinary.clen) : 0u);
    }
    if (stored.isNull())
        return ZEB_RTERROR;
    store.SetValue(group, key, stored);
    return ZEB_RTNORM;
}

namespace {

int GetProfileValue(const QString& group, const QString& key, zeb_resbufW** out)
{
    if (out)
        *out = nullptr;
    CHmProfileImpl* profile = RunningProfile();
    CHmSettingsImpl* store = profile ? CurrentStore(*profile) : nullptr;
    return store ? ZebReadProfileValue(*store, group, key, out) : int(ZEB_RTERROR);
}

// The profile takes the value at once, so its next save keeps it.
int SetProfileValue(const QString& group, const QString& key, const zeb_resbufW* value)
{
    CHmProfileImpl* profile = RunningProfile();
    CHmSettingsImpl* store = profile ? CurrentStore(*profile) : nullptr;
    if (!store || ZebWriteProfileValue(*store, group, key, value) != ZEB_RTNORM)
        return ZEB_RTERROR;
    profile->ReloadValues();
    return ZEB_RTNORM;
}

} // namespace

int Slot_GetProfileValueW(ZebApi api, const zeb_wchar* group, const zeb_wchar* key, zeb_resbufW** value)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR),
                            [&](CZEBWrapper&) { return GetProfileValue(Text(group), Text(key), value); });
}
int Slot_GetProfileValueA(ZebApi api, const char* group, const char* key, zeb_resbufA** value)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!value)
            return int(ZEB_RTERROR);
        zeb_resbufW* wide = nullptr;
        const int result = GetProfileValue(Text(group), Text(key), &wide);
        HandOut(wide, value);
        return result;
    });
}
int Slot_SetProfileValueW(ZebApi api, const zeb_wchar* group, const zeb_wchar* key, const zeb_resbufW* value)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR),
                            [&](CZEBWrapper&) { return SetProfileValue(Text(group), Text(key), value); });
}
int Slot_SetProfileValueA(ZebApi api, const char* group, const char* key, const zeb_resbufA* value)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return ZebSlot::WithWideList(value, [&](zeb_resbufW* wide) {
            return SetProfileValue(Text(group), Text(key), wide);
        });
    });
}
