#pragma once

// Plane tests of the display primitives against picks, boxes, polygons and
// fences, shared by selection and snapping.

#include "render/CHmDrawingCache.h"

#include <vector>

namespace CHmPrimitiveTests {

// The closed outline of a primitive: a polyline's vertices (closed ones
// repeat the first at the end), a text's box, a point alone.
void Outline(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
             std::vector<OdGePoint2d>& points);

double DistanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b);
bool SegmentsCross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d);
bool InsidePolygon(const OdGePoint2d& p, const std::vector<OdGePoint2d>& polygon);

// The smallest distance from p to the primitive (0 inside a text's box).
double Distance(const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive, const OdGePoint2d& p);
// Whether any edge of the outline crosses any edge of the polyline (closed
// when asked).
bool Crosses(const std::vector<OdGePoint2d>& outline, const std::vector<OdGePoint2d>& line, bool closed);

} // namespace CHmPrimitiveTests
