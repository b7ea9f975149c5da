/*
 * Evaluates, projects onto, intersects and transforms a plane segment whose parameter is the
 * distance from its start, from 0 to the length. The length is cached: direction and evalPoint
 * divide by it and paramOf clamps to it, so the endpoints must change only through set, which
 * measures it again.
 */
#include "drawing/OdGeLineSeg2d.h"

#include "drawing/OdGeMatrix2d.h"

#include <algorithm>

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGePoint2d& start, const OdGePoint2d& end)
{
    m_start = start;
    m_end = end;
    m_length = start.distanceTo(end);
    return *this;
}

OdGeVector2d OdGeLineSeg2d::direction() const
{
    return m_length > 0.0 ? (m_end - m_start) / m_length : OdGeVector2d();
}

OdGePoint2d OdGeLineSeg2d::evalPoint(double param) const
{
    // The ends are returned as stored, free of rounding, and a segment of no length never reaches
    // the division.
    if (param == 0.0 || m_length == 0.0)
        return m_start;
    if (param == m_length)
        return m_end;
    return m_start + (m_end - m_start) * (param / m_length);
}

double OdGeLineSeg2d::paramOf(const OdGePoint2d& p) const
{
    // For a segment of no length the direction is zero, so this gives 0 and the closest point is
    // the start.
    return std::clamp((p - m_start).dotProduct(direction()), 0.0, m_length);
}

OdGePoint2d OdGeLineSeg2d::closestPointTo(const OdGePoint2d& p, bool extend) const
{
    if (extend)
        return m_start + direction() * (p - m_start).dotProduct(direction());
    return evalPoint(paramOf(p));
}

bool OdGeLineSeg2d::intersectWith(const OdGeLineSeg2d& other, OdGePoint2d& point, bool extendThis,
                                  bool extendOther, const OdGeTol& tol) const
{
    const double slack = tol.equalPoint();
    const OdGeVector2d d1 = direction(), d2 = other.direction();
    auto within = [slack](const OdGeLineSeg2d& s, double t, bool extend) {
        return extend || (t >= -slack && t <= s.m_length + slack);
    };
    if (m_length == 0.0 || other.m_length == 0.0) {
        // A segment of no length is a point.
        const OdGePoint2d p = m_length == 0.0 ? m_start : other.m_start;
        const OdGeLineSeg2d& line = m_length == 0.0 ? other : *this;
        const bool extend = m_length == 0.0 ? extendOther : extendThis;
        if (line.closestPointTo(p, extend).distanceTo(p) > slack)
            return false;
        point = p;
        return true;
    }
    const double cross = d1.crossProduct(d2);
    // Both directions are unit vectors, so the cross product is the sine of the angle between
    // them.
    if (std::fabs(cross) <= tol.equalVector()) {
        // Colinear segments that touch end to end share one point.
        if (extendThis || extendOther || std::fabs(d1.crossProduct(other.m_start - m_start)) > slack)
            return false;
        const double a = (other.m_start - m_start).dotProduct(d1), b = (other.m_end - m_start).dotProduct(d1);
        // The overlap measured along this segment. With length 4 and the other from 4 to 7, lo and
        // hi are both 4 and the point is shared; from 2 to 7 they are 2 and 4, a whole stretch,
        // and from 5 to 7 they are 5 and 4, a gap.
        const double lo = std::max(std::min(a, b), 0.0), hi = std::min(std::max(a, b), m_length);
        if (!(std::fabs(hi - lo) <= slack))
            return false;
        point = evalPoint((lo + hi) / 2);
        return true;
    }
    const OdGeVector2d w = other.m_start - m_start;
    // Solves m_start + d1 * s = other.m_start + d2 * t; unit directions make s and t distances.
    // For (0,0)-(4,0) and (1,-1)-(1,1) both are 1, meeting at (1, 0).
    const double s = w.crossProduct(d2) / cross, t = w.crossProduct(d1) / cross;
    if (!within(*this, s, extendThis) || !within(other, t, extendOther))
        return false;
    point = m_start + d1 * s;
    return true;
}

OdGeLineSeg2d& OdGeLineSeg2d::transformBy(const OdGeMatrix2d& m)
{
    // Going through set measures the length again, which a scaling matrix changes.
    return set(m * m_start, m * m_end);
}
