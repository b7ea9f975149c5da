#pragma once

// IMAGE: a raster image placed by its lower left corner and the vectors of
// one pixel along its bottom (u) and left side (v), shown whole or clipped
// to a boundary given in pixel coordinates (origin at the top left pixel's
// centre, y downwards).

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdDbRasterImage : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbRasterImage);

public:
    static constexpr const char* kMarker = "AcDbRasterImage";

    enum ClipBoundaryType { kInvalid = 0, kRect = 1, kPoly = 2 };
    enum ImageDisplayOpt { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };

    // The image definition object (null when none).
    OdDbObjectId imageDefId() const;
    void setImageDefId(const OdDbObjectId& imageDefId);
    // The size in pixels.
    OdGeVector2d imageSize() const;
    void setImageSize(double width, double height);
    // The lower left corner and the image's whole bottom and left edges.
    void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
    // False for vectors that are zero or parallel.
    bool setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
    OdGePoint3d position() const;

    bool isClipped() const;
    void setClipped(bool clipped);
    ClipBoundaryType clipBoundaryType() const;
    OdGePoint2dArray clipBoundary() const;
    // Two opposite corners for kRect, three or more vertices for kPoly;
    // eInvalidInput otherwise. Turns clipping on.
    OdResult setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points);
    bool isSetDisplayOpt(ImageDisplayOpt option) const;
    void setDisplayOpt(ImageDisplayOpt option, bool on);
    OdInt8 brightness() const;
    void setBrightness(OdInt8 value);
    OdInt8 contrast() const;
    void setContrast(OdInt8 value);
    OdInt8 fade() const;
    void setFade(OdInt8 value);

    // The outline in world coordinates, closed (the first point repeated):
    // the clip boundary when clipping is on, the image's corners otherwise.
    void getVertices(OdGePoint3dArray& vertices) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Insertion: the lower left corner.
    OdResult getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& viewXform,
                            OdGePoint3dArray& snapPoints) const override;
    OdResult getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const override;
    // The outline.
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    // The marker of the section that holds the image's data.
    virtual const char* imageMarker() const { return kMarker; }

private:
    void writeBoundary(int type, const std::vector<OdGePoint2d>& points);
};
typedef OdSmartPtr<OdDbRasterImage> OdDbRasterImagePtr;

// WIPEOUT: an image without a picture whose outline masks what lies beneath
// it; its data as an image's, in a section of its own.
class OdDbWipeout : public OdDbRasterImage
{
    ODRX_DECLARE_MEMBERS(OdDbWipeout);

public:
    static constexpr const char* kWipeoutMarker = "AcDbWipeout";

    // The frame value of the drawing's wipeout variables (WIPEOUTFRAME): 0
    // no frames, 1 frames shown and plotted, 2 shown but not plotted; 1
    // when it has none.
    static int frameMode(const OdDbDatabase* db);
    // Whether the drawing shows the frames of its wipeouts on screen.
    static bool frameShown(const OdDbDatabase* db) { return frameMode(db) != 0; }
    // Whether its plots show them.
    static bool framePlotted(const OdDbDatabase* db) { return frameMode(db) == 1; }

protected:
    const char* imageMarker() const override;
};
typedef OdSmartPtr<OdDbWipeout> OdDbWipeoutPtr;

// IMAGEDEF: the definition that images refer to, kept in the named dictionary
// "ACAD_IMAGE_DICT": the image file's name as the drawing gives it.
class OdDbRasterImageDef : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbRasterImageDef);

public:
    static constexpr const char* kMarker = "AcDbRasterImageDef";

    // The file name (group 1), as stored: a path, a name or empty.
    OdString sourceFileName() const;
    void setSourceFileName(const OdString& fileName);
    // The image's size in pixels (group 10); eInvalidInput for a size that is not positive.
    OdGeVector2d size() const;
    void setSize(double width, double height);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbRasterImageDef> OdDbRasterImageDefPtr;
