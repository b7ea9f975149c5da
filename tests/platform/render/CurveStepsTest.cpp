// Whole circles take the rotation of their steps from a table: the samples
// must be the very ones the library's cosines give, so that no pixel moves.

#include "render/CHmCurveSamples.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(CurveSteps, TheTurnsStepsGiveTheSamplesOfSampleCurve)
{
    // A frame works whole circles out from the table of a turn's steps,
    // without SampleCurve: each sample must be the one SampleCurve makes.
    CHmDrawingCache::Curve circle;
    circle.centre = OdGePoint2d(1234567.891, -0.000731);
    circle.major = OdGeVector2d(0.0371, 0.0);
    circle.minor = OdGeVector2d(0.0, 0.0371);
    circle.end = 2.0 * M_PI;
    CHmDrawingCache::Curve ellipse = circle;
    ellipse.centre = OdGePoint2d(-3.5, 77.25);
    ellipse.major = OdGeVector2d(3.0e5, -4.0e5);
    ellipse.minor = OdGeVector2d(-0.8, -0.6);
    for (const CHmDrawingCache::Curve& curve : {circle, ellipse})
        for (int segments = 0; segments <= CHmCurveSamples::kMostTurnSegments; ++segments) {
            CHmCurveSamples::TurnSteps steps{};
            ASSERT_TRUE(CHmCurveSamples::WholeTurn(curve, segments, steps)) << segments;
            std::vector<OdGePoint2d> expected;
            CHmPrimitiveTests::SampleCurve(curve, segments, expected);
            ASSERT_EQ(expected.size(), size_t(std::max(1, segments)) + 1);
            for (size_t k = 0; k < expected.size(); ++k) {
                const double x = curve.centre.x + curve.major.x * steps.cosines[k] + curve.minor.x * steps.sines[k];
                const double y = curve.centre.y + curve.major.y * steps.cosines[k] + curve.minor.y * steps.sines[k];
                ASSERT_TRUE(x == expected[k].x && y == expected[k].y) << segments << " segments, sample " << k;
            }
        }
    // Arcs, turns not starting at 0 and turns cut finer are sampled as before.
    CHmDrawingCache::Curve arc = circle;
    arc.end = 1.5;
    CHmDrawingCache::Curve shifted = circle;
    shifted.start = 0.25;
    shifted.end = 0.25 + 2.0 * M_PI;
    CHmCurveSamples::TurnSteps steps{};
    EXPECT_FALSE(CHmCurveSamples::WholeTurn(arc, 8, steps));
    EXPECT_FALSE(CHmCurveSamples::WholeTurn(shifted, 8, steps));
    EXPECT_FALSE(CHmCurveSamples::WholeTurn(circle, CHmCurveSamples::kMostTurnSegments + 1, steps));
}
