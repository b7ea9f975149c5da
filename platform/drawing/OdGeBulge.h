#pragma once

// Arcs of lightweight polylines. A bulge is the tangent of a quarter of the
// arc's included angle: positive when the arc turns counter-clockwise about
// the polyline's normal on its way from one vertex to the next, negative
// when it turns clockwise, 0 for a straight segment, 1 for a half circle.

#include "drawing/OdGe.h"

class OdGeCircArc3d;

// The arc from start to end with that bulge in the plane with the given
// normal (the points are taken as lying in one such plane). The arc runs from
// start to end: for a negative bulge its normal is the opposite of the given
// one. False for a straight segment (bulge 0) or equal points.
bool odgeArcFromBulge(const OdGePoint3d& start, const OdGePoint3d& end, double bulge, const OdGeVector3d& normal,
                      OdGeCircArc3d& arc);

// The bulge of an arc seen from the side normal points to, from its start
// point to its end point.
double odgeBulgeFromArc(const OdGeCircArc3d& arc, const OdGeVector3d& normal);

// The same in the XY plane: the arc's center and radius and the angles of
// start and end as seen from the center; end - start is the signed included
// angle (negative for a clockwise arc).
bool odgeArcFromBulge(const OdGePoint2d& start, const OdGePoint2d& end, double bulge, OdGePoint2d& center,
                      double& radius, double& startAngle, double& endAngle);
