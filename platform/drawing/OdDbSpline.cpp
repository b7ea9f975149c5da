/*
 * Keeps a NURBS curve as a run of DXF groups in the object's own section and turns it into
 * geometry on demand. Reading goes through data(), which parses the section into a Data value; the
 * editing methods change such a value, or fill a new one, and hand it to setData, which works out
 * the counts, flags and normal again and rewrites the section. Fit points become control points by
 * solving linear equations built from B-spline basis functions. Path, extents and the closed test
 * all ask getGeNurbs for the curve, so a spline stored by fit points alone is handled there and
 * not in each caller.
 */
#include "drawing/OdDbSpline.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeNurbCurve3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbSpline)

namespace {

// Bits of group 70. setData derives the rational and planar bits from the data itself and clears
// the linear one, so a caller's choice counts just for closed and periodic.
enum SplineFlags { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };

// The value of every B-spline basis function of the degree at u (the last
// one is 1 at the very end of the knots).
std::vector<double> basisAt(int degree, const std::vector<double>& knots, int count, double u, bool derivative)
{
    const int m = int(knots.size());
    // One entry per knot span to start with, more than there are control points: 4 control points
    // of degree 3 have 8 knots and 7 spans. Each degree raised below uses up one entry at the end.
    std::vector<double> n(size_t(m - 1), 0.0);
    const double last = knots[size_t(count)];
    for (int i = 0; i + 1 < m; ++i) {
        // Spans are half open, so a repeated knot makes an empty span that is never hit. At the
        // end of the range no such span would hold u, and the whole row would be zero; the second
        // test therefore takes the last span that has a length.
        if (knots[size_t(i)] <= u && u < knots[size_t(i + 1)])
            n[size_t(i)] = 1.0;
        else if (u >= last && knots[size_t(i)] < knots[size_t(i + 1)] && knots[size_t(i + 1)] == last)
            n[size_t(i)] = 1.0;
    }
    // Keep only the last hit at the end of the range.
    if (u >= last) {
        bool seen = false;
        for (int i = m - 2; i >= 0; --i) {
            if (n[size_t(i)] != 0.0 && seen)
                n[size_t(i)] = 0.0;
            seen = seen || n[size_t(i)] != 0.0;
        }
    }
    std::vector<double> lower;
    // Each pass raises the degree by one from the values of the pass before. With knots 0 0 1 1,
    // degree 1 and u = 0.25 the spans start as 0, 1, 0 and become 0.75 and 0.25, the shares of the
    // two control points.
    for (int p = 1; p <= degree; ++p) {
        lower = n;
        for (int i = 0; i + p + 1 < m; ++i) {
            // Repeated knots make these widths zero; the term then counts as 0 instead of dividing
            // by zero.
            const double d1 = knots[size_t(i + p)] - knots[size_t(i)];
            const double d2 = knots[size_t(i + p + 1)] - knots[size_t(i + 1)];
            // The derivative differs from the plain value in the last pass alone: it is the
            // difference of the functions one degree lower, each scaled by p over its width.
            if (derivative && p == degree) {
                n[size_t(i)] = (d1 != 0.0 ? p / d1 * lower[size_t(i)] : 0.0)
                               - (d2 != 0.0 ? p / d2 * lower[size_t(i + 1)] : 0.0);
            } else {
                n[size_t(i)] = (d1 != 0.0 ? (u - knots[size_t(i)]) / d1 * lower[size_t(i)] : 0.0)
                               + (d2 != 0.0 ? (knots[size_t(i + p + 1)] - u) / d2 * lower[size_t(i + 1)] : 0.0);
            }
        }
    }
    // Just the first count entries have been raised to the full degree; the rest are left over
    // from lower degrees.
    n.resize(size_t(count));
    return n;
}

// Solves a * x = b for the three coordinates by elimination with pivoting;
// false when a is singular.
bool solve(std::vector<std::vector<double>> a, std::vector<OdGeVector3d> b, std::vector<OdGeVector3d>& x)
{
    // The matrix and right side come in by value because the elimination overwrites them.
    const size_t n = a.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The limit is absolute, which suits these equations, whose basis rows have entries around
        // 1. Equal rows, as two equal parameters give, end here with a zero pivot.
        if (std::fabs(a[pivot][col]) < 1e-14)
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        // The column is cleared above the pivot as well as below it, so what remains is a diagonal
        // and the result needs one division per row, with no back substitution.
        for (size_t r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            const double f = a[r][col] / a[col][col];
            for (size_t c = col; c < n; ++c)
                a[r][c] -= f * a[col][c];
            b[r] -= b[col] * f;
        }
    }
    x.resize(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = b[i] / a[i][i];
    return true;
}

// The control points that the equations a x = b give, with the knots (of
// parameters from 0 to 1) stretched to the length of the chords.
bool solveControlPoints(const std::vector<std::vector<double>>& a, const std::vector<OdGeVector3d>& b, double total,
                        std::vector<double>& knots, std::vector<OdGePoint3d>& controlPoints)
{
    std::vector<OdGeVector3d> x;
    if (!solve(a, b, x))
        return false;
    controlPoints.clear();
    for (const OdGeVector3d& v : x)
        controlPoints.emplace_back(v.x, v.y, v.z);
    // Parameters in units of length, as drawn curves have them.
    for (double& k : knots)
        k *= total;
    return true;
}

// The curve of the degree through the points, with chord-length parameters
// and averaged knots; given end tangents (unit directions) add one control
// point at each end.
bool interpolate(const std::vector<OdGePoint3d>& points, int degree, const OdGeVector3d& startTangent,
                 const OdGeVector3d& endTangent, std::vector<double>& knots, std::vector<OdGePoint3d>& controlPoints,
                 int& usedDegree)
{
    const int n = int(points.size()) - 1;
    if (n < 1)
        return false;
    std::vector<double> u(size_t(n + 1), 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k)
        total += points[size_t(k)].distanceTo(points[size_t(k - 1)]);
    // All points in one place have no chord length to divide by.
    if (total <= 0.0)
        return false;
    // Two equal neighbours inside the chain get the same parameter, which gives equal rows below
    // and makes the solve fail.
    for (int k = 1; k <= n; ++k)
        u[size_t(k)] = u[size_t(k - 1)] + points[size_t(k)].distanceTo(points[size_t(k - 1)]) / total;
    // Set outright because the summed fractions may miss 1 by rounding, and basisAt treats the end
    // of the knots as a case of its own.
    u[size_t(n)] = 1.0;
    const bool withStart = !startTangent.isZeroLength(), withEnd = !endTangent.isZeroLength();
    const int extra = (withStart ? 1 : 0) + (withEnd ? 1 : 0);
    const int count = n + 1 + extra;
    // A curve of degree p needs at least p + 1 control points, so few points lower the degree:
    // three points without tangents asked for degree 3 give 2, and two points give a straight
    // line. The caller must store usedDegree, not the degree it asked for.
    const int p = std::max(1, std::min(degree, count - 1));
    usedDegree = p;
    // Knots: clamped ends, interior knots averaged over the parameters; each
    // end tangent shifts the averaging window by one.
    knots.assign(size_t(count + p + 1), 0.0);
    for (int i = 0; i <= p; ++i)
        knots[size_t(count + i)] = 1.0;
    // Five points at degree 3 without tangents have one inner knot, (u1 + u2 + u3) / 3. With both
    // tangents there are seven control points and three inner knots, the first being (u0 + u1 +
    // u2) / 3.
    const int first = withStart ? 0 : 1;
    const int interior = count - p - 1;
    for (int j = first, at = p + 1; at < p + 1 + interior; ++j, ++at) {
        double sum = 0.0;
        for (int i = j; i <= j + p - 1; ++i)
            sum += u[size_t(std::min(std::max(i, 0), n))];
        knots[size_t(at)] = sum / p;
    }
    std::vector<std::vector<double>> a;
    std::vector<OdGeVector3d> b;
    for (int k = 0; k <= n; ++k) {
        a.push_back(basisAt(p, knots, count, u[size_t(k)], false));
        b.push_back(points[size_t(k)].asVector());
        // The parameter runs from 0 to 1 while the curve covers about the total chord length, so a
        // unit direction becomes a derivative of that length. Once the knots are stretched, the
        // curve leaves its end with speed 1.
        if (k == 0 && withStart) {
            a.push_back(basisAt(p, knots, count, 0.0, true));
            b.push_back(startTangent.normal() * total);
        }
        // The end derivative goes in just before the last point, mirroring the start. With two
        // points both tangent rows are added in the same pass, between the rows of the two points.
        if (k == n - 1 && withEnd) {
            a.push_back(basisAt(p, knots, count, 1.0, true));
            b.push_back(endTangent.normal() * total);
        }
    }
    if (int(a.size()) != count)
        return false;
    return solveControlPoints(a, b, total, knots, controlPoints);
}

// The end tangents of a curve through the points that gives none, each
// from the five points nearest its end (the chords near the end weighted by
// how sharply the points beyond them turn), as drawing programs estimate
// them.
void estimateEndTangents(const std::vector<OdGePoint3d>& points, OdGeVector3d& start, OdGeVector3d& end)
{
    const size_t n = points.size();
    // A single chord leaves nothing to estimate from; both ends take its direction.
    if (n < 3) {
        start = end = points.back() - points.front();
        return;
    }
    // q[k]: the chord into point k, for k from 1 to n - 1, with two more
    // made up past each end by carrying the last change on.
    std::vector<OdGeVector3d> q(n + 2);
    for (size_t k = 1; k < n; ++k)
        q[k] = points[k] - points[k - 1];
    // For chords 2 and 3 along a line the one made up before them is 1, and the one after them is
    // 4.
    q[0] = q[1] * 2.0 - q[2];
    q[n] = q[n - 1] * 2.0 - q[n - 2];
    q[n + 1] = q[n] * 2.0 - q[n - 1];
    // Blends the chords on both sides of a point. If the chords before it run straight, turnBefore
    // is 0 and the result is a, so the curve carries on the straight part; with no turn on either
    // side the two are averaged. The result is not of unit length, so the caller normalizes it.
    const auto tangent = [&](const OdGeVector3d& before, const OdGeVector3d& a, const OdGeVector3d& b,
                             const OdGeVector3d& after) {
        const double turnBefore = before.crossProduct(a).length();
        const double turnAfter = b.crossProduct(after).length();
        const double sum = turnBefore + turnAfter;
        const double alpha = sum > 0.0 ? turnBefore / sum : 0.5;
        return a * (1.0 - alpha) + b * alpha;
    };
    // The made-up chord before the start is the one past the far end.
    start = tangent(q[n + 1], q[0], q[1], q[2]);
    end = tangent(q[n - 2], q[n - 1], q[n], q[n + 1]);
}

// The cubic curve through the points that drawing programs make for a
// spline given by fit points alone: chord-length parameters, the knots at
// the inner parameters, and the end tangents (estimated where not given)
// as derivatives as long as the whole chain of chords.
bool interpolateFitPoints(const std::vector<OdGePoint3d>& points, OdGeVector3d startTangent, OdGeVector3d endTangent,
                          std::vector<double>& knots, std::vector<OdGePoint3d>& controlPoints)
{
    const size_t count = points.size();
    if (count < 2)
        return false;
    const size_t n = count - 1;
    std::vector<double> u(count, 0.0);
    double total = 0.0;
    for (size_t k = 1; k < count; ++k) {
        total += points[k].distanceTo(points[k - 1]);
        u[k] = total;
    }
    // Written as a negation so that a NaN length is refused too; the second test catches a sum
    // that overflowed.
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    for (double& value : u)
        value /= total;
    u[n] = 1.0;
    if (startTangent.isZeroLength() || endTangent.isZeroLength()) {
        OdGeVector3d start, end;
        estimateEndTangents(points, start, end);
        if (startTangent.isZeroLength())
            startTangent = start;
        if (endTangent.isZeroLength())
            endTangent = end;
    }
    // An estimate can cancel out. Points at 0, 1 and 4 on a line have chords 1 and 3, the made-up
    // chord before them is -1, and its average with 1 is zero. getGeNurbs then falls back to
    // interpolate.
    if (startTangent.isZeroLength() || endTangent.isZeroLength())
        return false;
    const int p = 3;
    const int controls = int(count) + 2;
    // Four equal knots at each end and one at each inner point make count + 6 knots, which is what
    // count + 2 control points of degree 3 need.
    knots.assign(4, 0.0);
    for (size_t k = 1; k < n; ++k)
        knots.push_back(u[k]);
    knots.insert(knots.end(), 4, 1.0);
    // The fit points, and after the first and before the last the end
    // derivatives as differences of the first two and last two control
    // points.
    std::vector<std::vector<double>> a;
    std::vector<OdGeVector3d> b;
    for (size_t k = 0; k <= n; ++k) {
        if (k == n) {
            std::vector<double> row(size_t(controls), 0.0);
            row[size_t(controls - 2)] = -1.0;
            row[size_t(controls - 1)] = 1.0;
            a.push_back(row);
            // At a clamped end the derivative is p times the difference of the two outer control
            // points, divided by the width of the outer knot span. The fifth knot from the back is
            // the last inner one, or 0 when there are just two points.
            b.push_back(endTangent.normal() * (total * (1.0 - knots[knots.size() - 5]) / p));
        }
        a.push_back(basisAt(p, knots, controls, u[k], false));
        b.push_back(points[k].asVector());
        if (k == 0) {
            std::vector<double> row(size_t(controls), 0.0);
            row[0] = -1.0;
            row[1] = 1.0;
            a.push_back(row);
            // For chords of 2 and 6 the total is 8 and the first inner knot 0.25, so the second
            // control point lies 8 * 0.25 / 3 = 0.667 from the first, a third of the first chord.
            // At the other end it is 8 * 0.75 / 3 = 2.
            b.push_back(startTangent.normal() * (total * knots[4] / p));
        }
    }
    return solveControlPoints(a, b, total, knots, controlPoints);
}

// The normal of the plane of the points, or a zero vector when they are not
// in one plane (or all on one line).
OdGeVector3d planeNormal(const std::vector<OdGePoint3d>& points)
{
    if (points.size() < 3)
        return OdGeVector3d();
    OdGeVector3d n;
    // Sums over the closed polygon of the points, so no three particular points have to be off a
    // line. The length of the sum is twice the enclosed area, and its direction follows the order
    // of the points.
    for (size_t i = 0; i < points.size(); ++i) {
        const OdGePoint3d& a = points[i];
        const OdGePoint3d& b = points[(i + 1) % points.size()];
        n += OdGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    if (n.length() < 1e-12)
        return OdGeVector3d();
    n.normalize();
    const OdGePlane plane(points.front(), n);
    double size = 0.0;
    for (const OdGePoint3d& p : points)
        size = std::max(size, p.distanceTo(points.front()));
    // The allowed distance grows with the extent of the points: 1e-10 up to a size of 1, 1e-7 for
    // points 1000 apart.
    for (const OdGePoint3d& p : points)
        if (plane.distanceTo(p) > 1e-10 * std::max(1.0, size))
            return OdGeVector3d();
    return n;
}

} // namespace

void OdDbSpline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The base class's groups have to come first, since this section follows them. The values
    // match the defaults of Data; with no knots or points there is no curve until setNurbsData or
    // setFitData is called.
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 3));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(74, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromDouble(42, 1e-10));
    groups.push_back(OdDxfGroup::fromDouble(43, 1e-10));
}

OdDbSpline::Data OdDbSpline::data() const
{
    // Codes that the section lacks leave the defaults of Data in place, and so does a missing
    // section.
    Data d;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return d;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = list[i];
        // Single values take the last group of their code, while knots, weights and points are
        // collected in the order they stand. The counts in 72, 73 and 74 are not read; the lists
        // are as long as the groups present.
        switch (g.code()) {
        case 210:
            d.normal.set(g.x(), g.y(), g.z());
            break;
        case 70:
            d.flags = int(g.toInt());
            break;
        case 71:
            d.degree = int(g.toInt());
            break;
        case 42:
            d.knotTol = g.toDouble();
            break;
        case 43:
            d.controlPtTol = g.toDouble();
            break;
        case 44:
            d.fitTol = g.toDouble();
            break;
        case 12:
            d.startTangent.set(g.x(), g.y(), g.z());
            break;
        case 13:
            d.endTangent.set(g.x(), g.y(), g.z());
            break;
        case 40:
            d.knots.push_back(g.toDouble());
            break;
        case 41:
            d.weights.push_back(g.toDouble());
            break;
        case 10:
            d.controlPoints.emplace_back(g.x(), g.y(), g.z());
            break;
        case 11:
            d.fitPoints.emplace_back(g.x(), g.y(), g.z());
            break;
        default:
            break;
        }
    }
    return d;
}

void OdDbSpline::setData(Data d)
{
    // Comes before any change to the groups, as the object has to be open for writing.
    assertWriteEnabled();
    // Weights that do not pair up with the control points are dropped, and so are weights that are
    // all 1, since they describe the same curve as none. An empty list thus means non-rational
    // everywhere else.
    if (!d.weights.empty() && d.weights.size() != d.controlPoints.size())
        d.weights.clear();
    bool rational = false;
    for (double w : d.weights)
        rational = rational || w != 1.0;
    if (!rational)
        d.weights.clear();
    d.flags &= ~(kRational | kPlanar | kLinear);
    if (rational)
        d.flags |= kRational;
    // Fit points count too, so a spline given by them alone can still be found planar.
    std::vector<OdGePoint3d> all = d.controlPoints;
    all.insert(all.end(), d.fitPoints.begin(), d.fitPoints.end());
    const OdGeVector3d n = planeNormal(all);
    if (!n.isZeroLength()) {
        d.flags |= kPlanar;
        // The computed normal may point to either side, depending on the order of the points. An
        // existing normal decides: with (0, 0, -1) stored and (0, 0, 1) computed, the result is
        // (0, 0, -1).
        d.normal = d.normal.isZeroLength() || d.normal.dotProduct(n) >= 0.0 ? n : -n;
    } else {
        d.normal = OdGeVector3d();
    }

    OdDxfGroupList run;
    if (!d.normal.isZeroLength())
        run.push_back(OdDxfGroup::fromPoint(210, d.normal.x, d.normal.y, d.normal.z));
    run.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, d.flags));
    run.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, d.degree));
    run.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, int(d.knots.size())));
    run.push_back(OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, int(d.controlPoints.size())));
    run.push_back(OdDxfGroup::fromInteger(74, OdDxfGroup::Kind::Int16, int(d.fitPoints.size())));
    run.push_back(OdDxfGroup::fromDouble(42, d.knotTol));
    run.push_back(OdDxfGroup::fromDouble(43, d.controlPtTol));
    // Tolerance and end tangents are written with fit points alone, so clearing the fit points is
    // enough to drop them as well.
    if (!d.fitPoints.empty()) {
        run.push_back(OdDxfGroup::fromDouble(44, d.fitTol));
        if (!d.startTangent.isZeroLength())
            run.push_back(OdDxfGroup::fromPoint(12, d.startTangent.x, d.startTangent.y, d.startTangent.z));
        if (!d.endTangent.isZeroLength())
            run.push_back(OdDxfGroup::fromPoint(13, d.endTangent.x, d.endTangent.y, d.endTangent.z));
    }
    for (double k : d.knots)
        run.push_back(OdDxfGroup::fromDouble(40, k));
    for (double w : d.weights)
        run.push_back(OdDxfGroup::fromDouble(41, w));
    for (const OdGePoint3d& p : d.controlPoints)
        run.push_back(OdDxfGroup::fromPoint(10, p.x, p.y, p.z));
    for (const OdGePoint3d& p : d.fitPoints)
        run.push_back(OdDxfGroup::fromPoint(11, p.x, p.y, p.z));

    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end)) {
        for (OdDxfGroup& g : run)
            putGroup(kMarker, std::move(g));
        return;
    }
    // Must name each code that the run above writes; a code left out would keep its old groups
    // beside the new ones. Groups with other codes are carried over behind the run.
    static const int kKnown[] = {210, 70, 71, 72, 73, 74, 42, 43, 44, 12, 13, 40, 41, 10, 11};
    OdDxfGroupList& list = groupsForWrite();
    OdDxfGroupList kept;
    for (size_t i = begin; i < end; ++i)
        if (std::find(std::begin(kKnown), std::end(kKnown), list[i].code()) == std::end(kKnown))
            kept.push_back(list[i]);
    run.insert(run.end(), kept.begin(), kept.end());
    list.erase(list.begin() + std::ptrdiff_t(begin), list.begin() + std::ptrdiff_t(end));
    list.insert(list.begin() + std::ptrdiff_t(begin), run.begin(), run.end());
}

int OdDbSpline::degree() const
{
    return getInt16(kMarker, 71, 3);
}

bool OdDbSpline::isRational() const
{
    return (getInt16(kMarker, 70) & kRational) != 0;
}

bool OdDbSpline::isClosed() const
{
    // The flag settles it at once. Without it the curve is built, so a spline whose ends meet
    // counts as closed even if nothing marked it so.
    if (getInt16(kMarker, 70) & kClosed)
        return true;
    OdGeNurbCurve3d curve;
    return getGeNurbs(curve) && curve.isClosed();
}

bool OdDbSpline::isPeriodic() const
{
    return (getInt16(kMarker, 70) & kPeriodic) != 0;
}

bool OdDbSpline::isPlanar() const
{
    // The flag may be missing from a section that setData did not write, so the control points are
    // tested as well. A straight spline has no single plane and gives false here unless it is
    // flagged.
    return (getInt16(kMarker, 70) & kPlanar) != 0 || !planeNormal(data().controlPoints).isZeroLength();
}

int OdDbSpline::numControlPoints() const
{
    return int(data().controlPoints.size());
}

OdResult OdDbSpline::getControlPointAt(int index, OdGePoint3d& point) const
{
    const Data d = data();
    if (index < 0 || index >= int(d.controlPoints.size()))
        return eInvalidIndex;
    point = d.controlPoints[size_t(index)];
    return eOk;
}

OdResult OdDbSpline::setControlPointAt(int index, const OdGePoint3d& point)
{
    Data d = data();
    if (index < 0 || index >= int(d.controlPoints.size()))
        return eInvalidIndex;
    d.controlPoints[size_t(index)] = point;
    // The curve no longer passes through the fit points.
    d.fitPoints.clear();
    d.startTangent = d.endTangent = OdGeVector3d();
    setData(std::move(d));
    return eOk;
}

double OdDbSpline::weightAt(int index) const
{
    const Data d = data();
    // Returns a value and so cannot report a bad index by result code as the other accessors do;
    // it throws instead.
    if (index < 0 || index >= int(d.controlPoints.size()))
        throw OdError_InvalidIndex();
    return d.weights.empty() ? 1.0 : d.weights[size_t(index)];
}

OdResult OdDbSpline::setWeightAt(int index, double weight)
{
    Data d = data();
    if (index < 0 || index >= int(d.controlPoints.size()))
        return eInvalidIndex;
    // The negated test refuses NaN along with zero and negative weights.
    if (!(weight > 0.0))
        return eInvalidInput;
    // A non-rational spline first gets a full list of ones, so that one weight can differ. Setting
    // the last differing weight back to 1 makes setData drop the list again.
    if (d.weights.empty())
        d.weights.assign(d.controlPoints.size(), 1.0);
    d.weights[size_t(index)] = weight;
    // The curve with the new weight no longer comes from the fit points. Their tangents go with
    // them, since setData does not write tangents without fit points.
    d.fitPoints.clear();
    setData(std::move(d));
    return eOk;
}

int OdDbSpline::numKnots() const
{
    return int(data().knots.size());
}

int OdDbSpline::numFitPoints() const
{
    return int(data().fitPoints.size());
}

OdResult OdDbSpline::getFitPointAt(int index, OdGePoint3d& point) const
{
    const Data d = data();
    if (index < 0 || index >= int(d.fitPoints.size()))
        return eInvalidIndex;
    point = d.fitPoints[size_t(index)];
    return eOk;
}

OdResult OdDbSpline::setFitPointAt(int index, const OdGePoint3d& point)
{
    Data d = data();
    if (index < 0 || index >= int(d.fitPoints.size()))
        return eInvalidIndex;
    d.fitPoints[size_t(index)] = point;
    OdGePoint3dArray fit;
    for (const OdGePoint3d& p : d.fitPoints)
        fit.append(p);
    // Passes on the stored degree, which may be lower than the one first asked for. A point that
    // leaves no solvable curve makes setFitData throw OdError, so failure does not come back as a
    // result code here.
    setFitData(fit, d.degree, d.fitTol, d.startTangent, d.endTangent);
    return eOk;
}

bool OdDbSpline::hasFitData() const
{
    // Trusts the count in group 74 rather than collecting the points; setData keeps the two in
    // step.
    return getInt16(kMarker, 74) > 0;
}

void OdDbSpline::purgeFitData()
{
    Data d = data();
    d.fitPoints.clear();
    d.startTangent = d.endTangent = OdGeVector3d();
    setData(std::move(d));
}

void OdDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              OdGePoint3dArray& controlPoints, OdGeDoubleArray& knots, OdGeDoubleArray& weights,
                              double& controlPtTol, double& knotTol) const
{
    const Data d = data();
    degree = d.degree;
    rational = (d.flags & kRational) != 0;
    // Asks the curve and not just the flag, so it can be true where the stored bit is not set. The
    // lists below are the stored ones: a spline held by fit points alone gives empty control
    // points and knots.
    closed = isClosed();
    periodic = (d.flags & kPeriodic) != 0;
    controlPoints.clear();
    for (const OdGePoint3d& p : d.controlPoints)
        controlPoints.append(p);
    knots.clear();
    for (double k : d.knots)
        knots.append(k);
    weights.clear();
    for (double w : d.weights)
        weights.append(w);
    controlPtTol = d.controlPtTol;
    knotTol = d.knotTol;
}

void OdDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& knots,
                              const OdGeDoubleArray& weights, double controlPtTol, double knotTol)
{
    Data d;
    d.degree = degree;
    d.controlPoints.assign(controlPoints.begin(), controlPoints.end());
    d.knots.assign(knots.begin(), knots.end());
    if (rational)
        d.weights.assign(weights.begin(), weights.end());
    // The trial curve is built before anything is written, so refused input leaves the spline as
    // it was.
    OdGeNurbCurve3d check;
    if (!check.set(degree, d.knots, d.controlPoints, d.weights))
        throw OdError(eInvalidInput);
    d.flags = (closed ? kClosed : 0) | (periodic ? kPeriodic : 0);
    d.controlPtTol = controlPtTol;
    d.knotTol = knotTol;
    // Carried over just to tell setData which side the normal should point to.
    d.normal = data().normal;
    setData(std::move(d));
}

OdResult OdDbSpline::getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                bool& tangentsExist, OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
    const Data d = data();
    if (d.fitPoints.empty())
        return eNotApplicable;
    fitPoints.clear();
    for (const OdGePoint3d& p : d.fitPoints)
        fitPoints.append(p);
    degree = d.degree;
    fitTolerance = d.fitTol;
    tangentsExist = !d.startTangent.isZeroLength() || !d.endTangent.isZeroLength();
    startTangent = d.startTangent;
    endTangent = d.endTangent;
    return eOk;
}

void OdDbSpline::setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                            const OdGeVector3d& startTangent, const OdGeVector3d& endTangent)
{
    if (fitPoints.size() < 2 || degree < 1)
        throw OdError(eInvalidInput);
    // Starts from fresh data, so the periodic bit is lost and the knot and control point
    // tolerances return to their defaults.
    Data d;
    d.fitPoints.assign(fitPoints.begin(), fitPoints.end());
    d.fitTol = fitTolerance;
    d.startTangent = startTangent.isZeroLength() ? OdGeVector3d() : startTangent.normal();
    d.endTangent = endTangent.isZeroLength() ? OdGeVector3d() : endTangent.normal();
    int used = degree;
    if (!interpolate(d.fitPoints, degree, d.startTangent, d.endTangent, d.knots, d.controlPoints, used))
        throw OdError(eInvalidInput);
    d.degree = used;
    // Worked out anew on each fit: moving the last fit point away from the first through
    // setFitPointAt takes the closed bit off again.
    if (d.fitPoints.front().isEqualTo(d.fitPoints.back()))
        d.flags |= kClosed;
    d.normal = data().normal;
    setData(std::move(d));
}

bool OdDbSpline::curveThroughFitPoints(const std::vector<OdGePoint3d>& fitPoints, const OdGeVector3d& startTangent,
                                       const OdGeVector3d& endTangent, OdGeNurbCurve3d& curve)
{
    std::vector<double> knots;
    std::vector<OdGePoint3d> controlPoints;
    return interpolateFitPoints(fitPoints, startTangent, endTangent, knots, controlPoints)
        && curve.set(3, knots, controlPoints, std::vector<double>());
}

bool OdDbSpline::getGeNurbs(OdGeNurbCurve3d& curve) const
{
    const Data d = data();
    // Stored control points win over fit points, so an edited curve is not fitted again when it is
    // read.
    if (curve.set(d.degree, d.knots, d.controlPoints, d.weights))
        return true;
    // A spline the file gives by its fit points alone: the curve through
    // them, as setFitData would make it.
    if (d.fitPoints.size() < 2)
        return false;
    if (curveThroughFitPoints(d.fitPoints, d.startTangent, d.endTangent, curve))
        return true;
    // Reached when the cubic fit fails, for instance because an estimated tangent came out zero.
    // This fit needs no tangents and lowers the degree to suit the number of points.
    std::vector<double> knots;
    std::vector<OdGePoint3d> controlPoints;
    int used = d.degree > 0 ? d.degree : 3;
    if (!interpolate(d.fitPoints, used, d.startTangent, d.endTangent, knots, controlPoints, used))
        return false;
    return curve.set(used, knots, controlPoints, std::vector<double>());
}

bool OdDbSpline::getCurvePath(OdDbCurvePath& path) const
{
    auto curve = std::make_unique<OdGeNurbCurve3d>();
    if (!getGeNurbs(*curve))
        return false;
    const OdGeVector3d n = getNormal(kMarker);
    // The plane needs the curve's start point, so it has to be set before the curve is moved into
    // the path. A spline without the planar flag leaves the path without a plane.
    if (getInt16(kMarker, 70) & kPlanar)
        path.setPlane(OdGePlane(curve->startPoint(), n));
    path.setCurve(std::move(curve));
    return true;
}

OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    // A hook that takes over gives both the box and the result, and the curve is not looked at.
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    OdGeNurbCurve3d curve;
    extents = OdGeExtents3d();
    if (getGeNurbs(curve)) {
        extents = curve.extents();
        return eOk;
    }
    // No curve could be made, but the fit points still show where the spline lies; even a single
    // one gives a box.
    const Data d = data();
    if (d.fitPoints.empty())
        return eInvalidExtents;
    extents.addPoints(d.fitPoints);
    return eOk;
}

OdResult OdDbSpline::transformBy(const OdGeMatrix3d& transform)
{
    Data d = data();
    // Moving the control points moves the whole curve, so the knots, weights and degree stay and
    // nothing is fitted again. A new fit after uneven scaling would change the shape, because the
    // chord lengths change in different proportions.
    for (OdGePoint3d& p : d.controlPoints)
        p = transform * p;
    for (OdGePoint3d& p : d.fitPoints)
        p = transform * p;
    if (!d.startTangent.isZeroLength())
        d.startTangent = (transform * d.startTangent).normal();
    if (!d.endTangent.isZeroLength())
        d.endTangent = (transform * d.endTangent).normal();
    if (!d.normal.isZeroLength()) {
        OdGeVector3d n;
        bool mirrored = false;
        // Whether the transformation mirrors is of no use here. setData computes the normal from
        // the moved points and takes this one just to choose the side.
        if (OdDbEntityUtil::transformNormal(transform, d.normal, n, mirrored))
            d.normal = n;
    }
    setData(std::move(d));
    return eOk;
}
