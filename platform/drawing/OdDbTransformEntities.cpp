// Transforms of many entities: worked out on threads, taken in order.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbWorkOutChanges.h"

namespace {

// How many entities ahead of the one taken its record, then its object, are
// asked for.
constexpr size_t kRecordsAhead = 16;
constexpr size_t kObjectsAhead = 8;

} // namespace

void odDbTransformEntities(const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform)
{
    // A transform changes numbers and points only.
    const OdDbWorkedOutList worked = odDbWorkOutEntityChanges(
        ids, [&](OdDbEntity* entity) { return entity->transformBy(transform) == eOk; }, false);
    // In order, as one entity after another: undo records, notifications.
    // The records and objects of a million entities lie apart in memory, and
    // opening one reads both: each is asked for some entities ahead, so
    // that the entities between are taken while they come. Asking changes
    // nothing.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i + kRecordsAhead < ids.size())
            __builtin_prefetch(ids[i + kRecordsAhead].stub());
        if (i + kObjectsAhead < ids.size())
            if (const OdDbStub* stub = ids[i + kObjectsAhead].stub())
                if (const OdDbObject* object = stub->madeObject()) {
                    // Its counter, flags and record, and its list's box.
                    __builtin_prefetch(object);
                    __builtin_prefetch(reinterpret_cast<const char*>(object) + sizeof(OdDbObject) - 1);
                }
        OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject(OdDb::kForWrite).get());
        if (entity.isNull())
            continue;
        if (i < worked.size() && worked[i].to && entity->takeWorkedOutGroups(worked[i].from, worked[i].to))
            continue;
        entity->transformBy(transform);
    }
}
