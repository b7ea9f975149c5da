#include "render/CHmPrimitiveTests.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CHmPrimitiveTests {

void Outline(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             std::vector<OdGePoint2d>& points)
{
    points.clear();
    if (primitive.kind == CHmDrawingCache::kText) {
        const CHmDrawingCache::TextLine& text = cache.Text(primitive);
        points.assign(text.quad, text.quad + 4);
        points.push_back(text.quad[0]);
        return;
    }
    if (primitive.kind == CHmDrawingCache::kCurve) {
        // As finely as a drawing is shown at a hundred pixels to the unit.
        const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
        SampleCurve(curve, CurveSegments(curve, 100.0), points);
        return;
    }
    const OdGePoint2d* first = cache.Points(primitive);
    const uint32_t count = CHmDrawingCache::OutlineCount(primitive);
    points.assign(first, first + count);
    if ((primitive.kind == CHmDrawingCache::kClosedPolyline || CHmDrawingCache::IsFill(primitive.kind)) && count > 2)
        points.push_back(first[0]);
}

double DistanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

namespace {

double cross(const OdGePoint2d& o, const OdGePoint2d& a, const OdGePoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool onSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
        && p.y <= std::max(a.y, b.y);
}

} // namespace

bool SegmentsCross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && onSegment(a, c, d)) || (d2 == 0 && onSegment(b, c, d)) || (d3 == 0 && onSegment(c, a, b))
        || (d4 == 0 && onSegment(d, a, b));
}

bool InsidePolygon(const OdGePoint2d& p, const std::vector<OdGePoint2d>& polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const OdGePoint2d& a = polygon[i];
        const OdGePoint2d& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool ClipRay(const OdGePoint2d& from, const OdGePoint2d& through, const OdGePoint2d& low, const OdGePoint2d& high,
             double& t0, double& t1)
{
    const double d[2] = {through.x - from.x, through.y - from.y};
    if ((d[0] == 0.0 && d[1] == 0.0) || !std::isfinite(d[0]) || !std::isfinite(d[1]))
        return false;
    const double start[2] = {from.x, from.y};
    const double lows[2] = {low.x, low.y};
    const double highs[2] = {high.x, high.y};
    t0 = 0.0;
    t1 = std::numeric_limits<double>::infinity();
    // The parameters where the ray is within the box's slab on each axis.
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (start[axis] < lows[axis] || start[axis] > highs[axis])
                return false;
            continue;
        }
        double enter = (lows[axis] - start[axis]) / d[axis];
        double leave = (highs[axis] - start[axis]) / d[axis];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t0 <= t1 && std::isfinite(t1);
}

double DistanceToRay(const OdGePoint2d& p, const OdGePoint2d& from, const OdGePoint2d& through)
{
    const double dx = through.x - from.x;
    const double dy = through.y - from.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0.0 ? std::max(0.0, ((p.x - from.x) * dx + (p.y - from.y) * dy) / length2) : 0.0;
    return std::hypot(p.x - (from.x + t * dx), p.y - (from.y + t * dy));
}

namespace {

// The part of a ray within reach of the points' box (a polygon, a fence):
// all of the ray such points can meet. False when it misses the box.
bool rayNear(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             const std::vector<OdGePoint2d>& points, OdGePoint2d& a, OdGePoint2d& b)
{
    if (points.empty())
        return false;
    OdGePoint2d low = points.front();
    OdGePoint2d high = points.front();
    for (const OdGePoint2d& p : points) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
    }
    // A little beyond the box, so that a ray along an edge still meets it.
    const double margin = 1e-9 * (1.0 + std::max(high.x - low.x, high.y - low.y));
    low.x -= margin;
    low.y -= margin;
    high.x += margin;
    high.y += margin;
    const OdGePoint2d* ends = cache.Points(primitive);
    double t0 = 0.0;
    double t1 = 0.0;
    if (!ClipRay(ends[0], ends[1], low, high, t0, t1))
        return false;
    const OdGeVector2d step(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    a = ends[0] + step * t0;
    b = ends[0] + step * t1;
    return true;
}

} // namespace

double Distance(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive, const OdGePoint2d& p)
{
    if (primitive.kind == CHmDrawingCache::kCurve)
        return DistanceToCurve(cache.CurveOf(primitive), p);
    if (primitive.kind == CHmDrawingCache::kRay) {
        const OdGePoint2d* ends = cache.Points(primitive);
        return DistanceToRay(p, ends[0], ends[1]);
    }
    std::vector<OdGePoint2d> outline;
    Outline(cache, primitive, outline);
    if (outline.empty())
        return std::numeric_limits<double>::infinity();
    // Texts and fills are picked anywhere inside.
    if ((primitive.kind == CHmDrawingCache::kText || CHmDrawingCache::IsFill(primitive.kind))
        && InsidePolygon(p, outline))
        return 0.0;
    if (outline.size() == 1)
        return std::hypot(p.x - outline[0].x, p.y - outline[0].y);
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < outline.size(); ++i)
        best = std::min(best, DistanceToSegment(p, outline[i - 1], outline[i]));
    return best;
}

bool Crosses(const std::vector<OdGePoint2d>& outline, const std::vector<OdGePoint2d>& line, bool closed)
{
    const size_t n = line.size();
    const size_t edges = closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 1; i < outline.size(); ++i)
        for (size_t k = 0; k < edges; ++k)
            if (SegmentsCross(outline[i - 1], outline[i], line[k], line[(k + 1) % n]))
                return true;
    return false;
}

bool Crosses(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             const std::vector<OdGePoint2d>& line, bool closed)
{
    if (primitive.kind == CHmDrawingCache::kCurve) {
        const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
        const size_t n = line.size();
        const size_t edges = closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t k = 0; k < edges; ++k)
            if (CurveMeetsSegment(curve, line[k], line[(k + 1) % n]))
                return true;
        return false;
    }
    if (primitive.kind == CHmDrawingCache::kRay) {
        OdGePoint2d a;
        OdGePoint2d b;
        return rayNear(cache, primitive, line, a, b) && Crosses({a, b}, line, closed);
    }
    std::vector<OdGePoint2d> outline;
    Outline(cache, primitive, outline);
    return Crosses(outline, line, closed);
}

bool Inside(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
            const std::vector<OdGePoint2d>& polygon)
{
    if (primitive.kind == CHmDrawingCache::kCurve) {
        // A curve that meets no edge is all inside or all outside.
        const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
        return InsidePolygon(curve.PointAt(curve.start), polygon) && !Crosses(cache, primitive, polygon, true);
    }
    // No polygon holds a line without end.
    if (primitive.kind == CHmDrawingCache::kRay)
        return false;
    std::vector<OdGePoint2d> outline;
    Outline(cache, primitive, outline);
    for (const OdGePoint2d& v : outline)
        if (!InsidePolygon(v, polygon))
            return false;
    return !Crosses(outline, polygon, true);
}

bool Touches(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             const std::vector<OdGePoint2d>& polygon)
{
    if (primitive.kind == CHmDrawingCache::kCurve) {
        const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
        return InsidePolygon(curve.PointAt(curve.start), polygon) || Crosses(cache, primitive, polygon, true);
    }
    if (primitive.kind == CHmDrawingCache::kRay) {
        OdGePoint2d a;
        OdGePoint2d b;
        return rayNear(cache, primitive, polygon, a, b)
            && (InsidePolygon(a, polygon) || Crosses({a, b}, polygon, true));
    }
    std::vector<OdGePoint2d> outline;
    Outline(cache, primitive, outline);
    for (const OdGePoint2d& v : outline)
        if (InsidePolygon(v, polygon))
            return true;
    // A text counts as its whole box: an area inside it touches it.
    if (primitive.kind == CHmDrawingCache::kText && !polygon.empty() && InsidePolygon(polygon.front(), outline))
        return true;
    return Crosses(outline, polygon, true);
}

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The curve's frame: p = centre + x * major + y * minor.
struct Local
{
    double x = 0.0;
    double y = 0.0;
};

Local toLocal(const CHmDrawingCache::Curve& curve, const OdGePoint2d& p)
{
    const OdGeVector2d d(p.x - curve.centre.x, p.y - curve.centre.y);
    const double det = curve.major.crossProduct(curve.minor);
    return Local{d.crossProduct(curve.minor) / det, curve.major.crossProduct(d) / det};
}

// The parameter of the curve at angle (taken modulo a turn) if the curve
// passes there; false when the angle is outside its sweep.
bool inSweep(const CHmDrawingCache::Curve& curve, double angle, double& t)
{
    const double low = std::min(curve.start, curve.end);
    const double high = std::max(curve.start, curve.end);
    t = angle + kTwoPi * std::ceil((low - angle) / kTwoPi);
    // A hair of slack for ends that are met exactly.
    const double slack = 1e-12 * (1.0 + std::abs(high));
    if (t > high + slack && t - kTwoPi >= low - slack)
        t -= kTwoPi;
    return t <= high + slack;
}

} // namespace

int CurveSegments(const CHmDrawingCache::Curve& curve, double pixelsPerUnit)
{
    int small = 0;
    if (SmallCurveSegments(curve, pixelsPerUnit, small))
        return small;
    const double sweep = std::abs(curve.end - curve.start);
    const double radius = std::max(curve.major.length(), curve.minor.length()) * pixelsPerUnit;
    if (!std::isfinite(radius) || !std::isfinite(sweep))
        return 4;
    // A chord of angle a strays r * a^2 / 8 from its arc.
    const double step = radius > 2.0 ? std::sqrt(8.0 * 0.25 / radius) : M_PI / 4.0;
    return int(std::clamp(std::ceil(sweep / step), 4.0, 4096.0));
}

namespace {

// The rotation of a step of a whole turn cut into n (n up to kMostSegments),
// worked out once: most curves of a drawing are circles, and a frame of a
// large drawing would otherwise spend most of its time on the cosines of
// the same few steps. The values are those the library gives for the same
// arguments, so the samples do not change.
struct TurnSteps
{
    static constexpr int kMostSegments = 4096;
    double cosine[kMostSegments + 1];
    double sine[kMostSegments + 1];
    double endCosine;
    double endSine;

    TurnSteps()
    {
        const double turn = 2.0 * M_PI;
        for (int n = 1; n <= kMostSegments; ++n) {
            const double step = turn / n;
            cosine[n] = std::cos(step);
            sine[n] = std::sin(step);
        }
        endCosine = std::cos(turn);
        endSine = std::sin(turn);
    }

    static const TurnSteps& Get()
    {
        static const TurnSteps steps;
        return steps;
    }
};

} // namespace

void SampleCurve(const CHmDrawingCache::Curve& curve, int segments, std::vector<OdGePoint2d>& points)
{
    segments = std::max(1, segments);
    // Each sample follows from the last by one rotation of (cos, sin).
    const double step = (curve.end - curve.start) / segments;
    const bool wholeTurn = curve.start == 0.0 && curve.end == 2.0 * M_PI && segments <= TurnSteps::kMostSegments;
    const TurnSteps* turn = wholeTurn ? &TurnSteps::Get() : nullptr;
    const double stepCos = turn ? turn->cosine[segments] : std::cos(step);
    const double stepSin = turn ? turn->sine[segments] : std::sin(step);
    double c = turn ? 1.0 : std::cos(curve.start);
    double s = turn ? 0.0 : std::sin(curve.start);
    points.reserve(points.size() + size_t(segments) + 1);
    for (int i = 0; i < segments; ++i) {
        points.emplace_back(curve.centre.x + curve.major.x * c + curve.minor.x * s,
                            curve.centre.y + curve.major.y * c + curve.minor.y * s);
        const double next = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = next;
    }
    // The end exactly, so that chains and closed circles meet.
    if (turn)
        points.emplace_back(curve.centre.x + curve.major.x * turn->endCosine + curve.minor.x * turn->endSine,
                            curve.centre.y + curve.major.y * turn->endCosine + curve.minor.y * turn->endSine);
    else
        points.push_back(curve.PointAt(curve.end));
}

void AddCurveBounds(const CHmDrawingCache::Curve& curve, OdGeExtents2d& bounds)
{
    bounds.addPoint(curve.PointAt(curve.start));
    bounds.addPoint(curve.PointAt(curve.end));
    // x and y are extreme where their derivatives vanish: at atan2(minor,
    // major) of that coordinate and half a turn on.
    const double extremes[2] = {std::atan2(curve.minor.x, curve.major.x), std::atan2(curve.minor.y, curve.major.y)};
    for (double angle : extremes)
        for (double turn : {0.0, M_PI}) {
            double t = 0.0;
            if (inSweep(curve, angle + turn, t))
                bounds.addPoint(curve.PointAt(t));
        }
}

double DistanceToCurve(const CHmDrawingCache::Curve& curve, const OdGePoint2d& p)
{
    const auto to = [&p](const OdGePoint2d& q) { return std::hypot(p.x - q.x, p.y - q.y); };
    const double ends = std::min(to(curve.PointAt(curve.start)), to(curve.PointAt(curve.end)));
    const double a = curve.major.length();
    const double b = curve.minor.length();
    if (std::abs(a - b) <= 1e-12 * a && std::abs(curve.major.dotProduct(curve.minor)) <= 1e-12 * a * b) {
        // A circular arc: straight out from the centre.
        const Local local = toLocal(curve, p);
        double t = 0.0;
        if (inSweep(curve, std::atan2(local.y, local.x), t))
            return std::min(ends, std::abs(to(curve.centre) - a));
        return ends;
    }
    // An ellipse: the nearest of a fine sampling, refined between its
    // neighbours (the distance has one minimum between close samples).
    constexpr int kSamples = 128;
    const double step = (curve.end - curve.start) / kSamples;
    int bestIndex = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kSamples; ++i) {
        const double d = to(curve.PointAt(curve.start + step * i));
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    double low = curve.start + step * std::max(0, bestIndex - 1);
    double high = curve.start + step * std::min(kSamples, bestIndex + 1);
    if (low > high)
        std::swap(low, high);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 100 && high - low > 1e-15 * (1.0 + std::abs(high)); ++i) {
        const double m1 = high - golden * (high - low);
        const double m2 = low + golden * (high - low);
        if (to(curve.PointAt(m1)) < to(curve.PointAt(m2)))
            high = m2;
        else
            low = m1;
    }
    return std::min({best, ends, to(curve.PointAt((low + high) / 2.0))});
}

bool CurveMeetsSegment(const CHmDrawingCache::Curve& curve, const OdGePoint2d& a, const OdGePoint2d& b)
{
    // In the curve's frame the curve is the unit circle and the segment
    // stays a segment.
    const Local p = toLocal(curve, a);
    const Local q = toLocal(curve, b);
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double A = dx * dx + dy * dy;
    const double B = 2.0 * (p.x * dx + p.y * dy);
    const double C = p.x * p.x + p.y * p.y - 1.0;
    double t = 0.0;
    constexpr double kTouch = 1e-12;
    if (!(A > 0.0))
        return std::abs(C) <= kTouch && inSweep(curve, std::atan2(p.y, p.x), t);
    double disc = B * B - 4.0 * A * C;
    if (disc < 0.0) {
        // Touching within rounding.
        if (disc < -kTouch * B * B - kTouch * A)
            return false;
        disc = 0.0;
    }
    const double root = std::sqrt(disc);
    for (const double s : {(-B - root) / (2.0 * A), (-B + root) / (2.0 * A)}) {
        if (s < -kTouch || s > 1.0 + kTouch)
            continue;
        if (inSweep(curve, std::atan2(p.y + s * dy, p.x + s * dx), t))
            return true;
    }
    return false;
}

} // namespace CHmPrimitiveTests
