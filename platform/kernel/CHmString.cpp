#include "kernel/CHmString.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {

void AppendLiteral(QString& out, const char* begin, size_t length)
{
    out += QString::fromUtf8(begin, qsizetype(length));
}

void AppendLiteral(QString& out, const wchar_t* begin, size_t length)
{
    out += QString::fromWCharArray(begin, qsizetype(length));
}

QString FromCode(uint32_t code)
{
    const char32_t ch = char32_t(code);
    return QString::fromUcs4(&ch, 1);
}

QString Pad(QString text, int width, bool leftAlign)
{
    if (width > text.size()) {
        const QString fill(width - int(text.size()), QLatin1Char(' '));
        text = leftAlign ? text + fill : fill + text;
    }
    return text;
}

// Numbers go through the C library with a spec rebuilt from the parsed one,
// so flags, width and precision behave as in printf.
template <typename T>
QString FormatNumber(const std::string& spec, T value)
{
    char buffer[512];
    const int written = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (written < 0)
        return QString();
    if (size_t(written) < sizeof buffer)
        return QString::fromLatin1(buffer, written);
    std::string large(size_t(written) + 1, '\0');
    std::snprintf(large.data(), large.size(), spec.c_str(), value);
    return QString::fromLatin1(large.data(), written);
}

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

// A printf of our own: the C library's wide printf treats %s by the locale
// and cannot produce UTF-16, and Qt's takes %ls as UTF-16 where our callers
// pass wchar_t. Everything but strings and characters is handed to snprintf.
template <typename CharT>
QString FormatV(const CharT* fmt, va_list args)
{
    QString out;
    if (!fmt)
        return out;
    const bool wideFormat = sizeof(CharT) != 1;
    const CharT* p = fmt;
    const CharT* literal = p;
    auto flushLiteral = [&] {
        if (p > literal)
            AppendLiteral(out, literal, size_t(p - literal));
    };
    while (*p) {
        if (*p != CharT('%')) {
            ++p;
            continue;
        }
        flushLiteral();
        const CharT* start = p;
        ++p;
        std::string flags;
        while (*p == CharT('-') || *p == CharT('+') || *p == CharT(' ') || *p == CharT('#') || *p == CharT('0'))
            flags += char(*p++);
        int width = -1;
        if (*p == CharT('*')) {
            width = va_arg(args, int);
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++p;
        } else if (*p >= CharT('0') && *p <= CharT('9')) {
            width = 0;
            while (*p >= CharT('0') && *p <= CharT('9'))
                width = width * 10 + int(*p++ - CharT('0'));
        }
        int precision = -1;
        if (*p == CharT('.')) {
            ++p;
            precision = 0;
            if (*p == CharT('*')) {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= CharT('0') && *p <= CharT('9'))
                    precision = precision * 10 + int(*p++ - CharT('0'));
            }
        }
        Length length = Length::None;
        if (*p == CharT('h')) {
            ++p;
            length = Length::Short;
            if (*p == CharT('h')) {
                ++p;
                length = Length::Char;
            }
        } else if (*p == CharT('l')) {
            ++p;
            length = Length::Long;
            if (*p == CharT('l')) {
                ++p;
                length = Length::LongLong;
            }
        } else if (*p == CharT('L')) {
            ++p;
            length = Length::LongDouble;
        } else if (*p == CharT('j')) {
            ++p;
            length = Length::IntMax;
        } else if (*p == CharT('z')) {
            ++p;
            length = Length::Size;
        } else if (*p == CharT('t')) {
            ++p;
            length = Length::PtrDiff;
        } else if (*p == CharT('I') && p[1] == CharT('6') && p[2] == CharT('4')) {
            p += 3;
            length = Length::LongLong;
        }
        const CharT conversion = *p;
        if (!conversion) {
            literal = start;
            break;
        }
        ++p;
        literal = p;

        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        const bool leftAlign = flags.find('-') != std::string::npos;

        switch (conversion) {
        case CharT('%'):
            out += QLatin1Char('%');
            break;
        case CharT('d'):
        case CharT('i'): {
            long long value = 0;
            switch (length) {
            case Length::Long: value = va_arg(args, long); break;
            case Length::LongLong: value = va_arg(args, long long); break;
            case Length::IntMax: value = va_arg(args, intmax_t); break;
            case Length::Size: value = va_arg(args, ptrdiff_t); break;
            case Length::PtrDiff: value = va_arg(args, ptrdiff_t); break;
            case Length::Short: value = short(va_arg(args, int)); break;
            case Length::Char: value = static_cast<signed char>(va_arg(args, int)); break;
            default: value = va_arg(args, int); break;
            }
            out += FormatNumber(spec + "lld", value);
            break;
        }
        case CharT('u'):
        case CharT('o'):
        case CharT('x'):
        case CharT('X'): {
            unsigned long long value = 0;
            switch (length) {
            case Length::Long: value = va_arg(args, unsigned long); break;
            case Length::LongLong: value = va_arg(args, unsigned long long); break;
            case Length::IntMax: value = va_arg(args, uintmax_t); break;
            case Length::Size: value = va_arg(args, size_t); break;
            case Length::PtrDiff: value = va_arg(args, size_t); break;
            case Length::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Length::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            default: value = va_arg(args, unsigned); break;
            }
            out += FormatNumber(spec + "ll" + char(conversion), value);
            break;
        }
        case CharT('f'):
        case CharT('F'):
        case CharT('e'):
        case CharT('E'):
        case CharT('g'):
        case CharT('G'):
        case CharT('a'):
        case CharT('A'):
            if (length == Length::LongDouble)
                out += FormatNumber(spec + "L" + char(conversion), va_arg(args, long double));
            else
                out += FormatNumber(spec + char(conversion), va_arg(args, double));
            break;
        case CharT('c'):
        case CharT('C'):
            out += Pad(FromCode(uint32_t(va_arg(args, int))), width, leftAlign);
            break;
        case CharT('s'):
        case CharT('S'): {
            // The width of the argument follows the format unless a length
            // says otherwise; %S is the opposite of %s.
            bool wideArg = wideFormat;
            if (length == Length::Long)
                wideArg = true;
            else if (length == Length::Short)
                wideArg = false;
            else if (conversion == CharT('S'))
                wideArg = !wideFormat;
            QString text;
            if (wideArg) {
                const wchar_t* s = va_arg(args, const wchar_t*);
                text = s ? QString::fromWCharArray(s) : QStringLiteral("(null)");
            } else {
                const char* s = va_arg(args, const char*);
                text = s ? QString::fromUtf8(s) : QStringLiteral("(null)");
            }
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            out += Pad(text, width, leftAlign);
            break;
        }
        case CharT('p'):
            out += FormatNumber(spec + "p", va_arg(args, void*));
            break;
        case CharT('n'):
            // Writing through a caller's pointer from a message text is never wanted.
            (void)va_arg(args, void*);
            break;
        default:
            // Not a conversion: keep the text as written.
            literal = start;
            break;
        }
    }
    flushLiteral();
    return out;
}

} // namespace

CHmString CHmString::fromEncoded(const QByteArray& bytes, const char* encoding)
{
    QStringDecoder decoder(encoding);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return QString(decoder.decode(bytes));
}

QByteArray CHmString::toEncoded(const char* encoding) const
{
    QStringEncoder encoder(encoding);
    if (!encoder.isValid())
        return m_text.toUtf8();
    return QByteArray(encoder.encode(m_text));
}

int CHmString::compare(const CHmString& other) const
{
    const int result = QString::compare(m_text, other.m_text, Qt::CaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CHmString::compareNoCase(const CHmString& other) const
{
    const int result = QString::compare(m_text, other.m_text, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CHmString::find(const CHmString& what, int start) const
{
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
    for (int i = 0; i < m_text.size(); ++i) {
        if (chars.m_text.contains(m_text.at(i)))
            return i;
    }
    return -1;
}

int CHmString::replace(const CHmString& from, const CHmString& to)
{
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
    m_text.insert(std::clamp(index, 0, int(m_text.size())), text.m_text);
    return *this;
}

CHmString& CHmString::deleteChars(int index, int count)
{
    if (index >= 0 && index < m_text.size() && count > 0)
        m_text.remove(index, count);
    return *this;
}

CHmString CHmString::left(int count) const
{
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

CHmString& CHmString::vformat(const char* fmt, va_list args)
{
    m_text = FormatV(fmt, args);
    return *this;
}

CHmString& CHmString::vformat(const wchar_t* fmt, va_list args)
{
    m_text = FormatV(fmt, args);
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
