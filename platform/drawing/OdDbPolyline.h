#pragma once

// LWPOLYLINE: a planar chain of vertices in the object coordinate system of
// its normal, at an elevation, each with a bulge (0 for a straight segment)
// and start and end widths. Vertex i has parameter i; the segment from
// vertex i to the next runs over [i, i + 1] (an arc in proportion to its
// angle). A closed polyline has a last segment back to vertex 0.
//
// Indices out of range raise OdError_InvalidIndex.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdGeCircArc3d;
class OdGeLineSeg3d;

class OdDbPolyline : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbPolyline);

public:
    static constexpr const char* kMarker = "AcDbPolyline";

    enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

    unsigned int numVerts() const;
    // Inserts before index (numVerts() appends). A width of -1 takes the
    // constant width.
    void addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge = 0.0, double startWidth = -1.0,
                     double endWidth = -1.0, OdInt32 vertexIdentifier = 0);
    void removeVertexAt(unsigned int index);
    // Keeps the first numVerts vertices when reuse is set, none otherwise.
    void reset(bool reuse, unsigned int numVerts);

    // The vertex in world coordinates.
    void getPointAt(unsigned int index, OdGePoint3d& point) const;
    // The vertex in the polyline's own plane.
    void getPointAt(unsigned int index, OdGePoint2d& point) const;
    void setPointAt(unsigned int index, const OdGePoint2d& point);
    double getBulgeAt(unsigned int index) const;
    void setBulgeAt(unsigned int index, double bulge);
    void getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    // Ends a constant width.
    void setWidthsAt(unsigned int index, double startWidth, double endWidth);
    OdInt32 getVertexIdentifierAt(unsigned int index) const;
    void setVertexIdentifierAt(unsigned int index, OdInt32 identifier);

    SegType segType(unsigned int index) const;
    // eInvalidIndex-style OdError when the segment is not of that type.
    void getLineSegAt(unsigned int index, OdGeLineSeg3d& line) const;
    void getArcSegAt(unsigned int index, OdGeCircArc3d& arc) const;

    bool isClosed() const override;
    void setClosed(bool closed);
    bool isPeriodic() const override { return false; }
    bool hasPlinegen() const;
    void setPlinegen(bool plinegen);
    double elevation() const;
    void setElevation(double elevation);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    // The vertices keep their coordinates in the polyline's plane.
    void setNormal(const OdGeVector3d& normal);
    // eOk with the width when every segment has the same constant width,
    // eNotApplicable otherwise.
    OdResult getConstantWidth(double& width) const;
    // The constant width the polyline declares (0 when none), without
    // looking at its vertices.
    double declaredConstantWidth() const;
    void setConstantWidth(double width);
    bool hasBulges() const;
    bool hasWidth() const;
    bool isOnlyLines() const { return !hasBulges(); }

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Any transformation of the plane; arcs allow only uniform scaling
    // (eCannotTransformByNonUniformScalingMatrix).
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

    struct Vertex
    {
        OdGePoint2d point;
        double startWidth = 0.0;
        double endWidth = 0.0;
        double bulge = 0.0;
        OdInt32 identifier = 0;
    };
    // All vertices at once (one pass over the groups).
    std::vector<Vertex> vertices() const;
    // Where the edges of a wide polyline's straight segments meet at a
    // vertex: the sides of the bands (half their widths to the left and the
    // right of the direction of travel) run on until they cross, making the
    // pointed outer corner of the joint. One joint for each vertex, mitred
    // only where straight segments of some width meet at an angle that is
    // not too sharp (the corner no further out than 10 half widths).
    struct Joint
    {
        bool mitred = false;
        OdGePoint2d left;
        OdGePoint2d right;
    };
    static std::vector<Joint> wideJoints(const std::vector<Vertex>& list, bool closed);
    // The vertices and what else draws the polyline, each as its getter
    // gives it, in that same one pass: for whoever reads them all (the
    // display of many polylines at once).
    struct Shape
    {
        std::vector<Vertex> vertices;
        OdGeVector3d normal;
        double elevation = 0.0;
        double declaredConstantWidth = 0.0;
        bool closed = false;
        bool plinegen = false;
    };
    // Fills the shape afresh; its list of vertices keeps its room, for a
    // caller that reads many polylines into one shape.
    void getShape(Shape& shape) const;
    void setVertices(const std::vector<Vertex>& vertices);

protected:
    void groupsReplaced() override;
    void subClose() override;

private:
    // One vertex without reading the others after it; OdError_InvalidIndex
    // when there is none.
    Vertex vertexAt(unsigned int index) const;
    OdGePoint3d toWorld(const OdGePoint2d& p) const;

    // Where the vertices end in the group list and what an append changes
    // besides (the count, the constant width), so that a vertex added at the
    // end costs no walk of the vertices before it. Taken by one walk and kept
    // up by the appends of one open; any other change of the list drops it.
    struct AppendPlace
    {
        const OdDxfGroup* data = nullptr;  // the list it was taken from
        size_t size = 0;
        size_t vertexEnd = 0;               // past the last vertex's groups
        size_t countAt = 0;                 // the count's group (90)
        size_t widthAt = 0;                 // the constant width (43), or size
        unsigned int count = 0;
    };
    // Whether place describes the list as it is now.
    bool placeHolds(const AppendPlace& place) const;
    // A fresh place; false when the list has no count group or no vertices.
    bool takePlace(AppendPlace& place) const;
    bool appendFast(const Vertex& vertex);
    AppendPlace m_place;
};
typedef OdSmartPtr<OdDbPolyline> OdDbPolylinePtr;
