/*
 * Decides what kind of file some leading bytes belong to, trying the binary DXF marker first, then
 * a DWG version string and last the line structure of an ASCII DXF. The ASCII test reads lines in
 * pairs of code and value, through a cursor whose views point into the caller's bytes. No state is
 * kept between calls, and content that passes none of the tests stays Unknown.
 */
#include "drawing/OdDxfSniff.h"

#include <algorithm>

namespace {

bool isDwgVersionChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Bytes 0x09 to 0x0D count as text, and so do those of 0x80 and above; a single NUL makes the data
// binary.
bool looksBinary(QByteArrayView bytes)
{
    for (const char b : bytes) {
        const unsigned char c = static_cast<unsigned char>(b);
        if (c < 0x09 || (c > 0x0D && c < 0x20))
            return true;
    }
    return false;
}

// Lines of the head, with CR LF or LF endings and surrounding blanks removed.
class LineCursor
{
public:
    explicit LineCursor(QByteArrayView text) : m_text(text) {}

    // False when no complete line is left.
    bool next(QByteArrayView& line)
    {
        // A last line without its line feed is not returned, as the head may be cut in the middle
        // of it.
        const qsizetype end = m_text.indexOf('\n', m_pos);
        if (end < 0)
            return false;
        line = m_text.sliced(m_pos, end - m_pos).trimmed();
        m_pos = end + 1;
        return true;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

bool isSectionName(QByteArrayView name)
{
    static const char* const kNames[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES",
                                         "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"};
    for (const char* known : kNames) {
        if (name.compare(QByteArrayView(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isAsciiDxf(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    LineCursor lines(head);
    QByteArrayView code;
    QByteArrayView value;
    for (;;) {
        if (!lines.next(code) || !lines.next(value))
            return false;
        if (code != "999")
            break;
    }
    if (code != "0")
        return false;
    if (value == "EOF")
        return true;
    if (value != "SECTION")
        return false;
    QByteArrayView name;
    if (!lines.next(code) || code != "2" || !lines.next(name))
        return false;
    return isSectionName(name);
}

qsizetype binaryMarkerAt(QByteArrayView head)
{
    // The marker is 13 bytes long, so one at the last offset allowed, 24, ends at 37, within the
    // 40 bytes searched.
    const qsizetype marker = head.first(std::min<qsizetype>(head.size(), 40)).indexOf(kBinaryDxfMarker);
    return marker >= 0 && marker <= 24 ? marker : -1;
}

} // namespace

qsizetype odDxfBinaryDataStart(QByteArrayView head)
{
    const qsizetype marker = binaryMarkerAt(head);
    if (marker < 0)
        return -1;
    // The array's size counts its NUL: with the marker at 8, the NUL is at 8 + 14 - 1 = 21 and the
    // first group at 22.
    const qsizetype nul = marker + qsizetype(sizeof(kBinaryDxfMarker)) - 1;
    return nul < head.size() && head[nul] == '\0' ? nul + 1 : -1;
}

OdDxfSniffResult odDxfSniff(QByteArrayView head)
{
    OdDxfSniffResult result;
    if (binaryMarkerAt(head) >= 0) {
        result.kind = OdDxfContentKind::DxfBinary;
        return result;
    }
    // "AC1015" at the start of a plain text is not enough: a control byte must follow within the
    // next 128 bytes.
    if (head.size() > 6 && head.startsWith("AC") && isDwgVersionChar(head[2]) && isDwgVersionChar(head[3])
        && isDwgVersionChar(head[4]) && isDwgVersionChar(head[5]) && looksBinary(head.sliced(6, std::min<qsizetype>(head.size() - 6, 128)))) {
        result.kind = OdDxfContentKind::Dwg;
        result.dwgVersion = head.first(6).toByteArray();
        return result;
    }
    if (isAsciiDxf(head))
        result.kind = OdDxfContentKind::DxfAscii;
    return result;
}
