#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundCase
{
    const char* name;
    enum Kind { kCircle, kArc, kEllipse, kScaledBlock } kind;
    OdGeVector3d normal;
    double radius;
    double start; // arcs and ellipses only
    double end;
};

// A circle, an arc or an ellipse stays one curve in the cache: at every
// parameter it is where the entity's own curve is (as seen from above), and
// the item's bounds hold the whole curve and no more.
TEST(DrawingCache, CirclesArcsAndEllipsesAreKeptAsTheirOwnCurves)
{
    const RoundCase cases[] = {
        {"circle", RoundCase::kCircle, OdGeVector3d(0, 0, 1), 7.5, 0, 0},
        {"circle seen from below", RoundCase::kCircle, OdGeVector3d(0, 0, -1), 3.0, 0, 0},
        {"tilted circle", RoundCase::kCircle, OdGeVector3d(1, 0, 1), 2.0, 0, 0},
        {"quarter arc", RoundCase::kArc, OdGeVector3d(0, 0, 1), 4.0, 0.0, M_PI / 2},
        {"arc across angle zero", RoundCase::kArc, OdGeVector3d(0, 0, 1), 5.0, 5.5, 0.5},
        {"arc seen from below", RoundCase::kArc, OdGeVector3d(0, 0, -1), 6.0, 1.0, 4.0},
        {"tiny arc", RoundCase::kArc, OdGeVector3d(0, 0, 1), 1e-3, 0.1, 0.2},
        {"ellipse arc", RoundCase::kEllipse, OdGeVector3d(0, 0, 1), 9.0, 0.3, 4.0},
        {"circle in a block placed at scale 3", RoundCase::kScaledBlock, OdGeVector3d(0, 0, 1), 2.0, 0, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const OdGePoint3d centre(100.0, -40.0, 0.0);
        OdDbObjectId id;
        OdGeMatrix3d placement;
        OdDbEntityPtr shape;
        if (c.kind == RoundCase::kCircle || c.kind == RoundCase::kScaledBlock) {
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(centre);
            circle->setRadius(c.radius);
            circle->setNormal(c.normal.normal());
            shape = circle;
        } else if (c.kind == RoundCase::kArc) {
            OdDbArcPtr arc = OdDbArc::createObject();
            arc->setNormal(c.normal.normal());
            arc->setCenter(centre);
            arc->setRadius(c.radius);
            arc->setStartAngle(c.start);
            arc->setEndAngle(c.end);
            shape = arc;
        } else {
            OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
            ellipse->set(centre, c.normal, OdGeVector3d(c.radius * 0.8, c.radius * 0.6, 0.0), 0.4, c.start, c.end);
            shape = ellipse;
        }
        if (c.kind == RoundCase::kScaledBlock) {
            const OdDbObjectId block = drawing.Block("ROUND", {shape});
            id = drawing.Insert(block, OdGePoint3d(5, 6, 0), 3.0);
            OdDbBlockReferencePtr reference = id.safeOpenObject();
            placement = reference->blockTransform();
        } else {
            id = drawing.Append(shape.get());
        }
        OdDbCurvePath path;
        ASSERT_TRUE(shape->getCurvePath(path));
        ASSERT_EQ(path.numPieces(), 1u);
        const OdGeCurve3d& curve = path.piece(0);

        CHmDrawingCache cache(drawing.db.get());
        const int64_t index = cache.IndexOf(id);
        ASSERT_GE(index, 0);
        const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
        ASSERT_TRUE(item.alive);
        ASSERT_EQ(item.primitiveCount, 1u);
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive);
        ASSERT_EQ(primitive.kind, CHmDrawingCache::kCurve);
        const CHmDrawingCache::Curve& kept = cache.CurveOf(primitive);
        const double from = curve.startParam();
        const double to = curve.endParam();
        EXPECT_NEAR(kept.start, from, 1e-12);
        EXPECT_NEAR(kept.end, to, 1e-12);
        const double tolerance = 1e-9 * (1.0 + c.radius + 100.0);
        OdGeExtents2d fine;
        constexpr int kSteps = 2000;
        for (int s = 0; s <= kSteps; ++s) {
            const double t = from + (to - from) * s / kSteps;
            const OdGePoint3d expected = placement * curve.evalPoint(t);
            const OdGePoint2d got = kept.PointAt(t);
            fine.addPoint(OdGePoint2d(expected.x, expected.y));
            if (s % 100 == 0) {
                EXPECT_NEAR(got.x, expected.x, tolerance) << "parameter " << t;
                EXPECT_NEAR(got.y, expected.y, tolerance) << "parameter " << t;
            }
        }
        // Bounds are the exact extremes: around every point of the fine
        // sampling, and no further out than the sampling's own error.
        const double slack = 1e-5 * (c.radius * 3.0) + 1e-4;
        EXPECT_LE(item.bounds.minX, fine.minPoint().x);
        EXPECT_GE(item.bounds.maxX, fine.maxPoint().x);
        EXPECT_LE(item.bounds.minY, fine.minPoint().y);
        EXPECT_GE(item.bounds.maxY, fine.maxPoint().y);
        EXPECT_NEAR(item.bounds.minX, fine.minPoint().x, slack);
        EXPECT_NEAR(item.bounds.maxX, fine.maxPoint().x, slack);
        EXPECT_NEAR(item.bounds.minY, fine.minPoint().y, slack);
        EXPECT_NEAR(item.bounds.maxY, fine.maxPoint().y, slack);
    }
}

// A polyline with a bulge keeps its straight runs as points and its arc as a
// curve, and the runs do not close over the arc.
TEST(DrawingCache, PolylineArcsAreCurvesBetweenStraightRuns)
{
    RenderTest::Drawing drawing;
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 0), 1.0); // a half circle to (10, 10)
    polyline->addVertexAt(2, OdGePoint2d(10, 10));
    polyline->addVertexAt(3, OdGePoint2d(0, 10));
    polyline->setClosed(true);
    const OdDbObjectId id = drawing.Append(polyline.get());
    CHmDrawingCache cache(drawing.db.get());
    const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(cache.IndexOf(id)));
    int curves = 0;
    for (uint32_t i = 0; i < item.primitiveCount; ++i) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive + i);
        EXPECT_NE(primitive.kind, CHmDrawingCache::kClosedPolyline);
        if (primitive.kind == CHmDrawingCache::kCurve) {
            ++curves;
            const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
            EXPECT_NEAR(curve.centre.x, 10.0, 1e-9);
            EXPECT_NEAR(curve.centre.y, 5.0, 1e-9);
        }
    }
    EXPECT_EQ(curves, 1);
    EXPECT_NEAR(item.bounds.maxX, 15.0, 1e-5) << "the half circle bulges out to x = 15";
}

} // namespace
