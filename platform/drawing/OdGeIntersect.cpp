// Intersections between any two curves: closed forms for lines, circles and
// ellipses against lines, and a sampled search refined by Gauss-Newton
// steps for the rest.

#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeCurve3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeInternal.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <limits>

namespace {

// The casts to OdGeLinearEnt3d in exactIntersect and flattened rest on this test, so a type added
// here must derive from that class.
bool isLinear(const OdGeCurve3d& c)
{
    return c.type() == OdGeCurve3d::kLine || c.type() == OdGeCurve3d::kRay || c.type() == OdGeCurve3d::kLineSeg;
}

// What shows of v when looking along the unit direction dir (or all of it).
OdGeVector3d seen(const OdGeVector3d& v, const OdGeVector3d* dir)
{
    // Subtracting the part along dir is right only for a unit vector; a null dir keeps the full
    // 3-D vector.
    return dir ? v - *dir * v.dotProduct(*dir) : v;
}

// The parameter range of a searched over: its own, or for an unbounded
// line the stretch whose view covers the box of the other curve.
bool searchRange(const OdGeCurve3d& a, const OdGeCurve3d& b, const OdGeVector3d* dir, double& from, double& to)
{
    from = a.startParam();
    to = a.endParam();
    if (std::isfinite(from) && std::isfinite(to))
        return true;
    // The cast takes any curve with an infinite end to be a linear entity.
    const auto& line = static_cast<const OdGeLinearEnt3d&>(a);
    const OdGeExtents3d box = b.extents();
    const OdGeVector3d d = seen(line.direction(), dir);
    const double speed = d.length();
    // A line seen end-on has no length in the view and would divide by zero below. Returning false
    // makes numericIntersect find nothing.
    if (!box.isValidExtents() || speed <= 1e-12)
        return false;
    const OdGeVector3d u = d / speed;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const OdGePoint3d& p = box.minPoint();
    const OdGePoint3d& q = box.maxPoint();
    for (int i = 0; i < 8; ++i) {
        const OdGePoint3d corner(i & 1 ? q.x : p.x, i & 2 ? q.y : p.y, i & 4 ? q.z : p.z);
        // The distance of each box corner along the line as seen; the smallest and largest bound
        // the stretch worth searching.
        const double s = seen(corner - line.pointOnLine(), dir).dotProduct(u);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    // The added 1.0 leaves a usable range even when the box is a single point.
    const double margin = box.diagonal().length() + 1.0;
    // Dividing by speed turns view lengths into parameters: at speed 0.5 a length of 3 is a
    // parameter of 6. The max and min keep a finite end, such as the start of a ray, and the range
    // may come out empty.
    from = std::max(from, (lo - margin) / speed);
    to = std::min(to, (hi + margin) / speed);
    return from < to;
}

// A straight curve is its own chord; others use their search samples.
std::vector<double> samples(const OdGeCurve3d& c, double from, double to)
{
    if (isLinear(c))
        return {from, to};
    return c.sampleParams(from, to);
}

// Nearest parameters of two chords p0-p1 and q0-q1 (as fractions) and the
// distance between them.
double chordDistance(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& q0, const OdGePoint3d& q1,
                     double& s, double& t)
{
    // Minimises the distance between p0 + d1 * s and q0 + d2 * t with both fractions held in [0,
    // 1]. The branches for tiny a or e treat that chord as a point, which avoids dividing by its
    // squared length.
    const OdGeVector3d d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.lengthSqrd(), e = d2.lengthSqrd(), f = d2.dotProduct(r);
    if (a <= 1e-300 && e <= 1e-300) {
        s = t = 0.0;
        return r.length();
    }
    if (a <= 1e-300) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.dotProduct(r);
        if (e <= 1e-300) {
            t = 0.0;
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.dotProduct(d2), denom = a * e - b * b;
            // Parallel chords have no single nearest pair, so s starts at 0 and t follows from it.
            s = denom > 1e-300 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            // t is the best match for the chosen s. If it falls outside the chord it is pinned to
            // that end and s is solved again: for (0,0)-(4,0) and (1,1)-(1,3), t comes out as
            // -0.5, becomes 0, and s = 0.25 gives the distance 1.
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length();
}

void numericIntersect(const OdGeCurve3d& a, const OdGeCurve3d& b, const OdGeVector3d* dir, const OdGeTol& tol,
                      std::vector<OdGePoint3d>& points)
{
    double a0, a1, b0, b1;
    if (!searchRange(a, b, dir, a0, a1) || !searchRange(b, a, dir, b0, b1))
        return;
    const std::vector<double> ta = samples(a, a0, a1), tb = samples(b, b0, b1);
    // Chord distances must be measured as seen along dir, so both polylines are flattened first;
    // with a null dir the points stay where they are.
    auto view = [dir](const OdGePoint3d& p) { return OdGePoint3d::kOrigin + seen(p.asVector(), dir); };
    std::vector<OdGePoint3d> pa, pb;
    for (double t : ta)
        pa.push_back(view(a.evalPoint(t)));
    for (double t : tb)
        pb.push_back(view(b.evalPoint(t)));

    OdGeExtents3d whole;
    whole.addPoints(pa).addPoints(pb);
    // The acceptance tolerance grows with the coordinates: at 1e6 it is at least 1e-8, since finer
    // agreement is not reachable there.
    const double eps = OdGeInternal::pointTol(
        tol, std::max(OdGeInternal::magnitude(whole.minPoint()), OdGeInternal::magnitude(whole.maxPoint())));
    // Neighbouring chord pairs often converge to the same crossing with a little scatter, so
    // merging uses a distance that also scales with the size of the scene.
    const double merge = std::max(eps, 1e-9 * whole.diagonal().length());

    for (size_t i = 1; i < pa.size(); ++i) {
        const double lenA = pa[i - 1].distanceTo(pa[i]);
        for (size_t j = 1; j < pb.size(); ++j) {
            const double lenB = pb[j - 1].distanceTo(pb[j]);
            double fs, ft;
            // The gap decides whether the pair is worth refining. For two curved chords of length
            // 2 and 4 it may reach 1.5 plus eps; a straight curve adds nothing to the allowance.
            const double gap = chordDistance(pa[i - 1], pa[i], pb[j - 1], pb[j], fs, ft);
            // A curve strays from its chord by a fraction of the chord's
            // length; pairs further apart than that cannot meet.
            if (gap > 0.25 * ((isLinear(a) ? 0.0 : lenA) + (isLinear(b) ? 0.0 : lenB)) + eps)
                continue;
            // The chord fractions become starting parameters: between 2 and 3, fs = 0.5 starts at
            // 2.5.
            double s = ta[i - 1] + (ta[i] - ta[i - 1]) * fs;
            double t = tb[j - 1] + (tb[j] - tb[j - 1]) * ft;
            // Gauss-Newton on seen(a(s) - b(t)) = 0.
            OdGeVector3d f;
            for (int iter = 0; iter < 60; ++iter) {
                f = seen(a.evalPoint(s) - b.evalPoint(t), dir);
                // jb is negated because the residual is a(s) - b(t), which falls as b moves
                // forward.
                const OdGeVector3d ja = seen(a.firstDeriv(s), dir), jb = -seen(b.firstDeriv(t), dir);
                const double m11 = ja.dotProduct(ja), m12 = ja.dotProduct(jb), m22 = jb.dotProduct(jb);
                const double g1 = -ja.dotProduct(f), g2 = -jb.dotProduct(f);
                // The determinant vanishes when the tangents look parallel or one of them
                // vanishes. It is compared with m11 * m22, so the test does not depend on how the
                // curves are parameterised; the current s and t then go to the final check.
                const double det = m11 * m22 - m12 * m12;
                if (std::fabs(det) <= 1e-30 * (m11 * m22 + 1e-300))
                    break;
                const double ds = (g1 * m22 - g2 * m12) / det, dt = (m11 * g2 - m12 * g1) / det;
                // Clamping keeps the search on both curves and lets it settle on a crossing at an
                // end.
                s = std::clamp(s + ds, a0, a1);
                t = std::clamp(t + dt, b0, b1);
                if (std::fabs(ds) <= 1e-15 * (1.0 + std::fabs(s)) && std::fabs(dt) <= 1e-15 * (1.0 + std::fabs(t)))
                    break;
            }
            // The last step may have moved s and t after f was computed, so the residual is taken
            // afresh before it decides.
            f = seen(a.evalPoint(s) - b.evalPoint(t), dir);
            // Stores the real point of a, not its view, so with a direction the result lies on the
            // first curve.
            if (f.length() <= eps)
                OdGeInternal::addUnique(points, a.evalPoint(s), merge);
        }
    }
}

// Closed forms where there are some; false when the pair needs the search.
bool exactIntersect(const OdGeCurve3d& a, const OdGeCurve3d& b, const OdGeTol& tol,
                    std::vector<OdGePoint3d>& points)
{
    // True means the pair was dealt with, even if no point was added: parallel lines must not fall
    // through to the search. On false, points is untouched.
    const OdGeCurve3d::Type ta = a.type(), tb = b.type();
    if (isLinear(a) && isLinear(b)) {
        OdGePoint3d p;
        if (static_cast<const OdGeLinearEnt3d&>(a).intersectWith(static_cast<const OdGeLinearEnt3d&>(b), p, tol))
            points.push_back(p);
        return true;
    }
    if (ta == OdGeCurve3d::kCircArc && tb == OdGeCurve3d::kCircArc) {
        static_cast<const OdGeCircArc3d&>(a).intersectWith(static_cast<const OdGeCircArc3d&>(b), points, tol);
        return true;
    }
    // Two straight curves have already returned, so at most one is straight here. With none, line
    // is null and the tests below fail before other matters.
    const OdGeCurve3d* line = isLinear(a) ? &a : isLinear(b) ? &b : nullptr;
    const OdGeCurve3d* other = line == &a ? &b : &a;
    if (line && other->type() == OdGeCurve3d::kCircArc) {
        static_cast<const OdGeCircArc3d*>(other)->intersectWith(*static_cast<const OdGeLinearEnt3d*>(line), points,
                                                                 tol);
        return true;
    }
    if (line && other->type() == OdGeCurve3d::kEllipArc) {
        static_cast<const OdGeEllipArc3d*>(other)->intersectWith(*static_cast<const OdGeLinearEnt3d*>(line), points,
                                                                  tol);
        return true;
    }
    return false;
}

// The curve seen along dir as a curve of the same kind in the plane through
// the origin, when that view keeps its kind; null otherwise.
std::unique_ptr<OdGeCurve3d> flattened(const OdGeCurve3d& c, const OdGeVector3d& dir, const OdGeTol& tol)
{
    OdGeMatrix3d onto;
    onto.setToProjection(OdGePlane(OdGePoint3d::kOrigin, dir), dir);
    if (isLinear(c)) {
        // A line along dir would shrink to a point, which is no longer a line.
        if (seen(static_cast<const OdGeLinearEnt3d&>(c).direction(), &dir).isZeroLength(tol))
            return nullptr;
    } else if (c.type() == OdGeCurve3d::kCircArc) {
        // Only a circle facing the view stays a circle; a tilted one would look like an ellipse,
        // so it is left to the search.
        if (!static_cast<const OdGeCircArc3d&>(c).normal().isParallelTo(dir, tol))
            return nullptr;
    } else if (c.type() == OdGeCurve3d::kEllipArc) {
        if (!static_cast<const OdGeEllipArc3d&>(c).normal().isParallelTo(dir, tol))
            return nullptr;
    } else {
        return nullptr;
    }
    // The projection works on a copy, so the caller's curve keeps its place.
    std::unique_ptr<OdGeCurve3d> flat = c.copy();
    flat->transformBy(onto);
    return flat;
}

// Either way the result is a separate curve owned by the caller, so the rest of the code treats
// extended and plain operands alike.
std::unique_ptr<OdGeCurve3d> operand(const OdGeCurve3d& c, bool extend)
{
    return extend ? c.extended() : c.copy();
}

}  // namespace

void OdGeCurve3d::intersectWith(const OdGeCurve3d& other, std::vector<OdGePoint3d>& points, Extend extend,
                                const OdGeTol& tol) const
{
    const std::unique_ptr<OdGeCurve3d> a = operand(*this, extend & kExtendThis);
    const std::unique_ptr<OdGeCurve3d> b = operand(other, extend & kExtendArg);
    std::vector<OdGePoint3d> found;
    if (!exactIntersect(*a, *b, tol, found))
        numericIntersect(*a, *b, nullptr, tol, found);
    // points is added to, not cleared, and new points are also checked against those the caller
    // already had.
    for (const OdGePoint3d& p : found)
        OdGeInternal::addUnique(points, p, tol.equalPoint());
}

void OdGeCurve3d::intersectWith(const OdGeCurve3d& other, const OdGeVector3d& projectionDir,
                                std::vector<OdGePoint3d>& points, Extend extend, const OdGeTol& tol) const
{
    // seen needs a unit direction. One of zero length defines no view, so the call becomes the
    // plain 3-D intersection.
    const OdGeVector3d dir = projectionDir.normal();
    if (dir.isZeroLength()) {
        intersectWith(other, points, extend, tol);
        return;
    }
    const std::unique_ptr<OdGeCurve3d> a = operand(*this, extend & kExtendThis);
    const std::unique_ptr<OdGeCurve3d> b = operand(other, extend & kExtendArg);
    const std::unique_ptr<OdGeCurve3d> flatA = flattened(*a, dir, tol), flatB = flattened(*b, dir, tol);
    std::vector<OdGePoint3d> found;
    // The closed forms need both views to keep their kind. Two ellipses pass that test but have no
    // closed form here; exactIntersect then leaves found empty for the search below.
    if (flatA && flatB && exactIntersect(*flatA, *flatB, tol, found)) {
        // Back from the view plane onto this curve.
        for (const OdGePoint3d& q : found)
            OdGeInternal::addUnique(points, a->closestPointTo(q, dir, nullptr, false, tol), tol.equalPoint());
        return;
    }
    // Works on the unflattened curves with dir, since the points returned must lie on this curve
    // in space.
    numericIntersect(*a, *b, &dir, tol, found);
    for (const OdGePoint3d& p : found)
        OdGeInternal::addUnique(points, p, tol.equalPoint());
}
