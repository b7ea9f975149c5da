// Transforms of many entities: worked out on threads, taken in order.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbWorkOutChanges.h"


void odDbTransformEntities(const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform)
{
    // A transform changes numbers and points only.
    const OdDbWorkedOutList worked = odDbWorkOutEntityChanges(
        ids, [&](OdDbEntity* entity) { return entity->transformBy(transform) == eOk; }, false);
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
