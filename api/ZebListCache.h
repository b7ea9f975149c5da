#pragma once

// The lists of drawing objects as modules read them, kept until the object
// changes. Building an object's list means writing out all its data; a
// module that reads the same objects again (walking a drawing twice,
// filtering a selection) gets a copy of the kept list instead.
//
// A kept list goes when its object is modified, erased, unerased or its
// append undone or redone (undo included), and with its owner's and its
// drawing's end. Lists name records (layers, line types, styles, blocks):
// any change of an object that is no entity lets go of every list of that
// drawing. At most 1024 lists are kept; beyond that lists are built anew
// each time.

#include "api/include/orlix_addon.h"

class OdDbObject;

namespace ZebListCache {

// A new list of the object's data (the caller frees it with RelRbW): the
// kept one's copy when there is one, else built and kept. An object open
// for write, or not in a drawing, is listed anew and not kept.
zeb_resbufW* ListOf(const OdDbObject* object);

} // namespace ZebListCache
