/*
 * Circular arcs in space, held as a center, a unit normal, a unit reference direction in the
 * plane, a radius and a start and end angle. A curve parameter is the angle in radians from the
 * reference direction towards yAxis(), so evaluation, length and containment share one scale. The
 * set() methods go through setAxes() and setAngles(), which make the axes perpendicular and the
 * sweep more than 0 and at most one turn; the other methods rely on both. Intersections are found
 * on full circles first and then filtered by containsAngle().
 */
#include "drawing/OdGeCircArc3d.h"

#include "drawing/OdGeInternal.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>

using OdGeInternal::kTwoPi;

OdGeCircArc3d::OdGeCircArc3d() = default;

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
    set(center, normal, radius);
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                             double radius, double startAngle, double endAngle)
{
    set(center, normal, refVec, radius, startAngle, endAngle);
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
    set(p1, p2, p3);
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
    OdGeVector3d x, y;
    // No reference direction is given, so planeAxes() picks one; it decides where parameter 0
    // falls on the circle.
    OdGeMatrix3d::planeAxes(normal, x, y);
    return set(center, normal, x, radius, 0.0, kTwoPi);
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                  const OdGeVector3d& refVec, double radius, double startAngle, double endAngle)
{
    m_center = center;
    m_radius = radius;
    setAxes(normal, refVec);
    setAngles(startAngle, endAngle);
    return *this;
}

bool OdGeCircArc3d::set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
    const OdGeVector3d a = p1 - p3, b = p2 - p3;
    const OdGeVector3d axb = a.crossProduct(b);
    const double denom = 2.0 * axb.lengthSqrd();
    // The cross product is |a| |b| times the sine of the angle at p3, so this test for points in a
    // line doesn't depend on the triangle's size. The arc keeps its old values on failure.
    if (denom <= 0.0 || axb.length() <= OdGeContext::gTol.equalVector() * a.length() * b.length())
        return false;
    // The circumcenter of the triangle, measured from p3.
    const OdGePoint3d c = p3 + (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(axb) / denom;
    // This order of the points makes the arc run from p1 through p2 to p3: (1, 0, 0), (0, 1, 0),
    // (-1, 0, 0) give a normal along +Z and a sweep of pi.
    const OdGeVector3d normal = (p2 - p1).crossProduct(p3 - p1);
    m_center = c;
    m_radius = c.distanceTo(p1);
    setAxes(normal, p1 - c);
    // angleOf() reads the center and axes, so they must be set first. It still counts from the
    // previous start angle, but setAngles() takes out whole turns.
    setAngles(0.0, angleOf(p3));
    return true;
}

void OdGeCircArc3d::setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec)
{
    m_normal = normal.normal();
    if (m_normal.isZeroLength())
        m_normal = OdGeVector3d::kZAxis;
    // refVec need not lie in the plane, as its part along the normal is removed. If nothing is
    // left, planeAxes() supplies a direction.
    m_refVec = refVec.orthoProject(m_normal).normal();
    if (m_refVec.isZeroLength()) {
        OdGeVector3d y;
        OdGeMatrix3d::planeAxes(m_normal, m_refVec, y);
    }
}

void OdGeCircArc3d::setAngles(double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    // Brings the end to within one turn after the start: from 3 pi/2 to pi/2 the sweep is -pi,
    // which becomes pi, and the end is stored as 5 pi/2. Equal angles give a full circle, and a
    // sweep of exactly one turn is kept.
    if (sweep <= 0.0 || sweep > kTwoPi) {
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep <= 0.0)
            sweep += kTwoPi;
    }
    m_startAng = startAngle;
    m_endAng = startAngle + sweep;
}

OdGePlane OdGeCircArc3d::plane() const
{
    return OdGePlane(m_center, m_normal);
}

double OdGeCircArc3d::angleOf(const OdGePoint3d& p) const
{
    // A part of v along the normal drops out of both dot products, so p may lie off the plane. The
    // angle is counted from m_startAng, which makes it comparable with m_endAng.
    const OdGeVector3d v = p - m_center;
    return OdGeInternal::normalizeAngle(std::atan2(v.dotProduct(yAxis()), v.dotProduct(m_refVec)), m_startAng);
}

bool OdGeCircArc3d::isInside(const OdGePoint3d& p, const OdGeTol& tol) const
{
    // Tested against the full circle, whatever the arc's sweep; points on the circle itself are
    // not inside.
    return plane().isOn(p, tol) && p.distanceTo(m_center) < m_radius - tol.equalPoint();
}

bool OdGeCircArc3d::containsAngle(double angle, const OdGeTol& tol) const
{
    const double a = OdGeInternal::normalizeAngle(angle, m_startAng);
    // The distance tolerance as an angle: 0.01 at radius 10 is 0.001 radians.
    const double slack = m_radius > 0.0 ? tol.equalPoint() / m_radius : 0.0;
    // An angle just before the start comes out of normalizeAngle() almost a full turn later, so
    // the slack at the start has to be tested at that far end.
    return a <= m_endAng + slack || a >= m_startAng + kTwoPi - slack;
}

OdGePoint3d OdGeCircArc3d::evalPoint(double param) const
{
    return m_center + (m_refVec * std::cos(param) + yAxis() * std::sin(param)) * m_radius;
}

OdGeVector3d OdGeCircArc3d::firstDeriv(double param) const
{
    return (yAxis() * std::cos(param) - m_refVec * std::sin(param)) * m_radius;
}

OdGeVector3d OdGeCircArc3d::secondDeriv(double param) const
{
    return (m_refVec * std::cos(param) + yAxis() * std::sin(param)) * -m_radius;
}

OdGePoint3d OdGeCircArc3d::closestPointTo(const OdGePoint3d& p, double* param, bool extend, const OdGeTol&) const
{
    const OdGeVector3d v = (p - m_center).orthoProject(m_normal);
    // Every point of the circle is equally near a point on its axis.
    double t = v.isZeroLength() ? m_startAng : angleOf(p);
    // With extend the arc counts as a full circle and the ends play no part.
    if (!extend && !containsAngle(t, OdGeTol(0.0))) {
        // Outside the arc the nearer end is the nearest point.
        t = evalPoint(m_startAng).distanceTo(p) <= evalPoint(m_endAng).distanceTo(p) ? m_startAng : m_endAng;
    }
    if (param)
        *param = t;
    return evalPoint(t);
}

double OdGeCircArc3d::paramOf(const OdGePoint3d& p, const OdGeTol& tol) const
{
    // A point off the arc isn't refused: it gets the parameter of the nearest point on the arc.
    double t = m_startAng;
    closestPointTo(p, &t, false, tol);
    return t;
}

double OdGeCircArc3d::length(double fromParam, double toParam, double) const
{
    return m_radius * std::fabs(toParam - fromParam);
}

double OdGeCircArc3d::paramAtDist(double dist) const
{
    if (m_radius <= 0.0)
        return m_startAng;
    // Distances are held to the arc: a negative one gives the start, one beyond the length gives
    // the end. At radius 5, distance 10 is 2 radians on.
    return m_startAng + std::min(std::max(dist / m_radius, 0.0), sweep());
}

bool OdGeCircArc3d::isClosed(const OdGeTol& tol) const
{
    // The gap is measured as a length along the circle, so the same open angle may count as closed
    // at a small radius and open at a large one.
    return (kTwoPi - sweep()) * m_radius <= tol.equalPoint();
}

bool OdGeCircArc3d::isPeriodic(double& period) const
{
    period = kTwoPi;
    return isClosed();
}

bool OdGeCircArc3d::isPlanar(OdGePlane& plane, const OdGeTol&) const
{
    plane = this->plane();
    return true;
}

bool OdGeCircArc3d::area(double& value, const OdGeTol& tol) const
{
    // An arc closed within the tolerance is taken as a full turn, so the sine term vanishes. A
    // sweep of pi at radius 2 gives 2 pi, half the disc; beyond pi the sine is negative and the
    // triangle is added.
    const double s = isClosed(tol) ? kTwoPi : sweep();
    // The sector less the triangle between the chord and the center.
    value = m_radius * m_radius * (s - std::sin(s)) / 2.0;
    return true;
}

OdGeExtents3d OdGeCircArc3d::extents() const
{
    OdGeExtents3d ext;
    ext.addPoint(startPoint());
    ext.addPoint(endPoint());
    const OdGeVector3d y = yAxis();
    const double rx[3] = {m_refVec.x, m_refVec.y, m_refVec.z}, ry[3] = {y.x, y.y, y.z};
    for (int k = 0; k < 3; ++k) {
        // This axis runs along the normal, so the coordinate is constant and the end points
        // already cover it.
        if (rx[k] == 0.0 && ry[k] == 0.0)
            continue;
        // Coordinate k is c + r (rx cos t + ry sin t): extreme at atan2(ry, rx)
        // and half a turn further.
        const double t = std::atan2(ry[k], rx[k]);
        for (const double a : {t, t + M_PI})
            if (containsAngle(a, OdGeTol(0.0)))
                ext.addPoint(evalPoint(a));
    }
    return ext;
}

OdGeCurve3d& OdGeCircArc3d::transformBy(const OdGeMatrix3d& m)
{
    const OdGeVector3d x = m * m_refVec, y = m * yAxis();
    const double lx = x.length(), ly = y.length();
    const double tol = 1e-9 * std::max(lx, ly);
    // The images of the two axes must stay equally long and perpendicular, or the result would be
    // an ellipse. The limits scale with the lengths, and the test comes before any member changes.
    if (std::fabs(lx - ly) > tol || std::fabs(x.dotProduct(y)) > tol * std::max(lx, ly) || lx == 0.0)
        OdGeInternal::raiseInvalidInput("a circle cannot be scaled unevenly");
    m_center = m * m_center;
    m_radius *= lx;
    // A mirroring flips the normal, which keeps the parameters in place.
    m_normal = x.crossProduct(y).normal();
    m_refVec = x / lx;
    return *this;
}

std::unique_ptr<OdGeCurve3d> OdGeCircArc3d::extended() const
{
    auto whole = std::make_unique<OdGeCircArc3d>(*this);
    // Center and axes stay the same, so a parameter of the arc names the same point on the whole
    // circle.
    whole->m_endAng = m_startAng + kTwoPi;
    return whole;
}

void OdGeCircArc3d::intersectWith(const OdGeLinearEnt3d& line, std::vector<OdGePoint3d>& points,
                                  const OdGeTol& tol) const
{
    const double eps = OdGeInternal::pointTol(
        tol, std::max(OdGeInternal::magnitude(m_center), OdGeInternal::magnitude(line.pointOnLine())) + m_radius);
    const OdGeTol near(eps, tol.equalVector());
    std::vector<OdGePoint3d> found;
    OdGeInternal::lineMeetsCircle(m_center, m_normal, m_radius, line.pointOnLine(), line.direction(), eps, found);
    for (const OdGePoint3d& p : found) {
        // The line was met as if unbounded; t places the point along it so that the ends of a
        // segment or ray can be applied. Accepted points are added to whatever points already
        // holds.
        const double t = (p - line.pointOnLine()).dotProduct(line.direction());
        const bool onLine = t >= line.startParam() - eps && t <= line.endParam() + eps;
        if (onLine && containsAngle(angleOf(p), near))
            OdGeInternal::addUnique(points, p, eps);
    }
}

void OdGeCircArc3d::intersectWith(const OdGeCircArc3d& arc, std::vector<OdGePoint3d>& points,
                                  const OdGeTol& tol) const
{
    const double eps = OdGeInternal::pointTol(
        tol, std::max(OdGeInternal::magnitude(m_center), OdGeInternal::magnitude(arc.m_center))
                 + std::max(m_radius, arc.m_radius));
    const OdGeTol near(eps, tol.equalVector());
    std::vector<OdGePoint3d> found;
    if (m_normal.isParallelTo(arc.m_normal, tol)) {
        if (!plane().isOn(arc.m_center, near))
            return;
        const OdGeVector3d between = arc.m_center - m_center;
        const double d = between.length();
        const double r1 = m_radius, r2 = arc.m_radius;
        // Concentric circles share all points or none.
        if (d <= eps || d > r1 + r2 + eps || d < std::fabs(r1 - r2) - eps)
            return;
        const OdGeVector3d u = between / d, w = m_normal.crossProduct(u);
        // Tested before the general case, where rounding could give two nearly equal points or
        // none. With radii 2 and 5 and centers 3 apart, this circle lies inside the other and
        // touches it on the far side, hence -r1.
        if (std::fabs(d - (r1 + r2)) <= eps || std::fabs(d - std::fabs(r1 - r2)) <= eps) {
            // Touching: the point on the line of centers.
            const double along = std::fabs(d - (r1 + r2)) <= eps ? r1 : (r1 >= r2 ? r1 : -r1);
            found.push_back(m_center + u * along);
        } else {
            // a is the distance from this center to the common chord and h half the chord: radii 5
            // and 5 with centers 6 apart give 3 and 4. The max() keeps rounding from handing sqrt
            // a negative number.
            const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
            const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
            found.push_back(m_center + u * a + w * h);
            found.push_back(m_center + u * a - w * h);
        }
    } else {
        // The planes meet in a line: where it meets this circle, keep the
        // points that lie on the other circle too.
        OdGeLine3d common;
        if (!plane().intersectWith(arc.plane(), common, near))
            return;
        std::vector<OdGePoint3d> onThis;
        OdGeInternal::lineMeetsCircle(m_center, m_normal, m_radius, common.pointOnLine(), common.direction(), eps,
                                      onThis);
        for (const OdGePoint3d& p : onThis)
            if (std::fabs(p.distanceTo(arc.m_center) - arc.m_radius) <= eps)
                found.push_back(p);
    }
    // So far the points are known to lie on the circles; here they must fall within both sweeps.
    for (const OdGePoint3d& p : found)
        if (containsAngle(angleOf(p), near) && arc.containsAngle(arc.angleOf(p), near))
            OdGeInternal::addUnique(points, p, eps);
}

void OdGeCircArc3d::tangentPoints(const OdGePoint3d& p, std::vector<OdGePoint3d>& points, const OdGeTol& tol) const
{
    // p is dropped onto the plane first. The results lie on the full circle and are not checked
    // against the arc's sweep; a point inside the circle has none.
    const OdGePoint3d q = plane().closestPointTo(p);
    const OdGeVector3d v = q - m_center;
    const double d = v.length();
    if (d < m_radius - tol.equalPoint())
        return;
    if (d <= m_radius + tol.equalPoint()) {
        // On the circle: the tangent there passes through p.
        points.push_back(m_center + v * (m_radius / d));
        return;
    }
    const OdGeVector3d u = v / d, w = m_normal.crossProduct(u);
    // Cosine and sine of the angle at the center between the direction to q and a tangent point:
    // radius 3 and distance 5 give 0.6 and 0.8, so the points lie 1.8 along and 2.4 to either
    // side. d exceeds the radius here, which keeps the root real.
    const double c = m_radius / d, s = std::sqrt(1.0 - c * c);
    points.push_back(m_center + (u * c + w * s) * m_radius);
    points.push_back(m_center + (u * c - w * s) * m_radius);
}
