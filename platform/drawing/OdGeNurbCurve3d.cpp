/*
 * Evaluates, differentiates, samples and transforms a B-spline whose control points may carry
 * weights. Evaluation clamps the parameter, finds the knot span that holds it, lifts the degree +
 * 1 control points acting there to weighted four-component form, blends them with de Boor's
 * algorithm and divides by the weight. Derivatives take the same path, with differenced control
 * points and the quotient rule added. The set method decides validity once, and the other methods
 * test that flag before they index the arrays.
 */
#include "drawing/OdGeNurbCurve3d.h"

#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>

namespace {

// A weighted control point: the point times its weight, and the weight.
struct Homogeneous
{
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    Homogeneous operator+(const Homogeneous& h) const { return {x + h.x, y + h.y, z + h.z, w + h.w}; }
    Homogeneous operator-(const Homogeneous& h) const { return {x - h.x, y - h.y, z - h.z, w - h.w}; }
    Homogeneous operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    OdGeVector3d xyz() const { return {x, y, z}; }
};

// de Boor's algorithm for one span: points[0..degree] are the control points
// that act on span s (indices s - degree .. s); knot(k) reads the knot
// vector.
template <typename Knot>
Homogeneous deBoor(int degree, std::vector<Homogeneous> d, int s, double t, const Knot& knot)
{
    // Round r leaves useful values in d[r..degree]. The index j must run downwards, because d[j]
    // needs d[j - 1] from the round before; running upwards would read values already overwritten.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int idx = j + s - degree;
            // On a non-empty span knot(idx) <= knot(s) < knot(s + 1), so the divisor is positive,
            // which is why the choice made in span matters here.
            const double denom = knot(idx + degree + 1 - r) - knot(idx);
            const double alpha = denom != 0.0 ? (t - knot(idx)) / denom : 0.0;
            d[j] = d[j - 1] * (1.0 - alpha) + d[j] * alpha;
        }
    return d[degree];
}

}  // namespace

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const std::vector<double>& knots,
                                 const std::vector<OdGePoint3d>& controlPoints, const std::vector<double>& weights)
{
    set(degree, knots, controlPoints, weights);
}

bool OdGeNurbCurve3d::set(int degree, const std::vector<double>& knots, const std::vector<OdGePoint3d>& controlPoints,
                          const std::vector<double>& weights)
{
    // The data is stored even when it fails the checks below, so the accessors can return arrays
    // that do not fit together while m_valid is false.
    m_degree = degree;
    m_knots = knots;
    m_points = controlPoints;
    m_weights = weights;
    const size_t n = controlPoints.size();
    // The order of the tests matters: the size checks come before knots[degree] and knots[n] are
    // read. A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. Repeated knots pass, but the
    // range from knots[degree] to knots[n] must not be empty.
    m_valid = degree >= 1 && n >= static_cast<size_t>(degree) + 1 && knots.size() == n + degree + 1
              && (weights.empty() || weights.size() == n) && std::is_sorted(knots.begin(), knots.end())
              && knots[degree] < knots[n]
              && std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0.0; });
    return m_valid;
}

bool OdGeNurbCurve3d::isRational() const
{
    // Equal weights cancel in the division, so only differing ones make the curve rational. With
    // no weights the lambda is not called, and front() is not reached on an empty vector.
    return std::any_of(m_weights.begin(), m_weights.end(), [this](double w) { return w != m_weights.front(); });
}

double OdGeNurbCurve3d::startParam() const
{
    return m_valid ? m_knots[m_degree] : 0.0;
}

double OdGeNurbCurve3d::endParam() const
{
    return m_valid ? m_knots[m_points.size()] : 0.0;
}

int OdGeNurbCurve3d::span(double t) const
{
    // The last span whose start is at or below t, among spans of the range.
    const int n = static_cast<int>(m_points.size());
    // The search stops before index n, so the end parameter falls in the last span and not past
    // it. With degree 2, 4 points and knots 0 0 0 1 2 2 2, both t = 1 and t = 2 give s = 3.
    int s = static_cast<int>(std::upper_bound(m_knots.begin() + m_degree, m_knots.begin() + n, t) - m_knots.begin()) - 1;
    s = std::max(s, m_degree);
    // Steps back over empty spans, which happens at the end parameter when the knot before it has
    // the same value.
    while (s > m_degree && m_knots[s] == m_knots[s + 1])
        --s;
    return s;
}

OdGePoint3d OdGeNurbCurve3d::evalPoint(double param) const
{
    if (!m_valid)
        return OdGePoint3d::kOrigin;
    const double t = std::min(std::max(param, startParam()), endParam());
    const int s = span(t);
    std::vector<Homogeneous> d(m_degree + 1);
    for (int j = 0; j <= m_degree; ++j) {
        const OdGePoint3d& p = m_points[s - m_degree + j];
        const double w = m_weights.empty() ? 1.0 : m_weights[s - m_degree + j];
        d[j] = {p.x * w, p.y * w, p.z * w, w};
    }
    const Homogeneous h = deBoor(m_degree, d, s, t, [this](int k) { return m_knots[k]; });
    // The blended weight is positive because set accepts only positive weights, so the division is
    // defined.
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

void OdGeNurbCurve3d::homogeneousDerivs(double t, OdGeVector3d d[3], double w[3]) const
{
    const int p = m_degree, s = span(t);
    auto knot = [this](int k) { return m_knots[k]; };
    // The control points of span s, then those of the derivative curves,
    // which are B-splines of one degree less on the knots shifted by one.
    std::vector<Homogeneous> c0(p + 1);
    for (int j = 0; j <= p; ++j) {
        const OdGePoint3d& pt = m_points[s - p + j];
        const double wt = m_weights.empty() ? 1.0 : m_weights[s - p + j];
        c0[j] = {pt.x * wt, pt.y * wt, pt.z * wt, wt};
    }
    Homogeneous h[3];
    h[0] = deBoor(p, c0, s, t, knot);
    // Each derivative's control points are scaled differences of neighbours one level up. For
    // degree 1 the second derivative h[2] keeps its zero default.
    if (p >= 1) {
        std::vector<Homogeneous> c1(p);
        for (int j = 0; j < p; ++j) {
            const int g = s - p + j;  // global index of the derivative's control point
            const double denom = m_knots[g + p + 1] - m_knots[g + 1];
            c1[j] = denom != 0.0 ? (c0[j + 1] - c0[j]) * (p / denom) : Homogeneous();
        }
        // Reading knots from k + 1 on renumbers the span, so s - 1 here names the same interval as
        // s in the full vector. The second derivative shifts by two in the same way.
        h[1] = deBoor(p - 1, c1, s - 1, t, [this](int k) { return m_knots[k + 1]; });
        if (p >= 2) {
            std::vector<Homogeneous> c2(p - 1);
            for (int j = 0; j < p - 1; ++j) {
                const int g = s - p + j;
                const double denom = m_knots[g + p + 1] - m_knots[g + 2];
                c2[j] = denom != 0.0 ? (c1[j + 1] - c1[j]) * ((p - 1) / denom) : Homogeneous();
            }
            h[2] = deBoor(p - 2, c2, s - 2, t, [this](int k) { return m_knots[k + 2]; });
        }
    }
    for (int i = 0; i < 3; ++i) {
        d[i] = h[i].xyz();
        w[i] = h[i].w;
    }
}

OdGeVector3d OdGeNurbCurve3d::firstDeriv(double param) const
{
    if (!m_valid)
        return OdGeVector3d();
    const double t = std::min(std::max(param, startParam()), endParam());
    OdGeVector3d a[3];
    double w[3];
    homogeneousDerivs(t, a, w);
    // Quotient rule on C = A / w.
    const OdGeVector3d c = a[0] / w[0];
    return (a[1] - c * w[1]) / w[0];
}

OdGeVector3d OdGeNurbCurve3d::secondDeriv(double param) const
{
    if (!m_valid)
        return OdGeVector3d();
    const double t = std::min(std::max(param, startParam()), endParam());
    OdGeVector3d a[3];
    double w[3];
    homogeneousDerivs(t, a, w);
    const OdGeVector3d c = a[0] / w[0];
    const OdGeVector3d c1 = (a[1] - c * w[1]) / w[0];
    // Differentiating A = C * w twice gives A'' = C'' * w + 2 * C' * w' + C * w'', which is solved
    // here for C''.
    return (a[2] - c1 * (2.0 * w[1]) - c * w[2]) / w[0];
}

bool OdGeNurbCurve3d::isPeriodic(double& period) const
{
    // The period is written even when the answer is false.
    period = endParam() - startParam();
    if (!m_valid || !isClosed())
        return false;
    // Closing is not enough: the first derivatives at both ends must also agree in direction and
    // size, within a tolerance that grows with their length.
    const OdGeVector3d a = firstDeriv(startParam()), b = firstDeriv(endParam());
    return a.isEqualTo(b, OdGeTol(1e-9 * std::max(a.length(), 1.0)));
}

bool OdGeNurbCurve3d::isPlanar(OdGePlane& plane, const OdGeTol& tol) const
{
    // The curve lies in the hull of its control points, so those decide.
    if (!m_valid)
        return false;
    const OdGePoint3d& p0 = m_points.front();
    const OdGePoint3d* far = &p0;
    for (const OdGePoint3d& p : m_points)
        if (p.distanceTo(p0) > far->distanceTo(p0))
            far = &p;
    // The direction to the farthest control point is the steadiest base line. As axis has unit
    // length, the length of each cross product below is that point's distance from the line, and
    // the widest one gives the normal.
    const OdGeVector3d axis = (*far - p0).normal();
    OdGeVector3d normal;
    double widest = 0.0;
    for (const OdGePoint3d& p : m_points) {
        const OdGeVector3d n = axis.crossProduct(p - p0);
        if (n.length() > widest) {
            widest = n.length();
            normal = n;
        }
    }
    // Points that coincide or lie on one line fix no single plane, so the answer is false and the
    // caller's plane is left alone.
    if (widest <= tol.equalPoint())
        return false;
    const OdGePlane candidate(p0, normal);
    for (const OdGePoint3d& p : m_points)
        if (!candidate.isOn(p, tol))
            return false;
    plane = candidate;
    return true;
}

OdGeCurve3d& OdGeNurbCurve3d::transformBy(const OdGeMatrix3d& m)
{
    // Moving the control points is enough under an affine map, because each curve point is a
    // weighted average of them; knots and weights stay as they are.
    for (OdGePoint3d& p : m_points)
        p.transformBy(m);
    return *this;
}

std::vector<double> OdGeNurbCurve3d::sampleParams(double from, double to) const
{
    std::vector<double> params;
    if (!m_valid || !(from < to))
        return {from, to};
    constexpr int kPerSpan = 8;
    params.push_back(from);
    const int n = static_cast<int>(m_points.size());
    for (int s = m_degree; s < n; ++s) {
        // Each non-empty span is cut to the requested range and split into 8 steps, so the knots
        // inside the range are samples too. Knots 0 0 0 1 2 2 2 with degree 2 over 0..2 give 1 + 2
        // * 8 = 17 values.
        const double a = std::max(m_knots[s], from), b = std::min(m_knots[s + 1], to);
        if (!(a < b))
            continue;
        for (int i = 1; i <= kPerSpan; ++i)
            params.push_back(a + (b - a) * i / kPerSpan);
    }
    // Replaces the last computed value, which may be off by rounding, with the exact end.
    params.back() = to;
    return params;
}
