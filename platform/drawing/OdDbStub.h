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

#include <atomic>
#include <cstddef>
#include <cstdint>

class OdDbDatabase;
class OdDbObject;
class OdRxClass;

constexpr std::size_t kOdDbStubSegment = std::size_t(64) * 1024;

struct OdDbStub
{
    enum Flag : OdUInt16 {
        kErased = 1,
        // The object must not be written (a transient helper record).
        kNotSaved = 2,
        // Made to complete an old (Release 12) file that lacks it: written
        // to the later versions that need it, not back to that version.
        kImplied = 4,
        // Which handle group led the groups of an object not made yet (see
        // object()): 5, or 105 for dimension styles; neither is none.
        kUnmadeLead5 = 8,
        kUnmadeLead105 = 16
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
    // but has no object (yet, while reading), and for an object read from a
    // file that nobody has opened yet: most entities of a large drawing are
    // only ever drawn and saved, which their packed groups and class serve
    // (see OdDbRecordReader), so they are made when first opened.
    mutable std::atomic<OdDbObject*> m_object{nullptr};
    // The object's groups as read, packed in the database's blocks, for as
    // long as they stay unchanged (see OdDxfGroupPack); null otherwise.
    const unsigned char* m_packedGroups = nullptr;
    // The order records were made in: the order a file listed its objects.
    OdUInt32 m_serial = 0;
    OdUInt16 m_flags = 0;
    // The class of an object not made yet, as an index into its database's
    // classes of such objects; 0 when the record has none to make. Kept once
    // the object is made: it is only read while m_object is null.
    OdUInt8 m_unmadeClass = 0;
    DatabaseOfRecord m_pDb;

    bool isErased() const { return (m_flags & kErased) != 0; }

    // The object when it is made, without making it.
    OdDbObject* madeObject() const { return m_object.load(std::memory_order_acquire); }
    // Whether the record has an object, made or still to be made.
    bool hasObject() const { return m_unmadeClass != 0 || madeObject() != nullptr; }
    bool isUnmade() const { return m_unmadeClass != 0 && madeObject() == nullptr; }
    // The object, made first when it is not yet; null when the record has
    // none. Safe from several threads at once: one makes it, the others get
    // that one. Once made, an object stays where it is for the record's life.
    OdDbObject* object() const
    {
        OdDbObject* made = madeObject();
        return made || m_unmadeClass == 0 ? made : makeObject();
    }
    // The object's class, without making it; null when there is none.
    OdRxClass* objectClass() const;
    // Binds (or, with null, unbinds) an object; the caller sees to its count.
    void setObject(OdDbObject* object)
    {
        m_object.store(object, std::memory_order_release);
        if (!object)
            m_unmadeClass = 0;
    }

private:
    friend class OdDbDatabaseImpl;
    OdDbObject* makeObject() const;
    // Makes the object in the object arena's current lane; the caller holds
    // its database's making lock or otherwise keeps others from making it.
    OdDbObject* makeObjectHeld() const;
};

static_assert(sizeof(OdDbStub) == 32, "a record takes 32 bytes");

// Which of parts threads a record goes to in a threaded pass over many
// records: by its address, so that a record listed twice goes to one
// thread, and by stretches of records side by side, so that what each
// thread makes or writes for them lies together and apart from the others'.
inline unsigned odDbStretchOf(const OdDbStub* stub, unsigned parts)
{
    constexpr std::uintptr_t kStretch = 1024 * sizeof(OdDbStub);
    return unsigned((reinterpret_cast<std::uintptr_t>(stub) / kStretch) % parts);
}
