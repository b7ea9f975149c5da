#pragma once

// Writes group-code/value pairs of an ASCII DXF file: code lines right-aligned
// to three columns, values formatted by kind, text in the file's encoding.
// Nothing here checks that a group's value suits its code: the writer writes
// what the group holds, so that whatever was read comes out again.
//
// Told so, it writes binary DXF instead: the sentinel, then each value stored
// by the kind of its code (OdDxfBinary::Stored), converted where a group
// holds another kind. Binary DXF has no comments: 999 groups are left out.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class QIODevice;

class OdDxfTokenWriter
{
public:
    enum class LineEnding { Lf, CrLf };
    // Binary forms: group codes of one byte (255 and two bytes for larger
    // codes), as Release 12 and older files have them, or of two bytes.
    enum class Format { Ascii, BinaryRelease12, Binary };

    // Keeps the text in memory; takeData() hands it over.
    OdDxfTokenWriter();
    // Writes to an open device in large pieces. The device must outlive the
    // writer, which flushes when it is destroyed.
    explicit OdDxfTokenWriter(QIODevice* device);
    ~OdDxfTokenWriter();
    OdDxfTokenWriter(const OdDxfTokenWriter&) = delete;
    OdDxfTokenWriter& operator=(const OdDxfTokenWriter&) = delete;

    // UTF-8 unless told otherwise.
    void setTextCodec(const OdDxfTextCodec& codec) { m_codec = codec; }
    // Shorthand for the codec of a file with that $ACADVER and $DWGCODEPAGE.
    void setTextEncoding(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage);
    const OdDxfTextCodec& textCodec() const { return m_codec; }

    // When set, strings are taken to hold their \U+XXXX escapes already, as a
    // reader told to keep raw strings leaves them; only characters the code
    // page lacks are escaped.
    void setKeepRawStrings(bool keep) { m_keepRaw = keep; }

    // LF unless told otherwise.
    void setLineEnding(LineEnding ending);

    // ASCII unless told otherwise, before anything is written: a binary
    // format writes its sentinel at once (std::logic_error when something
    // was written already).
    void setFormat(Format format);
    Format format() const { return m_format; }
    bool isBinary() const { return m_format != Format::Ascii; }

    // Significant digits of reals, 1..16 (values outside are clamped). At 16,
    // the default, a real is written as the shortest text that reads back as
    // the same double, which may take 17 digits.
    void setPrecision(int digits);
    int precision() const { return m_precision; }

    void write(const OdDxfGroup& group);
    void writeString(int code, QStringView text);
    void writeBool(int code, bool value);
    void writeInt(int code, int64_t value);
    void writeDouble(int code, double value);
    void writeHandle(int code, uint64_t handle);
    void writeBinary(int code, QByteArrayView bytes);
    void writePoint(int code, double x, double y, double z);
    void writePoint2d(int code, double x, double y);
    // A value line of bytes that are already in the file's encoding.
    void writeRaw(int code, std::string_view bytes);

    // Hands what is buffered to the device. False once the device has
    // refused anything; the writer then drops further output.
    bool flush();
    bool hasError() const { return m_failed; }
    QString errorString() const { return m_error; }
    // Bytes written so far, buffered ones included.
    int64_t bytesWritten() const { return m_flushed + int64_t(m_used); }
    // Room for that many bytes in all before the buffer grows: a caller that
    // hands on what is pending at a size of its own sets that size once.
    void reserve(qsizetype bytes);
    // For a writer without device: the text written so far; the buffer empties.
    QByteArray takeData();
    // For a writer without device: the text written since the last
    // dropPending(), to be handed on by the caller; the buffer keeps its
    // capacity, so writing on allocates nothing.
    QByteArrayView pendingData() const { return QByteArrayView(m_buffer.constData(), m_used); }
    void dropPending();
    // For a writer without device: hands the text written since the last
    // dropPending() over in bytes, and goes on writing in the memory bytes
    // held (its content dropped), so that text passes on without a copy.
    void swapPending(QByteArray& bytes);

    // The text of a real as the writer writes it, into buffer (at least 32
    // bytes); returns its length. Always holds a '.' or an exponent, as
    // "1.0", "-0.0", "1e-300".
    static std::size_t formatDouble(double value, int precision, char* buffer);

private:
    // Room for bytes more at the end of what is buffered; the caller moves
    // m_used on by what it wrote.
    char* room(qsizetype bytes)
    {
        if (m_buffer.size() - m_used < bytes)
            grow(bytes);
        return m_buffer.data() + m_used;
    }
    void grow(qsizetype bytes);
    void putBytes(const char* bytes, qsizetype count)
    {
        std::memcpy(room(count), bytes, std::size_t(count));
        m_used += count;
    }
    void putBytes(QByteArrayView bytes) { putBytes(bytes.data(), bytes.size()); }
    void putByte(char byte)
    {
        *room(1) = byte;
        ++m_used;
    }
    // The code line, or the end of a value line followed by the next code
    // line, written into the room at to; returns the end.
    char* putCodeAt(int code, char* to) const;
    char* putEolAt(char* to) const
    {
        to[0] = m_eol[0];
        if (m_eolSize == 2)
            to[1] = m_eol[1];
        return to + m_eolSize;
    }
    void putCode(int code);
    void putEol() { m_used = putEolAt(room(2)) - m_buffer.data(); }
    void putText(QStringView text);
    void putDouble(double value);
    // The hexadecimal digits of value, at the end of buffer (16 bytes);
    // returns their count.
    static std::size_t formatHex(uint64_t value, char* buffer);
    void maybeFlush();

    // Binary DXF (OdDxfTokenWriterBinary.cpp). A value as a group holds it;
    // it is converted to what the code stores.
    struct BinaryValue
    {
        enum class Kind { Integer, Real, Text, Bytes } kind;
        int64_t integer = 0;
        double real = 0.0;
        QByteArrayView bytes;  // text already in the file's encoding, or a chunk
    };
    void putBinaryCode(int code);
    void putBinary(int code, const BinaryValue& value);
    void putBinaryText(int code, QStringView text);

    QIODevice* m_device = nullptr;
    // Bytes before m_used are written; the rest is room. The buffer grows
    // rarely and is handed on in large pieces.
    QByteArray m_buffer;
    qsizetype m_used = 0;
    // Text that needs the codec is encoded here first.
    QByteArray m_encoded;
    int64_t m_flushed = 0;
    bool m_failed = false;
    QString m_error;

    OdDxfTextCodec m_codec;
    bool m_keepRaw = false;
    int m_precision = 16;
    Format m_format = Format::Ascii;
    const char* m_eol = "\n";
    std::size_t m_eolSize = 1;
};
