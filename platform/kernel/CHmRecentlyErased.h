#pragma once

// The objects of one drawing that the last erasing command erased, so that a
// later command can bring them back.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"

class CHmRecentlyErased
{
public:
    virtual ~CHmRecentlyErased() = default;
    // In the order they were erased.
    virtual const OdDbObjectIdArray& GetErasedObjects() const = 0;
    // Whether erased objects of the drawing are gathered now.
    virtual void SetCollecting(bool collecting) = 0;
};
