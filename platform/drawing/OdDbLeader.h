#pragma once

// LEADER: a line from an arrow head through vertices to an annotation. The
// vertices are world points; vertex i has parameter i as on a polyline.
// A splined leader is treated as its straight segments here.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdDbLeader : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbLeader);

public:
    static constexpr const char* kMarker = "AcDbLeader";
    GroupOrder groupOrder(const QString& marker) const override;

    int numVertices() const;
    // OdError_InvalidIndex outside the vertices.
    OdGePoint3d vertexAt(int index) const;
    bool setVertexAt(int index, const OdGePoint3d& point);
    bool appendVertex(const OdGePoint3d& point);
    void removeLastVertex();
    OdGePoint3d firstVertex() const;
    OdGePoint3d lastVertex() const;
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    bool isSplined() const;
    void setToSplineLeader();
    void setToStraightLeader();
    OdDbObjectId annotationObjId() const;
    OdGeVector3d normal() const;
    OdString dimensionStyleName() const;
    void setDimensionStyleName(const OdString& name);

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    std::vector<OdGePoint3d> vertices() const;
    void setVertices(const std::vector<OdGePoint3d>& points);
};
typedef OdSmartPtr<OdDbLeader> OdDbLeaderPtr;
