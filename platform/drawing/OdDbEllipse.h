#pragma once

// ELLIPSE: center, major axis (a vector from the center whose length is the
// major radius), normal, the ratio of minor to major radius, and start and
// end parameters (eccentric angles from the major axis; the end is taken
// above the start). Angles, unlike parameters, are the directions of the end
// points seen from the center.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdGeEllipArc3d;

class OdDbEllipse : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbEllipse);

public:
    static constexpr const char* kMarker = "AcDbEllipse";
    GroupOrder groupOrder(const QString& marker) const override;

    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    OdGeVector3d normal() const;
    OdGeVector3d majorAxis() const;
    // The minor axis as a vector: normal x majorAxis times the ratio.
    OdGeVector3d minorAxis() const;
    double radiusRatio() const;
    // eInvalidInput (OdError) outside (0, 1].
    void setRadiusRatio(double ratio);
    // All at once; eInvalidInput (OdError) for a major axis that is zero or
    // not perpendicular to the normal, or a ratio outside (0, 1].
    void set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
             double radiusRatio, double startAngle = 0.0, double endAngle = 2.0 * M_PI);

    double startAngle() const;
    void setStartAngle(double angle);
    double endAngle() const;
    void setEndAngle(double angle);
    void setStartParam(double param);
    void setEndParam(double param);
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;

    bool getGeEllipse(OdGeEllipArc3d& ellipse) const;

    bool isClosed() const override;
    bool isPeriodic() const override { return isClosed(); }
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Any transformation that keeps the ellipse flat (non-uniform scaling
    // too); eCannotTransformByNonOrthoMatrix when it flattens it to a line.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    double startParam() const;
    double endParam() const;
};
typedef OdSmartPtr<OdDbEllipse> OdDbEllipsePtr;
