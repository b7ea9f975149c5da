/*
 * Turns typed text into numbers, angles and points, and numbers back into text, reading plain
 * numbers in the C locale. Points are built from lengths and angles, which in turn try
 * StringToReal for a plain number. The parsers answer false for text they cannot read, and
 * StringToPoint writes its result only once the whole text has been read.
 */
#include "input/CHmInputText.h"

#include "properties/CHmPropertyUnits.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace HmInputText {

bool StringToReal(const QString& text, double& value)
{
    bool ok = false;
    const double read = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool StringToLength(const QString& text, double& value)
{
    return StringToReal(text, value) || CHmPropertyUnits().ParseLength(text, value);
}

bool StringToInt(const QString& text, int& value)
{
    bool ok = false;
    const int read = QLocale::c().toInt(text.trimmed(), &ok);
    if (ok)
        value = read;
    return ok;
}

bool StringToAngle(const QString& given, double& radians)
{
    QString text = given.trimmed().toLower();
    // Degrees unless a suffix says otherwise: "90", "90d" and "100g" all give pi/2, and "1.5R"
    // gives 1.5 because the text was lowered first.
    double factor = M_PI / 180.0;
    if (text.endsWith(QLatin1Char('r'))) {
        factor = 1.0;
        text.chop(1);
    } else if (text.endsWith(QLatin1Char('g'))) {
        factor = M_PI / 200.0;
        text.chop(1);
    } else if (text.endsWith(QLatin1Char('d'))) {
        text.chop(1);
    }
    double value = 0.0;
    if (!StringToReal(text, value))
        return false;
    radians = value * factor;
    return true;
}

bool StringToPoint(const QString& given, const OdGePoint3d& reference, OdGePoint3d& point, const OdDbDatabase* units)
{
    QString text = given.trimmed();
    const bool relative = text.startsWith(QLatin1Char('@'));
    if (relative)
        text.remove(0, 1);
    // An absolute point starts from the origin, so "1,2" gets z 0, while "@1,2" keeps the
    // reference's z.
    const OdGePoint3d base = relative ? reference : OdGePoint3d();
    if (relative && text.trimmed().isEmpty()) {
        point = reference;
        return true;
    }
    // With reference (1,2,0) and no drawing, "@5<90" gives (1,7,0): the distance runs in the xy
    // plane and z stays that of the base.
    const int angleAt = int(text.indexOf(QLatin1Char('<')));
    if (angleAt >= 0) {
        double distance = 0.0;
        double angle = 0.0;
        if (!StringToLength(text.left(angleAt), distance))
            return false;
        const QString angleText = text.mid(angleAt + 1);
        if (!(units ? CHmPropertyUnits::ParseDirection(units, angleText, angle) : StringToAngle(angleText, angle)))
            return false;
        point = OdGePoint3d(base.x + distance * std::cos(angle), base.y + distance * std::sin(angle), base.z);
        return true;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < int(parts.size()); ++i)
        if (!StringToLength(parts[i], values[i]))
            return false;
    point = OdGePoint3d(base.x + values[0], base.y + values[1], base.z + values[2]);
    return true;
}

QString RealToString(double value)
{
    // Negative zero compares equal to 0.0, so this assignment replaces it with positive zero and
    // leaves other values alone.
    if (value == 0.0)
        value = 0.0; // no "-0"
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString PointToString(const OdGePoint3d& point, bool threeD)
{
    QString text = RealToString(point.x) + QLatin1Char(',') + RealToString(point.y);
    if (threeD)
        text += QLatin1Char(',') + RealToString(point.z);
    return text;
}

QString AngleToString(double radians)
{
    return RealToString(radians * 180.0 / M_PI);
}

QString CutTrailing(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace HmInputText
