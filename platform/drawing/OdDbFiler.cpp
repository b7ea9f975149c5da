/*
 * Registers the filer classes and implements the filer that stores values in a byte stream.
 * Numbers, handles, ids and addresses pass through readUnsigned and writeUnsigned, which fix the
 * width and byte order; points, vectors and dates are built from those calls, while string text
 * and raw bytes go to the stream as blocks. No type tags are written, so a reader has to repeat
 * the writer's sequence exactly. Reading and writing share the stream's single position, so data
 * just written is read back only after a seek to its start.
 */
#include "drawing/OdDbFiler.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <cstdint>
#include <cstring>

namespace {

// The filer classes register themselves on first use, parents first, so no
// start-up step has to remember them.
OdRxClass* RegisteredClass(const char* name, OdRxClass* parent, OdPseudoConstructorType constructor)
{
    const OdString className(name);
    // A name that is already registered gives back its existing descriptor, so a second one is not
    // made for it.
    if (OdRxClass* existing = odrxFindClass(className))
        return existing;
    return newOdRxClass(className, parent, constructor);
}

// A plain function that the class descriptor can hold, so that an instance can be made from the
// descriptor alone.
OdRxObjectPtr CreateMemoryDwgFiler()
{
    return OdRxObjectImpl<OdDbMemoryDwgFiler>::createObject();
}

} // namespace

OdRxClass* OdDbFiler::desc()
{
    // The local static is initialized once, on the first call. Its argument calls the parent's
    // desc(), which is how the parent comes to be registered first. The null constructor marks a
    // class that cannot be instantiated through its descriptor.
    static OdRxClass* const rxClass = RegisteredClass("OdDbFiler", OdRxObject::desc(), nullptr);
    return rxClass;
}

OdRxClass* OdDbFiler::isA() const
{
    return desc();
}

OdSmartPtr<OdDbFiler> OdDbFiler::cast(const OdRxObject* object)
{
    return odrxCastTo<OdDbFiler>(object);
}

OdDb::DwgVersion OdDbFiler::dwgVersion() const
{
    return OdDb::kDHL_CURRENT;
}

OdDbDatabase* OdDbFiler::database() const
{
    return nullptr;
}

OdUInt64 OdDbFiler::tell() const
{
    return 0;
}

void OdDbFiler::seek(OdInt64, OdDb::FilerSeekType)
{
}

OdRxClass* OdDbDwgFiler::desc()
{
    static OdRxClass* const rxClass = RegisteredClass("OdDbDwgFiler", OdDbFiler::desc(), nullptr);
    return rxClass;
}

OdRxClass* OdDbDwgFiler::isA() const
{
    return desc();
}

OdSmartPtr<OdDbDwgFiler> OdDbDwgFiler::cast(const OdRxObject* object)
{
    return odrxCastTo<OdDbDwgFiler>(object);
}

OdRxClass* OdDbMemoryDwgFiler::desc()
{
    // Unlike its two parents this class is concrete, so it registers a constructor function.
    static OdRxClass* const rxClass =
        RegisteredClass("OdDbMemoryDwgFiler", OdDbDwgFiler::desc(), &CreateMemoryDwgFiler);
    return rxClass;
}

OdRxClass* OdDbMemoryDwgFiler::isA() const
{
    return desc();
}

OdSmartPtr<OdDbMemoryDwgFiler> OdDbMemoryDwgFiler::cast(const OdRxObject* object)
{
    return odrxCastTo<OdDbMemoryDwgFiler>(object);
}

OdSmartPtr<OdDbMemoryDwgFiler> OdDbMemoryDwgFiler::createObject()
{
    return OdRxObjectImpl<OdDbMemoryDwgFiler>::createObject();
}

// The filer owns a stream from the start, so it can be written to without calling setStream.
OdDbMemoryDwgFiler::OdDbMemoryDwgFiler() : m_stream(OdMemoryStream::createNew())
{
}

void OdDbMemoryDwgFiler::setStream(OdStreamBuf* stream)
{
    // Both branches leave m_stream set, and the reading and writing methods rely on this, as they
    // use it without a check. The position of a given stream is not moved.
    if (stream)
        m_stream = stream;
    else
        m_stream = OdMemoryStream::createNew();
}

QByteArray OdDbMemoryDwgFiler::bytes() const
{
    // Reading everything moves the shared position, so it is remembered here and put back at the
    // end; otherwise the next rd... or wr... would continue from the wrong place.
    const OdUInt64 position = m_stream->tell();
    const OdUInt64 length = m_stream->length();
    QByteArray all(qsizetype(length), '\0');
    m_stream->seek(0, OdDb::kSeekFromStart);
    if (length > 0)
        m_stream->getBytes(all.data(), OdUInt32(length));
    m_stream->seek(OdInt64(position), OdDb::kSeekFromStart);
    return all;
}

OdUInt64 OdDbMemoryDwgFiler::tell() const
{
    return m_stream->tell();
}

void OdDbMemoryDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence)
{
    m_stream->seek(offset, whence);
}

// Reads size bytes, lowest first, for a size from 1 to 8, the room in raw. The bytes 34 12 (hex)
// are taken from the last down: 12, then 12 shifted up by 8 bits with 34 added, giving 1234.
// Shifting makes the result independent of the machine's byte order.
OdUInt64 OdDbMemoryDwgFiler::readUnsigned(int size)
{
    OdUInt8 raw[8];
    m_stream->getBytes(raw, OdUInt32(size));
    OdUInt64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}

// The inverse of readUnsigned, with the same limit on size: 1234 (hex) in two bytes goes out as 34
// 12. Bits above the given size are dropped, so the caller chooses a width that holds the value.
void OdDbMemoryDwgFiler::writeUnsigned(OdUInt64 value, int size)
{
    OdUInt8 raw[8];
    for (int i = 0; i < size; ++i) {
        raw[i] = OdUInt8(value & 0xFF);
        value >>= 8;
    }
    m_stream->putBytes(raw, OdUInt32(size));
}

bool OdDbMemoryDwgFiler::rdBool()
{
    // Any nonzero byte reads as true, although wrBool writes only 0 or 1.
    return readUnsigned(1) != 0;
}

OdInt8 OdDbMemoryDwgFiler::rdInt8()
{
    return OdInt8(readUnsigned(1));
}

OdUInt8 OdDbMemoryDwgFiler::rdUInt8()
{
    return OdUInt8(readUnsigned(1));
}

OdInt16 OdDbMemoryDwgFiler::rdInt16()
{
    // Narrowing to the value's own width restores the sign: the bytes FE FF read as 65534, which
    // becomes -2.
    return OdInt16(OdUInt16(readUnsigned(2)));
}

OdInt32 OdDbMemoryDwgFiler::rdInt32()
{
    return OdInt32(OdUInt32(readUnsigned(4)));
}

OdInt64 OdDbMemoryDwgFiler::rdInt64()
{
    return OdInt64(readUnsigned(8));
}

double OdDbMemoryDwgFiler::rdDouble()
{
    const OdUInt64 bits = readUnsigned(8);
    double value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

OdString OdDbMemoryDwgFiler::rdString()
{
    const OdInt32 count = rdInt32();
    if (count < 0)
        throw OdError(eInvalidInput);
    // A damaged count must not make us allocate what the stream cannot hold.
    const OdUInt64 position = m_stream->tell();
    const OdUInt64 length = m_stream->length();
    // The position is compared first because the unsigned subtraction would wrap if it lay past
    // the end. With position 4 and length 10, six bytes remain: a count of 3 passes, a count of 4
    // needs eight and throws.
    if (position > length || OdUInt64(count) * 2 > length - position)
        throw OdError(eUnexpectedEndOfFile);
    QByteArray raw(qsizetype(count) * 2, '\0');
    if (count > 0)
        m_stream->getBytes(raw.data(), OdUInt32(raw.size()));
    QString text(count, Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    // Each unit is joined from its low and high byte. The casts to OdUInt8 matter where char is
    // signed: a low byte E9 would otherwise extend its sign over the high byte.
    for (OdInt32 i = 0; i < count; ++i)
        units[i] = char16_t(OdUInt8(raw[2 * i]) | (OdUInt8(raw[2 * i + 1]) << 8));
    return OdString(std::move(text));
}

void OdDbMemoryDwgFiler::rdBytes(void* buffer, OdUInt32 count)
{
    if (count > 0)
        m_stream->getBytes(buffer, count);
}

OdGePoint2d OdDbMemoryDwgFiler::rdPoint2d()
{
    // Separate statements fix the order in which the coordinates leave the stream, matching
    // wrPoint2d.
    const double x = rdDouble();
    const double y = rdDouble();
    return {x, y};
}

OdGePoint3d OdDbMemoryDwgFiler::rdPoint3d()
{
    const double x = rdDouble();
    const double y = rdDouble();
    const double z = rdDouble();
    return {x, y, z};
}

OdGeVector2d OdDbMemoryDwgFiler::rdVector2d()
{
    const double x = rdDouble();
    const double y = rdDouble();
    return {x, y};
}

OdGeVector3d OdDbMemoryDwgFiler::rdVector3d()
{
    const double x = rdDouble();
    const double y = rdDouble();
    const double z = rdDouble();
    return {x, y, z};
}

const void* OdDbMemoryDwgFiler::rdAddress()
{
    // Eight bytes are read whatever the pointer size, so the layout is the same in 32-bit and
    // 64-bit builds.
    return reinterpret_cast<const void*>(uintptr_t(readUnsigned(8)));
}

OdDbHandle OdDbMemoryDwgFiler::rdHandle()
{
    return OdDbHandle(readUnsigned(8));
}

OdDbDate OdDbMemoryDwgFiler::rdDate()
{
    // The day has to be read before the milliseconds. As two arguments of one call, the reads
    // could run in either order and swap the values.
    const OdInt32 day = rdInt32();
    const OdInt32 msecs = rdInt32();
    return OdDbDate(day, msecs);
}

// All four kinds of reference are read here. The kind is not in the stream, so a mismatch with the
// writer's kind goes unnoticed.
OdDbObjectId OdDbMemoryDwgFiler::readId()
{
    return OdDbObjectId::fromOldId(readUnsigned(8));
}

OdDbObjectId OdDbMemoryDwgFiler::rdSoftOwnershipId()
{
    return readId();
}

OdDbObjectId OdDbMemoryDwgFiler::rdHardOwnershipId()
{
    return readId();
}

OdDbObjectId OdDbMemoryDwgFiler::rdSoftPointerId()
{
    return readId();
}

OdDbObjectId OdDbMemoryDwgFiler::rdHardPointerId()
{
    return readId();
}

void OdDbMemoryDwgFiler::wrBool(bool value)
{
    writeUnsigned(value ? 1 : 0, 1);
}

void OdDbMemoryDwgFiler::wrInt8(OdInt8 value)
{
    writeUnsigned(OdUInt8(value), 1);
}

void OdDbMemoryDwgFiler::wrUInt8(OdUInt8 value)
{
    writeUnsigned(value, 1);
}

void OdDbMemoryDwgFiler::wrInt16(OdInt16 value)
{
    // The cast to the unsigned type of the same width keeps the bits: -2 becomes 65534 and is
    // stored as FE FF.
    writeUnsigned(OdUInt16(value), 2);
}

void OdDbMemoryDwgFiler::wrInt32(OdInt32 value)
{
    writeUnsigned(OdUInt32(value), 4);
}

void OdDbMemoryDwgFiler::wrInt64(OdInt64 value)
{
    writeUnsigned(OdUInt64(value), 8);
}

void OdDbMemoryDwgFiler::wrDouble(double value)
{
    OdUInt64 bits;
    // Takes the bits as they are, the counterpart of the copy in rdDouble.
    std::memcpy(&bits, &value, sizeof bits);
    writeUnsigned(bits, 8);
}

void OdDbMemoryDwgFiler::wrString(const OdString& value)
{
    const QString& text = value.qString();
    // The count is in UTF-16 units, not bytes or characters: "Ab" writes 2 and then the four bytes
    // 41 00 62 00, and a character outside the basic plane counts as two.
    wrInt32(OdInt32(text.size()));
    QByteArray raw(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        raw[2 * i] = char(unit & 0xFF);
        raw[2 * i + 1] = char(unit >> 8);
    }
    // An empty string consists of its count alone, which rdString accepts without reading further.
    if (!raw.isEmpty())
        m_stream->putBytes(raw.constData(), OdUInt32(raw.size()));
}

void OdDbMemoryDwgFiler::wrBytes(const void* buffer, OdUInt32 count)
{
    // No length is stored with the bytes, so the reader must know the count from elsewhere, for
    // instance from an integer written before them.
    if (count > 0)
        m_stream->putBytes(buffer, count);
}

void OdDbMemoryDwgFiler::wrPoint2d(const OdGePoint2d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
}

void OdDbMemoryDwgFiler::wrPoint3d(const OdGePoint3d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
    wrDouble(value.z);
}

void OdDbMemoryDwgFiler::wrVector2d(const OdGeVector2d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
}

void OdDbMemoryDwgFiler::wrVector3d(const OdGeVector3d& value)
{
    wrDouble(value.x);
    wrDouble(value.y);
    wrDouble(value.z);
}

void OdDbMemoryDwgFiler::wrAddress(const void* address)
{
    // Widened to 64 bits so that rdAddress finds eight bytes on every platform.
    writeUnsigned(OdUInt64(reinterpret_cast<uintptr_t>(address)), 8);
}

void OdDbMemoryDwgFiler::wrHandle(const OdDbHandle& value)
{
    writeUnsigned(value.value(), 8);
}

void OdDbMemoryDwgFiler::wrDate(const OdDbDate& value)
{
    // Day first, then milliseconds, the order rdDate expects.
    wrInt32(value.julianDay());
    wrInt32(value.msecsPastMidnight());
}

// The shared form of the four wr...Id methods; it writes the id's value in this process, not the
// object's handle.
void OdDbMemoryDwgFiler::writeId(const OdDbObjectId& id)
{
    writeUnsigned(id.asOldId(), 8);
}

void OdDbMemoryDwgFiler::wrSoftOwnershipId(const OdDbObjectId& id)
{
    writeId(id);
}

void OdDbMemoryDwgFiler::wrHardOwnershipId(const OdDbObjectId& id)
{
    writeId(id);
}

void OdDbMemoryDwgFiler::wrSoftPointerId(const OdDbObjectId& id)
{
    writeId(id);
}

void OdDbMemoryDwgFiler::wrHardPointerId(const OdDbObjectId& id)
{
    writeId(id);
}

namespace {

// The classes are registered when the program starts as well, so that a filer
// can be made by class name before anything has used one.
[[maybe_unused]] const bool g_filerClassesRegistered = OdDbMemoryDwgFiler::desc() != nullptr;

} // namespace
