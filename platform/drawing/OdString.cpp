/*
 * Implements a UTF-16 string over QString and a byte string over QByteArray, with conversions
 * between them by code page. Positions out of range raise no error: they are clamped, ignored or
 * answered with 0 or -1. The largest part is a printf formatter for UTF-16: the OdString format
 * calls end in formatUtf16, which parses each specification into a Conversion, fetches its
 * argument, and lets snprintf print numbers while text is decoded and padded here. Arguments must
 * be fetched in the order and type the format names, since a va_list cannot step back.
 * OdAnsiString formats through vsnprintf instead.
 */
#include "drawing/OdString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

const OdString OdString::kEmpty;

namespace {

// Keeps an index within 0 to length inclusive, so that insertion at the very end stays possible:
// for length 5, 9 becomes 5 and -2 becomes 0.
int clampIndex(int index, int length)
{
    return std::max(0, std::min(index, length));
}

// ---- printf-style formatting on UTF-16 ------------------------------------

enum class LengthModifier { None, Char, Short, Long, LongLong, LongDouble, Size, IntMax, PtrDiff, Wide };

struct Conversion
{
    std::string flags;
    int width = -1;
    int precision = -1;
    LengthModifier length = LengthModifier::None;
    char16_t conversion = 0;
};

// A 0 counts as a flag only ahead of the width: %05d has flag 0 and width 5, while in %10d the 1
// ends the flags and the 0 belongs to the width.
bool isFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'\'';
}

// Applies the field width to an already converted piece of text.
QString pad(const QString& text, const Conversion& c)
{
    // A width that was not given is -1 and also ends here; text longer than the field is not cut.
    if (c.width <= text.size())
        return text;
    // Text is filled with spaces even under the 0 flag, on the right with the - flag and on the
    // left otherwise.
    const QString fill(c.width - text.size(), QLatin1Char(' '));
    return c.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

// Builds a narrow conversion for snprintf from what was parsed.
std::string narrowSpec(const Conversion& c, const char* lengthText, char conversion)
{
    // The length text replaces the modifier that was parsed, because the caller has already
    // widened the value: %-8.3hd comes out as %-8.3lld. The apostrophe flag is dropped, as it is
    // not part of standard C.
    std::string spec = "%";
    for (char f : c.flags) {
        if (f != '\'')
            spec += f;
    }
    if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.precision >= 0)
        spec += "." + std::to_string(c.precision);
    spec += lengthText;
    spec += conversion;
    return spec;
}

// T must be exactly the type the specification names, since snprintf cannot check or convert its
// variable arguments.
template <typename T>
QString printNarrow(const std::string& spec, T value)
{
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0)
        return QString();
    // The count leaves out the terminating zero, so up to 511 characters fit the fixed buffer;
    // longer output, such as a large double under %f, is printed again into one of the exact size.
    if (size_t(n) < sizeof buffer)
        return QString::fromLatin1(buffer, n);
    std::vector<char> big(size_t(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    return QString::fromLatin1(big.data(), n);
}

QString fromCodePoint(long long value)
{
    // A code point above 0xFFFF becomes a surrogate pair, so one %c can add two UTF-16 units.
    const char32_t cp = char32_t(value);
    return QString::fromUcs4(&cp, 1);
}

// Walks the format once, copying plain characters and replacing specifications. It uses up the
// list it is given, so callers that must keep theirs pass a copy.
QString formatUtf16(const QString& format, va_list args)
{
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t ch = format.at(i).unicode();
        if (ch != u'%') {
            out += QChar(ch);
            ++i;
            continue;
        }
        // The position of the % is kept, so that an unfinished or unknown specification can be
        // copied out as it was written.
        const qsizetype start = i++;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Conversion c;
        while (i < n && isFlag(format.at(i).unicode()))
            c.flags += char(format.at(i++).unicode());
        if (i < n && format.at(i) == QLatin1Char('*')) {
            c.width = va_arg(args, int);
            // A negative width argument means left alignment, as in C: -8 becomes the - flag with
            // width 8.
            if (c.width < 0) {
                c.flags += '-';
                c.width = -c.width;
            }
            ++i;
        } else {
            while (i < n && format.at(i).isDigit())
                c.width = std::max(c.width, 0) * 10 + format.at(i++).digitValue();
        }
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            // A dot without digits after it means precision 0.
            c.precision = 0;
            if (i < n && format.at(i) == QLatin1Char('*')) {
                c.precision = va_arg(args, int);
                ++i;
            } else {
                while (i < n && format.at(i).isDigit())
                    c.precision = c.precision * 10 + format.at(i++).digitValue();
            }
            // A negative precision argument counts as not given.
            if (c.precision < 0)
                c.precision = -1;
        }
        // Steps over the expected character if it comes next; otherwise the position stays, so the
        // tests below can be tried in turn.
        auto next = [&](char16_t expected) {
            if (i < n && format.at(i).unicode() == expected) {
                ++i;
                return true;
            }
            return false;
        };
        if (next(u'h')) {
            c.length = next(u'h') ? LengthModifier::Char : LengthModifier::Short;
        } else if (next(u'l')) {
            c.length = next(u'l') ? LengthModifier::LongLong : LengthModifier::Long;
        } else if (next(u'q') || next(u'L')) {
            c.length = LengthModifier::LongLong; // L also means long double, see below
            // The character just passed tells which of the two matched. For integers both read a
            // long long; only the floating conversions treat L as long double.
            if (format.at(i - 1) == QLatin1Char('L'))
                c.length = LengthModifier::LongDouble;
        } else if (next(u'z')) {
            c.length = LengthModifier::Size;
        } else if (next(u'j')) {
            c.length = LengthModifier::IntMax;
        } else if (next(u't')) {
            c.length = LengthModifier::PtrDiff;
        } else if (next(u'w')) {
            c.length = LengthModifier::Wide;
        } else if (next(u'I')) {
            if (next(u'6')) {
                next(u'4');
                c.length = LengthModifier::LongLong;
            } else if (next(u'3')) {
                next(u'2');
                c.length = LengthModifier::None;
            } else {
                c.length = LengthModifier::Size;
            }
        }
        // The format ended before a conversion character, so the rest is kept as text: "100%"
        // prints as it stands.
        if (i >= n) {
            out += format.mid(start);
            break;
        }
        c.conversion = format.at(i++).unicode();
        switch (c.conversion) {
        case u'd':
        case u'i': {
            // Arguments narrower than int arrive as int, so they are fetched as int and cut back:
            // 300 under %hhd prints 44. Fetching another type than the caller passed would also
            // upset the arguments after it.
            long long v;
            switch (c.length) {
            case LengthModifier::Char: v = static_cast<signed char>(va_arg(args, int)); break;
            case LengthModifier::Short: v = static_cast<short>(va_arg(args, int)); break;
            case LengthModifier::Long: v = va_arg(args, long); break;
            case LengthModifier::LongLong:
            case LengthModifier::LongDouble: v = va_arg(args, long long); break;
            case LengthModifier::Size:
            case LengthModifier::PtrDiff: v = va_arg(args, ptrdiff_t); break;
            case LengthModifier::IntMax: v = va_arg(args, intmax_t); break;
            default: v = va_arg(args, int); break;
            }
            // Each signed size is now a long long, so a single ll specification prints them all.
            out += printNarrow(narrowSpec(c, "ll", char(c.conversion)), v);
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            unsigned long long v;
            switch (c.length) {
            // Cutting back to the narrow type drops the bits from promotion: -1 under %hhx prints
            // ff, not ffffffff.
            case LengthModifier::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case LengthModifier::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case LengthModifier::Long: v = va_arg(args, unsigned long); break;
            case LengthModifier::LongLong:
            case LengthModifier::LongDouble: v = va_arg(args, unsigned long long); break;
            case LengthModifier::Size:
            case LengthModifier::PtrDiff: v = va_arg(args, size_t); break;
            case LengthModifier::IntMax: v = va_arg(args, uintmax_t); break;
            default: v = va_arg(args, unsigned); break;
            }
            out += printNarrow(narrowSpec(c, "ll", char(c.conversion)), v);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // Without L the argument is a double, since a float is promoted when passed; an l
            // modifier changes nothing here.
            if (c.length == LengthModifier::LongDouble)
                out += printNarrow(narrowSpec(c, "L", char(c.conversion)), va_arg(args, long double));
            else
                out += printNarrow(narrowSpec(c, "", char(c.conversion)), va_arg(args, double));
            break;
        case u'c':
        case u'C':
            out += pad(fromCodePoint(va_arg(args, int)), c);
            break;
        case u's':
        case u'S': {
            // %S, %ls and %ws take UTF-16 text of OdChar, not wchar_t; a plain %s takes UTF-8.
            const bool wide = c.conversion == u'S' || c.length == LengthModifier::Long
                || c.length == LengthModifier::Wide;
            QString text;
            if (wide) {
                const OdChar* p = va_arg(args, const OdChar*);
                text = p ? QString::fromUtf16(p) : QStringLiteral("(null)");
            } else {
                const char* p = va_arg(args, const char*);
                text = p ? QString::fromUtf8(p) : QStringLiteral("(null)");
            }
            // Precision counts UTF-16 units after decoding, not bytes: %.3s of "abcdef" gives
            // "abc". The whole argument is read first, so it needs its terminating zero even with
            // a precision.
            if (c.precision >= 0 && c.precision < text.size())
                text.truncate(c.precision);
            out += pad(text, c);
            break;
        }
        case u'p':
            out += printNarrow(narrowSpec(c, "", 'p'), va_arg(args, void*));
            break;
        case u'n': {
            int* p = va_arg(args, int*);
            if (p)
                *p = int(out.size());
            break;
        }
        default:
            // Not a conversion: kept as written.
            out += format.mid(start, i - start);
            break;
        }
    }
    return out;
}

QString fromWide(const wchar_t* text, qsizetype length = -1)
{
    if (!text)
        return QString();
    // A negative length means the text ends at its terminating zero.
    if (length < 0)
        length = qsizetype(std::wcslen(text));
    return QString::fromWCharArray(text, length);
}

bool isTrimSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

// ---- OdString --------------------------------------------------------------

OdString::OdString(const OdChar* text)
    : m_str(text ? QString::fromUtf16(text) : QString())
{
}

// A length of -1 makes Qt read up to the terminating zero.
OdString::OdString(const OdChar* text, int length)
    : m_str(text ? QString::fromUtf16(text, length) : QString())
{
}

OdString::OdString(const wchar_t* text) : m_str(fromWide(text)) {}

OdString::OdString(const char* utf8) : m_str(utf8 ? QString::fromUtf8(utf8) : QString()) {}

OdString::OdString(const char* text, OdCodePageId codePage)
    : m_str(OdCodePage::decode(text, -1, codePage))
{
}

OdString::OdString(const char* text, int length, OdCodePageId codePage)
    : m_str(OdCodePage::decode(text, length, codePage))
{
}

// The bytes are taken as UTF-8; text in another code page goes through toOdString.
OdString::OdString(const OdAnsiString& text) : m_str(QString::fromUtf8(text.bytes())) {}

OdString::OdString(OdChar ch, int repeat) : m_str(std::max(repeat, 0), QChar(ch)) {}

OdChar OdString::getAt(int index) const
{
    // Out of range gives 0, which a zero character within the text gives as well.
    if (index < 0 || index >= m_str.size())
        return 0;
    return m_str.at(index).unicode();
}

void OdString::setAt(int index, OdChar ch)
{
    // An index out of range is ignored; the string does not grow.
    if (index >= 0 && index < m_str.size())
        m_str[index] = QChar(ch);
}

int OdString::compare(const OdString& other) const
{
    return m_str.compare(other.m_str, Qt::CaseSensitive);
}

int OdString::iCompare(const OdString& other) const
{
    return m_str.compare(other.m_str, Qt::CaseInsensitive);
}

OdString OdString::mid(int first) const
{
    first = clampIndex(first, getLength());
    return m_str.mid(first);
}

OdString OdString::mid(int first, int count) const
{
    first = clampIndex(first, getLength());
    // Qt would take a negative count as everything to the end; here it gives an empty string.
    if (count < 0)
        count = 0;
    return m_str.mid(first, count);
}

OdString OdString::left(int count) const
{
    return m_str.left(std::max(count, 0));
}

OdString OdString::right(int count) const
{
    return m_str.right(std::max(count, 0));
}

int OdString::find(OdChar ch, int start) const
{
    // Negative starts are refused because Qt would count them from the end.
    if (start < 0 || start >= getLength())
        return -1;
    return int(m_str.indexOf(QChar(ch), start));
}

int OdString::find(const OdString& text, int start) const
{
    // Unlike the search for a character, a start equal to the length is allowed, so empty text is
    // found there.
    if (start < 0 || start > getLength())
        return -1;
    return int(m_str.indexOf(text.m_str, start));
}

int OdString::reverseFind(OdChar ch) const
{
    return int(m_str.lastIndexOf(QChar(ch)));
}

int OdString::findOneOf(const OdString& characters) const
{
    for (int i = 0; i < getLength(); ++i) {
        // The order within the set does not matter; the lowest position in this string wins.
        if (characters.m_str.contains(m_str.at(i)))
            return i;
    }
    return -1;
}

int OdString::replace(OdChar oldChar, OdChar newChar)
{
    const int count = int(m_str.count(QChar(oldChar)));
    if (count)
        m_str.replace(QChar(oldChar), QChar(newChar));
    return count;
}

int OdString::replace(const OdString& oldText, const OdString& newText)
{
    // Empty text would match at every position, so it is treated as not found.
    if (oldText.isEmpty())
        return 0;
    const int count = int(m_str.count(oldText.m_str));
    if (count)
        m_str.replace(oldText.m_str, newText.m_str);
    return count;
}

int OdString::remove(OdChar ch)
{
    const int before = getLength();
    m_str.remove(QChar(ch));
    return before - getLength();
}

int OdString::insert(int index, OdChar ch)
{
    m_str.insert(clampIndex(index, getLength()), QChar(ch));
    return getLength();
}

int OdString::insert(int index, const OdString& text)
{
    m_str.insert(clampIndex(index, getLength()), text.m_str);
    return getLength();
}

int OdString::deleteChars(int index, int count)
{
    // A count that runs past the end removes just what is there: 10 from index 3 of a 5-character
    // string removes 2.
    if (index >= 0 && index < getLength() && count > 0)
        m_str.remove(index, count);
    return getLength();
}

OdString& OdString::makeUpper()
{
    m_str = m_str.toUpper();
    return *this;
}

OdString& OdString::makeLower()
{
    m_str = m_str.toLower();
    return *this;
}

OdString& OdString::makeReverse()
{
    // Reversed by code point, so that surrogate pairs stay in order.
    const QList<uint> codePoints = m_str.toUcs4();
    QString reversed;
    reversed.reserve(m_str.size());
    for (auto it = codePoints.crbegin(); it != codePoints.crend(); ++it) {
        const char32_t cp = *it;
        reversed += QString::fromUcs4(&cp, 1);
    }
    m_str = reversed;
    return *this;
}

OdString& OdString::trimLeft()
{
    qsizetype i = 0;
    // The index is tested first, so a string of nothing but spaces ends up empty without reading
    // past its end.
    while (i < m_str.size() && isTrimSpace(m_str.at(i)))
        ++i;
    m_str.remove(0, i);
    return *this;
}

OdString& OdString::trimLeft(OdChar ch)
{
    return trimLeft(OdString(ch));
}

OdString& OdString::trimLeft(const OdString& characters)
{
    qsizetype i = 0;
    while (i < m_str.size() && characters.m_str.contains(m_str.at(i)))
        ++i;
    m_str.remove(0, i);
    return *this;
}

OdString& OdString::trimRight()
{
    qsizetype i = m_str.size();
    // i is the length to keep, so the character tested is the one before it.
    while (i > 0 && isTrimSpace(m_str.at(i - 1)))
        --i;
    m_str.truncate(i);
    return *this;
}

OdString& OdString::trimRight(OdChar ch)
{
    return trimRight(OdString(ch));
}

OdString& OdString::trimRight(const OdString& characters)
{
    qsizetype i = m_str.size();
    while (i > 0 && characters.m_str.contains(m_str.at(i - 1)))
        --i;
    m_str.truncate(i);
    return *this;
}

OdString& OdString::format(const OdChar* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    formatV(formatText, args);
    va_end(args);
    return *this;
}

OdString& OdString::format(const wchar_t* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    // This list belongs to the call and is not used again, so no copy is needed.
    m_str = formatUtf16(fromWide(formatText), args);
    va_end(args);
    return *this;
}

OdString& OdString::format(const char* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    formatV(formatText, args);
    va_end(args);
    return *this;
}

OdString& OdString::formatV(const OdChar* formatText, va_list args)
{
    va_list copy;
    // On some platforms a va_list is passed by address and would be advanced for the caller too;
    // the copy leaves the caller's list usable.
    va_copy(copy, args);
    // The result is built in full before m_str is replaced, so an argument may point into this
    // string's own text.
    m_str = formatUtf16(formatText ? QString::fromUtf16(formatText) : QString(), copy);
    va_end(copy);
    return *this;
}

OdString& OdString::formatV(const char* formatText, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    m_str = formatUtf16(formatText ? QString::fromUtf8(formatText) : QString(), copy);
    va_end(copy);
    return *this;
}

OdAnsiString OdString::toAnsiString(OdCodePageId codePage) const
{
    return OdAnsiString(*this, codePage);
}

// ---- OdAnsiString ----------------------------------------------------------

OdAnsiString::OdAnsiString(const OdString& text, OdCodePageId codePage)
    : m_bytes(OdCodePage::encode(text.qString(), codePage))
{
}

char OdAnsiString::getAt(int index) const
{
    if (index < 0 || index >= m_bytes.size())
        return 0;
    return m_bytes.at(index);
}

int OdAnsiString::compare(const OdAnsiString& other) const
{
    return m_bytes.compare(other.m_bytes, Qt::CaseSensitive);
}

int OdAnsiString::iCompare(const OdAnsiString& other) const
{
    return m_bytes.compare(other.m_bytes, Qt::CaseInsensitive);
}

OdAnsiString OdAnsiString::mid(int first, int count) const
{
    first = clampIndex(first, getLength());
    // A negative count means everything up to the end.
    return OdAnsiString(m_bytes.mid(first, count < 0 ? -1 : count));
}

OdAnsiString OdAnsiString::left(int count) const
{
    return OdAnsiString(m_bytes.left(std::max(count, 0)));
}

OdAnsiString OdAnsiString::right(int count) const
{
    return OdAnsiString(m_bytes.right(std::max(count, 0)));
}

int OdAnsiString::find(char ch, int start) const
{
    if (start < 0 || start >= getLength())
        return -1;
    return int(m_bytes.indexOf(ch, start));
}

int OdAnsiString::find(const OdAnsiString& text, int start) const
{
    if (start < 0 || start > getLength())
        return -1;
    return int(m_bytes.indexOf(text.m_bytes, start));
}

OdAnsiString& OdAnsiString::makeUpper()
{
    m_bytes = m_bytes.toUpper();
    return *this;
}

OdAnsiString& OdAnsiString::makeLower()
{
    m_bytes = m_bytes.toLower();
    return *this;
}

OdAnsiString& OdAnsiString::format(const char* formatText, ...)
{
    va_list args;
    va_start(args, formatText);
    formatV(formatText, args);
    va_end(args);
    return *this;
}

OdAnsiString& OdAnsiString::formatV(const char* formatText, va_list args)
{
    if (!formatText) {
        m_bytes.clear();
        return *this;
    }
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its copy of the list, so the second pass needs a
    // fresh one.
    const int n = std::vsnprintf(nullptr, 0, formatText, copy);
    va_end(copy);
    if (n < 0) {
        m_bytes.clear();
        return *this;
    }
    // One extra byte takes the zero that vsnprintf writes and is cut off afterwards: "%d" with 42
    // measures 2, allocates 3 and keeps 2.
    QByteArray buffer(n + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), size_t(n) + 1, formatText, copy);
    va_end(copy);
    buffer.truncate(n);
    m_bytes = buffer;
    return *this;
}

OdString OdAnsiString::toOdString(OdCodePageId codePage) const
{
    return OdString(m_bytes.constData(), getLength(), codePage);
}
