#pragma once

// Entity extents through the database hook. The typed entity classes whose
// geometry the hook measures per kind (lines, unbounded lines, arcs,
// circles, ellipses, polylines of the three kinds, splines and block
// references) ask the installed hook first in getGeomExtents and use their
// own computation when no hook is installed or the hook does not know the
// entity. The hook is asked for exact extents with its cache allowed; the
// hook itself decides when a changed entity must not use the cache.
//
// The hook measures some entities by their own computation (block
// references with the exact flag, and entities of a kind it has no
// computation for). It does that through odDbOwnGeomExtents, which bypasses
// the hook for that one entity, so the two never call each other without end.
// The entities inside it (a block's parts) still ask the hook.

#include "drawing/OdResult.h"

class OdDbEntity;
class OdGeExtents3d;

// True, with result set, when the installed hook answered for the entity;
// false when there is no hook, the hook does not know the entity, or the
// entity is being measured by its own computation.
bool odDbExtentsFromHook(const OdDbEntity* entity, OdGeExtents3d& extents, OdResult& result);

// The entity's own extents computation (its getGeomExtents with the hook
// bypassed for this entity). eInvalidInput for a null entity.
OdResult odDbOwnGeomExtents(const OdDbEntity* entity, OdGeExtents3d& extents);
