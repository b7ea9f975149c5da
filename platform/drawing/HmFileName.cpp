/*
 * Converts file names between raw bytes and QString so that bytes outside valid UTF-8 survive the
 * trip. Decode walks the bytes with SequenceLength and turns each byte that starts no valid
 * sequence into one escape unit, and Encode maps escapes back to bytes. The remaining functions
 * take names already decoded, for display or for reading as text. No state is kept between calls.
 */
#include "drawing/HmFileName.h"

#include <cstring>

namespace HmFileName {

namespace {

// Byte 0x80 becomes 0xDC80 and 0xFF becomes 0xDCFF; smaller bytes are ASCII, valid by themselves,
// and need no escape.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at from (1 to 4), 0 when the byte
// there starts none. The ranges of the second byte keep out overlong forms,
// encoded surrogates and code points past U+10FFFF.
int SequenceLength(const unsigned char* from, qsizetype left)
{
    const unsigned char lead = from[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they end in the last branch together
    // with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so from[1] is not read past the end of a cut sequence.
    if (left < length || from[1] < low || from[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (!IsContinuation(from[i]))
            return 0;
    return length;
}

bool IsEscape(char16_t unit)
{
    return unit >= kFirstEscape && unit <= kLastEscape;
}

} // namespace

QString Decode(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const int length = SequenceLength(data + at, size - at);
        if (length == 0) {
            name += QChar(char16_t(kEscapeBase + data[at]));
            // Only one byte is passed, so the next is judged afresh: E9 2E gives U+DCE9 and then a
            // plain dot.
            ++at;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return name;
}

QString Decode(const char* bytes)
{
    return bytes ? Decode(QByteArray(bytes, qsizetype(std::strlen(bytes)))) : QString();
}

QByteArray Encode(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = name.at(at).unicode();
        // Pairs are tested before escapes, because the low half of a real pair can lie in the
        // escape range: D83D DC80 is one character of four UTF-8 bytes.
        if (QChar::isHighSurrogate(unit) && at + 1 < size && QChar::isLowSurrogate(name.at(at + 1).unicode())) {
            bytes += QStringView(name).mid(at, 2).toUtf8();
            ++at;
        } else if (IsEscape(unit)) {
            bytes += char(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            return QByteArray();
        } else {
            bytes += QStringView(name).mid(at, 1).toUtf8();
        }
    }
    return bytes;
}

bool HasUndecodedBytes(const QString& name)
{
    for (const QChar ch : name)
        if (IsEscape(ch.unicode()))
            return true;
    return false;
}

QString Shown(const QString& name)
{
    QString shown = name;
    const qsizetype size = shown.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = shown.at(at).unicode();
        // A pair is stepped over whole, so only lone halves are replaced, one unit for one.
        if (QChar::isHighSurrogate(unit) && at + 1 < size && QChar::isLowSurrogate(shown.at(at + 1).unicode()))
            ++at;
        else if (QChar::isSurrogate(unit))
            shown[at] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

QString EightBitLetters(const QString& name)
{
    QString text = name;
    // U+DCE9 becomes U+00E9, as the first 256 code points match Latin-1.
    for (QChar& ch : text)
        if (IsEscape(ch.unicode()))
            ch = QChar(char16_t(ch.unicode() - kEscapeBase));
    return text;
}

} // namespace HmFileName
