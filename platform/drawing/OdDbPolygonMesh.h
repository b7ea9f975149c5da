/*
 * Declares the typed view of a polygon mesh's header groups and the access to its vertex
 * sub-entities. Setting a size does not create or remove vertices: the caller sets both sizes and
 * appends the vertices, and getCurvePath yields nothing while there are fewer than M times N of
 * them.
 */
#pragma once

// POLYLINE (polygon mesh): an M by N grid of OdDbPolygonMeshVertex
// sub-entities, row by row, open or closed in each direction.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdDbVertex.h"

class OdDbObjectIterator;

namespace OdDb {

// The numbers are the stored values of group 75: the setter writes them by a plain cast, so they
// must not be renumbered.
enum PolyMeshType {
    kSimpleMesh = 0,
    kQuadSurfaceMesh = 5,
    kCubicSurfaceMesh = 6,
    kBezierSurfaceMesh = 8
};

} // namespace OdDb

class OdDbPolygonMesh : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbPolygonMesh);

public:
    static constexpr const char* kMarker = "AcDbPolygonMesh";

    OdDb::PolyMeshType polyMeshType() const;
    void setPolyMeshType(OdDb::PolyMeshType type);
    OdInt16 mSize() const;
    void setMSize(OdInt16 size);
    OdInt16 nSize() const;
    void setNSize(OdInt16 size);
    bool isMClosed() const;
    void makeMClosed();
    void makeMOpen();
    bool isNClosed() const;
    void makeNClosed();
    void makeNOpen();
    OdInt16 mSurfaceDensity() const;
    void setMSurfaceDensity(OdInt16 density);
    OdInt16 nSurfaceDensity() const;
    void setNSurfaceDensity(OdInt16 density);

    OdDbObjectId appendVertex(OdDbPolygonMeshVertex* vertex);
    OdSmartPtr<OdDbObjectIterator> vertexIterator() const;
    OdDbObjectPtr openSequenceEnd(OdDb::OpenMode mode) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The grid's edges.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    // Changes one bit of group 70 and leaves the other flags there as they were.
    void setFlag(int bit, bool on);
};
typedef OdSmartPtr<OdDbPolygonMesh> OdDbPolygonMeshPtr;
