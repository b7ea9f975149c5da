#pragma once

// How DIESEL reads numbers from text and prints them back, the same in every
// locale (the decimal separator is always a point).

#include <QString>

// An integer as C's "%i" reads it: leading blanks, an optional sign, then
// decimal, hexadecimal after "0x" or octal after a leading 0; the rest of the
// text is ignored. False when no digit could be read. A value outside 32 bits
// keeps its low 32 bits, as the C read does.
bool HmDieselReadInteger(const QString& text, int& value);

// A real as C's "%lf" reads it: leading blanks, an optional sign, digits with
// an optional point and exponent, "inf", "nan" or a hexadecimal real; the rest
// of the text is ignored. False when nothing could be read.
bool HmDieselReadReal(const QString& text, double& value);

// A real printed with twelve decimals, then trailing zeros dropped down to
// one after the point, and a final ".0" dropped: 3, 2.5, 0, 0.1. Infinite and
// not-a-number values print as "inf", "-inf" and "nan".
QString HmDieselRealText(double value);

// The real truncated toward zero to 32 bits; a value outside that range or
// not a number gives -2147483648, as the processor's truncation does.
int HmDieselTruncate(double value);
