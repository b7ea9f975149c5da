// Object snap on a small drawing: each mode finds its point near a pick,
// modes that are off find nothing, nearer points win and "nearest" only
// counts when nothing else was found.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmObjectSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using RenderTest::Drawing;

namespace {

OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// The drawing is declared before the cache, so the cache is destroyed first, while the database it
// was made from still exists. Groups of objects stand several units apart, so a pick with an
// aperture of 0.5 reaches only the group it is meant for.
class ObjectSnapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This line and the next cross at (5, 0), which is also the middle of both; tests that
        // want the crossing therefore switch on the intersection mode alone.
        lineA = d.Line(P(0, 0), P(10, 0));
        d.Line(P(5, -5), P(5, 5));
        d.Line(P(0, 10), P(10, 10));
        d.Circle(P(20, 0), 5);
        d.Point(P(30, 30));
        const OdDbObjectId block = d.Block("B", {RenderTest::NewLine(P(0, 0), P(2, 0), 1)});
        d.Insert(block, P(40, 40), 1.0);
        d.Text(P(50, 50), 2, "T");
        // Two lines that cross only as seen from above.
        lowLine = d.Line(P(60, 0, 0), P(70, 0, 0));
        // Level at z = 10 while lowLine lies at z = 0, so the two share (65, 0) in plan but stay
        // 10 apart in space.
        highLine = d.Line(P(65, -5, 10), P(65, 5, 10));
        // Two lines that meet above the ground, one of them rising.
        d.Line(P(80, 0, 5), P(90, 0, 5));
        // Rises from z = 0 to z = 10 and is at z = 5 halfway along, where it truly meets the level
        // line above at (85, 0, 5).
        d.Line(P(85, -5, 0), P(85, 5, 10));
        lineF = d.Line(P(100, 0), P(110, 0));
        lineG = d.Line(P(120, 5), P(120, 15));
        // Made last, once every object is in the drawing, so no test depends on how the cache
        // follows later additions.
        cache = std::make_shared<CHmDrawingCache>(d.db.get());
    }

    Drawing d;
    OdDbObjectId lineA, lineF, lineG, lowLine, highLine;
    std::shared_ptr<CHmDrawingCache> cache;
};

} // namespace

TEST_F(ObjectSnapTest, EachModeFindsItsPoint)
{
    // The start point is 20 above the centre and the radius is 5, so the angle at the centre
    // between the two directions has cosine 5 / 20 = 0.25, about 75.5 degrees. Taken off the
    // upward 90 degrees it leaves about 14.5, which puts the tangent point near (24.84, 1.25).
    const double tangentAngle = std::acos(0.25); // from (20, 20) to the circle of radius 5 at (20, 0)
    const OdGePoint3d tangent(20 + 5 * std::cos(M_PI / 2 - tangentAngle), 5 * std::sin(M_PI / 2 - tangentAngle), 0);
    struct Case
    {
        int mode;
        OdGePoint3d pick;
        bool hasLast;
        OdGePoint3d last;
        OdGePoint3d expected;
    };
    // Several picks lie near the object but farther than the aperture from the expected point: the
    // centre is 5.1 away from a pick at the rim, the block's insertion point 1 away along its
    // line, and the extension pick is 2 past the end of lineA. The aperture must not be measured
    // to the snap point in these modes.
    const Case cases[] = {
        {CHmObjectSnap::kEnd, P(9.8, 0.1), false, {}, P(10, 0)},
        {CHmObjectSnap::kMid, P(5.3, 10.2), false, {}, P(5, 10)},
        {CHmObjectSnap::kCenter, P(25.1, 0.2), false, {}, P(20, 0)},
        {CHmObjectSnap::kNode, P(30.2, 29.9), false, {}, P(30, 30)},
        {CHmObjectSnap::kQuadrant, P(20.1, 5.2), false, {}, P(20, 5)},
        {CHmObjectSnap::kIntersection, P(5.2, 0.3), false, {}, P(5, 0)},
        {CHmObjectSnap::kInsertion, P(41, 40.1), false, {}, P(40, 40)},
        {CHmObjectSnap::kInsertion, P(50.4, 50.5), false, {}, P(50, 50)},
        {CHmObjectSnap::kPerpendicular, P(3.3, 0.1), true, P(3, 7), P(3, 0)},
        {CHmObjectSnap::kTangent, tangent + OdGeVector3d(0.1, 0.1, 0), true, P(20, 20), tangent},
        {CHmObjectSnap::kNearest, P(7, 0.2), false, {}, P(7, 0)},
        {CHmObjectSnap::kApparentIntersection, P(65.2, 0.2), false, {}, P(65, 0)},
        {CHmObjectSnap::kExtension, P(12, 0.1), false, {}, P(12, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CHmObjectSnap::Result result = CHmObjectSnap::Find(*cache, CHmObjectSnap::ModeBit(c.mode), c.pick,
                                                                 0.5, c.hasLast ? &c.last : nullptr);
        ASSERT_TRUE(result.found);
        EXPECT_EQ(result.mode, c.mode);
        // Only x and y are compared here; heights are checked where curves must meet in space.
        EXPECT_NEAR(result.point.x, c.expected.x, 1e-6);
        EXPECT_NEAR(result.point.y, c.expected.y, 1e-6);
        // With no mode on, the same pick finds nothing.
        EXPECT_FALSE(CHmObjectSnap::Find(*cache, 0, c.pick, 0.5).found);
    }
}

TEST_F(ObjectSnapTest, TheNearestPointWinsAndNearestModeComesLast)
{
    const int endAndMid = CHmObjectSnap::ModeBit(CHmObjectSnap::kEnd) | CHmObjectSnap::ModeBit(CHmObjectSnap::kMid);
    CHmObjectSnap::Result result = CHmObjectSnap::Find(*cache, endAndMid, P(0.3, 0.1), 0.5);
    ASSERT_TRUE(result.found);
    EXPECT_EQ(result.mode, CHmObjectSnap::kEnd);
    EXPECT_EQ(result.id, lineA);

    const int withNearest = endAndMid | CHmObjectSnap::ModeBit(CHmObjectSnap::kNearest);
    // The closest point on the line, (0.3, 0), is 0.1 away and the end about 0.32, yet the end
    // must win: nearest does not compete on distance.
    result = CHmObjectSnap::Find(*cache, withNearest, P(0.3, 0.1), 0.5);
    EXPECT_EQ(result.mode, CHmObjectSnap::kEnd);
    // Here the end and the middle of lineA are both about 2.5 away, outside the aperture, so
    // nearest is all that remains.
    result = CHmObjectSnap::Find(*cache, withNearest, P(2.5, 0.1), 0.5);
    EXPECT_EQ(result.mode, CHmObjectSnap::kNearest);

    // Outside the aperture nothing is found; snaps switched off (16384) neither.
    EXPECT_FALSE(CHmObjectSnap::Find(*cache, endAndMid, P(11, 1), 0.5).found);
    EXPECT_FALSE(CHmObjectSnap::Find(*cache, endAndMid | 16384, P(0.3, 0.1), 0.5).found);
    // Perpendicular and tangent need a point to start from.
    EXPECT_FALSE(CHmObjectSnap::Find(*cache, CHmObjectSnap::ModeBit(CHmObjectSnap::kPerpendicular), P(3, 0.1),
                                     0.5).found);
}

TEST_F(ObjectSnapTest, ExtendedIntersectionMeetsBeyondBothEnds)
{
    // lineF stops at x = 110 on y = 0 and lineG starts at y = 5 on x = 120, so (120, 0) is 10 past
    // one and 5 below the other. A line paired with itself has no single meeting point and must
    // give nothing.
    const CHmObjectSnap::Result result = CHmObjectSnap::ExtendedIntersection(lineF, lineG, P(119, 1));
    ASSERT_TRUE(result.found);
    EXPECT_NEAR(result.point.x, 120.0, 1e-9);
    EXPECT_NEAR(result.point.y, 0.0, 1e-9);
    EXPECT_FALSE(CHmObjectSnap::ExtendedIntersection(lineF, lineF, P(119, 1)).found);
}

TEST_F(ObjectSnapTest, OnlyCurvesThatMeetInSpaceHaveAnIntersection)
{
    const int intersection = CHmObjectSnap::ModeBit(CHmObjectSnap::kIntersection);
    const int apparent = CHmObjectSnap::ModeBit(CHmObjectSnap::kApparentIntersection);
    struct Case
    {
        const char* title;
        int osmode;
        OdGePoint3d pick;
        int mode; // kNone: nothing found
        OdGePoint3d expected;
    };
    // With both modes on, lines that cross only in plan must still be reported as apparent, not as
    // a true intersection. The expected points include z: 0 for the apparent crossing, on the
    // lower line, and 5 for the true one.
    const Case cases[] = {
        {"lines at different heights: no intersection", intersection, P(65.2, 0.2), CHmObjectSnap::kNone, {}},
        {"lines at different heights: apparent", apparent, P(65.2, 0.2), CHmObjectSnap::kApparentIntersection,
         P(65, 0, 0)},
        {"lines at different heights: both modes", intersection | apparent, P(65.2, 0.2),
         CHmObjectSnap::kApparentIntersection, P(65, 0, 0)},
        {"lines meeting above the ground", intersection, P(85.2, 0.2), CHmObjectSnap::kIntersection, P(85, 0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CHmObjectSnap::Result result = CHmObjectSnap::Find(*cache, c.osmode, c.pick, 0.5);
        ASSERT_EQ(result.found, c.mode != CHmObjectSnap::kNone);
        if (!result.found)
            continue;
        EXPECT_EQ(result.mode, c.mode);
        EXPECT_TRUE(result.point.isEqualTo(c.expected)) << result.point.x << "," << result.point.y << "," << result.point.z;
    }
    // Extended, the same: in space the lines never meet.
    EXPECT_FALSE(CHmObjectSnap::ExtendedIntersection(lowLine, highLine, P(65.2, 0.2), false).found);
    // The last argument decides what counts as meeting: false asks for a point shared in space,
    // true accepts a crossing seen from above.
    const CHmObjectSnap::Result seen = CHmObjectSnap::ExtendedIntersection(lowLine, highLine, P(65.2, 0.2), true);
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.point.isEqualTo(P(65, 0, 0)));
}

TEST(ObjectSnapOfParts, APickOnOnePartOfABlockSnapsOnlyToThatPart)
{
    // A bench: a long outline with a small circle in one corner, as a block.
    Drawing d;
    const OdDbObjectId bench = d.Block(
        "BENCH", {RenderTest::NewLine(P(0, 0), P(200, 0), 1), RenderTest::NewLine(P(200, 0), P(200, 70), 1),
                  RenderTest::NewLine(P(200, 70), P(0, 70), 1), RenderTest::NewLine(P(0, 70), P(0, 0), 1),
                  RenderTest::NewCircle(P(180, 55), 8, 1)});
    // Once inserted, the outline spans (300, 300) to (500, 370) and the circle's centre is at
    // (480, 355), with its rim reaching x = 488.
    d.Insert(bench, P(300, 300), 1.0);
    const auto cache = std::make_shared<CHmDrawingCache>(d.db.get());
    const int centre = CHmObjectSnap::ModeBit(CHmObjectSnap::kCenter);
    const int perpendicular = CHmObjectSnap::ModeBit(CHmObjectSnap::kPerpendicular);
    // Straight below the outline, so the foot on the bottom and the top edge has the same x of 350
    // and only y, 300 or 370, tells which edge was used.
    const OdGePoint3d last = P(350, 250);
    struct Case
    {
        const char* title;
        int osmode;
        OdGePoint3d pick;
        bool found;
        OdGePoint3d expected;
    };
    // The pick at (499.5, 340) is 0.5 from the right edge but over 16 from the rim, so with an
    // aperture of 2 it touches the outline alone. The perpendicular feet lie 50 and 70 along the
    // edge from their picks: the aperture chooses the part, and the point may be far off.
    const Case cases[] = {
        {"the outline far from the circle has no centre", centre, P(400, 300.5), false, {}},
        {"the outline next to the circle has none either", centre, P(499.5, 340), false, {}},
        {"the circle's rim gives its centre", centre, P(488.5, 355), true, P(480, 355)},
        {"perpendicular to the edge picked", perpendicular, P(400, 300.5), true, P(350, 300)},
        {"perpendicular to the far edge, not the near one", perpendicular, P(420, 369.5), true, P(350, 370)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CHmObjectSnap::Result result = CHmObjectSnap::Find(*cache, c.osmode, c.pick, 2.0, &last);
        ASSERT_EQ(result.found, c.found);
        if (!c.found)
            continue;
        EXPECT_NEAR(result.point.x, c.expected.x, 1e-6);
        EXPECT_NEAR(result.point.y, c.expected.y, 1e-6);
    }
}
