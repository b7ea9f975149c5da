// The binary DXF side of the token reader. A binary file is the sentinel,
// then groups: a group code of one byte (255 and two little-endian bytes for
// a larger code) in Release 12 and older files, or of two little-endian bytes
// in later ones; then the value, stored by the kind of its code
// (OdDxfBinary::Stored).

#include "drawing/OdDxfTokenReader.h"

#include "drawing/OdDxfBinary.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

using OdDxfBinary::Stored;
using OdDxfBinary::storedAs;

// The wording completes takeBinary's message "the file ends inside ... of group code".
const char* storedName(Stored stored)
{
    switch (stored) {
    case Stored::Int16:
        return "a 16-bit integer";
    case Stored::Int32:
        return "a 32-bit integer";
    case Stored::Int64:
        return "a 64-bit integer";
    case Stored::Real:
        return "a real";
    case Stored::Byte:
        return "a boolean";
    case Stored::Chunk:
        return "a byte chunk";
    default:
        return "a text";
    }
}

// Gets a bare pointer, so the caller must first make sure that sizeof(T) bytes are left, by
// takeBinary or a check of its own.
template <typename T>
T littleEndian(const char* bytes)
{
    return OdDxfBinary::fromLittleEndian<T>(bytes);
}

double realOf(const char* bytes)
{
    return OdDxfBinary::realFromLittleEndian(bytes);
}

} // namespace

// Sets m_binaryCodes, which turns isBinary() on and fixes how codes are read from here. The bytes
// 00 53 are code 0 and an "S" in the one-byte form, and 00 00 53 the same in the two-byte form. A
// leading 999 is FF E7 03 in the first and E7 03 in the second.
void OdDxfTokenReader::initBinary(std::size_t firstGroup)
{
    m_cursor = Cursor{m_begin + firstGroup, 0};
    // The first group is 0/SECTION (or a 999 comment): in the older form its
    // code is one zero byte followed by the text, in the later form two zero
    // bytes; 255 only begins a larger code of the older form.
    const std::size_t left = std::size_t(m_end - m_cursor.pos);
    const unsigned char first = left > 0 ? static_cast<unsigned char>(m_cursor.pos[0]) : 0;
    const unsigned char second = left > 1 ? static_cast<unsigned char>(m_cursor.pos[1]) : 0;
    if (first == 0xFF || (first == 0 && second != 0))
        m_binaryCodes = BinaryCodes::OneByte;
    else
        m_binaryCodes = BinaryCodes::TwoBytes;
}

// Compares sizes before moving the cursor, so no pointer past the end is formed. The result points
// into the data; a size of 0 is allowed and takes nothing, as for an empty chunk.
const char* OdDxfTokenReader::takeBinary(std::size_t size, int code, int64_t at, const char* what)
{
    const std::size_t left = std::size_t(m_end - m_cursor.pos);
    if (left < size) {
        fail(at, QStringLiteral("the file ends inside %1 of group code %2: %3 bytes needed, %4 left")
                     .arg(QLatin1String(what))
                     .arg(code)
                     .arg(size)
                     .arg(left));
    }
    const char* bytes = m_cursor.pos;
    m_cursor.pos += size;
    return bytes;
}

// Sets at to the offset of the code. With lookingAhead, missing or cut-off code bytes answer false
// and leave the cursor in place, so the coordinate already read can be returned and the next plain
// read reports the fault.
bool OdDxfTokenReader::readBinaryCode(int& code, int64_t& at, bool lookingAhead)
{
    at = int64_t(m_cursor.pos - m_begin);
    if (m_cursor.pos == m_end) {
        if (lookingAhead)
            return false;
        fail(at, QStringLiteral("the file ends without an EOF group"));
    }
    const std::size_t left = std::size_t(m_end - m_cursor.pos);
    const auto cutOff = [&]() {
        fail(at, QStringLiteral("the file ends inside a group code"));
    };
    if (m_binaryCodes == BinaryCodes::OneByte) {
        // Read as unsigned, so codes 128 to 254 fit in one byte. FF E8 03 is the long form:
        // 0x03E8, code 1000.
        const unsigned char first = static_cast<unsigned char>(*m_cursor.pos);
        if (first != 0xFF) {
            code = first;
            ++m_cursor.pos;
            return true;
        }
        if (left < 3) {
            if (lookingAhead)
                return false;
            cutOff();
        }
        code = littleEndian<int16_t>(m_cursor.pos + 1);
        m_cursor.pos += 3;
        return true;
    }
    if (left < 2) {
        if (lookingAhead)
            return false;
        cutOff();
    }
    code = littleEndian<int16_t>(m_cursor.pos);
    m_cursor.pos += 2;
    return true;
}

// The view leaves out the NUL, but the cursor moves past it to the next code. The search stops at
// the end of the data, where a missing NUL is a fault at the offset of the code.
std::string_view OdDxfTokenReader::takeBinaryText(int code, int64_t at)
{
    const char* from = m_cursor.pos;
    const void* nul = std::memchr(from, '\0', std::size_t(m_end - from));
    if (!nul)
        fail(at, QStringLiteral("the file ends inside the text of group code %1: its NUL byte is missing").arg(code));
    const char* to = static_cast<const char*>(nul);
    m_cursor.pos = to + 1;
    return std::string_view(from, std::size_t(to - from));
}

// Reads one group, or a whole run of coordinates, and returns the offset of the first code.
// Looking ahead works by putting the cursor back, so m_ahead is not used here.
int64_t OdDxfTokenReader::readBinaryGroup(OdDxfGroup& group)
{
    int code = 0;
    int64_t at = 0;
    readBinaryCode(code, at, false);
    const OdDxfGroup::Kind kind = OdDxfGroup::kindForCode(code);
    const Stored stored = storedAs(kind);
    switch (stored) {
    case Stored::Real: {
        const double x = realOf(takeBinary(8, code, at, storedName(stored)));
        if (!OdDxfGroup::isPointCode(code)) {
            group = OdDxfGroup::fromDouble(code, x);
            break;
        }
        // X, Y and Z come as groups of their own; they make one point group,
        // as in an ASCII file.
        double y = 0.0;
        int next = 0;
        int64_t nextAt = 0;
        // Saved before the next code is read: if that code is not the Y of this X, the cursor
        // returns to it and it is read again as a group of its own.
        Cursor before = m_cursor;
        if (!readBinaryCode(next, nextAt, true) || next != code + 10) {
            m_cursor = before;
            group = OdDxfGroup::fromDouble(code, x);
            break;
        }
        // Once the code matches, the value must be there: data ending here is a fault at the
        // offset of the Y code, not a lone X.
        y = realOf(takeBinary(8, next, nextAt, storedName(stored)));
        before = m_cursor;
        if (!readBinaryCode(next, nextAt, true) || next != code + 20) {
            m_cursor = before;
            group = OdDxfGroup::fromPoint2d(code, x, y);
            break;
        }
        const double z = realOf(takeBinary(8, next, nextAt, storedName(stored)));
        group = OdDxfGroup::fromPoint(code, x, y, z);
        break;
    }
    case Stored::Int16:
    case Stored::Int32:
    case Stored::Int64:
    case Stored::Byte: {
        int64_t value = 0;
        // Taken before the value is read, so that a range fault names the value's offset, while
        // data that ends too early is reported at the code's.
        const int64_t valueAt = int64_t(m_cursor.pos - m_begin);
        if (stored == Stored::Int16)
            value = littleEndian<int16_t>(takeBinary(2, code, at, storedName(stored)));
        else if (stored == Stored::Int32)
            value = littleEndian<int32_t>(takeBinary(4, code, at, storedName(stored)));
        else if (stored == Stored::Int64)
            value = littleEndian<int64_t>(takeBinary(8, code, at, storedName(stored)));
        else
            value = static_cast<unsigned char>(*takeBinary(1, code, at, storedName(stored)));
        checkRange(code, kind, value, valueAt);
        group = OdDxfGroup::fromInteger(code, kind, value);
        break;
    }
    case Stored::Chunk: {
        // Without the cast, a length of 128 or more could turn negative where char is signed, and
        // then into a huge size.
        const std::size_t length = static_cast<unsigned char>(*takeBinary(1, code, at, "the length of a byte chunk"));
        const char* bytes = takeBinary(length, code, at, storedName(stored));
        group = OdDxfGroup::fromBinary(code, QByteArray(bytes, qsizetype(length)));
        break;
    }
    case Stored::Text: {
        // Text, handles and codes of unknown kind read as in an ASCII file;
        // a fault in the value names the offset of the value.
        const int64_t valueAt = int64_t(m_cursor.pos - m_begin);
        RawPair pair;
        pair.code = code;
        pair.value = takeBinaryText(code, at);
        // failValue adds 1 to reach the value. With a two-byte code at 100 the value is at 102, so
        // 101 is passed. makeGroup stores that as the group's line, and the setLine after the
        // switch replaces it with 100.
        pair.line = valueAt - 1;
        makeGroup(pair, group);
        break;
    }
    }
    group.setLine(uint32_t(std::min<int64_t>(at, std::numeric_limits<uint32_t>::max())));
    return at;
}

// Coordinates are not merged and numbers are not range-checked here. Text is a view into the data;
// any other value is a view of m_rawText, which the next such value overwrites, so callers must
// copy what they keep.
void OdDxfTokenReader::readBinaryRaw(RawPair& pair)
{
    int64_t at = 0;
    readBinaryCode(pair.code, at, false);
    pair.line = at;
    const Stored stored = storedAs(OdDxfGroup::kindForCode(pair.code));
    if (stored == Stored::Text) {
        pair.value = takeBinaryText(pair.code, at);
        return;
    }
    // Long enough for any value below: the shortest form of a double that reads back exactly takes
    // at most 24 characters, a 64-bit integer 20.
    char text[32];
    std::to_chars_result written{text, std::errc()};
    switch (stored) {
    case Stored::Real:
        written = std::to_chars(text, text + sizeof(text), realOf(takeBinary(8, pair.code, at, storedName(stored))));
        break;
    case Stored::Int16:
        written = std::to_chars(text, text + sizeof(text), littleEndian<int16_t>(takeBinary(2, pair.code, at, storedName(stored))));
        break;
    case Stored::Int32:
        written = std::to_chars(text, text + sizeof(text), littleEndian<int32_t>(takeBinary(4, pair.code, at, storedName(stored))));
        break;
    case Stored::Int64:
        written = std::to_chars(text, text + sizeof(text), littleEndian<int64_t>(takeBinary(8, pair.code, at, storedName(stored))));
        break;
    case Stored::Byte:
        written = std::to_chars(text, text + sizeof(text),
                                int(static_cast<unsigned char>(*takeBinary(1, pair.code, at, storedName(stored)))));
        break;
    default: {
        const std::size_t length =
            static_cast<unsigned char>(*takeBinary(1, pair.code, at, "the length of a byte chunk"));
        const char* bytes = takeBinary(length, pair.code, at, storedName(stored));
        static const char kHex[] = "0123456789ABCDEF";
        m_rawText.clear();
        // High half first, the order parseBinary reads: 0x1F becomes "1F".
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            m_rawText += kHex[b >> 4];
            m_rawText += kHex[b & 0xF];
        }
        pair.value = m_rawText;
        return;
    }
    }
    // to_chars writes no NUL, so written.ptr marks where the text ends.
    m_rawText.assign(text, written.ptr);
    pair.value = m_rawText;
}
