#pragma once

// The identifier of an object in a drawing database: an opaque pointer to the
// database's record of the object (OdDbStub, defined by the database). Two ids
// are equal when they name the same record; ids order by that pointer, so they
// can be keys of maps and hashes within one run.
//
// asOldId() gives the id as a 64-bit integer for in-process round trips (a
// QVariant, a combo box's item data); it must not be written to a file, a
// clipboard or anything another process reads: use the handle there.

#include "drawing/OdDbHandle.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdResult.h"
#include "drawing/OdSmartPtr.h"
#include "drawing/OdTypes.h"

#include <cstdint>
#include <functional>

struct OdDbStub;
class OdDbDatabase;
class OdDbObject;

class OdDbObjectId
{
public:
    OdDbObjectId() = default;
    OdDbObjectId(OdDbStub* stub) : m_stub(stub) {}

    static const OdDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }

    OdDbStub* stub() const { return m_stub; }
    operator OdDbStub*() const { return m_stub; }

    OdUInt64 asOldId() const { return OdUInt64(reinterpret_cast<uintptr_t>(m_stub)); }
    OdDbObjectId& setFromOldId(OdUInt64 oldId)
    {
        m_stub = reinterpret_cast<OdDbStub*>(uintptr_t(oldId));
        return *this;
    }
    static OdDbObjectId fromOldId(OdUInt64 oldId) { return OdDbObjectId().setFromOldId(oldId); }

    // Not null. (The database may narrow this to ids of live records.)
    bool isValid() const { return !isNull(); }

    // Defined by the database code.
    bool isErased() const;
    OdDbHandle getHandle() const;
    OdDbDatabase* database() const;

    // The object, open in the mode asked; null when the id is null, names no
    // object, or names an erased one and openErased is false.
    OdSmartPtr<OdDbObject> openObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
    OdResult openObject(OdSmartPtr<OdDbObject>& object, OdDb::OpenMode mode = OdDb::kForRead,
                        bool openErased = false) const;
    // As openObject, but an OdError (eNullObjectId, eObjectWasErased,
    // ePermanentlyErased-style) instead of null.
    OdSmartPtr<OdDbObject> safeOpenObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;

    bool operator==(const OdDbObjectId& other) const { return m_stub == other.m_stub; }
    bool operator!=(const OdDbObjectId& other) const { return m_stub != other.m_stub; }
    bool operator<(const OdDbObjectId& other) const { return std::less<OdDbStub*>()(m_stub, other.m_stub); }
    bool operator>(const OdDbObjectId& other) const { return other < *this; }
    bool operator<=(const OdDbObjectId& other) const { return !(other < *this); }
    bool operator>=(const OdDbObjectId& other) const { return !(*this < other); }
    bool operator!() const { return isNull(); }

private:
    OdDbStub* m_stub = nullptr;
};

inline size_t qHash(const OdDbObjectId& id, size_t seed = 0) noexcept
{
    return qHash(quint64(id.asOldId()), seed);
}

namespace std {
template <>
struct hash<OdDbObjectId>
{
    size_t operator()(const OdDbObjectId& id) const noexcept { return std::hash<OdDbStub*>()(id.stub()); }
};
} // namespace std
