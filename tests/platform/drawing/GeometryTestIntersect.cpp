/*
 * Runs curve intersection on pairs with known answers: lines, arcs, ellipses and splines, seen in
 * space or along a projection direction. Most tests build a table of named rows and hand it to one
 * checker, which intersects each pair, compares the points with the expected ones, and then tests
 * each point against the first curve. The expected points come from closed formulas, also where
 * the curves are splines. The final test leaves the tables and counts misses over random crossings
 * at large coordinates.
 */
#include "GeometryTestSupport.h"

#include "drawing/OdGeCurves.h"

#include <memory>
#include <random>

namespace {

using CurvePtr = std::shared_ptr<OdGeCurve3d>;

CurvePtr Seg(double x1, double y1, double x2, double y2)
{
    return std::make_shared<OdGeLineSeg3d>(OdGePoint3d(x1, y1, 0), OdGePoint3d(x2, y2, 0));
}

CurvePtr Seg3(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return std::make_shared<OdGeLineSeg3d>(a, b);
}

// Angles are in degrees and the defaults give a full circle. An end below the start, as in 350 to
// 10, stands for an arc running through 0 degrees.
CurvePtr Arc(double cx, double cy, double r, double startDeg = 0, double endDeg = 360)
{
    return std::make_shared<OdGeCircArc3d>(OdGePoint3d(cx, cy, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, r,
                                           Deg(startDeg), Deg(endDeg));
}

// One row of a table. The call is made on a with b as its argument, so kExtendThis lengthens a and
// kExtendArg lengthens b; swapping the two curves means swapping the flag as well.
struct Case
{
    const char* name;
    CurvePtr a, b;
    OdGeCurve3d::Extend extend;
    // Left empty when the pair must yield no point, which covers misses as well as curves that
    // share a whole stretch.
    std::vector<OdGePoint3d> expected;
};

// Without a projection the curves must really meet in space; with one, the overload that looks
// along that vector is used.
void Check(const std::vector<Case>& cases, const OdGeVector3d* projection = nullptr)
{
    for (const Case& k : cases) {
        // A new vector for each row keeps the points of one pair out of the comparison for the
        // next.
        std::vector<OdGePoint3d> points;
        // What the calls return is not looked at; a row passes or fails on its points alone.
        if (projection)
            k.a->intersectWith(*k.b, *projection, points, k.extend);
        else
            k.a->intersectWith(*k.b, points, k.extend);
        // EXPECT rather than ASSERT, so a failing row prints its name and the rows after it still
        // run.
        EXPECT_TRUE(SamePoints(points, k.expected)) << k.name;
        // Every point lies on the first curve (extended where asked).
        const std::unique_ptr<OdGeCurve3d> onA = k.extend & OdGeCurve3d::kExtendThis ? k.a->extended() : k.a->copy();
        // Only the first curve is tested, because under a projection the points need not lie on
        // the second. The flag is tested as a bit, so kExtendBoth takes the extended curve too: in
        // "both extended" the point (2.5, 2.5, 0) is far beyond the segment that ends at (1, 1,
        // 0).
        for (const OdGePoint3d& p : points)
            EXPECT_TRUE(onA->isOn(p, OdGeTol(1e-8))) << k.name << ' ' << p;
    }
}

} // namespace

TEST(GeometryIntersect, LineWithLine)
{
    using E = OdGeCurve3d::Extend;
    // The segment from (0, 0) to (1, 0) and the upright one at x = 2 have carrier lines meeting at
    // (2, 0), past the end of the first but inside the second. So only extending the first finds
    // the point. Colinear segments give a point when they share just an end; an overlap is a
    // stretch with no single answer and gives none, as do parallel lines even when both are
    // extended.
    Check({
        {"crossing segments", Seg(0, 0, 2, 2), Seg(0, 2, 2, 0), E::kExtendNone, {{1, 1, 0}}},
        {"meeting at an end", Seg(0, 0, 2, 0), Seg(2, 0, 2, 5), E::kExtendNone, {{2, 0, 0}}},
        {"short of each other", Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), E::kExtendNone, {}},
        {"this extended reaches", Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), E::kExtendThis, {{2, 0, 0}}},
        {"the argument extended does not", Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), E::kExtendArg, {}},
        {"the argument extended reaches", Seg(0, 0, 1, 0), Seg(0.5, 2, 0.5, 1), E::kExtendArg, {{0.5, 0, 0}}},
        {"both extended", Seg(0, 0, 1, 1), Seg(5, 0, 4, 1), E::kExtendBoth, {{2.5, 2.5, 0}}},
        {"parallel", Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), E::kExtendBoth, {}},
        {"colinear, end to end", Seg(0, 0, 1, 0), Seg(1, 0, 3, 0), E::kExtendNone, {{1, 0, 0}}},
        {"colinear, overlapping", Seg(0, 0, 2, 0), Seg(1, 0, 3, 0), E::kExtendNone, {}},
        {"colinear, apart", Seg(0, 0, 1, 0), Seg(2, 0, 3, 0), E::kExtendNone, {}},
        {"skew in space", Seg3({0, 0, 0}, {1, 0, 0}), Seg3({0.5, -1, 1}, {0.5, 1, 1}), E::kExtendBoth, {}},
        {"crossing in a tilted plane", Seg3({0, 0, 0}, {2, 2, 2}), Seg3({0, 2, 2}, {2, 0, 0}), E::kExtendNone,
         {{1, 1, 1}}},
        {"ray and infinite line", std::make_shared<OdGeRay3d>(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0)),
         std::make_shared<OdGeLine3d>(OdGePoint3d(3, 7, 0), OdGeVector3d(0, 1, 0)), E::kExtendNone, {{3, 0, 0}}},
        {"ray pointing away", std::make_shared<OdGeRay3d>(OdGePoint3d(0, 0, 0), OdGeVector3d(-1, 0, 0)),
         std::make_shared<OdGeLine3d>(OdGePoint3d(3, 7, 0), OdGeVector3d(0, 1, 0)), E::kExtendNone, {}},
    });
}

TEST(GeometryIntersect, LineWithArc)
{
    using E = OdGeCurve3d::Extend;
    // Half the chord that the line y = 0.5 cuts from the unit circle: sqrt(1 - 0.25), about 0.866.
    const double h = std::sqrt(0.75);
    // The hits at y = 0.5 sit at 30 and 150 degrees, so the arc from 0 to 90 keeps only the right
    // one until extending it closes the circle. At x = 0.99 the hits are about 8.1 degrees either
    // side of 0, inside the arc from 350 to 10, which fails if angles are compared without
    // wrapping. A line that crosses the circle's plane at one point counts only if that point is
    // at the radius, so x = 1 hits and x = 0.5 does not.
    Check({
        {"secant through a circle", Seg(-2, 0.5, 2, 0.5), Arc(0, 0, 1), E::kExtendNone, {{-h, 0.5, 0}, {h, 0.5, 0}}},
        {"tangent", Seg(-2, 1, 2, 1), Arc(0, 0, 1), E::kExtendNone, {{0, 1, 0}}},
        {"missing", Seg(-2, 1.5, 2, 1.5), Arc(0, 0, 1), E::kExtendNone, {}},
        {"segment ending inside", Seg(0, 0.5, 2, 0.5), Arc(0, 0, 1), E::kExtendNone, {{h, 0.5, 0}}},
        {"segment ending inside, extended", Seg(0, 0.5, 2, 0.5), Arc(0, 0, 1), E::kExtendThis,
         {{-h, 0.5, 0}, {h, 0.5, 0}}},
        {"through the gap of an arc", Seg(-2, 0.5, 2, 0.5), Arc(0, 0, 1, 0, 90), E::kExtendNone, {{h, 0.5, 0}}},
        {"through the gap, arc extended", Seg(-2, 0.5, 2, 0.5), Arc(0, 0, 1, 0, 90), E::kExtendArg,
         {{-h, 0.5, 0}, {h, 0.5, 0}}},
        {"arc first", Arc(0, 0, 1, 0, 90), Seg(-2, 0.5, 2, 0.5), E::kExtendNone, {{h, 0.5, 0}}},
        {"arc across 0 degrees", Seg(0.99, -2, 0.99, 2), Arc(0, 0, 1, 350, 10),
         E::kExtendNone, {{0.99, -std::sqrt(1 - 0.99 * 0.99), 0}, {0.99, std::sqrt(1 - 0.99 * 0.99), 0}}},
        {"piercing the circle's plane on the circle", Seg3({1, 0, -1}, {1, 0, 1}), Arc(0, 0, 1), E::kExtendNone,
         {{1, 0, 0}}},
        {"piercing the plane inside", Seg3({0.5, 0, -1}, {0.5, 0, 1}), Arc(0, 0, 1), E::kExtendNone, {}},
        {"parallel to the plane above it", Seg3({-2, 0, 1}, {2, 0, 1}), Arc(0, 0, 1), E::kExtendBoth, {}},
    });
}

TEST(GeometryIntersect, ArcWithArc)
{
    using E = OdGeCurve3d::Extend;
    // Two unit circles with centers 1 apart cross at x = 0.5, and so at y = +-sqrt(1 - 0.25).
    const double h = std::sqrt(0.75);
    // Touching circles must give one point, not two close together: outside when the center
    // distance is the sum of the radii (3 = 1 + 2), inside when it is the difference (1 = 3 - 2).
    // Equal concentric curves overlap and give none, like overlapping segments. The arc from 0 to
    // 180 keeps the crossing at 60 degrees and drops the one at 300. The upright circle's plane
    // meets the flat one in the x axis, which leaves (+-1, 0, 0).
    Check({
        {"two points", Arc(0, 0, 1), Arc(1, 0, 1), E::kExtendNone, {{0.5, h, 0}, {0.5, -h, 0}}},
        {"touching outside", Arc(0, 0, 1), Arc(3, 0, 2), E::kExtendNone, {{1, 0, 0}}},
        {"touching inside", Arc(0, 0, 3), Arc(1, 0, 2), E::kExtendNone, {{3, 0, 0}}},
        {"touching inside, small one first", Arc(1, 0, 2), Arc(0, 0, 3), E::kExtendNone, {{3, 0, 0}}},
        {"apart", Arc(0, 0, 1), Arc(5, 0, 1), E::kExtendNone, {}},
        {"one inside the other", Arc(0, 0, 5), Arc(1, 0, 1), E::kExtendNone, {}},
        {"concentric", Arc(0, 0, 1), Arc(0, 0, 1, 0, 90), E::kExtendNone, {}},
        {"upper arc only", Arc(0, 0, 1, 0, 180), Arc(1, 0, 1), E::kExtendNone, {{0.5, h, 0}}},
        {"upper arc extended", Arc(0, 0, 1, 0, 180), Arc(1, 0, 1), E::kExtendThis, {{0.5, h, 0}, {0.5, -h, 0}}},
        {"upright circle through a flat one",
         std::make_shared<OdGeCircArc3d>(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 1.0), Arc(0, 0, 1),
         E::kExtendNone, {{1, 0, 0}, {-1, 0, 0}}},
        {"parallel planes", std::make_shared<OdGeCircArc3d>(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis, 1.0),
         Arc(0.5, 0, 1), E::kExtendNone, {}},
    });
}

// Ellipses against lines have a closed form; ellipses against circles and
// splines against anything are searched for.
TEST(GeometryIntersect, EllipsesAndSplines)
{
    using E = OdGeCurve3d::Extend;
    const auto ellipse = std::make_shared<OdGeEllipArc3d>(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis,
                                                          OdGeVector3d::kYAxis, 2.0, 1.0);
    // With a middle weight of sqrt(0.5) this quadratic spline is exactly the unit circle's quarter
    // from (1, 0) to (0, 1), so its crossings have exact expected values even though they are
    // searched for.
    const auto quarter = std::make_shared<OdGeNurbCurve3d>(
        2, std::vector<double>{0, 0, 0, 1, 1, 1}, std::vector<OdGePoint3d>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        std::vector<double>{1, std::sqrt(0.5), 1});
    // On x^2/4 + y^2 = 1 the line y = 0.5 gives x^2 = 3. Subtracting the ellipse from the circle
    // x^2 + y^2 = 2.25 gives 3x^2/4 = 1.25, so x^2 = 5/3 and y^2 = 7/12. r is both coordinates of
    // the quarter circle's point at 45 degrees.
    const double s3 = std::sqrt(3.0), x = std::sqrt(5.0 / 3.0), y = std::sqrt(7.0 / 12.0), r = std::sqrt(0.5);
    // The circle around (1, 1) meets the spline exactly at its two ends, so the search has to
    // include the ends of the parameter range. The segment that stops at (0.1, 0.1) reaches the
    // spline only because it is extended.
    Check({
        {"ellipse and line", ellipse, Seg(-3, 0.5, 3, 0.5), E::kExtendNone, {{-s3, 0.5, 0}, {s3, 0.5, 0}}},
        {"ellipse and tangent line", Seg(-3, 1, 3, 1), ellipse, E::kExtendNone, {{0, 1, 0}}},
        {"ellipse and circle", ellipse, Arc(0, 0, 1.5), E::kExtendNone, {{x, y, 0}, {-x, y, 0}, {x, -y, 0}, {-x, -y, 0}}},
        {"spline and line", quarter, Seg(0, 0, 2, 2), E::kExtendNone, {{r, r, 0}}},
        {"spline and line extended", quarter, Seg(0, 0, 0.1, 0.1), E::kExtendArg, {{r, r, 0}}},
        {"spline and circle", quarter, Arc(1, 1, 1), E::kExtendNone, {{1, 0, 0}, {0, 1, 0}}},
        {"spline and ellipse that miss", quarter, std::make_shared<OdGeEllipArc3d>(OdGePoint3d(5, 5, 0),
                                                                                   OdGeVector3d::kXAxis,
                                                                                   OdGeVector3d::kYAxis, 2.0, 1.0),
         E::kExtendNone, {}},
    });
}

// Seen along a direction, curves that pass each other in space appear to
// meet; the points come back on the first curve.
TEST(GeometryIntersect, ProjectedAlongAViewDirection)
{
    using E = OdGeCurve3d::Extend;
    const OdGeVector3d down = OdGeVector3d::kZAxis;
    // The rising segment is at z = 2 where it passes over the flat one, so the same pair gives z =
    // 0 or z = 2 depending on which curve comes first. The leaning circle lies in the plane x + z
    // = 0; from above it is sqrt(0.5) wide to each side along x, and its points at x = +-sqrt(0.5)
    // have the opposite z.
    Check(
        {
            {"skew segments seen from above", Seg3({0, 0, 0}, {1, 0, 0}), Seg3({0.5, -1, 1}, {0.5, 1, 3}),
             E::kExtendNone, {{0.5, 0, 0}}},
            {"the other way round", Seg3({0.5, -1, 1}, {0.5, 1, 3}), Seg3({0, 0, 0}, {1, 0, 0}), E::kExtendNone,
             {{0.5, 0, 2}}},
            {"circles at different heights",
             std::make_shared<OdGeCircArc3d>(OdGePoint3d(0, 0, 5), OdGeVector3d::kZAxis, 1.0), Arc(1, 0, 1),
             E::kExtendNone, {{0.5, std::sqrt(0.75), 5}, {0.5, -std::sqrt(0.75), 5}}},
            {"a leaning circle looks like an ellipse",
             std::make_shared<OdGeCircArc3d>(OdGePoint3d::kOrigin, OdGeVector3d(1, 0, 1), 1.0),
             Seg3({-2, 0, 3}, {2, 0, 3}), E::kExtendNone, {{-std::sqrt(0.5), 0, std::sqrt(0.5)}, {std::sqrt(0.5), 0, -std::sqrt(0.5)}}},
            {"still apart when seen", Seg3({0, 0, 0}, {1, 0, 0}), Seg3({2, -1, 1}, {2, 1, 3}), E::kExtendNone, {}},
            {"seen apart, extended", Seg3({0, 0, 0}, {1, 0, 0}), Seg3({2, -1, 1}, {2, 1, 3}), E::kExtendThis,
             {{2, 0, 0}}},
        },
        &down);
}

// Survey drawings sit millions of units from the origin, where doubles are
// coarser than the default tolerance: crossings must still be found.
TEST(GeometryIntersect, FarFromTheOrigin)
{
    // The fixed seed repeats the same engine sequence on each run. The standard leaves the
    // distribution's method to the library, so the drawn values can differ between platforms.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int missed = 0;
    for (int i = 0; i < 2000; ++i) {
        // Around y = 4.3 million neighbouring doubles are about 9e-10 apart.
        const OdGePoint3d base(512345.678 + u(rng) * 1000, 4345678.9 + u(rng) * 1000, 0);
        const OdGeLineSeg3d a(base + OdGeVector3d(u(rng), u(rng), 0) * 50, base + OdGeVector3d(u(rng), u(rng), 0) * 50);
        const OdGePoint3d m = a.midPoint();
        const OdGeVector3d v = OdGeVector3d(u(rng), u(rng), 0) * 30;
        // Runs from m + v to m - 0.7v, so it passes through m with an end on either side. The
        // crossing is therefore inside both segments, and m is the expected answer without any
        // solving.
        const OdGeLineSeg3d b(m + v, m - v * 0.7);
        const OdGeCircArc3d circle(m, OdGeVector3d::kZAxis, 20.0);
        std::vector<OdGePoint3d> points, onCircle;
        a.intersectWith(b, points);
        // Each half of this line is sqrt(901), about 30, long and the radius is 20, so both ends
        // are outside the circle and exactly two crossings are due.
        OdGeLineSeg3d(m - OdGeVector3d(30, 1, 0), m + OdGeVector3d(30, 1, 0)).intersectWith(circle, onCircle);
        // The limit of 1e-6 is about a thousand times the spacing of doubles here, which leaves
        // room for rounding but not for a wrong point. Counting the misses gives one figure out of
        // 2000 instead of a message for each.
        if (points.size() != 1 || points[0].distanceTo(m) > 1e-6 || onCircle.size() != 2)
            ++missed;
    }
    EXPECT_EQ(missed, 0);
}
