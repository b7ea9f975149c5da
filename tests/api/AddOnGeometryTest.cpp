// Geometry for add-on modules: angles, intersections and points carried
// between coordinate systems.

#include "AddOnTestSupport.h"

#include <cmath>

namespace {

class AddOnGeometry : public AddOnTest::Interface
{
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so a test would go on
    // with a partly set coordinate system.
    void SetUcs(const OdGePoint3d& origin, const OdGeVector3d& x, const OdGeVector3d& y)
    {
        ASSERT_TRUE(database->setUCSORG(origin));
        ASSERT_TRUE(database->setUCSXDIR(x));
        ASSERT_TRUE(database->setUCSYDIR(y));
    }
    // Returned by value and kept on the test's stack, so such a record must not be passed to
    // RelRbW.
    zeb_resbufW Code(short code)
    {
        zeb_resbufW record{};
        record.restype = ZEB_RTSHORT;
        record.resval.rint = code;
        return record;
    }
    zeb_resbufW Vector(double x, double y, double z)
    {
        zeb_resbufW record{};
        record.restype = ZEB_RT3DPOINT;
        record.resval.rpoint[0] = x;
        record.resval.rpoint[1] = y;
        record.resval.rpoint[2] = z;
        return record;
    }
};

TEST_F(AddOnGeometry, AnglesAreMeasuredInThePlaneAndSnapToTheAxesNearThem)
{
    // Height is ignored, so a step straight up has no direction in the plane and gives 0. Angles
    // run from 0 upwards without negative values: (1, -1) gives 1.75 pi, not -pi/4.
    const struct
    {
        double from[3];
        double to[3];
        double expected;
    } cases[] = {
        {{1, 1, 0}, {1, 1, 5}, 0.0},          {{0, 0, 0}, {-1, 1e-12, 0}, M_PI},
        {{0, 0, 0}, {1e-12, -5, 0}, 1.5 * M_PI}, {{0, 0, 0}, {1, -1, 0}, 1.75 * M_PI},
        {{0, 0, 0}, {0, 2, 0}, M_PI / 2},
    };
    // The comparison allows a few units in the last place, far less than 1e-12. The angle towards
    // (-1, 1e-12) therefore passes only if it is snapped to pi and not merely close to it.
    for (const auto& test : cases)
        EXPECT_DOUBLE_EQ(t.Angle(api, test.from, test.to), test.expected);
    const double a[3] = {0, 0, 0}, b[3] = {3, 4, 12};
    // Distance does use the height: 9 + 16 + 144 is 169, whose root is 13. In the plane alone it
    // would be 5.
    EXPECT_DOUBLE_EQ(t.Distance(api, a, b), 13.0);
    double out[3];
    // From (3, 4, 12), a quarter turn and a distance of 2 lead to (3, 6, 12), with the height
    // carried over. The cosine of M_PI / 2 is not exactly zero in floating point, hence the
    // tolerance on x.
    t.Polar(api, b, M_PI / 2, 2, out);
    EXPECT_NEAR(out[0], 3, 1e-12);
    EXPECT_DOUBLE_EQ(out[1], 6);
    EXPECT_DOUBLE_EQ(out[2], 12);
}

TEST_F(AddOnGeometry, SegmentsMeetOnlyWithinThemWhenBounded)
{
    // When bounded is set, the crossing must lie on both segments; otherwise they count as endless
    // lines. In the first two rows y = x meets x + y = 3 at (1.5, 1.5), past the end (1, 1), so
    // only the unbounded row succeeds. Two equal ends make a point, which must lie on the other
    // line.
    const struct
    {
        double p1[3], p2[3], p3[3], p4[3];
        int bounded;
        int code;
        double x, y;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, 1, -5001, 0, 0},  // only the extensions cross
        {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, 0, 5100, 1.5, 1.5},
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1, 5100, 1, 1},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, -5001, 0, 0},  // parallel
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1, 5100, 1, 0},   // a point on the second
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1, -5001, 0, 0},  // a point beside it
        {{5, 0, 0}, {5, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1, -5001, 0, 0},  // on its line, past its end
        {{5, 0, 0}, {5, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0, 5100, 5, 0},
    };
    for (const auto& test : cases) {
        double out[3] = {0, 0, 0};
        EXPECT_EQ(t.Inters(api, test.p1, test.p2, test.p3, test.p4, test.bounded, out), test.code);
        // The x and y of a refused row are fillers; what the call leaves in out on failure is not
        // checked here.
        if (test.code == ZEB_RTNORM) {
            EXPECT_NEAR(out[0], test.x, 1e-12);
            EXPECT_NEAR(out[1], test.y, 1e-12);
        }
    }
}

TEST_F(AddOnGeometry, PointsAndDisplacementsMoveBetweenWorldUserAndDisplaySystems)
{
    // The user x axis runs along world y and the user y axis along negative world x. World (10, 5,
    // 0) is (0, 5, 0) from the origin, which is 5 along user x, giving (5, 0, 0). A displacement
    // skips the origin: world (1, 0, 0) becomes (0, -1, 0).
    SetUcs(OdGePoint3d(10, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
    // Codes 0, 1 and 2 are world, user and display. In the view used here display coordinates
    // equal world ones, so rows with 2 expect the same numbers as rows with 0. The rows with 3 or
    // 4 are refused.
    const struct
    {
        double point[3];
        short from, to;
        int displacement;
        int code;
        double expected[3];
    } cases[] = {
        {{10, 5, 0}, 0, 1, 0, 5100, {5, 0, 0}},   {{1, 0, 0}, 0, 1, 1, 5100, {0, -1, 0}},
        {{5, 0, 0}, 1, 0, 0, 5100, {10, 5, 0}},   {{0, -1, 0}, 1, 0, 1, 5100, {1, 0, 0}},
        {{3, 4, 5}, 0, 0, 0, 5100, {3, 4, 5}},    {{3, 4, 5}, 0, 2, 0, 5100, {3, 4, 5}},
        {{5, 0, 0}, 1, 2, 0, 5100, {10, 5, 0}},   {{10, 5, 0}, 2, 1, 0, 5100, {5, 0, 0}},
        {{3, 4, 5}, 3, 1, 0, -5001, {0, 0, 0}},   {{3, 4, 5}, 0, 3, 0, -5001, {0, 0, 0}},
        {{3, 4, 5}, 2, 3, 0, -5001, {0, 0, 0}},   {{3, 4, 5}, 4, 0, 0, -5001, {0, 0, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.from << " -> " << test.to << " displacement " << test.displacement);
        zeb_resbufW from = Code(test.from), to = Code(test.to);
        // The coordinates are compared in refused rows too, where zeros are expected, so a failing
        // call has to overwrite these nines with zeros.
        double out[3] = {9, 9, 9};
        EXPECT_EQ(t.TransW(api, test.point, &from, &to, test.displacement, out), test.code);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], test.expected[i], 1e-12);
    }
}

TEST_F(AddOnGeometry, ExtrusionVectorsGiveTheirArbitraryAxisSystems)
{
    const double point[3] = {1, 2, 3};
    // The lengths 2 and 5 are deliberate: an extrusion vector counts by its direction and need not
    // be a unit vector.
    zeb_resbufW down = Vector(0, 0, -2), up = Vector(0, 0, 5), world = Code(0), odd = Code(7), zero = Vector(0, 0, 0);
    double out[3];
    // The same system on both sides returns the point exactly, so this comparison needs no
    // tolerance.
    EXPECT_EQ(t.TransW(api, point, &up, &up, 0, out), ZEB_RTNORM);
    EXPECT_EQ(out[0], 1);
    // For the normal (0, 0, -1) the arbitrary axis rule gives the x axis (-1, 0, 0) and the y axis
    // (0, 1, 0), so (1, 2, 3) becomes (-1, 2, -3). The mapping is its own inverse, which is why
    // the opposite direction below expects x = -1 as well.
    EXPECT_EQ(t.TransW(api, point, &down, &world, 0, out), ZEB_RTNORM);
    EXPECT_NEAR(out[0], -1, 1e-12);
    EXPECT_NEAR(out[1], 2, 1e-12);
    EXPECT_NEAR(out[2], -3, 1e-12);
    // A code that names no system stands for the world beside an entity's system.
    EXPECT_EQ(t.TransW(api, point, &odd, &down, 0, out), ZEB_RTNORM);
    EXPECT_NEAR(out[0], -1, 1e-12);
    // A zero vector has no direction from which axes could be derived.
    EXPECT_EQ(t.TransW(api, point, &zero, &world, 0, out), ZEB_RTERROR);
    zeb_resbufW text{};
    text.restype = ZEB_RTSTR;
    EXPECT_EQ(t.TransW(api, point, &text, &world, 0, out), ZEB_RTERROR);
    // Even world to world, which needs no calculation, is refused without a drawing. The document
    // is bound again afterwards to leave the wrapper as the test found it.
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.TransW(api, point, &world, &world, 0, out), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

TEST_F(AddOnGeometry, TemporaryVectorsTakeOnlyPointsAndColoursAndNeedADrawing)
{
    const double a[3] = {0, 0, 0}, b[3] = {5, 5, 0};
    // The records are chained by hand on the stack: a colour, then the two ends of one line. They
    // belong to the test and are not released through the table.
    zeb_resbufW colour = Code(1), first = Vector(0, 0, 0), second = Vector(1, 1, 0), text{};
    colour.rbnext = &first;
    first.rbnext = &second;
    EXPECT_EQ(t.GrVecsW(api, &colour, nullptr), ZEB_RTNORM);
    text.restype = ZEB_RTSTR;
    // The string follows a complete pair, so the list is refused although its beginning is valid.
    second.rbnext = &text;
    EXPECT_EQ(t.GrVecsW(api, &colour, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.GrDraw(api, a, b, 3, 0), ZEB_RTNORM);
    EXPECT_EQ(t.Redraw(api, nullptr, 0), ZEB_RTNORM);
    EXPECT_EQ(t.GrClear(api), ZEB_RTNORM);
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.GrDraw(api, a, b, 3, 0), ZEB_RTERROR);
    EXPECT_EQ(t.Redraw(api, nullptr, 0), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

TEST_F(AddOnGeometry, ATextsBoxGrowsWithItsHeightAndIgnoresWhereTheTextStands)
{
    const zeb_wchar abc[] = {'A', 'B', 'C', 0};
    double low[3], high[3];
    double heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const double height = i == 0 ? 2.0 : 4.0;
        // The arguments are pairs of a group code and its value, ended by 0: the text under 1 and
        // its height under 40, with no position at all.
        zeb_resbufW* list = t.BuildListW(api, 1, abc, 40, height, 0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(t.TextBoxW(api, list, low, high), ZEB_RTNORM);
        t.RelRbW(api, list);
        // The exact corner depends on the font, so the tolerance is one text height: the box has
        // to start near the origin, no more.
        EXPECT_NEAR(low[0], 0.0, height);
        EXPECT_NEAR(low[1], 0.0, height);
        heights[i] = high[1] - low[1];
        EXPECT_GT(high[0], low[0]);
    }
    // Pure scaling from height 2 to 4 would double the box. Asking for 1.5 times leaves slack for
    // how the glyphs are measured.
    EXPECT_GT(heights[1], 1.5 * heights[0]);
    // A list tied to an entity somewhere else measures as the same text.
    const double at[3] = {50, 60, 0};
    // Besides the position, group 50 gives a rotation of 1.0. Neither may alter the box, which is
    // measured in the text's own system.
    zeb_resbufW* tied = t.BuildListW(api, ZEB_RTDXF0, u"TEXT", 10, at, 1, abc, 40, 2.0, 50, 1.0, 0);
    ASSERT_NE(tied, nullptr);
    // Name, owner and handle records in front, as an entity's list has them.
    for (int code : {330, 5, -1}) {
        // Each record is put in front, so the list finally starts with -1, 5, 330. Moving tied to
        // the new head keeps the whole chain reachable for the release at the end.
        zeb_resbufW* record = t.NewRbW(api, code);
        ASSERT_NE(record, nullptr) << code;
        record->rbnext = tied;
        tied = record;
    }
    double tiedLow[3], tiedHigh[3];
    zeb_resbufW* plain = t.BuildListW(api, 1, abc, 40, 2.0, 0);
    EXPECT_EQ(t.TextBoxW(api, tied, tiedLow, tiedHigh), ZEB_RTNORM);
    EXPECT_EQ(t.TextBoxW(api, plain, low, high), ZEB_RTNORM);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tiedLow[i], low[i], 1e-9);
        EXPECT_NEAR(tiedHigh[i], high[i], 1e-9);
    }
    t.RelRbW(api, tied);
    t.RelRbW(api, plain);
}

} // namespace
