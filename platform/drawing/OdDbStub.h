#pragma once

// The database's record of one object, which an OdDbObjectId points at. It
// outlives the object's erasure (ids stay valid; undo can bring the object
// back) and lives as long as its database.
//
// A drawing holds one record per object, so the record is kept at 32 bytes:
// its database is not stored in it but found from where it lies. Records
// are made only in their database's blocks (see OdDbStubPool), which begin
// every segment of kOdDbStubSegment bytes with the database's address.

#include "drawing/OdTypes.h"

#include <cstddef>
#include <cstdint>

class OdDbDatabase;
class OdDbObject;

constexpr std::size_t kOdDbStubSegment = std::size_t(64) * 1024;

struct OdDbStub
{
    enum Flag : OdUInt16 {
        kErased = 1,
        // The object must not be written (a transient helper record).
        kNotSaved = 2,
        // Made to complete an old (Release 12) file that lacks it: written
        // to the later versions that need it, not back to that version.
        kImplied = 4
    };

    // Reads as the record's database (stub->m_pDb), which the record's
    // segment names; takes no room of its own beyond a byte of padding.
    struct DatabaseOfRecord
    {
        operator OdDbDatabase*() const
        {
            const std::uintptr_t segment = reinterpret_cast<std::uintptr_t>(this) & ~(kOdDbStubSegment - 1);
            return *reinterpret_cast<OdDbDatabase* const*>(segment);
        }
        OdDbDatabase* operator->() const { return *this; }
    };

    OdUInt64 m_handle = 0;
    // Holds one reference while set; null for a handle that is referred to
    // but has no object (yet, while reading).
    OdDbObject* m_pObject = nullptr;
    // The object's groups as read, packed in the database's blocks, for as
    // long as they stay unchanged (see OdDxfGroupPack); null otherwise.
    const unsigned char* m_packedGroups = nullptr;
    // The order records were made in: the order a file listed its objects.
    OdUInt32 m_serial = 0;
    OdUInt16 m_flags = 0;
    DatabaseOfRecord m_pDb;

    bool isErased() const { return (m_flags & kErased) != 0; }
};

static_assert(sizeof(OdDbStub) == 32, "a record takes 32 bytes");
