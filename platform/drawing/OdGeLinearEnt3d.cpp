/*
 * Implements the queries, intersection and closest-point work that lines, rays and segments share,
 * and the setters and bounds that tell them apart. The shared code treats a curve as m_point +
 * m_dir * t and asks the virtual startParam and endParam how far t may run, so one routine serves
 * bounded and unbounded curves. Because a non-zero m_dir has unit length, a dot product with it is
 * directly a parameter. The set functions establish that state, and transformBy goes through them
 * to restore it.
 */
#include "drawing/OdGeLinearEnt3d.h"

#include "drawing/OdGeInternal.h"
#include "drawing/OdGeMatrix3d.h"

#include <algorithm>
#include <limits>

namespace {
// Open ends are real infinities, so clampParam needs no special case for lines and rays.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

const OdGeLine3d OdGeLine3d::kXAxis(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
const OdGeLine3d OdGeLine3d::kYAxis(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis);
const OdGeLine3d OdGeLine3d::kZAxis(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);

OdGeLine3d OdGeLinearEnt3d::line() const
{
    OdGeLine3d l;
    l.set(m_point, m_dir);
    return l;
}

// On a segment of length 5, parameter 7 becomes 5 and -2 becomes 0; on a line nothing changes.
double OdGeLinearEnt3d::clampParam(double param) const
{
    return std::min(std::max(param, startParam()), endParam());
}

bool OdGeLinearEnt3d::isParallelTo(const OdGeLinearEnt3d& other, const OdGeTol& tol) const
{
    // With unit directions the cross product's length is the sine of the angle between them, so
    // the tolerance acts as an angle limit. Opposite directions count as parallel too.
    return m_dir.crossProduct(other.m_dir).length() <= tol.equalVector();
}

bool OdGeLinearEnt3d::isPerpendicularTo(const OdGeLinearEnt3d& other, const OdGeTol& tol) const
{
    return std::fabs(m_dir.dotProduct(other.m_dir)) <= tol.equalVector();
}

bool OdGeLinearEnt3d::isColinearTo(const OdGeLinearEnt3d& other, const OdGeTol& tol) const
{
    if (!isParallelTo(other, tol))
        return false;
    const OdGeVector3d w = other.m_point - m_point;
    // Removing the part of w along m_dir leaves the perpendicular offset between the two lines.
    return (w - m_dir * w.dotProduct(m_dir)).length() <= tol.equalPoint();
}

bool OdGeLinearEnt3d::intersectWith(const OdGeLinearEnt3d& other, OdGePoint3d& point, const OdGeTol& tol) const
{
    // The same slack serves for distances between points and for parameters, because parameters
    // are distances.
    const double slack = OdGeInternal::pointTol(
        tol, std::max(OdGeInternal::magnitude(m_point), OdGeInternal::magnitude(other.m_point)));
    const OdGeTol near(slack, tol.equalVector());
    auto within = [slack](const OdGeLinearEnt3d& l, double t) { return std::fabs(t - l.clampParam(t)) <= slack; };

    // A segment of no length is a point.
    if (m_dir.isZeroLength() || other.m_dir.isZeroLength()) {
        const OdGePoint3d p = m_dir.isZeroLength() ? m_point : other.m_point;
        if (!isOn(p, near) || !other.isOn(p, near))
            return false;
        point = p;
        return true;
    }
    if (isParallelTo(other, tol)) {
        // Colinear pieces that touch end to end share exactly one point;
        // an overlap of some length has none that stands out.
        if (!isColinearTo(other, near))
            return false;
        // Express the other curve's bounds in this curve's parameter. With this segment from x = 0
        // to 5 and the other from 8 back to 5, offset is 8, sense is -1, a is 8 and b is 5, so lo
        // and hi both come to 5.
        const double offset = (other.m_point - m_point).dotProduct(m_dir);
        const double sense = other.m_dir.dotProduct(m_dir) > 0.0 ? 1.0 : -1.0;
        const double a = offset + sense * other.startParam(), b = offset + sense * other.endParam();
        const double lo = std::max(std::min(a, b), startParam()), hi = std::min(std::max(a, b), endParam());
        // A gap leaves hi below lo and fails just as an overlap does. Writing the test negated
        // also turns away a NaN.
        if (!(std::fabs(hi - lo) <= slack))
            return false;
        point = evalPoint((lo + hi) / 2);
        return true;
    }
    // Nearest points of the two lines, through the cross product of the
    // directions: better conditioned than the normal equations when the
    // lines are nearly parallel.
    const OdGeVector3d n = m_dir.crossProduct(other.m_dir);
    const OdGeVector3d w = other.m_point - m_point;
    const double nn = n.lengthSqrd();
    // nn is not zero here, as parallel directions have returned above. For a line along x through
    // the origin and one along y through (2, -1, 0), n is (0, 0, 1), s is 2 and t is 1, and both
    // give (2, 0, 0).
    const double s = w.crossProduct(other.m_dir).dotProduct(n) / nn, t = w.crossProduct(m_dir).dotProduct(n) / nn;
    const OdGePoint3d p1 = m_point + m_dir * s, p2 = other.m_point + other.m_dir * t;
    // Skew lines have distinct nearest points and fail the first test; the other two keep the
    // crossing within both curves' bounds.
    if (!p1.isEqualTo(p2, near) || !within(*this, s) || !within(other, t))
        return false;
    point = p1;
    return true;
}

OdGePoint3d OdGeLinearEnt3d::closestPointTo(const OdGePoint3d& p, double* param, bool extend, const OdGeTol&) const
{
    double t = (p - m_point).dotProduct(m_dir);
    if (!extend)
        t = clampParam(t);
    // The parameter is reported after clamping, so it belongs to the returned point.
    if (param)
        *param = t;
    return evalPoint(t);
}

OdGePoint3d OdGeLinearEnt3d::closestPointTo(const OdGePoint3d& p, const OdGeVector3d& direction, double* param,
                                            bool extend, const OdGeTol& tol) const
{
    const OdGeVector3d v = direction.normal();
    // d is m_dir flattened onto the plane perpendicular to direction. The t below minimises the
    // distance measured in that plane, so depth along direction does not count.
    const OdGeVector3d d = m_dir - v * m_dir.dotProduct(v);
    const OdGeVector3d w = m_point - p;
    // Seen end on, every point of the line is equally near: keep the base.
    double t = d.isZeroLength(tol) ? 0.0 : -(w - v * w.dotProduct(v)).dotProduct(d) / d.lengthSqrd();
    if (!extend)
        t = clampParam(t);
    if (param)
        *param = t;
    return evalPoint(t);
}

// Does not check that p lies on the curve: a point off it gets the parameter of the nearest point
// within the bounds.
double OdGeLinearEnt3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
    return clampParam((p - m_point).dotProduct(m_dir));
}

double OdGeLinearEnt3d::length(double fromParam, double toParam, double) const
{
    return std::fabs(toParam - fromParam);
}

double OdGeLinearEnt3d::paramAtDist(double dist) const
{
    // Without a start point the distance counts from the base point, at parameter 0.
    if (!hasStartPoint())
        return dist;
    return clampParam(startParam() + dist);
}

bool OdGeLinearEnt3d::area(double& value, const OdGeTol&) const
{
    // A straight piece encloses nothing, hence zero for a bounded one. An unbounded one fails and
    // leaves value unwritten.
    if (!hasStartPoint() || !hasEndPoint())
        return false;
    value = 0.0;
    return true;
}

OdGeExtents3d OdGeLinearEnt3d::extents() const
{
    OdGeExtents3d ext;
    // A curve with an open end adds no points, so the caller gets the box as default constructed.
    if (hasStartPoint() && hasEndPoint()) {
        ext.addPoint(startPoint());
        ext.addPoint(endPoint());
    }
    return ext;
}

std::unique_ptr<OdGeCurve3d> OdGeLinearEnt3d::extended() const
{
    return std::make_unique<OdGeLine3d>(line());
}

OdGeLine3d& OdGeLine3d::set(const OdGePoint3d& point, const OdGeVector3d& direction)
{
    m_point = point;
    m_dir = direction.normal();
    return *this;
}

double OdGeLine3d::startParam() const
{
    return -kInfinity;
}

double OdGeLine3d::endParam() const
{
    return kInfinity;
}

OdGeCurve3d& OdGeLine3d::transformBy(const OdGeMatrix3d& m)
{
    // The base point takes the translation and the direction does not. set normalises again, so
    // parameters change under scaling: with a factor of 2, the point at parameter 3 moves to
    // parameter 6.
    return set(m * m_point, m * m_dir);
}

OdGeRay3d& OdGeRay3d::set(const OdGePoint3d& start, const OdGeVector3d& direction)
{
    m_point = start;
    m_dir = direction.normal();
    return *this;
}

double OdGeRay3d::endParam() const
{
    return kInfinity;
}

OdGeCurve3d& OdGeRay3d::transformBy(const OdGeMatrix3d& m)
{
    return set(m * m_point, m * m_dir);
}

OdGeLineSeg3d::OdGeLineSeg3d()
{
    set(OdGePoint3d::kOrigin, OdGePoint3d(1.0, 0.0, 0.0));
}

// Start, end, length and direction must agree, so they are written together here. Coincident ends
// get a default vector instead of a division by zero, a case intersectWith handles separately.
OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGePoint3d& start, const OdGePoint3d& end)
{
    m_point = start;
    m_end = end;
    m_length = start.distanceTo(end);
    m_dir = m_length > 0.0 ? (end - start) / m_length : OdGeVector3d();
    return *this;
}

OdGePoint3d OdGeLineSeg3d::midPoint() const
{
    return m_point + (m_end - m_point) * 0.5;
}

OdGePoint3d OdGeLineSeg3d::evalPoint(double param) const
{
    // The ends come back exactly, so that snapping to them loses nothing.
    if (param == 0.0 || m_length == 0.0)
        return m_point;
    if (param == m_length)
        return m_end;
    // A parameter of 1 on a segment of length 4 gives the point a quarter of the way along; values
    // outside the range extrapolate.
    return m_point + (m_end - m_point) * (param / m_length);
}

OdGeCurve3d& OdGeLineSeg3d::transformBy(const OdGeMatrix3d& m)
{
    // Moving both ends and measuring again keeps the length right under uneven scaling.
    return set(m * m_point, m * m_end);
}
