#pragma once

// XLINE: a construction line, infinite both ways through its base point.
// Its parameter is the signed distance from the base point along unitDir.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbXline : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbXline);

public:
    static constexpr const char* kMarker = "AcDbXline";

    OdGePoint3d basePoint() const;
    void setBasePoint(const OdGePoint3d& point);
    OdGeVector3d unitDir() const;
    // The direction is kept unit; eInvalidInput (OdError) for a zero vector.
    void setUnitDir(const OdGeVector3d& direction);
    // The base point plus the unit direction.
    OdGePoint3d secondPoint() const;
    void setSecondPoint(const OdGePoint3d& point);

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    // Unbounded: eInvalidExtents.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The midpoint of a construction line is its base point.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;
