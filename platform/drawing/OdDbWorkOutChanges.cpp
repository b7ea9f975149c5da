#include "drawing/OdDbWorkOutChanges.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBorrowedGroups.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDxfGroupPack.h"
#include "drawing/OdUsableCores.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

namespace {

// The kinds kept whole in their own groups: nothing of them lives in other
// objects or in members the groups are read into.
bool keptInItsGroups(const OdDbObject* object)
{
    const OdRxClass* kind = object->isA();
    return kind == OdDbLine::desc() || kind == OdDbCircle::desc() || kind == OdDbArc::desc()
        || kind == OdDbText::desc() || kind == OdDbPolyline::desc() || kind == OdDbPoint::desc();
}

} // namespace

OdDbWorkedOutList::OdDbWorkedOutList(std::size_t size)
    : m_items(static_cast<OdDbWorkedOutGroups*>(std::malloc(size * sizeof(OdDbWorkedOutGroups)))), m_size(size)
{
    static_assert(std::is_trivially_copyable_v<OdDbWorkedOutGroups> && std::is_trivially_destructible_v<OdDbWorkedOutGroups>,
                  "answers are set by assignment into room not constructed");
    if (size && !m_items)
        throw std::bad_alloc();
}

OdDbWorkedOutList odDbWorkOutEntityChanges(const OdDbObjectIdArray& ids, const std::function<bool(OdDbEntity*)>& change,
                                           bool anyChange)
{
    const unsigned cores = odUsableCores();
    if (ids.size() < kOdDbWorkOutFrom || cores < 2)
        return {};
    OdDbWorkedOutList worked(ids.size());
    const unsigned threads =
        unsigned(std::min<std::size_t>(std::min<std::size_t>(cores, OdDxfGroupPack::kLanes), ids.size() / 1024 + 1));
    // Entities not yet made are made first, on threads (one at a time they
    // would only queue on the drawing's making lock); the few of another
    // drawing, or whose making failed, on the calling thread.
    const OdDbStub* first = ids[0].stub();
    if (!first || !first->m_pDb || !OdDbDatabaseImpl::get(first->m_pDb)->makeObjects(ids, threads))
        for (const OdDbObjectId& id : ids)
            if (const OdDbStub* stub = id.stub(); stub && stub->isUnmade())
                stub->object();
    // An entity goes to the thread its record's address names, so that one
    // listed twice is worked on by one thread. (By the stretches the objects
    // were made by, each thread's new groups would lie together, but the
    // steps after held 15 to 20 MB more of them resident.) Every answer is
    // set by the thread of its entity, a null one's by the calling thread.
    OdDbWorkedOutGroups* const answers = worked.m_items.get();
    const auto work = [&](unsigned part) {
        odDbSetPackLane(part);
        std::optional<OdDbAnyPackedChange> any;
        if (anyChange)
            any.emplace();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const OdDbStub* stub = ids[i].stub();
            if ((stub ? unsigned((reinterpret_cast<std::uintptr_t>(stub) / sizeof(OdDbStub)) % threads) : 0) != part)
                continue;
            answers[i] = OdDbWorkedOutGroups();
            // The kinds kept in their groups are all entities: their class
            // tells so without a dynamic cast, a walk of type records per
            // entity.
            OdDbObject* object = stub ? stub->madeObject() : nullptr;
            if (!object || stub->isErased() || !keptInItsGroups(object))
                continue;
            OdDbEntity* entity = static_cast<OdDbEntity*>(object);
            const unsigned char* from = stub->m_packedGroups;
            if (const unsigned char* to =
                    entity->workOutPackedChange([&] { return change(entity) ? eOk : eNotApplicable; }))
                answers[i] = {from, to};
        }
        odDbSetPackLane(0);
    };
    odRunInParts(threads, work);
    return worked;
}
