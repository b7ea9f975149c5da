/*
 * Numeric and geometric helpers: an adaptive integrator, a bracketing root finder, angle wrapping,
 * line-circle intersection and an append that skips near duplicates. integrate cuts its interval
 * into pieces and passes each to adapt, which keeps halving until the two halves agree with the
 * estimate for the whole; gauss7 supplies the estimates. Nothing is kept between calls.
 */
#include "drawing/OdGeInternal.h"

#include "drawing/OdError.h"

namespace OdGeInternal {

void raiseInvalidInput(const char* what)
{
    throw OdError(eInvalidInput, OdString(what));
}

namespace {

// Seven-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kNodes[7] = {0.0,
                              0.4058451513773971669066064,
                              -0.4058451513773971669066064,
                              0.7415311855993944398638648,
                              -0.7415311855993944398638648,
                              0.9491079123427585245261897,
                              -0.9491079123427585245261897};
// Entry i belongs to kNodes[i], so the two tables must keep the same order. The weights add up to
// 2, the length of [-1, 1].
constexpr double kWeights[7] = {0.4179591836734693877551020,
                                0.3818300505051189449503698,
                                0.3818300505051189449503698,
                                0.2797053914892766679014678,
                                0.2797053914892766679014678,
                                0.1294849661688696932706114,
                                0.1294849661688696932706114};

double gauss7(const std::function<double(double)>& f, double a, double b)
{
    // Maps [-1, 1] onto [a, b]: for 2 to 6, mid is 4 and half is 2. With b below a, half is
    // negative and the integral changes sign.
    const double mid = (a + b) / 2, half = (b - a) / 2;
    double sum = 0.0;
    for (int i = 0; i < 7; ++i)
        sum += kWeights[i] * f(mid + half * kNodes[i]);
    return sum * half;
}

double adapt(const std::function<double(double)>& f, double a, double b, double whole, double tol, int depth)
{
    const double mid = (a + b) / 2;
    const double left = gauss7(f, a, mid), right = gauss7(f, mid, b);
    // The depth limit ends the recursion where f never settles; the sum of the halves is then
    // returned as it stands.
    if (depth <= 0 || std::fabs(left + right - whole) <= tol)
        return left + right;
    // Each half gets half the tolerance, so the errors allowed in the parts add up to no more than
    // tol.
    return adapt(f, a, mid, left, tol / 2, depth - 1) + adapt(f, mid, b, right, tol / 2, depth - 1);
}

}  // namespace

double integrate(const std::function<double(double)>& f, double a, double b, double relTol)
{
    if (a == b)
        return 0.0;
    // Start from a few pieces so that a single coarse estimate cannot look
    // converged by accident.
    constexpr int kPieces = 4;
    double pieces[kPieces];
    double total = 0.0;
    for (int i = 0; i < kPieces; ++i) {
        pieces[i] = gauss7(f, a + (b - a) * i / kPieces, a + (b - a) * (i + 1) / kPieces);
        total += pieces[i];
    }
    // The precision is relative to the rough total: for a total of 8 and 1e-12, each of the four
    // pieces may be off by 2e-12. The floor keeps the tolerance above zero when the pieces cancel.
    const double tol = std::fmax(std::fabs(total) * relTol, 1e-300);
    double result = 0.0;
    for (int i = 0; i < kPieces; ++i)
        result += adapt(f, a + (b - a) * i / kPieces, a + (b - a) * (i + 1) / kPieces, pieces[i], tol / kPieces, 30);
    return result;
}

double findRoot(const std::function<double(double)>& f, double a, double b, double tol)
{
    double fa = f(a), fb = f(b);
    // Exact roots at the ends leave here, so the sign comparison in the loop starts with two
    // nonzero values.
    if (fa == 0.0)
        return a;
    if (fb == 0.0)
        return b;
    // Bisection interleaved with secant steps: robust and still quick.
    for (int i = 0; i < 200 && std::fabs(b - a) > tol * (1.0 + std::fabs(a)); ++i) {
        // The midpoint is the default. Even steps try the secant, accepted only strictly inside
        // the bracket: a = 0, b = 4, fa = -1, fb = 3 gives s = 1. Odd steps always bisect, which
        // keeps the bracket shrinking where secants crawl.
        double m = (a + b) / 2;
        if (i % 2 == 0 && fb != fa) {
            const double s = b - fb * (b - a) / (fb - fa);
            if (s > std::fmin(a, b) && s < std::fmax(a, b))
                m = s;
        }
        const double fm = f(m);
        if (fm == 0.0)
            return m;
        // The end with the same sign as fm is replaced, so the sign change stays between a and b.
        if ((fm < 0.0) == (fa < 0.0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
            fb = fm;
        }
    }
    return std::fabs(fa) < std::fabs(fb) ? a : b;
}

double normalizeAngle(double a, double from)
{
    // fmod keeps the sign of its first operand: a = -1 with from = 0 leaves -1, which the next
    // step lifts to about 5.283.
    double r = std::fmod(a - from, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    // A tiny negative r plus a full turn can round to exactly kTwoPi, which the half-open range
    // excludes.
    if (r >= kTwoPi)
        r = 0.0;
    return from + r;
}

}  // namespace OdGeInternal

namespace OdGeInternal {

void lineMeetsCircle(const OdGePoint3d& c, const OdGeVector3d& n, double r, const OdGePoint3d& p,
                     const OdGeVector3d& d, double tol, std::vector<OdGePoint3d>& points)
{
    const OdGeVector3d dir = d.normal();
    if (dir.isZeroLength())
        return;
    const double across = dir.dotProduct(n);
    const double height = (p - c).dotProduct(n);
    const bool inPlane = std::fabs(across) <= 1e-10 && std::fabs(height) <= tol;
    if (!inPlane) {
        // The line pierces the plane in at most one point.
        if (across == 0.0)
            return;
        // With n = (0, 0, 1), c at the origin, p = (3, 0, 4) and dir = (0, 0, -1), across is -1
        // and height 4, so q is (3, 0, 0). It counts only near the circle itself, not inside it.
        const OdGePoint3d q = p - dir * (height / across);
        if (std::fabs(q.distanceTo(c) - r) <= tol)
            points.push_back(q);
        return;
    }
    // In the plane: measure from the foot of the perpendicular from c.
    const OdGePoint3d foot = p + dir * (c - p).dotProduct(dir);
    const OdGeVector3d off = foot - c;
    // The part of off along n is dropped, so a line slightly above the plane is still measured
    // within it.
    const double h = (off - n * off.dotProduct(n)).length();
    if (h > r + tol)
        return;
    if (std::fabs(h - r) <= tol) {
        // Touching: the foot moved onto the circle.
        points.push_back(h > 0.0 ? c + off * (r / h) : foot);
        return;
    }
    // Here h is below r - tol, so the root is real: r = 5 and h = 3 give half = 4.
    const double half = std::sqrt(r * r - h * h);
    points.push_back(foot - dir * half);
    points.push_back(foot + dir * half);
}

// The first of several close points is the one kept, so the result depends on the order of the
// calls.
void addUnique(std::vector<OdGePoint3d>& points, const OdGePoint3d& p, double tol)
{
    for (const OdGePoint3d& q : points)
        if (q.distanceTo(p) <= tol)
            return;
    points.push_back(p);
}

}  // namespace OdGeInternal
