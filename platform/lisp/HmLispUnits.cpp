/*
 * Converts distances to text and back, with twelve units to the foot in the feet modes. Formatting
 * works on the magnitude and puts the sign in front, except in the scientific and decimal modes,
 * where Qt writes it. Fractions are rounded as whole counts of the smallest step, so a carry
 * reaches the inches and feet by itself. Parsing leaves modes 1 and 2 to Qt and reads the others
 * with one shared pattern.
 */
#include "lisp/HmLispUnits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace HmLisp {

namespace {

// Whole part and fraction numerator/denominator of a value, the fraction
// reduced and rounded to the nearest 1/2^precision.
void SplitFraction(double value, int precision, long long& whole, long long& numerator, long long& denominator)
{
    // With precision 4, 2.375 becomes 38 sixteenths: whole 2 and 6/16, reduced to 3/8. The callers
    // pass values that are not negative.
    denominator = 1LL << std::clamp(precision, 0, 8);
    long long units = std::llround(value * double(denominator));
    whole = units / denominator;
    numerator = units % denominator;
    // Zero is even for ever, so the test for a nonzero numerator is what ends the loop for whole
    // values.
    while (numerator && numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
}

QString Fraction(double value, int precision)
{
    long long whole, numerator, denominator;
    SplitFraction(value, precision, whole, numerator, denominator);
    // A zero fraction is dropped, and so is a zero whole part before a fraction: 3, 1/2 and 2 1/2.
    if (numerator == 0)
        return QString::number(whole);
    const QString fraction = QStringLiteral("%1/%2").arg(numerator).arg(denominator);
    return whole ? QStringLiteral("%1 %2").arg(whole).arg(fraction) : fraction;
}

QString Scientific(double value, int precision)
{
    QString text = QString::number(value, 'E', std::clamp(precision, 0, 15));
    // Two exponent digits at least: 1.5E+01.
    const int e = int(text.indexOf(QLatin1Char('E')));
    // An exponent such as E+5 is three characters long and gets a zero after its sign: E+05.
    if (e >= 0 && text.size() - e == 3)
        text.insert(e + 2, QLatin1Char('0'));
    return text;
}

} // namespace

QString FormatDistance(double value, int mode, int precision)
{
    precision = std::clamp(precision, 0, 8);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    switch (mode) {
    case 1: return Scientific(value, precision);
    case 3: {
        double feet = std::floor(magnitude / 12.0);
        double inches = magnitude - feet * 12.0;
        // Compares the inches as they will be printed. With precision 2, 23.999 leaves 11.999
        // inches, which would show as 12.00, so it becomes 2'-0.00" instead.
        if (QString::number(inches, 'f', precision) == QString::number(12.0, 'f', precision)) {
            feet += 1;
            inches = 0;
        }
        return sign + QStringLiteral("%1'-%2\"").arg(feet, 0, 'f', 0).arg(inches, 0, 'f', precision);
    }
    case 4: {
        long long whole, numerator, denominator;
        SplitFraction(magnitude, precision, whole, numerator, denominator);
        // The feet come from the rounded whole part, so 23.99 at precision 2 gives 2'-0". The
        // inches are already a multiple of the smallest fraction, and Fraction splits them again
        // without further rounding: 30.5 gives 2'-6 1/2".
        const long long feet = whole / 12;
        const double inches = double(whole % 12) + double(numerator) / double(denominator);
        return sign + QStringLiteral("%1'-%2\"").arg(feet).arg(Fraction(inches, precision));
    }
    case 5: return sign + Fraction(magnitude, precision);
    default: return QString::number(value, 'f', precision);
    }
}

bool ParseDistance(const QString& input, int mode, double& value)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    if (mode == 1 || mode == 2) {
        value = text.toDouble(&ok);
        return ok;
    }
    // Feet (optional), then inches as a whole, a fraction or both, or a decimal.
    static const QRegularExpression form(QStringLiteral(
        R"(^([+-])?(?:(\d+(?:\.\d*)?)')?\s*-?\s*(?:(\d+(?:\.\d*)?)?(?:[\s-]+)?(?:(\d+)/(\d+))?)("?)$)"));
    const QRegularExpressionMatch m = form.match(text);
    // The parts of the pattern are all optional, so a lone sign or inch mark matches too; feet,
    // inches or a fraction must be present.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty() && m.captured(4).isEmpty()))
        return false;
    double inches = m.captured(3).toDouble();
    if (!m.captured(4).isEmpty()) {
        const double denominator = m.captured(5).toDouble();
        // A fraction such as 1/0 is refused before the division.
        if (denominator == 0)
            return false;
        inches += m.captured(4).toDouble() / denominator;
    }
    // 2'-6 1/2" gives 2 * 12 + 6.5 = 30.5. The sign is applied to the sum, so -1'-6" is -18 and
    // not -6.
    value = m.captured(2).toDouble() * 12.0 + inches;
    if (m.captured(1) == QLatin1String("-"))
        value = -value;
    return true;
}

} // namespace HmLisp
