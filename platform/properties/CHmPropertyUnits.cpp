/*
 * Converts lengths and angles between numbers and text in a drawing's units. FromDatabase takes
 * the four unit settings from the header once, the constructor clamps them, and the formatting and
 * parsing methods then branch on those integers alone. Angles travel as radians throughout, and
 * ParseAngle is the common reader behind bearings, polar directions and the exact formatter. The
 * static direction functions read ANGBASE and ANGDIR from the database on each call, so they
 * follow later changes to the drawing.
 */
#include "properties/CHmPropertyUnits.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdResBuf.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The callers check database for null first. A null result and a thrown error both give the
// fallback, so one unreadable variable does not spoil the others.
int HeaderInt(const OdDbDatabase* database, const char16_t* name, int fallback)
{
    try {
        OdResBufPtr value = database->getHeaderVar(OdString(QString::fromUtf16(name)));
        return value.isNull() ? fallback : int(value->getInt16());
    } catch (...) {
        return fallback;
    }
}

// With 2 places the threshold is 0.005: -0.004 gives "0.00", while -0.006 still gives "-0.01".
QString Fixed(double value, int places)
{
    // No "-0.0000" for a value that rounds to zero.
    if (std::abs(value) < 0.5 * std::pow(10.0, -places))
        value = 0.0;
    return QString::number(value, 'f', places);
}

// Inches with a fraction of 1/2^prec, reduced ("3 1/2", "7").
QString FractionText(double inches, int prec)
{
    const int denominator = 1 << std::clamp(prec, 0, 8);
    // Rounding happens on the whole value before it is split, so a carry reaches the inches: 2.99
    // at precision 4 is 47.84 sixteenths, rounds to 48 and reads "3", not "2 16/16".
    long long units = std::llround(std::abs(inches) * denominator);
    long long whole = units / denominator;
    long long numerator = units % denominator;
    int den = denominator;
    // The denominator is a power of two, so halving is the only reduction possible: 8/16 becomes
    // 1/2. The test for a zero numerator also ends the loop, since zero stays even for ever.
    while (numerator && numerator % 2 == 0) {
        numerator /= 2;
        den /= 2;
    }
    QString text = QString::number(whole);
    if (numerator)
        text += QStringLiteral(" %1/%2").arg(numerator).arg(den);
    // The sign depends on the rounded units, so a small negative that rounds away reads "0" and
    // not "-0".
    return (inches < 0 && units ? QStringLiteral("-") : QString()) + text;
}

bool Number(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// "3", "3.5", "3 1/2", "3-1/2", "1/2"
bool Inches(QString text, double& value)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // The whole part needs a space or hyphen after it: "3 1/2" is 3.5, but "31/2" is thirty-one
    // halves, 15.5.
    static const QRegularExpression fraction(QStringLiteral("^(?:(\\d+(?:\\.\\d*)?)[ -])?(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = fraction.match(text);
    if (m.hasMatch()) {
        const double den = m.captured(3).toDouble();
        if (den == 0)
            return false;
        value = (m.captured(1).isEmpty() ? 0.0 : m.captured(1).toDouble()) + m.captured(2).toDouble() / den;
        return true;
    }
    return Number(text, value);
}

// Degrees, minutes and seconds as AUPREC (precision) shows them: whole
// degrees (0), minutes (1, 2), seconds with precision - 3 places (3 and
// more). Rounded once, in the smallest field shown, so that a carry reaches
// the larger fields: 45 degrees never reads 44d59'60".
QString DegreesMinutesSeconds(double degrees, int precision)
{
    const long long perSecond = precision >= 3 ? std::llround(std::pow(10.0, precision - 3)) : 1;
    const long long perDegree = precision >= 3 ? 3600 * perSecond : precision >= 1 ? 60 : 1;
    // A unit is the smallest field shown. At precision 3, 44.99999 degrees is 161999.964 seconds,
    // rounds to 162000 and splits into 45d0'0". At precision 15 a full circle is about 1.3e18
    // units, which still fits a long long.
    const long long units = std::llround(std::abs(degrees) * double(perDegree));
    const long long d = units / perDegree;
    const long long minutes = precision >= 3 ? units / (60 * perSecond) % 60 : units % perDegree;
    const double seconds = precision >= 3 ? double(units % (60 * perSecond)) / double(perSecond) : 0.0;
    QString text = QStringLiteral("%1d").arg(d);
    if (precision >= 1)
        text += QStringLiteral("%1'").arg(minutes);
    if (precision >= 3)
        text += QStringLiteral("%1\"").arg(Fixed(seconds, precision - 3));
    return degrees < 0 && units != 0 ? QStringLiteral("-") + text : text;
}

} // namespace

// Values outside the ranges move to the nearest end, so LUNITS 9 becomes 5, and the switches and
// the shift in FractionText can count on the ranges.
CHmPropertyUnits::CHmPropertyUnits(int lunits, int luprec, int aunits, int auprec)
    : m_lunits(std::clamp(lunits, 1, 5)), m_luprec(std::clamp(luprec, 0, 8)), m_aunits(std::clamp(aunits, 0, 4)),
      m_auprec(std::clamp(auprec, 0, 8))
{
}

CHmPropertyUnits CHmPropertyUnits::FromDatabase(const OdDbDatabase* database)
{
    if (!database)
        return CHmPropertyUnits();
    // These fallbacks equal the member defaults, so a drawing whose variables cannot be read
    // behaves like no drawing at all.
    return CHmPropertyUnits(HeaderInt(database, u"LUNITS", 2), HeaderInt(database, u"LUPREC", 4),
                            HeaderInt(database, u"AUNITS", 0), HeaderInt(database, u"AUPREC", 0));
}

QString CHmPropertyUnits::FormatReal(double value) const
{
    return Fixed(value, m_luprec);
}

QString CHmPropertyUnits::FormatLength(double value) const
{
    switch (m_lunits) {
    case 1:
        return QString::number(value, 'E', m_luprec);
    case 3: {
        const double feet = std::trunc(value / 12.0);
        const double inches = std::abs(value - feet * 12.0);
        return QStringLiteral("%1'-%2\"").arg(Fixed(feet, 0), Fixed(inches, m_luprec));
    }
    case 4: {
        const double feet = std::trunc(value / 12.0);
        const double inches = std::abs(value - feet * 12.0);
        return QStringLiteral("%1'-%2\"").arg(Fixed(feet, 0), FractionText(inches, m_luprec));
    }
    case 5:
        return FractionText(value, m_luprec);
    default:
        return Fixed(value, m_luprec);
    }
}

bool CHmPropertyUnits::ParseReal(const QString& text, double& value)
{
    return Number(text, value);
}

bool CHmPropertyUnits::ParseLength(const QString& input, double& value) const
{
    const QString text = input.trimmed();
    // Plain numbers go first, which also reads the exponent form that scientific units write, such
    // as 1.5000E+01.
    if (Number(text, value))
        return true;
    // Feet and inches: 2', 2'-3", 2'3.5", 3 1/2", 3-1/2
    static const QRegularExpression feetInches(QStringLiteral("^(-)?(?:(\\d+(?:\\.\\d*)?)')?-?([^'\"]*)\"?$"));
    const QRegularExpressionMatch m = feetInches.match(text);
    // Each part of the pattern is optional, so it also matches an empty text or a lone quote;
    // those are refused here. For 2'-3 1/2" the parts give 24 + 3.5 = 27.5, and a leading minus
    // negates the whole sum.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).trimmed().isEmpty()))
        return false;
    double inches = 0.0;
    if (!m.captured(3).trimmed().isEmpty() && !Inches(m.captured(3), inches))
        return false;
    const double total = (m.captured(2).isEmpty() ? 0.0 : m.captured(2).toDouble() * 12.0) + inches;
    value = m.captured(1).isEmpty() ? total : -total;
    return true;
}

QString CHmPropertyUnits::FormatAngle(double radians) const
{
    const double degrees = radians * 180.0 / M_PI;
    switch (m_aunits) {
    case 1:
        return DegreesMinutesSeconds(degrees, m_auprec);
    case 2:
        return Fixed(radians * 200.0 / M_PI, m_auprec) + QLatin1Char('g');
    case 3:
        return Fixed(radians, m_auprec) + QLatin1Char('r');
    // Surveyor's units land here too and show decimal degrees, which ParseAngle reads back as
    // degrees.
    default:
        return Fixed(degrees, m_auprec);
    }
}

QString CHmPropertyUnits::FormatAngleExactly(double radians) const
{
    // The first text that reads back exactly, else the one that comes
    // nearest. A double needs at most 17 significant digits: 15 places of
    // seconds or 17 of a number of degrees are past every angle's.
    QString nearest;
    double miss = std::numeric_limits<double>::infinity();
    // Besides testing a text, this remembers the closest one so far, so the order of calls decides
    // between equally close texts: the first, shortest one stays.
    const auto readsBack = [&](const QString& text) {
        double back = 0.0;
        if (!ParseAngle(text, back))
            return false;
        if (std::abs(back - radians) < miss) {
            miss = std::abs(back - radians);
            nearest = text;
        }
        return back == radians;
    };
    // Precision 2 shows the same fields as 1, so the steps run 0, 1, 3, 4 and on to 15. AUPREC 5
    // starts at 3, whole seconds, and gains decimals only when they are needed.
    if (m_aunits == 1) {
        // The fields shown first (degrees, then minutes, then seconds),
        // then places of seconds.
        for (int precision = m_auprec <= 0 ? 0 : m_auprec <= 2 ? 1 : 3; precision <= 15;
             precision = precision == 1 ? 3 : precision + 1)
            if (const QString text = DegreesMinutesSeconds(radians * 180.0 / M_PI, precision); readsBack(text))
                return text;
    } else {
        const double number = m_aunits == 2 ? radians * 200.0 / M_PI : m_aunits == 3 ? radians : radians * 180.0 / M_PI;
        const QString unit = m_aunits == 2 ? QStringLiteral("g") : m_aunits == 3 ? QStringLiteral("r") : QString();
        // An angle typed as 22.5 degrees fails with no places and succeeds with one, because
        // ParseAngle repeats the conversion that first produced it.
        for (int places = 0; places <= 17; ++places)
            if (const QString text = QString::number(number, 'f', places) + unit; readsBack(text))
                return text;
    }
    return nearest.isEmpty() ? FormatAngle(radians) : nearest;
}

bool CHmPropertyUnits::ParseDirection(const OdDbDatabase* database, const QString& text, double& radians)
{
    const CHmPropertyUnits units = FromDatabase(database);
    double angle = 0.0;
    // ParseAngle would take a bearing as well, but its result would then be turned by ANGBASE.
    // Trying the bearing here keeps it absolute.
    if (units.m_aunits == 4 && ParseBearing(text, angle)) {
        radians = angle;
        return true;
    }
    // A degrees text with enough digits can overflow to infinity, and fmod would turn that into
    // NaN.
    if (!units.ParseAngle(text, angle) || !std::isfinite(angle))
        return false;
    radians = DirectionOfAngle(database, angle);
    return true;
}

double CHmPropertyUnits::DirectionOfAngle(const OdDbDatabase* database, double angle)
{
    double base = 0.0;
    bool clockwise = false;
    if (database) {
        try {
            OdResBufPtr value = database->getHeaderVar(OdString(u"ANGBASE"));
            base = value.isNull() ? 0.0 : value->getDouble();
        } catch (...) {
        }
        clockwise = HeaderInt(database, u"ANGDIR", 0) == 1;
    }
    // With ANGBASE at pi/2 and clockwise angles, an angle of pi gives -pi/2. fmod keeps the sign,
    // so a full turn is added below and the direction is 3 pi/2.
    double direction = std::fmod(clockwise ? base - angle : base + angle, 2.0 * M_PI);
    if (direction < 0.0)
        direction += 2.0 * M_PI;
    return direction;
}

double CHmPropertyUnits::AngleOfDirection(const OdDbDatabase* database, double direction)
{
    // An angle of zero points along ANGBASE, so this yields the base already wrapped and with the
    // same fallback for an unreadable variable.
    const double base = DirectionOfAngle(database, 0.0);
    const bool clockwise = database && HeaderInt(database, u"ANGDIR", 0) == 1;
    double angle = std::fmod(clockwise ? base - direction : direction - base, 2.0 * M_PI);
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    return angle;
}

double CHmPropertyUnits::AngleFromUnits(double number) const
{
    // Settings 0, 1 and 4 all count in degrees; 100 grads become pi/2.
    return m_aunits == 2 ? number * M_PI / 200.0 : m_aunits == 3 ? number : number * M_PI / 180.0;
}

bool CHmPropertyUnits::ParseBearing(const QString& input, double& radians)
{
    const QString body = input.trimmed();
    if (body.size() == 1) {
        static const QString axes = QStringLiteral("ENWS");
        // The position in the string counts quarter turns from the x axis: W is at 2, so it gives
        // pi.
        const int quarter = int(axes.indexOf(body.front().toUpper()));
        if (quarter < 0)
            return false;
        radians = quarter * M_PI / 2;
        return true;
    }
    // N or S, the angle off the meridian, E or W.
    if (body.size() < 3)
        return false;
    const QChar first = body.front().toUpper();
    const QChar last = body.back().toUpper();
    if ((first != QLatin1Char('N') && first != QLatin1Char('S'))
        || (last != QLatin1Char('E') && last != QLatin1Char('W')))
        return false;
    double off = 0.0;
    // The temporary object has AUNITS 0, so a bare number is degrees whatever the drawing uses,
    // and ParseAngle does not come back here for a nested bearing.
    if (!CHmPropertyUnits(2, 0, 0, 0).ParseAngle(body.mid(1, body.size() - 2).trimmed(), off))
        return false;
    const bool towardsEast = last == QLatin1Char('E');
    // North lies at pi/2 and south at 3 pi/2. N45E is pi/2 - pi/4 = pi/4, and S45E is 3 pi/2 +
    // pi/4 = 7 pi/4.
    radians = first == QLatin1Char('N') ? M_PI / 2 + (towardsEast ? -off : off)
                                        : 3 * M_PI / 2 + (towardsEast ? off : -off);
    return true;
}

bool CHmPropertyUnits::ParseAngle(const QString& input, double& radians) const
{
    const QString text = input.trimmed();
    if (m_aunits == 4 && ParseBearing(text, radians))
        return true;
    double number = 0.0;
    if (Number(text, number)) {
        // A bare number is in the drawing's angle units.
        radians = AngleFromUnits(number);
        return true;
    }
    static const QRegularExpression dms(
        QStringLiteral("^(-)?(\\d+(?:\\.\\d*)?)d(?:(\\d+(?:\\.\\d*)?)')?(?:(\\d+(?:\\.\\d*)?)\")?$"));
    const QRegularExpressionMatch m = dms.match(text);
    if (m.hasMatch()) {
        const double degrees =
            m.captured(2).toDouble() + m.captured(3).toDouble() / 60.0 + m.captured(4).toDouble() / 3600.0;
        radians = (m.captured(1).isEmpty() ? 1.0 : -1.0) * degrees * M_PI / 180.0;
        return true;
    }
    // A suffix r or g, in either case, overrides the drawing's units.
    if (text.size() > 1 && Number(text.left(text.size() - 1), number)) {
        const QChar unit = text.back().toLower();
        if (unit == QLatin1Char('r')) {
            radians = number;
            return true;
        }
        if (unit == QLatin1Char('g')) {
            radians = number * M_PI / 200.0;
            return true;
        }
    }
    return false;
}
