/*
 * Presents a planar polyline as typed accessors over its group codes, with the vertices held as
 * separate sub-entities that are opened by id when needed. Flags, elevation, normal, thickness and
 * default widths live in the polyline's own groups, so the vertices supply only x, y, bulge and
 * widths to the geometry. curveVertices feeds getCurvePath, which builds the world-space pieces,
 * and getGeomExtents takes the box of that path and enlarges it for width and thickness.
 * transformBy rewrites both the vertices and the polyline's groups, and does its checks before it
 * changes a number.
 */
#include "drawing/OdDb2dPolyline.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeLinearEnt3d.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDb2dPolyline)

namespace {

// The group codes in sequence, handed to each put call; composeDefaultGroups pushes 66, 10 and 70
// in the same relative order.
const int kOrder[] = {66, 10, 39, 70, 40, 41, 71, 72, 73, 74, 75, 210};

// Bits of group 70. Setters change their own bits and write the others back as read.
enum PolylineFlags { kClosed = 1, kCurveFit = 2, kSplineFit = 4, kPlinegen = 128 };

// Widths here are the vertex's own values, without the polyline's defaults that planeVertices
// fills in.
struct VertexData
{
    OdGePoint3d position;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// The vertices on the curve, in order (spline-frame vertices left out).
std::vector<VertexData> curveVertices(const OdDbEntity* owner)
{
    std::vector<VertexData> result;
    for (const OdDbObjectId& id : owner->subentityIds()) {
        OdDb2dVertexPtr v = OdDb2dVertex::cast(id.openObject());
        if (v.isNull() || v->vertexType() == OdDb::k2dSplineCtlVertex)
            continue;
        result.push_back({v->position(), v->bulge(), v->startWidth(), v->endWidth()});
    }
    return result;
}

} // namespace

void OdDb2dPolyline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(66, OdDxfGroup::Kind::Int16, 1));
    // Only z of this point carries data: it is the elevation.
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
}

OdDb::Poly2dType OdDb2dPolyline::polyType() const
{
    // Spline fit is tested before curve fit, so flags 6 with group 75 at 5 give a quadratic
    // spline. With the spline bit set, any value of group 75 other than 5 reads as cubic.
    const int flags = getInt16(kMarker, 70);
    if (flags & kSplineFit)
        return getInt16(kMarker, 75) == 5 ? OdDb::k2dQuadSplinePoly : OdDb::k2dCubicSplinePoly;
    if (flags & kCurveFit)
        return OdDb::k2dFitCurvePoly;
    return OdDb::k2dSimplePoly;
}

void OdDb2dPolyline::setPolyType(OdDb::Poly2dType type)
{
    assertWriteEnabled();
    // Both fit bits are cleared first so that the types exclude each other, while closed and
    // linetype generation survive: 131 becomes 129, and then 133 for a quadratic spline.
    int flags = getInt16(kMarker, 70) & ~(kCurveFit | kSplineFit);
    int surface = 0;
    switch (type) {
    case OdDb::k2dFitCurvePoly:
        flags |= kCurveFit;
        break;
    case OdDb::k2dQuadSplinePoly:
        flags |= kSplineFit;
        surface = 5;
        break;
    case OdDb::k2dCubicSplinePoly:
        flags |= kSplineFit;
        surface = 6;
        break;
    default:
        break;
    }
    putInt16(kMarker, 70, flags, kOrder);
    putOptionalInt16(kMarker, 75, surface, 0, kOrder);
}

bool OdDb2dPolyline::isClosed() const
{
    return (getInt16(kMarker, 70) & kClosed) != 0;
}

void OdDb2dPolyline::setClosed(bool closed)
{
    const int flags = getInt16(kMarker, 70);
    putInt16(kMarker, 70, closed ? flags | kClosed : flags & ~kClosed, kOrder);
}

bool OdDb2dPolyline::isLinetypeGenerationOn() const
{
    return (getInt16(kMarker, 70) & kPlinegen) != 0;
}

void OdDb2dPolyline::setLinetypeGenerationOn()
{
    putInt16(kMarker, 70, getInt16(kMarker, 70) | kPlinegen, kOrder);
}

void OdDb2dPolyline::setLinetypeGenerationOff()
{
    putInt16(kMarker, 70, getInt16(kMarker, 70) & ~kPlinegen, kOrder);
}

double OdDb2dPolyline::elevation() const
{
    return getPoint3d(kMarker, 10).z;
}

void OdDb2dPolyline::setElevation(double elevation)
{
    putPoint(kMarker, 10, OdGePoint3d(0.0, 0.0, elevation), kOrder);
}

OdGeVector3d OdDb2dPolyline::normal() const
{
    return getNormal(kMarker);
}

void OdDb2dPolyline::setNormal(const OdGeVector3d& normal)
{
    // Rejected before anything is written, because a zero vector defines no plane for the object
    // coordinates.
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    putNormal(kMarker, normal, kOrder);
}

double OdDb2dPolyline::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDb2dPolyline::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kOrder);
}

double OdDb2dPolyline::defaultStartWidth() const
{
    return getDouble(kMarker, 40);
}

void OdDb2dPolyline::setDefaultStartWidth(double width)
{
    putOptionalDouble(kMarker, 40, width, 0.0, kOrder);
}

double OdDb2dPolyline::defaultEndWidth() const
{
    return getDouble(kMarker, 41);
}

void OdDb2dPolyline::setDefaultEndWidth(double width)
{
    putOptionalDouble(kMarker, 41, width, 0.0, kOrder);
}

OdSmartPtr<OdDbObjectIterator> OdDb2dPolyline::vertexIterator() const
{
    return OdDbEntityUtil::subentityIterator(this);
}

OdDbObjectId OdDb2dPolyline::appendVertex(OdDb2dVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullEntityPointer);
    return appendSubentity(vertex);
}

OdDbObjectPtr OdDb2dPolyline::openSequenceEnd(OdDb::OpenMode mode) const
{
    return sequenceEndId().openObject(mode);
}

OdGePoint3d OdDb2dPolyline::vertexPosition(const OdDb2dVertex& vertex) const
{
    // The vertex's own z is ignored: with normal (0, 0, 1) and elevation 5, a vertex at (1, 2, 0)
    // lies at (1, 2, 5).
    const OdGePoint3d p = vertex.position();
    return OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation()), normal());
}

std::vector<OdDb2dPolyline::PlaneVertex> OdDb2dPolyline::planeVertices() const
{
    std::vector<PlaneVertex> result;
    const double start = defaultStartWidth();
    const double end = defaultEndWidth();
    for (const OdDbObjectId& id : subentityIds()) {
        OdDb2dVertexPtr v = OdDb2dVertex::cast(id.openObject());
        if (v.isNull() || v->vertexType() == OdDb::k2dSplineCtlVertex)
            continue;
        const OdGePoint3d p = v->position();
        PlaneVertex vertex;
        vertex.point = OdGePoint2d(p.x, p.y);
        vertex.bulge = v->bulge();
        // The has tests decide, not the value, so that a vertex can state a width of zero against
        // a nonzero default.
        vertex.startWidth = v->hasStartWidth() ? v->startWidth() : start;
        vertex.endWidth = v->hasEndWidth() ? v->endWidth() : end;
        result.push_back(vertex);
    }
    return result;
}

bool OdDb2dPolyline::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<VertexData> list = curveVertices(this);
    const size_t n = list.size();
    // With fewer than two vertices there is no segment, and the path is left untouched.
    if (n < 2)
        return false;
    const OdGeVector3d nrm = normal();
    const double elev = elevation();
    auto world = [&](const OdGePoint3d& p) { return OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elev), nrm); };
    const bool closed = isClosed();
    // A closed polyline has one more segment, from the last vertex back to the first: four
    // vertices give four segments closed and three open. The modulo below makes that wrap.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const OdGePoint3d a = world(list[i].position), b = world(list[(i + 1) % n].position);
        auto arc = std::make_unique<OdGeCircArc3d>();
        // When no arc can be made from the bulge, a straight piece takes its place. Each segment
        // must yield exactly one piece, or parameter i would no longer fall on vertex i.
        if (list[i].bulge != 0.0 && odgeArcFromBulge(a, b, list[i].bulge, nrm, *arc))
            path.appendPiece(std::move(arc));
        else
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(a, b));
    }
    path.setClosed(closed);
    path.setPlane(OdGePlane(world(list.front().position), nrm));
    return true;
}

OdResult OdDb2dPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    // A hook that takes over supplies both the box and the result, and nothing below is added to
    // it.
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    extents = OdGeExtents3d();
    OdDbCurvePath path;
    if (getCurvePath(path)) {
        extents = path.extents();
    } else {
        // No path means at most one vertex: a single one still gives a point box, none gives an
        // error.
        const std::vector<VertexData> list = curveVertices(this);
        if (list.empty())
            return eInvalidExtents;
        const OdGePoint3d p = list.front().position;
        extents.addPoint(OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation()), normal()));
    }
    // The largest width anywhere sets one margin for the whole box: a default of 2 and a vertex
    // width of 6 give 3. Thin stretches therefore get more room than they need.
    double half = std::max(defaultStartWidth(), defaultEndWidth()) / 2.0;
    std::vector<OdDbPolyline::Vertex> plane;
    for (const VertexData& v : curveVertices(this)) {
        half = std::max(half, std::max(v.startWidth, v.endWidth) / 2.0);
        plane.push_back({OdGePoint2d(v.position.x, v.position.y), v.startWidth, v.endWidth, v.bulge});
    }
    if (half > 0.0)
        extents.inflate(half);
    // The pointed corners where wide straight segments meet reach further.
    for (const OdDbPolyline::Joint& joint : OdDbPolyline::wideJoints(plane, isClosed()))
        if (joint.mitred)
            for (const OdGePoint2d& p : {joint.left, joint.right})
                extents.addPoint(OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation()), normal()));
    // Comes last so that the widened outline is what is extended along the normal; a negative
    // thickness extends it the other way.
    const double t = thickness();
    if (t != 0.0)
        extents.expandBy(normal() * t);
    return eOk;
}

OdResult OdDb2dPolyline::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    double scale = 1.0;
    const bool uniform = OdDbEntityUtil::uniformScale(transform, scale);
    // All vertices are opened and checked before the first one moves, so a refusal leaves the
    // coordinates as they were. A bulge is a circular arc, which uneven scaling would turn into an
    // ellipse. Spline-frame vertices are included, so the frame moves with the curve.
    std::vector<OdDb2dVertexPtr> vertices;
    for (const OdDbObjectId& id : subentityIds()) {
        OdDb2dVertexPtr v = OdDb2dVertex::cast(id.openObject(OdDb::kForWrite));
        if (v.isNull())
            continue;
        if (!uniform && v->bulge() != 0.0)
            return eCannotTransformByNonUniformScalingMatrix;
        vertices.push_back(v);
    }
    if (!uniform) {
        // Widths need one factor even when the plane is stretched unevenly, so the square root of
        // the area factor is used: 4 along x and 1 along y give 2.
        OdGeVector3d xAxis, yAxis;
        OdGeMatrix3d::planeAxes(oldNormal, xAxis, yAxis);
        scale = std::sqrt((transform * xAxis).crossProduct(transform * yAxis).length());
    }
    assertWriteEnabled();
    // Taken before the groups change, since each vertex is converted from the old plane. The
    // transformed plane origin, seen in the new plane, gives the new elevation in its z: elevation
    // 2 moved up by 3 becomes 5.
    const double oldElevation = elevation();
    const OdGePoint3d origin =
        OdDbEntityUtil::wcsToOcs(transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(0, 0, oldElevation), oldNormal), n);
    for (OdDb2dVertexPtr& v : vertices) {
        const auto moveVertex = [&] {
            const OdGePoint3d p = v->position();
            const OdGePoint3d world =
                transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, oldElevation), oldNormal);
            const OdGePoint3d local = OdDbEntityUtil::wcsToOcs(world, n);
            // A vertex stored with z 0 keeps it; any other z is replaced by the new elevation.
            v->setPosition(OdGePoint3d(local.x, local.y, p.z == 0.0 ? 0.0 : local.z));
            // Mirroring reverses the turning direction, which the bulge holds in its sign: 0.5
            // becomes -0.5.
            if (mirrored && v->bulge() != 0.0)
                v->setBulge(-v->bulge());
            v->setStartWidth(v->startWidth() * scale);
            v->setEndWidth(v->endWidth() * scale);
            // The tangent is an angle in the old plane, so it goes through a world direction and
            // is measured again in the new plane.
            if (v->isTangentUsed()) {
                const OdGeVector3d dir = transform * OdDbEntityUtil::ocsDirection(v->tangent(), oldNormal);
                v->setTangent(OdDbEntityUtil::ocsAngle(dir, n));
            }
            return eOk;
        };
        // A vertex changes only numbers and points, as a rule: on its packed groups.
        OdResult moved = eOk;
        // A false return has to mean that moveVertex has not run, because a second run would
        // transform the vertex twice.
        if (!v->changePackedGroups(moveVertex, moved))
            moveVertex();
    }
    const double t = thickness();
    putNormal(kMarker, n, kOrder);
    setElevation(origin.z);
    setDefaultStartWidth(defaultStartWidth() * scale);
    setDefaultEndWidth(defaultEndWidth() * scale);
    // The projection onto the new normal gives both scale and sign: doubling everything turns 3
    // into 6, and a transformed normal pointing against n makes the thickness negative.
    if (t != 0.0)
        setThickness(t * (transform * oldNormal).dotProduct(n));
    return eOk;
}
