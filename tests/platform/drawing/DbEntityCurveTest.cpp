// Curve queries of the curve entities, and the extents of curves and texts.

#include "DbEntityTestSupport.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbLeader.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdGePlane.h"

#include <functional>
#include <limits>

using namespace DbEntityTest;

namespace {

// The entity setters take angles in radians, so angles written in degrees are multiplied by this.
// 30 becomes about 0.5236.
const double kDeg = M_PI / 180.0;

// Takes angles in degrees and converts them for the setters. The arc runs counterclockwise from
// start to end, so a start larger than the end is valid and passes through zero: 300 to 60 sweeps
// 120 degrees.
OdDbArcPtr makeArc(const OdGePoint3d& center, double radius, double startDeg, double endDeg,
                   const OdGeVector3d& normal = OdGeVector3d::kZAxis)
{
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setNormal(normal);
    arc->setCenter(center);
    arc->setRadius(radius);
    arc->setStartAngle(startDeg * kDeg);
    arc->setEndAngle(endDeg * kDeg);
    return arc;
}

OdDbCirclePtr makeCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal = OdGeVector3d::kZAxis)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setNormal(normal);
    circle->setCenter(center);
    circle->setRadius(radius);
    return circle;
}

// The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter of
// the arc's included angle: 0 is a straight segment, and 1 is a half circle running
// counterclockwise in the polyline's plane.
struct Vertex
{
    double x, y, bulge;
};

// Vertices go in at rising indices, so the list order is the drawing order. The last vertex's
// bulge matters only when closed is true, because an open polyline has no segment leaving that
// vertex.
OdDbPolylinePtr makePolyline(std::initializer_list<Vertex> vertices, bool closed = false)
{
    OdDbPolylinePtr pline = OdDbPolyline::createObject();
    unsigned i = 0;
    for (const Vertex& v : vertices)
        pline->addVertexAt(i++, OdGePoint2d(v.x, v.y), v.bulge);
    pline->setClosed(closed);
    return pline;
}

OdDbLinePtr makeLine(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return line;
}

// One row of the table: how to build a curve, and what its queries must answer. The expected
// numbers are worked out independently of the entity code, so a mistake shared by several queries
// still shows up against them.
struct CurveCase
{
    const char* name;
    // A factory rather than a ready entity, so nothing is created until the test reaches the row.
    std::function<OdDbCurvePtr()> make;
    double length;
    // For an open curve this is the region between the curve and the chord joining its ends. The
    // arc of radius 2 over 90 degrees encloses 4 / 2 * (pi / 2 - 1) = pi - 2.
    double area;
    bool closed;
    // Separate from closed: the circle and the ellipse are both, while the closed square is closed
    // without being periodic.
    bool periodic;
};

std::vector<CurveCase> curveCases()
{
    // The line is a 3-4-5 triangle's long side, hence length 5 and no area. The polyline's half
    // circle has radius 2 and adds 2 pi to its straight length of 4. Its area is the triangle of 8
    // plus the half disc of 2 pi.
    return {
        {"line", [] { return OdDbCurvePtr(makeLine(OdGePoint3d(1, 1, 1), OdGePoint3d(4, 5, 1))); }, 5.0, 0.0, false,
         false},
        {"arc", [] { return OdDbCurvePtr(makeArc(OdGePoint3d(1, 2, 0), 2.0, 30, 120)); }, M_PI, M_PI - 2.0, false,
         false},
        {"arc across zero", [] { return OdDbCurvePtr(makeArc(OdGePoint3d(), 1.5, 300, 60)); }, 1.5 * 2.0 * M_PI / 3.0,
         1.5 * 1.5 / 2.0 * (2.0 * M_PI / 3.0 - std::sin(2.0 * M_PI / 3.0)), false, false},
        {"tilted circle",
         [] { return OdDbCurvePtr(makeCircle(OdGePoint3d(0, 5, 1), 3.0, OdGeVector3d(1, 1, 1))); }, 6.0 * M_PI,
         9.0 * M_PI, true, true},
        {"ellipse",
         [] {
             OdDbEllipsePtr e = OdDbEllipse::createObject();
             // The major axis vector gives both direction and radius, here 4 along y, and the
             // ratio 0.5 makes the other radius 2. The area is pi * 4 * 2 = 8 pi.
             e->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(0, 4, 0), 0.5);
             return OdDbCurvePtr(e);
         },
         // Ramanujan's second approximation, far inside the tolerance here.
         [] {
             // With radii 4 and 2, h is 4 / 36, about 0.111, and the perimeter comes to about
             // 19.377.
             const double a = 4.0, b = 2.0, h = (a - b) * (a - b) / ((a + b) * (a + b));
             return M_PI * (a + b) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
         }(),
         8.0 * M_PI, true, true},
        {"polyline with a half circle",
         [] { return OdDbCurvePtr(makePolyline({{0, 0, 0}, {4, 0, 1}, {4, 4, 0}})); }, 4.0 + 2.0 * M_PI,
         8.0 + 2.0 * M_PI, false, false},
        {"closed square",
         [] { return OdDbCurvePtr(makePolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true)); }, 8.0, 4.0,
         true, false},
        {"rational quarter circle",
         [] {
             // Control points at the corner of the unit square with weights 1, sqrt(0.5), 1 give
             // an exact quarter circle, not an approximation, so length pi / 2 and the segment
             // area can be demanded tightly. Leaving the weights out would give a parabola.
             OdDbSplinePtr s = OdDbSpline::createObject();
             OdGePoint3dArray points;
             points.append(OdGePoint3d(1, 0, 0));
             points.append(OdGePoint3d(1, 1, 0));
             points.append(OdGePoint3d(0, 1, 0));
             // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. Repeating the end knots
             // three times makes the curve start and finish exactly on the outer control points.
             OdGeDoubleArray knots, weights;
             for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
                 knots.append(k);
             for (double w : {1.0, std::sqrt(0.5), 1.0})
                 weights.append(w);
             s->setNurbsData(2, true, false, false, points, knots, weights);
             return OdDbCurvePtr(s);
         },
         M_PI / 2.0, 0.5 * (M_PI / 2.0 - 1.0), false, false},
        {"leader", [] {
             // The two segments measure 5 and 3, giving 8. Closing the path from (6, 4) back to
             // the origin leaves a triangle of area 6.
             OdDbLeaderPtr l = OdDbLeader::createObject();
             l->appendVertex(OdGePoint3d(0, 0, 0));
             l->appendVertex(OdGePoint3d(3, 4, 0));
             l->appendVertex(OdGePoint3d(6, 4, 0));
             return OdDbCurvePtr(l);
         },
         8.0, 1.0 / 2.0 * 12.0, false, false},
    };
}

} // namespace

// Runs the same questions over every row and checks the answers against the table and against one
// another. The ASSERT macros leave the whole test at the first failed call, so later rows are then
// not reached, while the EXPECT macros record a failure and go on.
TEST(DbEntityCurve, QueriesAgreeWithEachOther)
{
    for (const CurveCase& c : curveCases()) {
        SCOPED_TRACE(c.name);
        OdDbCurvePtr curve = c.make();
        // The area starts at -1 because the line expects 0: a call that reported success without
        // writing a result would otherwise pass.
        double start = 0.0, end = 0.0, dist = 0.0, param = 0.0, area = -1.0;
        OdGePoint3d startPoint, endPoint, p, q;
        ASSERT_EQ(curve->getStartParam(start), eOk);
        ASSERT_EQ(curve->getEndParam(end), eOk);
        ASSERT_EQ(curve->getStartPoint(startPoint), eOk);
        ASSERT_EQ(curve->getEndPoint(endPoint), eOk);
        ASSERT_EQ(curve->getPointAtParam(start, p), eOk);
        EXPECT_TRUE(Near(p, startPoint));
        ASSERT_EQ(curve->getPointAtParam(end, p), eOk);
        EXPECT_TRUE(Near(p, endPoint));
        // The distance at the end parameter is the full length. For closed curves this also
        // requires the end parameter to mean one complete turn, not distance zero again.
        ASSERT_EQ(curve->getDistAtParam(end, dist), eOk);
        EXPECT_NEAR(dist, c.length, 1e-6 * c.length);
        EXPECT_EQ(curve->isClosed(), c.closed);
        EXPECT_EQ(curve->isPeriodic(), c.periodic);
        ASSERT_EQ(curve->getArea(area), eOk);
        // The lower bound of 1 keeps an absolute tolerance for the line, whose area of 0 would
        // otherwise demand an exact match.
        EXPECT_NEAR(area, c.area, 1e-7 * std::max(1.0, c.area));

        // A third of the way along, there and back.
        ASSERT_EQ(curve->getParamAtDist(c.length / 3.0, param), eOk);
        // A third of the length falls inside a segment in the rows made of segments. The closed
        // square, for example, is at 8 / 3, past its corner at 2 and before the one at 4. The
        // derivative checks below rely on this, since a corner has no single tangent.
        ASSERT_EQ(curve->getDistAtParam(param, dist), eOk);
        EXPECT_NEAR(dist, c.length / 3.0, 1e-7 * c.length);
        // Reaches the same spot by two routes, directly by distance and through the parameter
        // found above, and then goes back from the point to parameter and distance.
        ASSERT_EQ(curve->getPointAtDist(c.length / 3.0, p), eOk);
        ASSERT_EQ(curve->getPointAtParam(param, q), eOk);
        EXPECT_TRUE(Near(p, q, 1e-7));
        double back = 0.0;
        ASSERT_EQ(curve->getParamAtPoint(p, back), eOk);
        // Parameter ranges differ between curve types, so the tolerance grows with the range
        // instead of being a fixed number.
        EXPECT_NEAR(back, param, 1e-7 * std::max(1.0, end - start));
        ASSERT_EQ(curve->getDistAtPoint(p, dist), eOk);
        EXPECT_NEAR(dist, c.length / 3.0, 1e-6 * c.length);

        // Derivatives against differences of points.
        const double h = 1e-5 * (end - start);
        OdGePoint3d before, after;
        ASSERT_EQ(curve->getPointAtParam(param - h, before), eOk);
        ASSERT_EQ(curve->getPointAtParam(param + h, after), eOk);
        OdGeVector3d d1, d2, d1AtPoint;
        // A central difference across 2h, compared with a tolerance relative to the derivative's
        // length once that exceeds 1.
        ASSERT_EQ(curve->getFirstDeriv(param, d1), eOk);
        EXPECT_TRUE(Near(d1, (after - before) / (2.0 * h), 1e-4 * std::max(1.0, d1.length())));
        // The overload taking a point must first find the parameter itself, so it is compared with
        // the result for the known parameter.
        ASSERT_EQ(curve->getFirstDeriv(p, d1AtPoint), eOk);
        EXPECT_TRUE(Near(d1AtPoint, d1, 1e-6 * std::max(1.0, d1.length())));
        // Dividing by h squared magnifies the rounding in the points, so this check is looser than
        // the one for the first derivative.
        ASSERT_EQ(curve->getSecondDeriv(param, d2), eOk);
        EXPECT_TRUE(Near(d2, ((after - p) - (p - before)) / (h * h), 1e-3 * std::max(1.0, d2.length())));

        // The nearest point to a point just off the curve is the point.
        OdGePlane plane;
        OdDb::Planarity planarity;
        ASSERT_EQ(curve->getPlane(plane, planarity), eOk);
        // A step along the plane normal is perpendicular to a planar curve, so the nearest point
        // must be the one it started from. Where the curve is not reported as planar the step is
        // zero, and the query gets the point itself.
        const OdGeVector3d off = planarity == OdDb::kPlanar ? plane.normal() * 0.01 : OdGeVector3d();
        ASSERT_EQ(curve->getClosestPointTo(p + off, q), eOk);
        EXPECT_TRUE(Near(q, p, 1e-7));

        // Questions outside the curve are refused, the answer left alone.
        OdGePoint3d untouched(7, 7, 7);
        // Lies beyond the end whatever the range, and applies to the circle and ellipse as well:
        // their parameters are refused past a full turn rather than wrapped.
        EXPECT_EQ(curve->getPointAtParam(end + 0.5 * (end - start) + 1.0, untouched), eInvalidInput);
        EXPECT_EQ(curve->getParamAtDist(c.length * 1.5, param), eInvalidInput);
        EXPECT_EQ(curve->getParamAtDist(-1.0, param), eInvalidInput);
        EXPECT_EQ(curve->getParamAtPoint(OdGePoint3d(100, -100, 50), param), ePointNotOnEntity);
        EXPECT_EQ(untouched, OdGePoint3d(7, 7, 7));
    }
}

// Whole parameters are vertex indices, and the fraction is the share of the segment that follows.
// On an arc segment that share is measured by angle.
TEST(DbEntityCurve, PolylineParametersCountVerticesAndArcsByAngle)
{
    OdDbPolylinePtr pline = makePolyline({{0, 0, 0}, {4, 0, 1}, {4, 4, 0}});
    OdGePoint3d p;
    ASSERT_EQ(pline->getPointAtParam(1.0, p), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(4, 0, 0)));
    // Half way round the half circle is its far side.
    ASSERT_EQ(pline->getPointAtParam(1.5, p), eOk);
    // The arc is centred on (4, 2) with radius 2. Parameter 1.5 is 90 of its 180 degrees
    // counterclockwise from (4, 0), which gives (6, 2).
    EXPECT_TRUE(Near(p, OdGePoint3d(6, 2, 0)));
    OdGeVector3d d;
    // A straight segment spans one unit of parameter, so its derivative is the whole segment
    // vector and not a unit direction.
    ASSERT_EQ(pline->getFirstDeriv(0.5, d), eOk);
    EXPECT_TRUE(Near(d, OdGeVector3d(4, 0, 0)));
    double param = 0.0;
    ASSERT_EQ(pline->getParamAtPoint(OdGePoint3d(4, 0, 0), param), eOk);
    EXPECT_NEAR(param, 1.0, 1e-9);
}

// Without the flag the answer stays on the drawn curve and falls back to an end. With it, the
// curve is continued in its own shape: a line as a line, an arc round its circle.
TEST(DbEntityCurve, ClosestPointExtendsOnlyWhenAsked)
{
    OdDbLinePtr line = makeLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdGePoint3d p;
    ASSERT_EQ(line->getClosestPointTo(OdGePoint3d(3, 1, 0), p), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(1, 0, 0)));
    ASSERT_EQ(line->getClosestPointTo(OdGePoint3d(3, 1, 0), p, true), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(3, 0, 0)));

    OdDbArcPtr arc = makeArc(OdGePoint3d(), 1.0, 0, 90);
    ASSERT_EQ(arc->getClosestPointTo(OdGePoint3d(-2, 0, 0), p), eOk);
    // Of the arc's ends, (0, 1) is about 2.24 away and (1, 0) is 3 away, so the first one wins.
    EXPECT_TRUE(Near(p, OdGePoint3d(0, 1, 0)));
    ASSERT_EQ(arc->getClosestPointTo(OdGePoint3d(-2, 0, 0), p, true), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(-1, 0, 0)));

    // An open polyline continues past its ends, never between them.
    OdDbPolylinePtr pline = makePolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    ASSERT_EQ(pline->getClosestPointTo(OdGePoint3d(2.5, 5, 0), p, true), eOk);
    // The last segment runs up x = 2 and is carried on beyond (2, 2) to the height of the given
    // point.
    EXPECT_TRUE(Near(p, OdGePoint3d(2, 5, 0)));
    ASSERT_EQ(pline->getClosestPointTo(OdGePoint3d(1, -1, 0), p, true), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(1, 0, 0)));

    // Seen along z, a sloping line's nearest point is above the given one.
    OdDbLinePtr slope = makeLine(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 10));
    ASSERT_EQ(slope->getClosestPointTo(OdGePoint3d(5, 1, 0), OdGeVector3d::kZAxis, p), eOk);
    // The plain nearest point in space would be (2.5, 0, 2.5). Looking along z, the match is made
    // in the xy plane at (5, 0) and then lifted onto the line.
    EXPECT_TRUE(Near(p, OdGePoint3d(5, 0, 5)));
    // A zero vector gives no direction to look along, so the call is refused.
    EXPECT_EQ(slope->getClosestPointTo(OdGePoint3d(5, 1, 0), OdGeVector3d(), p), eInvalidInput);
}

// The direction is kept at unit length, so parameter and distance from the base point are the same
// number. Questions that need a finite end are refused.
TEST(DbEntityCurve, UnboundedLinesMeasureFromTheirBasePoint)
{
    OdDbRayPtr ray = OdDbRay::createObject();
    ray->setBasePoint(OdGePoint3d(1, 1, 0));
    // Given with length 3 on purpose: if it were stored unscaled, the distance at parameter 5
    // would be 15.
    ray->setUnitDir(OdGeVector3d(0, 3, 0));
    EXPECT_TRUE(Near(ray->unitDir(), OdGeVector3d(0, 1, 0)));
    double start = -1.0, end = 0.0, dist = 0.0;
    ASSERT_EQ(ray->getStartParam(start), eOk);
    EXPECT_EQ(start, 0.0);
    ASSERT_EQ(ray->getEndParam(end), eOk);
    EXPECT_TRUE(std::isinf(end));
    ASSERT_EQ(ray->getDistAtParam(5.0, dist), eOk);
    EXPECT_DOUBLE_EQ(dist, 5.0);
    OdGePoint3d p;
    ASSERT_EQ(ray->getPointAtDist(2.0, p), eOk);
    EXPECT_TRUE(Near(p, OdGePoint3d(1, 3, 0)));
    // The parameter range ends at infinity, so there is no end point to return, and no area
    // either.
    EXPECT_NE(ray->getEndPoint(p), eOk);
    double area = 0.0;
    EXPECT_NE(ray->getArea(area), eOk);

    OdDbXlinePtr xline = OdDbXline::createObject();
    xline->setBasePoint(OdGePoint3d(0, 0, 0));
    // The second point only sets the direction. Parameter 1 is at (1, 0, 0), not at (2, 0, 0), and
    // points behind the base have negative parameters.
    xline->setSecondPoint(OdGePoint3d(2, 0, 0));
    EXPECT_TRUE(Near(xline->unitDir(), OdGeVector3d(1, 0, 0)));
    double param = 0.0;
    ASSERT_EQ(xline->getParamAtPoint(OdGePoint3d(-4, 0, 0), param), eOk);
    EXPECT_DOUBLE_EQ(param, -4.0);
    EXPECT_THROW(xline->setUnitDir(OdGeVector3d()), OdError);

    OdGeExtents3d extents;
    // Unbounded entities have no box. An error tells callers so, instead of a huge or empty box.
    EXPECT_EQ(ray->getGeomExtents(extents), eInvalidExtents);
    EXPECT_EQ(xline->getGeomExtents(extents), eInvalidExtents);
}

TEST(DbEntityCurve, ExtentsFollowTheCurves)
{
    // Holds entities rather than curves because the table also contains a text.
    struct Case
    {
        const char* name;
        std::function<OdDbEntityPtr()> make;
        OdGePoint3d min, max;
    };
    const double s10 = std::sin(10 * kDeg), c10 = std::cos(10 * kDeg);
    // An ellipse turned by 30 degrees: half widths from both radii.
    const double a = 3.0, b = 1.5, c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
    // The half width along an axis combines both radii: sqrt(9 * 0.75 + 2.25 * 0.25) is about
    // 2.704. The end of the major axis alone reaches just 2.598, so a box built from the axis ends
    // would be too small.
    const double hx = std::sqrt(a * a * c30 * c30 + b * b * s30 * s30);
    const double hy = std::sqrt(a * a * s30 * s30 + b * b * c30 * c30);
    // The arcs show why end points are not enough: the one from 350 to 10 degrees reaches x = 2 at
    // angle zero, though its ends stop at about 1.97. The bulged polyline's half circle from (0,
    // 0) to (2, 0) runs counterclockwise and therefore dips to y = -1.
    const Case cases[] = {
        {"arc across zero", [] { return OdDbEntityPtr(makeArc(OdGePoint3d(), 2.0, 350, 10)); },
         OdGePoint3d(2 * c10, -2 * s10, 0), OdGePoint3d(2, 2 * s10, 0)},
        {"arc across 90", [] { return OdDbEntityPtr(makeArc(OdGePoint3d(1, 1, 0), 1.0, 45, 135)); },
         OdGePoint3d(1 - std::sqrt(0.5), 1 + std::sqrt(0.5), 0), OdGePoint3d(1 + std::sqrt(0.5), 2, 0)},
        {"circle standing in xz",
         [] { return OdDbEntityPtr(makeCircle(OdGePoint3d(0, 5, 0), 1.0, OdGeVector3d(0, 1, 0))); },
         OdGePoint3d(-1, 5, -1), OdGePoint3d(1, 5, 1)},
        {"thick circle",
         [] {
             OdDbCirclePtr c = makeCircle(OdGePoint3d(), 1.0);
             // Thickness extrudes the circle along its normal, so the box grows from z = 0 to z =
             // 2 and keeps its width.
             c->setThickness(2.0);
             return OdDbEntityPtr(c);
         },
         OdGePoint3d(-1, -1, 0), OdGePoint3d(1, 1, 2)},
        {"rotated ellipse",
         [=] {
             OdDbEllipsePtr e = OdDbEllipse::createObject();
             e->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(a * c30, a * s30, 0), b / a);
             return OdDbEntityPtr(e);
         },
         OdGePoint3d(1 - hx, 1 - hy, 0), OdGePoint3d(1 + hx, 1 + hy, 0)},
        {"bulged polyline", [] { return OdDbEntityPtr(makePolyline({{0, 0, 1}, {2, 0, 0}, {2, 1, 0}})); },
         OdGePoint3d(0, -1, 0), OdGePoint3d(2, 1, 0)},
        {"wide polyline",
         [] {
             OdDbPolylinePtr p = makePolyline({{0, 0, 0}, {4, 0, 0}});
             // Half the width lies on either side of the centre line, hence -0.5 to 0.5 in y.
             p->setConstantWidth(1.0);
             return OdDbEntityPtr(p);
         },
         // Square ends: the band does not reach past the vertices.
         OdGePoint3d(0, -0.5, 0), OdGePoint3d(4, 0.5, 0)},
        {"polyline at an elevation, seen from below",
         [] {
             OdDbPolylinePtr p = makePolyline({{0, 0, 0}, {1, 2, 0}});
             // The vertices and the elevation are in the polyline's own plane. With the normal
             // along -z, the vertex (1, 2) at elevation 3 lands on (-1, 2, -3) in the world.
             p->setNormal(OdGeVector3d(0, 0, -1));
             p->setElevation(3.0);
             return OdDbEntityPtr(p);
         },
         // The plane's x axis points along -x when it faces down.
         OdGePoint3d(-1, 0, -3), OdGePoint3d(0, 2, -3)},
        {"text turned upright",
         [] {
             // Unrotated, the two characters would fill a box 2 wide and 1 high from the origin.
             // The quarter turn sends the width up y and the height to -x.
             OdDbTextPtr t = OdDbText::createObject();
             t->setTextString(OdString("AB"));
             t->setHeight(1.0);
             t->setRotation(M_PI / 2);
             return OdDbEntityPtr(t);
         },
         OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdGeExtents3d extents;
        ASSERT_EQ(c.make()->getGeomExtents(extents), eOk);
        EXPECT_TRUE(SameExtents(extents, c.min, c.max, 1e-9));
    }
}
