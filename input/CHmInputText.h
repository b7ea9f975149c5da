#pragma once

// The typed values of input requests, read and written in the drawing's
// decimal units (C locale, angles in degrees unless marked).
//
// Lengths (coordinates and distances) also in feet and inches.
// Points: "x,y" and "x,y,z" absolute; "@dx,dy[,dz]" relative to a
// reference point; "d<a" polar from the origin and "@d<a" polar from the
// reference; "@" alone is the reference itself. Angles: a number of degrees,
// or a number followed by "d" (degrees), "r" (radians) or "g" (grads).

#include "drawing/OdGe.h"

class OdDbDatabase;

#include <QString>

namespace HmInputText {

bool StringToReal(const QString& text, double& value);
// A length: a number, or feet and inches ("2'6\"", "2'-6 1/2\"", "3-1/2"),
// the forms the drawing's engineering and architectural units write.
bool StringToLength(const QString& text, double& value);
bool StringToInt(const QString& text, int& value);
// Radians.
bool StringToAngle(const QString& text, double& radians);
// A polar point's angle is read in the drawing's angle units, from its
// ANGBASE in its ANGDIR; in degrees from the x axis without a drawing.
bool StringToPoint(const QString& text, const OdGePoint3d& reference, OdGePoint3d& point,
                   const OdDbDatabase* units = nullptr);

// The shortest text that reads back to the value ("2.5", "10").
QString RealToString(double value);
QString PointToString(const OdGePoint3d& point, bool threeD = true);
// Degrees, as RealToString writes them.
QString AngleToString(double radians);

// A typed answer without the blanks and line breaks that ended it.
QString CutTrailing(QString text);

} // namespace HmInputText
