#include "drawing/OdDbExtentsHook.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbEntity.h"

namespace {

// The entity whose own computation runs on this thread; only that one
// entity skips the hook. Extents are asked on the GUI thread, but a worker
// measuring its own objects must not change what the GUI thread sees.
thread_local const OdDbEntity* t_ownComputation = nullptr;

} // namespace

bool odDbExtentsFromHook(const OdDbEntity* entity, OdGeExtents3d& extents, OdResult& result)
{
    if (!entity || entity == t_ownComputation)
        return false;
    CHmDbExtension* hook = GetHmDbExtension();
    if (!hook)
        return false;
    const OdResult answer = hook->GetEntityExtents(entity, extents, true, true);
    if (answer == eNotImplementedYet)
        return false;
    result = answer;
    return true;
}

OdResult odDbOwnGeomExtents(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    if (!entity)
        return eInvalidInput;
    struct Restore
    {
        const OdDbEntity* previous = t_ownComputation;
        ~Restore() { t_ownComputation = previous; }
    } restore;
    t_ownComputation = entity;
    return entity->getGeomExtents(extents);
}
