#pragma once

// POINT: a position in the world, with thickness along its normal and the
// rotation of the x axis used to draw it (ecsRotation).

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbPoint : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbPoint);

public:
    static constexpr const char* kMarker = "AcDbPoint";

    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double ecsRotation() const;
    void setEcsRotation(double rotation);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Node: the position.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPoint> OdDbPointPtr;
