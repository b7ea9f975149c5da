#pragma once

// A circle or circular arc in space: center, unit normal, unit reference
// vector in the circle's plane, radius, and start and end angles measured
// from the reference vector counter-clockwise about the normal. The end
// angle is kept above the start angle by at most 2 pi; a sweep of 2 pi is the
// full circle.

#include "drawing/OdGeCurve3d.h"

class OdGeLinearEnt3d;

class OdGeCircArc3d : public OdGeCurve3d
{
public:
    OdGeCircArc3d();  // the unit circle about the origin in the XY plane
    // A full circle; the reference vector follows the arbitrary-axis rule.
    OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
    OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                  double radius, double startAngle, double endAngle);
    // The arc from p1 through p2 to p3; false from set when the points are
    // on one line.
    OdGeCircArc3d(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3);

    OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
    OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                       double radius, double startAngle, double endAngle);
    bool set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3);

    const OdGePoint3d& center() const { return m_center; }
    const OdGeVector3d& normal() const { return m_normal; }
    const OdGeVector3d& refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    double sweep() const { return m_endAng - m_startAng; }
    OdGePlane plane() const;

    void setCenter(const OdGePoint3d& center) { m_center = center; }
    void setRadius(double radius) { m_radius = radius; }
    void setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec);
    void setAngles(double startAngle, double endAngle);

    // The point at an angle, also outside the arc.
    OdGePoint3d pointAtAngle(double angle) const { return evalPoint(angle); }
    // The angle of p's direction from the center, in [startAng, startAng + 2 pi).
    double angleOf(const OdGePoint3d& p) const;
    bool isInside(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const;
    // Is the angle within the arc, allowing tol of arc length either side?
    bool containsAngle(double angle, const OdGeTol& tol = OdGeContext::gTol) const;

    // Where this arc meets a line (up to two points) or another arc (up to
    // two, none for arcs on the same circle). The points lie within both.
    void intersectWith(const OdGeLinearEnt3d& line, std::vector<OdGePoint3d>& points,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    void intersectWith(const OdGeCircArc3d& arc, std::vector<OdGePoint3d>& points,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    using OdGeCurve3d::intersectWith;
    // The points of the full circle where a tangent passes through p (p is
    // first moved into the circle's plane); none when p is inside.
    void tangentPoints(const OdGePoint3d& p, std::vector<OdGePoint3d>& points,
                       const OdGeTol& tol = OdGeContext::gTol) const;

    Type type() const override { return kCircArc; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeCircArc3d>(*this); }
    double startParam() const override { return m_startAng; }
    double endParam() const override { return m_endAng; }
    OdGePoint3d evalPoint(double param) const override;
    OdGeVector3d firstDeriv(double param) const override;
    OdGeVector3d secondDeriv(double param) const override;
    using OdGeCurve3d::closestPointTo;
    OdGePoint3d closestPointTo(const OdGePoint3d& p, double* param = nullptr, bool extend = false,
                               const OdGeTol& tol = OdGeContext::gTol) const override;
    double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const override;
    using OdGeCurve3d::length;
    double length(double fromParam, double toParam, double relTol = 1e-12) const override;
    double paramAtDist(double dist) const override;
    bool isClosed(const OdGeTol& tol = OdGeContext::gTol) const override;
    using OdGeCurve3d::isPeriodic;
    bool isPeriodic(double& period) const override;
    bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const override;
    bool area(double& value, const OdGeTol& tol = OdGeContext::gTol) const override;
    OdGeExtents3d extents() const override;
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;
    std::unique_ptr<OdGeCurve3d> extended() const override;

private:
    OdGeVector3d yAxis() const { return m_normal.crossProduct(m_refVec); }

    OdGePoint3d m_center;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_refVec{1.0, 0.0, 0.0};
    double m_radius = 1.0;
    double m_startAng = 0.0;
    double m_endAng = 2.0 * M_PI;
};
