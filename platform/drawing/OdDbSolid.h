#pragma once

// SOLID and TRACE: a filled quadrilateral (or triangle when the last two
// points coincide) in the plane of the normal, with thickness. The points
// are kept in the plane's own coordinates and drawn in the order 0, 1, 3, 2.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

// The data SOLID and TRACE share; not a class of its own at run time.
class OdDbTraceData : public OdDbGroupView<OdDbEntity>
{
public:
    static constexpr const char* kMarker = "AcDbTrace";

    // pointIndex 0 to 3; OdError_InvalidIndex otherwise.
    void getPointAt(OdUInt16 pointIndex, OdGePoint3d& point) const;
    void setPointAt(OdUInt16 pointIndex, const OdGePoint3d& point);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    // The outline.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};

class OdDbSolid : public OdDbTraceData
{
    ODRX_DECLARE_MEMBERS(OdDbSolid);
};
typedef OdSmartPtr<OdDbSolid> OdDbSolidPtr;
