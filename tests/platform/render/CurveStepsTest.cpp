// Whole circles take the rotation of their steps from a table: the samples
// must be the very ones the library's cosines give, so that no pixel moves.

#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(CurveSteps, WholeCirclesAreSampledAsTheLibrarysCosinesSampleThem)
{
    // The steps of whole turns come from a table: the samples must be the
    // ones the library's cosines of the same steps give, bit for bit.
    const auto byLibrary = [](const CHmDrawingCache::Curve& curve, int segments) {
        std::vector<OdGePoint2d> points;
        const double step = (curve.end - curve.start) / segments;
        double c = std::cos(curve.start);
        double s = std::sin(curve.start);
        for (int i = 0; i < segments; ++i) {
            points.emplace_back(curve.centre.x + curve.major.x * c + curve.minor.x * s,
                                curve.centre.y + curve.major.y * c + curve.minor.y * s);
            const double next = c * std::cos(step) - s * std::sin(step);
            s = s * std::cos(step) + c * std::sin(step);
            c = next;
        }
        points.push_back(curve.PointAt(curve.end));
        return points;
    };
    CHmDrawingCache::Curve circle;
    circle.centre = OdGePoint2d(-41837.25, 912.0625);
    circle.major = OdGeVector2d(173.4, 0.0);
    circle.minor = OdGeVector2d(0.0, 173.4);
    circle.end = 2.0 * M_PI;
    CHmDrawingCache::Curve ellipse = circle;
    ellipse.major = OdGeVector2d(3.0, 4.0);
    ellipse.minor = OdGeVector2d(-0.8, 0.6);
    CHmDrawingCache::Curve arc = circle;
    arc.start = 0.5;
    arc.end = 0.5 + 2.0 * M_PI;
    for (const CHmDrawingCache::Curve& curve : {circle, ellipse, arc})
        for (int segments : {1, 4, 7, 8, 13, 64, 333, 4096, 5000}) {
            std::vector<OdGePoint2d> points;
            CHmPrimitiveTests::SampleCurve(curve, segments, points);
            const std::vector<OdGePoint2d> expected = byLibrary(curve, segments);
            ASSERT_EQ(points.size(), expected.size()) << segments;
            for (size_t k = 0; k < points.size(); ++k)
                ASSERT_TRUE(points[k].x == expected[k].x && points[k].y == expected[k].y)
                    << segments << " segments, sample " << k;
        }
}
