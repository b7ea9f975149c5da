#pragma once

// HATCH: an area bounded by loops and filled solid or with a pattern, in the
// plane of its normal at an elevation. Loops are kept as the file has them;
// polyline loops can be read and added here, and every kind of loop (lines,
// arcs, ellipses, splines) counts for extents, intersections and
// transformation. The pattern's own lines are kept as read.

#include "drawing/OdCmColor.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdDbHatch : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbHatch);

public:
    static constexpr const char* kMarker = "AcDbHatch";
    GroupOrder groupOrder(const QString& marker) const override;

    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 16
    };

    OdString patternName() const;
    HatchPatternType patternType() const;
    // "SOLID" fills; any other name hatches with that pattern.
    void setPattern(HatchPatternType type, const OdString& name);
    bool isSolidFill() const;
    double patternAngle() const;
    void setPatternAngle(double angle);
    double patternScale() const;
    void setPatternScale(double scale);
    HatchStyle hatchStyle() const;
    void setHatchStyle(HatchStyle style);
    bool associative() const;
    void setAssociative(bool associative);
    double elevation() const;
    void setElevation(double elevation);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);

    int numLoops() const;
    // OdError_InvalidIndex for a loop that is not there.
    OdInt32 loopTypeAt(int loopIndex) const;
    // The vertices (in the hatch's plane) and bulges of a polyline loop;
    // eNotApplicable (OdError) for a loop of edges.
    void getLoopAt(int loopIndex, OdInt32& loopType, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
    // Appends a closed polyline loop; bulges empty or one per vertex.
    void appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges);
    void removeLoopAt(int loopIndex);
    int numSeedPoints() const;
    OdGePoint2d getSeedPointAt(int index) const;

    // The loops' edges in world coordinates, one path per loop in the
    // file's order (a loop that makes no curve is an empty path), with each
    // loop's type flags when asked; false when the loops do not read.
    bool getLoopPaths(std::vector<OdDbCurvePath>& loops, std::vector<OdInt32>* flags = nullptr) const;

    // One line family of the pattern as the hatch holds it: the angle and
    // spacing already those of the hatch (its own angle and scale applied),
    // in the hatch's plane. Lines run through base along angle, repeated at
    // offset; dashes: positive a dash, negative a gap, 0 a dot; none: solid.
    struct PatternLine
    {
        double angle = 0.0;
        OdGePoint2d base;
        OdGeVector2d offset;
        std::vector<double> dashes;
    };
    std::vector<PatternLine> patternLines() const;

    // A gradient fill (450 set): its kind by name (470), its colours (two,
    // or one and a tint for the other: 0 black to 1 white), its angle
    // (460, radians) and how far it is shifted off the middle (461: 0
    // centred to 1 shifted).
    struct Gradient
    {
        OdString name;
        std::vector<OdCmEntityColor> colours;
        bool oneColour = false;
        double tint = 0.5;
        double angle = 0.0;
        double shift = 0.0;
    };
    // False when the hatch is no gradient.
    bool getGradient(Gradient& gradient) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Arcs, ellipses and bulges allow only uniform scaling
    // (eCannotTransformByNonUniformScalingMatrix).
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    // The loops' edges.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

private:
    OdGePoint3d toWorld(double x, double y) const;
};
typedef OdSmartPtr<OdDbHatch> OdDbHatchPtr;
