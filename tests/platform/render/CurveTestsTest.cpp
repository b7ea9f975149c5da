// Picking, fences and areas against circles and ellipses meet the true
// curve, not a polygon through it: points between where a sampled circle
// had its corners are on the curve, and the sliver between a chord and its
// arc is outside.

#include "RenderTestDrawing.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmSelectionSet.h"
#include "render/CHmView.h"

#include "drawing/OdDbEllipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using RenderTest::Drawing;
using namespace CHmPrimitiveTests;

namespace {

OdGePoint2d Polar(double radius, double angle)
{
    return OdGePoint2d(radius * std::cos(angle), radius * std::sin(angle));
}

class CurveTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        circle = d.Circle(OdGePoint3d(0, 0, 0), 100.0);
        arc = d.Arc(OdGePoint3d(500, 0, 0), 10.0, 0.0, M_PI / 2.0);
        OdDbEllipsePtr shape = OdDbEllipse::createObject();
        shape->set(OdGePoint3d(1000, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 40, 0), 0.25);
        ellipse = d.Append(shape.get());
        cache = std::make_shared<CHmDrawingCache>(d.db.get());
    }

    CHmDrawingCache::Primitive Of(const OdDbObjectId& id) const
    {
        const CHmDrawingCache::Item& item = cache->ItemAt(uint32_t(cache->IndexOf(id)));
        return cache->PrimitiveAt(item.firstPrimitive);
    }

    Drawing d;
    OdDbObjectId circle;
    OdDbObjectId arc;
    OdDbObjectId ellipse;
    std::shared_ptr<CHmDrawingCache> cache;
};

TEST_F(CurveTests, DistancesAreToTheTrueCurve)
{
    // A circle sampled at 96 corners strays up to 0.05 from r = 100 between them.
    const double between = M_PI / 96.0;
    const struct
    {
        const char* name;
        OdDbObjectId shape;
        OdGePoint2d pick;
        double distance;
    } cases[] = {
        {"on the circle between corners", circle, Polar(100.0, between), 0.0},
        {"just inside the circle", circle, Polar(99.99, between), 0.01},
        {"at the centre", circle, OdGePoint2d(0, 0), 100.0},
        {"outside the sweep of the arc", arc, OdGePoint2d(500 - 20, 0), std::hypot(10.0, 20.0)},
        {"inside the sweep of the arc", arc, OdGePoint2d(500 + 20 * std::cos(0.3), 20 * std::sin(0.3)),
         10.0},
        {"on the ellipse", ellipse, OdGePoint2d(1000 - 10 * std::sin(0.7), 40 * std::cos(0.7)), 0.0},
        {"at the ellipse's centre", ellipse, OdGePoint2d(1000, 0), 10.0},
        {"beyond the vertex of the ellipse", ellipse, OdGePoint2d(1000, 45), 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Distance(*cache, Of(c.shape), c.pick), c.distance, 1e-9);
    }
}

TEST_F(CurveTests, FencesAndAreasMeetTheTrueCurve)
{
    const double between = M_PI / 96.0;
    const CHmDrawingCache::Primitive& round = Of(circle);
    // Across the sliver between a chord and the arc: no contact.
    EXPECT_FALSE(Crosses(*cache, round, {Polar(99.90, between), Polar(99.99, between)}, false));
    EXPECT_TRUE(Crosses(*cache, round, {Polar(99.99, between), Polar(100.01, between)}, false));
    // A tangent line touches.
    EXPECT_TRUE(Crosses(*cache, round, {OdGePoint2d(-5, 100), OdGePoint2d(5, 100)}, false));
    EXPECT_FALSE(Crosses(*cache, round, {OdGePoint2d(-5, 100.001), OdGePoint2d(5, 100.001)}, false));
    // A square just around the circle holds it; one whose sides cut the
    // slivers between corners does not.
    const std::vector<OdGePoint2d> around = {OdGePoint2d(-100.001, -100.001), OdGePoint2d(100.001, -100.001),
                                             OdGePoint2d(100.001, 100.001), OdGePoint2d(-100.001, 100.001)};
    EXPECT_TRUE(Inside(*cache, round, around));
    const double cut = 100.0 * std::cos(between / 2.0) + 0.01; // beyond the 96-gon's nearest edges
    const std::vector<OdGePoint2d> corners96 = [&] {
        std::vector<OdGePoint2d> corners;
        for (int i = 0; i < 96; ++i)
            corners.push_back(Polar(cut / std::cos(M_PI / 96.0), (2 * i + 1) * M_PI / 96.0 + between));
        return corners;
    }();
    EXPECT_FALSE(Inside(*cache, round, corners96));
    EXPECT_TRUE(Touches(*cache, round, corners96));
    // An area inside the circle, touching nothing of it.
    EXPECT_FALSE(Touches(*cache, round, {OdGePoint2d(-1, -1), OdGePoint2d(1, -1), OdGePoint2d(0, 1)}));
    // The arc ends where its sweep ends.
    const CHmDrawingCache::Primitive& quarter = Of(arc);
    EXPECT_FALSE(Crosses(*cache, quarter, {OdGePoint2d(490, -5), OdGePoint2d(490, 5)}, false));
    EXPECT_TRUE(Crosses(*cache, quarter, {OdGePoint2d(505, 5), OdGePoint2d(520, 20)}, false));
}

TEST_F(CurveTests, SelectionPicksACircleBetweenWhereItsCornersWere)
{
    CHmView view(cache);
    CHmSelectionSetImplPrivate engine(cache);
    const OdGePoint2d on = Polar(100.0, M_PI / 96.0);
    EXPECT_TRUE(engine.SelectByPoint(OdGePoint3d(on.x, on.y, 0), 0.001, &view, nullptr));
    ASSERT_EQ(engine.GetLength(), 1u);
    EXPECT_EQ(engine.GetId(0), circle);
}

TEST_F(CurveTests, CurvesAreSampledFinelyEnoughForTheScale)
{
    const CHmDrawingCache::Curve& curve = cache->CurveOf(Of(circle));
    for (const double pixelsPerUnit : {0.05, 1.0, 30.0, 4000.0}) {
        SCOPED_TRACE(pixelsPerUnit);
        std::vector<OdGePoint2d> points;
        SampleCurve(curve, CurveSegments(curve, pixelsPerUnit), points);
        ASSERT_GE(points.size(), 5u);
        EXPECT_TRUE(points.front().isEqualTo(points.back()));
        // The middle of each chord is within half a pixel of the circle.
        double worst = 0.0;
        for (size_t i = 1; i < points.size(); ++i) {
            const OdGePoint2d middle((points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2);
            worst = std::max(worst, 100.0 - std::hypot(middle.x, middle.y));
        }
        EXPECT_LE(worst * pixelsPerUnit, 0.5);
    }
}

} // namespace

// The cache keeps circles and circular arcs in fewer numbers than other
// curves; every curve comes back as the very numbers it was made of.
TEST(CurveWords, CurvesComeBackBitForBitInTheFewestWords)
{
    using Cache = CHmDrawingCache;
    const auto curve = [](OdGePoint2d centre, OdGeVector2d major, OdGeVector2d minor, double start, double end) {
        Cache::Curve c;
        c.centre = centre;
        c.major = major;
        c.minor = minor;
        c.start = start;
        c.end = end;
        return c;
    };
    const double turn = 2.0 * M_PI;
    const double r = 2.5;
    const struct
    {
        const char* name;
        Cache::Curve curve;
        uint32_t words;
    } cases[] = {
        {"circle", curve({1, 2}, {r, 0}, {0, r}, 0.0, turn), Cache::kCircleWords},
        {"turned circle", curve({1, 2}, {3, 4}, {-4, 3}, 0.0, turn), Cache::kCircleWords},
        {"circle far out", curve({1e6 + 0.1, -3e6 - 0.7}, {0.3, 0.1}, {-0.1, 0.3}, 0.0, turn), Cache::kCircleWords},
        {"circle whose minor has a negative zero", curve({1, 2}, {r, 0}, {-0.0, r}, 0.0, turn), Cache::kCurveWords},
        {"circle turning the other way", curve({1, 2}, {r, 0}, {0, -r}, 0.0, turn), Cache::kCurveWords},
        {"minor a hair off", curve({1, 2}, {r, 0}, {0, std::nextafter(r, 3.0)}, 0.0, turn), Cache::kCurveWords},
        {"arc", curve({1, 2}, {r, 0}, {0, r}, 0.3, 1.2), Cache::kArcWords},
        {"whole turn from a negative zero", curve({1, 2}, {r, 0}, {0, r}, -0.0, turn), Cache::kArcWords},
        {"turn a hair short", curve({1, 2}, {r, 0}, {0, r}, 0.0, std::nextafter(turn, 0.0)), Cache::kArcWords},
        {"ellipse", curve({1, 2}, {10, 0}, {0, 5}, 0.0, turn), Cache::kCurveWords},
        {"elliptical arc", curve({-7, 9}, {1, 2}, {-1, 0.5}, 1.0, 4.0), Cache::kCurveWords},
    };
    std::vector<double> pool = {42.0}; // words of another curve before
    for (const auto& c : cases) {
        const size_t first = pool.size();
        EXPECT_EQ(Cache::PackCurve(c.curve, pool), c.words) << c.name;
        ASSERT_EQ(pool.size() - first, c.words) << c.name;
        const Cache::Curve back = Cache::UnpackCurve(pool.data() + first, c.words);
        const double made[] = {c.curve.centre.x, c.curve.centre.y, c.curve.major.x, c.curve.major.y,
                               c.curve.minor.x,  c.curve.minor.y,  c.curve.start,   c.curve.end};
        const double read[] = {back.centre.x, back.centre.y, back.major.x, back.major.y,
                               back.minor.x,  back.minor.y,  back.start,   back.end};
        EXPECT_EQ(std::memcmp(made, read, sizeof(made)), 0) << c.name;
    }
    EXPECT_EQ(pool.front(), 42.0);
}

TEST_F(CurveTests, CirclesAndArcsKeepFewerWordsAndTheirShape)
{
    const struct
    {
        const char* name;
        OdDbObjectId shape;
        uint32_t words;
        double start;
        double end;
        // The entity's point at parameter t.
        OdGePoint2d (*at)(double t);
    } cases[] = {
        {"circle", circle, CHmDrawingCache::kCircleWords, 0.0, 2.0 * M_PI,
         [](double t) { return Polar(100.0, t); }},
        {"arc", arc, CHmDrawingCache::kArcWords, 0.0, M_PI / 2.0,
         [](double t) { return OdGePoint2d(500.0 + 10.0 * std::cos(t), 10.0 * std::sin(t)); }},
        {"ellipse", ellipse, CHmDrawingCache::kCurveWords, 0.0, 2.0 * M_PI,
         [](double t) { return OdGePoint2d(1000.0 - 10.0 * std::sin(t), 40.0 * std::cos(t)); }},
    };
    for (const auto& c : cases) {
        const CHmDrawingCache::Primitive primitive = Of(c.shape);
        ASSERT_EQ(primitive.kind, CHmDrawingCache::kCurve) << c.name;
        EXPECT_EQ(primitive.count, c.words) << c.name;
        const CHmDrawingCache::Curve curve = cache->CurveOf(primitive);
        EXPECT_NEAR(curve.start, c.start, 1e-12) << c.name;
        EXPECT_NEAR(curve.end, c.end, 1e-12) << c.name;
        for (double share : {0.0, 0.3, 0.77, 1.0}) {
            const double t = c.start + (c.end - c.start) * share;
            const OdGePoint2d at = curve.PointAt(t);
            EXPECT_NEAR(at.x, c.at(t).x, 1e-9) << c.name << " at " << share;
            EXPECT_NEAR(at.y, c.at(t).y, 1e-9) << c.name << " at " << share;
        }
    }
}
