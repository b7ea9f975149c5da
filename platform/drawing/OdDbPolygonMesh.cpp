/*
 * Stores a polygon mesh as a short header of DXF groups plus one sub-entity per vertex, and
 * derives its geometry from the two together. The property methods read and write header groups
 * under kMarker, with the closing flags sharing group 70 and going through setFlag. getCurvePath
 * and getGeomExtents gather the points with meshPoints, and getCurvePath lays the stored sizes
 * over that flat list. The sizes and the vertices are set independently, so a caller must keep
 * them in step for the grid to be drawn.
 */
#include "drawing/OdDbPolygonMesh.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"

ODDB_DEFINE_MEMBERS(OdDbPolygonMesh)

namespace {

const int kOrder[] = {66, 10, 70, 71, 72, 73, 74, 75, 210};

enum MeshFlags { kMClosed = 1, kPolygonMesh = 16, kNClosed = 32 };

// Opens each sub-entity in turn and keeps stored order, which getCurvePath relies on to turn a row
// and column into an index. Sub-entities that do not cast to a mesh vertex are skipped, and so are
// control vertices, which would otherwise shift the grid.
std::vector<OdGePoint3d> meshPoints(const OdDbEntity* mesh)
{
    std::vector<OdGePoint3d> result;
    for (const OdDbObjectId& id : mesh->subentityIds()) {
        OdDbPolygonMeshVertexPtr v = OdDbPolygonMeshVertex::cast(id.openObject());
        if (!v.isNull() && v->vertexType() != OdDb::k3dControlVertex)
            result.push_back(v->position());
    }
    return result;
}

} // namespace

void OdDbPolygonMesh::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(66, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, kPolygonMesh));
    // Both sizes start at 0, so getCurvePath returns false until they have been set and enough
    // vertices appended.
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
}

// A missing or unlisted value in group 75 reads as a simple mesh rather than as an error.
OdDb::PolyMeshType OdDbPolygonMesh::polyMeshType() const
{
    switch (getInt16(kMarker, 75)) {
    case 5:
        return OdDb::kQuadSurfaceMesh;
    case 6:
        return OdDb::kCubicSurfaceMesh;
    case 8:
        return OdDb::kBezierSurfaceMesh;
    default:
        return OdDb::kSimpleMesh;
    }
}

void OdDbPolygonMesh::setPolyMeshType(OdDb::PolyMeshType type)
{
    assertWriteEnabled();
    putOptionalInt16(kMarker, 75, int(type), 0, kOrder);
    // Smoothed meshes carry the curve-fit flag.
    setFlag(4, type != OdDb::kSimpleMesh);
}

// Bit 16 is added on each write, so changing a flag also restores the mark of a polygon mesh. With
// 1 stored, switching 32 on gives 1 | 16 | 32 = 49, and switching 1 off afterwards gives 48.
void OdDbPolygonMesh::setFlag(int bit, bool on)
{
    const int flags = getInt16(kMarker, 70) | kPolygonMesh;
    putInt16(kMarker, 70, on ? flags | bit : flags & ~bit, kOrder);
}

OdInt16 OdDbPolygonMesh::mSize() const
{
    return getInt16(kMarker, 71);
}

void OdDbPolygonMesh::setMSize(OdInt16 size)
{
    putInt16(kMarker, 71, size, kOrder);
}

OdInt16 OdDbPolygonMesh::nSize() const
{
    return getInt16(kMarker, 72);
}

void OdDbPolygonMesh::setNSize(OdInt16 size)
{
    putInt16(kMarker, 72, size, kOrder);
}

bool OdDbPolygonMesh::isMClosed() const
{
    return (getInt16(kMarker, 70) & kMClosed) != 0;
}

void OdDbPolygonMesh::makeMClosed()
{
    setFlag(kMClosed, true);
}

void OdDbPolygonMesh::makeMOpen()
{
    setFlag(kMClosed, false);
}

bool OdDbPolygonMesh::isNClosed() const
{
    return (getInt16(kMarker, 70) & kNClosed) != 0;
}

void OdDbPolygonMesh::makeNClosed()
{
    setFlag(kNClosed, true);
}

void OdDbPolygonMesh::makeNOpen()
{
    setFlag(kNClosed, false);
}

OdInt16 OdDbPolygonMesh::mSurfaceDensity() const
{
    return getInt16(kMarker, 73);
}

void OdDbPolygonMesh::setMSurfaceDensity(OdInt16 density)
{
    putInt16(kMarker, 73, density, kOrder);
}

OdInt16 OdDbPolygonMesh::nSurfaceDensity() const
{
    return getInt16(kMarker, 74);
}

void OdDbPolygonMesh::setNSurfaceDensity(OdInt16 density)
{
    putInt16(kMarker, 74, density, kOrder);
}

OdDbObjectId OdDbPolygonMesh::appendVertex(OdDbPolygonMeshVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullEntityPointer);
    return appendSubentity(vertex);
}

OdSmartPtr<OdDbObjectIterator> OdDbPolygonMesh::vertexIterator() const
{
    return OdDbEntityUtil::subentityIterator(this);
}

OdDbObjectPtr OdDbPolygonMesh::openSequenceEnd(OdDb::OpenMode mode) const
{
    return sequenceEndId().openObject(mode);
}

bool OdDbPolygonMesh::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<OdGePoint3d> points = meshPoints(this);
    const int m = mSize(), n = nSize();
    // Surplus points are ignored, but too few would let at() read past the end of the vector.
    if (m <= 0 || n <= 0 || points.size() < size_t(m) * size_t(n))
        return false;
    auto at = [&](int i, int j) { return points[size_t(i) * size_t(n) + size_t(j)]; };
    for (int i = 0; i < m; ++i) {
        // Each point adds the edge to its next column and the edge to its next row. An open 3 by 4
        // grid gives 9 + 8 = 17 edges, and one closed both ways 12 + 12 = 24. With just two points
        // in a direction the closing edge would retrace the existing one, hence the tests for more
        // than 2.
        for (int j = 0; j < n; ++j) {
            if (j + 1 < n || (isNClosed() && n > 2))
                path.appendPiece(std::make_unique<OdGeLineSeg3d>(at(i, j), at(i, (j + 1) % n)));
            if (i + 1 < m || (isMClosed() && m > 2))
                path.appendPiece(std::make_unique<OdGeLineSeg3d>(at(i, j), at((i + 1) % m, j)));
        }
    }
    return !path.isEmpty();
}

OdResult OdDbPolygonMesh::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    const std::vector<OdGePoint3d> points = meshPoints(this);
    if (points.empty())
        return eInvalidExtents;
    extents.addPoints(points);
    return eOk;
}

OdResult OdDbPolygonMesh::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // Control vertices are moved too, unlike in meshPoints, so that they stay with the surface
    // they shape.
    for (const OdDbObjectId& id : subentityIds()) {
        OdDbPolygonMeshVertexPtr v = OdDbPolygonMeshVertex::cast(id.openObject(OdDb::kForWrite));
        if (!v.isNull())
            v->setPosition(transform * v->position());
    }
    return eOk;
}
