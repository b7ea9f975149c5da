#pragma once

// Which layers of a drawing are locked, for code that leaves entities on
// locked layers alone and may be given a million of them: a drawing has few
// layers, each is asked once, and when none is locked no entity need be read
// at all.

#include "drawing/OdDbObjectId.h"

#include <unordered_map>

class OdDbDatabase;
class OdDbStub;

class OdDbLockedLayers
{
public:
    // The layers of the database as they are now; none for a null database.
    explicit OdDbLockedLayers(OdDbDatabase* database);

    // Whether any layer is locked.
    bool any() const { return m_any; }
    bool isLocked(const OdDbObjectId& layerId) const;
    // Whether the entity lies on a locked layer; false for an id that opens
    // as no entity.
    bool entityOnLocked(const OdDbObjectId& entityId) const;

private:
    bool m_any = false;
    std::unordered_map<const OdDbStub*, bool> m_locked;
};
