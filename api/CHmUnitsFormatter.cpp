/*
 * Converts distances and angles to text and back in a drawing's units. The constructor copies the
 * four unit settings out of the drawing, and the conversions work from those copies, so a later
 * change in the drawing needs a new formatter. A formatting call first settles unit and precision
 * through Choose, then writes the text with the helpers here or hands the value to the shared Lisp
 * and property unit code.
 */
#include "api/CHmUnitsFormatter.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdResBuf.h"
#include "lisp/HmLispUnits.h"
#include "properties/CHmPropertyUnits.h"

#include <cmath>

namespace {

constexpr int kNormal = 5100;
constexpr int kError = -5001;
constexpr int kMostPlaces = 8;

// A null database, a variable that is not there and an exception during the read all give the
// fallback, so a formatter can be built without a drawing.
int HeaderInt(const OdDbDatabase* database, const char16_t* name, int fallback)
{
    if (!database)
        return fallback;
    try {
        const OdResBufPtr value = database->getSysVar(OdString(name));
        return value.isNull() ? fallback : int(value->getInt16());
    } catch (...) {
        return fallback;
    }
}

// -1 takes the drawing's value; anything outside [lowest, highest] is refused.
bool Choose(int given, int drawing, int lowest, int highest, int& chosen)
{
    // The drawing's own value passes the same range test, so a header setting out of range is
    // refused too, not clamped.
    chosen = given == -1 ? drawing : given;
    return chosen >= lowest && chosen <= highest;
}

// Degrees, minutes and seconds: whole degrees at precision 0, minutes at 1
// and 2, seconds with precision - 3 decimals from 3 on. The value is rounded
// to the last field shown before it is split, so 45 degrees never reads
// 44d59'60".
QString Dms(double degrees, int precision)
{
    const QString sign = degrees < 0 ? QStringLiteral("-") : QString();
    const double total = std::fabs(degrees);
    if (precision == 0)
        return sign + QStringLiteral("%1d").arg(std::llround(total));
    if (precision <= 2) {
        const long long minutes = std::llround(total * 60.0);
        return sign + QStringLiteral("%1d%2'").arg(minutes / 60).arg(minutes % 60);
    }
    const int places = precision - 3;
    const double scale = std::pow(10.0, places);
    // The angle becomes one integer count of the smallest unit shown, and the three fields are cut
    // from that count. At precision 4, 12.5125 degrees is 450450 tenths of a second: 45045 whole
    // seconds give 12d30', and 450450 % 600 = 450 gives 45.0".
    const long long units = std::llround(total * 3600.0 * scale);
    const long long wholeSeconds = units / std::llround(scale);
    const double secondsInMinute = double(units % std::llround(60.0 * scale)) / scale;
    return sign + QStringLiteral("%1d%2'%3\"")
                      .arg(wholeSeconds / 3600)
                      .arg((wholeSeconds / 60) % 60)
                      .arg(secondsInMinute, 0, 'f', places);
}

// Surveyor's units: the bearing from north or south towards east or west,
// its angle off the meridian in degrees, minutes and seconds
// ("N 45d0'0\" E"); the four directions alone as their letter.
QString Bearing(double angle, int precision)
{
    const double degrees = angle * 180.0 / M_PI;
    const double tolerance = 1e-10;
    static const char* const axes[] = {"E", "N", "W", "S"};
    // Quarter 4 wraps round to E: a tiny negative angle can round up to the full circle when
    // AngleToString adds a turn.
    for (int quarter = 0; quarter <= 4; ++quarter)
        if (std::fabs(degrees - 90.0 * quarter) < tolerance)
            return QString::fromLatin1(axes[quarter % 4]);
    const bool north = degrees < 180.0;
    // The angle is taken off the nearer meridian: 30 degrees lies 60 from north, "N 60d E" at
    // precision 0, and 200 lies 70 from south, "S 70d W".
    const double meridian = north ? 90.0 : 270.0;
    const bool east = north ? degrees < meridian : degrees > meridian;
    const QString off = Dms(std::fabs(degrees - meridian), precision);
    return QString::fromLatin1(north ? "N " : "S ") + off + QString::fromLatin1(east ? " E" : " W");
}

} // namespace

CHmUnitsFormatter::CHmUnitsFormatter(const OdDbDatabase* database)
    : m_lunits(HeaderInt(database, u"LUNITS", 2)), m_luprec(HeaderInt(database, u"LUPREC", 4)),
      m_aunits(HeaderInt(database, u"AUNITS", 0)), m_auprec(HeaderInt(database, u"AUPREC", 0))
{
}

int CHmUnitsFormatter::RealToString(QString& text, double value, int unit, int precision) const
{
    int mode = 0;
    int places = 0;
    if (!std::isfinite(value) || !Choose(unit, m_lunits, 1, 5, mode)
        || !Choose(precision, m_luprec, 0, kMostPlaces, places))
        return kError;
    text = HmLisp::FormatDistance(value, mode, places);
    return kNormal;
}

int CHmUnitsFormatter::AngleToString(QString& text, double angle, int unit, int precision) const
{
    int mode = 0;
    int places = 0;
    if (!std::isfinite(angle) || !Choose(unit, m_aunits, 0, 4, mode)
        || !Choose(precision, m_auprec, 0, kMostPlaces, places))
        return kError;
    // fmod keeps the sign of its input, so -π/2 stays negative here and the added turn makes it
    // 3π/2.
    angle = std::fmod(angle, 2.0 * M_PI);
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    if (mode == 1)
        text = Dms(angle * 180.0 / M_PI, places);
    else if (mode == 4)
        text = Bearing(angle, places);
    else
        text = CHmPropertyUnits(2, 0, mode, places).FormatAngle(angle);
    return kNormal;
}

int CHmUnitsFormatter::StringToReal(double& value, const QString& text) const
{
    double read = 0.0;
    // Reading goes through a local, so the caller's value changes only on success.
    if (!HmLisp::ParseDistance(text, m_lunits, read) || !std::isfinite(read))
        return kError;
    value = read;
    return kNormal;
}

int CHmUnitsFormatter::StringToAngle(double& angle, const QString& text, int unit) const
{
    int mode = 0;
    if (!Choose(unit, m_aunits, 0, 4, mode))
        return kError;
    const QString body = text.trimmed();
    // Surveyor's text that is no bearing gets a second reading as plain degrees, mode 0.
    if (mode == 4 && CHmPropertyUnits::ParseBearing(body, angle))
        return kNormal;
    mode = mode == 4 ? 0 : mode;
    double read = 0.0;
    if (!CHmPropertyUnits(2, 0, mode, 0).ParseAngle(body, read) || !std::isfinite(read))
        return kError;
    angle = read;
    return kNormal;
}

int CHmUnitsFormatter::ReadDouble(double& value, const QString& text)
{
    bool ok = false;
    // The conversion accepts words such as "nan", hence the finite test after it; empty text fails
    // the conversion itself.
    const double read = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return kError;
    value = read;
    return kNormal;
}
