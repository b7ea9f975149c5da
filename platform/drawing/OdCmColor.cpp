/*
 * Packs a colour into one 32-bit value, with the method in the top byte and either an index or
 * red, green and blue below it, and translates between those forms. The setters write the whole
 * value, and the getters look at the method first to decide how the lower bits are to be read. The
 * constant palette links the two forms: an index is looked up directly, while an RGB colour is
 * matched to its nearest entry. The text functions of OdCmColor build on these setters and
 * getters.
 */
#include "drawing/OdCmColor.h"

#include <QStringList>

#include <climits>

namespace {

// The standard 256-colour palette. Index 0 (by block) and 7 (foreground) are
// drawn in the foreground colour; the values here are for lookups.
const OdUInt32 kPalette[256] = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
    0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
    0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
    0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
    0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,
    0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
    0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,
    0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
    0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
    0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,
    0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,
    0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
    0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,
    0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
    0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,
    0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
    0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
};

} // namespace

// The pointer leads to 256 constant entries that last as long as the process; the caller must not
// free it.
const OdUInt32* odcmStandardPalette()
{
    return kPalette;
}

OdUInt32 odcmLookupRGB(OdUInt8 index)
{
    return kPalette[index];
}

// The methods with a fixed index replace the whole value, so by layer becomes 0xC0000100 (index
// 256) and by block 0xC1000000. The remaining methods keep the lower 24 bits, which are then read
// under the new method, so set the index or RGB afterwards; setColorIndex and setRGB also set the
// method themselves.
void OdCmEntityColor::setColorMethod(ColorMethod method)
{
    switch (method) {
    case kByLayer:
        m_value = (OdUInt32(kByLayer) << 24) | kACIbyLayer;
        break;
    case kByBlock:
        m_value = (OdUInt32(kByBlock) << 24) | kACIbyBlock;
        break;
    case kForeground:
        m_value = (OdUInt32(kForeground) << 24) | kACIforeground;
        break;
    case kNone:
        m_value = (OdUInt32(kNone) << 24) | kACInone;
        break;
    default:
        m_value = (OdUInt32(method) << 24) | (m_value & 0xFFFFFF);
        break;
    }
}

// For the four fixed methods the answer depends on the top byte alone, whatever the lower bits
// hold. A true colour has no index of its own and gets the nearest one, at the cost of a palette
// search on each call: RGB 255,0,0 gives 1.
OdInt16 OdCmEntityColor::colorIndex() const
{
    switch (colorMethod()) {
    case kByLayer:
        return kACIbyLayer;
    case kByBlock:
        return kACIbyBlock;
    case kForeground:
        return kACIforeground;
    case kNone:
        return kACInone;
    case kByACI:
    case kByDgnIndex:
        return OdInt16(m_value & 0xFFFF);
    default:
        return OdInt16(lookUpACI(red(), green(), blue()));
    }
}

void OdCmEntityColor::setColorIndex(OdInt16 index)
{
    // Index 7 gets no branch of its own and is stored as kByACI, not as kForeground. In the last
    // branch, the cast to 16 bits keeps a negative index from spilling its sign into the method
    // byte: 1 gives 0xC3000001, and -1 gives 0xC300FFFF.
    if (index == kACIbyLayer)
        setColorMethod(kByLayer);
    else if (index == kACIbyBlock)
        setColorMethod(kByBlock);
    else if (index == kACInone)
        setColorMethod(kNone);
    else
        m_value = (OdUInt32(kByACI) << 24) | OdUInt16(index);
}

void OdCmEntityColor::setRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
    // Any earlier method or index is overwritten: 255,128,0 gives 0xC2FF8000.
    m_value = (OdUInt32(kByColor) << 24) | (OdUInt32(r) << 16) | (OdUInt32(g) << 8) | b;
}

OdUInt8 OdCmEntityColor::red() const
{
    // An ACI colour holds only an index in its lower bits, so the component comes from the
    // palette: index 1 is 0xFF0000, and red is 255. Other methods return the stored bits as they
    // are. green and blue follow the same pattern.
    if (colorMethod() == kByACI)
        return OdUInt8(lookUpRGB(OdUInt8(colorIndex())) >> 16);
    return OdUInt8(m_value >> 16);
}

OdUInt8 OdCmEntityColor::green() const
{
    if (colorMethod() == kByACI)
        return OdUInt8(lookUpRGB(OdUInt8(colorIndex())) >> 8);
    return OdUInt8(m_value >> 8);
}

OdUInt8 OdCmEntityColor::blue() const
{
    if (colorMethod() == kByACI)
        return OdUInt8(lookUpRGB(OdUInt8(colorIndex())));
    return OdUInt8(m_value);
}

// Searches for the smallest sum of squared differences in red, green and blue. Entry 0 is left out
// because that index means by block, so black gives 250, the other black entry.
OdUInt8 OdCmEntityColor::lookUpACI(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
    int best = 1;
    long bestDistance = LONG_MAX;
    for (int i = 1; i < 256; ++i) {
        // The conversion to a signed type comes before the subtraction, so a darker palette entry
        // gives a negative difference instead of wrapping round.
        const long dr = long((kPalette[i] >> 16) & 0xFF) - r;
        const long dg = long((kPalette[i] >> 8) & 0xFF) - g;
        const long db = long(kPalette[i] & 0xFF) - b;
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when entries are equally near: white
        // matches both 7 and 255 and gives 7.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return OdUInt8(best);
}

OdUInt32 OdCmEntityColor::lookUpRGB(OdUInt8 index)
{
    return kPalette[index];
}

// The named methods are tested first, because colorIndex would turn them into the plain numbers
// 256 and 0. The colour book name is not part of the text.
OdString OdCmColor::toString() const
{
    if (isByLayer())
        return OdString("BYLAYER");
    if (isByBlock())
        return OdString("BYBLOCK");
    if (isByColor())
        return OdString(QStringLiteral("RGB:%1,%2,%3").arg(red()).arg(green()).arg(blue()));
    return OdString(QString::number(colorIndex()));
}

// The forms are tried in turn, and the colour is changed only once the whole text has been
// accepted, so a false result leaves it as it was. The colour book name is untouched either way.
bool OdCmColor::fromString(const OdString& text)
{
    const QString t = text.qString().trimmed();
    if (t.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0) {
        setColorMethod(OdCmEntityColor::kByLayer);
        return true;
    }
    if (t.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0) {
        setColorMethod(OdCmEntityColor::kByBlock);
        return true;
    }
    if (t.startsWith(QLatin1String("RGB:"), Qt::CaseInsensitive)) {
        // Skips the four characters of "RGB:". Empty parts are kept by split, so "RGB:1,,3" has
        // three parts and fails at the number check, while "RGB:1,2" fails on the count.
        const QStringList parts = t.mid(4).split(QLatin1Char(','));
        if (parts.size() != 3)
            return false;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            rgb[i] = parts[i].trimmed().toInt(&ok);
            // The range is checked while the value is still an int; narrowed to a byte first, 256
            // would pass as 0.
            if (!ok || rgb[i] < 0 || rgb[i] > 255)
                return false;
        }
        setRGB(OdUInt8(rgb[0]), OdUInt8(rgb[1]), OdUInt8(rgb[2]));
        return true;
    }
    bool ok = false;
    const int index = t.toInt(&ok);
    // 0 and 256 are refused because setColorIndex would take them as by block and by layer, which
    // have their own words here. An accepted index is thus stored as kByACI.
    if (!ok || index < 1 || index > 255)
        return false;
    setColorIndex(OdInt16(index));
    return true;
}
