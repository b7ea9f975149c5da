/*
 * Writes a point, or its offset from a reference, as three components formatted with the same unit
 * mode and precision.
 */
#include "ui/statusbar/HmCoordinateText.h"

#include "lisp/HmLispUnits.h"

#include <algorithm>

QString HmCoordinateText(const OdGePoint3d& point, const OdGePoint3d* reference, const HmLinearUnits& units)
{
    // A drawing with values out of range still shows something readable.
    const int mode = units.mode >= 1 && units.mode <= 5 ? units.mode : 2;
    // A precision of -1 becomes 0 and 12 becomes 8.
    const int precision = std::clamp(units.precision, 0, 8);
    OdGePoint3d shown = point;
    if (reference)
        shown = OdGePoint3d(point.x - reference->x, point.y - reference->y, point.z - reference->z);
    // One arg call fills all three places at once, so formatted text is not searched for place
    // markers.
    const QString text = QStringLiteral("%1, %2, %3")
                             .arg(HmLisp::FormatDistance(shown.x, mode, precision),
                                  HmLisp::FormatDistance(shown.y, mode, precision),
                                  HmLisp::FormatDistance(shown.z, mode, precision));
    return reference ? QLatin1Char('@') + text : text;
}
