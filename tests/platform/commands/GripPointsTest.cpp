// The grips of entities and what dragging each one does.

#include "commands/HmGripPoints.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test builds an entity, shifts one of its grips with HmMoveGripPoint and reads the outcome
// back from the entity or through HmGripPointsOf. A grip is named by its index in the list
// HmGripPointsOf gives, so the order of that list is part of what is tested. A move that makes no
// valid shape has to answer false and leave the radius as it was.
constexpr double kPi = 3.14159265358979323846;

bool Near(const OdGePoint3d& a, const OdGePoint3d& b)
{
    // Moved grips come out of floating point arithmetic, so points 1e-9 apart or less count as the
    // same. A NaN coordinate makes the comparison false and so fails the check.
    return a.distanceTo(b) < 1e-9;
}

TEST(GripPoints, ArcsAreReshapedThroughTheirThreeGripsAndRefuseAStraightLine)
{
    // A half circle of radius 5 about the origin, from (5,0) over (0,5) to (-5,0).
    const auto make = [] {
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(OdGePoint3d(0, 0, 0));
        arc->setRadius(5);
        arc->setStartAngle(0);
        arc->setEndAngle(kPi);
        return arc;
    };
    OdDbArcPtr arc = make();
    std::vector<OdGePoint3d> grips = HmGripPointsOf(arc.get());
    ASSERT_EQ(grips.size(), 4u);
    EXPECT_TRUE(Near(grips[0], OdGePoint3d(5, 0, 0)));
    EXPECT_TRUE(Near(grips[1], OdGePoint3d(0, 5, 0)));
    EXPECT_TRUE(Near(grips[2], OdGePoint3d(-5, 0, 0)));
    EXPECT_TRUE(Near(grips[3], OdGePoint3d(0, 0, 0)));

    // The midpoint pulled in to (0,3): the arc through (5,0), (0,3), (-5,0).
    ASSERT_TRUE(HmMoveGripPoint(arc.get(), 1, OdGeVector3d(0, -2, 0)));
    // The list read before the move is a copy, so it is fetched again. The circle through the
    // three points now has its centre at (0,-8/3) and the radius 17/3, while both ends stay.
    grips = HmGripPointsOf(arc.get());
    EXPECT_TRUE(Near(grips[0], OdGePoint3d(5, 0, 0)));
    EXPECT_TRUE(Near(grips[1], OdGePoint3d(0, 3, 0)));
    EXPECT_TRUE(Near(grips[2], OdGePoint3d(-5, 0, 0)));

    // The midpoint pulled below the chord: the arc turns the other way round.
    arc = make();
    ASSERT_TRUE(HmMoveGripPoint(arc.get(), 1, OdGeVector3d(0, -8, 0)));
    grips = HmGripPointsOf(arc.get());
    EXPECT_TRUE(Near(grips[1], OdGePoint3d(0, -3, 0)));
    // Running counter-clockwise about the z axis, an arc over (0,-3) has to start at (-5,0), so
    // the two ends may trade places; either order is accepted.
    EXPECT_TRUE(Near(grips[0], OdGePoint3d(-5, 0, 0)) || Near(grips[2], OdGePoint3d(-5, 0, 0)));

    // Onto the chord: no arc, nothing changes.
    arc = make();
    // The midpoint would land on (0,0), in line with (5,0) and (-5,0), and no circle passes
    // through three points in a line.
    EXPECT_FALSE(HmMoveGripPoint(arc.get(), 1, OdGeVector3d(0, -5, 0)));
    EXPECT_DOUBLE_EQ(arc->radius(), 5.0);
    // The centre grip moves the arc.
    ASSERT_TRUE(HmMoveGripPoint(arc.get(), 3, OdGeVector3d(1, 2, 0)));
    // Adding (1,2) gives exactly (1,2) only if the refused move above also left the centre at the
    // origin.
    EXPECT_TRUE(Near(arc->center(), OdGePoint3d(1, 2, 0)));
    EXPECT_DOUBLE_EQ(arc->radius(), 5.0);
}

TEST(GripPoints, EachKindMovesTheRightGrip)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(1, 1, 0));
    circle->setRadius(2);
    // The centre at index 0 and four quadrants after it; an arc has its centre last instead.
    ASSERT_EQ(HmGripPointsOf(circle.get()).size(), 5u);
    // A quadrant sets the radius; onto the centre it is refused.
    ASSERT_TRUE(HmMoveGripPoint(circle.get(), 2, OdGeVector3d(0, 2, 0)));
    // The grip goes from (1,3) to (1,5), which is 4 away from the centre (1,1).
    EXPECT_DOUBLE_EQ(circle->radius(), 4.0);
    // With the radius now 4, this grip is at (5,1), so the shift by -4 ends on the centre and
    // would leave a radius of 0.
    EXPECT_FALSE(HmMoveGripPoint(circle.get(), 1, OdGeVector3d(-4, 0, 0)));
    EXPECT_DOUBLE_EQ(circle->radius(), 4.0);
    ASSERT_TRUE(HmMoveGripPoint(circle.get(), 0, OdGeVector3d(1, 0, 0)));
    EXPECT_TRUE(Near(circle->center(), OdGePoint3d(2, 1, 0)));

    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(4, 0, 0));
    ASSERT_TRUE(HmMoveGripPoint(line.get(), 0, OdGeVector3d(0, 3, 0)));
    EXPECT_TRUE(Near(line->startPoint(), OdGePoint3d(0, 3, 0)));
    EXPECT_TRUE(Near(line->endPoint(), OdGePoint3d(4, 0, 0)));
    // An index without a grip and a shift that is not a number are both refused.
    EXPECT_FALSE(HmMoveGripPoint(line.get(), 3, OdGeVector3d(1, 0, 0)));
    EXPECT_FALSE(HmMoveGripPoint(line.get(), 0, OdGeVector3d(NAN, 0, 0)));

    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(5, 0));
    polyline->addVertexAt(2, OdGePoint2d(5, 5));
    ASSERT_EQ(HmGripPointsOf(polyline.get()).size(), 3u);
    ASSERT_TRUE(HmMoveGripPoint(polyline.get(), 1, OdGeVector3d(1, -1, 0)));
    EXPECT_TRUE(Near(HmGripPointsOf(polyline.get())[1], OdGePoint3d(6, -1, 0)));
    // Only the dragged vertex may move; its neighbour keeps its place.
    EXPECT_TRUE(Near(HmGripPointsOf(polyline.get())[2], OdGePoint3d(5, 5, 0)));

    OdDbTextPtr text = OdDbText::createObject();
    text->setPosition(OdGePoint3d(1, 1, 0));
    ASSERT_TRUE(HmMoveGripPoint(text.get(), 0, OdGeVector3d(2, 2, 0)));
    EXPECT_TRUE(Near(text->position(), OdGePoint3d(3, 3, 0)));
}

} // namespace
