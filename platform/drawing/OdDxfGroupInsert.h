#pragma once

// Inserting the one group a setter adds to an object's list.

#include "drawing/OdDbObject.h"

#include <cstddef>
#include <utility>

// A list unpacked to its size grows by a little, not by half again: a colour
// given to a million entities would otherwise leave a million lists at twice
// their size.
inline void odDxfInsertGroup(OdDxfGroupList& list, std::size_t at, OdDxfGroup group)
{
    if (list.size() == list.capacity())
        list.reserve(list.size() + 2);
    list.insert(list.begin() + std::ptrdiff_t(at), std::move(group));
}
