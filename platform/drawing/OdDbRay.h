#pragma once

// RAY: a half-infinite line from its base point along unitDir. Its
// parameter is the distance from the base point.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbRay : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbRay);

public:
    static constexpr const char* kMarker = "AcDbRay";

    OdGePoint3d basePoint() const;
    void setBasePoint(const OdGePoint3d& point);
    OdGeVector3d unitDir() const;
    // The direction is kept unit; eInvalidInput (OdError) for a zero vector.
    void setUnitDir(const OdGeVector3d& direction);
    OdGePoint3d secondPoint() const;
    void setSecondPoint(const OdGePoint3d& point);

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The end point of a ray is its base point.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;
