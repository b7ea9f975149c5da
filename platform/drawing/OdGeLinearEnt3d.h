/*
 * Splits straight curves into a base that holds the point and direction and answers most of the
 * curve interface, and three derived classes that supply the type, copying, bounds and
 * transformation. Calls on the base reach the right bounds through the virtual startParam and
 * endParam. The state is protected, and constructors and set functions normalise the direction,
 * which the distance arithmetic depends on. The segment also stores its end and length, and
 * evaluates from those.
 */
#pragma once

// Straight curves: the infinite line, the ray and the line segment. Each is
// a base point and a unit direction; the parameter is the signed distance
// from the base point (from the start for a segment).

#include "drawing/OdGeCurve3d.h"

class OdGeLine3d;

// The constructors are protected, so objects are made through the derived classes. A derived class
// that writes m_dir has to keep it at unit length, or parameters stop being distances.
class OdGeLinearEnt3d : public OdGeCurve3d
{
public:
    const OdGePoint3d& pointOnLine() const { return m_point; }
    // Unit vector; zero for a segment of no length.
    const OdGeVector3d& direction() const { return m_dir; }
    // Drops the bounds of a ray or segment and returns an independent copy.
    OdGeLine3d line() const;

    bool isParallelTo(const OdGeLinearEnt3d& other, const OdGeTol& tol = OdGeContext::gTol) const;
    bool isPerpendicularTo(const OdGeLinearEnt3d& other, const OdGeTol& tol = OdGeContext::gTol) const;
    // Parallel and on the same line.
    bool isColinearTo(const OdGeLinearEnt3d& other, const OdGeTol& tol = OdGeContext::gTol) const;

    // The one point both share within their bounds; false for parallel ones
    // (colinear ones that only touch end to end give that end).
    bool intersectWith(const OdGeLinearEnt3d& other, OdGePoint3d& point,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    using OdGeCurve3d::intersectWith;

    // Does not clamp: a parameter beyond the bounds gives a point on the line that carries the
    // curve.
    OdGePoint3d evalPoint(double param) const override { return m_point + m_dir * param; }
    // Constant and of unit length, because the parameter measures distance; the second derivative
    // is therefore zero.
    OdGeVector3d firstDeriv(double) const override { return m_dir; }
    OdGeVector3d secondDeriv(double) const override { return OdGeVector3d(); }

    using OdGeCurve3d::closestPointTo;
    // With extend set, the result may lie beyond the ends. param may be null when the caller needs
    // only the point.
    OdGePoint3d closestPointTo(const OdGePoint3d& p, double* param = nullptr, bool extend = false,
                               const OdGeTol& tol = OdGeContext::gTol) const override;
    // Finds the point that looks nearest to p when viewed along direction, not the nearest one in
    // space.
    OdGePoint3d closestPointTo(const OdGePoint3d& p, const OdGeVector3d& direction, double* param = nullptr,
                               bool extend = false, const OdGeTol& tol = OdGeContext::gTol) const override;
    double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const override;
    using OdGeCurve3d::length;
    // The length is the plain difference of the parameters, in either order, so relTol has no
    // effect.
    double length(double fromParam, double toParam, double relTol = 1e-12) const override;
    double paramAtDist(double dist) const override;
    bool isClosed(const OdGeTol& = OdGeContext::gTol) const override { return false; }
    // A straight curve lies in infinitely many planes and fixes none, so the answer is false and
    // the plane argument stays as it was.
    bool isPlanar(OdGePlane&, const OdGeTol& = OdGeContext::gTol) const override { return false; }
    bool area(double& value, const OdGeTol& tol = OdGeContext::gTol) const override;
    OdGeExtents3d extents() const override;
    std::unique_ptr<OdGeCurve3d> extended() const override;

protected:
    OdGeLinearEnt3d() = default;
    // Accepts a direction of any non-zero length, since it is normalised on the way in.
    OdGeLinearEnt3d(const OdGePoint3d& point, const OdGeVector3d& dir) : m_point(point), m_dir(dir.normal()) {}
    double clampParam(double param) const;

    OdGePoint3d m_point;
    OdGeVector3d m_dir{1.0, 0.0, 0.0};
};

// Both bounds are infinite, so evaluating at startParam or endParam gives no finite point.
class OdGeLine3d : public OdGeLinearEnt3d
{
public:
    OdGeLine3d() = default;  // the world x axis
    OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& direction) : OdGeLinearEnt3d(point, direction) {}
    // p1 becomes parameter 0 and p2 only fixes the direction; the distance between them is not
    // kept.
    OdGeLine3d(const OdGePoint3d& p1, const OdGePoint3d& p2) : OdGeLinearEnt3d(p1, p2 - p1) {}
    OdGeLine3d& set(const OdGePoint3d& point, const OdGeVector3d& direction);
    OdGeLine3d& set(const OdGePoint3d& p1, const OdGePoint3d& p2) { return set(p1, p2 - p1); }

    static const OdGeLine3d kXAxis;
    static const OdGeLine3d kYAxis;
    static const OdGeLine3d kZAxis;

    Type type() const override { return kLine; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeLine3d>(*this); }
    double startParam() const override;
    double endParam() const override;
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;
};

// Begins at parameter 0 and has an infinite end parameter, so only the start can be evaluated as
// an end point.
class OdGeRay3d : public OdGeLinearEnt3d
{
public:
    OdGeRay3d() = default;
    OdGeRay3d(const OdGePoint3d& start, const OdGeVector3d& direction) : OdGeLinearEnt3d(start, direction) {}
    OdGeRay3d(const OdGePoint3d& start, const OdGePoint3d& through) : OdGeLinearEnt3d(start, through - start) {}
    OdGeRay3d& set(const OdGePoint3d& start, const OdGeVector3d& direction);

    Type type() const override { return kRay; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeRay3d>(*this); }
    double startParam() const override { return 0.0; }
    double endParam() const override;
    OdGePoint3d startPoint() const override { return m_point; }
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;
};

// Only set writes m_end and m_length, together with the inherited point and direction, which keeps
// the four in step.
class OdGeLineSeg3d : public OdGeLinearEnt3d
{
public:
    OdGeLineSeg3d();
    OdGeLineSeg3d(const OdGePoint3d& start, const OdGePoint3d& end) { set(start, end); }
    OdGeLineSeg3d& set(const OdGePoint3d& start, const OdGePoint3d& end);

    Type type() const override { return kLineSeg; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeLineSeg3d>(*this); }
    double startParam() const override { return 0.0; }
    double endParam() const override { return m_length; }
    OdGePoint3d startPoint() const override { return m_point; }
    OdGePoint3d endPoint() const override { return m_end; }
    OdGePoint3d midPoint() const;
    // Replaces the base version so that the ends are returned exactly as stored, without rounding
    // from the direction.
    OdGePoint3d evalPoint(double param) const override;
    using OdGeCurve3d::length;
    // Declaring this overload would hide the inherited ones, which the using declaration above
    // keeps callable.
    double length() const { return m_length; }
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;

private:
    OdGePoint3d m_end;
    // Also serves as the end parameter; zero marks a segment whose ends coincide.
    double m_length = 0.0;
};
