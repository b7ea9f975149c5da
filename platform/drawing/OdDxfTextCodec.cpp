/*
 * Turns the bytes of DXF texts into QStrings and back, in UTF-8 or in a legacy code page. The
 * file's version and code page names choose the codec; one without a page object means UTF-8, and
 * the other methods branch on that. Decoding converts the bytes first and resolves \U+XXXX escapes
 * after, while encoding writes such escapes for characters the page cannot hold. Caret codes for
 * control characters are written by the encoder but resolved by a separate step that the caller
 * runs on decoded text.
 */
#include "drawing/OdDxfTextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstdio>
#include <cstring>

// The converters carry state that encodeChar resets and uses even though it is const, so codecs
// sharing a page must not encode on several threads at once.
struct OdDxfTextCodec::CodePage
{
    explicit CodePage(const QByteArray& converter)
        : name(converter)
        , decoder(converter.constData(), QStringConverter::Flag::Stateless)
        , encoder(converter.constData(), QStringConverter::Flag::Stateless)
    {
    }

    QByteArray name;
    QStringDecoder decoder;
    QStringEncoder encoder;
};

namespace {

// windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned
// bytes keep their Latin-1 code points so that nothing is lost.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives one UTF-16 unit for each byte and cannot fail: 0x80 becomes U+20AC through the table, 0xE9
// stays U+00E9.
QString fromCp1252(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* to = text.data();
    for (const char b : bytes) {
        const unsigned char c = static_cast<unsigned char>(b);
        *to++ = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The \U+XXXX escape at text[i], or -1 when there is none.
int unicodeEscapeAt(QStringView text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != u'\\' || (text[i + 1] != u'U' && text[i + 1] != u'u')
        || text[i + 2] != u'+')
        return -1;
    int value = 0;
    for (qsizetype k = i + 3; k < i + 7; ++k) {
        const int digit = hexValue(text[k].unicode());
        if (digit < 0)
            return -1;
        // For "\U+00E9" the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
        value = value * 16 + digit;
    }
    return value;
}

// U+00E9 takes the second branch and gives 0xC3 0xA9. Surrogates are not checked here; the callers
// join pairs and replace lone ones first.
void appendUtf8(char32_t c, QByteArray& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUnicodeEscape(char16_t unit, QByteArray& out)
{
    // Seven characters and the NUL fill the buffer exactly; a 16-bit unit never needs more than
    // four digits.
    char buffer[8];
    std::snprintf(buffer, sizeof(buffer), "\\U+%04X", unsigned(unit));
    out += buffer;
}

bool startsWithIgnoringCase(QByteArrayView text, const char* prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    return text.size() >= n && qstrnicmp(text.data(), n, prefix, n) == 0;
}

} // namespace

OdDxfTextCodec::OdDxfTextCodec() = default;

OdDxfTextCodec::OdDxfTextCodec(std::shared_ptr<CodePage> page) : m_page(std::move(page)) {}

QByteArray OdDxfTextCodec::converterName(QByteArrayView dwgCodePage)
{
    const QByteArray name = dwgCodePage.trimmed().toByteArray().toUpper();
    if (name.isEmpty())
        return QByteArray();
    QByteArray candidate;
    if (name == "UTF8" || name == "UTF-8")
        return QByteArrayLiteral("UTF-8");
    // Names that break the pattern of their family come before the prefix rules, which would make
    // windows-932 of ANSI_932. By those rules ANSI_1252 gives windows-1252, DOS850 gives IBM850
    // and ISO8859-1 gives ISO-8859-1.
    if (name == "ANSI_932" || name == "DOS932")
        candidate = "windows-31j";
    else if (name == "ANSI_936" || name == "GB2312")
        candidate = "GBK";
    else if (name == "ANSI_949" || name == "KSC5601")
        candidate = "windows-949";
    else if (name == "ANSI_950" || name == "BIG5")
        candidate = "Big5";
    else if (name == "ANSI_1361" || name == "JOHAB")
        candidate = "johab";
    else if (name == "MACINTOSH")
        candidate = "macintosh";
    else if (startsWithIgnoringCase(name, "ANSI_"))
        candidate = "windows-" + name.mid(5);
    else if (startsWithIgnoringCase(name, "DOS"))
        candidate = "IBM" + name.mid(3);
    else if (startsWithIgnoringCase(name, "ISO8859-"))
        candidate = "ISO-8859-" + name.mid(8);
    else
        return QByteArray();
    // Which converters exist depends on the Qt build, so a known name can still end up empty here;
    // forCodePage then takes windows-1252.
    if (!QStringDecoder(candidate.constData()).isValid() || !QStringEncoder(candidate.constData()).isValid())
        return QByteArray();
    return candidate;
}

OdDxfTextCodec OdDxfTextCodec::forCodePage(QByteArrayView dwgCodePage)
{
    QByteArray converter = converterName(dwgCodePage);
    if (converter == "UTF-8")
        return OdDxfTextCodec();
    if (converter.isEmpty())
        converter = QByteArrayLiteral("windows-1252");
    return OdDxfTextCodec(std::make_shared<CodePage>(converter));
}

bool OdDxfTextCodec::versionUsesUtf8(QByteArrayView dxfVersionName)
{
    const QByteArrayView v = dxfVersionName.trimmed();
    // A missing or malformed version counts as UTF-8. That loses little, since decodeRaw falls
    // back to windows-1252 for bytes that are not valid UTF-8.
    if (v.size() != 6 || !startsWithIgnoringCase(v, "AC"))
        return true;
    int number = 0;
    for (qsizetype i = 2; i < 6; ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;  // "AC1.50", "AC2.10": very old files
        number = number * 10 + (v[i] - '0');
    }
    // AC1018 gives 1018 and keeps the code page; AC1021 is the first version read as UTF-8.
    return number >= 1021;
}

namespace {
QByteArray& UnnamedCodePage()
{
    // One value for the whole process, made on first use. Assigning it takes no lock, so it has to
    // be set before other threads read it.
    static QByteArray page;
    return page;
}
} // namespace

void OdDxfTextCodec::setUnnamedCodePage(const QByteArray& dwgCodePage)
{
    UnnamedCodePage() = dwgCodePage;
}

// forFile and forCodePage do not look at this value; a caller that wants it passes it in as the
// code page.
QByteArray OdDxfTextCodec::unnamedCodePage()
{
    return UnnamedCodePage();
}

OdDxfTextCodec OdDxfTextCodec::forFile(QByteArrayView dxfVersionName, QByteArrayView dwgCodePage)
{
    // The version outranks the code page: an AC1021 file that names ANSI_1252 is still read as
    // UTF-8.
    if (versionUsesUtf8(dxfVersionName))
        return OdDxfTextCodec();
    return forCodePage(dwgCodePage);
}

QByteArray OdDxfTextCodec::name() const
{
    return m_page ? m_page->name : QByteArrayLiteral("UTF-8");
}

// A backslash rules a text out because it may start an escape; control characters pass.
bool OdDxfTextCodec::isPlainAscii(std::string_view bytes)
{
    // Eight bytes at a time: a byte of 0x80 or above sets its top bit, and a
    // backslash is a naught byte once the word is xored with backslashes.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kTops = 0x8080808080808080ull;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const uint64_t slashes = word ^ (kOnes * '\\');
        // A backslash xors to 0, and 0 - 1 borrows, which sets the top bit; 'A' xors to 0x1D, and
        // 0x1C & ~0x1D leaves it clear. A borrow can also mark the byte above, but only when a
        // real backslash lies below it, so the answer holds.
        if ((word | ((slashes - kOnes) & ~slashes)) & kTops)
            return false;
    }
    for (; left > 0; ++p, --left) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || c == '\\')
            return false;
    }
    return true;
}

QString OdDxfTextCodec::decodeRaw(std::string_view bytes) const
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    if (m_page)
        return m_page->decoder.decode(view);
    // The decoder is made anew for each text, because its error mark would otherwise send later
    // valid texts to the fallback.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    // One invalid sequence moves the whole text to windows-1252, so that a lone 0xE9 reads as
    // U+00E9 and not as a replacement character.
    if (utf8.hasError())
        return fromCp1252(bytes);
    return text;
}

QString OdDxfTextCodec::decode(std::string_view bytes) const
{
    if (isPlainAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // Escapes are looked for after the conversion, since in double-byte pages such as Shift-JIS a
    // 0x5C byte can be the second half of a character.
    return unescape(decodeRaw(bytes));
}

QString OdDxfTextCodec::unescape(const QString& text) const
{
    // In UTF-8 files an escape stays as written, and encodeText leaves it alone there too, so it
    // survives a round trip.
    if (!m_page || !text.contains(u'\\'))
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int escaped = text[i] == u'\\' ? unicodeEscapeAt(text, i) : -1;
        if (escaped >= 0) {
            // An escape holds one UTF-16 unit, so two in a row can form a pair: \U+D83D\U+DE00
            // becomes U+1F600.
            result += QChar(char16_t(escaped));
            // Six here and one from the loop step over the seven units of the escape.
            i += 6;
        } else {
            result += text[i];
        }
    }
    return result;
}

void OdDxfTextCodec::encode(QStringView text, QByteArray& out) const
{
    encodeText(text, true, out);
}

// An escape spelled out in the text goes to the file untouched and reads back as its character in
// a legacy file; encode guards against that.
void OdDxfTextCodec::encodeRaw(QStringView text, QByteArray& out) const
{
    encodeText(text, false, out);
}

void OdDxfTextCodec::encodeText(QStringView text, bool escapeBackslashes, QByteArray& out) const
{
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 || (c < 0x20 && c != u'\t') || c == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        // The text is appended, so what out already holds is kept.
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* to = out.data() + at;
        for (const QChar ch : text)
            *to++ = char(ch.unicode());
        return;
    }

    // In a legacy page, encode writes a literal \U+00E9 as \U+005CU+00E9. On reading, unescape
    // makes a backslash of the first seven units and goes on behind them, so the rest is not taken
    // for an escape.
    const bool legacy = m_page != nullptr;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t') {
            out += '^';
            // A line feed, 0x0A, becomes "^J". A caret already in the text is not escaped here;
            // that takes escapeCarets beforehand.
            out += char(c + 0x40);
        } else if (c == u'\\' && legacy && escapeBackslashes && unicodeEscapeAt(text, i) >= 0) {
            // A literal "\U+XXXX" must not turn into the character on reading.
            appendUnicodeEscape(c, out);
        } else if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char16_t low = text[++i].unicode();
            if (legacy) {
                // Escapes hold 16-bit units, so a character beyond them takes two.
                appendUnicodeEscape(c, out);
                appendUnicodeEscape(low, out);
            } else {
                appendUtf8(QChar::surrogateToUcs4(c, low), out);
            }
        } else {
            encodeChar(c, out);
        }
    }
}

void OdDxfTextCodec::encodeChar(char32_t c, QByteArray& out) const
{
    if (!m_page) {
        // A lone surrogate has no UTF-8 form.
        appendUtf8(QChar::isSurrogate(c) ? char32_t(0xFFFD) : c, out);
        return;
    }
    // Nothing is cut off here, as encodeText passes single 16-bit units and handles surrogate
    // pairs itself.
    const char16_t unit = char16_t(c);
    const QStringView one(&unit, 1);
    // Converters put a substitute where a character has no code and keep
    // their error mark from then on, so the test is whether it reads back.
    m_page->encoder.resetState();
    const QByteArray bytes = m_page->encoder.encode(one);
    m_page->decoder.resetState();
    const QString back = m_page->decoder.decode(QByteArrayView(bytes));
    // In windows-1252, U+20AC becomes 0x80 and reads back the same, so the byte is kept; U+4E2D
    // does not, and is written as \U+4E2D.
    const bool exact = !bytes.isEmpty() && back == one;
    if (exact)
        out.append(bytes);
    else
        appendUnicodeEscape(unit, out);
}

OdDxfTextCodec::CaretText OdDxfTextCodec::caretText(QStringView dxfType)
{
    if (dxfType == u"TEXT" || dxfType == u"ATTRIB" || dxfType == u"ATTDEF")
        return CaretText::Value;
    if (dxfType == u"MTEXT")
        return CaretText::Contents;
    return CaretText::None;
}

bool OdDxfTextCodec::decodeCarets(QString& text)
{
    // Without a caret the text is left untouched; true means that one was found, even if the
    // result is the same.
    qsizetype at = text.indexOf(QLatin1Char('^'));
    if (at < 0)
        return false;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(at));
    const qsizetype n = text.size();
    for (qsizetype i = at; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The 0 after the end matches neither case, so a caret that ends the text is kept.
        const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
        // The caret and its blank are consumed together, so "^ J" gives "^J" and is not read again
        // as a line feed.
        if (c == u'^' && next == u' ') {
            out += QLatin1Char('^');
            ++i;
        } else if (c == u'^' && next >= u'@' && next <= u'_') {
            // '@' to '_' map to 0x00 to 0x1F: "^J" is 0x4A - 0x40 = 0x0A. Other pairs, such as
            // "^j", stay as they are.
            out += QChar(char16_t(next - 0x40));
            ++i;
        } else {
            out += QChar(c);
        }
    }
    text = out;
    return true;
}

// The counterpart of decodeCarets for literal carets: "^J" becomes "^ J", which decodes to "^J"
// again.
QString OdDxfTextCodec::escapeCarets(QStringView text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar ch : text) {
        out += ch;
        if (ch == QLatin1Char('^'))
            out += QLatin1Char(' ');
    }
    return out;
}
