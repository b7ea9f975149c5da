/*
 * Stores one typed value per buffer beside a restype code and links buffers into chains. The value
 * is a variant: setters replace its alternative, and the index of that alternative is the buffer's
 * kind, which getters and comparison switch on. Getters convert between numeric kinds and between
 * points and vectors, give a default for an empty buffer and throw for other mismatches. Each
 * buffer holds its successor by smart pointer, so holding the first one keeps the whole chain
 * alive. Comparing, copying from another object and clearing concern a single buffer; the chain
 * functions follow the links.
 */
#include "drawing/OdResBuf.h"

#include "drawing/OdError.h"
#include "drawing/OdRxInternal.h"

#include <cstring>

ODRX_DEFINE_CORE_MEMBERS(OdResBuf)

OdSmartPtr<OdResBuf> OdResBuf::createObject()
{
    return OdRxObjectImpl<OdResBuf>::createObject();
}

OdResBuf::~OdResBuf()
{
    // Unlink the rest of a long chain one buffer at a time: releasing it
    // recursively could exhaust the stack.
    OdResBufPtr rest = std::move(m_next);
    // A count of 1 means that only this loop holds the buffer. The loop stops at one held
    // elsewhere too, whose holder keeps it and everything after it.
    while (!rest.isNull() && rest->numRefs() == 1) {
        // The link is moved out before the buffer is released, so its own destructor finds no
        // successor and does not recurse.
        OdResBufPtr after = std::move(rest->m_next);
        rest = std::move(after);
    }
}

// ---- construction ------------------------------------------------------------

OdResBufPtr OdResBuf::newRb(int restype)
{
    OdResBufPtr rb = OdRxObjectImpl<OdResBuf>::createObject();
    rb->m_restype = restype;
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdString& value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setString(value);
    return rb;
}

// Without this overload a char literal would choose the bool one, since pointer to bool is a
// standard conversion and ranks above a user-defined one to OdString.
OdResBufPtr OdResBuf::newRb(int restype, const char* value)
{
    return newRb(restype, OdString(value));
}

OdResBufPtr OdResBuf::newRb(int restype, const OdChar* value)
{
    return newRb(restype, OdString(value));
}

OdResBufPtr OdResBuf::newRb(int restype, bool value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setBool(value);
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, OdInt16 value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setInt16(value);
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, OdInt32 value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setInt32(value);
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, double value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setDouble(value);
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdGePoint3d& value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setPoint3d(value);
    return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdDbObjectId& value)
{
    OdResBufPtr rb = newRb(restype);
    rb->setObjectId(value);
    return rb;
}

OdResBuf::Kind OdResBuf::valueKind() const
{
    // The enumerators of Kind must stay in the order of the variant's alternatives, with kNoValue
    // matching std::monostate; changing one list without the other would misread values.
    return static_cast<Kind>(m_value.index());
}

// ---- the chain -----------------------------------------------------------------

OdResBuf* OdResBuf::setNext(OdResBuf* next)
{
    // The former successor is released, and null ends the chain here. Returning next lets a caller
    // append step by step, as copyChain does. A link back to an earlier buffer would keep last and
    // chainLength from ending.
    m_next = next;
    return next;
}

OdResBuf* OdResBuf::last()
{
    OdResBuf* rb = this;
    while (!rb->m_next.isNull())
        rb = rb->m_next.get();
    return rb;
}

OdResBuf* OdResBuf::insert(OdResBuf* buffer)
{
    if (!buffer)
        return nullptr;
    OdResBufPtr keep(buffer); // the old next may be the only holder of buffer
    OdResBufPtr oldNext = std::move(m_next);
    // The whole chain of buffer goes in, not just its first element: inserting a separate chain X,
    // Y after A in A, B gives A, X, Y, B.
    buffer->last()->m_next = std::move(oldNext);
    m_next = buffer;
    return buffer;
}

OdUInt32 OdResBuf::chainLength() const
{
    // Counts from this buffer onward, itself included, so the result is at least 1; buffers before
    // it are unknown here.
    OdUInt32 n = 0;
    for (const OdResBuf* rb = this; rb; rb = rb->m_next.get())
        ++n;
    return n;
}

OdResBufPtr OdResBuf::copyChain() const
{
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    for (const OdResBuf* rb = this; rb; rb = rb->m_next.get()) {
        // Each copy gets a new buffer with the same code and value, but an object value is a smart
        // pointer, so both chains then refer to the same object.
        OdResBufPtr copy = newRb(rb->m_restype);
        copy->m_value = rb->m_value;
        if (tail) {
            // The raw tail pointer stays valid after the local copy goes out of scope, because the
            // link from the previous buffer, or head for the first, holds it.
            tail = tail->setNext(copy.get());
        } else {
            head = copy;
            tail = copy.get();
        }
    }
    return head;
}

bool OdResBuf::isEqualChain(const OdResBuf* first, const OdResBuf* second)
{
    while (first && second) {
        if (!(*first == *second))
            return false;
        first = first->m_next.get();
        second = second->m_next.get();
    }
    // One side may have run out first: a chain that is only the beginning of a longer one is
    // unequal, while two null chains are equal.
    return first == nullptr && second == nullptr;
}

// ---- values ----------------------------------------------------------------------

void OdResBuf::wrongKind() const
{
    // Has to leave by throwing: number and getPoint3d have no return value after calling it.
    throw OdError(eInvalidResBuf);
}

// Converts whichever numeric kind is stored to N with a plain cast, so a double of 2.7 read as
// OdInt32 gives 2 and a true gives 1. An empty buffer reads as 0. Strings are not parsed; they
// throw like the other non-numeric kinds.
template <class N>
N OdResBuf::number() const
{
    switch (valueKind()) {
    case kNoValue: return N(0);
    case kBool: return N(std::get<bool>(m_value));
    case kInt8: return N(std::get<OdInt8>(m_value));
    case kInt16: return N(std::get<OdInt16>(m_value));
    case kInt32: return N(std::get<OdInt32>(m_value));
    case kInt64: return N(std::get<OdInt64>(m_value));
    case kDouble: return N(std::get<double>(m_value));
    default: wrongKind();
    }
}

OdString OdResBuf::getString() const
{
    // The same pattern serves handles, ids, binary data and pick sets below: the exact kind is
    // returned, an empty buffer gives a default value, and anything else throws. Numbers are not
    // formatted as text.
    if (const OdString* s = std::get_if<OdString>(&m_value))
        return *s;
    if (valueKind() != kNoValue)
        wrongKind();
    return OdString();
}

bool OdResBuf::getBool() const
{
    // Goes through double so that fractions count: 0.5 is true, whereas an integer conversion
    // would cut it to 0.
    return number<double>() != 0.0;
}

OdInt8 OdResBuf::getInt8() const
{
    return number<OdInt8>();
}

OdInt16 OdResBuf::getInt16() const
{
    return number<OdInt16>();
}

OdInt32 OdResBuf::getInt32() const
{
    return number<OdInt32>();
}

OdInt64 OdResBuf::getInt64() const
{
    return number<OdInt64>();
}

double OdResBuf::getDouble() const
{
    return number<double>();
}

OdGePoint2d OdResBuf::getPoint2d() const
{
    // Accepts whatever getPoint3d accepts and drops z.
    const OdGePoint3d p = getPoint3d();
    return OdGePoint2d(p.x, p.y);
}

OdGePoint3d OdResBuf::getPoint3d() const
{
    // Points and vectors are interchangeable when read, and a 2D point gets z = 0. Numbers and
    // other kinds throw.
    switch (valueKind()) {
    case kNoValue: return OdGePoint3d();
    case kPoint2d: {
        const Point2& p = std::get<Point2>(m_value);
        return OdGePoint3d(p.x, p.y, 0.0);
    }
    case kPoint3d: {
        const Point3& p = std::get<Point3>(m_value);
        return OdGePoint3d(p.x, p.y, p.z);
    }
    case kVector3d: {
        const Vector3& v = std::get<Vector3>(m_value);
        return OdGePoint3d(v.x, v.y, v.z);
    }
    default: wrongKind();
    }
}

OdGeVector3d OdResBuf::getVector3d() const
{
    return getPoint3d().asVector();
}

OdDbHandle OdResBuf::getHandle() const
{
    if (const OdDbHandle* h = std::get_if<OdDbHandle>(&m_value))
        return *h;
    if (valueKind() != kNoValue)
        wrongKind();
    return OdDbHandle();
}

OdDbObjectId OdResBuf::getObjectId() const
{
    if (const OdDbObjectId* id = std::get_if<OdDbObjectId>(&m_value))
        return *id;
    if (valueKind() != kNoValue)
        wrongKind();
    return OdDbObjectId();
}

OdBinaryData OdResBuf::getBinaryChunk() const
{
    if (const OdBinaryData* data = std::get_if<OdBinaryData>(&m_value))
        return *data;
    if (valueKind() != kNoValue)
        wrongKind();
    return OdBinaryData();
}

OdRxObjectPtr OdResBuf::getPickSet() const
{
    if (const OdRxObjectPtr* object = std::get_if<OdRxObjectPtr>(&m_value))
        return *object;
    if (valueKind() != kNoValue)
        wrongKind();
    return OdRxObjectPtr();
}

// Naming the type in emplace fixes the kind whatever was stored before. The setters leave restype
// and the link to the next buffer alone.
void OdResBuf::setString(const OdString& value) { m_value.emplace<OdString>(value); }
void OdResBuf::setBool(bool value) { m_value.emplace<bool>(value); }
void OdResBuf::setInt8(OdInt8 value) { m_value.emplace<OdInt8>(value); }
void OdResBuf::setInt16(OdInt16 value) { m_value.emplace<OdInt16>(value); }
void OdResBuf::setInt32(OdInt32 value) { m_value.emplace<OdInt32>(value); }
void OdResBuf::setInt64(OdInt64 value) { m_value.emplace<OdInt64>(value); }
void OdResBuf::setDouble(double value) { m_value.emplace<double>(value); }
void OdResBuf::setPoint2d(const OdGePoint2d& value) { m_value.emplace<Point2>(Point2{value.x, value.y}); }

void OdResBuf::setPoint3d(const OdGePoint3d& value)
{
    m_value.emplace<Point3>(Point3{value.x, value.y, value.z});
}

void OdResBuf::setVector3d(const OdGeVector3d& value)
{
    m_value.emplace<Vector3>(Vector3{value.x, value.y, value.z});
}

void OdResBuf::setHandle(const OdDbHandle& value) { m_value.emplace<OdDbHandle>(value); }
void OdResBuf::setObjectId(const OdDbObjectId& value) { m_value.emplace<OdDbObjectId>(value); }
void OdResBuf::setBinaryChunk(const OdBinaryData& value) { m_value.emplace<OdBinaryData>(value); }

void OdResBuf::setBinaryChunk(const void* data, OdUInt32 size)
{
    OdBinaryData bytes;
    bytes.resize(size);
    // With size 0 data is not touched and may be null; the buffer then holds an empty chunk, which
    // is still kBinaryChunk and not kNoValue.
    if (size)
        std::memcpy(bytes.asArrayPtr(), data, size);
    m_value.emplace<OdBinaryData>(std::move(bytes));
}

void OdResBuf::setPickSet(const OdRxObject* selectionSet)
{
    // A null pointer is stored as kObject too, so such a buffer differs from a cleared one,
    // although getPickSet returns null for both.
    m_value.emplace<OdRxObjectPtr>(selectionSet);
}

void OdResBuf::clearValue()
{
    m_value.emplace<std::monostate>();
}

bool OdResBuf::operator==(const OdResBuf& other) const
{
    // Kinds must match exactly: an OdInt16 5 and an OdInt32 5 are unequal even though getInt32
    // reads 5 from both. Doubles and coordinates are compared without tolerance, and the
    // successors are not looked at.
    if (m_restype != other.m_restype || m_value.index() != other.m_value.index())
        return false;
    switch (valueKind()) {
    case kNoValue: return true;
    case kBool: return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case kInt8: return std::get<OdInt8>(m_value) == std::get<OdInt8>(other.m_value);
    case kInt16: return std::get<OdInt16>(m_value) == std::get<OdInt16>(other.m_value);
    case kInt32: return std::get<OdInt32>(m_value) == std::get<OdInt32>(other.m_value);
    case kInt64: return std::get<OdInt64>(m_value) == std::get<OdInt64>(other.m_value);
    case kDouble: return std::get<double>(m_value) == std::get<double>(other.m_value);
    case kPoint2d: {
        const Point2& a = std::get<Point2>(m_value);
        const Point2& b = std::get<Point2>(other.m_value);
        return a.x == b.x && a.y == b.y;
    }
    case kPoint3d: {
        const Point3& a = std::get<Point3>(m_value);
        const Point3& b = std::get<Point3>(other.m_value);
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    case kVector3d: {
        const Vector3& a = std::get<Vector3>(m_value);
        const Vector3& b = std::get<Vector3>(other.m_value);
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    case kString: return std::get<OdString>(m_value) == std::get<OdString>(other.m_value);
    case kHandle: return std::get<OdDbHandle>(m_value) == std::get<OdDbHandle>(other.m_value);
    case kObjectId: return std::get<OdDbObjectId>(m_value) == std::get<OdDbObjectId>(other.m_value);
    case kBinaryChunk: return std::get<OdBinaryData>(m_value) == std::get<OdBinaryData>(other.m_value);
    case kObject: {
        const OdRxObject* a = std::get<OdRxObjectPtr>(m_value).get();
        const OdRxObject* b = std::get<OdRxObjectPtr>(other.m_value).get();
        // The same object, or null on both sides, is equal at once; otherwise both must be
        // non-null before the object's own comparison is asked.
        return a == b || (a && b && a->isEqualTo(b));
    }
    }
    return false;
}

bool OdResBuf::isEqualTo(const OdRxObject* other) const
{
    OdResBufPtr rb = OdResBuf::cast(other);
    // Compares this one buffer only; isEqualChain compares whole chains.
    return !rb.isNull() && *this == *rb;
}

void OdResBuf::copyFrom(const OdRxObject* source)
{
    OdResBufPtr rb = OdResBuf::cast(source);
    // The check comes before any assignment, so a source of another class leaves this buffer
    // unchanged.
    if (rb.isNull())
        throw OdError_NotThatKindOfClass(source ? source->isA() : nullptr, desc());
    // The link is deliberately not part of the copy: this buffer keeps its place and successor in
    // its own chain.
    m_restype = rb->m_restype;
    m_value = rb->m_value;
}
