#pragma once

// POLYLINE (polyface mesh): OdDbPolyFaceMeshVertex sub-entities followed by
// OdDbFaceRecord sub-entities that name them by 1-based index.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdDbVertex.h"

class OdDbObjectIterator;

class OdDbPolyFaceMesh : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbPolyFaceMesh);

public:
    static constexpr const char* kMarker = "AcDbPolyFaceMesh";

    OdInt16 numVertices() const;
    OdInt16 numFaces() const;
    // Vertices come before faces: ePolyfaceMeshVertexAfterFace (OdError)
    // once a face is there. eNoDatabase when the mesh is in none.
    OdDbObjectId appendVertex(OdDbPolyFaceMeshVertex* vertex);
    OdDbObjectId appendFaceRecord(OdDbFaceRecord* face);
    // Vertices and faces in order.
    OdSmartPtr<OdDbObjectIterator> vertexIterator() const;
    OdDbObjectPtr openSequenceEnd(OdDb::OpenMode mode) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The visible edges of the faces.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPolyFaceMesh> OdDbPolyFaceMeshPtr;
