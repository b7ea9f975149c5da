/*
 * Treats an ellipse as the unit circle stretched along two perpendicular axes, with the circle's
 * angle as the curve parameter. Evaluation, area and extents follow directly from that form, while
 * line intersection and tangency map their input into circle coordinates, solve there and map the
 * results back. Because the parameter is the circle's angle, it equals the geometric angle from
 * the major axis only at the axes or when the radii agree. Both set forms pass through setAngles,
 * which keeps the end above the start by at most a full turn, and containsParam, isClosed and area
 * depend on that.
 */
#include "drawing/OdGeEllipArc3d.h"

#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeInternal.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>

using OdGeInternal::kTwoPi;

OdGeEllipArc3d::OdGeEllipArc3d() = default;

OdGeEllipArc3d::OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                               const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle)
{
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

// The minor axis is the normal crossed with the reference vector, so the arc's angles carry over
// unchanged as ellipse parameters.
OdGeEllipArc3d::OdGeEllipArc3d(const OdGeCircArc3d& arc)
{
    set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
        arc.startAng(), arc.endAng());
}

// Only the directions of the two axis vectors matter here; the radii come from their own
// arguments. A minor axis of (1, 1, 0) beside a major axis of (1, 0, 0) becomes (0, 1, 0).
OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                    const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle)
{
    m_center = center;
    m_majorAxis = majorAxis.normal();
    // Keep the axes perpendicular whatever the caller passed.
    m_minorAxis = (minorAxis - m_majorAxis * minorAxis.dotProduct(m_majorAxis)).normal();
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    setAngles(startAngle, endAngle);
    return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& majorAxisVector,
                                    const OdGeVector3d& normal, double radiusRatio, double startAngle,
                                    double endAngle)
{
    // A major vector of (4, 0, 0) with normal +Z and ratio 0.5 gives radii 4 and 2 and a minor
    // axis along +Y. The length of the cross product does not matter, since the other set
    // normalises it.
    const double major = majorAxisVector.length();
    return set(center, majorAxisVector, normal.crossProduct(majorAxisVector), major, major * radiusRatio,
               startAngle, endAngle);
}

// The start is stored as given and only the sweep is adjusted. From 3 pi / 2 to pi / 2 the sweep
// is -pi, which becomes pi, so the end is stored as 5 pi / 2. Equal angles mean the full ellipse,
// not an empty arc.
void OdGeEllipArc3d::setAngles(double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    if (sweep <= 0.0 || sweep > kTwoPi) {
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep <= 0.0)
            sweep += kTwoPi;
    }
    m_startAng = startAngle;
    m_endAng = startAngle + sweep;
}

OdGePlane OdGeEllipArc3d::plane() const
{
    return OdGePlane(m_center, normal());
}

bool OdGeEllipArc3d::isCircular(const OdGeTol& tol) const
{
    return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
}

// The third axis keeps unit length, so heights off the plane are not scaled. A zero radius makes
// the matrix singular, which is why callers test the result of inverse.
OdGeMatrix3d OdGeEllipArc3d::unitCircleToWorld() const
{
    OdGeMatrix3d m;
    m.setCoordSystem(m_center, m_majorAxis * m_majorRadius, m_minorAxis * m_minorRadius, normal());
    return m;
}

double OdGeEllipArc3d::angleOf(const OdGePoint3d& p) const
{
    const OdGeVector3d v = p - m_center;
    // Dividing by the radii turns the point into circle coordinates. With radii 4 and 2, the point
    // 2.83 along the major and 1.41 along the minor axis gives 0.707 twice, hence pi / 4. A zero
    // radius contributes 0 instead of a division by zero.
    const double u = m_majorRadius > 0.0 ? v.dotProduct(m_majorAxis) / m_majorRadius : 0.0;
    const double w = m_minorRadius > 0.0 ? v.dotProduct(m_minorAxis) / m_minorRadius : 0.0;
    return OdGeInternal::normalizeAngle(std::atan2(w, u), m_startAng);
}

bool OdGeEllipArc3d::containsParam(double param, const OdGeTol& tol) const
{
    const double a = OdGeInternal::normalizeAngle(param, m_startAng);
    // Converts the length tolerance into a parameter step at the given end; where the curve has no
    // speed there is no slack.
    auto slack = [&](double t) {
        const double speed = firstDeriv(t).length();
        return speed > 0.0 ? tol.equalPoint() / speed : 0.0;
    };
    // A parameter just before the start wraps round to nearly a full turn above it, so the second
    // test is what grants the slack on that side.
    return a <= m_endAng + slack(m_endAng) || a >= m_startAng + kTwoPi - slack(m_startAng);
}

OdGePoint3d OdGeEllipArc3d::evalPoint(double param) const
{
    return m_center + m_majorAxis * (m_majorRadius * std::cos(param))
           + m_minorAxis * (m_minorRadius * std::sin(param));
}

OdGeVector3d OdGeEllipArc3d::firstDeriv(double param) const
{
    return m_minorAxis * (m_minorRadius * std::cos(param)) - m_majorAxis * (m_majorRadius * std::sin(param));
}

OdGeVector3d OdGeEllipArc3d::secondDeriv(double param) const
{
    return -(m_majorAxis * (m_majorRadius * std::cos(param)) + m_minorAxis * (m_minorRadius * std::sin(param)));
}

std::vector<double> OdGeEllipArc3d::sampleParams(double from, double to) const
{
    // Dense enough that each sample span holds at most one nearest point
    // even on a flat ellipse.
    const int segments = std::max(8, static_cast<int>(std::ceil((to - from) / kTwoPi * 64.0)));
    std::vector<double> params(segments + 1);
    for (int i = 0; i <= segments; ++i)
        params[i] = from + (to - from) * i / segments;
    params.back() = to;
    return params;
}

bool OdGeEllipArc3d::isClosed(const OdGeTol& tol) const
{
    // The speed never exceeds the larger radius, so this product is an upper bound on the length
    // of the gap.
    return (kTwoPi - (m_endAng - m_startAng)) * std::max(m_majorRadius, m_minorRadius) <= tol.equalPoint();
}

bool OdGeEllipArc3d::isPeriodic(double& period) const
{
    // The period is filled in even when the arc is open and the result is false.
    period = kTwoPi;
    return isClosed();
}

bool OdGeEllipArc3d::isPlanar(OdGePlane& plane, const OdGeTol&) const
{
    plane = this->plane();
    return true;
}

bool OdGeEllipArc3d::area(double& value, const OdGeTol& tol) const
{
    // The circular segment's area stretched by the two radii.
    const double s = isClosed(tol) ? kTwoPi : m_endAng - m_startAng;
    // The sector minus the triangle at the center; past half a turn the sine is negative and the
    // triangle is added. A full sweep gives pi times both radii, a half sweep half of that.
    value = m_majorRadius * m_minorRadius * (s - std::sin(s)) / 2.0;
    return true;
}

OdGeExtents3d OdGeEllipArc3d::extents() const
{
    OdGeExtents3d ext;
    ext.addPoint(startPoint());
    ext.addPoint(endPoint());
    const OdGeVector3d a = m_majorAxis * m_majorRadius, b = m_minorAxis * m_minorRadius;
    const double ax[3] = {a.x, a.y, a.z}, bx[3] = {b.x, b.y, b.z};
    for (int k = 0; k < 3; ++k) {
        // The ellipse is flat in this coordinate, so the end points already give its value.
        if (ax[k] == 0.0 && bx[k] == 0.0)
            continue;
        // The coordinate varies as ax cos t + bx sin t, which peaks at this angle and is lowest
        // half a turn later. Either point counts only if the arc reaches it, hence the zero
        // tolerance below.
        const double t = std::atan2(bx[k], ax[k]);
        for (const double p : {t, t + M_PI})
            if (containsParam(p, OdGeTol(0.0)))
                ext.addPoint(evalPoint(p));
    }
    return ext;
}

OdGeCurve3d& OdGeEllipArc3d::transformBy(const OdGeMatrix3d& m)
{
    // The images of the two semi-axes are conjugate semi-diameters of the
    // new ellipse; turning the parameter by t0 makes them perpendicular.
    const OdGeVector3d a = m * (m_majorAxis * m_majorRadius), b = m * (m_minorAxis * m_minorRadius);
    // Example: a = (1, 0) and b = (1, 1) give t0 = 1.017, and the perpendicular semi-axes come out
    // with lengths 1.618 and 0.618.
    const double t0 = 0.5 * std::atan2(2.0 * a.dotProduct(b), a.lengthSqrd() - b.lengthSqrd());
    OdGeVector3d p = a * std::cos(t0) + b * std::sin(t0);
    OdGeVector3d q = b * std::cos(t0) - a * std::sin(t0);
    double shift = t0;
    // Keeps the major axis the longer one. Moving the parameter on by a quarter turn makes q the
    // new major and -p the new minor axis; the minus sign preserves the direction of travel.
    if (q.length() > p.length()) {
        const OdGeVector3d oldP = p;
        p = q;
        q = -oldP;
        shift += M_PI / 2;
    }
    const OdGePoint3d c = m * m_center;
    m_center = c;
    m_majorRadius = p.length();
    m_minorRadius = q.length();
    m_majorAxis = p.normal();
    if (m_minorRadius > 0.0)
        m_minorAxis = q.normal();
    else
        m_minorAxis = (m * normal()).crossProduct(m_majorAxis).normal();
    const double sweep = m_endAng - m_startAng;
    // The point formerly at t now sits at t - shift, so both ends move together and the arc covers
    // the images of the same points.
    m_startAng -= shift;
    m_endAng = m_startAng + sweep;
    return *this;
}

std::unique_ptr<OdGeCurve3d> OdGeEllipArc3d::extended() const
{
    auto whole = std::make_unique<OdGeEllipArc3d>(*this);
    // The start stays put, so parameters of this arc mean the same points on the whole ellipse.
    whole->m_endAng = m_startAng + kTwoPi;
    return whole;
}

void OdGeEllipArc3d::intersectWith(const OdGeLinearEnt3d& line, std::vector<OdGePoint3d>& points,
                                   const OdGeTol& tol) const
{
    // In ellipse coordinates the ellipse is the unit circle.
    const OdGeMatrix3d toWorld = unitCircleToWorld();
    OdGeMatrix3d toLocal;
    if (!toWorld.inverse(toLocal, 1e-14))
        return;
    const double eps = OdGeInternal::pointTol(
        tol, std::max(OdGeInternal::magnitude(m_center), OdGeInternal::magnitude(line.pointOnLine())) + m_majorRadius);
    const OdGeTol near(eps, tol.equalVector());
    std::vector<OdGePoint3d> found;
    // Dividing by the larger radius gives the stricter of the two possible local tolerances: 1e-6
    // with radii 4 and 2 becomes 2.5e-7.
    const double localTol = eps / std::max(m_majorRadius, m_minorRadius);
    OdGeInternal::lineMeetsCircle(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, 1.0, toLocal * line.pointOnLine(),
                                  toLocal * line.direction(), localTol, found);
    for (const OdGePoint3d& local : found) {
        const OdGePoint3d p = toWorld * local;
        // The hit is projected back onto the line in world units to test it against the line's
        // ends; infinite ends pass the test by themselves.
        const double t = (p - line.pointOnLine()).dotProduct(line.direction());
        const bool onLine = t >= line.startParam() - eps && t <= line.endParam() + eps;
        if (onLine && containsParam(std::atan2(local.y, local.x), near))
            OdGeInternal::addUnique(points, p, eps);
    }
}

void OdGeEllipArc3d::tangentPoints(const OdGePoint3d& p, std::vector<OdGePoint3d>& points,
                                   const OdGeTol& tol) const
{
    const OdGeMatrix3d toWorld = unitCircleToWorld();
    OdGeMatrix3d toLocal;
    if (!toWorld.inverse(toLocal, 1e-14))
        return;
    // Tangency survives the affine map to the unit circle.
    const OdGeCircArc3d unit;
    std::vector<OdGePoint3d> local;
    const OdGeTol localTol(tol.equalPoint() / std::max(m_majorRadius, m_minorRadius), tol.equalVector());
    // p is dropped into the plane in world space before mapping. With radii 4 and 2 and p at 8 on
    // the major axis, the local point is (2, 0), its tangent points are (0.5, ±0.866), and they
    // map back to (2, ±1.73).
    unit.tangentPoints(toLocal * plane().closestPointTo(p), local, localTol);
    for (const OdGePoint3d& q : local)
        points.push_back(toWorld * q);
}
