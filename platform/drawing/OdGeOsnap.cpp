/*
 * Finds the snap points of one curve for a given mode and appends them to the caller's list,
 * without clearing it. Lines and circles are solved directly; for tangents, ellipses use their own
 * solver. Perpendiculars to other curves are found as roots of a function along the curve,
 * bracketed by its sample parameters. Results from the direct solutions are kept only where they
 * fall within the curve's own range.
 */
#include "drawing/OdGeOsnap.h"

#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeInternal.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

#include <functional>

namespace {

// Points at the roots of f over the curve's search samples; size(t) is the
// scale of f at t, below which a value counts as zero (a root at an end
// shows no change of sign).
void addRoots(const OdGeCurve3d& curve, const std::function<double(double)>& f,
              const std::function<double(double)>& size, std::vector<OdGePoint3d>& out, double merge)
{
    const std::vector<double> ts = curve.sampleParams(curve.startParam(), curve.endParam());
    // The limit is relative to size(t), so the test does not depend on the units of the drawing.
    auto isZero = [&](double t, double value) { return std::fabs(value) <= 1e-12 * size(t); };
    double prev = f(ts[0]);
    if (isZero(ts[0], prev))
        OdGeInternal::addUnique(out, curve.evalPoint(ts[0]), merge);
    for (size_t i = 1; i < ts.size(); ++i) {
        const double cur = f(ts[i]);
        // A root exactly on a sample is added here. The branch below then skips the interval that
        // starts at such a sample, so the same root is not searched for again. Two roots between
        // neighbouring samples show no change of sign and add nothing.
        if (isZero(ts[i], cur))
            OdGeInternal::addUnique(out, curve.evalPoint(ts[i]), merge);
        else if (!isZero(ts[i - 1], prev) && ((prev < 0.0 && cur > 0.0) || (prev > 0.0 && cur < 0.0)))
            OdGeInternal::addUnique(out, curve.evalPoint(OdGeInternal::findRoot(f, ts[i - 1], ts[i])), merge);
        prev = cur;
    }
}

bool isConic(const OdGeCurve3d& c)
{
    return c.type() == OdGeCurve3d::kCircArc || c.type() == OdGeCurve3d::kEllipArc;
}

bool containsParam(const OdGeCurve3d& c, double t, const OdGeTol& tol)
{
    // Callers must check isConic first, because whatever is not a circular arc is cast to an
    // ellipse.
    if (c.type() == OdGeCurve3d::kCircArc)
        return static_cast<const OdGeCircArc3d&>(c).containsAngle(t, tol);
    return static_cast<const OdGeEllipArc3d&>(c).containsParam(t, tol);
}

void perpendicularPoints(const OdGeCurve3d& curve, const OdGePoint3d& from, std::vector<OdGePoint3d>& out,
                         const OdGeTol& tol)
{
    if (curve.type() == OdGeCurve3d::kLine || curve.type() == OdGeCurve3d::kRay
        || curve.type() == OdGeCurve3d::kLineSeg) {
        double t = 0.0;
        const OdGePoint3d foot = curve.closestPointTo(from, &t, true, tol);
        // A foot beyond an end of the segment or ray is dropped, not moved to the end, since the
        // line to the end would not be perpendicular.
        if (t >= curve.startParam() - tol.equalPoint() && t <= curve.endParam() + tol.equalPoint())
            out.push_back(foot);
        return;
    }
    if (curve.type() == OdGeCurve3d::kCircArc) {
        // Along the radius through the point, on both sides.
        const auto& arc = static_cast<const OdGeCircArc3d&>(curve);
        // Drops the part along the normal, so a point off the arc's plane is treated as its
        // projection onto that plane. If nothing is left, the point is on the arc's axis, no
        // direction is preferred and nothing is added.
        const OdGeVector3d v = (from - arc.center()).orthoProject(arc.normal());
        if (v.isZeroLength(tol))
            return;
        // For center (0,0,0), radius 2 and a point at (5,0,0), the candidates are (2,0,0) and
        // (-2,0,0); each is kept only if the arc covers its angle.
        for (const double side : {1.0, -1.0}) {
            const OdGePoint3d p = arc.center() + v.normal() * (side * arc.radius());
            if (arc.containsAngle(arc.angleOf(p), tol))
                out.push_back(p);
        }
        return;
    }
    // The dot product of the chord and the curve's derivative vanishes where they meet at a right
    // angle. Dividing it by the two lengths would give the cosine, so their product serves as the
    // scale for the zero test.
    addRoots(
        curve, [&](double t) { return (curve.evalPoint(t) - from).dotProduct(curve.firstDeriv(t)); },
        [&](double t) { return (curve.evalPoint(t) - from).length() * curve.firstDeriv(t).length(); }, out,
        tol.equalPoint());
}

void tangentPoints(const OdGeCurve3d& curve, const OdGePoint3d& from, std::vector<OdGePoint3d>& out,
                   const OdGeTol& tol)
{
    std::vector<OdGePoint3d> all;
    if (curve.type() == OdGeCurve3d::kCircArc) {
        const auto& arc = static_cast<const OdGeCircArc3d&>(curve);
        arc.tangentPoints(from, all, tol);
        // The solver's points are filtered here by the arc's angular range. Curves that are
        // neither arcs nor ellipses add no points.
        for (const OdGePoint3d& p : all)
            if (arc.containsAngle(arc.angleOf(p), tol))
                out.push_back(p);
    } else if (curve.type() == OdGeCurve3d::kEllipArc) {
        const auto& ellipse = static_cast<const OdGeEllipArc3d&>(curve);
        ellipse.tangentPoints(from, all, tol);
        for (const OdGePoint3d& p : all)
            if (ellipse.containsParam(ellipse.angleOf(p), tol))
                out.push_back(p);
    }
}

}  // namespace

void odgeSnapPoints(const OdGeCurve3d& curve, OdGeSnapMode mode, const OdGePoint3d& pickPoint,
                    const OdGePoint3d& lastPoint, std::vector<OdGePoint3d>& snapPoints, const OdGeVector3d* viewDir,
                    const OdGeTol& tol)
{
    // The end tests come first, so isClosed is asked only of curves that have both ends.
    const bool closed = curve.hasStartPoint() && curve.hasEndPoint() && curve.isClosed(tol);
    switch (mode) {
    case kSnapEnd:
        if (isConic(curve) && closed)
            break;
        if (curve.hasStartPoint())
            snapPoints.push_back(curve.startPoint());
        // On a closed curve the end repeats the start, so only one of them is added.
        if (curve.hasEndPoint() && !closed)
            snapPoints.push_back(curve.endPoint());
        break;
    case kSnapMid:
        if (curve.hasStartPoint() && curve.hasEndPoint() && !closed) {
            if (curve.type() == OdGeCurve3d::kLineSeg)
                snapPoints.push_back(static_cast<const OdGeLineSeg3d&>(curve).midPoint());
            else if (curve.type() == OdGeCurve3d::kCircArc)
                snapPoints.push_back(curve.evalPoint((curve.startParam() + curve.endParam()) / 2));
            else
                snapPoints.push_back(curve.pointAtDist(curve.length() / 2));
        }
        break;
    case kSnapCenter:
        if (curve.type() == OdGeCurve3d::kCircArc)
            snapPoints.push_back(static_cast<const OdGeCircArc3d&>(curve).center());
        else if (curve.type() == OdGeCurve3d::kEllipArc)
            snapPoints.push_back(static_cast<const OdGeEllipArc3d&>(curve).center());
        break;
    case kSnapQuadrant:
        if (isConic(curve))
            for (int k = 0; k < 4; ++k) {
                const double t = k * M_PI / 2;
                if (containsParam(curve, t, tol))
                    snapPoints.push_back(curve.evalPoint(t));
            }
        break;
    case kSnapNearest:
        // This mode adds exactly one point, and it alone uses pickPoint and viewDir; perpendicular
        // and tangent work from lastPoint.
        snapPoints.push_back(viewDir ? curve.closestPointTo(pickPoint, *viewDir, nullptr, false, tol)
                                     : curve.closestPointTo(pickPoint, nullptr, false, tol));
        break;
    case kSnapPerpendicular:
        perpendicularPoints(curve, lastPoint, snapPoints, tol);
        break;
    case kSnapTangent:
        tangentPoints(curve, lastPoint, snapPoints, tol);
        break;
    case kSnapNode:
    case kSnapIntersection:
    case kSnapInsertion:
    case kSnapApparentIntersection:
        break;
    }
}
