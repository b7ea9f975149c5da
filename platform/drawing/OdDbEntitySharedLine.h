#pragma once

// What the two unbounded lines have in common: a base point (10) and a unit
// direction (11) in the class's own section, no extents, and one snap mode
// that lands on the base point. Self names the class (for its marker),
// BaseSnap the mode that snaps to the base point and GeCurve the geometry of
// its curve path. The run-time class hierarchy is unchanged.

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdError.h"

#include <memory>

template <class Self, OdDb::OsnapMode BaseSnap, class GeCurve>
class OdDbUnboundedLine : public OdDbGroupView<OdDbCurve>
{
public:
    OdGePoint3d basePoint() const { return getPoint3d(Self::kMarker, 10); }
    void setBasePoint(const OdGePoint3d& point) { setPoint3d(Self::kMarker, 10, point); }
    OdGeVector3d unitDir() const { return getVector3d(Self::kMarker, 11, OdGeVector3d::kXAxis).normal(); }
    // The direction is kept unit; eInvalidInput (OdError) for a zero vector.
    void setUnitDir(const OdGeVector3d& direction)
    {
        if (direction.isZeroLength())
            throw OdError(eInvalidInput);
        setVector3d(Self::kMarker, 11, direction.normal());
    }
    // The base point plus the unit direction.
    OdGePoint3d secondPoint() const { return basePoint() + unitDir(); }
    void setSecondPoint(const OdGePoint3d& point) { setUnitDir(point - basePoint()); }

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    // Unbounded: eInvalidExtents, unless the database hook measures it.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override
    {
        OdResult hooked = eOk;
        if (odDbExtentsFromHook(this, extents, hooked))
            return hooked;
        return eInvalidExtents;
    }
    OdResult transformBy(const OdGeMatrix3d& transform) override
    {
        const OdGeVector3d dir = transform * unitDir();
        if (dir.isZeroLength())
            return eCannotTransformByNonOrthoMatrix;
        assertWriteEnabled();
        setBasePoint(transform * basePoint());
        setUnitDir(dir);
        return eOk;
    }
    // BaseSnap gives the base point; the other modes are the curve's.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override
    {
        if (osnapMode == BaseSnap) {
            snapPoints.append(basePoint());
            return eOk;
        }
        return OdDbCurve::getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
    }
    bool getCurvePath(OdDbCurvePath& path) const override
    {
        path.setCurve(std::make_unique<GeCurve>(basePoint(), unitDir()));
        return true;
    }
    void composeDefaultGroups(OdDxfGroupList& groups) const override
    {
        OdDbCurve::composeDefaultGroups(groups);
        groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(Self::kMarker)));
        groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
        groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    }
};
