#pragma once

// Interface lists and the drawing library's result-buffer chains: what
// crosses between an add-on module and the LISP engine or the command
// processing. Names go through the handle table (ZebNames).

#include "api/include/orlix_addon.h"

#include "drawing/OdResBuf.h"

namespace ZebResBufs {

// The chain of an interface list; a 5002 point becomes 5009 with the
// elevation as third coordinate. Null for an empty list.
OdResBufPtr ToOdResBuf(const zeb_resbufW* list, double elevation);
// A new interface list of a chain (the caller frees it with RelRbW); null
// for an empty chain or when memory runs out.
zeb_resbufW* FromOdResBuf(const OdResBuf* chain);

} // namespace ZebResBufs
