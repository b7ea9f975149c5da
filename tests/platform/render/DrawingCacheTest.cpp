#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"

#include "drawing/OdDbCurvePath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundCase
{
    const char* name;
    bool circle;
    OdGeVector3d normal;
    double radius;
    double start; // arcs only
    double end;
};

// The cache's polyline for a circle or an arc follows the entity's own curve:
// same number of samples, every sample on the curve at the same parameter,
// the ends where the curve ends, and the item's bounds around them all.
TEST(DrawingCache, CirclesAndArcsAreSampledOnTheirCurves)
{
    const RoundCase cases[] = {
        {"circle", true, OdGeVector3d(0, 0, 1), 7.5, 0, 0},
        {"circle seen from below", true, OdGeVector3d(0, 0, -1), 3.0, 0, 0},
        {"tilted circle", true, OdGeVector3d(1, 0, 1), 2.0, 0, 0},
        {"quarter arc", false, OdGeVector3d(0, 0, 1), 4.0, 0.0, M_PI / 2},
        {"arc across angle zero", false, OdGeVector3d(0, 0, 1), 5.0, 5.5, 0.5},
        {"arc seen from below", false, OdGeVector3d(0, 0, -1), 6.0, 1.0, 4.0},
        {"tiny arc", false, OdGeVector3d(0, 0, 1), 1e-3, 0.1, 0.2},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTest::Drawing drawing;
        const OdGePoint3d centre(100.0, -40.0, 0.0);
        OdDbObjectId id;
        if (c.circle) {
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(centre);
            circle->setRadius(c.radius);
            circle->setNormal(c.normal.normal());
            id = drawing.Append(circle.get());
        } else {
            OdDbArcPtr arc = OdDbArc::createObject();
            arc->setNormal(c.normal.normal());
            arc->setCenter(centre);
            arc->setRadius(c.radius);
            arc->setStartAngle(c.start);
            arc->setEndAngle(c.end);
            id = drawing.Append(arc.get());
        }
        OdDbEntityPtr entity = id.safeOpenObject();
        OdDbCurvePath path;
        ASSERT_TRUE(entity->getCurvePath(path));
        ASSERT_EQ(path.numPieces(), 1u);
        const OdGeCurve3d& curve = path.piece(0);

        CHmDrawingCache cache(drawing.db.get());
        const int64_t index = cache.IndexOf(id);
        ASSERT_GE(index, 0);
        const CHmDrawingCache::Item& item = cache.ItemAt(uint32_t(index));
        ASSERT_TRUE(item.alive);
        ASSERT_EQ(item.primitiveCount, 1u);
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive);
        ASSERT_GE(primitive.count, 5u);
        const OdGePoint2d* points = cache.Points(primitive);
        const int segments = int(primitive.count) - 1;
        const double from = curve.startParam();
        const double to = curve.endParam();
        const double tolerance = 1e-9 * (1.0 + c.radius + 100.0);
        for (int s = 0; s <= segments; ++s) {
            const OdGePoint3d expected = curve.evalPoint(from + (to - from) * s / segments);
            EXPECT_NEAR(points[s].x, expected.x, tolerance) << "sample " << s;
            EXPECT_NEAR(points[s].y, expected.y, tolerance) << "sample " << s;
            EXPECT_LE(item.bounds.minX, points[s].x);
            EXPECT_GE(item.bounds.maxX, points[s].x);
            EXPECT_LE(item.bounds.minY, points[s].y);
            EXPECT_GE(item.bounds.maxY, points[s].y);
        }
        if (c.circle) {
            EXPECT_TRUE(points[0].isEqualTo(points[segments]));
        }
    }
}

} // namespace
