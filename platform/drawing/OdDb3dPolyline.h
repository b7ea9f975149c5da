/*
 * Declares a curve entity whose vertices are objects of their own: appendVertex gives back an id
 * for each, and vertexIterator walks them.
 */
#pragma once

// POLYLINE (3-D): straight segments through OdDb3dPolylineVertex
// sub-entities in world coordinates. Vertex i has parameter i; spline-frame
// control vertices are not on the curve.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdDbVertex.h"

class OdDbObjectIterator;

namespace OdDb {

enum Poly3dType {
    k3dSimplePoly = 0,
    k3dQuadSplinePoly = 1,
    k3dCubicSplinePoly = 2
};

} // namespace OdDb

class OdDb3dPolyline : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDb3dPolyline);

public:
    static constexpr const char* kMarker = "AcDb3dPolyline";

    OdDb::Poly3dType polyType() const;
    void setPolyType(OdDb::Poly3dType type);
    bool isClosed() const override;
    void setClosed(bool closed);
    // makeClosed and makeOpen both go through setClosed, which leaves one place where the closed
    // state changes.
    void makeClosed() { setClosed(true); }
    void makeOpen() { setClosed(false); }
    // A closed 3-D polyline is no more periodic than an open one, so the answer doesn't depend on
    // isClosed.
    bool isPeriodic() const override { return false; }

    OdSmartPtr<OdDbObjectIterator> vertexIterator() const;
    OdDbObjectId appendVertex(OdDb3dPolylineVertex* vertex);
    OdDbObjectPtr openSequenceEnd(OdDb::OpenMode mode) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDb3dPolyline> OdDb3dPolylinePtr;
