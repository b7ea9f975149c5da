#pragma once

// Two-word names of the add-on interface: a per-process handle for each
// object id or selection set handed to a module. A name resolves only
// through this table, so a stale or forged name resolves to nothing.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxObject.h"

namespace ZebNames {

ZebName ForObject(const OdDbObjectId& id);
// The object of a name made by ForObject; null for any other name or an erased object.
OdDbObjectId ObjectOf(const ZebName& name);
// The same, erased objects included (restoring an erased entity).
OdDbObjectId ObjectOrErasedOf(const ZebName& name);
ZebName ForSelectionSet(const OdRxObject* set);
OdRxObjectPtr SelectionSetOf(const ZebName& name);
// The set's name names nothing from now on.
void ForgetSelectionSet(const OdRxObject* set);

} // namespace ZebNames
