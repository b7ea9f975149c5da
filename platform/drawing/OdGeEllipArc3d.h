#pragma once

// An ellipse or elliptical arc in space: center, unit major and minor axes
// (perpendicular), their radii, and start and end parameters. The point at
// parameter t is center + majorRadius cos t majorAxis + minorRadius sin t
// minorAxis; the end parameter is kept above the start by at most 2 pi.

#include "drawing/OdGeCurve3d.h"
#include "drawing/OdGeMatrix3d.h"

class OdGeCircArc3d;
class OdGeLinearEnt3d;

class OdGeEllipArc3d : public OdGeCurve3d
{
public:
    OdGeEllipArc3d();  // the unit circle about the origin in the XY plane
    OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                   double majorRadius, double minorRadius, double startAngle = 0.0,
                   double endAngle = 2.0 * M_PI);
    explicit OdGeEllipArc3d(const OdGeCircArc3d& arc);

    OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                        double majorRadius, double minorRadius, double startAngle = 0.0,
                        double endAngle = 2.0 * M_PI);
    // The form drawing entities store: the major axis as a vector whose
    // length is the major radius, the normal, and minor radius / major radius.
    OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& majorAxisVector, const OdGeVector3d& normal,
                        double radiusRatio, double startAngle, double endAngle);

    const OdGePoint3d& center() const { return m_center; }
    const OdGeVector3d& majorAxis() const { return m_majorAxis; }
    const OdGeVector3d& minorAxis() const { return m_minorAxis; }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    double radiusRatio() const { return m_majorRadius != 0.0 ? m_minorRadius / m_majorRadius : 0.0; }
    OdGeVector3d normal() const { return m_majorAxis.crossProduct(m_minorAxis); }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    OdGePlane plane() const;
    void setAngles(double startAngle, double endAngle);
    bool isCircular(const OdGeTol& tol = OdGeContext::gTol) const;

    // Where this ellipse meets a line, up to two points within both.
    void intersectWith(const OdGeLinearEnt3d& line, std::vector<OdGePoint3d>& points,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    using OdGeCurve3d::intersectWith;
    // Points of the full ellipse where a tangent passes through p (moved
    // into the ellipse's plane first).
    void tangentPoints(const OdGePoint3d& p, std::vector<OdGePoint3d>& points,
                       const OdGeTol& tol = OdGeContext::gTol) const;

    // Maps ellipse coordinates (the unit circle in the XY plane) to world
    // coordinates.
    OdGeMatrix3d unitCircleToWorld() const;
    // The parameter of the ellipse point in p's direction as seen in
    // ellipse coordinates; exact for points on the ellipse.
    double angleOf(const OdGePoint3d& p) const;
    // Is the parameter within the arc, allowing tol of arc length either side?
    bool containsParam(double param, const OdGeTol& tol = OdGeContext::gTol) const;

    Type type() const override { return kEllipArc; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeEllipArc3d>(*this); }
    double startParam() const override { return m_startAng; }
    double endParam() const override { return m_endAng; }
    OdGePoint3d evalPoint(double param) const override;
    OdGeVector3d firstDeriv(double param) const override;
    OdGeVector3d secondDeriv(double param) const override;
    bool isClosed(const OdGeTol& tol = OdGeContext::gTol) const override;
    using OdGeCurve3d::isPeriodic;
    bool isPeriodic(double& period) const override;
    bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const override;
    bool area(double& value, const OdGeTol& tol = OdGeContext::gTol) const override;
    OdGeExtents3d extents() const override;
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;
    std::unique_ptr<OdGeCurve3d> extended() const override;
    std::vector<double> sampleParams(double from, double to) const override;

private:
    OdGePoint3d m_center;
    OdGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_minorAxis{0.0, 1.0, 0.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_startAng = 0.0;
    double m_endAng = 2.0 * M_PI;
};
