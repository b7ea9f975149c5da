/*
 * Converts between the bytes of drawing code pages and Unicode, and keeps a process-wide register
 * of big font names with their code pages. An identifier doubles as the index into the table of
 * Windows numbers, so the two have to stay in step. The single-character conversions build or take
 * apart a byte string using the lead-byte ranges and send it through the whole-text conversions,
 * which get a converter name from OdCodePage and leave the mapping to Qt. Storing and finding a
 * big font go through the same key function, so both see the same spelling of a name.
 */
#include "drawing/OdCharMapper.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <map>

namespace {

// Indexed by identifier: the Windows number of each code page.
const uint32_t kWindowsNumbers[] = {
    0,     // CP_UNDEFINED
    20127, // CP_ASCII
    28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, // CP_8859_1 .. CP_8859_9
    437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 869,         // CP_DOS437 .. CP_DOS869
    932,   // CP_DOS932
    10000, // CP_MACINTOSH
    950,   // CP_BIG5
    949,   // CP_KSC5601
    1361,  // CP_JOHAB
    866,   // CP_DOS866
    1250, 1251, 1252, // CP_ANSI_1250 .. CP_ANSI_1252
    936,              // CP_GB2312
    1253, 1254, 1255, 1256, 1257, 874, // CP_ANSI_1253 .. CP_ANSI_874
    932, 936, 949, 950, 1361,          // CP_ANSI_932 .. CP_ANSI_1361
    1200, 1258,                        // CP_ANSI_1200, CP_ANSI_1258
    65001,                             // CP_UTF_8
};
// This checks the count only. Two swapped rows would still compile, so a new identifier needs its
// number at its own position in the table.
static_assert(sizeof(kWindowsNumbers) / sizeof(kWindowsNumbers[0]) == CP_CNT, "one number per code page");

bool inTable(OdCodePageId id)
{
    // Must hold before kWindowsNumbers is indexed. It also shuts out CP_UNDEFINED, whose entry 0
    // only fills the place.
    return id > CP_UNDEFINED && id < CP_CNT;
}

// The lead-byte ranges of the double-byte code pages, inclusive; none for
// the others.
struct LeadRange
{
    uint8_t first;
    uint8_t last;
};

struct DoubleByte
{
    // Points at one of the constant arrays below and owns nothing; null goes with a count of 0.
    const LeadRange* ranges;
    int count;
};

const LeadRange kShiftJis[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
const LeadRange kHighHalf[] = {{0x81, 0xFE}};
const LeadRange kJohab[] = {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};

// The counts are written by hand and must follow the lengths of the arrays, because isLeadByte
// loops up to count. The two identifiers that stand for one double-byte code page share their
// ranges.
DoubleByte doubleByte(OdCodePageId id)
{
    switch (id) {
    case CP_DOS932:
    case CP_ANSI_932:
        return {kShiftJis, 2};
    case CP_BIG5:
    case CP_ANSI_950:
    case CP_KSC5601:
    case CP_ANSI_949:
    case CP_GB2312:
    case CP_ANSI_936:
        return {kHighHalf, 1};
    case CP_JOHAB:
    case CP_ANSI_1361:
        return {kJohab, 3};
    default:
        return {nullptr, 0};
    }
}

// Keyed by the upper-case file name without its folder.
std::map<QString, OdCodePageId>& bigFonts()
{
    static std::map<QString, OdCodePageId> fonts;
    return fonts;
}

QString bigFontKey(const OdString& fileName)
{
    // The extension stays in the key: "fonts/BigFont.shx" becomes "BIGFONT.SHX".
    return QFileInfo(fileName.qString()).fileName().toUpper();
}

} // namespace

OdCodePageId OdCharMapper::ansiCpToDrawingCp(uint32_t ansiCodePage)
{
    // The ANSI identifiers come after the DOS and national ones that share
    // a number, so the last match is the one wanted.
    OdCodePageId found = CP_UNDEFINED;
    // There is no early exit, so a later match overwrites an earlier one: 932 first finds
    // CP_DOS932 and ends as CP_ANSI_932. Starting after CP_UNDEFINED keeps the number 0 from
    // matching its entry.
    for (int id = CP_UNDEFINED + 1; id < CP_CNT; ++id)
        if (kWindowsNumbers[id] == ansiCodePage)
            found = OdCodePageId(id);
    return found;
}

OdResult OdCharMapper::codepageIdToDesc(OdCodePageId id, OdString& description)
{
    const QString name = OdCodePage::description(id);
    if (name.isEmpty())
        return eInvalidInput;
    description = OdString(name);
    return eOk;
}

OdResult OdCharMapper::codepageDescToId(const OdString& description, OdCodePageId& id)
{
    const OdCodePageId found = OdCodePage::fromDescription(description.qString().trimmed());
    if (found == CP_UNDEFINED)
        return eInvalidInput;
    id = found;
    return eOk;
}

OdResult OdCharMapper::codepageIdToWindowsCodepage(OdCodePageId id, uint32_t& windowsCodePage)
{
    if (!inTable(id))
        return eInvalidInput;
    windowsCodePage = kWindowsNumbers[id];
    return eOk;
}

bool OdCharMapper::isSupported(OdCodePageId id)
{
    // The range test comes first, so OdCodePage is asked only about identifiers in the table.
    return inTable(id) && OdCodePage::isSupported(id);
}

bool OdCharMapper::isDoubleByte(OdCodePageId id)
{
    return doubleByte(id).count > 0;
}

bool OdCharMapper::isLeadByte(OdCodePageId id, uint8_t byte)
{
    const DoubleByte db = doubleByte(id);
    for (int i = 0; i < db.count; ++i)
        if (byte >= db.ranges[i].first && byte <= db.ranges[i].last)
            return true;
    return false;
}

OdResult OdCharMapper::toUnicode(OdCodePageId id, const QByteArray& bytes, QString& out)
{
    if (!isSupported(id))
        return eNotImplementedYet;
    // OdCodePage names the converter; its own decode would fall back to UTF-8
    // silently, which is not wanted here.
    QStringDecoder decoder(OdCodePage::converterName(id).constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return eNotImplementedYet;
    // Qt's decode returns a proxy that converts when it is assigned to the string, so hasError has
    // to be read after this line.
    out = decoder.decode(bytes);
    return decoder.hasError() ? eInvalidInput : eOk;
}

OdResult OdCharMapper::fromUnicode(OdCodePageId id, const QString& text, QByteArray& out)
{
    if (!isSupported(id))
        return eNotImplementedYet;
    QStringEncoder encoder(OdCodePage::converterName(id).constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return eNotImplementedYet;
    // As in toUnicode, the assignment runs the conversion, and the error state is valid only
    // afterwards.
    out = encoder.encode(text);
    return encoder.hasError() ? eInvalidInput : eOk;
}

OdResult OdCharMapper::codepageToUnicode(uint32_t code, OdCodePageId id, char32_t& unicode)
{
    QByteArray bytes;
    if (code > 0xFF) {
        // The upper limit is tested before the cast, which would drop higher bits: 0x182A0 shifted
        // by 8 is 0x182 and would pass as lead byte 0x82. For code page 932, 0x82A0 goes on as the
        // bytes 82 A0 and gives U+3042.
        if (code > 0xFFFF || !isLeadByte(id, uint8_t(code >> 8)))
            return eInvalidInput;
        bytes.append(char(code >> 8));
        bytes.append(char(code & 0xFF));
    } else {
        // A lead byte alone is half a character.
        if (isLeadByte(id, uint8_t(code)))
            return eInvalidInput;
        bytes.append(char(code));
    }
    QString text;
    const OdResult result = toUnicode(id, bytes, text);
    if (result != eOk)
        return result;
    // Counting code points rather than UTF-16 units lets a character outside the basic plane count
    // as one. Bytes that decode to two characters are refused here.
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1)
        return eInvalidInput;
    unicode = char32_t(points.front());
    return eOk;
}

OdResult OdCharMapper::unicodeToCodepage(char32_t unicode, OdCodePageId id, uint32_t& code)
{
    // Surrogates and values above 0x10FFFF are not characters, so they are refused before a string
    // is built from them.
    if (unicode > 0x10FFFF || (unicode >= 0xD800 && unicode <= 0xDFFF))
        return eInvalidInput;
    QByteArray bytes;
    const OdResult result = fromUnicode(id, QString::fromUcs4(&unicode, 1), bytes);
    if (result != eOk)
        return result;
    if (bytes.size() == 1) {
        code = uint8_t(bytes[0]);
        return eOk;
    }
    if (bytes.size() == 2 && isLeadByte(id, uint8_t(bytes[0]))) {
        // Each byte goes through uint8_t first, since a signed char such as 0x82 would otherwise
        // widen with its upper bits set. The bytes 82 A0 give 0x82A0.
        code = (uint32_t(uint8_t(bytes[0])) << 8) | uint8_t(bytes[1]);
        return eOk;
    }
    // Reached by longer sequences and by two bytes without a lead byte, such as C3 A9 for U+00E9
    // in UTF-8, which has no lead-byte ranges here.
    return eInvalidInput;
}

void OdCharMapper::addBigFontWithCodepage(const OdString& bigFontFileName, OdCodePageId id)
{
    const QString key = bigFontKey(bigFontFileName);
    // A name without a file part, such as a path ending in a slash, is ignored without notice. The
    // identifier is stored unchecked.
    if (!key.isEmpty())
        bigFonts()[key] = id;
}

OdResult OdCharMapper::getCpByBigFont(const OdString& bigFontFileName, OdCodePageId& id)
{
    const auto found = bigFonts().find(bigFontKey(bigFontFileName));
    if (found == bigFonts().end())
        return eKeyNotFound;
    id = found->second;
    return eOk;
}

void OdCharMapper::removeAllBigFonts()
{
    bigFonts().clear();
}
