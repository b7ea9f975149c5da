/*
 * Implements the shared behaviour of byte streams and the two streams in memory, one over a
 * caller's fixed buffer and one over a growing QByteArray. The base class builds single-byte
 * access, the end test and copying on the virtual operations, so a derived stream need only supply
 * the block transfers and positioning. Both memory streams keep their position between 0 and the
 * length; seek, init and truncate maintain this, and the remaining-byte checks rely on it.
 */
#include "drawing/OdStreamBuf.h"

#include "drawing/OdError.h"
#include "drawing/OdRxInternal.h"

#include <algorithm>
#include <cstring>

ODRX_DEFINE_CORE_MEMBERS(OdStreamBuf)
ODRX_DEFINE_CORE_MEMBERS(OdFlatMemStream)
ODRX_DEFINE_CORE_MEMBERS(OdMemoryStream)

namespace {

// The position that seek() asks for, before the stream checks it.
OdInt64 target(OdInt64 offset, OdDb::FilerSeekType from, OdUInt64 position, OdUInt64 length)
{
    switch (from) {
    case OdDb::kSeekFromCurrent: return OdInt64(position) + offset;
    case OdDb::kSeekFromEnd: return OdInt64(length) + offset;
    case OdDb::kSeekFromStart:
    default: return offset;
    }
}

// The length itself is allowed, as the place just after the last byte. With position 10 and length
// 100, -20 from the current position gives -10 and is refused, while 0 from the end gives 100.
OdUInt64 checkedTarget(OdInt64 offset, OdDb::FilerSeekType from, OdUInt64 position, OdUInt64 length)
{
    const OdInt64 to = target(offset, from, position, length);
    if (to < 0 || OdUInt64(to) > length)
        throw OdError(eInvalidInput);
    return OdUInt64(to);
}

} // namespace

// ---- OdStreamBuf ---------------------------------------------------------------

OdString OdStreamBuf::fileName()
{
    return OdString();
}

bool OdStreamBuf::isEof()
{
    return tell() >= length();
}

OdUInt8 OdStreamBuf::getByte()
{
    OdUInt8 value = 0;
    getBytes(&value, 1);
    return value;
}

void OdStreamBuf::putByte(OdUInt8 value)
{
    putBytes(&value, 1);
}

void OdStreamBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end)
{
    if (!destination)
        throw OdError(eNullObjectPointer);
    // Both checks come before the seek, so a refused call leaves this stream where it was.
    if (end < start || end > length())
        throw OdError(eInvalidInput);
    seek(OdInt64(start), OdDb::kSeekFromStart);
    char buffer[64 * 1024];
    OdUInt64 left = end - start;
    while (left > 0) {
        // Copies at most 65536 bytes at a time: 150000 bytes go as 65536, 65536 and 18928. An
        // error midway leaves the earlier chunks written.
        const OdUInt32 chunk = OdUInt32(std::min<OdUInt64>(left, sizeof buffer));
        getBytes(buffer, chunk);
        destination->putBytes(buffer, chunk);
        left -= chunk;
    }
}

void OdStreamBuf::copyDataTo(OdStreamBuf* destination)
{
    copyDataTo(destination, tell(), length());
}

void OdStreamBuf::truncate()
{
    // A stream that can be cut must override this.
    throw OdError(eNotApplicable);
}

void OdStreamBuf::flush() {}

const char* OdStreamBuf::mapRemaining(OdUInt64& size)
{
    size = 0;
    return nullptr;
}

const char* OdFlatMemStream::mapRemaining(OdUInt64& size)
{
    // At the end the size is 0 but the pointer is not null, unless the stream has no buffer.
    size = m_position < m_size ? m_size - m_position : 0;
    return m_buffer ? reinterpret_cast<const char*>(m_buffer) + std::min(m_position, m_size) : nullptr;
}

// ---- OdFlatMemStream --------------------------------------------------------------

OdSmartPtr<OdFlatMemStream> OdFlatMemStream::createNew(void* buffer, OdUInt64 size, OdUInt64 position)
{
    OdSmartPtr<OdFlatMemStream> stream = OdRxObjectImpl<OdFlatMemStream>::createObject();
    stream->init(buffer, size, position);
    return stream;
}

void OdFlatMemStream::init(void* buffer, OdUInt64 size, OdUInt64 position)
{
    m_buffer = static_cast<OdUInt8*>(buffer);
    // A null buffer counts as empty whatever size is given, and a position beyond the end moves to
    // the end: size 10 with position 25 starts at 10.
    m_size = buffer ? size : 0;
    m_position = std::min(position, m_size);
}

OdUInt64 OdFlatMemStream::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    m_position = checkedTarget(offset, from, m_position, m_size);
    return m_position;
}

OdUInt8 OdFlatMemStream::getByte()
{
    if (m_position >= m_size)
        throw OdError(eUnexpectedEndOfFile);
    return m_buffer[m_position++];
}

void OdFlatMemStream::getBytes(void* buffer, OdUInt32 count)
{
    // Compares with the bytes left rather than adding to the position; the subtraction cannot wrap
    // because the position never exceeds the size.
    if (count > m_size - m_position)
        throw OdError(eUnexpectedEndOfFile);
    if (count)
        std::memcpy(buffer, m_buffer + m_position, count);
    m_position += count;
}

void OdFlatMemStream::putByte(OdUInt8 value)
{
    if (m_position >= m_size)
        throw OdError(eBufferTooSmall);
    m_buffer[m_position++] = value;
}

void OdFlatMemStream::putBytes(const void* buffer, OdUInt32 count)
{
    if (count > m_size - m_position)
        throw OdError(eBufferTooSmall);
    if (count)
        std::memcpy(m_buffer + m_position, buffer, count);
    m_position += count;
}

void OdFlatMemStream::truncate()
{
    // Only the stream's size shrinks. The caller's buffer is untouched, and init is needed to use
    // its full size again.
    m_size = m_position;
}

// ---- OdMemoryStream -----------------------------------------------------------------

OdSmartPtr<OdMemoryStream> OdMemoryStream::createNew(const QByteArray& initialContent)
{
    OdSmartPtr<OdMemoryStream> stream = OdRxObjectImpl<OdMemoryStream>::createObject();
    // The position stays 0, so the first write replaces the initial content from its start instead
    // of appending.
    stream->m_bytes = initialContent;
    return stream;
}

OdUInt64 OdMemoryStream::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    m_position = checkedTarget(offset, from, m_position, length());
    return m_position;
}

OdUInt8 OdMemoryStream::getByte()
{
    if (m_position >= length())
        throw OdError(eUnexpectedEndOfFile);
    return OdUInt8(m_bytes.at(qsizetype(m_position++)));
}

void OdMemoryStream::getBytes(void* buffer, OdUInt32 count)
{
    if (count > length() - m_position)
        throw OdError(eUnexpectedEndOfFile);
    if (count)
        std::memcpy(buffer, m_bytes.constData() + m_position, count);
    m_position += count;
}

void OdMemoryStream::putByte(OdUInt8 value)
{
    putBytes(&value, 1);
}

void OdMemoryStream::putBytes(const void* buffer, OdUInt32 count)
{
    // Overwrites first and grows only for the excess: 5 bytes written at position 8 of 10 end at
    // 13, so the array grows by 3. No gap can arise, since the position is at most the length.
    const OdUInt64 end = m_position + count;
    if (end > length())
        m_bytes.resize(qsizetype(end));
    // data() detaches the array from copies that share its storage, so the array given to
    // createNew keeps its content.
    if (count)
        std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position = end;
}

void OdMemoryStream::truncate()
{
    m_bytes.truncate(qsizetype(m_position));
}
