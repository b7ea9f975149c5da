#pragma once

// Numbers, distances and angles of a drawing as text and back, in the
// drawing's units or in the unit and precision asked for: LUNITS 1
// scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional;
// AUNITS 0 degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians,
// 4 surveyor's units. A unit or precision of -1 takes the drawing's own
// (LUNITS/LUPREC, AUNITS/AUPREC). Results are the add-on codes: 5100, or
// -5001 for a unit, precision or text that is none.

#include <QString>

class OdDbDatabase;

class CHmUnitsFormatter
{
public:
    explicit CHmUnitsFormatter(const OdDbDatabase* database);

    int RealToString(QString& text, double value, int unit, int precision) const;
    // Angles are written between 0 and a full circle.
    int AngleToString(QString& text, double angle, int unit, int precision) const;
    // A distance typed in the drawing's linear units.
    int StringToReal(double& value, const QString& text) const;
    int StringToAngle(double& angle, const QString& text, int unit) const;
    // A plain decimal number.
    static int ReadDouble(double& value, const QString& text);

private:
    int m_lunits = 2;
    int m_luprec = 4;
    int m_aunits = 0;
    int m_auprec = 0;
};
