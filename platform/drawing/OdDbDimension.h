#pragma once

// DIMENSION: the common data of dimensions (the block that draws them, the
// text's position and override, the style) and the seven kinds. The
// definition points are world points but for the text position and the arc
// point of two-line angular dimensions, which are kept in the plane's own
// coordinates. Angles are radians (degrees in the file).
//
// The dimension block is not regenerated here: it is drawn by whoever makes
// the dimension; transformBy moves it along with the points when only this
// dimension uses it.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdDbDimension : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbDimension);

public:
    static constexpr const char* kMarker = "AcDbDimension";
    GroupOrder groupOrder(const QString& marker) const override;

    // The anonymous block that draws the dimension (null when none).
    OdDbObjectId dimBlockId() const;
    // A null id leaves the dimension without a block.
    void setDimBlockId(const OdDbObjectId& blockId);
    OdGePoint3d textPosition() const;
    void setTextPosition(const OdGePoint3d& position);
    // False once the text was placed by the user.
    bool isUsingDefaultTextPosition() const;
    void useSetTextPosition();
    void useDefaultTextPosition();
    // "" is the measured value, "<>" stands for it inside a text, " " hides it.
    OdString dimensionText() const;
    void setDimensionText(const OdString& text);
    double textRotation() const;
    void setTextRotation(double angle);
    double horizontalRotation() const;
    void setHorizontalRotation(double angle);
    OdInt16 textAttachment() const;
    void setTextAttachment(OdInt16 attachment);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    OdString dimensionStyleName() const;
    OdDbObjectId dimensionStyle() const;
    // eInvalidInput (OdError) for an id that names no dimension style.
    void setDimensionStyle(const OdDbObjectId& styleId);
    // The measured value from the definition points (a length, or an angle
    // in radians).
    OdResult measurement(double& value) const;
    double measurement() const;
    // Dimensions here are never constraints.
    bool isConstraintObject() const { return false; }
    bool isConstraintObject(bool& hasExpression, bool& isReferenceConstraint) const;

    // The block's entities, or the definition points without a block.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Node: the definition points; other modes: the block's entities.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    bool getCurvePath(OdDbCurvePath& path) const override;

protected:
    // The drawing's current dimension style.
    void subSetDatabaseDefaults(OdDbDatabase* db) override;

    struct PointGroup
    {
        const char* marker;
        int code;
        bool inPlane; // kept in the plane's own coordinates
    };
    // The definition points of the kind (the base's 10 and 11 first).
    virtual void definitionPoints(std::vector<PointGroup>& points) const;
    // The measured value; false when the points do not make one.
    virtual bool computeMeasurement(double& value) const = 0;
    // Angles of the kind's own section that turn with the plane.
    virtual void transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal,
                                 const OdGeVector3d& newNormal, double scale);
    // The common section with the type flags; each kind adds its own.
    void composeDimension(OdDxfGroupList& groups, int type) const;
    OdGePoint3d pointOf(const PointGroup& point) const;
    void setPointOf(const PointGroup& point, const OdGePoint3d& world);
    OdGePoint3d worldPoint(const char* marker, int code) const;
    void setWorldPoint(const char* marker, int code, const OdGePoint3d& point);
    // Stores the measured value (42) after a change of the points.
    void updateMeasurement();
};
typedef OdSmartPtr<OdDbDimension> OdDbDimensionPtr;

// What the two linear kinds share: the measured points and the oblique
// angle in the aligned section, the dimension line point in the base's.
// Not a run-time class of its own.
class OdDbLinearDimensionPoints : public OdDbDimension
{
public:
    static constexpr const char* kAlignedMarker = "AcDbAlignedDimension";

    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d dimLinePoint() const;
    void setDimLinePoint(const OdGePoint3d& point);
    double oblique() const;
    void setOblique(double angle);

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    // The common section and the aligned one with its two points.
    void composeLinear(OdDxfGroupList& groups, int type) const;
};

// A linear dimension whose dimension line runs at a given angle.
class OdDbRotatedDimension : public OdDbLinearDimensionPoints
{
    ODRX_DECLARE_MEMBERS(OdDbRotatedDimension);

public:
    static constexpr const char* kRotatedMarker = "AcDbRotatedDimension";

    double rotation() const;
    void setRotation(double angle);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    bool computeMeasurement(double& value) const override;
    void transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal, const OdGeVector3d& newNormal,
                         double scale) override;
};
typedef OdSmartPtr<OdDbRotatedDimension> OdDbRotatedDimensionPtr;

// A linear dimension parallel to the measured points.
class OdDbAlignedDimension : public OdDbLinearDimensionPoints
{
    ODRX_DECLARE_MEMBERS(OdDbAlignedDimension);

public:
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    bool computeMeasurement(double& value) const override;
};
typedef OdSmartPtr<OdDbAlignedDimension> OdDbAlignedDimensionPtr;

// The angle between two lines, each given by two points.
class OdDb2LineAngularDimension : public OdDbDimension
{
    ODRX_DECLARE_MEMBERS(OdDb2LineAngularDimension);

public:
    static constexpr const char* kAngularMarker = "AcDb2LineAngularDimension";

    OdGePoint3d xLine1Start() const;
    void setXLine1Start(const OdGePoint3d& point);
    OdGePoint3d xLine1End() const;
    void setXLine1End(const OdGePoint3d& point);
    OdGePoint3d xLine2Start() const;
    void setXLine2Start(const OdGePoint3d& point);
    OdGePoint3d xLine2End() const;
    void setXLine2End(const OdGePoint3d& point);
    OdGePoint3d arcPoint() const;
    void setArcPoint(const OdGePoint3d& point);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    bool computeMeasurement(double& value) const override;
};
typedef OdSmartPtr<OdDb2LineAngularDimension> OdDb2LineAngularDimensionPtr;

// The angle at a center between two points, on the side of the arc point.
class OdDb3PointAngularDimension : public OdDbDimension
{
    ODRX_DECLARE_MEMBERS(OdDb3PointAngularDimension);

public:
    static constexpr const char* kAngularMarker = "AcDb3PointAngularDimension";

    OdGePoint3d arcPoint() const;
    void setArcPoint(const OdGePoint3d& point);
    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d centerPoint() const;
    void setCenterPoint(const OdGePoint3d& point);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    bool computeMeasurement(double& value) const override;
};
typedef OdSmartPtr<OdDb3PointAngularDimension> OdDb3PointAngularDimensionPtr;

// The radius of a circle or arc: its center and a point on it.
class OdDbRadialDimension : public OdDbDimension
{
    ODRX_DECLARE_MEMBERS(OdDbRadialDimension);

public:
    static constexpr const char* kRadialMarker = "AcDbRadialDimension";

    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& point);
    OdGePoint3d chordPoint() const;
    void setChordPoint(const OdGePoint3d& point);
    double leaderLength() const;
    void setLeaderLength(double length);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    bool computeMeasurement(double& value) const override;
    void transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal, const OdGeVector3d& newNormal,
                         double scale) override;
};
typedef OdSmartPtr<OdDbRadialDimension> OdDbRadialDimensionPtr;

// The diameter of a circle: two opposite points on it.
class OdDbDiametricDimension : public OdDbDimension
{
    ODRX_DECLARE_MEMBERS(OdDbDiametricDimension);

public:
    static constexpr const char* kDiametricMarker = "AcDbDiametricDimension";

    OdGePoint3d chordPoint() const;
    void setChordPoint(const OdGePoint3d& point);
    OdGePoint3d farChordPoint() const;
    void setFarChordPoint(const OdGePoint3d& point);
    double leaderLength() const;
    void setLeaderLength(double length);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    bool computeMeasurement(double& value) const override;
    void transformAngles(const OdGeMatrix3d& transform, const OdGeVector3d& oldNormal, const OdGeVector3d& newNormal,
                         double scale) override;
};
typedef OdSmartPtr<OdDbDiametricDimension> OdDbDiametricDimensionPtr;

// The x or y distance of a point from an origin.
class OdDbOrdinateDimension : public OdDbDimension
{
    ODRX_DECLARE_MEMBERS(OdDbOrdinateDimension);

public:
    static constexpr const char* kOrdinateMarker = "AcDbOrdinateDimension";

    bool isUsingXAxis() const;
    bool isUsingYAxis() const { return !isUsingXAxis(); }
    void useXAxis();
    void useYAxis();
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& point);
    OdGePoint3d definingPoint() const;
    void setDefiningPoint(const OdGePoint3d& point);
    OdGePoint3d leaderEndPoint() const;
    void setLeaderEndPoint(const OdGePoint3d& point);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void definitionPoints(std::vector<PointGroup>& points) const override;
    bool computeMeasurement(double& value) const override;
};
typedef OdSmartPtr<OdDbOrdinateDimension> OdDbOrdinateDimensionPtr;
