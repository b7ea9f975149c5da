#pragma once

// The result buffer: a type code (restype) and a value, linked to the next
// buffer of a chain. Chains carry command requests, input results, system
// variable values and objects as DXF group-coded lists.
//
// The type code is either a DXF group code (OdDxfCode.h classifies them) or
// one of the request codes below. The value is kept in the kind its setter
// gave it, whatever the type code: a caller sets a 2-D point on a point code
// or a 16-bit integer on a 32-bit code and reads back what it set. Getters
// convert between the numeric kinds (bool, integers, real) and between the
// point kinds; asking for a kind that does not convert raises
// OdError(eInvalidResBuf). A buffer with no value reads as zero, empty or null.
//
// Each buffer holds a reference to the next one, so a chain lives as long as
// its head is held.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <variant>

class OdResBuf;
typedef OdSmartPtr<OdResBuf> OdResBufPtr;

class OdResBuf : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdResBuf> cast(const OdRxObject* object);
    static OdSmartPtr<OdResBuf> createObject();

    // Type codes of requests and input results.
    enum ValueType {
        kRtText = 1000,     // a raw line of text
        kRtNone = 5000,     // no value; also ends a request list
        kRtDouble = 5001,
        kRtPoint2d = 5002,
        kRtInt16 = 5003,
        kRtAngle = 5004,
        kRtString = 5005,
        kRtEntName = 5006,  // an object id
        kRtPickSet = 5007,  // a selection set
        kRtOrient = 5008,
        kRtPoint3d = 5009,
        kRtInt32 = 5010,
        kRtColor = 5011,
        kRtListBeg = 5016,
        kRtListEnd = 5017,
        kRtError = -5001,
        kRtCancel = -5002,
        kRtKeyword = -5005
    };

    // The kind of value a buffer holds.
    enum Kind {
        kNoValue,
        kBool,
        kInt8,
        kInt16,
        kInt32,
        kInt64,
        kDouble,
        kPoint2d,
        kPoint3d,
        kVector3d,
        kString,
        kHandle,
        kObjectId,
        kBinaryChunk,
        kObject // a selection set or another object
    };

    OdResBuf() = default;
    ~OdResBuf() override;

    static OdResBufPtr newRb(int restype = kRtNone);
    static OdResBufPtr newRb(int restype, const OdString& value);
    static OdResBufPtr newRb(int restype, const char* value);
    static OdResBufPtr newRb(int restype, const OdChar* value);
    static OdResBufPtr newRb(int restype, bool value);
    static OdResBufPtr newRb(int restype, OdInt16 value);
    static OdResBufPtr newRb(int restype, OdInt32 value);
    static OdResBufPtr newRb(int restype, double value);
    static OdResBufPtr newRb(int restype, const OdGePoint3d& value);
    static OdResBufPtr newRb(int restype, const OdDbObjectId& value);

    int restype() const { return m_restype; }
    void setRestype(int restype) { m_restype = restype; }
    Kind valueKind() const;

    // ---- the chain ----
    OdResBufPtr next() const { return m_next; }
    // Makes the buffer (and whatever follows it) the next one, dropping the old
    // rest of the chain; returns the new next buffer.
    OdResBuf* setNext(OdResBuf* next);
    // The last buffer of the chain that starts here (this one when alone).
    OdResBuf* last();
    // Links the chain that starts with buffer in after this buffer, in front of
    // the old next one; returns buffer.
    OdResBuf* insert(OdResBuf* buffer);
    // The number of buffers from this one to the end.
    OdUInt32 chainLength() const;
    // A copy of this buffer and all that follow it.
    OdResBufPtr copyChain() const;
    // Whether two chains hold equal buffers in the same order (null is the empty chain).
    static bool isEqualChain(const OdResBuf* first, const OdResBuf* second);

    // ---- values ----
    OdString getString() const;
    bool getBool() const;
    OdInt8 getInt8() const;
    OdInt16 getInt16() const;
    OdInt32 getInt32() const;
    OdInt64 getInt64() const;
    double getDouble() const;
    OdGePoint2d getPoint2d() const;
    OdGePoint3d getPoint3d() const;
    OdGeVector3d getVector3d() const;
    OdDbHandle getHandle() const;
    OdDbObjectId getObjectId() const;
    OdBinaryData getBinaryChunk() const;
    // The selection set (or other object) held, null when there is none.
    OdRxObjectPtr getPickSet() const;
    OdRxObjectPtr getObject() const { return getPickSet(); }

    void setString(const OdString& value);
    void setBool(bool value);
    void setInt8(OdInt8 value);
    void setInt16(OdInt16 value);
    void setInt32(OdInt32 value);
    void setInt64(OdInt64 value);
    void setDouble(double value);
    void setPoint2d(const OdGePoint2d& value);
    void setPoint3d(const OdGePoint3d& value);
    void setVector3d(const OdGeVector3d& value);
    void setHandle(const OdDbHandle& value);
    void setObjectId(const OdDbObjectId& value);
    void setBinaryChunk(const OdBinaryData& value);
    void setBinaryChunk(const void* data, OdUInt32 size);
    // Holds a reference to the selection set (any object).
    void setPickSet(const OdRxObject* selectionSet);
    void setObject(const OdRxObject* object) { setPickSet(object); }
    // Back to no value.
    void clearValue();

    // Type code and value (not the chain): equal when the codes are equal and
    // the values are of the same kind and equal (reals and points exactly,
    // objects by isEqualTo).
    bool operator==(const OdResBuf& other) const;
    bool operator!=(const OdResBuf& other) const { return !(*this == other); }

    bool isEqualTo(const OdRxObject* other) const override;
    // Copies the type code and value, not the link to the next buffer.
    void copyFrom(const OdRxObject* source) override;

private:
    struct Point2 { double x, y; };
    struct Point3 { double x, y, z; };
    struct Vector3 { double x, y, z; };
    typedef std::variant<std::monostate, bool, OdInt8, OdInt16, OdInt32, OdInt64, double, Point2,
                         Point3, Vector3, OdString, OdDbHandle, OdDbObjectId, OdBinaryData,
                         OdRxObjectPtr>
        Value;

    template <class N>
    N number() const;
    [[noreturn]] void wrongKind() const;

    int m_restype = kRtNone;
    Value m_value;
    OdResBufPtr m_next;
};
