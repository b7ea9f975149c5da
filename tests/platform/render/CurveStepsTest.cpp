// Whole circles take the rotation of their steps from a table: the samples
// must be the very ones the library's cosines give, so that no pixel moves.

#include "render/CHmCurveSamples.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

TEST(CurveSteps, SmallCurvesAreCutIntoAsManySegmentsAsTheirLengthsGive)
{
    // The count as the radius's length gives it: small curves on a frame
    // skip the lengths, and must come to the same count wherever they lie,
    // at the edge of the small ones above all.
    const auto byLengths = [](const CHmDrawingCache::Curve& curve, double pixelsPerUnit) {
        const double radius = std::max(curve.major.length(), curve.minor.length()) * pixelsPerUnit;
        const double sweep = std::abs(curve.end - curve.start);
        if (!std::isfinite(radius) || !std::isfinite(sweep))
            return 4;
        const double step = radius > 2.0 ? std::sqrt(8.0 * 0.25 / radius) : M_PI / 4.0;
        return int(std::clamp(std::ceil(sweep / step), 4.0, 4096.0));
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        OdGeVector2d major;
        OdGeVector2d minor;
        double start;
        double end;
        double scale;
    };
    const Case cases[] = {
        {"a circle far under a pixel", {0.01, 0.0}, {0.0, 0.01}, 0.0, 2.0 * M_PI, 1.0},
        {"a circle of a pixel", {0.3, 0.4}, {-0.4, 0.3}, 0.0, 2.0 * M_PI, 2.0},
        {"a circle just under two pixels", {1.99, 0.0}, {0.0, 1.99}, 0.0, 2.0 * M_PI, 1.0},
        {"a circle just over the small ones' bound", {1.9975, 0.0}, {0.0, 1.9975}, 0.0, 2.0 * M_PI, 1.0},
        {"a circle of two pixels", {2.0, 0.0}, {0.0, 2.0}, 0.0, 2.0 * M_PI, 1.0},
        {"a circle a hair over two pixels", {std::nextafter(2.0, 3.0), 0.0}, {0.0, 2.0}, 0.0, 2.0 * M_PI, 1.0},
        {"a circle of two pixels at a small scale", {250.0, 0.0}, {0.0, 250.0}, 0.0, 2.0 * M_PI, 0.008},
        {"a circle of a million pixels", {1e6, 0.0}, {0.0, 1e6}, 0.0, 2.0 * M_PI, 1.0},
        {"an arc under a pixel", {0.2, 0.1}, {-0.1, 0.2}, 0.5, 2.0, 3.0},
        {"an arc of many turns", {0.2, 0.1}, {-0.1, 0.2}, 0.0, 40.0, 3.0},
        {"an arc with no sweep", {1.0, 0.0}, {0.0, 1.0}, 1.0, 1.0, 1.0},
        {"an ellipse whose minor axis is the longer", {0.1, 0.0}, {0.0, 1.5}, 0.0, 2.0 * M_PI, 1.9},
        {"a degenerate curve", {0.0, 0.0}, {0.0, 0.0}, 0.0, 2.0 * M_PI, 1.0},
        {"a curve too small for its squares", {1e-200, 1e-200}, {-1e-200, 1e-200}, 0.0, 2.0 * M_PI, 1.0},
        {"a curve too large for its squares", {1e200, 0.0}, {0.0, 1e200}, 0.0, 2.0 * M_PI, 1e-199},
        {"an infinite axis", {inf, 0.0}, {0.0, 1.0}, 0.0, 2.0 * M_PI, 1.0},
        {"an infinite minor axis", {1.0, 0.0}, {inf, 0.0}, 0.0, 2.0 * M_PI, 1.0},
        {"a minor axis not a number", {1.0, 0.0}, {nan, 0.0}, 0.0, 2.0 * M_PI, 1.0},
        {"a minor axis infinite and not a number", {1.0, 0.0}, {inf, nan}, 0.0, 2.0 * M_PI, 1.0},
        {"a major axis not a number", {nan, 0.0}, {0.0, 1.0}, 0.0, 2.0 * M_PI, 1.0},
        {"an end not a number", {1.0, 0.0}, {0.0, 1.0}, 0.0, nan, 1.0},
        {"an infinite end", {1.0, 0.0}, {0.0, 1.0}, 0.0, inf, 1.0},
        {"a scale not a number", {1.0, 0.0}, {0.0, 1.0}, 0.0, 2.0 * M_PI, nan},
        {"an infinite scale", {1.0, 0.0}, {0.0, 1.0}, 0.0, 2.0 * M_PI, inf},
        {"no scale", {1.0, 0.0}, {0.0, 1.0}, 0.0, 2.0 * M_PI, 0.0},
    };
    for (const Case& c : cases) {
        CHmDrawingCache::Curve curve;
        curve.major = c.major;
        curve.minor = c.minor;
        curve.start = c.start;
        curve.end = c.end;
        EXPECT_EQ(CHmPrimitiveTests::CurveSegments(curve, c.scale), byLengths(curve, c.scale)) << c.what;
    }
    // Radii all about the bound, at scales of a view of a large drawing.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> pixels(1.9, 2.1);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
    for (const double scale : {0.0079, 0.01265, 0.333, 1.0, 7.0}) {
        for (int i = 0; i < 20000; ++i) {
            const double radius = pixels(random) / scale;
            const double a = angle(random);
            CHmDrawingCache::Curve curve;
            curve.major = OdGeVector2d(radius * std::cos(a), radius * std::sin(a));
            curve.minor = CHmDrawingCache::QuarterLeft(curve.major);
            curve.end = 2.0 * M_PI;
            ASSERT_EQ(CHmPrimitiveTests::CurveSegments(curve, scale), byLengths(curve, scale))
                << "radius " << radius << " at scale " << scale;
        }
    }
}

TEST(CurveSteps, NearCosinesAndSinesLieWithinAUnitOrTwoInTheLastPlaceOfTheLibrarys)
{
    // Small arcs of a frame take their start's and step's cosine and sine
    // from NearCosSin; the margin they keep from a whole pixel allows for a
    // few units in the last place, no more.
    std::mt19937 random(5);
    std::vector<double> angles = {0.0,
                                  -0.0,
                                  M_PI / 4.0,
                                  -M_PI / 4.0,
                                  M_PI / 2.0,
                                  M_PI,
                                  3.0 * M_PI / 2.0,
                                  2.0 * M_PI,
                                  std::nextafter(M_PI / 4.0, 1.0),
                                  1e-300,
                                  CHmCurveSamples::kNearReach,
                                  -CHmCurveSamples::kNearReach};
    for (double range : {1.0, 7.0, 100.0, CHmCurveSamples::kNearReach}) {
        std::uniform_real_distribution<double> any(-range, range);
        for (int k = 0; k < 200000; ++k)
            angles.push_back(any(random));
    }
    for (int quarter = -40; quarter <= 40; ++quarter)
        for (double off : {-1e-9, 0.0, 1e-9})
            angles.push_back(quarter * M_PI / 4.0 + off);
    for (double angle : angles) {
        double c = 2.0;
        double s = 2.0;
        ASSERT_TRUE(CHmCurveSamples::NearCosSin(angle, c, s)) << angle;
        ASSERT_LE(std::abs(c - std::cos(angle)), 4e-16) << angle;
        ASSERT_LE(std::abs(s - std::sin(angle)), 4e-16) << angle;
    }
    double c = 0.0;
    double s = 0.0;
    for (double beyond : {std::nextafter(CHmCurveSamples::kNearReach, 1e9), -1e6,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(CHmCurveSamples::NearCosSin(beyond, c, s)) << beyond;
}
