#pragma once

// An infinite plane given by a point on it and a unit normal.

#include "drawing/OdGe.h"

class OdGeLine3d;
class OdGeLinearEnt3d;

class OdGePlane
{
public:
    OdGePlane();  // the world XY plane
    OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal);
    OdGePlane(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3);
    // The plane a*x + b*y + c*z + d = 0.
    OdGePlane(double a, double b, double c, double d);

    static const OdGePlane kXYPlane;
    static const OdGePlane kYZPlane;
    static const OdGePlane kZXPlane;

    OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& normal);
    OdGePlane& set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3);

    const OdGePoint3d& pointOnPlane() const { return m_origin; }
    const OdGeVector3d& normal() const { return m_normal; }
    void getCoefficients(double& a, double& b, double& c, double& d) const;
    // The in-plane axes of the arbitrary-axis rule for this normal.
    void get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const;

    // Positive on the side the normal points to.
    double signedDistanceTo(const OdGePoint3d& p) const { return (p - m_origin).dotProduct(m_normal); }
    double distanceTo(const OdGePoint3d& p) const { return std::fabs(signedDistanceTo(p)); }
    bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    OdGePoint3d closestPointTo(const OdGePoint3d& p) const { return p - m_normal * signedDistanceTo(p); }
    // p moved along dir onto the plane; false when dir lies in the plane.
    bool project(const OdGePoint3d& p, const OdGeVector3d& dir, OdGePoint3d& result,
                 const OdGeTol& tol = OdGeContext::gTol) const;

    bool isParallelTo(const OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return m_normal.isParallelTo(plane.m_normal, tol);
    }
    bool isCoplanarTo(const OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return isParallelTo(plane, tol) && isOn(plane.m_origin, tol);
    }
    // The point where a line meets the plane; false when they are parallel.
    bool intersectWith(const OdGeLinearEnt3d& line, OdGePoint3d& point,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    // The line two planes share; false when they are parallel.
    bool intersectWith(const OdGePlane& plane, OdGeLine3d& line, const OdGeTol& tol = OdGeContext::gTol) const;

    OdGePlane& transformBy(const class OdGeMatrix3d& m);

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_normal;
};
