#pragma once

// TEXT: one line of text. position is where the text starts on its
// baseline; for any alignment but left-on-baseline the alignment point is
// what the user placed and adjustAlignment derives the position from it.
// Points are kept in the object coordinate system of the normal; angles in
// radians (degrees in the file).
//
// The box of the text is estimated: each character as wide as the text is
// high (times the width factor), no descenders.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

namespace OdDb {

enum TextHorzMode {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5
};

enum TextVertMode {
    kTextBase = 0,
    kTextBottom = 1,
    kTextVertMid = 2,
    kTextTop = 3
};

} // namespace OdDb

class OdDbText : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbText);

public:
    static constexpr const char* kMarker = "AcDbText";

    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    // The position when the alignment point is not used.
    OdGePoint3d alignmentPoint() const;
    void setAlignmentPoint(const OdGePoint3d& point);
    // Left on the baseline: the alignment point is not used.
    bool isDefaultAlignment() const;
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    double oblique() const;
    void setOblique(double angle);
    double rotation() const;
    void setRotation(double angle);
    double height() const;
    // eInvalidInput (OdError) for a height that is not positive.
    void setHeight(double height);
    double widthFactor() const;
    void setWidthFactor(double factor);
    OdString textString() const;
    void setTextString(const OdString& text);
    // The text style record named by the text (null outside a database or
    // when the drawing has no such style).
    OdDbObjectId textStyle() const;
    void setTextStyle(const OdDbObjectId& styleId);
    OdString textStyleName() const;
    OdDb::TextHorzMode horizontalMode() const;
    void setHorizontalMode(OdDb::TextHorzMode mode);
    OdDb::TextVertMode verticalMode() const;
    void setVerticalMode(OdDb::TextVertMode mode);
    // Drawn backwards (mirrored in x) or upside down (mirrored in y).
    bool isMirroredInX() const;
    void mirrorInX(bool mirror);
    bool isMirroredInY() const;
    void mirrorInY(bool mirror);

    // Everything the text shows, each value as its getter gives it, read in
    // one walk over the groups instead of one walk for each getter: for
    // whoever reads them all (the display of many texts at once).
    struct Look
    {
        OdGePoint3d position;
        OdGePoint3d alignmentPoint;
        OdGeVector3d normal;
        double thickness = 0.0;
        double height = 0.0;
        double widthFactor = 1.0;
        double oblique = 0.0;
        double rotation = 0.0;
        OdDb::TextHorzMode horizontalMode = OdDb::kTextLeft;
        OdDb::TextVertMode verticalMode = OdDb::kTextBase;
        bool mirroredInX = false;
        bool mirroredInY = false;
        OdString textString;
        // textStyleName()'s.
        OdString styleName;
    };
    void getLook(Look& look) const;

    // Recomputes the position from the alignment point and, for aligned and
    // fitted text, the rotation and height or width factor. db is not needed
    // (the estimate uses no font) and may be null.
    void adjustAlignment(OdDbDatabase* db = nullptr);
    // The four corners of the estimated box in world coordinates: bottom
    // left, bottom right, top left, top right.
    void getBoundingPoints(OdGePoint3dArray& points) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Moves, rotates, mirrors and scales; non-uniform scaling changes the
    // width factor and the height.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Insertion: the alignment point, or the position for left-aligned text.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

protected:
    // Where the vertical mode is kept: TEXT has it in a second AcDbText
    // section, attributes in their own.
    virtual void verticalModeGroup(const char*& marker, int& code, int& occurrence) const;
    // The text's own section (without the second marker of TEXT).
    static void composeTextSection(OdDxfGroupList& groups);
    void subSetDatabaseDefaults(OdDbDatabase* db) override;

private:
    // The box in the text's own frame (x along the baseline), before
    // oblique, mirroring and rotation.
    double estimatedWidth() const;
};
typedef OdSmartPtr<OdDbText> OdDbTextPtr;
