#include "drawing/OdDbXline.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"

ODDB_DEFINE_MEMBERS(OdDbXline)
ODDB_DEFINE_MEMBERS(OdDbRay)

namespace {

OdGeVector3d checkedUnit(const OdGeVector3d& direction)
{
    if (direction.isZeroLength())
        throw OdError(eInvalidInput);
    return direction.normal();
}

void composeLineGroups(OdDxfGroupList& groups, const char* marker)
{
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(marker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
}

} // namespace

// ---- OdDbXline ----

void OdDbXline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    composeLineGroups(groups, kMarker);
}

OdGePoint3d OdDbXline::basePoint() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbXline::setBasePoint(const OdGePoint3d& point)
{
    setPoint3d(kMarker, 10, point);
}

OdGeVector3d OdDbXline::unitDir() const
{
    return getVector3d(kMarker, 11, OdGeVector3d::kXAxis).normal();
}

void OdDbXline::setUnitDir(const OdGeVector3d& direction)
{
    setVector3d(kMarker, 11, checkedUnit(direction));
}

OdGePoint3d OdDbXline::secondPoint() const
{
    return basePoint() + unitDir();
}

void OdDbXline::setSecondPoint(const OdGePoint3d& point)
{
    setUnitDir(point - basePoint());
}

OdResult OdDbXline::getGeomExtents(OdGeExtents3d&) const
{
    return eInvalidExtents;
}

OdResult OdDbXline::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d dir = transform * unitDir();
    if (dir.isZeroLength())
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    setBasePoint(transform * basePoint());
    setUnitDir(dir);
    return eOk;
}

OdResult OdDbXline::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark,
                                   const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                   const OdGeMatrix3d& viewXform, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeMid) {
        snapPoints.append(basePoint());
        return eOk;
    }
    return OdDbCurve::getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

bool OdDbXline::getCurvePath(OdDbCurvePath& path) const
{
    path.setCurve(std::make_unique<OdGeLine3d>(basePoint(), unitDir()));
    return true;
}

// ---- OdDbRay ----

void OdDbRay::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    composeLineGroups(groups, kMarker);
}

OdGePoint3d OdDbRay::basePoint() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbRay::setBasePoint(const OdGePoint3d& point)
{
    setPoint3d(kMarker, 10, point);
}

OdGeVector3d OdDbRay::unitDir() const
{
    return getVector3d(kMarker, 11, OdGeVector3d::kXAxis).normal();
}

void OdDbRay::setUnitDir(const OdGeVector3d& direction)
{
    setVector3d(kMarker, 11, checkedUnit(direction));
}

OdGePoint3d OdDbRay::secondPoint() const
{
    return basePoint() + unitDir();
}

void OdDbRay::setSecondPoint(const OdGePoint3d& point)
{
    setUnitDir(point - basePoint());
}

OdResult OdDbRay::getGeomExtents(OdGeExtents3d&) const
{
    return eInvalidExtents;
}

OdResult OdDbRay::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d dir = transform * unitDir();
    if (dir.isZeroLength())
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    setBasePoint(transform * basePoint());
    setUnitDir(dir);
    return eOk;
}

OdResult OdDbRay::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                                 const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                                 OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeEnd) {
        snapPoints.append(basePoint());
        return eOk;
    }
    return OdDbCurve::getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

bool OdDbRay::getCurvePath(OdDbCurvePath& path) const
{
    path.setCurve(std::make_unique<OdGeRay3d>(basePoint(), unitDir()));
    return true;
}
