#pragma once

// Distances as text in the five linear unit modes of the drawing (LUNITS):
// 1 scientific, 2 decimal, 3 engineering (feet and decimal inches),
// 4 architectural (feet and fractional inches), 5 fractional. Precision is
// the number of decimals, or for modes 4 and 5 the power of two of the
// smallest fraction.

#include <QString>

namespace HmLisp {

QString FormatDistance(double value, int mode, int precision);
// The distance a text gives in the mode; false when it is none.
bool ParseDistance(const QString& text, int mode, double& value);

} // namespace HmLisp
