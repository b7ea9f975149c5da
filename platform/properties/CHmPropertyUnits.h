#pragma once

// Lengths and angles shown and read in a drawing's units: LUNITS (1
// scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional) with
// LUPREC places, AUNITS (0 degrees, 1 degrees/minutes/seconds, 2 grads,
// 3 radians, 4 surveyor's units) with AUPREC places. Angles are radians
// inside; texts use the C locale.

#include <QString>

class OdDbDatabase;

class CHmPropertyUnits
{
public:
    CHmPropertyUnits() = default;
    CHmPropertyUnits(int lunits, int luprec, int aunits, int auprec);
    // The units of the drawing; the defaults for a null database.
    static CHmPropertyUnits FromDatabase(const OdDbDatabase* database);
    // The same units and places: texts made in one are those of the other.
    bool operator==(const CHmPropertyUnits& other) const
    {
        return m_lunits == other.m_lunits && m_luprec == other.m_luprec && m_aunits == other.m_aunits
               && m_auprec == other.m_auprec;
    }

    QString FormatLength(double value) const;
    QString FormatAngle(double radians) const;
    // The angle as a text in these units that ParseAngle reads back as the
    // very same value, not rounded to AUPREC: degrees, grads and radians with
    // as few decimals as that takes; degrees/minutes/seconds with the fields
    // AUPREC shows and as many more as it takes. An angle no text in these
    // units reads back as exactly (one given in other units, or by points)
    // gets the text that comes nearest, within a unit in the last place.
    QString FormatAngleExactly(double radians) const;
    QString FormatReal(double value) const;
    // False for a text that is not a length (or angle, or number); value is
    // then left alone.
    bool ParseLength(const QString& text, double& value) const;
    // An angle in the drawing's units or with a unit of its own ("45d30'",
    // "1.2r", "50g"); with surveyor's units also a bearing ("N45dE", "W").
    bool ParseAngle(const QString& text, double& radians) const;
    // A bearing: N or S, the angle off the meridian, E or W; or one of the
    // four directions alone.
    static bool ParseBearing(const QString& text, double& radians);
    // The angle of a polar point ("@10<45") typed in the drawing's units: a
    // direction measured from the drawing's ANGBASE in its ANGDIR (a bearing
    // stands for itself), as radians from the x axis. Degrees from the x axis
    // without a drawing.
    static bool ParseDirection(const OdDbDatabase* database, const QString& text, double& radians);
    // An angle measured from the drawing's ANGBASE in its ANGDIR (what the
    // angle request gives) as the direction it stands for, in radians from
    // the x axis (0 to 2 pi).
    static double DirectionOfAngle(const OdDbDatabase* database, double angle);
    // The other way: a direction from the x axis as the angle from ANGBASE
    // in ANGDIR's direction that stands for it (0 to 2 pi).
    static double AngleOfDirection(const OdDbDatabase* database, double direction);
    // A number in the drawing's angle units as radians.
    double AngleFromUnits(double number) const;
    // Angles in surveyor's units (bearings).
    bool IsSurveyors() const { return m_aunits == 4; }
    static bool ParseReal(const QString& text, double& value);

private:
    int m_lunits = 2;
    int m_luprec = 4;
    int m_aunits = 0;
    int m_auprec = 0;
};
