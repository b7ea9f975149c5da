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
    const OdGePoint2d* first = cache.Points(primitive);
    points.assign(first, first + primitive.count);
    if (primitive.kind == CHmDrawingCache::kClosedPolyline && primitive.count > 2)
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

double Distance(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive, const OdGePoint2d& p)
{
    std::vector<OdGePoint2d> outline;
    Outline(cache, primitive, outline);
    if (outline.empty())
        return std::numeric_limits<double>::infinity();
    if (primitive.kind == CHmDrawingCache::kText && InsidePolygon(p, outline))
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

} // namespace CHmPrimitiveTests
