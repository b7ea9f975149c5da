// Transforms of many entities: worked out on threads, taken in order.

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBorrowedGroups.h"
#include "drawing/OdDbCircle.h"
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
#include <thread>
#include <vector>

namespace {

// Below this many entities threads cost more than they save.
constexpr size_t kThreadedFrom = 4096;

// The kinds whose transform changes only their own groups (no other object,
// no table) and, as a rule, only their values.
bool changesOnlyItsValues(const OdDbObject* object)
{
    const OdRxClass* kind = object->isA();
    return kind == OdDbLine::desc() || kind == OdDbCircle::desc() || kind == OdDbArc::desc()
        || kind == OdDbText::desc() || kind == OdDbPolyline::desc() || kind == OdDbPoint::desc();
}

struct WorkedOut
{
    const unsigned char* from = nullptr;
    const unsigned char* to = nullptr;
};

// The new packed groups of each entity that suits, on threads; each thread
// packs into a lane of its own.
std::vector<WorkedOut> workOut(const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform)
{
    std::vector<WorkedOut> worked(ids.size());
    // Entities nothing has opened yet are made first, here: making takes the
    // drawing's one lock, which the threads would only queue on.
    for (const OdDbObjectId& id : ids)
        if (const OdDbStub* stub = id.stub(); stub && stub->isUnmade())
            stub->object();
    const unsigned threads =
        unsigned(std::min<size_t>(std::min<size_t>(odUsableCores(), OdDxfGroupPack::kLanes), ids.size() / 1024 + 1));
    // An entity goes to the thread its record's address names, so that one
    // listed twice is worked on by one thread.
    const auto work = [&](unsigned part) {
        odDbSetPackLane(part);
        for (size_t i = 0; i < ids.size(); ++i) {
            const OdDbStub* stub = ids[i].stub();
            if (!stub || (reinterpret_cast<std::uintptr_t>(stub) / sizeof(OdDbStub)) % threads != part)
                continue;
            OdDbEntity* entity = dynamic_cast<OdDbEntity*>(stub->madeObject());
            if (!entity || stub->isErased() || !changesOnlyItsValues(entity))
                continue;
            const unsigned char* from = stub->m_packedGroups;
            if (const unsigned char* to = entity->workOutPackedChange([&] { return entity->transformBy(transform); }))
                worked[i] = {from, to};
        }
        odDbSetPackLane(0);
    };
    std::vector<std::thread> pool;
    for (unsigned part = 1; part < threads; ++part)
        pool.emplace_back(work, part);
    work(0);
    for (std::thread& thread : pool)
        thread.join();
    return worked;
}

} // namespace

void odDbTransformEntities(const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform)
{
    const std::vector<WorkedOut> worked =
        ids.size() >= kThreadedFrom && odUsableCores() > 1 ? workOut(ids, transform) : std::vector<WorkedOut>();
    // In order, as one entity after another: undo records, notifications.
    for (size_t i = 0; i < ids.size(); ++i) {
        OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite).get());
        if (entity.isNull())
            continue;
        if (i < worked.size() && worked[i].to && entity->takeWorkedOutGroups(worked[i].from, worked[i].to))
            continue;
        entity->transformBy(transform);
    }
}
