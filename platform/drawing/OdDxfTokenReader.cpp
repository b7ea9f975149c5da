/*
 * Cuts DXF text held in memory into lines, pairs each code line with its value line, and builds a
 * typed group from the pair, choosing the parser by the code. Two one-slot buffers let it look
 * ahead: m_ahead keeps a raw pair read past a coordinate, and m_pending a finished group that was
 * peeked, pushed back or left over by readObject. The pending group goes out before more data is
 * read, even once m_sawEof is set. Encoding and pool take effect as each string is made, so they
 * must be set before the strings they concern are read.
 */
#include "drawing/OdDxfTokenReader.h"

#include "drawing/OdDxfNumberText.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdDxfStringPool.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Counted in bytes of the file, not characters; makeString gives longer strings out without
// pooling them.
constexpr std::size_t kLongestInterned = 64;
constexpr std::size_t kSniffBytes = 256;

using OdDxfNumberText::trimmed;

// The first line end at or after from, or end. Most lines are a few bytes
// long: sixteen bytes at a time find their end at the first or second look,
// sooner than a library search, which is left to the long ones and the last
// bytes of the data.
inline const char* lineEnd(const char* from, const char* end)
{
    const char* p = from;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    // Four looks cover 64 bytes. Each needs 16 readable bytes, so the load never runs past end; a
    // shorter tail goes to memchr.
    for (int looks = 0; looks < 4 && end - p >= 16; ++looks, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first line feed: for "
        // 0\r\n" that is bit 4, and the answer is p + 4.
        const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        if (found)
            return p + __builtin_ctz(found);
    }
#else
    // The limit comes from the distance left, so no pointer beyond end is formed on short data.
    for (const char* const quick = end - p > 64 ? p + 64 : end; p != quick; ++p)
        if (*p == '\n')
            return p;
#endif
    if (p == end)
        return end;
    const void* found = std::memchr(p, '\n', std::size_t(end - p));
    return found ? static_cast<const char*>(found) : end;
}

bool isInternedCode(int code)
{
    switch (code) {
    case 0: case 2: case 3: case 6: case 7: case 8: case 9:
    case 100: case 102: case 410: case 1001: case 1002:
        return true;
    default:
        return false;
    }
}

// Unlike OdDxfTextCodec::isPlainAscii this lets a backslash pass, because raw strings keep their
// escapes and need no decoding for them.
bool isAscii(std::string_view bytes)
{
    for (const char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    }
    return true;
}

// The offending text as a message shows it: short, and with bytes that do
// not print spelled out.
QString quoted(std::string_view bytes)
{
    constexpr std::size_t kShown = 40;
    QString text = QStringLiteral("\"");
    // The limit counts source bytes, not characters shown: a tab uses one of the 40 and appears as
    // \x09.
    for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F)
            text += QChar(c);
        else
            text += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > kShown)
        text += QStringLiteral("...");
    return text + QLatin1Char('"');
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Sixteen hex digits fill the 64 bits, so a longer text is refused rather than shifted out at the
// top, even if it starts with zeros. "1F" gives 1, then 1 * 16 + 15 = 31. On false, value may hold
// a partial result.
bool parseHandle(std::string_view text, uint64_t& value)
{
    const std::string_view s = trimmed(text);
    if (s.empty() || s.size() > 16)
        return false;
    value = 0;
    for (const char c : s) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = (value << 4) | uint64_t(digit);
    }
    return true;
}

// Two digits make a byte, high half first: "0A1F" gives the bytes 0x0A and 0x1F. An odd number of
// digits is refused, while an empty value is a valid empty array.
bool parseBinary(std::string_view text, QByteArray& bytes)
{
    const std::string_view s = trimmed(text);
    if (s.size() % 2 != 0)
        return false;
    bytes = QByteArray(qsizetype(s.size() / 2), Qt::Uninitialized);
    char* to = bytes.data();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int high = hexDigit(s[i]);
        const int low = hexDigit(s[i + 1]);
        if (high < 0 || low < 0)
            return false;
        *to++ = char((high << 4) | low);
    }
    return true;
}

struct IntegerRange
{
    int64_t low;
    int64_t high;
    const char* name;
};

IntegerRange rangeOf(OdDxfGroup::Kind kind)
{
    switch (kind) {
    case OdDxfGroup::Kind::Bool:
        return {-32768, 32767, "boolean"};
    case OdDxfGroup::Kind::Int8:
        // Unsigned bytes are common in files, so both readings are accepted.
        return {-128, 255, "8-bit integer"};
    case OdDxfGroup::Kind::Int16:
        return {-32768, 32767, "16-bit integer"};
    case OdDxfGroup::Kind::Int32:
        // Flags and colours are often written unsigned.
        return {std::numeric_limits<int32_t>::min(), int64_t(std::numeric_limits<uint32_t>::max()),
                "32-bit integer"};
    default:
        return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                "64-bit integer"};
    }
}

} // namespace

// what() carries the position and the message together; m_message stays bare so that callers can
// place the position themselves.
OdDxfSyntaxError::OdDxfSyntaxError(int64_t line, const QString& message, bool atOffset)
    : std::runtime_error(QStringLiteral("%1: %2").arg(positionText(line, atOffset), message).toStdString())
    , m_line(line)
    , m_message(message)
    , m_atOffset(atOffset)
{
}

QString OdDxfSyntaxError::positionText(int64_t at, bool atOffset)
{
    return (atOffset ? QStringLiteral("offset %1") : QStringLiteral("line %1")).arg(at);
}

// m_begin and m_end point into the buffer m_owned shares, as do the string views of raw pairs, so
// m_owned must stay unchanged for the reader's life.
OdDxfTokenReader::OdDxfTokenReader(QByteArray data) : m_owned(std::move(data))
{
    m_begin = m_owned.constData();
    m_end = m_begin + m_owned.size();
    init();
}

OdDxfTokenReader::OdDxfTokenReader(const char* data, std::size_t size) : m_begin(data), m_end(data + size)
{
    init();
}

OdDxfTokenReader::~OdDxfTokenReader() = default;

void OdDxfTokenReader::init()
{
    m_pool = std::make_shared<OdDxfStringPool>();
    const std::size_t size = std::size_t(m_end - m_begin);
    const QByteArrayView head(m_begin, qsizetype(std::min(size, kSniffBytes)));
    const OdDxfSniffResult sniffed = odDxfSniff(head);
    if (sniffed.kind == OdDxfContentKind::DxfBinary) {
        const qsizetype firstGroup = odDxfBinaryDataStart(head);
        // Thrown directly rather than through fail(): m_binaryCodes is not set yet, so fail()
        // would call this position a line instead of an offset.
        if (firstGroup < 0)
            throw OdDxfSyntaxError(int64_t(head.indexOf(kBinaryDxfMarker)) + qsizetype(sizeof(kBinaryDxfMarker)) - 1,
                                   QStringLiteral("the binary DXF sentinel does not end with a NUL byte"), true);
        initBinary(std::size_t(firstGroup));
        return;
    }
    if (sniffed.kind == OdDxfContentKind::Dwg)
        fail(1, QStringLiteral("the file is a DWG drawing (%1), not a DXF file")
                    .arg(QString::fromLatin1(sniffed.dwgVersion)));
    m_cursor = Cursor{m_begin, 0};
    // A UTF-8 byte order mark is skipped without counting a line; left in place, it would make the
    // first code line a fault.
    if (size >= 3 && std::memcmp(m_begin, "\xEF\xBB\xBF", 3) == 0)
        m_cursor.pos += 3;
}

void OdDxfTokenReader::setTextEncoding(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage)
{
    // The fallback page is asked for only when the file names none. The local array must outlive
    // the forFile call, which gets a view of it.
    const QByteArray unnamed = dwgCodePage.isEmpty() ? OdDxfTextCodec::unnamedCodePage() : QByteArray();
    m_codec = OdDxfTextCodec::forFile(dxfVersionName, unnamed.isEmpty() ? dwgCodePage : QByteArrayView(unnamed));
}

void OdDxfTokenReader::setStringPool(std::shared_ptr<OdDxfStringPool> pool)
{
    // A null pool is replaced by a new one, because makeString uses m_pool without checking it.
    m_pool = pool ? std::move(pool) : std::make_shared<OdDxfStringPool>();
}

void OdDxfTokenReader::fail(int64_t line, const QString& message) const
{
    throw OdDxfSyntaxError(line, message, isBinary());
}

void OdDxfTokenReader::checkRange(int code, OdDxfGroup::Kind kind, int64_t value, int64_t at) const
{
    const IntegerRange range = rangeOf(kind);
    if (value < range.low || value > range.high) {
        fail(at, QStringLiteral("value %1 is out of range for group code %2 (%3)")
                     .arg(value)
                     .arg(code)
                     .arg(QLatin1String(range.name)));
    }
}

// pair.line is the line of the code and the value stands on the next, hence the + 1. Binary
// callers set pair.line so that the same sum gives the value's offset.
void OdDxfTokenReader::failValue(const RawPair& pair, const char* kindName) const
{
    fail(pair.line + 1, QStringLiteral("group code %1 needs %2 value, found %3")
                            .arg(pair.code)
                            .arg(QLatin1String(kindName))
                            .arg(quoted(pair.value)));
}

// Takes the line at the cursor without its line feed and one carriage return before it. A last
// line without a line feed still counts, but data ending in a line feed has no empty line after
// it. The view points into the data.
bool OdDxfTokenReader::takeLine(std::string_view& text)
{
    const char* from = m_cursor.pos;
    if (from == m_end)
        return false;
    const char* p = lineEnd(from, m_end);
    const char* to = p;
    m_cursor.pos = p == m_end ? m_end : p + 1;
    ++m_cursor.line;
    if (to > from && to[-1] == '\r')
        --to;
    text = std::string_view(from, std::size_t(to - from));
    return true;
}

bool OdDxfTokenReader::takeQuickCode(int32_t& code)
{
    const char* p = m_cursor.pos;
    // Most codes stand right-aligned in three columns.
    if (m_end - p >= 4 && p[3] == '\n') {
        // A character below "0" wraps to a huge unsigned number, so one comparison with 9 rejects
        // characters on both sides of the digits.
        const unsigned hundreds = unsigned(p[0] - '0');
        const unsigned tens = unsigned(p[1] - '0');
        const unsigned ones = unsigned(p[2] - '0');
        // Blanks may only lead: " 10" gives 10, but "1 0" is refused because a blank tens column
        // needs a blank hundreds column. A line feed in any of the three columns fails too, so a
        // shorter line cannot swallow the next one.
        if (ones <= 9 && (tens <= 9 || (p[1] == ' ' && p[0] == ' ')) && (hundreds <= 9 || p[0] == ' ')) {
            code = int32_t((hundreds <= 9 ? hundreds * 100 : 0) + (tens <= 9 ? tens * 10 : 0) + ones);
            m_cursor.pos = p + 4;
            ++m_cursor.line;
            return true;
        }
    }
    // Else: blanks, one to five digits, its end.
    while (p != m_end && *p == ' ')
        ++p;
    const char* const digits = p;
    int32_t value = 0;
    for (; p != m_end && p - digits < 5; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (digit > 9)
            break;
        value = value * 10 + int32_t(digit);
    }
    // Five digits cannot overflow, but may exceed the 16-bit range. Such a line, like a negative
    // code or a last line without a line feed, is left untouched for takeCode to judge.
    if (p == digits || value > std::numeric_limits<int16_t>::max())
        return false;
    if (p != m_end && *p == '\r')
        ++p;
    if (p == m_end || *p != '\n')
        return false;
    m_cursor.pos = p + 1;
    ++m_cursor.line;
    code = value;
    return true;
}

int32_t OdDxfTokenReader::takeCode(bool lookingAhead)
{
    std::string_view codeText;
    if (!takeLine(codeText)) {
        if (lookingAhead)
            return kNoCode;
        // Empty data has read no line yet, so the position is raised from 0 to 1.
        fail(std::max<int64_t>(m_cursor.line, 1), QStringLiteral("the file ends without an EOF group"));
    }
    const int64_t codeLine = m_cursor.line;

    const std::string_view s = trimmed(codeText);
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    if (p == end) {
        fail(codeLine, s.empty() ? QStringLiteral("a group code was expected, found an empty line")
                                 : QStringLiteral("a group code was expected, found %1").arg(quoted(codeText)));
    }
    int32_t code = 0;
    for (; p != end; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (digit > 9)
            fail(codeLine, QStringLiteral("a group code was expected, found %1").arg(quoted(codeText)));
        // Digits stop being added once the code exceeds 100000. That keeps a long run of digits
        // from overflowing and still leaves a number the range check below refuses.
        if (code <= 100000)
            code = code * 10 + int32_t(digit);
    }
    if (negative)
        code = -code;
    if (code < std::numeric_limits<int16_t>::min() || code > std::numeric_limits<int16_t>::max())
        fail(codeLine, QStringLiteral("group code %1 is out of range").arg(QLatin1String(s.data(), qsizetype(s.size()))));
    return code;
}

// Gives the pair kept in m_ahead first. With lookingAhead, data that ends where a code would start
// answers false; a malformed code or a code without a value is a fault either way.
bool OdDxfTokenReader::readPair(RawPair& pair, bool lookingAhead)
{
    if (m_hasAhead) {
        m_hasAhead = false;
        pair = m_ahead;
        return true;
    }
    const char* const start = m_cursor.pos;
    int32_t code = 0;
    if (!takeQuickCode(code))
        code = takeCode(lookingAhead);
    // Noted before the value is taken, as takeLine moves the line count on.
    const int64_t codeLine = m_cursor.line;
    if (code == kNoCode)
        return false;

    std::string_view value;
    if (!takeLine(value))
        fail(codeLine, QStringLiteral("group code %1 has no value: the file ends").arg(code));
    pair.code = code;
    pair.value = value;
    pair.line = codeLine;
    pair.start = start;
    return true;
}

// Clearing m_sawEof lets reading go on after the end was seen. lines excludes the line at offset:
// with 100, the next code line is counted as 101.
void OdDxfTokenReader::restartAt(std::size_t offset, int64_t lines)
{
    m_cursor = Cursor{m_begin + std::min(offset, std::size_t(m_end - m_begin)), lines};
    m_hasAhead = false;
    m_hasPending = false;
    m_sawEof = false;
    m_lastLine = lines;
}

bool OdDxfTokenReader::nextRaw(RawPair& pair)
{
    if (m_hasPending)
        throw std::logic_error("OdDxfTokenReader::nextRaw with a group waiting");
    // Tested after the pending group in next(), but here no group can be waiting, so the end mark
    // alone decides.
    if (m_sawEof)
        return false;
    if (isBinary())
        readBinaryRaw(pair);
    else
        readPair(pair, false);
    if (pair.code == 0 && trimmed(pair.value) == "EOF")
        m_sawEof = true;
    m_lastLine = pair.line;
    return true;
}

bool OdDxfTokenReader::next(OdDxfGroup& group)
{
    // Comes before the m_sawEof test because peek or readObject may already have read the EOF
    // group, which must still be handed out once.
    if (m_hasPending) {
        group = std::move(m_pending);
        m_hasPending = false;
        m_lastLine = group.line();
        return true;
    }
    if (m_sawEof)
        return false;
    if (isBinary()) {
        m_lastLine = readBinaryGroup(group);
        return true;
    }
    RawPair pair;
    readPair(pair, false);
    makeGroup(pair, group);
    m_lastLine = pair.line;
    return true;
}

// Leaves m_lastLine alone, so line() keeps naming the group last returned. The pointer is to
// m_pending, whose content next() moves away.
const OdDxfGroup* OdDxfTokenReader::peek()
{
    if (!m_hasPending) {
        if (m_sawEof)
            return nullptr;
        if (isBinary()) {
            readBinaryGroup(m_pending);
        } else {
            RawPair pair;
            readPair(pair, false);
            makeGroup(pair, m_pending);
        }
        m_hasPending = true;
    }
    return &m_pending;
}

void OdDxfTokenReader::pushBack(OdDxfGroup group)
{
    if (m_hasPending)
        throw std::logic_error("OdDxfTokenReader::pushBack with a group already waiting");
    m_pending = std::move(group);
    m_hasPending = true;
}

// Groups are read straight into the vector. The 0 group that ends the object is moved to m_pending
// and its empty slot removed: 0/LINE, 8, 0/CIRCLE gives two groups and leaves CIRCLE waiting. If
// the first group is EOF, the loop does not run.
bool OdDxfTokenReader::readObject(std::vector<OdDxfGroup>& groups)
{
    groups.clear();
    OdDxfGroup first;
    if (!next(first))
        return false;
    groups.push_back(std::move(first));
    const bool binary = isBinary();
    RawPair pair;
    while (!m_sawEof) {
        OdDxfGroup& group = groups.emplace_back();
        int64_t at;
        if (binary) {
            at = readBinaryGroup(group);
        } else {
            readPair(pair, false);
            makeGroup(pair, group);
            at = pair.line;
        }
        if (group.code() == 0) {
            m_pending = std::move(group);
            // Kept for nextObjectOffset(); peek and pushBack do not set it.
            m_pendingStart = pair.start;
            m_hasPending = true;
            groups.pop_back();
            break;
        }
        m_lastLine = at;
    }
    return true;
}

QString OdDxfTokenReader::makeString(int code, std::string_view bytes)
{
    const bool interned = bytes.size() <= kLongestInterned && isInternedCode(code);
    // ASCII bytes without escapes to undo skip the codec. A backslash forces decoding unless
    // strings are kept raw.
    if (m_keepRaw ? isAscii(bytes) : OdDxfTextCodec::isPlainAscii(bytes)) {
        if (interned)
            return m_pool->internAscii(bytes);
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    }
    QString text = m_keepRaw ? m_codec.decodeRaw(bytes) : m_codec.decode(bytes);
    return interned ? m_pool->intern(text) : text;
}

// Also serves binary files for values stored as text. For a point, the group's line is that of its
// X code.
void OdDxfTokenReader::makeGroup(const RawPair& pair, OdDxfGroup& group)
{
    const OdDxfGroup::Kind kind = OdDxfGroup::kindForCode(pair.code);
    switch (kind) {
    case OdDxfGroup::Kind::Double:
        if (OdDxfGroup::isPointCode(pair.code)) {
            mergePoint(pair, group);
        } else {
            double value;
            if (!OdDxfNumberText::parseReal(pair.value, value))
                failValue(pair, "a real");
            group = OdDxfGroup::fromDouble(pair.code, value);
        }
        break;
    case OdDxfGroup::Kind::Bool:
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
    case OdDxfGroup::Kind::Int32:
    case OdDxfGroup::Kind::Int64: {
        int64_t value;
        if (!OdDxfNumberText::parseInteger(pair.value, value))
            failValue(pair, "an integer");
        checkRange(pair.code, kind, value, pair.line + 1);
        group = OdDxfGroup::fromInteger(pair.code, kind, value);
        break;
    }
    case OdDxfGroup::Kind::Handle: {
        // What a handle code holds depends on the object and the version
        // (group 5 of an old DIMSTYLE is a block name, 340 may hold a name,
        // an empty value is no handle): text that is no handle stays text for
        // the reader above to judge.
        uint64_t handle;
        if (parseHandle(pair.value, handle))
            group = OdDxfGroup::fromHandle(pair.code, handle);
        else
            group = OdDxfGroup::fromString(pair.code, makeString(pair.code, pair.value));
        break;
    }
    case OdDxfGroup::Kind::Binary: {
        QByteArray bytes;
        if (!parseBinary(pair.value, bytes))
            failValue(pair, "a hexadecimal binary");
        group = OdDxfGroup::fromBinary(pair.code, std::move(bytes));
        break;
    }
    default: {
        // Reading ends at an EOF however spaces pad the name, so every reader
        // takes it for the end: kept as it stands, it would be a record of
        // its own that a saved copy writes back and then ends early. One
        // assignment for both keeps this, the commonest way, short.
        const bool eof = pair.code == 0 && trimmed(pair.value) == "EOF";
        if (eof)
            m_sawEof = true;
        group = OdDxfGroup::fromString(pair.code, eof ? QStringLiteral("EOF") : makeString(pair.code, pair.value));
        break;
    }
    }
    group.setLine(uint32_t(std::min<int64_t>(pair.line, std::numeric_limits<uint32_t>::max())));
}

// Y must have the X code plus 10 and Z the X code plus 20: 10, 20, 30 make one 3D point, while 10,
// 20, 10 give a 2D point and leave the second 10 in m_ahead to start its own run. If the data ends
// after X or Y, what was read is returned and the missing EOF is reported by the next read.
void OdDxfTokenReader::mergePoint(const RawPair& xPair, OdDxfGroup& group)
{
    double x;
    double y;
    double z;
    if (!OdDxfNumberText::parseReal(xPair.value, x))
        failValue(xPair, "a real");
    // The pair after a coordinate is read once: when it is no Y (or Z) of
    // the run it waits for the next group.
    RawPair pair;
    if (!readPair(pair, true)) {
        group = OdDxfGroup::fromDouble(xPair.code, x);
        return;
    }
    if (pair.code != xPair.code + 10) {
        m_ahead = pair;
        m_hasAhead = true;
        group = OdDxfGroup::fromDouble(xPair.code, x);
        return;
    }
    if (!OdDxfNumberText::parseReal(pair.value, y))
        failValue(pair, "a real");
    if (!readPair(pair, true)) {
        group = OdDxfGroup::fromPoint2d(xPair.code, x, y);
        return;
    }
    if (pair.code != xPair.code + 20) {
        m_ahead = pair;
        m_hasAhead = true;
        group = OdDxfGroup::fromPoint2d(xPair.code, x, y);
        return;
    }
    if (!OdDxfNumberText::parseReal(pair.value, z))
        failValue(pair, "a real");
    group = OdDxfGroup::fromPoint(xPair.code, x, y, z);
}
