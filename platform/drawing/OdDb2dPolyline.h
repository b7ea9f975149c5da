#pragma once

// POLYLINE (2-D): a planar polyline whose vertices are OdDb2dVertex
// sub-entities, kept in the object coordinate system of the normal at the
// polyline's elevation. The vertices must be appended once the polyline is
// in a database. Vertex i has parameter i, as in OdDbPolyline; spline-frame
// control vertices are not on the curve and take no parameter.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdDbVertex.h"

class OdDbObjectIterator;

namespace OdDb {

enum Poly2dType {
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3
};

} // namespace OdDb

class OdDb2dPolyline : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDb2dPolyline);

public:
    static constexpr const char* kMarker = "AcDb2dPolyline";

    OdDb::Poly2dType polyType() const;
    // Sets the curve-fit and spline-fit flags and the surface type; the
    // vertices are not refitted.
    void setPolyType(OdDb::Poly2dType type);
    bool isClosed() const override;
    void setClosed(bool closed);
    void makeClosed() { setClosed(true); }
    void makeOpen() { setClosed(false); }
    bool isPeriodic() const override { return false; }
    bool isLinetypeGenerationOn() const;
    void setLinetypeGenerationOn();
    void setLinetypeGenerationOff();
    double elevation() const;
    void setElevation(double elevation);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    double defaultStartWidth() const;
    void setDefaultStartWidth(double width);
    double defaultEndWidth() const;
    void setDefaultEndWidth(double width);

    // The vertices in order, erased ones skipped.
    OdSmartPtr<OdDbObjectIterator> vertexIterator() const;
    // Appends a vertex that is in no database; eNoDatabase (OdError) when
    // the polyline is in none.
    OdDbObjectId appendVertex(OdDb2dVertex* vertex);
    OdDbObjectPtr openSequenceEnd(OdDb::OpenMode mode) const;
    // A vertex's position in world coordinates.
    OdGePoint3d vertexPosition(const OdDb2dVertex& vertex) const;
    // The vertices on the curve (spline-frame ones left out), in the
    // polyline's plane, with their bulges and widths: a vertex without
    // widths of its own has the polyline's default ones.
    struct PlaneVertex
    {
        OdGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };
    std::vector<PlaneVertex> planeVertices() const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves the vertices too (they must be closed or open for write).
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDb2dPolyline> OdDb2dPolylinePtr;
