#pragma once

// PDFUNDERLAY and PDFDEFINITION: a page of a PDF file placed in the drawing.
// The definition (kept in the named dictionary "ACAD_PDFDEFINITIONS") names
// the file and the page; the underlay places it by its lower left corner,
// scale factors and rotation. At scale 1 a page is as many drawing units
// wide as it is inches wide.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbEntityGeometry.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdGeScale3d.h"

class OdDbPdfUnderlayDefinition : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbPdfUnderlayDefinition);

public:
    static constexpr const char* kMarker = "AcDbUnderlayDefinition";
    static constexpr const char16_t* kDictionary = u"ACAD_PDFDEFINITIONS";

    // The file name (group 1) as stored.
    OdString sourceFileName() const;
    void setSourceFileName(const OdString& fileName);
    // The page (group 2): its number counted from 1, as text.
    OdString itemName() const;
    void setItemName(const OdString& itemName);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPdfUnderlayDefinition> OdDbPdfUnderlayDefinitionPtr;

class OdDbPdfUnderlayReference : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbPdfUnderlayReference);

public:
    static constexpr const char* kMarker = "AcDbUnderlayReference";

    // The bits of the display flags (group 280).
    enum Flag { kClipped = 1, kOn = 2, kMonochrome = 4, kAdjustForBackground = 8 };

    OdDbObjectId definitionId() const;
    void setDefinitionId(const OdDbObjectId& definitionId);
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    // The x and y scale factors (groups 41 and 42; 43 follows x).
    OdGeScale3d scaleFactors() const;
    void setScaleFactors(double scale);
    int flags() const;
    void setFlags(int flags);
    // Percent toward white (group 282).
    int fade() const;
    // Radians.
    double rotation() const;
    void setRotation(double radians);

    // The page's corners in world coordinates: the lower left corner and
    // the page's whole bottom and left edges. False when the definition's
    // page cannot be read.
    bool getPageFrame(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;

    // The clip boundary (groups 11) in the underlay's own units: drawing
    // units at scale 1 from the lower left corner, before the rotation.
    // Two points are the opposite corners of a rectangle, more a polygon.
    OdGePoint2dArray clipBoundary() const;
    // Sets the boundary and switches clipping on; fewer than two points
    // remove it and switch clipping off.
    void setClipBoundary(const OdGePoint2dArray& points);
    // Clipping on and a boundary of two points or more.
    bool isClipped() const;
    // The boundary's corners in world coordinates (a rectangle's four);
    // empty without a boundary.
    OdGePoint3dArray clipPolygon() const;
    // A world point in the underlay's own units, and back.
    OdGePoint2d toUnderlay(const OdGePoint3d& world) const;
    OdGePoint3d toWorld(const OdGePoint2d& own) const;

    // PDFFRAME, the drawing's one setting for every PDF underlay's frame:
    // 0 hidden, 1 shown and plotted, 2 shown but not plotted. Kept in the
    // drawing's variable dictionary; 1 when the drawing has none.
    static int frameMode(const OdDbDatabase* db);
    static void setFrameMode(OdDbDatabase* db, int mode);
    static bool frameShown(const OdDbDatabase* db) { return frameMode(db) != 0; }
    static bool framePlotted(const OdDbDatabase* db) { return frameMode(db) == 1; }

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPdfUnderlayReference> OdDbPdfUnderlayReferencePtr;
