#pragma once

// CIRCLE: center (kept in the object coordinate system of the normal),
// radius, thickness along the normal. The parameter is the angle from the
// x axis of the circle's plane (the arbitrary-axis rule), 0 to 2 pi.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbCircle : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbCircle);

public:
    static constexpr const char* kMarker = "AcDbCircle";

    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    double radius() const;
    // eNegativeValueNotAllowed (OdError) for a negative radius.
    void setRadius(double radius);
    double diameter() const { return 2.0 * radius(); }
    double circumference() const;
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    // The center stays where it is in the world.
    void setNormal(const OdGeVector3d& normal);
    // The center, radius and normal, as their getters give them, in one
    // walk over the groups.
    void getCircle(OdGePoint3d& center, double& radius, OdGeVector3d& normal) const;

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves, rotates, mirrors and scales uniformly;
    // eCannotTransformByNonUniformScalingMatrix otherwise.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;
};
typedef OdSmartPtr<OdDbCircle> OdDbCirclePtr;
