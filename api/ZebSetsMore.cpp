// Selection sets described and transformed for add-on modules. A set keeps
// no record of how its entities came in, so each is described as selected
// without a particular method. A transformation changes the whole set or
// none of it: an entity that refuses puts back the ones moved before it.

#include "api/ZebPickSlots.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"

#include <vector>

namespace {

constexpr int kErrnoBadName = 2;
constexpr int kErrnoBadIndex = 88;
// "Selected without a particular method" in a description.
constexpr short kNoMethod = 0;

CZEBSelectionSet* LiveSet(CZEBWrapper& w, const ZebName* name)
{
    CZEBSelectionSet* set = name ? w.SelectionSets().Lookup(name) : nullptr;
    if (!set)
        w.SetErrno(kErrnoBadName);
    return set;
}

// (0 entity) as a bracketed list.
bool Describe(zeb_resbufW*& list, const OdDbObjectId& id)
{
    const ZebName name = ZebNames::ForObject(id);
    return ZebLists::AppendW(list, ZEB_RTLB, nullptr) && ZebLists::AppendW(list, ZEB_RTSHORT, &kNoMethod)
           && ZebLists::AppendW(list, ZEB_RTENAME, &name) && ZebLists::AppendW(list, ZEB_RTLE, nullptr);
}

// Transforms one entity; false when it refuses or is none.
bool Transform(const OdDbObjectId& id, const OdGeMatrix3d& m)
{
    try {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        return !entity.isNull() && entity->transformBy(m) == eOk;
    } catch (const OdError&) {
        return false;
    }
}

} // namespace

namespace ZebSelection {

// The description of the entity at the index, or of every entity for a
// negative index.
int SsNameXW(CZEBWrapper& w, zeb_resbufW** out, const ZebName* name, int32_t index)
{
    w.ResetCallState();
    if (out)
        *out = nullptr;
    if (!w.GetDatabase() || !out)
        return ZEB_RTERROR;
    CZEBSelectionSet* set = LiveSet(w, name);
    if (!set)
        return ZEB_RTERROR;
    const std::vector<OdDbObjectId>& ids = set->Ids();
    if (index >= 0 && size_t(index) >= ids.size()) {
        w.SetErrno(kErrnoBadIndex);
        return ZEB_RTERROR;
    }
    zeb_resbufW* list = nullptr;
    bool ok = true;
    for (size_t i = index < 0 ? 0 : size_t(index); ok && i < ids.size(); ++i) {
        ok = Describe(list, ids[i]);
        if (index >= 0)
            break;
    }
    if (!ok || !list) {
        ZebLists::RelRbW(list);
        return list ? int(ZEB_RTNOMEM) : int(ZEB_RTERROR);
    }
    *out = list;
    return ZEB_RTNORM;
}

int XformSs(CZEBWrapper& w, const ZebName* name, const double matrix[16])
{
    w.ResetCallState();
    if (!w.GetDatabase() || !matrix)
        return ZEB_RTERROR;
    CZEBSelectionSet* set = LiveSet(w, name);
    if (!set)
        return ZEB_RTERROR;
    OdGeMatrix3d m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m(row, column) = matrix[row * 4 + column];
    OdGeMatrix3d back;
    // A flattening matrix could not be taken back.
    if (!m.inverse(back, 1e-12))
        return ZEB_RTERROR;
    const std::vector<OdDbObjectId> ids = set->Ids();
    if (ids.empty())
        return ZEB_RTNORM;
    w.StartUndoRecord();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (Transform(ids[i], m))
            continue;
        for (size_t j = i; j-- > 0;)
            Transform(ids[j], back);
        return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

} // namespace ZebSelection

int Slot_SsNameXW(ZebApi api, zeb_resbufW** list, const ZebName* set, int32_t index)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR),
                            [&](CZEBWrapper& w) { return ZebSelection::SsNameXW(w, list, set, index); });
}
int Slot_SsNameXA(ZebApi api, zeb_resbufA** list, const ZebName* set, int32_t index)
{
    zeb_resbufW* wide = nullptr;
    const int result = Slot_SsNameXW(api, list ? &wide : nullptr, set, index);
    ZebSlot::HandOutAsA(wide, list);
    return result;
}
int Slot_XformSs(ZebApi api, const ZebName* set, const double matrix[16])
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebSelection::XformSs(w, set, matrix); });
}
