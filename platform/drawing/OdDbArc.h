#pragma once

// ARC: a circle's section (center, radius, thickness, normal) and the start
// and end angles, counter-clockwise about the normal from the plane's x axis
// (radians here, degrees in the file). The parameters run from the start
// angle to the end angle, the end taken above the start.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdGeCircArc3d;

class OdDbArc : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbArc);

public:
    static constexpr const char* kCircleMarker = "AcDbCircle";
    static constexpr const char* kMarker = "AcDbArc";

    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    double radius() const;
    // eNegativeValueNotAllowed (OdError) for a negative radius.
    void setRadius(double radius);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double startAngle() const;
    void setStartAngle(double angle);
    double endAngle() const;
    void setEndAngle(double angle);
    // The included angle, 0 to 2 pi.
    double totalAngle() const;

    // The arc as geometry; false for a radius of 0.
    bool getGeArc(OdGeCircArc3d& arc) const;
    // Takes center, radius, normal and angles from the geometry.
    void setFromGeArc(const OdGeCircArc3d& arc);

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves, rotates, mirrors and scales uniformly;
    // eCannotTransformByNonUniformScalingMatrix otherwise.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;
};
typedef OdSmartPtr<OdDbArc> OdDbArcPtr;
