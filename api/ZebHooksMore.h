#pragma once

// The hooks beyond the database hook: the process's one mouse hook, and the
// entity-list access through which the event's object is read and changed.

#include "api/include/orlix_addon.h"

#include "drawing/OdGe.h"

#include <functional>

class CZEBWrapper;
struct CZEBModule;

namespace ZebHooks {

int SetMouseHook(ZebMouseCallback callback, int flags);
// The mask of event codes the mouse hook takes (0 to 7).
int MouseHookMask();
// Calls the mouse callback for an event whose code it takes, with
// SHORTCUTMENU at 32 for the call and its value back afterwards; 5100 when
// no callback takes the code.
int RunMouseHook(int code, const OdGePoint3d& first, const OdGePoint3d& second);
// A module that is unloaded takes its mouse hook with it.
void ForgetMouseHook(const CZEBModule* module);

// How a document reads and changes an object as a DXF-coded list: the entity
// list operations of the interface plug in here. Until they do, reading
// gives nothing and changing answers -5001 with ERRNO 100.
struct EntityLists
{
    std::function<zeb_resbufW*(CZEBWrapper&, const ZebName*, bool openErased)> get;
    std::function<int(CZEBWrapper&, const zeb_resbufW*)> modify;
};
EntityLists& EntityListAccess();

} // namespace ZebHooks
