/*
 * Builds and reads a mesh whose vertices and faces are subentities of one entity, with their
 * counts kept in groups 71 and 72. Vertices have to be appended before the first face, since faces
 * refer to them by number. The outline and the extents gather the subentities afresh through
 * meshOf at each call, while transformBy opens them itself and moves the vertices.
 */
#include "drawing/OdDbPolyFaceMesh.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"

ODDB_DEFINE_MEMBERS(OdDbPolyFaceMesh)

namespace {

const int kOrder[] = {66, 10, 70, 71, 72, 210};
const int kPolyfaceFlag = 64;

// The vertices stand in subentity order, so the number n in a face record means vertices[n - 1].
struct MeshData
{
    std::vector<OdGePoint3d> vertices;
    std::vector<OdDbFaceRecordPtr> faces;
};

MeshData meshOf(const OdDbEntity* mesh)
{
    MeshData data;
    // Each subentity is sorted by its class; one that is neither a vertex nor a face record is
    // passed over and takes no vertex number.
    for (const OdDbObjectId& id : mesh->subentityIds()) {
        OdDbObjectPtr object = id.openObject();
        if (OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::cast(object); !v.isNull())
            data.vertices.push_back(v->position());
        else if (OdDbFaceRecordPtr f = OdDbFaceRecord::cast(object); !f.isNull())
            data.faces.push_back(f);
    }
    return data;
}

} // namespace

void OdDbPolyFaceMesh::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(66, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, kPolyfaceFlag));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
}

OdInt16 OdDbPolyFaceMesh::numVertices() const
{
    return getInt16(kMarker, 71);
}

OdInt16 OdDbPolyFaceMesh::numFaces() const
{
    return getInt16(kMarker, 72);
}

OdDbObjectId OdDbPolyFaceMesh::appendVertex(OdDbPolyFaceMeshVertex* vertex)
{
    if (!vertex)
        throw OdError(eNullEntityPointer);
    if (numFaces() > 0)
        throw OdError(ePolyfaceMeshVertexAfterFace);
    const OdDbObjectId id = appendSubentity(vertex);
    // The count goes up after the append, so an exception from appendSubentity leaves it
    // unchanged.
    putInt16(kMarker, 71, numVertices() + 1, kOrder);
    return id;
}

OdDbObjectId OdDbPolyFaceMesh::appendFaceRecord(OdDbFaceRecord* face)
{
    if (!face)
        throw OdError(eNullEntityPointer);
    const OdDbObjectId id = appendSubentity(face);
    putInt16(kMarker, 72, numFaces() + 1, kOrder);
    return id;
}

OdSmartPtr<OdDbObjectIterator> OdDbPolyFaceMesh::vertexIterator() const
{
    return OdDbEntityUtil::subentityIterator(this);
}

OdDbObjectPtr OdDbPolyFaceMesh::openSequenceEnd(OdDb::OpenMode mode) const
{
    // A failed open gives a null pointer here, not an exception.
    return sequenceEndId().openObject(mode);
}

bool OdDbPolyFaceMesh::getCurvePath(OdDbCurvePath& path) const
{
    const MeshData data = meshOf(this);
    const int count = int(data.vertices.size());
    for (const OdDbFaceRecordPtr& face : data.faces) {
        std::vector<int> corners;
        // A corner holding 0 is unused, so a triangle leaves three entries. Corner positions are
        // collected, not vertex numbers, because the edge's visibility is asked for by position.
        for (OdUInt16 i = 0; i < 4; ++i) {
            if (face->getVertexAt(i) != 0)
                corners.push_back(i);
        }
        for (size_t k = 0; k < corners.size(); ++k) {
            const OdUInt16 from = OdUInt16(corners[k]);
            // The modulo closes the face: with corners 0, 1 and 2, the last edge runs from 2 back
            // to 0.
            const OdUInt16 to = OdUInt16(corners[(k + 1) % corners.size()]);
            const int a = face->getVertexAt(from), b = face->getVertexAt(to);
            // The corner where an edge starts decides its visibility. Numbers above the vertex
            // count are skipped, as are edges of no length, such as the one a single-corner face
            // makes with itself.
            if (!face->isEdgeVisibleAt(from) || a > count || b > count || a == b)
                continue;
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(data.vertices[size_t(a - 1)], data.vertices[size_t(b - 1)]));
        }
    }
    return !path.isEmpty();
}

OdResult OdDbPolyFaceMesh::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    const MeshData data = meshOf(this);
    // Without vertices the caller gets an error along with freshly reset extents.
    if (data.vertices.empty())
        return eInvalidExtents;
    extents.addPoints(data.vertices);
    return eOk;
}

OdResult OdDbPolyFaceMesh::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    for (const OdDbObjectId& id : subentityIds()) {
        // Face records fail this cast and stay as they are: they hold vertex numbers, not
        // coordinates, so they follow the moved vertices.
        OdDbPolyFaceMeshVertexPtr v = OdDbPolyFaceMeshVertex::cast(id.openObject(OdDb::kForWrite));
        if (!v.isNull())
            v->setPosition(transform * v->position());
    }
    return eOk;
}
