/*
 * Exercises 3D and 2D transformation matrices, planes and bounding boxes. Inverses are tried on
 * random affine matrices, where the product with the original must be the identity, while single
 * transformations, coordinate systems and plane queries are compared with values worked out by
 * hand. The tests share no state and can run in any order. The tolerances differ on purpose: they
 * loosen where translations or coordinates run into the thousands.
 */
#include "GeometryTestSupport.h"

#include "drawing/OdGeExtents3d.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix2d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"

#include <random>

namespace {

// Builds a matrix that can be inverted by construction. The rightmost factor acts first: scale,
// shear, rotate, then move. No scale factor is smaller than 0.05 in size and the shear has
// determinant 1, so the determinant stays at or above about 1.25e-4 in size.
OdGeMatrix3d RandomAffine(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0), size(0.05, 20.0), angle(-M_PI, M_PI);
    const OdGeVector3d axis(unit(rng), unit(rng), unit(rng) + 0.01);
    // The sign turns the x factor negative in about half the draws, so matrices that mirror are
    // covered as well.
    const OdGeVector3d scales(size(rng) * (unit(rng) < 0 ? -1 : 1), size(rng), size(rng));
    OdGeMatrix3d rotate, scale, move, shear;
    rotate.setToRotation(angle(rng), axis, OdGePoint3d(unit(rng), unit(rng), unit(rng)));
    scale.setToScaling(scales, OdGePoint3d(unit(rng) * 100, unit(rng) * 100, 0));
    move.setToTranslation(OdGeVector3d(unit(rng) * 1e4, unit(rng) * 1e4, unit(rng) * 1e4));
    // Only two entries are set, which relies on a default-constructed matrix being the identity.
    // With just these two off the diagonal the determinant stays 1 whatever values are drawn.
    shear.entry[0][1] = unit(rng);
    shear.entry[2][0] = unit(rng);
    return move * rotate * shear * scale;
}

} // namespace

TEST(GeometryMatrix, InverseOfRandomAffineMatricesGivesIdentity)
{
    std::mt19937 rng(20240305);
    for (int i = 0; i < 200; ++i) {
        const OdGeMatrix3d m = RandomAffine(rng);
        const OdGeMatrix3d inv = m.inverse();
        // Both orders are tried because rounding enters the two products differently, above all in
        // the translation column, where offsets reach 1e4.
        EXPECT_TRUE((inv * m).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-9))) << "case " << i;
        EXPECT_TRUE((m * inv).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-9))) << "case " << i;
        const OdGePoint3d p(3.5, -7.25, 1e3);
        // Looser than the matrix comparison, as the point and the translation both have
        // coordinates in the thousands.
        EXPECT_TRUE(Near(inv * (m * p), p, 1e-8)) << "case " << i;
    }
}

TEST(GeometryMatrix, SingularMatrixIsRefused)
{
    OdGeMatrix3d flat;
    // A zero z factor flattens space onto a plane, so no inverse exists. The form with a result
    // argument reports this by returning false, the form without one by throwing.
    flat.setToScaling(OdGeVector3d(2.0, 3.0, 0.0));
    OdGeMatrix3d result;
    EXPECT_FALSE(flat.inverse(result, 1e-12));
    EXPECT_TRUE(flat.isSingular());
    EXPECT_ANY_THROW(flat.inverse());
    // A tiny but regular scale still inverts.
    OdGeMatrix3d tiny;
    // The determinant here is 1e-24, far under the 1e-12 passed below. The inverse must still
    // succeed, so a test of the bare determinant against the tolerance would be wrong; it has to
    // be weighed against the size of the entries.
    tiny.setToScaling(1e-8);
    ASSERT_TRUE(tiny.inverse(result, 1e-12));
    EXPECT_NEAR(result.entry[1][1], 1e8, 1e-3);
}

TEST(GeometryMatrix, BasicTransformationsMovePointsAsExpected)
{
    struct Case
    {
        const char* name;
        OdGeMatrix3d m;
        OdGePoint3d in, out;
    };
    const OdGePoint3d c(1, 2, 3);
    // Each output can be followed by hand. For the quarter turn, (2, 2, 5) - c is (1, 0, 2), which
    // turns to (0, 1, 2), and adding c gives (1, 3, 5). The half turn about the line y = 1, z = 0
    // takes y = 3 to -1 and z = 1 to -1. The slanted projection goes back two steps of (1, 0, 1)
    // from (0, 0, 2) and lands on (-2, 0, 0).
    const Case cases[] = {
        {"rotate a quarter about z through c", OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis, c),
         OdGePoint3d(2, 2, 5), OdGePoint3d(1, 3, 5)},
        {"rotate about a negative axis turns the other way",
         OdGeMatrix3d::rotation(M_PI / 2, -OdGeVector3d::kZAxis), OdGePoint3d(1, 0, 0), OdGePoint3d(0, -1, 0)},
        {"scale about c", OdGeMatrix3d::scaling(2.0, c), OdGePoint3d(2, 2, 3), OdGePoint3d(3, 2, 3)},
        {"mirror in the plane x = 1", OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(1, 0, 0), OdGeVector3d::kXAxis)),
         OdGePoint3d(3, 4, 5), OdGePoint3d(-1, 4, 5)},
        {"mirror in a line is a half turn",
         OdGeMatrix3d().setToMirroring(OdGeLine3d(OdGePoint3d(0, 1, 0), OdGeVector3d::kXAxis)),
         OdGePoint3d(5, 3, 1), OdGePoint3d(5, -1, -1)},
        {"mirror in a point", OdGeMatrix3d().setToMirroring(c), OdGePoint3d(0, 0, 0), OdGePoint3d(2, 4, 6)},
        {"project along a slant onto z = 0",
         OdGeMatrix3d().setToProjection(OdGePlane::kXYPlane, OdGeVector3d(1, 0, 1)), OdGePoint3d(0, 0, 2),
         OdGePoint3d(-2, 0, 0)},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(Near(k.m * k.in, k.out)) << k.name;
        // The rows are const, so a copy goes through transformBy, which must agree with the
        // product operator.
        OdGePoint3d p = k.in;
        EXPECT_TRUE(Near(p.transformBy(k.m), k.out)) << k.name;
    }
    // Vectors ignore the translation.
    EXPECT_TRUE(Near(OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5)) * OdGeVector3d(1, 0, 0), OdGeVector3d(1, 0, 0)));
}

TEST(GeometryMatrix, ScaleAndOrthogonalityQueries)
{
    const OdGeMatrix3d turnAndGrow = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3)) * OdGeMatrix3d::scaling(2.5);
    EXPECT_TRUE(turnAndGrow.isUniScaledOrtho());
    EXPECT_NEAR(turnAndGrow.scale(), 2.5, 1e-12);
    // The determinant is the cube of a uniform scale, as the rotation adds a factor of 1.
    EXPECT_NEAR(turnAndGrow.det(), 2.5 * 2.5 * 2.5, 1e-9);

    // The normal (1, 1, 0) is not of unit length, so the mirror has to normalize it; otherwise the
    // determinant would not be -1 and mirroring twice would not restore the input.
    const OdGeMatrix3d mirror = OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 1, 0)));
    EXPECT_TRUE(mirror.isUniScaledOrtho());
    EXPECT_NEAR(mirror.det(), -1.0, 1e-12);
    EXPECT_TRUE((mirror * mirror).isEqualTo(OdGeMatrix3d::kIdentity));

    // The axes stay perpendicular but differ in length, so only the weaker query holds. Of the
    // factors 1, 3 and 1, scale() reports the largest.
    const OdGeMatrix3d stretch = OdGeMatrix3d().setToScaling(OdGeVector3d(1, 3, 1));
    EXPECT_FALSE(stretch.isUniScaledOrtho());
    EXPECT_TRUE(stretch.isScaledOrtho());
    EXPECT_NEAR(stretch.scale(), 3.0, 1e-12);

    OdGeMatrix3d shear;
    // The second axis becomes (0.5, 1, 0), no longer perpendicular to the first, and even the
    // weaker query must fail.
    shear.entry[0][1] = 0.5;
    EXPECT_FALSE(shear.isScaledOrtho());
}

TEST(GeometryMatrix, CoordinateSystemsRoundTrip)
{
    const OdGePoint3d origin(10, 20, 30);
    // The world axes after a quarter turn about z, a right-handed set. One unit along this x from
    // the origin is one unit of world y, hence (10, 21, 30) below.
    const OdGeVector3d x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
    OdGeMatrix3d m;
    m.setCoordSystem(origin, x, y, z);
    OdGePoint3d o2;
    OdGeVector3d x2, y2, z2;
    m.getCoordSystem(o2, x2, y2, z2);
    EXPECT_TRUE(Near(o2, origin));
    EXPECT_TRUE(Near(x2, x));
    EXPECT_TRUE(Near(y2, y));
    EXPECT_TRUE(Near(z2, z));
    EXPECT_TRUE(Near(m * OdGePoint3d(1, 0, 0), OdGePoint3d(10, 21, 30)));

    OdGeMatrix3d align;
    // Aligning from the world's own axes and origin adds nothing of its own, so the result has to
    // equal the matrix set directly from the target system.
    align.setToAlignCoordSys(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis,
                             origin, x, y, z);
    EXPECT_TRUE(align.isEqualTo(m));
}

// The object coordinate systems of the drawing format for a table of
// normals, including ones just inside and just outside the 1/64 band around
// the z axis where the rule switches from world z to world y.
TEST(GeometryMatrix, PlaneToWorldFollowsTheArbitraryAxisRule)
{
    struct Case
    {
        OdGeVector3d normal;
        // Rows written as {} rely on a default-constructed vector being zero; the loop then uses
        // the x axis it derives itself.
        OdGeVector3d xAxis;  // expected x axis, or zero to derive from the rule
    };
    // 1/64 is 0.015625, so 0.01 and 0.015 are inside the band and 0.02 is outside. The normal (0,
    // 0, 5) shows that length must not matter, and the last row is a straight-down normal with a
    // little noise, which must stay on the world y side of the rule.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0, 0, -1}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {-1, 0, 0}},
        {{0, 0, 5}, {1, 0, 0}},
        {{0.01, 0.0, 1.0}, {}},
        {{0.0, -0.015, 1.0}, {}},
        {{0.02, 0.0, 1.0}, {}},
        {{0.3, -0.5, 0.8}, {}},
        {{-1e-9, 1e-9, -1.0}, {}},
    };
    for (const Case& k : cases) {
        const OdGeVector3d n = k.normal.normal();
        // Tested on the unit normal, and both components have to be inside the band; one outside
        // is enough to switch to world z.
        const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
        const OdGeVector3d ruleX = (nearZ ? OdGeVector3d::kYAxis : OdGeVector3d::kZAxis).crossProduct(n).normal();
        const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(k.normal);
        const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(k.normal);
        OdGePoint3d o;
        OdGeVector3d x, y, z;
        toWorld.getCoordSystem(o, x, y, z);
        SCOPED_TRACE(::testing::Message() << "normal " << k.normal);
        EXPECT_TRUE(Near(x, k.xAxis.isZeroLength() ? ruleX : k.xAxis, 1e-12));
        EXPECT_TRUE(Near(z, n, 1e-12));
        // Completes a right-handed set, so the matrix is a pure rotation and never a mirror.
        EXPECT_TRUE(Near(y, n.crossProduct(x), 1e-12));
        EXPECT_TRUE((toPlane * toWorld).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-12)));
        const OdGePoint3d p(12.5, -3.0, 7.75);
        EXPECT_TRUE(Near(toWorld * (toPlane * p), p, 1e-12));
        // A point on the plane through the origin has no height in plane
        // coordinates.
        EXPECT_NEAR((toPlane * (OdGePoint3d::kOrigin + x * 4.0 + y * 2.0)).z, 0.0, 1e-12);
    }
}

TEST(GeometryMatrix, PlaneWithOriginMapsItsPointToTheOrigin)
{
    const OdGePlane plane(OdGePoint3d(5, -2, 8), OdGeVector3d(1, 1, 1));
    const OdGeMatrix3d toPlane = OdGeMatrix3d().setToWorldToPlane(plane);
    const OdGeMatrix3d toWorld = OdGeMatrix3d().setToPlaneToWorld(plane);
    EXPECT_TRUE(Near(toPlane * plane.pointOnPlane(), OdGePoint3d::kOrigin));
    EXPECT_TRUE((toWorld * toPlane).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-12)));
}

TEST(GeometryMatrix, Matrix2dInverseAndMirror)
{
    // Scales by 4 about the origin first and then turns about (1, 2), so the inverse has to undo a
    // translation part too.
    const OdGeMatrix2d m = OdGeMatrix2d().setToRotation(0.3, OdGePoint2d(1, 2)) * OdGeMatrix2d().setToScaling(4.0);
    EXPECT_TRUE((m.inverse() * m).isEqualTo(OdGeMatrix2d::kIdentity));
    // A point (x, y) lands on (y - 1, x + 1), so (1, 0) goes to (-1, 2).
    const OdGeMatrix2d mirror = OdGeMatrix2d().setToMirroring(OdGePoint2d(0, 1), OdGeVector2d(1, 1));
    const OdGePoint2d p = mirror * OdGePoint2d(1, 0);  // reflected in y = x + 1
    EXPECT_NEAR(p.x, -1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
}

TEST(GeometryPlane, DistancesProjectionsAndIntersections)
{
    // The normal has length 3. The distance from z = -1 to the plane z = 2 must still be -3, not
    // -9, negative because the point is on the side away from the normal.
    const OdGePlane plane(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 3));
    EXPECT_NEAR(plane.signedDistanceTo(OdGePoint3d(4, 5, -1)), -3.0, 1e-12);
    EXPECT_TRUE(Near(plane.closestPointTo(OdGePoint3d(4, 5, -1)), OdGePoint3d(4, 5, 2)));
    OdGePoint3d hit;
    // Two steps of (1, 0, 1) climb from the origin to z = 2. The direction (1, 0, 0) runs parallel
    // to the plane and never reaches it, so the call returns false.
    EXPECT_TRUE(plane.project(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 1), hit));
    EXPECT_TRUE(Near(hit, OdGePoint3d(2, 0, 2)));
    EXPECT_FALSE(plane.project(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), hit));

    double a, b, c, d;
    plane.getCoefficients(a, b, c, d);
    const OdGePlane same(a, b, c, d);
    // Compared as planes rather than number by number, since coefficients may be scaled without
    // changing the plane.
    EXPECT_TRUE(same.isCoplanarTo(plane));

    EXPECT_TRUE(plane.intersectWith(OdGeLineSeg3d(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 4)), hit));
    EXPECT_TRUE(Near(hit, OdGePoint3d(1, 1, 2)));
    // This segment stops at z = 1. Its carrier line would hit the plane, but a segment is not
    // extended here.
    EXPECT_FALSE(plane.intersectWith(OdGeLineSeg3d(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 1)), hit));

    OdGeLine3d common;
    ASSERT_TRUE(plane.intersectWith(OdGePlane(OdGePoint3d(3, 0, 0), OdGeVector3d::kXAxis), common));
    EXPECT_TRUE(common.isOn(OdGePoint3d(3, 17, 2)));
    EXPECT_TRUE(common.direction().isParallelTo(OdGeVector3d::kYAxis));
    // Both planes are level, at z = 2 and z = 0, so there is no common line.
    EXPECT_FALSE(plane.intersectWith(OdGePlane::kXYPlane, common));
}

TEST(GeometryExtents, EmptyValidAndCombined)
{
    OdGeExtents3d ext;
    EXPECT_FALSE(ext.isValidExtents());
    // An empty box starts with its minimum at a huge value, so the first point added replaces it
    // through the ordinary minimum, with no special case.
    EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(1e20, 1e20, 1e20)));
    // Adding an empty box must change nothing; treating its huge corners as points would make the
    // result look valid.
    ext.addExt(OdGeExtents3d::kInvalid);
    EXPECT_FALSE(ext.isValidExtents());
    ext.addPoint(OdGePoint3d(1, 2, 3));
    EXPECT_TRUE(ext.isValidExtents());
    EXPECT_TRUE(Near(ext.minPoint(), OdGePoint3d(1, 2, 3)));
    EXPECT_TRUE(Near(ext.maxPoint(), OdGePoint3d(1, 2, 3)));
    ext.addExt(OdGeExtents3d(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 5, 1)));
    EXPECT_TRUE(Near(ext.minPoint(), OdGePoint3d(-1, 0, 0)));
    EXPECT_TRUE(Near(ext.maxPoint(), OdGePoint3d(1, 5, 3)));
    EXPECT_TRUE(Near(ext.center(), OdGePoint3d(0, 2.5, 1.5)));
    EXPECT_TRUE(ext.contains(OdGePoint3d(1, 5, 3)));
    // The corner itself counts as inside, while a step of 0.001 beyond it does not.
    EXPECT_FALSE(ext.contains(OdGePoint3d(1.001, 5, 3)));

    // Touching boxes meet; separated ones do not.
    const OdGeExtents3d right(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 1, 1));
    EXPECT_TRUE(ext.intersects(right));
    EXPECT_FALSE(ext.intersects(OdGeExtents3d(OdGePoint3d(1.5, 0, 0), OdGePoint3d(2, 1, 1))));

    // Comparisons with NaN are false, so a validity check that only looks for a minimum above its
    // maximum would accept this box.
    const double nan = std::nan("");
    EXPECT_FALSE(OdGeExtents3d(OdGePoint3d(0, nan, 0), OdGePoint3d(1, 1, 1)).isValidExtents());

    OdGeExtents3d swept(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
    // The result covers the box and its copy moved by the vector: x grows at the top to 3, y at
    // the bottom to -1, and z is unchanged.
    swept.expandBy(OdGeVector3d(2, -1, 0));
    EXPECT_TRUE(Near(swept.minPoint(), OdGePoint3d(0, -1, 0)));
    EXPECT_TRUE(Near(swept.maxPoint(), OdGePoint3d(3, 1, 1)));
}

// After 45 degrees the corner (2, 0) gives the largest x, 2r, the corner (2, 1) the largest y, 3r,
// and the corner (0, 1) the smallest x, -r. Transforming only the minimum and maximum corners
// would miss two of these.
TEST(GeometryExtents, TransformUsesAllEightCorners)
{
    OdGeExtents3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 1));
    box.transformBy(OdGeMatrix3d::rotation(M_PI / 4, OdGeVector3d::kZAxis));
    const double r = std::sqrt(0.5);
    EXPECT_TRUE(Near(box.minPoint(), OdGePoint3d(-r, 0, 0)));
    EXPECT_TRUE(Near(box.maxPoint(), OdGePoint3d(2 * r, 3 * r, 1)));
    // An empty box has to stay empty; turning its huge corners could otherwise yield a box that
    // passes as valid.
    OdGeExtents3d empty;
    empty.transformBy(OdGeMatrix3d::rotation(1.0, OdGeVector3d::kXAxis));
    EXPECT_FALSE(empty.isValidExtents());
}
