#pragma once

// Underlays: a file of another format placed beneath the drawing. A
// definition (kept in a named dictionary of its kind) names the file and the
// item in it; a reference places it by its lower left corner, scale factors
// and rotation, and may clip it to a boundary.
//
// PDFUNDERLAY and PDFDEFINITION place a page of a PDF file. At scale 1 a
// page is as many drawing units wide as it is inches wide.
//
// DGNUNDERLAY and DGNDEFINITION place a model of a DGN file. The program
// has no reader of DGN files: such an underlay is kept as read and shows
// only its frame along its clip boundary.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbEntityGeometry.h"
#include "drawing/OdDbGroupView.h"
#include "drawing/OdGeScale3d.h"

class OdDbUnderlayDefinition : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbUnderlayDefinition);

public:
    static constexpr const char* kMarker = "AcDbUnderlayDefinition";

    // The key of the named dictionary that keeps the definitions of that
    // class; empty for a class that is no underlay definition.
    static OdString dictionaryKey(const OdRxClass* definitionClass);

    // The file name (group 1) as stored.
    OdString sourceFileName() const;
    void setSourceFileName(const OdString& fileName);
    // The item (group 2): a PDF page's number counted from 1, as text; a
    // DGN file's model name.
    OdString itemName() const;
    void setItemName(const OdString& itemName);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbUnderlayDefinition> OdDbUnderlayDefinitionPtr;

class OdDbPdfUnderlayDefinition : public OdDbUnderlayDefinition
{
    ODRX_DECLARE_MEMBERS(OdDbPdfUnderlayDefinition);

public:
    static constexpr const char16_t* kDictionary = u"ACAD_PDFDEFINITIONS";
};
typedef OdSmartPtr<OdDbPdfUnderlayDefinition> OdDbPdfUnderlayDefinitionPtr;

class OdDbDgnDefinition : public OdDbUnderlayDefinition
{
    ODRX_DECLARE_MEMBERS(OdDbDgnDefinition);

public:
    static constexpr const char16_t* kDictionary = u"ACAD_DGNDEFINITIONS";
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbDgnDefinition> OdDbDgnDefinitionPtr;

class OdDbUnderlayReference : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbUnderlayReference);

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

    // The item's corners in world coordinates: the lower left corner and
    // the whole bottom and left edges. False when the definition's file
    // cannot tell them.
    virtual bool getPageFrame(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
    // How the drawing shows this kind's frames: 0 hidden, 1 shown and
    // plotted, 2 shown but not plotted.
    virtual int frameModeIn(const OdDbDatabase* db) const;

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

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbUnderlayReference> OdDbUnderlayReferencePtr;

class OdDbPdfUnderlayReference : public OdDbUnderlayReference
{
    ODRX_DECLARE_MEMBERS(OdDbPdfUnderlayReference);

public:
    // The page's size as the PDF file gives it.
    bool getPageFrame(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const override;
    int frameModeIn(const OdDbDatabase* db) const override { return frameMode(db); }

    // PDFFRAME, the drawing's one setting for every PDF underlay's frame:
    // 0 hidden, 1 shown and plotted, 2 shown but not plotted. Kept in the
    // drawing's variable dictionary; 1 when the drawing has none.
    static int frameMode(const OdDbDatabase* db);
    static void setFrameMode(OdDbDatabase* db, int mode);
    static bool frameShown(const OdDbDatabase* db) { return frameMode(db) != 0; }
    static bool framePlotted(const OdDbDatabase* db) { return frameMode(db) == 1; }
};
typedef OdSmartPtr<OdDbPdfUnderlayReference> OdDbPdfUnderlayReferencePtr;

class OdDbDgnReference : public OdDbUnderlayReference
{
    ODRX_DECLARE_MEMBERS(OdDbDgnReference);

public:
    // DGNFRAME, a header variable of the drawing (2 when it has none).
    int frameModeIn(const OdDbDatabase* db) const override;
};
typedef OdSmartPtr<OdDbDgnReference> OdDbDgnReferencePtr;
