/*
 * Formats DXF group codes and values into one byte buffer and passes it to a device or to the
 * caller. For ASCII, a group asks room() for the most its text can take, is laid out through a
 * plain pointer, and then m_used moves to the end reached. For binary formats the value goes to
 * putBinary or putBinaryText instead. With a device, maybeFlush() sends the buffer on once it is
 * large; without one, the text waits until takeData(), dropPending() or swapPending() moves it
 * out. The format has to be chosen before the first write.
 */
#include "drawing/OdDxfTokenWriter.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// A writer to a device flushes once this many bytes (1 MiB) are pending, checked after a group and
// not in the middle of it.
constexpr qsizetype kFlushAt = 1 << 20;
// The most a code line and a real's value line take, line ends included.
constexpr qsizetype kLongestCode = 16;
constexpr qsizetype kLongestReal = 32 + 2;
const char kHexDigits[] = "0123456789ABCDEF";

} // namespace

OdDxfTokenWriter::OdDxfTokenWriter()
{
    m_buffer.resize(64 * 1024);
}

OdDxfTokenWriter::OdDxfTokenWriter(QIODevice* device) : m_device(device)
{
    // The extra 64 KiB above the flush mark lets the group that crosses the mark fit without a
    // call to grow().
    m_buffer.resize(kFlushAt + 64 * 1024);
}

OdDxfTokenWriter::~OdDxfTokenWriter()
{
    // The result of this last flush is dropped here, so a caller who needs to know of a failure
    // calls flush() and looks at it before the writer goes.
    if (m_device)
        flush();
}

void OdDxfTokenWriter::reserve(qsizetype bytes)
{
    // Only ever enlarges: the size of m_buffer is the room available, and m_used alone says how
    // much of it is text.
    if (m_buffer.size() < bytes)
        m_buffer.resize(bytes);
}

// Called by room() when the free part is too small. Either way out may move or empty the buffer,
// so a pointer from an earlier room() call is no longer valid afterwards.
void OdDxfTokenWriter::grow(qsizetype bytes)
{
    // A writer to a device hands on what it has rather than growing.
    if (m_device && m_used > 0) {
        // This leaves m_used at 0 even when the device refuses the data, so the whole buffer is
        // free again.
        flush();
        if (m_buffer.size() - m_used >= bytes)
            return;
    }
    // After takeData() the buffer has size 0, and doubling 0 would never end, hence the floor of
    // 4096. With 65536 bytes of which 65000 are used, a request for 2000 doubles the size once, to
    // 131072.
    qsizetype size = std::max<qsizetype>(m_buffer.size(), 4096);
    while (size - m_used < bytes)
        size *= 2;
    m_buffer.resize(size);
}

void OdDxfTokenWriter::setTextEncoding(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage)
{
    m_codec = OdDxfTextCodec::forFile(dxfVersionName, dwgCodePage);
}

void OdDxfTokenWriter::setLineEnding(LineEnding ending)
{
    // Both are string literals, so keeping the bare pointer is fine. The size is 1 or 2, which
    // putEolAt() and the two bytes reserved for a line end depend on.
    m_eol = ending == LineEnding::CrLf ? "\r\n" : "\n";
    m_eolSize = std::strlen(m_eol);
}

void OdDxfTokenWriter::setPrecision(int digits)
{
    m_precision = std::clamp(digits, 1, 16);
}

// Takes one of four ways: rounded output for a lower precision or a non-finite value, integer
// output for whole numbers, the library's fixed notation for the middle range, and digits laid out
// by hand for the rest.
std::size_t OdDxfTokenWriter::formatDouble(double value, int precision, char* buffer)
{
    char* const end = buffer + 32;
    // "inf" and "nan" go this way at any precision, and the 'n' in them keeps the search below
    // from adding ".0".
    if (precision < 16 || !std::isfinite(value)) {
        const std::to_chars_result result = std::to_chars(buffer, end, value, std::chars_format::general, precision);
        std::size_t length = std::size_t(result.ptr - buffer);
        // Integral values keep a decimal point, so the text still reads as a real.
        if (std::find_if(buffer, result.ptr, [](char c) { return c == '.' || c == 'e' || c == 'n'; }) == result.ptr) {
            // With precision 6, 250 comes out of the library as "250" and leaves as "250.0", while
            // 1e+20 has its 'e' and stays as it is.
            buffer[length++] = '.';
            buffer[length++] = '0';
        }
        return length;
    }

    // The shortest digits that read back exactly, laid out in fixed notation
    // unless the exponent is far from zero (as 100000.0, 0.0001, 1e-05, 1e+16).
    // Well inside those bounds the library lays them out itself.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        // Whole numbers (zero above all) are exact as integers.
        char* out = buffer;
        // The sign is taken from the bit and not from a comparison, because -0.0 < 0 is false and
        // the text has to be "-0.0".
        if (std::signbit(value))
            *out++ = '-';
        out = std::to_chars(out, end, int64_t(magnitude)).ptr;
        *out++ = '.';
        *out++ = '0';
        return std::size_t(out - buffer);
    }
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        // Not whole, and every whole number this small is a double of its
        // own: the shortest text has a fraction, so a '.'.
        return std::size_t(std::to_chars(buffer, end, value, std::chars_format::fixed).ptr - buffer);
    }
    // What gets here is below 1e-4 or at least 1e15. Scientific form gives the shortest digits and
    // the exponent separately, so the choice of notation can be made on the exponent.
    char digits[32];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::scientific);
    const char* p = digits;
    char* out = buffer;
    if (*p == '-')
        *out++ = *p++;
    char mantissa[24];
    int count = 0;
    // Collects the digits without the point: "1.25e+15" gives "125". A double needs at most 17 of
    // them, so the array has room to spare.
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            mantissa[count++] = *p;
    }
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a '+' is stepped over together with the
    // 'e'.
    std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    // 1e-05 and 1e+16 are copied as they stand; 1e+15 goes on to be written out in full.
    if (exponent < -4 || exponent >= 16) {
        const std::size_t length = std::size_t(result.ptr - digits);
        std::memcpy(buffer, digits, length);
        return length;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, mantissa, std::size_t(count));
        out += count;
    } else {
        // Digits up to the units place, with zeros once the mantissa runs out: 1e+15 has one digit
        // and exponent 15, so fifteen zeros follow the 1.
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? mantissa[i] : '0';
        *out++ = '.';
        // Digits left over form the fraction: 1234567890123456.5 has 17 digits and exponent 15, so
        // one remains after the point.
        if (count > exponent + 1) {
            std::memcpy(out, mantissa + exponent + 1, std::size_t(count - exponent - 1));
            out += count - exponent - 1;
        } else {
            *out++ = '0';
        }
    }
    return std::size_t(out - buffer);
}

// Writes without checking for space: the caller has reserved kLongestCode bytes. The longest int,
// "-2147483648", takes 11 characters and at most two more for the line end.
char* OdDxfTokenWriter::putCodeAt(int code, char* to) const
{
    if (code >= 0 && code < 1000) {
        // Right-aligned to three columns.
        to[0] = code >= 100 ? char('0' + code / 100) : ' ';
        // The test is on the whole code, so the inner zero of 105 is kept while 7 becomes two
        // spaces and a 7.
        to[1] = code >= 10 ? char('0' + code / 10 % 10) : ' ';
        to[2] = char('0' + code % 10);
        to += 3;
    } else {
        char text[16];
        const std::to_chars_result result = std::to_chars(text, text + sizeof(text), code);
        const std::size_t length = std::size_t(result.ptr - text);
        // Only a negative code can be shorter than three here: -1 gets one space in front, 1071
        // gets none.
        for (std::size_t pad = length; pad < 3; ++pad)
            *to++ = ' ';
        std::memcpy(to, text, length);
        to += length;
    }
    return putEolAt(to);
}

void OdDxfTokenWriter::putCode(int code)
{
    m_used = putCodeAt(code, room(kLongestCode)) - m_buffer.data();
}

void OdDxfTokenWriter::putText(QStringView text)
{
    // Most values are plain ASCII: copied as they are, else encoded.
    const qsizetype n = text.size();
    char* to = room(n + 2);
    const char16_t* from = text.utf16();
    unsigned special = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = from[i];
        // Collected without a branch over the whole text. A backslash counts as special because it
        // can begin an escape, so the codec has to decide about it.
        special |= unsigned(c >= 0x80) | unsigned(c < 0x20 && c != u'\t') | unsigned(c == u'\\');
        to[i] = char(c);
    }
    // In the plain case the bytes are already in place and only m_used moves. Otherwise m_used has
    // not moved, so the encoded text overwrites the narrowed copy.
    if (!special) {
        m_used += n;
    } else {
        m_encoded.resize(0);  // keeps the capacity
        if (m_keepRaw)
            m_codec.encodeRaw(text, m_encoded);
        else
            m_codec.encode(text, m_encoded);
        putBytes(m_encoded);
    }
    putEol();
}

void OdDxfTokenWriter::putDouble(double value)
{
    char* to = room(kLongestReal);
    to += formatDouble(value, m_precision, to);
    m_used = putEolAt(to) - m_buffer.data();
}

// Fills the buffer from its end, as the lowest digit comes first: 0x1A3 puts '3', 'A' and '1' at
// positions 15, 14 and 13 and returns 3. The do-while makes zero come out as "0".
std::size_t OdDxfTokenWriter::formatHex(uint64_t value, char* buffer)
{
    char* p = buffer + 16;
    do {
        *--p = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::size_t(buffer + 16 - p);
}

// Picks the writer by the kind the group holds, not by its code. A group without a value still
// gets an empty value line in ASCII, so that lines stay in pairs.
void OdDxfTokenWriter::write(const OdDxfGroup& group)
{
    const int code = group.code();
    switch (group.kind()) {
    case OdDxfGroup::Kind::None:
        writeRaw(code, std::string_view());
        break;
    case OdDxfGroup::Kind::String:
        writeString(code, group.toString());
        break;
    case OdDxfGroup::Kind::Bool:
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
    case OdDxfGroup::Kind::Int32:
    case OdDxfGroup::Kind::Int64:
        writeInt(code, group.toInt());
        break;
    case OdDxfGroup::Kind::Double:
        writeDouble(code, group.toDouble());
        break;
    case OdDxfGroup::Kind::Handle:
        writeHandle(code, group.toHandle());
        break;
    case OdDxfGroup::Kind::Binary:
        writeBinary(code, group.toBinary());
        break;
    case OdDxfGroup::Kind::Point:
        if (group.hasZ())
            writePoint(code, group.x(), group.y(), group.z());
        else
            writePoint2d(code, group.x(), group.y());
        break;
    }
}

void OdDxfTokenWriter::writeString(int code, QStringView text)
{
    if (isBinary()) {
        putBinaryText(code, text);
        return;
    }
    putCode(code);
    putText(text);
    maybeFlush();
}

void OdDxfTokenWriter::writeBool(int code, bool value)
{
    writeInt(code, value ? 1 : 0);
}

void OdDxfTokenWriter::writeInt(int code, int64_t value)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Integer, value, 0.0, QByteArrayView()});
        maybeFlush();
        return;
    }
    // 24 bytes cover the longest int64_t, 20 characters with its sign, and the line end.
    char* to = putCodeAt(code, room(kLongestCode + 24));
    to = std::to_chars(to, to + 24, value).ptr;
    m_used = putEolAt(to) - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::writeDouble(int code, double value)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Real, 0, value, QByteArrayView()});
        maybeFlush();
        return;
    }
    char* to = putCodeAt(code, room(kLongestCode + kLongestReal));
    to += formatDouble(value, m_precision, to);
    m_used = putEolAt(to) - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::writeHandle(int code, uint64_t handle)
{
    char text[16];
    const std::size_t length = formatHex(handle, text);
    // formatHex() leaves the digits at the end of the array, so they start length bytes before it.
    const char* digits = text + sizeof(text) - length;
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Text, 0, 0.0, QByteArrayView(digits, qsizetype(length))});
    } else {
        char* to = putCodeAt(code, room(kLongestCode + 16 + 2));
        std::memcpy(to, digits, length);
        m_used = putEolAt(to + length) - m_buffer.data();
    }
    maybeFlush();
}

void OdDxfTokenWriter::writeBinary(int code, QByteArrayView bytes)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Bytes, 0, 0.0, bytes});
        maybeFlush();
        return;
    }
    char* to = putCodeAt(code, room(kLongestCode + 2 * bytes.size() + 2));
    for (const char b : bytes) {
        // A plain char may be signed, and a byte such as 0xF0 would then give a negative index
        // into the digit table.
        const unsigned char c = static_cast<unsigned char>(b);
        *to++ = kHexDigits[c >> 4];
        *to++ = kHexDigits[c & 0xF];
    }
    m_used = putEolAt(to) - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::writePoint(int code, double x, double y, double z)
{
    if (isBinary()) {
        // One group per coordinate, since the stored form is looked up for each code by itself. A
        // point at code 10 becomes groups 10, 20 and 30.
        writeDouble(code, x);
        writeDouble(code + 10, y);
        writeDouble(code + 20, z);
        return;
    }
    // Room for all three groups is asked for at once, because a second room() call could move the
    // buffer away from under the pointer.
    char* to = room(3 * (kLongestCode + kLongestReal));
    to = putCodeAt(code, to);
    to = putEolAt(to + formatDouble(x, m_precision, to));
    to = putCodeAt(code + 10, to);
    to = putEolAt(to + formatDouble(y, m_precision, to));
    to = putCodeAt(code + 20, to);
    to = putEolAt(to + formatDouble(z, m_precision, to));
    m_used = to - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::writePoint2d(int code, double x, double y)
{
    if (isBinary()) {
        writeDouble(code, x);
        writeDouble(code + 10, y);
        return;
    }
    char* to = room(2 * (kLongestCode + kLongestReal));
    to = putCodeAt(code, to);
    to = putEolAt(to + formatDouble(x, m_precision, to));
    to = putCodeAt(code + 10, to);
    to = putEolAt(to + formatDouble(y, m_precision, to));
    m_used = to - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::writeRaw(int code, std::string_view bytes)
{
    if (isBinary()) {
        putBinary(code, BinaryValue{BinaryValue::Kind::Text, 0, 0.0,
                                    QByteArrayView(bytes.data(), qsizetype(bytes.size()))});
        maybeFlush();
        return;
    }
    char* to = putCodeAt(code, room(kLongestCode + qsizetype(bytes.size()) + 2));
    if (!bytes.empty()) // an empty view may hold no address at all
        std::memcpy(to, bytes.data(), bytes.size());
    m_used = putEolAt(to + bytes.size()) - m_buffer.data();
    maybeFlush();
}

void OdDxfTokenWriter::maybeFlush()
{
    if (m_device && m_used >= kFlushAt)
        flush();
}

// Without a device this changes nothing and the text stays pending. After the first failure
// pending bytes are discarded without another attempt, and they are not counted in m_flushed.
bool OdDxfTokenWriter::flush()
{
    if (!m_device || m_used == 0)
        return !m_failed;
    if (!m_failed) {
        const qint64 written = m_device->write(m_buffer.constData(), m_used);
        // A short write counts as a failure just like an error result; nothing is tried again.
        if (written != m_used) {
            m_failed = true;
            m_error = m_device->errorString();
        }
    }
    if (!m_failed)
        m_flushed += int64_t(m_used);
    m_used = 0;
    return !m_failed;
}

void OdDxfTokenWriter::dropPending()
{
    // The dropped bytes move into m_flushed, so bytesWritten() keeps its total.
    m_flushed += int64_t(m_used);
    m_used = 0;
}

void OdDxfTokenWriter::swapPending(QByteArray& bytes)
{
    m_flushed += int64_t(m_used);
    // Cut to the text before the swap, or the caller would receive the unused room as well.
    m_buffer.resize(m_used);
    m_buffer.swap(bytes);
    m_used = 0;
    // The room to write in is all the memory the new buffer has.
    m_buffer.resize(std::max<qsizetype>(m_buffer.capacity(), 64 * 1024));
}

QByteArray OdDxfTokenWriter::takeData()
{
    m_flushed += int64_t(m_used);
    m_buffer.resize(m_used);
    m_used = 0;
    // Leaves a buffer of size 0; the next write makes grow() allocate a new one.
    return std::exchange(m_buffer, QByteArray());
}
