/*
 * Maps typed colour text to an index and back through one table of names.
 */
#include "properties/HmColorNames.h"

#include <array>

namespace {

// The position sets the index: RED at 0 is colour 1 and WHITE at 6 is colour 7, so reordering
// changes both directions.
const std::array<const char*, 7> kStandardNames = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};

} // namespace

std::optional<OdInt16> HmParseColor(const QString& given)
{
    const QString text = given.trimmed().toUpper();
    if (text == QLatin1String("BYLAYER"))
        return OdInt16(256);
    if (text == QLatin1String("BYBLOCK"))
        return OdInt16(0);
    for (size_t i = 0; i < kStandardNames.size(); ++i)
        if (text == QLatin1String(kStandardNames[i]))
            return OdInt16(i + 1);
    bool ok = false;
    // The range includes both ends, so "256" equals BYLAYER and "0" equals BYBLOCK.
    const int index = text.toInt(&ok);
    if (ok && index >= 0 && index <= 256)
        return OdInt16(index);
    return std::nullopt;
}

QString HmColorText(OdInt16 index)
{
    if (index == 256)
        return QStringLiteral("BYLAYER");
    if (index == 0)
        return QStringLiteral("BYBLOCK");
    if (index >= 1 && index <= OdInt16(kStandardNames.size()))
        return QString::fromLatin1(kStandardNames[size_t(index - 1)]);
    return QString::number(index);
}
