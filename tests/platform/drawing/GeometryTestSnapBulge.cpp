/*
 * Checks the points that object snaps offer on curves, the conversion between bulge values and
 * arcs, and intersections of 2D segments. Snaps go through a small helper that returns the points
 * as a vector, so each expectation is one call. Bulges are taken to an arc and back and compared
 * with the geometry they stand for, in space and, for arcs in the xy plane, through the 2D
 * overload too.
 */
#include "GeometryTestSupport.h"

#include "drawing/OdGeCurves.h"

#include <memory>

namespace {

// Takes both points whatever the mode. In the tests below the nearest snap depends on pick,
// perpendicular and tangent snaps depend on last, and the other modes are given a dummy for both.
std::vector<OdGePoint3d> Snap(const OdGeCurve3d& curve, OdGeSnapMode mode, const OdGePoint3d& pick,
                              const OdGePoint3d& last, const OdGeVector3d* viewDir = nullptr)
{
    std::vector<OdGePoint3d> points;
    odgeSnapPoints(curve, mode, pick, last, points, viewDir);
    return points;
}

} // namespace

TEST(GeometrySnap, PointsOfAnArc)
{
    // Center (1, 1) and radius 2, running from (3, 1) to (1, 3). The middle at 45 degrees is 1 +
    // sqrt(2) in both coordinates.
    const OdGeCircArc3d arc(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 0, M_PI / 2);
    const OdGePoint3d any(0, 0, 0);
    const double r = std::sqrt(2.0);
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapEnd, any, any), {{3, 1, 0}, {1, 3, 0}}));
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapMid, any, any), {{1 + r, 1 + r, 0}}));
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapCenter, any, any), {{1, 1, 0}}));
    // Of the circle's four quadrant points only those at 0 and 90 degrees are on this arc, and
    // they coincide with its ends.
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapQuadrant, any, any), {{3, 1, 0}, {1, 3, 0}}));
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapNearest, OdGePoint3d(5, 5, 0), any), {{1 + r, 1 + r, 0}}));
    // Perpendicular: along the radius through the last point, on the arc.
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapPerpendicular, any, OdGePoint3d(4, 4, 0)), {{1 + r, 1 + r, 0}}));
    // The line from (-4, 1) through the center meets the circle at (-1, 1) and (3, 1). The nearer
    // one is off the arc, so only the far one is offered.
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapPerpendicular, any, OdGePoint3d(-4, 1, 0)), {{3, 1, 0}}));
    // Tangents from (5, 1) touch the circle at 60 degrees either side; only
    // the upper one is on the arc.
    EXPECT_TRUE(SamePoints(Snap(arc, kSnapTangent, any, OdGePoint3d(5, 1, 0)), {{2, 1 + std::sqrt(3.0), 0}}));
    // From inside the circle there is no tangent.
    EXPECT_TRUE(Snap(arc, kSnapTangent, any, OdGePoint3d(1.5, 1, 0)).empty());
    EXPECT_TRUE(Snap(arc, kSnapNode, any, any).empty());
}

TEST(GeometrySnap, FullCirclesSegmentsEllipsesAndSplines)
{
    const OdGeCircArc3d circle(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, 1.0);
    const OdGePoint3d any(0, 0, 0);
    // A closed circle has neither ends nor a middle, although its parameter range has both.
    EXPECT_TRUE(Snap(circle, kSnapEnd, any, any).empty());
    EXPECT_TRUE(Snap(circle, kSnapMid, any, any).empty());
    EXPECT_TRUE(SamePoints(Snap(circle, kSnapQuadrant, any, any), {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}));
    // The height of 7 must drop out: seen in the circle's plane the point is (0, 2), whose tangent
    // points are at y = 1/2 and x = +-sqrt(0.75).
    EXPECT_TRUE(SamePoints(Snap(circle, kSnapTangent, any, OdGePoint3d(0, 2, 7)),
                           {{std::sqrt(0.75), 0.5, 0}, {-std::sqrt(0.75), 0.5, 0}}));

    const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
    EXPECT_TRUE(SamePoints(Snap(seg, kSnapMid, any, any), {{2, 0, 0}}));
    EXPECT_TRUE(SamePoints(Snap(seg, kSnapPerpendicular, any, OdGePoint3d(3, 5, 0)), {{3, 0, 0}}));
    // The foot of the perpendicular would be at x = 7, past the end at 4, and the segment is not
    // extended for it.
    EXPECT_TRUE(Snap(seg, kSnapPerpendicular, any, OdGePoint3d(7, 5, 0)).empty());
    const OdGeVector3d view(0, 1, 1);
    // The pick is exactly three view vectors away from (1, 0, 0), so along the view it falls on
    // that point.
    EXPECT_TRUE(SamePoints(Snap(seg, kSnapNearest, OdGePoint3d(1, 3, 3), any, &view), {{1, 0, 0}}));

    // Only the upper half, which is why the vertex (0, -1) is absent from the results below.
    const OdGeEllipArc3d ellipse(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1, 0, M_PI);
    EXPECT_TRUE(SamePoints(Snap(ellipse, kSnapQuadrant, any, any), {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}}));
    EXPECT_TRUE(SamePoints(Snap(ellipse, kSnapMid, any, any), {{0, 1, 0}}));
    // Perpendicular from the center of an ellipse: its vertices.
    EXPECT_TRUE(SamePoints(Snap(ellipse, kSnapPerpendicular, any, OdGePoint3d(0, 0, 0)),
                           {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}}));
    // Tangents from (0, 2): the points (+-sqrt(3), 1/2).
    EXPECT_TRUE(SamePoints(Snap(ellipse, kSnapTangent, any, OdGePoint3d(0, 2, 0)),
                           {{std::sqrt(3.0), 0.5, 0}, {-std::sqrt(3.0), 0.5, 0}}));

    // The middle weight makes this the exact quarter of the unit circle, so its middle and its
    // perpendicular from (2, 2) are both at 45 degrees.
    const OdGeNurbCurve3d quarter(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1});
    const double r = std::sqrt(0.5);
    EXPECT_TRUE(SamePoints(Snap(quarter, kSnapEnd, any, any), {{1, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(SamePoints(Snap(quarter, kSnapMid, any, any), {{r, r, 0}}));
    EXPECT_TRUE(SamePoints(Snap(quarter, kSnapPerpendicular, any, OdGePoint3d(2, 2, 0)), {{r, r, 0}}));
}

// A bulge and the arc it stands for, both ways, for both turning senses and
// for arcs below and above half a turn.
TEST(GeometryBulge, ArcFromBulgeAndBack)
{
    struct Case
    {
        OdGePoint3d start, end;
        double bulge;
        OdGeVector3d normal;
    };
    // A bulge is the tangent of a quarter of the arc's sweep: 1 is a half circle, 0.25 about 56
    // degrees and 3 about 286. The last row sets the chord in the yz plane, so nothing may assume
    // a normal along z.
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}, 1.0, OdGeVector3d::kZAxis},
        {{0, 0, 0}, {2, 0, 0}, -1.0, OdGeVector3d::kZAxis},
        {{1, 1, 0}, {3, 2, 0}, 0.25, OdGeVector3d::kZAxis},
        {{1, 1, 0}, {3, 2, 0}, -0.4, OdGeVector3d::kZAxis},
        {{0, 0, 0}, {1, 0, 0}, 3.0, OdGeVector3d::kZAxis},
        {{0, 0, 0}, {1, 0, 0}, -2.5, OdGeVector3d::kZAxis},
        {{0, 0, 0}, {0, 3, 4}, 0.6, OdGeVector3d::kXAxis},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "bulge " << k.bulge);
        OdGeCircArc3d arc;
        ASSERT_TRUE(odgeArcFromBulge(k.start, k.end, k.bulge, k.normal, arc));
        EXPECT_TRUE(Near(arc.startPoint(), k.start, 1e-12));
        EXPECT_TRUE(Near(arc.endPoint(), k.end, 1e-12));
        // The sweep is positive for either sign while the arc still runs from start to end, so the
        // turning sense is held by the arc's own normal. That is why the way back needs k.normal
        // to recover the sign.
        EXPECT_NEAR(arc.sweep(), 4 * std::atan(std::fabs(k.bulge)), 1e-12);
        EXPECT_NEAR(odgeBulgeFromArc(arc, k.normal), k.bulge, 1e-12);
        // The arc's middle lies off the chord by the sagitta, bulge times
        // half the chord, to the right of the chord for a positive bulge.
        const OdGeVector3d chord = k.end - k.start;
        const OdGePoint3d middle = arc.evalPoint((arc.startAng() + arc.endAng()) / 2);
        const OdGeVector3d right = chord.crossProduct(k.normal).normal();
        // For the first row the chord is 2 and the right side is -y, so the middle is at (1, -1,
        // 0), 1 off the chord.
        EXPECT_NEAR((middle - (k.start + chord * 0.5)).dotProduct(right), k.bulge * chord.length() / 2, 1e-12);

        OdGePoint2d center;
        double radius, a0, a1;
        // The 2D form has no normal to flip, so it shows the turning sense in its angles: a1 is
        // below a0 for a negative bulge.
        if (k.normal == OdGeVector3d::kZAxis) {
            ASSERT_TRUE(odgeArcFromBulge(k.start.convert2d(), k.end.convert2d(), k.bulge, center, radius, a0, a1));
            EXPECT_TRUE(Near(OdGePoint3d(center.x, center.y, 0), arc.center(), 1e-12));
            EXPECT_NEAR(radius, arc.radius(), 1e-12);
            EXPECT_NEAR(a1 - a0, 4 * std::atan(k.bulge), 1e-12);
            EXPECT_NEAR(center.x + radius * std::cos(a1), k.end.x, 1e-12);
            EXPECT_NEAR(center.y + radius * std::sin(a1), k.end.y, 1e-12);
        }
    }
    OdGeCircArc3d arc;
    // A bulge of zero is a straight line, which has no radius, and equal end points leave no chord
    // to build on. Both must be refused.
    EXPECT_FALSE(odgeArcFromBulge(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 0.0, OdGeVector3d::kZAxis, arc));
    EXPECT_FALSE(odgeArcFromBulge(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 0), 1.0, OdGeVector3d::kZAxis, arc));
}

TEST(GeometryLineSeg2d, IntersectionsWithExtendFlags)
{
    const OdGeLineSeg2d a(OdGePoint2d(0, 0), OdGePoint2d(1, 0)), b(OdGePoint2d(2, -1), OdGePoint2d(2, 1));
    OdGePoint2d p;
    EXPECT_FALSE(a.intersectWith(b, p));
    // The flags extend this segment and the argument, in that order. The lines meet at (2, 0),
    // past the end of a but inside b, so only the first flag helps.
    ASSERT_TRUE(a.intersectWith(b, p, true, false));
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_FALSE(a.intersectWith(b, p, false, true));
    // Colinear segments sharing just an end give that end; the overlapping pair below has no
    // single point and is refused.
    EXPECT_TRUE(a.intersectWith(OdGeLineSeg2d(OdGePoint2d(1, 0), OdGePoint2d(3, 0)), p));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_FALSE(a.intersectWith(OdGeLineSeg2d(OdGePoint2d(0.5, 0), OdGePoint2d(3, 0)), p));
    EXPECT_FALSE(a.intersectWith(OdGeLineSeg2d(OdGePoint2d(0, 1), OdGePoint2d(1, 1)), p, true, true));
    // Held at the end of the segment, x = 1, unless the flag lets the foot move along the whole
    // line to x = 5.
    EXPECT_NEAR(a.closestPointTo(OdGePoint2d(5, 2)).x, 1.0, 1e-12);
    EXPECT_NEAR(a.closestPointTo(OdGePoint2d(5, 2), true).x, 5.0, 1e-12);
}
