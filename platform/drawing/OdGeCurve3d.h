#pragma once

// The common interface of 3-D curves. Each curve is a value type (copy it
// freely); the base class gives the parameter queries, numeric where a
// curve has no closed form, and the intersections of OdGeIntersect.cpp.
//
// Parameters follow the drawing entities: a linear curve is parameterised by
// the distance from its base point, a circular arc by the angle from its
// reference vector, an elliptical arc by its eccentric angle and a spline by
// its knot values. Unbounded curves report infinite start or end parameters.

#include "drawing/OdGe.h"
#include "drawing/OdGeExtents3d.h"

#include <memory>
#include <vector>

class OdGeMatrix3d;
class OdGePlane;

class OdGeCurve3d
{
public:
    enum Type { kLine, kRay, kLineSeg, kCircArc, kEllipArc, kNurbCurve };

    // Which operands of an intersection count beyond their ends: a line
    // segment or ray as its whole line, an arc as its whole circle or
    // ellipse. Splines are never extended.
    enum Extend { kExtendNone = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };

    virtual ~OdGeCurve3d() = default;

    virtual Type type() const = 0;
    virtual std::unique_ptr<OdGeCurve3d> copy() const = 0;

    virtual double startParam() const = 0;
    virtual double endParam() const = 0;
    bool hasStartPoint() const;
    bool hasEndPoint() const;
    virtual OdGePoint3d startPoint() const { return evalPoint(startParam()); }
    virtual OdGePoint3d endPoint() const { return evalPoint(endParam()); }

    virtual OdGePoint3d evalPoint(double param) const = 0;
    virtual OdGeVector3d firstDeriv(double param) const = 0;
    virtual OdGeVector3d secondDeriv(double param) const = 0;

    // The curve's point nearest to p; with extend, on the curve continued
    // past its ends (the whole line, circle or ellipse). param receives that
    // point's parameter.
    virtual OdGePoint3d closestPointTo(const OdGePoint3d& p, double* param = nullptr, bool extend = false,
                                       const OdGeTol& tol = OdGeContext::gTol) const;
    // The curve's point nearest to the line through p along direction: the
    // nearest point when the curve is seen along that direction.
    virtual OdGePoint3d closestPointTo(const OdGePoint3d& p, const OdGeVector3d& direction,
                                       double* param = nullptr, bool extend = false,
                                       const OdGeTol& tol = OdGeContext::gTol) const;
    // The parameter of the curve's point nearest to p.
    virtual double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const;
    bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const;
    bool isOn(const OdGePoint3d& p, double& param, const OdGeTol& tol = OdGeContext::gTol) const;

    // Arc length between two parameters, never negative.
    virtual double length(double fromParam, double toParam, double relTol = 1e-12) const;
    double length() const { return length(startParam(), endParam()); }
    double distAtParam(double param) const;
    // The parameter at a distance along the curve from its start; distances
    // beyond the ends clamp to them.
    virtual double paramAtDist(double dist) const;
    OdGePoint3d pointAtDist(double dist) const { return evalPoint(paramAtDist(dist)); }

    virtual bool isClosed(const OdGeTol& tol = OdGeContext::gTol) const;
    virtual bool isPeriodic(double& period) const;
    bool isPeriodic() const
    {
        double unused;
        return isPeriodic(unused);
    }
    // The plane of a planar curve; false for a non-planar curve or a line,
    // which lies in many planes.
    virtual bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const = 0;
    // The area enclosed by the curve and the chord from its end back to its
    // start; false for an unbounded or non-planar curve.
    virtual bool area(double& value, const OdGeTol& tol = OdGeContext::gTol) const;

    // The box around the curve between its ends; invalid for an unbounded
    // curve.
    virtual OdGeExtents3d extents() const;

    virtual OdGeCurve3d& transformBy(const OdGeMatrix3d& m) = 0;

    // The curve continued past its ends where that has a meaning.
    virtual std::unique_ptr<OdGeCurve3d> extended() const { return copy(); }

    // Parameters at which the curve is sampled for numeric searches: at
    // least the ends and the spans of a spline's knots.
    virtual std::vector<double> sampleParams(double from, double to) const;

    // numSegments + 1 points at equal parameter steps (none when unbounded).
    void getSamplePoints(int numSegments, std::vector<OdGePoint3d>& points) const;

    // Points where this curve meets other. The points lie on this curve.
    void intersectWith(const OdGeCurve3d& other, std::vector<OdGePoint3d>& points, Extend extend = kExtendNone,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    // Points where the curves appear to meet when both are seen along the
    // projection direction (the normal of a viewing plane). The points lie
    // on this curve.
    void intersectWith(const OdGeCurve3d& other, const OdGeVector3d& projectionDir,
                       std::vector<OdGePoint3d>& points, Extend extend = kExtendNone,
                       const OdGeTol& tol = OdGeContext::gTol) const;

protected:
    OdGeCurve3d() = default;
    OdGeCurve3d(const OdGeCurve3d&) = default;
    OdGeCurve3d& operator=(const OdGeCurve3d&) = default;

    // Parameter within [from, to] minimising the distance to p, found from
    // samples and refined; dir, when not null, is a viewing direction to
    // discount.
    double nearestParam(const OdGePoint3d& p, const OdGeVector3d* dir, double from, double to) const;
};
