/*
 * Reads numbers from text and writes them back by C's habits: leading blanks and one sign are
 * accepted, the longest number at the start is taken and the rest is ignored. Both readers return
 * false, with value untouched, when no number is found. The character conversions used do not
 * depend on the locale, so the decimal separator is a point everywhere.
 */
#include "command/diesel/HmDieselNumbers.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The text's start after C's leading white space.
const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    return p;
}

// Letters go up to 35 and anything else gives 99, so one comparison with the base ends the number
// in base 8, 10 or 16.
int DigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 10;
    return 99;
}

// Setting bit 0x20 lowers ASCII letters and leaves digits alone, so word must be given in lower
// case.
bool StartsWithNoCase(const char* p, const char* end, const char* word)
{
    const size_t length = std::strlen(word);
    if (size_t(end - p) < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if ((p[i] | 0x20) != word[i])
            return false;
    return true;
}

} // namespace

// "12abc" gives 12, "017" gives 15, "0x1F" gives 31, and "08" gives 0 because 8 is no octal digit.
bool HmDieselReadInteger(const QString& text, int& value)
{
    const QByteArray bytes = text.toUtf8();
    const char* p = SkipBlanks(bytes.constData(), bytes.constData() + bytes.size());
    const char* end = bytes.constData() + bytes.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    bool digits = false;
    if (p < end && *p == '0') {
        // "0" alone, or the prefix of an octal or hexadecimal number.
        digits = true;
        ++p;
        base = 8;
        // Without a hexadecimal digit after the x, the number is just the 0 and reading stops at
        // the x.
        if (p + 1 < end && (*p == 'x' || *p == 'X') && DigitValue(p[1]) < 16) {
            base = 16;
            ++p;
        }
    }
    // Wrapping arithmetic on purpose: the low 32 bits are what C keeps.
    uint32_t accumulated = 0;
    // "4294967297" wraps round to 1.
    for (; p < end && DigitValue(*p) < base; ++p) {
        accumulated = accumulated * uint32_t(base) + uint32_t(DigitValue(*p));
        digits = true;
    }
    if (!digits)
        return false;
    // Negated while unsigned, where wrapping is defined, so "-2147483648" works too.
    if (negative)
        accumulated = 0u - accumulated;
    value = int(int32_t(accumulated));
    return true;
}

bool HmDieselReadReal(const QString& text, double& value)
{
    const QByteArray bytes = text.toUtf8();
    const char* end = bytes.constData() + bytes.size();
    const char* p = SkipBlanks(bytes.constData(), end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a minus sign itself, so without this test "--5" would read as 5.
    if (p < end && (*p == '+' || *p == '-'))
        return false;
    double read = 0.0;
    if (StartsWithNoCase(p, end, "0x")) {
        // from_chars expects hexadecimal digits without their prefix, hence the skip of two
        // characters.
        const std::from_chars_result result = std::from_chars(p + 2, end, read, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument) {
            // "0x" without hexadecimal digits reads as the zero before it.
            read = 0.0;
        } else if (result.ec == std::errc::result_out_of_range) {
            read = std::numeric_limits<double>::infinity();
        }
    } else {
        const std::from_chars_result result = std::from_chars(p, end, read, std::chars_format::general);
        if (result.ec == std::errc::invalid_argument)
            return false;
        // from_chars does not store a value here, so the text decides: "1e999" becomes infinite
        // and "1e-999" zero.
        if (result.ec == std::errc::result_out_of_range) {
            // Too large reads as infinite, too small as zero.
            const char* e = p;
            while (e < end && ((*e >= '0' && *e <= '9') || *e == '.'))
                ++e;
            const bool tiny = e < end && (*e == 'e' || *e == 'E') && e + 1 < end && e[1] == '-';
            read = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    value = negative ? -read : read;
    return true;
}

// Prints twelve decimals and strips the idle zeros: 2.5 goes from "2.500000000000" to "2.5", and 3
// through "3.0" to "3".
QString HmDieselRealText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The largest real has 309 digits before the point.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('E')) && text.contains(QLatin1Char('.'))) {
        // Keeps one zero after the point, so the zeros of a whole number such as 100 are not
        // eaten.
        while (text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.'))
            text.chop(1);
        if (text.size() > 2 && text.endsWith(QLatin1String(".0")))
            text.chop(2);
    }
    return text;
}

int HmDieselTruncate(double value)
{
    const double truncated = std::trunc(value);
    // Converting a real outside the int range is undefined in C++, so it is tested first;
    // not-a-number fails the test as well and gives the smallest int.
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return std::numeric_limits<int>::min();
    return int(truncated);
}
