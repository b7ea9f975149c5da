/*
 * Builds planes from a point and normal, three points or equation coefficients, and intersects,
 * projects onto and transforms them. The constructors with arguments and transformBy go through
 * set, which keeps the normal at unit length; distances, coefficients and the plane intersection
 * rely on that.
 */
#include "drawing/OdGePlane.h"

#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix3d.h"

const OdGePlane OdGePlane::kXYPlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
const OdGePlane OdGePlane::kYZPlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
const OdGePlane OdGePlane::kZXPlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis);

OdGePlane::OdGePlane() : m_normal(OdGeVector3d::kZAxis) {}

OdGePlane::OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal)
{
    set(origin, normal);
}

OdGePlane::OdGePlane(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
    set(p1, p2, p3);
}

OdGePlane::OdGePlane(double a, double b, double c, double d)
{
    const OdGeVector3d n(a, b, c);
    // The point of the plane nearest the origin is -n * d / |n|^2. For 0, 0, 2, -6 that is (0, 0,
    // 3), on the plane z = 3.
    const double len2 = n.lengthSqrd();
    set(len2 > 0.0 ? OdGePoint3d::kOrigin - n * (d / len2) : OdGePoint3d::kOrigin, n);
}

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& normal)
{
    m_origin = origin;
    m_normal = normal.normal();
    // A zero normal, as from three points on one line, falls back to the z axis.
    if (m_normal.isZeroLength())
        m_normal = OdGeVector3d::kZAxis;
    return *this;
}

OdGePlane& OdGePlane::set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
    return set(p1, (p2 - p1).crossProduct(p3 - p1));
}

void OdGePlane::getCoefficients(double& a, double& b, double& c, double& d) const
{
    a = m_normal.x;
    b = m_normal.y;
    c = m_normal.z;
    // The coefficients are scaled to a unit normal: a plane built from 0, 0, 2, -6 answers 0, 0,
    // 1, -3.
    d = -m_normal.dotProduct(m_origin.asVector());
}

void OdGePlane::get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const
{
    origin = m_origin;
    OdGeMatrix3d::planeAxes(m_normal, uAxis, vAxis);
}

bool OdGePlane::project(const OdGePoint3d& p, const OdGeVector3d& dir, OdGePoint3d& result, const OdGeTol& tol) const
{
    const double across = dir.dotProduct(m_normal);
    // Scaling the limit by the length of dir makes this a test of angle alone; a zero dir fails it
    // too.
    if (std::fabs(across) <= tol.equalVector() * dir.length())
        return false;
    // With the plane z = 0, p = (1, 0, 4) and dir = (0, 0, -2), the factor is 4 / -2 = -2 and the
    // result is (1, 0, 0).
    result = p - dir * (signedDistanceTo(p) / across);
    return true;
}

bool OdGePlane::intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point, const OdGeTol& tol) const
{
    OdGePoint3d p;
    if (line.direction().isZeroLength() || !project(line.pointOnLine(), line.direction(), p, tol))
        return false;
    // Projection treats the line as endless, so the hit is then checked against the entity's own
    // parameter range.
    const double t = (p - line.pointOnLine()).dotProduct(line.direction());
    if (t < line.startParam() - tol.equalPoint() || t > line.endParam() + tol.equalPoint())
        return false;
    point = p;
    return true;
}

bool OdGePlane::intersectWith(const OdGePlane& plane, OdGeLine3d& line, const OdGeTol& tol) const
{
    const OdGeVector3d dir = m_normal.crossProduct(plane.m_normal);
    if (dir.length() <= tol.equalVector())
        return false;
    // The point of the common line nearest the origin: a combination of
    // the two normals that lies on both planes.
    const double d1 = m_normal.dotProduct(m_origin.asVector());
    const double d2 = plane.m_normal.dotProduct(plane.m_origin.asVector());
    const double n12 = m_normal.dotProduct(plane.m_normal);
    // The factors solve c1 + c2 * n12 = d1 and c1 * n12 + c2 = d2. The determinant is the squared
    // sine of the angle between the planes, nonzero after the parallel test above. Planes x = 2
    // and y = 3 give the point (2, 3, 0).
    const double det = 1.0 - n12 * n12;
    const double c1 = (d1 - d2 * n12) / det, c2 = (d2 - d1 * n12) / det;
    line.set(OdGePoint3d::kOrigin + m_normal * c1 + plane.m_normal * c2, dir);
    return true;
}

OdGePlane& OdGePlane::transformBy(const OdGeMatrix3d& m)
{
    // Carry two in-plane directions, since normals do not transform like
    // directions under uneven scaling.
    OdGeVector3d u, v;
    OdGeMatrix3d::planeAxes(m_normal, u, v);
    const OdGeVector3d tu = m * u, tv = m * v;
    return set(m * m_origin, tu.crossProduct(tv));
}
