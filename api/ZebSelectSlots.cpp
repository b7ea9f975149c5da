/*
 * Answers an add-on's calls on selection sets, filters and symbol tables by passing them on to
 * ZebSelection, ZebFilter and ZebTables. The wide forms run that work through Guarded, which finds
 * the wrapper behind the handle and answers a fallback for a dead handle or an exception. The ANSI
 * forms convert texts and lists, call the wide slot and convert any list that comes back, so each
 * operation has a single implementation. The wide copies belong to the ANSI form and end with its
 * call.
 */
#include "api/ZebSelectSlots.h"

#include "api/CZEBSelectionSets.h"
#include "api/ZebFilter.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSsGetModes.h"
#include "api/ZebTables.h"

using ZebSlot::Guarded;
using ZebSlot::Wide;

int Slot_IsEntityName(ZebApi api, const ZebName* entity)
{
    // The cast makes Guarded deduce int as its result type, the type the lambda and the slot
    // answer with.
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::IsEntityName(w, entity); });
}
int Slot_SsGetW(ZebApi api, const zeb_wchar* mode, const void* first, const double second[3],
                const zeb_resbufW* filter, ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebSelection::SsGetW(w, Wide(mode), first, second, filter, set); });
}
// Only the mode tells what the untyped first argument holds, so the mode is read here before the
// call to learn how to convert it.
int Slot_SsGetA(ZebApi api, const char* mode, const void* first, const double second[3], const zeb_resbufA* filter,
                ZebName* set)
{
    const std::u16string wideMode = ZebSlot::FromNarrow(mode);
    // The upper-case copy serves only the two questions below; the wide slot gets the mode as the
    // module wrote it.
    const QString upper = QString::fromStdU16String(wideMode).toUpper();
    // The first argument's texts are converted too: the module's two
    // prompts, or the points of a polygon or a fence.
    std::u16string prompts[2];
    // These pointers lead into prompts, and wideFirst may lead to this array, so both must outlive
    // the call below.
    const zeb_wchar* widePrompts[2] = {nullptr, nullptr};
    zeb_resbufW* points = nullptr;
    // For a mode that neither question claims, the argument goes on unchanged.
    const void* wideFirst = first;
    if (first && ZebSelection::HoldsOwnPrompts(upper)) {
        // The module must supply two pointers here, as both are read; either may be null.
        const char* const* narrow = static_cast<const char* const*>(first);
        for (int i = 0; i < 2; ++i) {
            prompts[i] = ZebSlot::FromNarrow(narrow[i]);
            // FromNarrow turns null into empty text, so the original pointer is tested to keep a
            // missing prompt null.
            widePrompts[i] = narrow[i] ? ZebSlot::AsZeb(prompts[i]) : nullptr;
        }
        wideFirst = widePrompts;
    } else if (first && ZebSelection::ReadsPointList(upper)) {
        // This list is owned here and released after the call.
        points = ZebLists::ConvertToW(static_cast<const zeb_resbufA*>(first));
        wideFirst = points;
    }
    const int result = ZebSlot::WithWideList(filter, [&](const zeb_resbufW* wide) {
        // A null mode stays null for the wide form, though wideMode holds an empty text for it.
        return Slot_SsGetW(api, mode ? ZebSlot::AsZeb(wideMode) : nullptr, wideFirst, second, wide, set);
    });
    ZebLists::RelRbW(points);
    return result;
}
int Slot_SsFree(ZebApi api, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsFree(w, set); });
}
int Slot_SsLength(ZebApi api, const ZebName* set, int32_t* count)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsLength(w, set, count); });
}
int Slot_SsAdd(ZebApi api, const ZebName* entity, const ZebName* set, ZebName* out)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsAdd(w, entity, set, out); });
}
int Slot_SsName(ZebApi api, const ZebName* set, int32_t index, ZebName* entity)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebSelection::SsName(w, set, index, entity); });
}
int Slot_SsMemb(ZebApi api, const ZebName* entity, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsMemb(w, entity, set); });
}
int Slot_SsDel(ZebApi api, const ZebName* entity, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsDel(w, entity, set); });
}
int Slot_SsRemoveFromAll(ZebApi api, const ZebName* entity)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsRemoveFromAll(w, entity); });
}
int Slot_SsAddRef(ZebApi api, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsAddRef(w, set); });
}
int Slot_SsEraseAll(ZebApi api, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SsEraseAll(w, set); });
}
int Slot_SetPickfirstSet(ZebApi api, const ZebName* set)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::SetPickfirstSet(w, set); });
}
int Slot_SsFilterMatch(ZebApi api, const ZebName* entity, const zeb_resbufW* filter)
{
    // 1 means a match. 0 stands for no match and also for a dead handle or an exception, so it is
    // not a result code.
    return Guarded(api, 0, [&](CZEBWrapper& w) { return ZebFilter::Matches(w, entity, filter) ? 1 : 0; });
}

zeb_resbufW* Slot_TblNextW(ZebApi api, const zeb_wchar* table, int rewind)
{
    // A bare nullptr would make Guarded deduce nullptr_t, which cannot carry the list; the cast
    // names the pointer type.
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr),
                   [&](CZEBWrapper& w) { return ZebTables::TblNextW(w, Wide(table), rewind); });
}
zeb_resbufA* Slot_TblNextA(ZebApi api, const char* table, int rewind)
{
    const std::u16string wide = ZebSlot::FromNarrow(table);
    zeb_resbufA* list = nullptr;
    // The wide list is the caller's to release, and HandOutAsA does so once the ANSI copy is made.
    // The module then owns only that copy.
    ZebSlot::HandOutAsA(Slot_TblNextW(api, ZebSlot::AsZeb(wide), rewind), &list);
    return list;
}
zeb_resbufW* Slot_TblSearchW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name, int next)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr),
                   [&](CZEBWrapper& w) { return ZebTables::TblSearchW(w, Wide(table), Wide(name), next); });
}
zeb_resbufA* Slot_TblSearchA(ZebApi api, const char* table, const char* name, int next)
{
    // Null texts arrive at the wide form as empty ones, so it cannot tell a missing name from an
    // empty name.
    const std::u16string wideTable = ZebSlot::FromNarrow(table), wideName = ZebSlot::FromNarrow(name);
    zeb_resbufA* list = nullptr;
    ZebSlot::HandOutAsA(Slot_TblSearchW(api, ZebSlot::AsZeb(wideTable), ZebSlot::AsZeb(wideName), next), &list);
    return list;
}
int Slot_TblObjNameW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name, ZebName* record)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebTables::TblObjNameW(w, Wide(table), Wide(name), record); });
}
int Slot_TblObjNameA(ZebApi api, const char* table, const char* name, ZebName* record)
{
    const std::u16string wideTable = ZebSlot::FromNarrow(table), wideName = ZebSlot::FromNarrow(name);
    return Slot_TblObjNameW(api, ZebSlot::AsZeb(wideTable), ZebSlot::AsZeb(wideName), record);
}
int Slot_TblCanPurgeW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebTables::TblCanPurgeW(w, Wide(table), Wide(name)); });
}
int Slot_TblCanPurgeA(ZebApi api, const char* table, const char* name)
{
    const std::u16string wideTable = ZebSlot::FromNarrow(table), wideName = ZebSlot::FromNarrow(name);
    return Slot_TblCanPurgeW(api, ZebSlot::AsZeb(wideTable), ZebSlot::AsZeb(wideName));
}
