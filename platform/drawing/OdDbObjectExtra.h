#pragma once

// The part of an object's state that few objects need, allocated on demand so
// that the common object stays small.

#include "drawing/OdDbObject.h"

#include <algorithm>
#include <vector>

struct OdDbObject::Extra
{
    std::vector<OdDbObjectReactor*> reactors;
    // A complex entity's sub-entities (attributes of a block reference,
    // vertices of a polyline) in file order, and its closing SEQEND.
    std::vector<OdDbStub*> sequence;
    OdDbStub* sequenceEnd = nullptr;

    bool hasReactor(const OdDbObjectReactor* reactor) const
    {
        return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
    }
};
