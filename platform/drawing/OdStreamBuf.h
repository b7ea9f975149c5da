#pragma once

// Byte streams of the drawing library: the abstract OdStreamBuf, a stream over
// a caller's buffer (OdFlatMemStream) and a growing stream in memory
// (OdMemoryStream). File streams are in OdFileBuf.h.
//
// Reading past the end raises OdError(eUnexpectedEndOfFile); positions and
// lengths are 64-bit byte counts.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <QByteArray>

namespace OdDb {
enum FilerSeekType {
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2
};
} // namespace OdDb

class OdStreamBuf : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdStreamBuf> cast(const OdRxObject* object);

    // The file behind the stream; empty for a stream in memory.
    virtual OdString fileName();
    virtual OdUInt64 tell() = 0;
    // Moves to offset from the given origin and returns the new position. A
    // position before the start raises eInvalidInput; memory streams also refuse
    // one beyond the end.
    virtual OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) = 0;
    virtual OdUInt64 length() = 0;
    virtual bool isEof();
    // Reading past the end raises eUnexpectedEndOfFile; nothing is read then.
    virtual OdUInt8 getByte();
    virtual void getBytes(void* buffer, OdUInt32 count) = 0;
    virtual void putByte(OdUInt8 value);
    virtual void putBytes(const void* buffer, OdUInt32 count) = 0;
    // Writes the bytes from start (inclusive) to end (exclusive) of this stream
    // at the destination's position; this stream is left positioned at end.
    virtual void copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end);
    // Cuts the stream at the current position.
    virtual void truncate();
    // Empties the stream's buffers into the device, where there is one.
    virtual void flush();

    // The bytes from the current position to the end as one block of memory
    // that stays valid and unchanged while the stream lives and is neither
    // written nor closed (a mapped file, a buffer in memory); null, with size
    // 0, where the stream cannot give one. The position does not move: a
    // reader of the block moves it with seek() as it goes.
    virtual const char* mapRemaining(OdUInt64& size);

    // From the current position to the end.
    void copyDataTo(OdStreamBuf* destination);
};
typedef OdSmartPtr<OdStreamBuf> OdStreamBufPtr;

// A stream over a buffer the caller owns and keeps alive. It reads and writes
// within the buffer's size and never grows.
class OdFlatMemStream : public OdStreamBuf
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdFlatMemStream> cast(const OdRxObject* object);
    static OdSmartPtr<OdFlatMemStream> createNew(void* buffer, OdUInt64 size, OdUInt64 position = 0);

    OdFlatMemStream() = default;
    void init(void* buffer, OdUInt64 size, OdUInt64 position = 0);
    const void* data() const { return m_buffer; }

    OdUInt64 tell() override { return m_position; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 length() override { return m_size; }
    const char* mapRemaining(OdUInt64& size) override;
    bool isEof() override { return m_position >= m_size; }
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;

private:
    OdUInt8* m_buffer = nullptr;
    OdUInt64 m_size = 0;
    OdUInt64 m_position = 0;
};
typedef OdSmartPtr<OdFlatMemStream> OdFlatMemStreamPtr;

// A stream in memory that grows as it is written.
class OdMemoryStream : public OdStreamBuf
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdMemoryStream> cast(const OdRxObject* object);
    static OdSmartPtr<OdMemoryStream> createNew(const QByteArray& initialContent = QByteArray());

    OdMemoryStream() = default;
    const QByteArray& bytes() const { return m_bytes; }

    OdUInt64 tell() override { return m_position; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 length() override { return OdUInt64(m_bytes.size()); }
    bool isEof() override { return m_position >= OdUInt64(m_bytes.size()); }
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;

private:
    QByteArray m_bytes;
    OdUInt64 m_position = 0;
};
typedef OdSmartPtr<OdMemoryStream> OdMemoryStreamPtr;
