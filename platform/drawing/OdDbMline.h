#pragma once

// MLINE: parallel lines along a chain of vertices. Each vertex keeps the
// direction of the segment that starts there and the miter direction along
// which the element lines are offset. The elements follow the style; here
// the style's elements are taken as the standard pair, half the scale either
// side of the justification line.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

namespace Mline {

enum MlineJustification { kTop = 0, kZero = 1, kBottom = 2 };

} // namespace Mline

class OdDbMline : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbMline);

public:
    static constexpr const char* kMarker = "AcDbMline";
    GroupOrder groupOrder(const QString& marker) const override;

    OdString styleName() const;
    // The multiline style object (ACAD_MLINESTYLE dictionary): the one the
    // entity names, or the one of its style name; null outside a database.
    OdDbObjectId style() const;
    // eInvalidInput (OdError) for an id that is no entry of the dictionary.
    void setStyle(const OdDbObjectId& styleId);
    double scale() const;
    void setScale(double scale);
    Mline::MlineJustification justification() const;
    void setJustification(Mline::MlineJustification justification);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    bool closedMline() const;
    void setClosedMline(bool closed);

    int numVertices() const;
    // OdError_InvalidIndex outside the vertices.
    OdGePoint3d vertexAt(int index) const;
    void moveVertexAt(int index, const OdGePoint3d& point);
    void appendSeg(const OdGePoint3d& point);
    // Removes the last vertex and gives it.
    void removeLastSeg(OdGePoint3d& lastPoint);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    // The element lines.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    // The drawing's current style and scale.
    void subSetDatabaseDefaults(OdDbDatabase* db) override;

private:
    std::vector<OdGePoint3d> vertices() const;
    // Rewrites the vertices with their directions, miters and offsets.
    void setVertices(const std::vector<OdGePoint3d>& points);
    std::vector<double> elementOffsets() const;
};
typedef OdSmartPtr<OdDbMline> OdDbMlinePtr;
