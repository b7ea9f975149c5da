#pragma once

// Plane tests of the display primitives against picks, boxes, polygons and
// fences, shared by selection and snapping.

#include "render/CHmDrawingCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CHmPrimitiveTests {

// The closed outline of a primitive: a polyline's vertices (closed ones
// repeat the first at the end), a text's box, a point alone, a curve's
// samples; a ray's first step (its two points), which the tests below do
// not take for the ray.
void Outline(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             std::vector<OdGePoint2d>& points);

double DistanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b);
bool SegmentsCross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d);
bool InsidePolygon(const OdGePoint2d& p, const std::vector<OdGePoint2d>& polygon);

// The smallest distance from p to the primitive (0 inside a text's box or a
// fill).
double Distance(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive, const OdGePoint2d& p);
// Whether any edge of the outline crosses any edge of the polyline (closed
// when asked).
bool Crosses(const std::vector<OdGePoint2d>& outline, const std::vector<OdGePoint2d>& line, bool closed);

// Whether the primitive meets any edge of the polyline (closed when asked);
// curves are met exactly, not by their samples.
bool Crosses(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             const std::vector<OdGePoint2d>& line, bool closed);
// Whether all of the primitive lies inside the polygon, without touching an edge.
bool Inside(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
            const std::vector<OdGePoint2d>& polygon);
// Whether any of the primitive lies inside the polygon or meets an edge; a
// text counts as its whole box.
bool Touches(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             const std::vector<OdGePoint2d>& polygon);

// Rays (kRay). The part of the ray from `from` through `through` that
// lies in the box [low, high]: from `from` plus t0 to t1 times the step
// between the two points (t0 >= 0). False when the ray misses the box or
// has no direction.
bool ClipRay(const OdGePoint2d& from, const OdGePoint2d& through, const OdGePoint2d& low, const OdGePoint2d& high,
             double& t0, double& t1);
double DistanceToRay(const OdGePoint2d& p, const OdGePoint2d& from, const OdGePoint2d& through);

// Curves.
// Segments enough that the chords stay within a quarter of a pixel of the
// curve at the given pixels per unit.
int CurveSegments(const CHmDrawingCache::Curve& curve, double pixelsPerUnit);
// Whether a curve is under two pixels across each way (most curves of a
// view of much of a drawing), by its squared radius, well under the one
// below which CurveSegments()'s step no longer depends on it: such a curve
// is cut into eighths of a turn. False for anything not plainly under it
// (overflow, not a number).
inline bool IsSmallCurve(const CHmDrawingCache::Curve& curve, double pixelsPerUnit)
{
    const double majorSquared = curve.major.x * curve.major.x + curve.major.y * curve.major.y;
    const double minorSquared = curve.minor.x * curve.minor.x + curve.minor.y * curve.minor.y;
    return std::isfinite(majorSquared) && std::isfinite(minorSquared)
        && std::max(majorSquared, minorSquared) * (pixelsPerUnit * pixelsPerUnit) < 3.99;
}
// CurveSegments() of a small curve (IsSmallCurve): eighths of its sweep, at
// least four and at most 4096, without the lengths' hypotenuses. False for
// any other, or a sweep not a number, whose count needs the lengths.
inline bool SmallCurveSegments(const CHmDrawingCache::Curve& curve, double pixelsPerUnit, int& segments)
{
    const double eighths = std::fabs(curve.end - curve.start) / (M_PI / 4.0);
    if (!(IsSmallCurve(curve, pixelsPerUnit) && std::isfinite(eighths)))
        return false;
    // The ceiling, by the truncation of a count well within an int.
    const int whole = eighths < 4096.0 ? int(eighths) : 4096;
    segments = whole + (whole < 4096 && double(whole) < eighths ? 1 : 0);
    segments = segments < 4 ? 4 : segments;
    return true;
}
// Appends segments + 1 points along the curve, the last exactly at its end.
void SampleCurve(const CHmDrawingCache::Curve& curve, int segments, std::vector<OdGePoint2d>& points);
// Widens bounds to hold the whole curve (its ends and extreme points).
void AddCurveBounds(const CHmDrawingCache::Curve& curve, OdGeExtents2d& bounds);
double DistanceToCurve(const CHmDrawingCache::Curve& curve, const OdGePoint2d& p);
// Whether the segment from a to b meets the curve (touching counts).
bool CurveMeetsSegment(const CHmDrawingCache::Curve& curve, const OdGePoint2d& a, const OdGePoint2d& b);

} // namespace CHmPrimitiveTests
