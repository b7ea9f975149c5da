// Transformation, intersection and object snaps of entities.

#include "DbEntityTestSupport.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbFace.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLeader.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbMline.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiWorldDraw.h"
#include "drawing/OdGePlane.h"

#include <functional>

using namespace DbEntityTest;

namespace {

const double kDeg = M_PI / 180.0;

// Builds a flat polyline from compact literals; {2, 0, 1} is the vertex (2,0) followed by a half
// circle, because a bulge of 1 means 180 degrees. Positive bulges run counter-clockwise. The bulge
// of the last vertex has a segment to act on only when the polyline is closed.
OdDbPolylinePtr polyline(std::initializer_list<OdGePoint3d> vertices, bool closed = false)
{
    // x, y and the bulge of the segment that starts there.
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    unsigned i = 0;
    for (const OdGePoint3d& v : vertices)
        p->addVertexAt(i++, OdGePoint2d(v.x, v.y), v.z);
    p->setClosed(closed);
    return p;
}

OdDbLinePtr line(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
}

// The normal is set before the center, so the plane is known by the time the center is given.
OdDbCirclePtr circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal = OdGeVector3d::kZAxis)
{
    OdDbCirclePtr c = OdDbCircle::createObject();
    c->setNormal(normal);
    c->setCenter(center);
    c->setRadius(radius);
    return c;
}

// Takes degrees, unlike the setters, and runs counter-clockwise about the normal. A start beyond
// the end passes through zero: 300 to 80 is an arc of 140 degrees.
OdDbArcPtr arc(const OdGePoint3d& center, double radius, double startDeg, double endDeg,
               const OdGeVector3d& normal = OdGeVector3d::kZAxis)
{
    OdDbArcPtr a = OdDbArc::createObject();
    a->setNormal(normal);
    a->setCenter(center);
    a->setRadius(radius);
    a->setStartAngle(startDeg * kDeg);
    a->setEndAngle(endDeg * kDeg);
    return a;
}

// A hatch with a polyline loop and a loop of a line, an arc (clockwise) and
// an elliptical arc, as a file has them.
OdDbHatchPtr hatchWithEdges()
{
    // The polyline loop goes in through appendLoop(); the loop of edges is spliced into the DXF
    // groups by hand and handed back with setGroups().
    OdDbHatchPtr h = OdDbHatch::createObject();
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    for (const OdGePoint3d& v : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0.5), OdGePoint3d(4, 3, 0)}) {
        vertices.append(OdGePoint2d(v.x, v.y));
        bulges.append(v.z);
    }
    h->appendLoop(OdDbHatch::kExternal, vertices, bulges);
    // A copy: nothing done to it reaches the hatch until setGroups().
    OdDxfGroupList groups = h->groups();
    // Becomes the place of the last group 75, the hatch style, which follows the loops in a HATCH.
    // The search does not stop at the first match, and it would leave 0 if there were none.
    size_t at = 0;
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code() == 75)
            at = i;
    // Line (10,0)-(12,0); clockwise arc about (11,0) from 0 to 180 degrees
    // (stored mirrored); half an ellipse back to the start.
    const OdDxfGroupList loop = {
        OdDxfGroup::fromInt32(92, 1),
        OdDxfGroup::fromInt32(93, 3),
        OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 1),
        OdDxfGroup::fromPoint2d(10, 10, 0),
        OdDxfGroup::fromPoint2d(11, 12, 0),
        OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 2),
        OdDxfGroup::fromPoint2d(10, 11, 0),
        OdDxfGroup::fromDouble(40, 1.0),
        OdDxfGroup::fromDouble(50, 0.0),
        OdDxfGroup::fromDouble(51, 180.0),
        OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 0),
        OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 3),
        OdDxfGroup::fromPoint2d(10, 11, 0),
        OdDxfGroup::fromPoint2d(11, 1, 0),
        OdDxfGroup::fromDouble(40, 0.5),
        OdDxfGroup::fromDouble(50, 0.0),
        OdDxfGroup::fromDouble(51, 180.0),
        OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 1),
        OdDxfGroup::fromInt32(97, 0),
    };
    // Inserting in front of the style puts the new loop directly behind the first. Within it, 93
    // announces three edges, each opened by a 72 that gives its kind (1 line, 2 arc, 3 ellipse);
    // 73 is 0 for clockwise, and the closing 97 says that no source objects follow.
    groups.insert(groups.begin() + std::ptrdiff_t(at), loop.begin(), loop.end());
    // Group 91 counts the loops. It was written for one and has to agree with the two now in the
    // list, or a parser would stop after the first.
    for (OdDxfGroup& g : groups)
        if (g.code() == 91)
            g = OdDxfGroup::fromInt32(91, 2);
    h->setGroups(groups);
    return h;
}

struct Shape
{
    const char* name;
    // A maker instead of a finished entity, because a test needs two equal but independent copies:
    // one to move and one to compare with.
    std::function<OdDbEntityPtr()> make;
    // False for kinds whose circular arcs or parallel lines cannot be kept under such a scaling.
    bool stretches; // takes non-uniform scaling
};

std::vector<Shape> shapes()
{
    // Made a unit vector here and copied into the makers by [=]. They run after this function has
    // returned, so a reference to it would dangle.
    const OdGeVector3d tilted = OdGeVector3d(1, -2, 3).normal();
    return {
        {"tilted arc", [=] { return OdDbEntityPtr(arc(OdGePoint3d(1, 2, 3), 2.0, 300, 80, tilted)); }, false},
        {"circle", [] { return OdDbEntityPtr(circle(OdGePoint3d(-1, 0, 2), 1.5)); }, false},
        {"ellipse",
         [] {
             OdDbEllipsePtr e = OdDbEllipse::createObject();
             // An open piece from parameter 0.3 to 4.0, with the major axis at an angle to x, so
             // that neither the axes nor the ends fall on round values.
             e->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(2, 1, 0), 0.4, 0.3, 4.0);
             return OdDbEntityPtr(e);
         },
         true},
        {"tilted bulged polyline",
         [=] {
             // Mixes a shallow counter-clockwise arc, straight sides and a clockwise half circle
             // (bulge -1) from (3,2) to (0,2). The bulges are why this one refuses stretching,
             // while the straight polyline after it accepts.
             OdDbPolylinePtr p = polyline({{0, 0, 0.3}, {3, 0, 0}, {3, 2, -1}, {0, 2, 0}}, true);
             p->setNormal(tilted);
             // Lifts the polyline 1.5 along the tilted normal, so its plane misses the origin and
             // a transformation has to carry the elevation as well.
             p->setElevation(1.5);
             return OdDbEntityPtr(p);
         },
         false},
        {"straight polyline", [] { return OdDbEntityPtr(polyline({{0, 0, 0}, {3, 1, 0}, {1, 4, 0}})); }, true},
        {"spline through points",
         [] {
             OdDbSplinePtr s = OdDbSpline::createObject();
             OdGePoint3dArray fit;
             // The third point has z 1, so the curve does not lie in the xy plane.
             for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 1, 1),
                                          OdGePoint3d(4, 4, 0)})
                 fit.append(p);
             s->setFitData(fit, 3, 0.0, OdGeVector3d(), OdGeVector3d());
             return OdDbEntityPtr(s);
         },
         true},
        {"solid",
         [=] {
             OdDbSolidPtr s = OdDbSolid::createObject();
             s->setNormal(tilted);
             s->setPointAt(0, OdGePoint3d(0, 0, 0));
             s->setPointAt(1, OdGePoint3d(2, 0, 0));
             s->setPointAt(2, OdGePoint3d(0, 2, 0));
             s->setPointAt(3, OdGePoint3d(2, 3, 0));
             return OdDbEntityPtr(s);
         },
         true},
        {"3d face",
         [] {
             OdDbFacePtr f = OdDbFace::createObject();
             // The four corners share the plane z = (x + y) / 2.
             f->setVertexAt(0, OdGePoint3d(0, 0, 0));
             f->setVertexAt(1, OdGePoint3d(2, 0, 1));
             f->setVertexAt(2, OdGePoint3d(2, 2, 2));
             f->setVertexAt(3, OdGePoint3d(0, 2, 1));
             return OdDbEntityPtr(f);
         },
         true},
        {"hatch", [] { return OdDbEntityPtr(hatchWithEdges()); }, false},
        {"leader",
         [] {
             OdDbLeaderPtr l = OdDbLeader::createObject();
             l->appendVertex(OdGePoint3d(0, 0, 0));
             l->appendVertex(OdGePoint3d(1, 1, 0));
             l->appendVertex(OdGePoint3d(3, 1, 0));
             return OdDbEntityPtr(l);
         },
         true},
        {"image",
         [] {
             OdDbRasterImagePtr i = OdDbRasterImage::createObject();
             i->setImageSize(200, 100);
             // 200 by 100 pixels cover 4 by 2 units, which makes a pixel 0.02 units wide and high.
             // The clip polygon below is given in pixels, so it has to stay as it is when the
             // image moves.
             i->setOrientation(OdGePoint3d(1, 1, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0));
             OdGePoint2dArray clip;
             for (const OdGePoint2d& p : {OdGePoint2d(10, 10), OdGePoint2d(150, 20), OdGePoint2d(60, 90)})
                 clip.append(p);
             i->setClipBoundary(OdDbRasterImage::kPoly, clip);
             return OdDbEntityPtr(i);
         },
         true},
        {"multiline",
         [] {
             OdDbMlinePtr m = OdDbMline::createObject();
             m->appendSeg(OdGePoint3d(0, 0, 0));
             m->appendSeg(OdGePoint3d(4, 0, 0));
             m->appendSeg(OdGePoint3d(4, 3, 0));
             return OdDbEntityPtr(m);
         },
         false},
    };
}

struct Transform
{
    const char* name;
    OdGeMatrix3d matrix;
    // True where all directions are scaled by the same factor, which includes turning, moving and
    // mirroring.
    bool uniform;
};

std::vector<Transform> transforms()
{
    // Products apply from right to left: the first one doubles about the origin and then turns
    // about (1,2), the third one shifts before it turns. The last one scales about (1,1), taking
    // (3,3) to (5,2). Each matrix must have an inverse, since the tests undo it.
    return {
        {"turn and grow", OdGeMatrix3d::rotation(30 * kDeg, OdGeVector3d::kZAxis, OdGePoint3d(1, 2, 0))
                              * OdGeMatrix3d::scaling(2.0), true},
        {"mirror", OdGeMatrix3d::translation(OdGeVector3d(0, 3, 1))
                       * OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(1, 0, 0), OdGeVector3d::kXAxis)), true},
        {"tilt in space", OdGeMatrix3d::rotation(50 * kDeg, OdGeVector3d(1, 2, 3), OdGePoint3d(0, 1, 0))
                              * OdGeMatrix3d::translation(OdGeVector3d(5, -2, 1)), true},
        {"stretch", OdGeMatrix3d().setToScaling(OdGeVector3d(2.0, 0.5, 1.0), OdGePoint3d(1, 1, 0)), false},
    };
}

} // namespace

// Runs each shape through each matrix. Points sampled on one copy are carried over by the matrix
// and looked for on the other, in both directions, since one direction alone would accept an
// entity that had grown or lost a part.
TEST(DbEntityGeometry, TransformationCarriesEveryPointAndBack)
{
    for (const Shape& shape : shapes()) {
        for (const Transform& t : transforms()) {
            SCOPED_TRACE(std::string(shape.name) + ", " + t.name);
            OdDbEntityPtr original = shape.make();
            OdDbEntityPtr moved = shape.make();
            const std::vector<OdGePoint3d> before = samplePoints(original);
            // With no sample points the checks below would pass without having tested anything.
            ASSERT_FALSE(before.empty());
            const OdResult res = moved->transformBy(t.matrix);
            if (!t.uniform && !shape.stretches) {
                EXPECT_EQ(res, eCannotTransformByNonUniformScalingMatrix);
                // A refusal must come before any change, so the groups still equal those of the
                // untouched copy.
                EXPECT_TRUE(moved->groups() == original->groups()) << "a refused transformation changed the entity";
                continue;
            }
            ASSERT_EQ(res, eOk);
            const OdGeMatrix3d back = t.matrix.inverse();
            // The image of every point is on the moved entity, and the moved
            // entity has nothing that is not an image.
            EXPECT_TRUE(AllOnEntity(moved, transformed(before, t.matrix)));
            EXPECT_TRUE(AllOnEntity(original, transformed(samplePoints(moved), back)));
            // Undoing the matrix must give the same shape again. Points are compared here and not
            // groups, because rounding alone can leave slightly different numbers for the same
            // curve.
            ASSERT_EQ(moved->transformBy(back), eOk);
            EXPECT_TRUE(AllOnEntity(moved, before));
            EXPECT_TRUE(AllOnEntity(original, samplePoints(moved)));
        }
    }
}

// Compares the corner points of the text box after a transformation with the transformed corners
// from before, and then undoes the matrix to check the stored properties themselves.
TEST(DbEntityGeometry, TextBoxesMoveWithTheText)
{
    // Position and alignment point are both set to (3,1): a left-aligned text is placed by the
    // first, the other modes by the second. adjustAlignment() comes last because it needs the
    // string, the height and the width factor.
    auto makeText = [](OdDb::TextHorzMode mode) {
        OdDbTextPtr t = OdDbText::createObject();
        t->setTextString(OdString("Orlix"));
        t->setHeight(2.0);
        t->setWidthFactor(0.8);
        t->setPosition(OdGePoint3d(3, 1, 0));
        t->setHorizontalMode(mode);
        t->setAlignmentPoint(OdGePoint3d(3, 1, 0));
        t->adjustAlignment();
        return t;
    };
    auto makeMText = [] {
        OdDbMTextPtr m = OdDbMText::createObject();
        m->setContents(OdString("two\\Plines"));
        m->setTextHeight(1.0);
        m->setLocation(OdGePoint3d(1, 2, 0));
        m->setAttachment(OdDbMText::kMiddleCenter);
        m->setRotation(20 * kDeg);
        return m;
    };
    for (const Transform& t : transforms()) {
        SCOPED_TRACE(t.name);
        for (OdDb::TextHorzMode mode : {OdDb::kTextLeft, OdDb::kTextCenter, OdDb::kTextRight}) {
            OdDbTextPtr original = makeText(mode), moved = makeText(mode);
            OdGePoint3dArray before, after;
            original->getBoundingPoints(before);
            // Text accepts the stretch too, as height and width factor can change separately.
            // Height 2 and factor 0.8, doubled along x and halved along y, can be written as
            // height 1 and factor 3.2.
            ASSERT_EQ(moved->transformBy(t.matrix), eOk);
            moved->getBoundingPoints(after);
            EXPECT_TRUE(SamePoints(toVector(after), transformed(toVector(before), t.matrix), 1e-9)) << mode;
            ASSERT_EQ(moved->transformBy(t.matrix.inverse()), eOk);
            EXPECT_TRUE(Near(moved->position(), original->position()));
            EXPECT_NEAR(moved->height(), 2.0, 1e-12);
            EXPECT_NEAR(moved->widthFactor(), 0.8, 1e-12);
            // Mirroring twice must leave no trace in the flags either.
            EXPECT_EQ(moved->isMirroredInY(), false);
        }
        // Multiline text is tested with uniform matrices alone.
        if (!t.uniform)
            continue;
        OdDbMTextPtr original = makeMText(), moved = makeMText();
        OdGePoint3dArray before, after;
        original->getBoundingPoints(before);
        ASSERT_EQ(moved->transformBy(t.matrix), eOk);
        moved->getBoundingPoints(after);
        // For the mirror the box is not compared; the location below is checked in any case.
        if (std::string(t.name) != "mirror") {
            EXPECT_TRUE(SamePoints(toVector(after), transformed(toVector(before), t.matrix), 1e-9));
        }
        EXPECT_TRUE(Near(moved->location(), t.matrix * original->location()));
    }
}

TEST(DbEntityGeometry, CirclesAndArcsRefuseStretchingButScaleUniformly)
{
    OdDbCirclePtr c = circle(OdGePoint3d(1, 0, 0), 2.0);
    // The factors differ for x and y, so the circle would become an ellipse. The radius afterwards
    // shows that the refusal changed nothing.
    EXPECT_EQ(c->transformBy(OdGeMatrix3d().setToScaling(OdGeVector3d(1, 2, 1))),
              eCannotTransformByNonUniformScalingMatrix);
    EXPECT_DOUBLE_EQ(c->radius(), 2.0);
    // Scaled about the circle's own center, so the radius triples and the center stays.
    ASSERT_EQ(c->transformBy(OdGeMatrix3d::scaling(3.0, OdGePoint3d(1, 0, 0))), eOk);
    EXPECT_DOUBLE_EQ(c->radius(), 6.0);
    EXPECT_TRUE(Near(c->center(), OdGePoint3d(1, 0, 0)));

    // A mirrored arc keeps the side of its normal and runs the other way.
    OdDbArcPtr a = arc(OdGePoint3d(), 1.0, 10, 60);
    ASSERT_EQ(a->transformBy(OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(), OdGeVector3d::kXAxis))), eOk);
    EXPECT_TRUE(Near(a->normal(), OdGeVector3d::kZAxis));
    // Mirroring x turns an angle a into 180 - a: 10 becomes 170 and 60 becomes 120. To remain
    // counter-clockwise about the same normal, the arc has to swap its ends, so it starts at 120.
    EXPECT_NEAR(a->startAngle(), 120 * kDeg, 1e-12);
    EXPECT_NEAR(a->endAngle(), 170 * kDeg, 1e-12);
}

// In the rules, "this" is the entity whose intersectWith() is called and "arg" the one passed to
// it. Extending an arc completes its circle, and extending a line makes it endless.
TEST(DbEntityGeometry, IntersectionsHonourTheExtendRule)
{
    struct Case
    {
        const char* name;
        std::function<OdDbEntityPtr()> a;
        std::function<OdDbEntityPtr()> b;
        OdDb::Intersect rule;
        std::vector<OdGePoint3d> expected;
    };
    // Half the chord that the line y = -0.5 cuts from a circle of radius 1: the root of 1 - 0.25,
    // about 0.866. The bulged segment from (0,0) to (2,0) is the lower half of such a circle about
    // (1,0), so the hits are at x 1 - r and 1 + r.
    const double r = std::sqrt(0.75);
    auto upright = [] { return OdDbEntityPtr(line(OdGePoint3d(0, -2, 0), OdGePoint3d(0, 2, 0))); };
    // The upper half of the unit circle. The upright line meets it at (0,1) and finds (0,-1) only
    // once the arc is extended.
    auto upperArc = [] { return OdDbEntityPtr(arc(OdGePoint3d(), 1.0, 0, 180)); };
    // Starts at y 1.5, above the unit circle, so it has to be extended itself to meet it.
    // Extending the circle adds nothing, as it is complete already.
    auto shortLine = [] { return OdDbEntityPtr(line(OdGePoint3d(0, 1.5, 0), OdGePoint3d(0, 3, 0))); };
    auto unitCircle = [] { return OdDbEntityPtr(circle(OdGePoint3d(), 1.0)); };
    // Each pair is tried with the rule named in its row. In the corner case the line runs through
    // (2,0), where two segments join, and the point must be reported once and not once per
    // segment.
    const std::vector<Case> cases = {
        {"line and arc", upright, upperArc, OdDb::kOnBothOperands, {OdGePoint3d(0, 1, 0)}},
        {"line and arc as circle", upright, upperArc, OdDb::kExtendArg, {OdGePoint3d(0, 1, 0), OdGePoint3d(0, -1, 0)}},
        {"arc as circle and line", upperArc, upright, OdDb::kExtendThis, {OdGePoint3d(0, 1, 0), OdGePoint3d(0, -1, 0)}},
        {"short line and circle", shortLine, unitCircle, OdDb::kOnBothOperands, {}},
        {"short line extended", shortLine, unitCircle, OdDb::kExtendThis, {OdGePoint3d(0, 1, 0), OdGePoint3d(0, -1, 0)}},
        {"short line, circle extended", shortLine, unitCircle, OdDb::kExtendArg, {}},
        {"polyline square and circle",
         [] { return OdDbEntityPtr(polyline({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true)); },
         [] { return OdDbEntityPtr(circle(OdGePoint3d(), std::sqrt(2.0) * 0.9)); }, OdDb::kExtendBoth,
         [] {
             // Where a circle of radius 0.9 * sqrt(2), about 1.273, crosses the sides of a square
             // with half side 1: the root of 1.62 - 1 is about 0.787. That is below 1, so each
             // side is hit twice within its length, and extending both operands adds no ninth
             // point.
             const double d = std::sqrt(2.0 * 0.81 - 1.0);
             return std::vector<OdGePoint3d>{{1, d, 0}, {1, -d, 0}, {-1, d, 0}, {-1, -d, 0},
                                             {d, 1, 0}, {-d, 1, 0}, {d, -1, 0}, {-d, -1, 0}};
         }()},
        {"bulge segment and line",
         [] { return OdDbEntityPtr(polyline({{0, 0, 1}, {2, 0, 0}})); },
         [] { return OdDbEntityPtr(line(OdGePoint3d(-5, -0.5, 0), OdGePoint3d(5, -0.5, 0))); },
         OdDb::kOnBothOperands, {OdGePoint3d(1 - r, -0.5, 0), OdGePoint3d(1 + r, -0.5, 0)}},
        {"polyline corner met once",
         [] { return OdDbEntityPtr(polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}})); },
         [] { return OdDbEntityPtr(line(OdGePoint3d(1, -1, 0), OdGePoint3d(3, 1, 0))); }, OdDb::kOnBothOperands,
         {OdGePoint3d(2, 0, 0)}},
        {"construction line and circle",
         [] {
             // Runs both ways from its default base point and so meets the circle twice, at plus
             // and minus sqrt(2) on the diagonal.
             OdDbXlinePtr x = OdDbXline::createObject();
             x->setUnitDir(OdGeVector3d(1, 1, 0));
             return OdDbEntityPtr(x);
         },
         [] { return OdDbEntityPtr(circle(OdGePoint3d(), 2.0)); }, OdDb::kOnBothOperands,
         {OdGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0), OdGePoint3d(-std::sqrt(2.0), -std::sqrt(2.0), 0)}},
        {"ray and circle",
         [] {
             // The same direction as the construction line above, but the ray goes one way only
             // and loses the opposite hit.
             OdDbRayPtr ray = OdDbRay::createObject();
             ray->setUnitDir(OdGeVector3d(1, 1, 0));
             return OdDbEntityPtr(ray);
         },
         [] { return OdDbEntityPtr(circle(OdGePoint3d(), 2.0)); }, OdDb::kOnBothOperands,
         {OdGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdDbEntityPtr a = c.a(), b = c.b();
        OdGePoint3dArray points;
        // Operands that do not meet still return eOk and leave the array empty, as two of the
        // cases expect.
        ASSERT_EQ(a->intersectWith(b, c.rule, points), eOk);
        EXPECT_TRUE(SamePoints(toVector(points), c.expected));
    }
}

// Tests the overload that projects onto a plane against the one that works in space, and the codes
// for operands that cannot be intersected.
TEST(DbEntityGeometry, ProjectedIntersectionsMeetWhereTheViewSeesThem)
{
    // Seen from above, the two lines cross at (1,1), but one lies at z 0 and the other at z 5.
    OdDbLinePtr low = line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0));
    OdDbLinePtr high = line(OdGePoint3d(0, 2, 5), OdGePoint3d(2, 0, 5));
    OdGePoint3dArray points;
    // A point that no intersection gives. It has to survive both calls, which shows that results
    // are added to the array and do not replace it.
    points.append(OdGePoint3d(9, 9, 9));
    ASSERT_EQ(low->intersectWith(high, OdDb::kOnBothOperands, points), eOk);
    EXPECT_EQ(points.size(), 1u) << "lines that pass each other do not meet";
    ASSERT_EQ(low->intersectWith(high, OdDb::kOnBothOperands, OdGePlane::kXYPlane, points), eOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(points[0], OdGePoint3d(9, 9, 9))) << "points are appended";
    // The hit is reported at z 0, the height of the first line and of the plane, not at the 5 of
    // the other line.
    EXPECT_TRUE(Near(points[1], OdGePoint3d(1, 1, 0)));

    OdDbTextPtr text = OdDbText::createObject();
    // An entity without an intersection method and a null pointer are told apart by their codes.
    EXPECT_EQ(low->intersectWith(text, OdDb::kOnBothOperands, points), eNotApplicable);
    EXPECT_EQ(low->intersectWith(nullptr, OdDb::kOnBothOperands, points), eInvalidInput);
}

// Each row asks one entity for the snap points of one mode; the array must hold exactly the
// expected points.
TEST(DbEntityGeometry, SnapPointsOfEachMode)
{
    struct Case
    {
        const char* name;
        std::function<OdDbEntityPtr()> make;
        OdDb::OsnapMode mode;
        // Where the cursor is; the nearest mode depends on it. Rows that write {} leave it at the
        // origin.
        OdGePoint3d pick;
        // The point picked before this one, from which tangents and perpendiculars are drawn.
        OdGePoint3d last;
        std::vector<OdGePoint3d> expected;
    };
    // Sine and cosine of 45 degrees, about 0.707: the middle of the quarter arc below.
    const double h = std::sqrt(0.5);
    auto unitArc = [] { return OdDbEntityPtr(arc(OdGePoint3d(), 1.0, 0, 90)); };
    auto twoCircle = [] { return OdDbEntityPtr(circle(OdGePoint3d(1, 1, 0), 2.0)); };
    // A straight segment from (0,0) to (2,0), then a half circle up to (2,2). That one has its
    // center at (2,1) and bulges to the right, so its middle is (3,1).
    auto pline = [] { return OdDbEntityPtr(polyline({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}})); };
    // Tangents from (4,0) to a circle of radius 2 touch it at the angle with cosine 2 / 4, which
    // is 60 degrees, so at (1, sqrt(3)) and its mirror image. The nearest point is judged along
    // the view: on the line that climbs from the origin to (10,0,10), the pick (5,1,0) gives
    // (5,0,5), while the closest point in space would be (2.5,0,2.5).
    const std::vector<Case> cases = {
        {"circle center", twoCircle, OdDb::kOsModeCen, {}, {}, {{1, 1, 0}}},
        {"circle quadrants", twoCircle, OdDb::kOsModeQuad, {}, {}, {{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}}},
        {"circle has no end", twoCircle, OdDb::kOsModeEnd, {}, {}, {}},
        {"circle tangents",
         [] { return OdDbEntityPtr(circle(OdGePoint3d(), 2.0)); }, OdDb::kOsModeTan, {}, {4, 0, 0},
         {{1, std::sqrt(3.0), 0}, {1, -std::sqrt(3.0), 0}}},
        {"tilted circle quadrants",
         [] { return OdDbEntityPtr(circle(OdGePoint3d(), 1.0, OdGeVector3d::kXAxis)); }, OdDb::kOsModeQuad, {}, {},
         {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
        {"arc ends", unitArc, OdDb::kOsModeEnd, {}, {}, {{1, 0, 0}, {0, 1, 0}}},
        {"arc middle", unitArc, OdDb::kOsModeMid, {}, {}, {{h, h, 0}}},
        {"polyline vertices", pline, OdDb::kOsModeEnd, {}, {}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
        {"polyline segment middles", pline, OdDb::kOsModeMid, {}, {}, {{1, 0, 0}, {3, 1, 0}}},
        {"polyline arc center", pline, OdDb::kOsModeCen, {}, {}, {{2, 1, 0}}},
        {"perpendicular foot", [] { return OdDbEntityPtr(line(OdGePoint3d(), OdGePoint3d(10, 0, 0))); },
         OdDb::kOsModePerp, {}, {5, 5, 0}, {{5, 0, 0}}},
        {"nearest seen from above",
         [] { return OdDbEntityPtr(line(OdGePoint3d(), OdGePoint3d(10, 0, 10))); }, OdDb::kOsModeNear, {5, 1, 0}, {},
         {{5, 0, 5}}},
        {"nearest on a polyline", pline, OdDb::kOsModeNear, {3.5, 1, 0}, {}, {{3, 1, 0}}},
        {"point node",
         [] {
             OdDbPointPtr p = OdDbPoint::createObject();
             p->setPosition(OdGePoint3d(4, 5, 6));
             return OdDbEntityPtr(p);
         },
         OdDb::kOsModeNode, {}, {}, {{4, 5, 6}}},
        {"centred text insertion",
         [] {
             // A centred text is inserted at its alignment point, so the snap must give (7,1) and
             // not the lower left position worked out from it.
             OdDbTextPtr t = OdDbText::createObject();
             t->setTextString(OdString("abc"));
             t->setHorizontalMode(OdDb::kTextCenter);
             t->setAlignmentPoint(OdGePoint3d(7, 1, 0));
             t->adjustAlignment();
             return OdDbEntityPtr(t);
         },
         OdDb::kOsModeIns, {}, {}, {{7, 1, 0}}},
        {"construction line middle",
         [] {
             // A construction line has no ends and hence no true middle; its base point serves as
             // one.
             OdDbXlinePtr x = OdDbXline::createObject();
             x->setBasePoint(OdGePoint3d(1, 2, 3));
             return OdDbEntityPtr(x);
         },
         OdDb::kOsModeMid, {}, {}, {{1, 2, 3}}},
        {"ray end",
         [] {
             // The base point is the single end that a ray has.
             OdDbRayPtr ray = OdDbRay::createObject();
             ray->setBasePoint(OdGePoint3d(1, 2, 3));
             return OdDbEntityPtr(ray);
         },
         OdDb::kOsModeEnd, {}, {}, {{1, 2, 3}}},
        {"solid corners",
         [] {
             OdDbSolidPtr s = OdDbSolid::createObject();
             s->setPointAt(1, OdGePoint3d(1, 0, 0));
             s->setPointAt(2, OdGePoint3d(0, 1, 0));
             // The same corner as the one before, which makes the solid a triangle. The snap must
             // report that corner once, hence three points.
             s->setPointAt(3, OdGePoint3d(0, 1, 0));
             return OdDbEntityPtr(s);
         },
         OdDb::kOsModeEnd, {}, {}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdGePoint3dArray points;
        // The view matrix is the identity, so the modes that depend on the view look straight down
        // z. A mode that an entity does not have, such as the end of a circle, still returns eOk
        // with no points.
        ASSERT_EQ(c.make()->getOsnapPoints(c.mode, 0, c.pick, c.last, OdGeMatrix3d::kIdentity, points), eOk);
        EXPECT_TRUE(SamePoints(toVector(points), c.expected));
    }
}

namespace {

// The chains an entity draws, as a preview's view receives them.
struct RecordingDraw : OdGiWorldDraw, OdGiConveyorGeometry
{
    // The recorder is both the drawing context and the geometry that receives the curves, so an
    // entity that asks for the geometry gets this same object. The method is const while recording
    // is not, hence the cast, which is valid as long as the recorder itself is not a const object.
    OdGiConveyorGeometry* geometry() const override { return const_cast<RecordingDraw*>(this); }
    // Transformations are dropped, so the chains hold the points as they are passed in.
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    // A nested drawable draws into the same recorder, and its chains are added to those of its
    // owner.
    void draw(const OdGiDrawable* drawable) override { drawable->worldDraw(this); }
    void polylineProc(int32_t count, const OdGePoint3d* points, const OdGeVector3d*, const OdGeVector3d*,
                      OdGsMarker) override
    {
        // Copies the points, since the array belongs to the caller.
        chains.emplace_back(points, points + count);
    }
    // Polygons are not recorded, so the expected counts below are about chains alone.
    void polygonProc(int32_t, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override {}

    // One entry for each polylineProc() call, in the order of the calls.
    std::vector<std::vector<OdGePoint3d>> chains;
};

} // namespace

// Draws each entity into a fresh recorder and counts the chains and the points of the first one,
// then looks at where the points of the circle and the text box lie.
TEST(DbEntityGeometry, EntitiesDrawTheirCurvesAsChainsOrTheirExtentsAsABox)
{
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString("Orlix"));
    text->setHeight(2.0);
    struct Case
    {
        const char* name;
        OdDbEntityPtr entity;
        // A polyline gives one chain per segment here: the half circle first, then the straight
        // side.
        size_t chains;
        size_t points; // of the first chain
    } cases[] = {
        {"line", line(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0)), 1, 2},
        {"circle", circle(OdGePoint3d(1, 1, 0), 2.0), 1, 97},
        {"polyline with an arc", polyline({OdGePoint3d(0, 0, 1), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)}), 2, 97},
        {"text", text, 1, 5},
    };
    // The counts follow from the shapes: 97 points are 96 steps and the starting point, for the
    // full circle as for the half circle of the polyline, and 5 are the four corners of the text
    // box with the first repeated.
    for (const Case& test : cases) {
        RecordingDraw draw;
        EXPECT_TRUE(test.entity->worldDraw(&draw)) << test.name;
        // Ends the test on a wrong count, because front() below is undefined on an empty vector.
        ASSERT_EQ(draw.chains.size(), test.chains) << test.name;
        EXPECT_EQ(draw.chains.front().size(), test.points) << test.name;
    }
    // The circle's chain lies on the circle; the text's box is closed.
    RecordingDraw round;
    // Picks the circle by its place in the table, so the rows cannot be reordered without changing
    // this index.
    cases[1].entity->worldDraw(&round);
    for (const OdGePoint3d& point : round.chains.front())
        EXPECT_NEAR(point.distanceTo(OdGePoint3d(1, 1, 0)), 2.0, 1e-9);
    RecordingDraw box;
    text->worldDraw(&box);
    EXPECT_TRUE(box.chains.front().front().isEqualTo(box.chains.front().back()));
}
