#pragma once

// Object-snap points of single curves. The mode numbers are those the
// snap machinery passes around (10 is nearest, 6 intersection, 12 apparent
// intersection); intersections need two curves and come from
// OdGeCurve3d::intersectWith.

#include "drawing/OdGe.h"

#include <vector>

class OdGeCurve3d;

enum OdGeSnapMode
{
    kSnapEnd = 1,
    kSnapMid = 2,
    kSnapCenter = 3,
    kSnapNode = 4,
    kSnapQuadrant = 5,
    kSnapIntersection = 6,
    kSnapInsertion = 7,
    kSnapPerpendicular = 8,
    kSnapTangent = 9,
    kSnapNearest = 10,
    kSnapApparentIntersection = 12,
};

// Appends the curve's snap points for the mode.
//   end: the ends of a bounded curve (the start of a closed spline; none for
//        a full circle or ellipse);
//   mid: the point halfway along a bounded, open curve;
//   center: the center of a circle, arc or ellipse;
//   quadrant: the points of a circle or ellipse at parameters that are
//        multiples of a quarter turn, within the arc;
//   nearest: the point nearest pickPoint, seen along viewDir when given;
//   perpendicular: the points where a line from lastPoint meets the curve at
//        a right angle;
//   tangent: the points where a line from lastPoint touches a circle, arc or
//        ellipse.
// Node, insertion and the intersections add nothing here.
void odgeSnapPoints(const OdGeCurve3d& curve, OdGeSnapMode mode, const OdGePoint3d& pickPoint,
                    const OdGePoint3d& lastPoint, std::vector<OdGePoint3d>& snapPoints,
                    const OdGeVector3d* viewDir = nullptr, const OdGeTol& tol = OdGeContext::gTol);
