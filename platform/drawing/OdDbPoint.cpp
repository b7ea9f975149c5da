/*
 * Stores a point entity as groups in its kMarker section, with a getter and a setter for each
 * property. The extents, the plane and the node snap are worked out from those values at each
 * call. transformBy has to change position, normal, rotation and thickness together, because the
 * angle and the thickness are both measured against the normal.
 */
#include "drawing/OdDbPoint.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdError.h"
#include "drawing/OdGePlane.h"

ODDB_DEFINE_MEMBERS(OdDbPoint)

namespace {
const int kOrder[] = {10, 39, 210, 50};
} // namespace

void OdDbPoint::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
}

OdGePoint3d OdDbPoint::position() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbPoint::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, position, kOrder);
}

double OdDbPoint::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDbPoint::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kOrder);
}

OdGeVector3d OdDbPoint::normal() const
{
    return getNormal(kMarker);
}

void OdDbPoint::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    putNormal(kMarker, normal, kOrder);
}

double OdDbPoint::ecsRotation() const
{
    return getAngle(kMarker, 50);
}

void OdDbPoint::setEcsRotation(double rotation)
{
    putOptionalAngle(kMarker, 50, rotation, kOrder);
}

OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    extents.addPoint(position());
    const double t = thickness();
    // A point at (1, 2, 0) with thickness 5 along (0, 0, 1) spans z from 0 to 5.
    if (t != 0.0)
        extents.expandBy(normal() * t);
    return eOk;
}

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The lambda enters this same method again, without virtual dispatch; the steps below run when
    // changePackedGroups returns false.
    if (this->changePackedGroups([&] { return OdDbPoint::transformBy(transform); }, packed))
        return packed;
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    // The world direction of the x axis is taken with the old angle and normal, before putNormal
    // replaces the normal that the angle refers to.
    const OdGeVector3d xAxis = transform * OdDbEntityUtil::ocsDirection(ecsRotation(), oldNormal);
    const double t = thickness();
    setPosition(transform * position());
    putNormal(kMarker, n, kOrder);
    // An x axis flattened to nothing has no angle, so the old one stays.
    if (!xAxis.isZeroLength())
        setEcsRotation(OdDbEntityUtil::ocsAngle(xAxis, n));
    // The stretch along the new normal scales the thickness: a uniform scale of 2 turns 3 into 6.
    if (t != 0.0)
        setThickness(t * (transform * oldNormal).dotProduct(n));
    return eOk;
}

OdResult OdDbPoint::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                   const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeNode)
        snapPoints.append(position());
    return eOk;
}

OdResult OdDbPoint::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    plane.set(position(), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
