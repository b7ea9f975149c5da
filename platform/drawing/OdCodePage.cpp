/*
 * Converts 8-bit text to and from Unicode through one constant table that ties each identifier to
 * its name in drawing files and to the converter name given to Qt. Identifiers are looked up by
 * index, names by scanning. The conversions first ask isUtf8, which also catches identifiers
 * outside the table, and only then read the row without a null test. Where Qt has no converter for
 * a row, the text is treated as UTF-8, and isSupported tells a caller so beforehand.
 */
#include "drawing/OdCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The description has to be unique because fromDescription returns the first match; the encoding
// may repeat, as Shift_JIS does for CP_DOS932 and CP_ANSI_932.
struct CodePageEntry
{
    OdCodePageId id;
    const char* description;
    const char* encoding; // a name the string converters know
};

// Indexed by identifier.
const CodePageEntry kCodePages[] = {
    {CP_UNDEFINED, "", "UTF-8"},
    {CP_ASCII, "ascii", "US-ASCII"},
    {CP_8859_1, "iso8859-1", "ISO-8859-1"},
    {CP_8859_2, "iso8859-2", "ISO-8859-2"},
    {CP_8859_3, "iso8859-3", "ISO-8859-3"},
    {CP_8859_4, "iso8859-4", "ISO-8859-4"},
    {CP_8859_5, "iso8859-5", "ISO-8859-5"},
    {CP_8859_6, "iso8859-6", "ISO-8859-6"},
    {CP_8859_7, "iso8859-7", "ISO-8859-7"},
    {CP_8859_8, "iso8859-8", "ISO-8859-8"},
    {CP_8859_9, "iso8859-9", "ISO-8859-9"},
    {CP_DOS437, "dos437", "IBM437"},
    {CP_DOS850, "dos850", "IBM850"},
    {CP_DOS852, "dos852", "IBM852"},
    {CP_DOS855, "dos855", "IBM855"},
    {CP_DOS857, "dos857", "IBM857"},
    {CP_DOS860, "dos860", "IBM860"},
    {CP_DOS861, "dos861", "IBM861"},
    {CP_DOS863, "dos863", "IBM863"},
    {CP_DOS864, "dos864", "IBM864"},
    {CP_DOS865, "dos865", "IBM865"},
    {CP_DOS869, "dos869", "IBM869"},
    {CP_DOS932, "dos932", "Shift_JIS"},
    {CP_MACINTOSH, "mac-roman", "macintosh"},
    {CP_BIG5, "big5", "Big5"},
    {CP_KSC5601, "ksc5601", "EUC-KR"},
    {CP_JOHAB, "johab", "johab"},
    {CP_DOS866, "dos866", "IBM866"},
    {CP_ANSI_1250, "ANSI_1250", "windows-1250"},
    {CP_ANSI_1251, "ANSI_1251", "windows-1251"},
    {CP_ANSI_1252, "ANSI_1252", "windows-1252"},
    {CP_GB2312, "gb2312", "GB2312"},
    {CP_ANSI_1253, "ANSI_1253", "windows-1253"},
    {CP_ANSI_1254, "ANSI_1254", "windows-1254"},
    {CP_ANSI_1255, "ANSI_1255", "windows-1255"},
    {CP_ANSI_1256, "ANSI_1256", "windows-1256"},
    {CP_ANSI_1257, "ANSI_1257", "windows-1257"},
    {CP_ANSI_874, "ANSI_874", "windows-874"},
    {CP_ANSI_932, "ANSI_932", "Shift_JIS"},
    {CP_ANSI_936, "ANSI_936", "GBK"},
    {CP_ANSI_949, "ANSI_949", "windows-949"},
    {CP_ANSI_950, "ANSI_950", "Big5"},
    {CP_ANSI_1361, "ANSI_1361", "johab"},
    {CP_ANSI_1200, "ANSI_1200", "UTF-16LE"},
    {CP_ANSI_1258, "ANSI_1258", "windows-1258"},
    {CP_UTF_8, "UTF-8", "UTF-8"},
};
// Checks the number of rows only: a row in the wrong place still compiles and makes entry return
// another code page's names.
static_assert(sizeof(kCodePages) / sizeof(kCodePages[0]) == CP_CNT, "one entry per code page");

const CodePageEntry* entry(OdCodePageId id)
{
    if (id < 0 || id >= CP_CNT)
        return nullptr;
    return &kCodePages[id];
}

bool isUtf8(OdCodePageId id)
{
    // The range tests must agree with those in entry, since callers dereference entry(id) once
    // this is false. For example, 46 counts as UTF-8 here and gives null there.
    return id == CP_UNDEFINED || id == CP_UTF_8 || id < 0 || id >= CP_CNT;
}

} // namespace

namespace OdCodePage {

QString description(OdCodePageId id)
{
    const CodePageEntry* e = entry(id);
    return e ? QString::fromLatin1(e->description) : QString();
}

OdCodePageId fromDescription(const QString& description)
{
    if (description.isEmpty())
        return CP_UNDEFINED;
    for (const CodePageEntry& e : kCodePages) {
        if (description.compare(QLatin1String(e.description), Qt::CaseInsensitive) == 0)
            return e.id;
    }
    // An unknown name gives the same result as an empty one, so callers cannot tell the two apart.
    return CP_UNDEFINED;
}

QByteArray converterName(OdCodePageId id)
{
    return isUtf8(id) ? QByteArrayLiteral("UTF-8") : QByteArray(entry(id)->encoding);
}

bool isSupported(OdCodePageId id)
{
    if (isUtf8(id))
        return true;
    QStringDecoder decoder(entry(id)->encoding);
    return decoder.isValid();
}

QString decode(const char* bytes, qsizetype length, OdCodePageId id)
{
    if (!bytes)
        return QString();
    // A negative length means zero-terminated text, measured up to the first zero byte.
    if (length < 0)
        length = qstrlen(bytes);
    if (isUtf8(id))
        return QString::fromUtf8(bytes, length);
    if (id == CP_8859_1)
        return QString::fromLatin1(bytes, length);
    QStringDecoder decoder(entry(id)->encoding);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes, length);
    return decoder.decode(QByteArrayView(bytes, length));
}

QByteArray encode(const QString& text, OdCodePageId id)
{
    if (isUtf8(id))
        return text.toUtf8();
    QStringEncoder encoder(entry(id)->encoding, QStringConverter::Flag::Default);
    if (!encoder.isValid())
        return text.toUtf8();
    // The encoder returns a proxy object; turning it into a QByteArray is what runs the
    // conversion.
    QByteArray out = encoder.encode(text);
    return out;
}

} // namespace OdCodePage
