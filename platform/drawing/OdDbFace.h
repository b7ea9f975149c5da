#pragma once

// 3DFACE: three or four world points and which of the four edges are
// hidden.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbFace : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbFace);

public:
    static constexpr const char* kMarker = "AcDbFace";

    // vertexIndex 0 to 3; OdError_InvalidIndex otherwise.
    void getVertexAt(OdUInt16 vertexIndex, OdGePoint3d& point) const;
    void setVertexAt(OdUInt16 vertexIndex, const OdGePoint3d& point);
    // The edge from vertex i to the next.
    bool isEdgeVisibleAt(OdUInt16 edgeIndex) const;
    void makeEdgeVisibleAt(OdUInt16 edgeIndex);
    void makeEdgeInvisibleAt(OdUInt16 edgeIndex);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The visible edges.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbFace> OdDbFacePtr;
