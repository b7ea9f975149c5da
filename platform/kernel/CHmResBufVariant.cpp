/*
 * Wraps one typed value in an OdResBuf, converts it when it is read and carries it through a
 * drawing filer. The constructors choose the type code and the kind of value; the getters ask the
 * buffer for the wanted type, and the integer getters clamp to their range instead of wrapping.
 * The getters use m_buffer without a null check, so a constructor must leave a buffer in it. Write
 * and Read are a pair and must agree on the order and width of what they exchange.
 */
#include "kernel/CHmResBufVariant.h"

#include "drawing/OdDbFiler.h"
#include "drawing/OdError.h"

#include <cmath>
#include <limits>

namespace {

// These codes are what GetResType reports and what Write puts into the serial form, so changing
// one also changes written data.
const int kInt8Code = 280;
const int kInt64Code = 160;
const int kHandleCode = 5;
const int kBinaryCode = 310;

// Larger chunks are not undo or variable data; a length beyond this means the
// data is not a written variant.
const OdInt32 kMaxBinaryChunk = 1 << 28;

// Clamps to the range of T, comparing in 64 bits so that nothing is lost before the test. With
// OdInt16, 70000 gives 32767; with OdUInt32, -5 gives 0. T must be an integer type whose limits
// fit in OdInt64.
template <typename T>
T Saturate(OdInt64 value)
{
    if (value < OdInt64(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value > OdInt64(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Reals go to integers towards zero; NaN gives 0 and the infinities the ends
// of the range.
OdInt64 RealToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // The bounds are -2^63 and 2^63, both exact as doubles. 2^63 itself is one more than OdInt64
    // can hold, hence >= in the upper test. Values at or beyond the bounds must leave here,
    // because converting an out-of-range double to an integer is undefined in C++.
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<OdInt64>::min();
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<OdInt64>::max();
    return OdInt64(std::trunc(value));
}

OdResBufPtr Buffer(int restype)
{
    return OdResBuf::newRb(restype);
}

} // namespace

CHmResBufVariant::CHmResBufVariant() : m_buffer(Buffer(OdResBuf::kRtNone)) {}

// Shares the type code of the OdInt16 constructor, so GetResType alone does not tell a flag from a
// 16-bit number.
CHmResBufVariant::CHmResBufVariant(bool value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtInt16, value)) {}

CHmResBufVariant::CHmResBufVariant(signed char value) : m_buffer(Buffer(kInt8Code))
{
    m_buffer->setInt8(value);
}

CHmResBufVariant::CHmResBufVariant(OdInt16 value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtInt16, value)) {}

CHmResBufVariant::CHmResBufVariant(OdInt32 value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtInt32, value)) {}

// Kept as the same 32 bits, so that GetUInt32 gives the value back.
CHmResBufVariant::CHmResBufVariant(OdUInt32 value)
    : m_buffer(OdResBuf::newRb(OdResBuf::kRtInt32, static_cast<OdInt32>(value)))
{
}

CHmResBufVariant::CHmResBufVariant(OdInt64 value) : m_buffer(Buffer(kInt64Code))
{
    m_buffer->setInt64(value);
}

CHmResBufVariant::CHmResBufVariant(double value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtDouble, value)) {}

CHmResBufVariant::CHmResBufVariant(const OdString& value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtString, value)) {}

CHmResBufVariant::CHmResBufVariant(const CHmString& value)
    : m_buffer(OdResBuf::newRb(OdResBuf::kRtString, value.toOdString()))
{
}

CHmResBufVariant::CHmResBufVariant(const char* utf8) : m_buffer(OdResBuf::newRb(OdResBuf::kRtString, utf8)) {}

CHmResBufVariant::CHmResBufVariant(const OdChar* value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtString, value)) {}

CHmResBufVariant::CHmResBufVariant(const OdGePoint2d& value) : m_buffer(Buffer(OdResBuf::kRtPoint2d))
{
    m_buffer->setPoint2d(value);
}

CHmResBufVariant::CHmResBufVariant(const OdGePoint3d& value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtPoint3d, value)) {}

// Uses the same type code as a 3D point; only the setter called here marks the value as a vector.
CHmResBufVariant::CHmResBufVariant(const OdGeVector3d& value) : m_buffer(Buffer(OdResBuf::kRtPoint3d))
{
    m_buffer->setVector3d(value);
}

CHmResBufVariant::CHmResBufVariant(const OdDbObjectId& value) : m_buffer(OdResBuf::newRb(OdResBuf::kRtEntName, value)) {}

CHmResBufVariant::CHmResBufVariant(const OdDbHandle& value) : m_buffer(Buffer(kHandleCode))
{
    m_buffer->setHandle(value);
}

CHmResBufVariant::CHmResBufVariant(const OdBinaryData& value) : m_buffer(Buffer(kBinaryCode))
{
    m_buffer->setBinaryChunk(value);
}

// Stored as the code page's description text, not its number; GetCodePage turns the text back into
// the id.
CHmResBufVariant::CHmResBufVariant(OdCodePageId value)
    : m_buffer(OdResBuf::newRb(OdResBuf::kRtString, OdString(OdCodePage::description(value))))
{
}

// A null buffer becomes an empty kRtNone one, so the variant then answers IsNone with true. Of the
// constructors here, only this one takes a database.
CHmResBufVariant::CHmResBufVariant(const OdResBuf* buffer, CHmDatabase* database)
    : m_buffer(buffer), m_database(database)
{
    if (m_buffer.isNull())
        m_buffer = Buffer(OdResBuf::kRtNone);
}

// Picks the narrowest of the 16-, 32- and 64-bit forms that holds the value, so the type code
// depends on the number: 32767 is stored as kRtInt16, 40000 as kRtInt32 and 3000000000 under the
// 64-bit code.
OdResBufPtr CHmResBufVariant::EnumBuffer(OdInt64 value)
{
    if (value >= std::numeric_limits<OdInt16>::min() && value <= std::numeric_limits<OdInt16>::max())
        return OdResBuf::newRb(OdResBuf::kRtInt16, static_cast<OdInt16>(value));
    if (value >= std::numeric_limits<OdInt32>::min() && value <= std::numeric_limits<OdInt32>::max())
        return OdResBuf::newRb(OdResBuf::kRtInt32, static_cast<OdInt32>(value));
    OdResBufPtr buffer = Buffer(kInt64Code);
    buffer->setInt64(value);
    return buffer;
}

// Hands out a new buffer filled from m_buffer, so a caller that sets another value in it does not
// change this variant.
OdResBufPtr CHmResBufVariant::GetResBuf() const
{
    OdResBufPtr copy = OdResBuf::newRb();
    copy->copyFrom(m_buffer.get());
    return copy;
}

int CHmResBufVariant::GetResType() const
{
    return m_buffer->restype();
}

bool CHmResBufVariant::IsNone() const
{
    return m_buffer->restype() == OdResBuf::kRtNone;
}

bool CHmResBufVariant::GetBool() const
{
    return m_buffer->getBool();
}

// The narrower integer getters go through here and then clamp. Reals take RealToInt64 first, so
// 2.9 gives 2, -2.9 gives -2 and 1e30 gives the largest OdInt64; other kinds use the buffer's own
// conversion.
OdInt64 CHmResBufVariant::GetInt64() const
{
    if (m_buffer->valueKind() == OdResBuf::kDouble)
        return RealToInt64(m_buffer->getDouble());
    return m_buffer->getInt64();
}

signed char CHmResBufVariant::GetInt8() const
{
    return Saturate<signed char>(GetInt64());
}

OdInt16 CHmResBufVariant::GetInt16() const
{
    return Saturate<OdInt16>(GetInt64());
}

OdInt32 CHmResBufVariant::GetInt32() const
{
    return Saturate<OdInt32>(GetInt64());
}

OdUInt32 CHmResBufVariant::GetUInt32() const
{
    // A 32-bit value is taken bit for bit (the unsigned constructor stores it
    // so); wider and real values saturate.
    if (m_buffer->valueKind() == OdResBuf::kInt32)
        return static_cast<OdUInt32>(m_buffer->getInt32());
    // A 64-bit 5000000000 gives 4294967295, and a 64-bit -1 gives 0.
    return Saturate<OdUInt32>(GetInt64());
}

double CHmResBufVariant::GetDouble() const
{
    return m_buffer->getDouble();
}

OdString CHmResBufVariant::GetString() const
{
    return m_buffer->getString();
}

OdGePoint2d CHmResBufVariant::GetPoint2d() const
{
    return m_buffer->getPoint2d();
}

OdGePoint3d CHmResBufVariant::GetPoint3d() const
{
    return m_buffer->getPoint3d();
}

OdGeVector3d CHmResBufVariant::GetVector3d() const
{
    return m_buffer->getVector3d();
}

OdDbObjectId CHmResBufVariant::GetObjectId() const
{
    return m_buffer->getObjectId();
}

OdDbHandle CHmResBufVariant::GetHandle() const
{
    return m_buffer->getHandle();
}

OdBinaryData CHmResBufVariant::GetBinaryData() const
{
    return m_buffer->getBinaryChunk();
}

// Text is looked up as a description, the form the code page constructor stores. Anything else is
// read as the number of the id, which must lie from 0 to CP_CNT - 1; the check comes before the
// cast, so a number outside that range gives CP_UNDEFINED.
OdCodePageId CHmResBufVariant::GetCodePage() const
{
    if (m_buffer->valueKind() == OdResBuf::kString)
        return OdCodePage::fromDescription(m_buffer->getString().qString());
    const OdInt64 number = GetInt64();
    if (number < 0 || number >= CP_CNT)
        return CP_UNDEFINED;
    return static_cast<OdCodePageId>(number);
}

// Serial form: the type code (16-bit), the kind of value (8-bit), then the
// value by the filer's typed write of that kind.
bool CHmResBufVariant::Write(OdDbDwgFiler* filer) const
{
    const OdResBuf* buffer = m_buffer.get();
    OdResBuf::Kind kind = buffer->valueKind();
    // An object value has no serial form. It is written as kNoValue, so the record is still
    // complete and Read can pass over it, and the false result tells the caller that the value
    // itself was left out.
    const bool writable = kind != OdResBuf::kObject;
    if (!writable)
        kind = OdResBuf::kNoValue;
    filer->wrInt16(static_cast<OdInt16>(buffer->restype()));
    // The kind goes out beside the type code because one code can stand for several kinds, as with
    // 3D points and vectors. Its number is the enumerator's value, so renumbering OdResBuf::Kind
    // would make data already written read back wrongly.
    filer->wrUInt8(static_cast<OdUInt8>(kind));
    switch (kind) {
    case OdResBuf::kNoValue:
    case OdResBuf::kObject:
        break;
    case OdResBuf::kBool: filer->wrBool(buffer->getBool()); break;
    case OdResBuf::kInt8: filer->wrInt8(buffer->getInt8()); break;
    case OdResBuf::kInt16: filer->wrInt16(buffer->getInt16()); break;
    case OdResBuf::kInt32: filer->wrInt32(buffer->getInt32()); break;
    case OdResBuf::kInt64: filer->wrInt64(buffer->getInt64()); break;
    case OdResBuf::kDouble: filer->wrDouble(buffer->getDouble()); break;
    case OdResBuf::kPoint2d: filer->wrPoint2d(buffer->getPoint2d()); break;
    case OdResBuf::kPoint3d: filer->wrPoint3d(buffer->getPoint3d()); break;
    case OdResBuf::kVector3d: filer->wrVector3d(buffer->getVector3d()); break;
    case OdResBuf::kString: filer->wrString(buffer->getString()); break;
    case OdResBuf::kHandle: filer->wrHandle(buffer->getHandle()); break;
    case OdResBuf::kObjectId: filer->wrHardPointerId(buffer->getObjectId()); break;
    case OdResBuf::kBinaryChunk: {
        const OdBinaryData bytes = buffer->getBinaryChunk();
        // The length comes first, because Read has to size its array before it can take the bytes.
        filer->wrInt32(static_cast<OdInt32>(bytes.size()));
        filer->wrBytes(bytes.asArrayPtr(), bytes.size());
        break;
    }
    }
    return writable;
}

// Takes the fields in the order Write put them. The value is built in a separate buffer, so when
// false is returned the variant still holds its old value, although the filer has already moved
// past what was read.
bool CHmResBufVariant::Read(OdDbDwgFiler* filer)
{
    const int restype = filer->rdInt16();
    const OdUInt8 kind = filer->rdUInt8();
    OdResBufPtr buffer = Buffer(restype);
    switch (kind) {
    case OdResBuf::kNoValue: break;
    case OdResBuf::kBool: buffer->setBool(filer->rdBool()); break;
    case OdResBuf::kInt8: buffer->setInt8(filer->rdInt8()); break;
    case OdResBuf::kInt16: buffer->setInt16(filer->rdInt16()); break;
    case OdResBuf::kInt32: buffer->setInt32(filer->rdInt32()); break;
    case OdResBuf::kInt64: buffer->setInt64(filer->rdInt64()); break;
    case OdResBuf::kDouble: buffer->setDouble(filer->rdDouble()); break;
    case OdResBuf::kPoint2d: buffer->setPoint2d(filer->rdPoint2d()); break;
    case OdResBuf::kPoint3d: buffer->setPoint3d(filer->rdPoint3d()); break;
    case OdResBuf::kVector3d: buffer->setVector3d(filer->rdVector3d()); break;
    case OdResBuf::kString: buffer->setString(filer->rdString()); break;
    case OdResBuf::kHandle: buffer->setHandle(filer->rdHandle()); break;
    // Written as a hard pointer; any id read gives it back.
    case OdResBuf::kObjectId: buffer->setObjectId(filer->rdSoftPointerId()); break;
    case OdResBuf::kBinaryChunk: {
        const OdInt32 size = filer->rdInt32();
        // Checked before the resize, so a negative or huge length from data that is not a variant
        // does not become an allocation. Exactly 1 << 28 bytes is still accepted.
        if (size < 0 || size > kMaxBinaryChunk)
            return false;
        OdBinaryData bytes;
        bytes.resize(static_cast<OdBinaryData::size_type>(size));
        filer->rdBytes(bytes.asArrayPtr(), static_cast<OdUInt32>(size));
        buffer->setBinaryChunk(bytes);
        break;
    }
    // An unknown kind has an unknown length, so reading cannot go on behind it. kObject ends here
    // too, since Write replaces it with kNoValue.
    default:
        return false;
    }
    // Only a fully read value replaces the old one; m_database stays as it was.
    m_buffer = buffer;
    return true;
}
