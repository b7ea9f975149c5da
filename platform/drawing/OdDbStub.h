#pragma once

// The database's record of one object, which an OdDbObjectId points at. It
// outlives the object's erasure (ids stay valid; undo can bring the object
// back) and lives as long as its database.

#include "drawing/OdTypes.h"

class OdDbDatabase;
class OdDbObject;

struct OdDbStub
{
    enum Flag : OdUInt32 {
        kErased = 1,
        // The object must not be written (a transient helper record).
        kNotSaved = 2,
        // Made to complete an old (Release 12) file that lacks it: written
        // to the later versions that need it, not back to that version.
        kImplied = 4
    };

    OdDbDatabase* m_pDb = nullptr;
    OdUInt64 m_handle = 0;
    // Holds one reference while set; null for a handle that is referred to
    // but has no object (yet, while reading).
    OdDbObject* m_pObject = nullptr;
    OdUInt32 m_flags = 0;
    // The order records were made in: the order a file listed its objects.
    OdUInt32 m_serial = 0;
    // The object's groups as read, packed in the database's blocks, for as
    // long as they stay unchanged (see OdDxfGroupPack); null otherwise.
    const unsigned char* m_packedGroups = nullptr;

    bool isErased() const { return (m_flags & kErased) != 0; }
};
