/*
 * Supplies the numeric defaults that a curve type falls back on when it has no closed form of its
 * own. Most of them work the same way: sampleParams cuts the parameter range into spans, and
 * findRoot or integrate then works inside one span at a time, calling evalPoint and firstDeriv of
 * the derived class. The spacing of the samples therefore decides what a search can tell apart,
 * and a type with tighter bends overrides sampleParams. Interpolating the samples needs finite
 * ends, so unbounded curves have to be turned away or handled by an override first.
 */
#include "drawing/OdGeCurve3d.h"

#include "drawing/OdGeInternal.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <cmath>

using OdGeInternal::findRoot;
using OdGeInternal::integrate;

bool OdGeCurve3d::hasStartPoint() const
{
    return std::isfinite(startParam());
}

bool OdGeCurve3d::hasEndPoint() const
{
    return std::isfinite(endParam());
}

std::vector<double> OdGeCurve3d::sampleParams(double from, double to) const
{
    constexpr int kSegments = 32;
    std::vector<double> params(kSegments + 1);
    for (int i = 0; i <= kSegments; ++i)
        params[i] = from + (to - from) * i / kSegments;
    // Interpolation can miss the end by a rounding error, and callers rely on the last sample
    // being exactly the end parameter.
    params.back() = to;
    return params;
}

namespace {

// The part of v that shows when looking along dir (dir unit or null).
OdGeVector3d seen(const OdGeVector3d& v, const OdGeVector3d* dir)
{
    return dir ? v - *dir * v.dotProduct(*dir) : v;
}

}  // namespace

// Works in two stages: squared distances at the samples pick out the candidate minima, then each
// candidate is refined to a root of the slope. With dir set, both stages drop the component along
// it, so depth in the viewing direction does not count.
double OdGeCurve3d::nearestParam(const OdGePoint3d& p, const OdGeVector3d* dir, double from, double to) const
{
    OdGeVector3d unitDir;
    if (dir) {
        unitDir = dir->normal();
        // Points dir at the local unit copy, since seen needs unit length. A zero direction falls
        // back to the ordinary distance in space.
        dir = unitDir.isZeroLength() ? nullptr : &unitDir;
    }
    const std::vector<double> ts = sampleParams(from, to);
    const int n = static_cast<int>(ts.size());
    std::vector<double> dist(n);
    for (int i = 0; i < n; ++i)
        dist[i] = seen(evalPoint(ts[i]) - p, dir).lengthSqrd();

    // The slope of the squared distance; zero at a nearest point.
    auto slope = [&](double t) {
        return seen(evalPoint(t) - p, dir).dotProduct(seen(firstDeriv(t), dir));
    };
    double bestT = ts[0], best = dist[0];
    for (int i = 0; i < n; ++i) {
        // The comparisons admit equality, so neighbouring samples at the same distance both stay
        // candidates. An end sample is compared with its one neighbour only, which lets a minimum
        // at the end of the curve count.
        const bool localMin = (i == 0 || dist[i] <= dist[i - 1]) && (i == n - 1 || dist[i] <= dist[i + 1]);
        if (!localMin)
            continue;
        double t = ts[i];
        // The true minimum lies in the neighbouring interval where the
        // slope changes sign.
        const double s = slope(t);
        // findRoot is used only on a span whose ends have slopes of opposite sign. Otherwise t
        // stays at the sample, as happens when the nearest point is an end of the range.
        if (s > 0.0 && i > 0 && slope(ts[i - 1]) < 0.0)
            t = findRoot(slope, ts[i - 1], ts[i]);
        else if (s < 0.0 && i < n - 1 && slope(ts[i + 1]) > 0.0)
            t = findRoot(slope, ts[i], ts[i + 1]);
        const double d = seen(evalPoint(t) - p, dir).lengthSqrd();
        // Strict comparison: on an exact tie the smaller parameter is kept.
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    return bestT;
}

OdGePoint3d OdGeCurve3d::closestPointTo(const OdGePoint3d& p, double* param, bool extend, const OdGeTol& tol) const
{
    // The default extended returns a plain copy with the same ends, and then the search simply
    // continues below. Otherwise the longer curve does the work with extend off, which stops the
    // recursion, and param may come back outside this curve's own range.
    if (extend) {
        const std::unique_ptr<OdGeCurve3d> whole = extended();
        if (whole->startParam() != startParam() || whole->endParam() != endParam())
            return whole->closestPointTo(p, param, false, tol);
    }
    const double t = nearestParam(p, nullptr, startParam(), endParam());
    if (param)
        *param = t;
    return evalPoint(t);
}

OdGePoint3d OdGeCurve3d::closestPointTo(const OdGePoint3d& p, const OdGeVector3d& direction, double* param,
                                        bool extend, const OdGeTol& tol) const
{
    if (extend) {
        const std::unique_ptr<OdGeCurve3d> whole = extended();
        if (whole->startParam() != startParam() || whole->endParam() != endParam())
            return whole->closestPointTo(p, direction, param, false, tol);
    }
    const double t = nearestParam(p, &direction, startParam(), endParam());
    if (param)
        *param = t;
    return evalPoint(t);
}

double OdGeCurve3d::paramOf(const OdGePoint3d& p, const OdGeTol& tol) const
{
    double t = 0.0;
    closestPointTo(p, &t, false, tol);
    return t;
}

bool OdGeCurve3d::isOn(const OdGePoint3d& p, const OdGeTol& tol) const
{
    double unused;
    return isOn(p, unused, tol);
}

// The caller's param is written only on success; when p is off the curve it keeps its old value.
bool OdGeCurve3d::isOn(const OdGePoint3d& p, double& param, const OdGeTol& tol) const
{
    double t = 0.0;
    const OdGePoint3d q = closestPointTo(p, &t, false, tol);
    if (!q.isEqualTo(p, tol))
        return false;
    param = t;
    return true;
}

double OdGeCurve3d::length(double fromParam, double toParam, double relTol) const
{
    const double a = std::min(fromParam, toParam), b = std::max(fromParam, toParam);
    // Written as a negated test so that a NaN parameter also gives zero length.
    if (!(a < b))
        return 0.0;
    const std::vector<double> ts = sampleParams(a, b);
    auto speed = [this](double t) { return firstDeriv(t).length(); };
    double sum = 0.0;
    for (size_t i = 1; i < ts.size(); ++i)
        sum += integrate(speed, ts[i - 1], ts[i], relTol);
    return sum;
}

double OdGeCurve3d::distAtParam(double param) const
{
    const double start = startParam();
    // Signed, unlike length: a parameter before the start gives a negative distance.
    return param >= start ? length(start, param) : -length(param, start);
}

double OdGeCurve3d::paramAtDist(double dist) const
{
    const double start = startParam(), end = endParam();
    if (dist <= 0.0)
        return start;
    // Find the sample span holding the distance, then solve inside it.
    const std::vector<double> ts = sampleParams(start, end);
    double covered = 0.0;
    for (size_t i = 1; i < ts.size(); ++i) {
        const double piece = length(ts[i - 1], ts[i]);
        if (covered + piece >= dist) {
            // Earlier spans fell short of dist, so want is positive and the function below starts
            // negative at a and ends at zero or above. With spans of length 2 and dist 5, the
            // third span is searched for want = 1.
            const double a = ts[i - 1], want = dist - covered;
            return findRoot([&](double t) { return length(a, t) - want; }, a, ts[i], 1e-15);
        }
        covered += piece;
    }
    // Reached when dist exceeds the whole length.
    return end;
}

bool OdGeCurve3d::isClosed(const OdGeTol& tol) const
{
    return hasStartPoint() && hasEndPoint() && startPoint().isEqualTo(endPoint(), tol);
}

bool OdGeCurve3d::isPeriodic(double& period) const
{
    period = 0.0;
    return false;
}

bool OdGeCurve3d::area(double& value, const OdGeTol& tol) const
{
    OdGePlane plane;
    if (!hasStartPoint() || !hasEndPoint() || !isPlanar(plane, tol))
        return false;
    // Half the integral of (C - C0) x C' over the curve; the closing chord
    // adds nothing since there C - C0 runs along C'.
    const OdGePoint3d origin = startPoint();
    // The normal only fixes the sign of the integrand, and the absolute value at the end removes
    // the direction of travel. For a unit half circle the integrand is 1 - cos t, its integral
    // over 0 to pi is pi, and the area is pi / 2. Loops that run in opposite senses cancel each
    // other.
    const OdGeVector3d n = plane.normal();
    auto twice = [&](double t) { return (evalPoint(t) - origin).crossProduct(firstDeriv(t)).dotProduct(n); };
    const std::vector<double> ts = sampleParams(startParam(), endParam());
    double sum = 0.0;
    for (size_t i = 1; i < ts.size(); ++i)
        sum += integrate(twice, ts[i - 1], ts[i], 1e-12);
    value = std::fabs(sum) / 2.0;
    return true;
}

OdGeExtents3d OdGeCurve3d::extents() const
{
    OdGeExtents3d ext;
    if (!hasStartPoint() || !hasEndPoint())
        return ext;
    const std::vector<double> ts = sampleParams(startParam(), endParam());
    for (double t : ts)
        ext.addPoint(evalPoint(t));
    // Each coordinate peaks where its derivative changes sign.
    for (int axis = 0; axis < 3; ++axis) {
        auto d = [&](double t) {
            const OdGeVector3d v = firstDeriv(t);
            return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
        };
        double prev = d(ts[0]);
        for (size_t i = 1; i < ts.size(); ++i) {
            const double cur = d(ts[i]);
            // A derivative of exactly zero at a sample needs no root, because that sample point is
            // already in the box.
            if ((prev < 0.0 && cur > 0.0) || (prev > 0.0 && cur < 0.0))
                ext.addPoint(evalPoint(findRoot(d, ts[i - 1], ts[i])));
            prev = cur;
        }
    }
    return ext;
}

void OdGeCurve3d::getSamplePoints(int numSegments, std::vector<OdGePoint3d>& points) const
{
    points.clear();
    if (!hasStartPoint() || !hasEndPoint() || numSegments < 1)
        return;
    const double a = startParam(), b = endParam();
    for (int i = 0; i < numSegments; ++i)
        points.push_back(evalPoint(a + (b - a) * i / numSegments));
    // The end is taken from endPoint instead of the step formula, so it carries no interpolation
    // error.
    points.push_back(endPoint());
}
