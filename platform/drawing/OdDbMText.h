#pragma once

// MTEXT: formatted text in a column of a given width (0: no wrapping),
// attached to its location at one of nine points, running along its
// direction in the plane of its normal. Contents longer than 250 characters
// are split over several groups in the file; contents() joins them.
//
// The box is estimated as for OdDbText: characters as wide as the text is
// high, lines 5/3 of the height apart times the spacing factor.

#include "drawing/OdCmColor.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdDbMText : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbMText);

public:
    static constexpr const char* kMarker = "AcDbMText";
    GroupOrder groupOrder(const QString& marker) const override;

    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter = 2,
        kTopRight = 3,
        kMiddleLeft = 4,
        kMiddleCenter = 5,
        kMiddleRight = 6,
        kBottomLeft = 7,
        kBottomCenter = 8,
        kBottomRight = 9
    };
    enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };

    OdGePoint3d location() const;
    void setLocation(const OdGePoint3d& location);
    OdGeVector3d normal() const;
    // The location and direction stay where they are in the world (the
    // direction projected into the new plane).
    void setNormal(const OdGeVector3d& normal);
    // Unit vector in the plane along the lines of text.
    OdGeVector3d direction() const;
    void setDirection(const OdGeVector3d& direction);
    // The direction as an angle from the x axis of the plane.
    double rotation() const;
    void setRotation(double angle);
    double width() const;
    void setWidth(double width);
    double textHeight() const;
    // eInvalidInput (OdError) for a height that is not positive.
    void setTextHeight(double height);
    AttachmentPoint attachment() const;
    void setAttachment(AttachmentPoint attachment);
    FlowDirection flowDirection() const;
    void setFlowDirection(FlowDirection direction);
    double lineSpacingFactor() const;
    void setLineSpacingFactor(double factor);
    OdString contents() const;
    void setContents(const OdString& contents);
    // The contents without formatting codes; paragraphs end with "\n".
    OdString text() const;
    OdDbObjectId textStyle() const;
    void setTextStyle(const OdDbObjectId& styleId);
    // The background mask (90): none, filled with backgroundFillColor(), or
    // with the drawing's background; the box reaches backgroundScaleFactor()
    // (45) times the text height round the text, less one height.
    enum BackgroundFill { kNoBackground = 0, kFillColor = 1, kFillBackground = 2 };
    BackgroundFill backgroundFill() const;
    double backgroundScaleFactor() const;
    // Its true colour (421) when it has one, else its palette colour (63).
    OdCmEntityColor backgroundFillColor() const;
    // Whether the text is framed (90 bit 16): a line round the box the
    // background mask covers, whether or not there is a mask.
    bool showBorders() const;
    // A text's columns as a writer gives them: in the section that follows
    // the text's own ("Embedded Object"), in its own groups (75 type, 76
    // count, 78 flow reversed, 79 auto height, 48 width, 49 gutter, 50
    // heights, 46 the defined height), or in the extended data older
    // versions keep them in. type 0: none, 1 static, 2 dynamic; heights:
    // each column's, given where the columns are of heights of their own.
    struct Columns
    {
        int type = 0;
        int count = 0;
        double width = 0.0;
        double gutter = 0.0;
        bool autoHeight = false;
        bool flowReversed = false;
        double definedHeight = 0.0;
        std::vector<double> heights;
    };
    // False when the text has no columns (or one). count 0: as many as the
    // text fills (dynamic columns of one height).
    bool columns(Columns& columns) const;
    // The texts that hold a set's second column on, in order, as versions
    // before R2018 keep them: the set's first text names them in its
    // extended data (1005 between "ACAD_MTEXT_COLUMNS_BEGIN" and its END).
    // Empty for any other text; null for a handle the drawing lacks.
    std::vector<OdDbObjectId> linkedColumns() const;
    // The estimated width and height of the text.
    double actualWidth() const;
    double actualHeight() const;
    // The corners of the estimated box: top left, top right, bottom left,
    // bottom right.
    void getBoundingPoints(OdGePoint3dArray& points) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Insertion: the location.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void subSetDatabaseDefaults(OdDbDatabase* db) override;
};
typedef OdSmartPtr<OdDbMText> OdDbMTextPtr;
