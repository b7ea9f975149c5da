/*
 * Implements the string operations that need more than a single Qt call. The methods that take an
 * index or a count check or clamp it first, because QString gives negative positions and counts
 * meanings of its own. Editing methods change the held text in place and return the string, for
 * chaining, or a count; left, right, mid and SplitW leave it alone and return new strings. The
 * printf-style methods all end in a vformat overload, which lets OdString do the formatting.
 */
#include "kernel/CHmString.h"

#include "drawing/OdString.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>


CHmString CHmString::fromEncoded(const QByteArray& bytes, const char* encoding)
{
    QStringDecoder decoder(encoding);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    // decode() returns a deferred result; the conversion runs when the QString is built from it.
    return QString(decoder.decode(bytes));
}

QByteArray CHmString::toEncoded(const char* encoding) const
{
    QStringEncoder encoder(encoding);
    // An unknown encoding name falls back to UTF-8, matching fromEncoded.
    if (!encoder.isValid())
        return m_text.toUtf8();
    return QByteArray(encoder.encode(m_text));
}

int CHmString::compare(const CHmString& other) const
{
    const int result = QString::compare(m_text, other.m_text, Qt::CaseSensitive);
    // QString promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CHmString::compareNoCase(const CHmString& other) const
{
    const int result = QString::compare(m_text, other.m_text, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CHmString::find(const CHmString& what, int start) const
{
    // QString would count a negative start from the end. A start equal to the length is allowed,
    // so an empty pattern is still found there.
    if (start < 0 || start > m_text.size())
        return -1;
    return int(m_text.indexOf(what.m_text, start));
}

int CHmString::find(QChar ch, int start) const
{
    if (start < 0 || start >= m_text.size())
        return -1;
    return int(m_text.indexOf(ch, start));
}

int CHmString::findOneOf(const CHmString& chars) const
{
    // The lowest index in this text wins, whatever the order in chars: "ba" looked up in "xab"
    // gives 1.
    for (int i = 0; i < m_text.size(); ++i) {
        if (chars.m_text.contains(m_text.at(i)))
            return i;
    }
    return -1;
}

int CHmString::replace(const CHmString& from, const CHmString& to)
{
    // Qt matches an empty pattern around every character, so without this "ab" would become
    // "XaXbX".
    if (from.isEmpty())
        return 0;
    const int count = int(m_text.count(from.m_text));
    if (count > 0)
        m_text.replace(from.m_text, to.m_text);
    return count;
}

int CHmString::replace(QChar from, QChar to)
{
    const int count = int(m_text.count(from));
    if (count > 0)
        m_text.replace(from, to);
    return count;
}

int CHmString::remove(QChar ch)
{
    const int count = int(m_text.count(ch));
    if (count > 0)
        m_text.remove(ch);
    return count;
}

CHmString& CHmString::insert(int index, const CHmString& text)
{
    // Clamped because QString pads with spaces when inserting past the end: "x" at 10 in "ab"
    // gives "abx".
    m_text.insert(std::clamp(index, 0, int(m_text.size())), text.m_text);
    return *this;
}

CHmString& CHmString::deleteChars(int index, int count)
{
    // A count reaching past the end removes just what is there.
    if (index >= 0 && index < m_text.size() && count > 0)
        m_text.remove(index, count);
    return *this;
}

CHmString CHmString::left(int count) const
{
    // QString::left returns the whole text for a negative count; here that gives an empty string.
    return count <= 0 ? CHmString() : CHmString(m_text.left(count));
}

CHmString CHmString::right(int count) const
{
    return count <= 0 ? CHmString() : CHmString(m_text.right(count));
}

CHmString CHmString::mid(int start, int count) const
{
    if (start < 0) {
        if (count >= 0)
            count = std::max(0, count + start);
        start = 0;
    }
    if (start >= m_text.size() || count == 0)
        return CHmString();
    return CHmString(m_text.mid(start, count < 0 ? -1 : count));
}

std::vector<CHmString> CHmString::SplitW(QChar separator) const
{
    std::vector<CHmString> parts;
    const QStringList pieces = m_text.split(separator, Qt::SkipEmptyParts);
    parts.reserve(size_t(pieces.size()));
    for (const QString& piece : pieces)
        parts.emplace_back(piece);
    return parts;
}

CHmString& CHmString::makeReverse()
{
    // Reversed by code points, so that a surrogate pair stays a pair.
    QList<uint> codes = m_text.toUcs4();
    std::reverse(codes.begin(), codes.end());
    // The cast only renames the element type; uint and char32_t are both 32 bits wide here.
    m_text = QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
    return *this;
}

CHmString& CHmString::trimLeft()
{
    int i = 0;
    while (i < m_text.size() && m_text.at(i).isSpace())
        ++i;
    m_text.remove(0, i);
    return *this;
}

CHmString& CHmString::trimRight()
{
    int n = int(m_text.size());
    while (n > 0 && m_text.at(n - 1).isSpace())
        --n;
    m_text.truncate(n);
    return *this;
}

CHmString& CHmString::trimLeft(const CHmString& chars)
{
    // chars is a set, not a prefix; an empty set trims nothing.
    int i = 0;
    while (i < m_text.size() && chars.m_text.contains(m_text.at(i)))
        ++i;
    m_text.remove(0, i);
    return *this;
}

CHmString& CHmString::trimRight(const CHmString& chars)
{
    int n = int(m_text.size());
    while (n > 0 && chars.m_text.contains(m_text.at(n - 1)))
        --n;
    m_text.truncate(n);
    return *this;
}

// One printf for the whole program: the drawing library's, so that a message
// text means the same whichever string formats it.
CHmString& CHmString::vformat(const char* fmt, va_list args)
{
    // The result is built in a temporary and assigned last, so an argument pointing into this
    // string's own utf16() buffer stays valid while it is read.
    m_text = OdString().formatV(fmt, args).qString();
    return *this;
}

CHmString& CHmString::vformat(const wchar_t* fmt, va_list args)
{
    // wchar_t is 16 or 32 bits wide depending on the platform, so the format is converted first;
    // the named local keeps c_str() alive during the call.
    const OdString format(fmt);
    m_text = OdString().formatV(format.c_str(), args).qString();
    return *this;
}

CHmString& CHmString::vformat(const OdChar* fmt, va_list args)
{
    m_text = OdString().formatV(fmt, args).qString();
    return *this;
}

CHmString& CHmString::format(const OdChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    // vformat has consumed args, so ending it is all that may still be done with it.
    va_end(args);
    return *this;
}

CHmString& CHmString::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

CHmString& CHmString::format(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

CHmString& CHmString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

CHmString& CHmString::Format(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

CHmString CHmString::formatted(const char* fmt, ...)
{
    CHmString result;
    va_list args;
    va_start(args, fmt);
    result.vformat(fmt, args);
    va_end(args);
    return result;
}
