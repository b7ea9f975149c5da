#pragma once

// VERTEX: the vertices of 2-D and 3-D polylines and of meshes, and the face
// records of polyface meshes. They are sub-entities: the polyline owns them,
// they follow it in the file, and a SEQEND closes them.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

namespace OdDb {

enum Vertex2dType {
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3
};

enum Vertex3dType {
    k3dSimpleVertex = 0,
    k3dControlVertex = 1,
    k3dFitVertex = 2
};

} // namespace OdDb

class OdDbVertex : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbVertex);

public:
    static constexpr const char* kVertexMarker = "AcDbVertex";

protected:
    // The vertex flags (70) of the class's own section.
    int vertexFlags(const char* marker) const { return getInt16(marker, 70); }
    void setVertexFlags(const char* marker, int flags);
};
typedef OdSmartPtr<OdDbVertex> OdDbVertexPtr;

// A vertex of a 2-D polyline: a position in the polyline's plane (its z is
// not used: the polyline's elevation is), the bulge and widths of the
// segment that starts here, and the curve-fit tangent.
class OdDb2dVertex : public OdDbVertex
{
    ODRX_DECLARE_MEMBERS(OdDb2dVertex);

public:
    static constexpr const char* kMarker = "AcDb2dVertex";

    // In the object coordinate system of the polyline
    // (OdDb2dPolyline::vertexPosition gives world coordinates).
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    double bulge() const;
    void setBulge(double bulge);
    double startWidth() const;
    void setStartWidth(double width);
    double endWidth() const;
    void setEndWidth(double width);
    // Whether the vertex gives a width of its own (else the polyline's
    // default width holds).
    bool hasStartWidth() const;
    bool hasEndWidth() const;
    double tangent() const;
    // Sets the tangent and marks it used.
    void setTangent(double tangent);
    bool isTangentUsed() const;
    void useTangent();
    void ignoreTangent();
    OdDb::Vertex2dType vertexType() const;
    void setVertexType(OdDb::Vertex2dType type);
    OdInt32 vertexIdentifier() const;
    void setVertexIdentifier(OdInt32 identifier);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // The polyline moves its vertices: eNotApplicable here.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDb2dVertex> OdDb2dVertexPtr;

// The vertices of 3-D polylines and of polygon meshes, in world coordinates:
// the same groups, each under the marker of the class that derives from this.
template <typename Derived>
class OdDbWorldVertex : public OdDbVertex
{
public:
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    OdDb::Vertex3dType vertexType() const;
    void setVertexType(OdDb::Vertex3dType type);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};

// A vertex of a 3-D polyline.
class OdDb3dPolylineVertex : public OdDbWorldVertex<OdDb3dPolylineVertex>
{
    ODRX_DECLARE_MEMBERS(OdDb3dPolylineVertex);

public:
    static constexpr const char* kMarker = "AcDb3dPolylineVertex";
};
typedef OdSmartPtr<OdDb3dPolylineVertex> OdDb3dPolylineVertexPtr;

// A vertex of a polygon mesh.
class OdDbPolygonMeshVertex : public OdDbWorldVertex<OdDbPolygonMeshVertex>
{
    ODRX_DECLARE_MEMBERS(OdDbPolygonMeshVertex);

public:
    static constexpr const char* kMarker = "AcDbPolygonMeshVertex";
};
typedef OdSmartPtr<OdDbPolygonMeshVertex> OdDbPolygonMeshVertexPtr;

// A vertex of a polyface mesh, in world coordinates; faces refer to
// vertices by their 1-based place among them.
class OdDbPolyFaceMeshVertex : public OdDbVertex
{
    ODRX_DECLARE_MEMBERS(OdDbPolyFaceMeshVertex);

public:
    static constexpr const char* kMarker = "AcDbPolyFaceMeshVertex";

    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPolyFaceMeshVertex> OdDbPolyFaceMeshVertexPtr;

// A face of a polyface mesh: up to four 1-based vertex indices (0 for none);
// an edge that starts at a negative index is invisible.
class OdDbFaceRecord : public OdDbVertex
{
    ODRX_DECLARE_MEMBERS(OdDbFaceRecord);

public:
    static constexpr const char* kMarker = "AcDbFaceRecord";

    // faceIndex 0 to 3; OdError_InvalidIndex otherwise. The index without
    // its visibility sign.
    OdInt16 getVertexAt(OdUInt16 faceIndex) const;
    // Keeps the edge's visibility.
    void setVertexAt(OdUInt16 faceIndex, OdInt16 vertexIndex);
    bool isEdgeVisibleAt(OdUInt16 faceIndex) const;
    void makeEdgeVisibleAt(OdUInt16 faceIndex);
    void makeEdgeInvisibleAt(OdUInt16 faceIndex);

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    int codeOf(OdUInt16 faceIndex) const;
};
typedef OdSmartPtr<OdDbFaceRecord> OdDbFaceRecordPtr;
