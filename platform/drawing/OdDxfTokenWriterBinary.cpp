// The binary DXF side of the token writer: group codes of one or two bytes,
// values stored by the kind of their code (OdDxfBinary::Stored).

#include "drawing/OdDxfTokenWriter.h"

#include "drawing/OdDxfBinary.h"
#include "drawing/OdDxfSniff.h"


#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using OdDxfBinary::Stored;

// The longest chunk a length byte can give; longer ones are split into
// groups of the size ASCII files use.
constexpr qsizetype kLongestChunk = 255;
constexpr qsizetype kChunkSize = 127;

// Returns a view into the caller's bytes, valid only as long as they are. Text made up of blanks
// gives an empty view.
std::string_view trimmed(QByteArrayView bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && (bytes[from] == ' ' || bytes[from] == '\t' || bytes[from] == '\r'))
        ++from;
    while (to > from && (bytes[to - 1] == ' ' || bytes[to - 1] == '\t' || bytes[to - 1] == '\r'))
        --to;
    return std::string_view(bytes.data() + from, std::size_t(to - from));
}

// Leading blanks and one plus sign are removed first, as from_chars takes neither.
int64_t integerOfText(QByteArrayView bytes)
{
    std::string_view s = trimmed(bytes);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t value = 0;
    if (std::from_chars(s.data(), s.data() + s.size(), value).ec == std::errc())
        return value;
    // Reached when the integer parse refuses the text: ".75" is read as a real and rounds to 1,
    // and twenty nines are clamped to 9.2e18, just inside int64_t. Text that is no number leaves
    // 0.
    double real = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), real);
    return std::isfinite(real) ? int64_t(std::llround(std::clamp(real, -9.2e18, 9.2e18))) : 0;
}

// Text that is no number gives 0.0, the value set before the parse.
double realOfText(QByteArrayView bytes)
{
    std::string_view s = trimmed(bytes);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

// Hexadecimal text as bytes; the text's own bytes when it is not hexadecimal.
QByteArray bytesOfText(QByteArrayView text)
{
    const std::string_view s = trimmed(text);
    const QByteArray hex = QByteArray::fromRawData(s.data(), qsizetype(s.size()));
    // Checked beforehand because fromHex() skips characters that are not hexadecimal instead of
    // failing. "0aFF" becomes two bytes; "ABC" has an odd length and stays three characters.
    const bool isHex = s.size() % 2 == 0
        && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return isHex ? QByteArray::fromHex(hex) : text.toByteArray();
}

} // namespace

void OdDxfTokenWriter::setFormat(Format format)
{
    // Setting the same format again must not write a second sentinel. The sentinel itself counts
    // as written, so a binary writer cannot change its format any more.
    if (format == m_format)
        return;
    if (bytesWritten() != 0)
        throw std::logic_error("OdDxfTokenWriter::setFormat after writing");
    m_format = format;
    if (isBinary())
        putBytes(kBinaryDxfSentinel, qsizetype(sizeof(kBinaryDxfSentinel)));
}

void OdDxfTokenWriter::putBinaryCode(int code)
{
    char bytes[2];
    if (m_format == Format::BinaryRelease12) {
        // 255 marks a two-byte code, so it cannot stand for itself: 254 is the single byte FE, 255
        // becomes FF FF 00 and 1071 becomes FF 2F 04.
        if (code >= 0 && code < 255) {
            putByte(char(code));
            return;
        }
        putByte('\xFF');
    }
    OdDxfBinary::toLittleEndian(int16_t(code), bytes);
    putBytes(bytes, 2);
}

void OdDxfTokenWriter::putBinaryText(int code, QStringView text)
{
    m_encoded.resize(0);  // keeps the capacity
    if (m_keepRaw)
        m_codec.encodeRaw(text, m_encoded);
    else
        m_codec.encode(text, m_encoded);
    // The value only views m_encoded, which must stay unchanged until putBinary() returns.
    putBinary(code, BinaryValue{BinaryValue::Kind::Text, 0, 0.0, m_encoded});
    maybeFlush();
}

// The code alone decides the stored form, and the value is converted to it, so a reader that goes
// by the code stays in step. Flushing is left to the callers.
void OdDxfTokenWriter::putBinary(int code, const BinaryValue& value)
{
    using Kind = BinaryValue::Kind;
    if (code == 999)
        return;
    const Stored stored = OdDxfBinary::storedAs(code);
    switch (stored) {
    case Stored::Text: {
        putBinaryCode(code);
        char text[32];
        if (value.kind == Kind::Integer) {
            const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value.integer);
            putBytes(text, qsizetype(written.ptr - text));
        } else if (value.kind == Kind::Real) {
            // Uses 16 digits whatever setPrecision() was given, so the text reads back as the same
            // double.
            putBytes(text, qsizetype(formatDouble(value.real, 16, text)));
        } else if (value.kind == Kind::Bytes) {
            putBytes(value.bytes.toByteArray().toHex().toUpper());
        } else {
            // A text cannot hold a NUL byte: it ends there.
            const qsizetype nul = value.bytes.indexOf('\0');
            putBytes(nul < 0 ? value.bytes : value.bytes.first(nul));
        }
        // The NUL ends the value, and is written for an empty text too.
        putByte('\0');
        return;
    }
    case Stored::Chunk: {
        // An integer or a real has no chunk form and yields an empty one.
        const QByteArray bytes = value.kind == Kind::Bytes ? value.bytes.toByteArray()
            : value.kind == Kind::Text                    ? bytesOfText(value.bytes)
                                                          : QByteArray();
        // 200 bytes go out as one group; 300 are split into 127, 127 and 46, each with its own
        // code and length byte.
        const qsizetype size = bytes.size() <= kLongestChunk ? kLongestChunk : kChunkSize;
        qsizetype at = 0;
        // The body runs at least once, so empty data still writes a group of length 0 and the code
        // is not lost.
        do {
            const qsizetype length = std::min(size, bytes.size() - at);
            putBinaryCode(code);
            putByte(char(length));
            putBytes(bytes.constData() + at, length);
            at += length;
        } while (at < bytes.size());
        return;
    }
    case Stored::Real: {
        // Raw bytes have no reading as a number and are stored as 0.0.
        const double real = value.kind == Kind::Real ? value.real
            : value.kind == Kind::Integer            ? double(value.integer)
            : value.kind == Kind::Text               ? realOfText(value.bytes)
                                                     : 0.0;
        char bytes[8];
        OdDxfBinary::realToLittleEndian(real, bytes);
        putBinaryCode(code);
        putBytes(bytes, 8);
        return;
    }
    default:
        break;
    }
    // Stays 0 for raw bytes and for infinite or NaN reals. Finite reals are clamped before
    // rounding, since llround has no defined result outside its range; 2.5 gives 3 and -2.5 gives
    // -3.
    int64_t integer = 0;
    if (value.kind == Kind::Integer)
        integer = value.integer;
    else if (value.kind == Kind::Real && std::isfinite(value.real))
        integer = int64_t(std::llround(std::clamp(value.real, -9.2e18, 9.2e18)));
    else if (value.kind == Kind::Text)
        integer = integerOfText(value.bytes);
    char bytes[8];
    putBinaryCode(code);
    // Narrowing keeps the low bits, so 70000 in a 16-bit code is stored as 4464.
    switch (stored) {
    case Stored::Int16:
        OdDxfBinary::toLittleEndian(int16_t(integer), bytes);
        putBytes(bytes, 2);
        break;
    case Stored::Int32:
        OdDxfBinary::toLittleEndian(int32_t(integer), bytes);
        putBytes(bytes, 4);
        break;
    case Stored::Int64:
        OdDxfBinary::toLittleEndian(integer, bytes);
        putBytes(bytes, 8);
        break;
    default:
        // The remaining stored kinds take a single byte.
        putByte(char(uint8_t(integer)));
        break;
    }
}
