#pragma once

// A line segment in the plane, parameterised by the distance from its
// start like its 3-D counterpart.

#include "drawing/OdGe.h"
#include "drawing/OdGeExtents2d.h"

class OdGeLineSeg2d
{
public:
    OdGeLineSeg2d() : OdGeLineSeg2d(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 0.0)) {}
    OdGeLineSeg2d(const OdGePoint2d& start, const OdGePoint2d& end) { set(start, end); }
    OdGeLineSeg2d& set(const OdGePoint2d& start, const OdGePoint2d& end);

    const OdGePoint2d& startPoint() const { return m_start; }
    const OdGePoint2d& endPoint() const { return m_end; }
    OdGePoint2d midPoint() const { return m_start + (m_end - m_start) * 0.5; }
    double length() const { return m_length; }
    // Unit vector; zero for a segment of no length.
    OdGeVector2d direction() const;

    OdGePoint2d evalPoint(double param) const;
    double paramOf(const OdGePoint2d& p) const;
    OdGePoint2d closestPointTo(const OdGePoint2d& p, bool extend = false) const;
    double distanceTo(const OdGePoint2d& p) const { return closestPointTo(p).distanceTo(p); }
    bool isOn(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }

    // The point both share; with an extend flag that operand counts as its
    // whole line. False for parallel ones unless they touch end to end.
    bool intersectWith(const OdGeLineSeg2d& other, OdGePoint2d& point, bool extendThis = false,
                       bool extendOther = false, const OdGeTol& tol = OdGeContext::gTol) const;

    OdGeExtents2d extents() const { return OdGeExtents2d().addPoint(m_start).addPoint(m_end); }
    OdGeLineSeg2d& transformBy(const OdGeMatrix2d& m);

private:
    OdGePoint2d m_start;
    OdGePoint2d m_end;
    double m_length = 0.0;
};
