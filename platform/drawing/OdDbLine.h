#pragma once

// LINE: a segment between two points, with thickness along its normal.

#include "drawing/OdDbEntity.h"

class OdDbLine : public OdDbCurve
{
    ODRX_DECLARE_MEMBERS(OdDbLine);

public:
    static constexpr const char* kMarker = "AcDbLine";

    OdGePoint3d startPoint() const;
    void setStartPoint(const OdGePoint3d& point);
    OdGePoint3d endPoint() const;
    void setEndPoint(const OdGePoint3d& point);
    // Both points, as startPoint and endPoint give them, in one walk over
    // the groups.
    void getPoints(OdGePoint3d& start, OdGePoint3d& end) const;
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;
};
typedef OdSmartPtr<OdDbLine> OdDbLinePtr;
