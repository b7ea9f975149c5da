/*
 * Checks the geometry of lines, arcs, ellipse arcs and splines against values from other sources:
 * closed formulas, hand-placed points, dense samples, finite differences, or the inverse of the
 * same call. Small helpers in the unnamed namespace build the curves afresh for each call, so the
 * tests share no changing state and can run in any order. The round-trip and closest-point tests
 * run the same assertions over one mixed set of bounded curves through the base class, while the
 * other tests build cases for one question each. Comparisons are within a tolerance, looser where
 * the expected value is itself an approximation.
 */
#include "GeometryTestSupport.h"

#include "drawing/OdGeCurves.h"

#include <functional>
#include <memory>

namespace {

// Takes degrees, as the case tables do, and converts them to the radians the arc is built with.
// The start may be larger than the end: 350 to 10 stands for the 20 degree sweep through zero.
OdGeCircArc3d UnitArc(double startDeg, double endDeg)
{
    return OdGeCircArc3d(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, Deg(startDeg),
                         Deg(endDeg));
}

// A quarter of the unit circle as a rational quadratic spline.
OdGeNurbCurve3d QuarterCircleSpline()
{
    // The middle weight is the cosine of half the 90 degree sweep, which is what makes the
    // quadratic an exact circle. At 0.5 each coordinate is (0.25 + 0.3536) / (0.25 + 0.3536 +
    // 0.25) = 0.7071, so the point is at distance 1. With all weights 1 it would be 0.75 and lie
    // outside the circle.
    return OdGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1});
}

// A clamped cubic over three spans, not planar.
OdGeNurbCurve3d WavySpline()
{
    // Six control points of degree 3 need 6 + 3 + 1 = 10 knots. The parameter runs from 0 to 3,
    // with inner knots at 1 and 2; tests that sample this spline rely on that range.
    return OdGeNurbCurve3d(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
                           {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 0}, {5, 0, -1}, {6, 1, 0}});
}

// A curve with the label that failure messages print, so a failed check inside a loop tells which
// curve it was.
struct NamedCurve
{
    const char* name;
    // Shared ownership keeps the struct copyable, which filling a vector from a braced list
    // requires; a unique_ptr member would not compile there.
    std::shared_ptr<OdGeCurve3d> curve;
};

// None of these curves closes on itself, so a point has a single parameter and paramOf() can be
// compared with the one it came from. A closed curve added here would have two right answers at
// its seam.
std::vector<NamedCurve> BoundedCurves()
{
    return {
        {"segment", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 2, 3), OdGePoint3d(4, -2, 3))},
        {"arc", std::make_shared<OdGeCircArc3d>(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 1, 1), OdGeVector3d(1, 0, 0),
                                                2.0, Deg(20), Deg(250))},
        {"ellipse arc", std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 1), OdGeVector3d(1, 1, 0),
                                                         OdGeVector3d(-1, 1, 0), 5.0, 1.5, Deg(-30), Deg(200))},
        {"rational spline", std::make_shared<OdGeNurbCurve3d>(QuarterCircleSpline())},
        {"cubic spline", std::make_shared<OdGeNurbCurve3d>(WavySpline())},
    };
}

} // namespace

// The box of an arc holds its ends and every axis crossing it sweeps over.
TEST(GeometryCurves, ArcExtentsIncludeAxisCrossings)
{
    // Angles are in degrees. The expected corners come from the ends unless the sweep passes 0,
    // 90, 180 or 270 degrees, where a coordinate reaches 1 or -1. From 100 to 80 the arc sweeps
    // 340 degrees and misses only 90, so the largest y is sin(100) = 0.985 and the other three
    // sides are at full radius.
    struct Case
    {
        double start, end;
        OdGePoint3d min, max;
    };
    const double c10 = std::cos(Deg(10)), s10 = std::sin(Deg(10)), r = std::sqrt(0.5);
    const Case cases[] = {
        {350, 10, {c10, -s10, 0}, {1, s10, 0}},
        {-10, 10, {c10, -s10, 0}, {1, s10, 0}},
        {0, 90, {0, 0, 0}, {1, 1, 0}},
        {45, 135, {-r, r, 0}, {r, 1, 0}},
        {100, 80, {-1, -1, 0}, {1, std::sin(Deg(100)), 0}},
        {170, 190, {-1, -s10, 0}, {-c10, s10, 0}},
        {0, 360, {-1, -1, 0}, {1, 1, 0}},
        {30, 60, {std::cos(Deg(60)), 0.5, 0}, {std::cos(Deg(30)), std::sin(Deg(60)), 0}},
    };
    for (const Case& k : cases) {
        const OdGeExtents3d ext = UnitArc(k.start, k.end).extents();
        SCOPED_TRACE(::testing::Message() << k.start << " to " << k.end);
        EXPECT_TRUE(Near(ext.minPoint(), k.min, 1e-12));
        EXPECT_TRUE(Near(ext.maxPoint(), k.max, 1e-12));
    }
    // A circle standing in the XZ plane.
    const OdGeExtents3d upright = OdGeCircArc3d(OdGePoint3d(1, 1, 1), OdGeVector3d::kYAxis, 2.0).extents();
    // The normal is y, so the box has no thickness there: both corners keep y = 1, while x and z
    // reach 2 to either side of the centre.
    EXPECT_TRUE(Near(upright.minPoint(), OdGePoint3d(-1, 1, -1), 1e-12));
    EXPECT_TRUE(Near(upright.maxPoint(), OdGePoint3d(3, 1, 3), 1e-12));
}

TEST(GeometryCurves, EllipseAndSplineExtentsAreTight)
{
    // An ellipse turned by 30 degrees: half-widths from the turned axes.
    const double a = 3, b = 1, t = Deg(30);
    const OdGeEllipArc3d ellipse(OdGePoint3d::kOrigin, OdGeVector3d(std::cos(t), std::sin(t), 0),
                                 OdGeVector3d(-std::sin(t), std::cos(t), 0), a, b);
    const OdGeExtents3d ext = ellipse.extents();
    // Each half-width is the root of the summed squares of both half-axes' shares along that axis.
    // For 3 and 1 at 30 degrees, hx = sqrt(6.75 + 0.25) = 2.646 and hy = sqrt(2.25 + 0.75) =
    // 1.732. The box of the unturned ellipse would give 3 and 1.
    const double hx = std::sqrt(a * a * std::cos(t) * std::cos(t) + b * b * std::sin(t) * std::sin(t));
    const double hy = std::sqrt(a * a * std::sin(t) * std::sin(t) + b * b * std::cos(t) * std::cos(t));
    EXPECT_TRUE(Near(ext.minPoint(), OdGePoint3d(-hx, -hy, 0), 1e-12));
    EXPECT_TRUE(Near(ext.maxPoint(), OdGePoint3d(hx, hy, 0), 1e-12));

    // The spline's box holds every point of it and is touched by some.
    const OdGeNurbCurve3d spline = WavySpline();
    const OdGeExtents3d box = spline.extents();
    OdGeExtents3d dense;
    // The samples are 0.0001 apart in parameter and include both ends. A sample can miss an
    // extreme point slightly, so the corners are compared to 1e-6 rather than 1e-12.
    for (int i = 0; i <= 30000; ++i)
        dense.addPoint(spline.evalPoint(3.0 * i / 30000));
    EXPECT_TRUE(Near(box.minPoint(), dense.minPoint(), 1e-6));
    EXPECT_TRUE(Near(box.maxPoint(), dense.maxPoint(), 1e-6));
    // The corner comparisons would also pass for a box slightly too small; this one asks that the
    // samples lie inside.
    EXPECT_TRUE(box.contains(dense));
}

TEST(GeometryCurves, ParamPointAndDistanceRoundTrips)
{
    for (const NamedCurve& c : BoundedCurves()) {
        SCOPED_TRACE(c.name);
        const OdGeCurve3d& curve = *c.curve;
        const double a = curve.startParam(), b = curve.endParam(), total = curve.length();
        // The fractions include 0 and 1, so the inverse functions are tried exactly at the ends as
        // well as between them.
        for (const double f : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
            const double t = a + (b - a) * f;
            const OdGePoint3d p = curve.evalPoint(t);
            EXPECT_NEAR(curve.paramOf(p), t, 1e-8) << "fraction " << f;
            EXPECT_TRUE(curve.isOn(p));
            const double d = curve.distAtParam(t);
            EXPECT_NEAR(curve.paramAtDist(d), t, 1e-8) << "fraction " << f;
            // The opposite order of the round trip: distance to parameter and back. Here the
            // fraction is of the length, not of the parameter range, and the two differ where the
            // curve is not run through at even speed.
            EXPECT_NEAR(curve.distAtParam(curve.paramAtDist(total * f)), total * f, 1e-8);
        }
        // Distances beyond the ends clamp.
        EXPECT_NEAR(curve.paramAtDist(total * 2), b, 1e-12);
        EXPECT_NEAR(curve.paramAtDist(-1.0), a, 1e-12);
        // The length is additive over a split.
        const double m = (a + b) / 2;
        // For the cubic spline the middle is 1.5, inside a span, so both partial lengths start or
        // stop between knots.
        EXPECT_NEAR(curve.length(a, m) + curve.length(m, b), total, 1e-9);
    }
}

TEST(GeometryCurves, ClosestPointMovesBackOntoTheCurve)
{
    for (const NamedCurve& c : BoundedCurves()) {
        SCOPED_TRACE(c.name);
        const OdGeCurve3d& curve = *c.curve;
        OdGePlane plane;
        const bool planar = curve.isPlanar(plane);
        for (const double f : {0.05, 0.3, 0.62, 0.95}) {
            const double t = curve.startParam() + (curve.endParam() - curve.startParam()) * f;
            const OdGePoint3d p = curve.evalPoint(t);
            // Step off the curve at right angles to it; a small step keeps
            // this point as the nearest one.
            OdGeVector3d across = curve.firstDeriv(t).crossProduct(planar ? plane.normal() : OdGeVector3d(0.3, 0.2, 1));
            // The vector (4, 3, 0) is at right angles to the segment in BoundedCurves(), whose
            // direction is (3, -4, 0): 12 - 12 = 0. It must be changed together with that
            // segment's end points, or the nearest point is no longer the one stepped from.
            if (curve.type() == OdGeCurve3d::kLineSeg)
                across = OdGeVector3d(4, 3, 0);
            // The direction is scaled to unit length first, so the step is 0.01 whatever the size
            // of the derivative.
            const OdGePoint3d off = p + across.normal() * 0.01;
            double param = 0;
            EXPECT_TRUE(Near(curve.closestPointTo(off, &param), p, 1e-8)) << "fraction " << f;
            EXPECT_NEAR(param, t, 1e-7);
        }
    }
}

TEST(GeometryCurves, ClosestPointBeyondTheEndsAndExtended)
{
    // The arc ends at (1, 0) and (0, 1). From (-3, 0.1) the second is nearer, about 3.13 against
    // 4.00.
    const OdGeCircArc3d arc = UnitArc(0, 90);
    // Beyond the arc the nearer end wins; extended, the circle answers.
    EXPECT_TRUE(Near(arc.closestPointTo(OdGePoint3d(2, -0.5, 0)), OdGePoint3d(1, 0, 0)));
    EXPECT_TRUE(Near(arc.closestPointTo(OdGePoint3d(-3, 0.1, 0)), OdGePoint3d(0, 1, 0)));
    EXPECT_TRUE(Near(arc.closestPointTo(OdGePoint3d(-3, 0, 0), nullptr, true), OdGePoint3d(-1, 0, 0)));

    const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
    double t = 0;
    EXPECT_TRUE(Near(seg.closestPointTo(OdGePoint3d(5, 1, 0), &t), OdGePoint3d(2, 0, 0)));
    // The segment's parameter is the distance from its start: 2 at the clamped end, and 5 once the
    // segment may be extended to the foot of the pick.
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_TRUE(Near(seg.closestPointTo(OdGePoint3d(5, 1, 0), &t, true), OdGePoint3d(5, 0, 0)));
    EXPECT_DOUBLE_EQ(t, 5.0);

    const OdGeEllipArc3d half(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1, 0, M_PI);
    // The curve is the upper half of the ellipse, so (0, -1) can be reached only by extending it.
    // In the bounded query that follows, the pick's x of 0.5 makes the end at x = 2 nearer than
    // the one at x = -2.
    EXPECT_TRUE(Near(half.closestPointTo(OdGePoint3d(0, -5, 0), nullptr, true), OdGePoint3d(0, -1, 0), 1e-9));
    EXPECT_TRUE(Near(half.closestPointTo(OdGePoint3d(0.5, -5, 0)), OdGePoint3d(2, 0, 0), 1e-9));

    // Seen along z, a tilted segment's nearest point lies under the pick.
    const OdGeLineSeg3d tilted(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 8));
    // Only x and y count in this view, so x = 1 picks the point a quarter of the way along, at
    // height 2. Measured in space, the pick's height of 100 would pull the answer to the end (4,
    // 0, 8).
    EXPECT_TRUE(Near(tilted.closestPointTo(OdGePoint3d(1, 3, 100), OdGeVector3d::kZAxis), OdGePoint3d(1, 0, 2)));
    const OdGeCircArc3d leaning(OdGePoint3d::kOrigin, OdGeVector3d(1, 0, 1), 1.0);
    const OdGePoint3d seen = leaning.closestPointTo(OdGePoint3d(0, 3, 50), OdGeVector3d::kZAxis);
    // Seen along z the leaning circle is an ellipse reaching 1 in y and 0.707 in x, and the pick
    // lies straight out along its long axis.
    EXPECT_TRUE(Near(seen, OdGePoint3d(0, 1, 0), 1e-8));
}

TEST(GeometryCurves, LengthsAreaAndClosure)
{
    const OdGeEllipArc3d ellipse(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1);
    EXPECT_NEAR(ellipse.length(), 9.688448220547675, 1e-10);
    EXPECT_TRUE(ellipse.isClosed());
    EXPECT_TRUE(ellipse.isPeriodic());

    struct Case
    {
        const char* name;
        std::shared_ptr<OdGeCurve3d> curve;
        // An open curve is closed by the chord between its ends. For a quarter of the unit circle
        // that leaves the sector less the triangle, pi / 4 - 0.5 = 0.285; a segment encloses
        // nothing but still has an area of 0.
        double area;
    };
    const Case cases[] = {
        {"circle", std::make_shared<OdGeCircArc3d>(OdGePoint3d(4, 4, 4), OdGeVector3d(1, 2, 3), 2.0), M_PI * 4},
        {"half circle", std::make_shared<OdGeCircArc3d>(UnitArc(0, 180)), M_PI / 2},
        {"quarter arc with chord", std::make_shared<OdGeCircArc3d>(UnitArc(90, 180)), M_PI / 4 - 0.5},
        {"ellipse", std::make_shared<OdGeEllipArc3d>(ellipse), 2 * M_PI},
        {"half ellipse",
         std::make_shared<OdGeEllipArc3d>(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1,
                                          M_PI, 2 * M_PI),
         M_PI},
        {"square as a spline of degree 1",
         std::make_shared<OdGeNurbCurve3d>(1, std::vector<double>{0, 0, 1, 2, 3, 4, 4},
                                           std::vector<OdGePoint3d>{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}),
         4.0},
        {"rational quarter circle with chord", std::make_shared<OdGeNurbCurve3d>(QuarterCircleSpline()), M_PI / 4 - 0.5},
        {"segment", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)), 0.0},
    };
    for (const Case& k : cases) {
        // Starting from -1, a call that returns true without writing its result fails even for the
        // segment, where 0 is expected.
        double area = -1;
        EXPECT_TRUE(k.curve->area(area)) << k.name;
        EXPECT_NEAR(area, k.area, 1e-9) << k.name;
    }
    double area = 0;
    // A curve that does not lie in a plane has no area to give, and neither has a line without
    // ends; both must report this by returning false.
    EXPECT_FALSE(WavySpline().area(area));
    EXPECT_FALSE(OdGeLine3d().area(area));
}

TEST(GeometryCurves, SplineEvaluationAndDerivatives)
{
    // Every point of the rational quarter lies on the unit circle.
    const OdGeNurbCurve3d quarter = QuarterCircleSpline();
    // Stops the test here if the spline is malformed, since the evaluations below would then mean
    // nothing.
    ASSERT_TRUE(quarter.isValid());
    for (int i = 0; i <= 20; ++i)
        EXPECT_NEAR(quarter.evalPoint(i / 20.0).asVector().length(), 1.0, 1e-14);

    // A single-span cubic equals its Bezier form.
    const OdGePoint3d p0(0, 0, 0), p1(1, 3, 0), p2(3, 3, 1), p3(4, 0, 2);
    const OdGeNurbCurve3d bezier(3, {0, 0, 0, 0, 1, 1, 1, 1}, {p0, p1, p2, p3});
    for (const double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        const double u = 1 - t;
        const OdGeVector3d expected =
            p0.asVector() * (u * u * u) + p1.asVector() * (3 * u * u * t) + p2.asVector() * (3 * u * t * t) + p3.asVector() * (t * t * t);
        const OdGeVector3d d1 = (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
        // The second derivative blends the second differences of the control points, 6u for the
        // first three and 6t for the last three.
        const OdGeVector3d d2 = (p2.asVector() - p1.asVector() * 2.0 + p0.asVector()) * (6 * u)
                                + (p3.asVector() - p2.asVector() * 2.0 + p1.asVector()) * (6 * t);
        EXPECT_TRUE(Near(bezier.evalPoint(t).asVector(), expected, 1e-12)) << t;
        EXPECT_TRUE(Near(bezier.firstDeriv(t), d1, 1e-12)) << t;
        EXPECT_TRUE(Near(bezier.secondDeriv(t), d2, 1e-12)) << t;
    }

    // Derivatives of rational and multi-span splines agree with differences
    // of points.
    for (const OdGeNurbCurve3d& spline : {quarter, WavySpline()}) {
        const double a = spline.startParam(), b = spline.endParam();
        for (const double f : {0.13, 0.5, 0.71}) {
            // The fractions keep t - h and t + h inside the parameter range and within one span;
            // in the cubic spline they fall at 0.39, 1.5 and 2.13, clear of the knots at 1 and 2.
            const double t = a + (b - a) * f, h = 1e-5;
            const OdGeVector3d diff1 = (spline.evalPoint(t + h) - spline.evalPoint(t - h)) / (2 * h);
            const OdGeVector3d diff2 = (spline.evalPoint(t + h).asVector() - spline.evalPoint(t).asVector() * 2.0
                                        + spline.evalPoint(t - h).asVector())
                                       / (h * h);
            EXPECT_TRUE(Near(spline.firstDeriv(t), diff1, 1e-6)) << f;
            // Dividing by h * h = 1e-10 magnifies rounding in the points far more than dividing by
            // 2h does, hence the wider tolerance than for the first derivative.
            EXPECT_TRUE(Near(spline.secondDeriv(t), diff2, 1e-3)) << f;
        }
    }

    // Two control points are too few for degree 3, and three knots do not match them either. The
    // next spline has the right count, 2 + 1 + 1 = 4, but its knots step back from 1 to 0.
    EXPECT_FALSE(OdGeNurbCurve3d(3, {0, 0, 1}, {{0, 0, 0}, {1, 0, 0}}).isValid());
    EXPECT_FALSE(OdGeNurbCurve3d(1, {0, 1, 0, 1}, {{0, 0, 0}, {1, 0, 0}}).isValid());
}

TEST(GeometryCurves, TransformKeepsPointsInStep)
{
    const OdGeMatrix3d stretch = OdGeMatrix3d().setToScaling(OdGeVector3d(3, 1, 1));
    // The rightmost matrix acts first: a turn about z, then the uneven stretch, then a tilt. After
    // the first turn the stretch no longer runs along the ellipse's axes, so their images are not
    // at right angles and new axes have to be found.
    const OdGeMatrix3d skew =
        OdGeMatrix3d::rotation(0.4, OdGeVector3d(1, 1, 0)) * stretch * OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis);
    const OdGeMatrix3d mirror = OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(1, 0, 0), OdGeVector3d(1, 0.5, 0)));
    const OdGeMatrix3d turn = OdGeMatrix3d::rotation(1.1, OdGeVector3d(2, -1, 3), OdGePoint3d(4, 0, 1)) *
                              OdGeMatrix3d::scaling(0.5);

    struct Case
    {
        const char* name;
        std::shared_ptr<OdGeCurve3d> curve;
        OdGeMatrix3d m;
    };
    // The second case takes half-axes 2 and 1 to 2 and 5, so the shorter one becomes the longer.
    // The plain arcs are given only the mirror and the even scaling with a turn, which leave a
    // circle a circle.
    const Case cases[] = {
        {"ellipse arc stretched", std::make_shared<OdGeEllipArc3d>(OdGeEllipArc3d(UnitArc(20, 200))), skew},
        {"ellipse stretched the other way",
         std::make_shared<OdGeEllipArc3d>(OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1,
                                          0.5, 2.5),
         OdGeMatrix3d().setToScaling(OdGeVector3d(1, 5, 1))},
        {"ellipse mirrored", std::make_shared<OdGeEllipArc3d>(OdGeEllipArc3d(UnitArc(20, 200))), mirror},
        {"arc mirrored", std::make_shared<OdGeCircArc3d>(UnitArc(20, 200)), mirror},
        {"arc turned and scaled", std::make_shared<OdGeCircArc3d>(UnitArc(-40, 100)), turn},
        {"spline turned", std::make_shared<OdGeNurbCurve3d>(WavySpline()), turn},
        {"segment skewed", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 2, 3), OdGePoint3d(-1, 0, 2)), skew},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The copy is transformed and the original kept, because the expected points are computed
        // from it.
        std::unique_ptr<OdGeCurve3d> moved = k.curve->copy();
        moved->transformBy(k.m);
        // Start must map to start and end to end, so a mirrored arc may not come back running the
        // other way.
        EXPECT_TRUE(Near(moved->startPoint(), k.m * k.curve->startPoint(), 1e-9));
        EXPECT_TRUE(Near(moved->endPoint(), k.m * k.curve->endPoint(), 1e-9));
        for (const double f : {0.2, 0.5, 0.8}) {
            const double t = k.curve->startParam() + (k.curve->endParam() - k.curve->startParam()) * f;
            // Only lying on the moved curve is asked, not lying at the same parameter, since an
            // ellipse given new axes may number its points differently.
            EXPECT_TRUE(moved->isOn(k.m * k.curve->evalPoint(t), OdGeTol(1e-8))) << f;
        }
    }
    // A circle cannot become an ellipse.
    OdGeCircArc3d circle;
    EXPECT_ANY_THROW(circle.transformBy(stretch));
}

TEST(GeometryCurves, ArcThroughThreePoints)
{
    OdGeCircArc3d arc;
    ASSERT_TRUE(arc.set(OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0), OdGePoint3d(-2, 0, 0)));
    EXPECT_TRUE(Near(arc.center(), OdGePoint3d::kOrigin));
    EXPECT_NEAR(arc.radius(), 2.0, 1e-12);
    // The middle point decides which of the two half circles joins the ends, here the upper one.
    EXPECT_NEAR(arc.sweep(), M_PI, 1e-12);
    EXPECT_TRUE(Near(arc.startPoint(), OdGePoint3d(2, 0, 0)));
    EXPECT_TRUE(Near(arc.endPoint(), OdGePoint3d(-2, 0, 0)));
    // Clockwise order gives the opposite normal, still from first to last.
    ASSERT_TRUE(arc.set(OdGePoint3d(2, 0, 0), OdGePoint3d(0, -2, 0), OdGePoint3d(-2, 0, 0)));
    // With the middle point below, the arc must pass through it and leave out the upper half,
    // although centre, radius and ends are the same as before.
    EXPECT_TRUE(arc.isOn(OdGePoint3d(0, -2, 0)));
    EXPECT_FALSE(arc.isOn(OdGePoint3d(0, 2, 0)));
    // Three points on one line define no circle, so set() reports failure.
    EXPECT_FALSE(arc.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2)));
}
