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

// The chain of a list of DXF group codes, each value of the kind the
// library keeps under its code (entity names as object ids, chunks under
// 1004, numbers of their code's width); a 999 comment, and an element whose
// value does not fit its code, is left out. 5100 with the chain (null for
// an empty list); -5001, out untouched, for an element of a type none of
// this knows.
int ListToOdResBuf(const zeb_resbufW* list, OdResBufPtr& out);
// What a module hands a command or a variable: the chain ListToOdResBuf
// makes of the list, each 2-D point (5002) a 5009 point at the elevation.
// ListToOdResBuf's answer; out untouched unless 5100.
int ValuesOf(const zeb_resbufW* list, double elevation, OdResBufPtr& out);
// A new list of a chain by each element's group code (ids as names,
// handles as text); extended data only when asked, with a -3 marker in front
// when asked. 5100; -5001 for a null chain, -5000 when memory runs out.
int OdResBufToList(const OdResBuf* chain, zeb_resbufW*& out, bool extendedData, bool marker);

} // namespace ZebResBufs
