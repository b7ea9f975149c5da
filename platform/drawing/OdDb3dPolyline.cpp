/*
 * Presents a polyline in space as typed accessors over its group codes, with its vertices held as
 * sub-entities. Positions are used directly as world points, with no normal or elevation applied,
 * and the segments are all straight. curvePoints gathers the points on the curve for both
 * getCurvePath and getGeomExtents, while transformBy goes through the sub-entities itself because
 * it must also move the control vertices that curvePoints leaves out.
 */
#include "drawing/OdDb3dPolyline.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"

ODDB_DEFINE_MEMBERS(OdDb3dPolyline)

namespace {

const int kOrder[] = {66, 10, 70, 75, 210};

// Bits of group 70; k3dPolyline is set in the default groups and again by setPolyType.
enum PolylineFlags { kClosed = 1, kSplineFit = 4, k3dPolyline = 8 };

std::vector<OdGePoint3d> curvePoints(const OdDbEntity* owner)
{
    std::vector<OdGePoint3d> result;
    for (const OdDbObjectId& id : owner->subentityIds()) {
        // Opened once and cast twice, so that both vertex classes are tried on the same object.
        OdDbObjectPtr object = id.openObject();
        OdDb3dPolylineVertexPtr v = OdDb3dPolylineVertex::cast(object.get());
        if (!v.isNull()) {
            if (v->vertexType() != OdDb::k3dControlVertex)
                result.push_back(v->position());
            continue;
        }
        // Some writers leave the 3-D flag off the vertices: they are read as
        // plain vertices, whose points are the polyline's all the same.
        OdDb2dVertexPtr plain = OdDb2dVertex::cast(object.get());
        if (!plain.isNull() && plain->vertexType() != OdDb::k2dSplineCtlVertex)
            result.push_back(plain->position());
    }
    return result;
}

} // namespace

void OdDb3dPolyline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(66, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, k3dPolyline));
}

OdDb::Poly3dType OdDb3dPolyline::polyType() const
{
    if (!(getInt16(kMarker, 70) & kSplineFit))
        return OdDb::k3dSimplePoly;
    // Any surface type other than 5 reads as cubic, including an absent or unknown one.
    return getInt16(kMarker, 75) == 5 ? OdDb::k3dQuadSplinePoly : OdDb::k3dCubicSplinePoly;
}

void OdDb3dPolyline::setPolyType(OdDb::Poly3dType type)
{
    assertWriteEnabled();
    // The closed bit is kept: a closed spline with flags 13 set to simple gives 9, and the surface
    // type goes to 0.
    int flags = getInt16(kMarker, 70) & ~kSplineFit;
    int surface = 0;
    if (type != OdDb::k3dSimplePoly) {
        flags |= kSplineFit;
        surface = type == OdDb::k3dQuadSplinePoly ? 5 : 6;
    }
    putInt16(kMarker, 70, flags | k3dPolyline, kOrder);
    putOptionalInt16(kMarker, 75, surface, 0, kOrder);
}

bool OdDb3dPolyline::isClosed() const
{
    return (getInt16(kMarker, 70) & kClosed) != 0;
}

void OdDb3dPolyline::setClosed(bool closed)
{
    const int flags = getInt16(kMarker, 70);
    // Touches the closed bit alone, so 8 becomes 9 and the 3-D flag stays.
    putInt16(kMarker, 70, closed ? flags | kClosed : flags & ~kClosed, kOrder);
}

OdSmartPtr<OdDbObjectIterator> OdDb3dPolyline::vertexIterator() const
{
    return OdDbEntityUtil::subentityIterator(this);
}

OdDbObjectId OdDb3dPolyline::appendVertex(OdDb3dPolylineVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullEntityPointer);
    return appendSubentity(vertex);
}

OdDbObjectPtr OdDb3dPolyline::openSequenceEnd(OdDb::OpenMode mode) const
{
    return sequenceEndId().openObject(mode);
}

bool OdDb3dPolyline::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<OdGePoint3d> points = curvePoints(this);
    const size_t n = points.size();
    // A single point makes no segment; the path is then left as it came in.
    if (n < 2)
        return false;
    const bool closed = isClosed();
    // When closed, the modulo joins the last point to the first: three points give three segments,
    // against two when open.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i)
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(points[i], points[(i + 1) % n]));
    path.setClosed(closed);
    return true;
}

OdResult OdDb3dPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    extents = OdGeExtents3d();
    // Straight segments never leave the box of their end points, so the points suffice, and a
    // single vertex still has extents although it has no path.
    const std::vector<OdGePoint3d> points = curvePoints(this);
    if (points.empty())
        return eInvalidExtents;
    extents.addPoints(points);
    return eOk;
}

OdResult OdDb3dPolyline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    for (const OdDbObjectId& id : subentityIds()) {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        OdDb3dPolylineVertexPtr v = OdDb3dPolylineVertex::cast(object.get());
        if (!v.isNull()) {
            v->setPosition(transform * v->position());
            continue;
        }
        // Plain vertices have to move as well, since curvePoints counts them as part of the curve.
        OdDb2dVertexPtr plain = OdDb2dVertex::cast(object.get());
        if (!plain.isNull())
            plain->setPosition(transform * plain->position());
    }
    return eOk;
}
