/*
 * Gives SOLID, TRACE and 3DFACE entities their geometry by reading and writing DXF groups under
 * each class's marker, with no copy of the corners kept here. Solids and traces store their
 * corners in the coordinate system set by their normal, so reads and writes convert through
 * normal(), and a change of normal must rewrite all four corners. Faces store world points and
 * have no normal, but keep a bit mask of hidden edges. Outlines, extents and transforms are built
 * on these corner accessors.
 */
#include "drawing/OdDbSolid.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbFace.h"
#include "drawing/OdDbTrace.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

ODDB_DEFINE_MEMBERS(OdDbSolid)
ODDB_DEFINE_MEMBERS(OdDbTrace)
ODDB_DEFINE_MEMBERS(OdDbFace)

namespace {

// The face list has no 39 or 210, as a face has neither thickness nor normal; it has the edge
// flags in 70 instead.
const int kTraceOrder[] = {10, 11, 12, 13, 39, 210};
const int kFaceOrder[] = {10, 11, 12, 13, 70};

// Corners 0 to 3 lie in groups 10 to 13, so index 2 gives 12. The edge methods call this too, just
// for its range check.
int pointCode(OdUInt16 index)
{
    if (index > 3)
        throw OdError_InvalidIndex();
    return 10 + index;
}

void composeCorners(OdDxfGroupList& groups, const char* marker)
{
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(marker)));
    for (int code = 10; code <= 13; ++code)
        groups.push_back(OdDxfGroup::fromPoint(code, 0.0, 0.0, 0.0));
}

// Skips edges without length, so a triangle stored with its last two corners equal gives three
// lines.
void appendEdge(OdDbCurvePath& path, const OdGePoint3d& a, const OdGePoint3d& b)
{
    if (!a.isEqualTo(b))
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(a, b));
}

} // namespace

// ---- SOLID and TRACE ----

void OdDbTraceData::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeCorners(groups, kMarker);
}

void OdDbTraceData::getPointAt(OdUInt16 pointIndex, OdGePoint3d& point) const
{
    point = getOcsPoint(kMarker, pointCode(pointIndex), normal());
}

void OdDbTraceData::setPointAt(OdUInt16 pointIndex, const OdGePoint3d& point)
{
    // The point is converted with the normal stored at this moment, so a new normal must be
    // written before the corners.
    putPoint(kMarker, pointCode(pointIndex), OdDbEntityUtil::wcsToOcs(point, normal()), kTraceOrder);
}

double OdDbTraceData::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDbTraceData::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kTraceOrder);
}

OdGeVector3d OdDbTraceData::normal() const
{
    return getNormal(kMarker);
}

void OdDbTraceData::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // World corners are read under the old normal and stored again under the new one, which keeps
    // them in place. Turning the normal from +z to -z changes the stored x of world point (5,2,0)
    // from 5 to -5.
    OdGePoint3d p[4];
    for (OdUInt16 i = 0; i < 4; ++i)
        getPointAt(i, p[i]);
    putNormal(kMarker, normal, kTraceOrder);
    for (OdUInt16 i = 0; i < 4; ++i)
        setPointAt(i, p[i]);
}

bool OdDbTraceData::getCurvePath(OdDbCurvePath& path) const
{
    OdGePoint3d p[4];
    for (OdUInt16 i = 0; i < 4; ++i)
        getPointAt(i, p[i]);
    // The outline visits corners 0, 1, 3, 2. For (0,0), (1,0), (0,1), (1,1) that is a square,
    // while counting order would cross itself.
    appendEdge(path, p[0], p[1]);
    appendEdge(path, p[1], p[3]);
    appendEdge(path, p[3], p[2]);
    appendEdge(path, p[2], p[0]);
    if (path.isEmpty())
        return false;
    path.setClosed(true);
    path.setPlane(OdGePlane(p[0], normal()));
    return true;
}

OdResult OdDbTraceData::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    for (OdUInt16 i = 0; i < 4; ++i) {
        OdGePoint3d p;
        getPointAt(i, p);
        extents.addPoint(p);
    }
    // Thickness is signed: a flat solid at z 0 with normal +z and thickness -3 spans z from -3 to
    // 0.
    const double t = thickness();
    if (t != 0.0)
        extents.expandBy(normal() * t);
    return eOk;
}

OdResult OdDbTraceData::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    // Fails before anything is written, so a refused matrix leaves the entity unchanged.
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    OdGePoint3d p[4];
    for (OdUInt16 i = 0; i < 4; ++i) {
        getPointAt(i, p[i]);
        p[i] = transform * p[i];
    }
    const double t = thickness();
    assertWriteEnabled();
    putNormal(kMarker, n, kTraceOrder);
    for (OdUInt16 i = 0; i < 4; ++i)
        setPointAt(i, p[i]);
    // The dot product carries both scale and direction: scaling by 2 turns normal (0,0,1) into
    // (0,0,2), so thickness 3 becomes 6, and an opposite new normal flips the sign.
    if (t != 0.0)
        setThickness(t * (transform * oldNormal).dotProduct(n));
    return eOk;
}

OdResult OdDbTraceData::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    OdGePoint3d p;
    getPointAt(0, p);
    plane.set(p, normal());
    planarity = OdDb::kPlanar;
    return eOk;
}

// ---- 3DFACE ----

void OdDbFace::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeCorners(groups, kMarker);
}

void OdDbFace::getVertexAt(OdUInt16 vertexIndex, OdGePoint3d& point) const
{
    point = getPoint3d(kMarker, pointCode(vertexIndex));
}

void OdDbFace::setVertexAt(OdUInt16 vertexIndex, const OdGePoint3d& point)
{
    putPoint(kMarker, pointCode(vertexIndex), point, kFaceOrder);
}

bool OdDbFace::isEdgeVisibleAt(OdUInt16 edgeIndex) const
{
    // Called only to throw for an index above 3.
    pointCode(edgeIndex);
    // A set bit hides its edge: flags 5 hide edges 0 and 2.
    return (getInt16(kMarker, 70) & (1 << edgeIndex)) == 0;
}

void OdDbFace::makeEdgeVisibleAt(OdUInt16 edgeIndex)
{
    pointCode(edgeIndex);
    putOptionalInt16(kMarker, 70, getInt16(kMarker, 70) & ~(1 << edgeIndex), 0, kFaceOrder);
}

void OdDbFace::makeEdgeInvisibleAt(OdUInt16 edgeIndex)
{
    pointCode(edgeIndex);
    putInt16(kMarker, 70, getInt16(kMarker, 70) | (1 << edgeIndex), kFaceOrder);
}

bool OdDbFace::getCurvePath(OdDbCurvePath& path) const
{
    OdGePoint3d p[4];
    for (OdUInt16 i = 0; i < 4; ++i)
        getVertexAt(i, p[i]);
    // Edge i joins corner i to the next in counting order, unlike in a trace, and edge 3 returns
    // to corner 0. The result is false when every edge is hidden or without length.
    for (OdUInt16 i = 0; i < 4; ++i)
        if (isEdgeVisibleAt(i))
            appendEdge(path, p[i], p[(i + 1) % 4]);
    return !path.isEmpty();
}

OdResult OdDbFace::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    // Corners count even where their edges are hidden.
    for (OdUInt16 i = 0; i < 4; ++i) {
        OdGePoint3d p;
        getVertexAt(i, p);
        extents.addPoint(p);
    }
    return eOk;
}

OdResult OdDbFace::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // With no normal to keep in step, each corner is transformed on its own and no matrix is
    // refused here.
    for (OdUInt16 i = 0; i < 4; ++i) {
        OdGePoint3d p;
        getVertexAt(i, p);
        setVertexAt(i, transform * p);
    }
    return eOk;
}
