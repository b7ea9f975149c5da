#pragma once

// Records of the symbol tables. Each record's data is in the section of its
// own subclass marker (AcDbLayerTableRecord, ...): name (2), flags (70) and
// the record's values.

#include "drawing/OdCmColor.h"
#include "drawing/OdDbObject.h"

class OdDbSymbolTableRecord : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbSymbolTableRecord);

public:
    OdString getName() const;
    // eInvalidSymbolTableName for an invalid name; eDuplicateRecordName when
    // another record of the table has it.
    void setName(const OdString& name);
    bool isDependent() const;
    bool isResolved() const;

    // The marker of the record's own section ("AcDbLayerTableRecord").
    virtual const char* recordSubclass() const = 0;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    OdResult subErase(bool erasing) override;
    // After setName.
    virtual void nameChanged() {}
    // Name and flags at the start of the own section.
    void composeRecordHead(OdDxfGroupList& groups, int handleCode = 5) const;
};
typedef OdSmartPtr<OdDbSymbolTableRecord> OdDbSymbolTableRecordPtr;

class OdDbLayerTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbLayerTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbLayerTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    bool isFrozen() const;
    void setIsFrozen(bool frozen);
    bool isOff() const;
    void setIsOff(bool off);
    bool isLocked() const;
    void setIsLocked(bool locked);
    bool VPDFLT() const;
    void setVPDFLT(bool frozenInNewViewports);
    bool isPlottable() const;
    void setIsPlottable(bool plottable);
    // The colour; a layer that is off keeps its colour (stored negated).
    OdCmColor color() const;
    void setColor(const OdCmColor& color);
    OdInt16 colorIndex() const;
    void setColorIndex(OdInt16 index);
    OdDbObjectId linetypeObjectId() const;
    void setLinetypeObjectId(const OdDbObjectId& linetypeId);
    OdDb::LineWeight lineWeight() const;
    void setLineWeight(OdDb::LineWeight weight);
    OdString plotStyleName() const;
    // The plot-style name object of the layer (an entry of ACAD_PLOTSTYLENAME).
    void setPlotStyleName(const OdDbObjectId& placeHolderId);
    bool isInUse() const;
    OdString description() const;
    void setDescription(const OdString& description);

protected:
    OdResult subErase(bool erasing) override;

private:
    OdInt16 flags() const;
    void setFlag(OdInt16 bit, bool on);
};
typedef OdSmartPtr<OdDbLayerTableRecord> OdDbLayerTableRecordPtr;

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbLinetypeTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbLinetypeTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    OdString comments() const;
    void setComments(const OdString& comments);
    double patternLength() const;
    int numDashes() const;
    double dashLengthAt(int index) const;
    // Replaces the pattern with plain dashes (positive: line, negative: gap).
    void setDashes(const OdArray<double>& lengths);

protected:
    OdResult subErase(bool erasing) override;
};
typedef OdSmartPtr<OdDbLinetypeTableRecord> OdDbLinetypeTableRecordPtr;

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbTextStyleTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbTextStyleTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    bool isShapeFile() const;
    void setIsShapeFile(bool shapeFile);
    bool isVertical() const;
    void setIsVertical(bool vertical);
    double textSize() const;
    void setTextSize(double size);
    double xScale() const;
    void setXScale(double scale);
    double obliquingAngle() const;
    void setObliquingAngle(double angle);
    double priorSize() const;
    void setPriorSize(double size);
    OdString fileName() const;
    void setFileName(const OdString& fileName);
    OdString bigFontFileName() const;
    void setBigFontFileName(const OdString& fileName);

protected:
    OdResult subErase(bool erasing) override;
};
typedef OdSmartPtr<OdDbTextStyleTableRecord> OdDbTextStyleTableRecordPtr;

class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbDimStyleTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbDimStyleTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    // The dimension variables of a style for that measurement system.
    static void composeStyleValues(OdDxfGroupList& groups, OdDb::MeasurementValue measurement);

    // Any dimension variable by its group code in the record, with the
    // header default of the database when the record does not set it.
    double getDimDouble(int code, double def = 0.0) const { return getDouble(recordSubclass(), code, def); }
    OdInt16 getDimInt(int code, OdInt16 def = 0) const { return getInt16(recordSubclass(), code, def); }
    void setDimDouble(int code, double value) { setDouble(recordSubclass(), code, value); }
    void setDimInt(int code, OdInt16 value) { setInt16(recordSubclass(), code, value); }
    // The text style of the dimension text (340).
    OdDbObjectId dimtxsty() const { return getObjectId(recordSubclass(), 340); }
    void setDimtxsty(const OdDbObjectId& styleId) { setObjectId(recordSubclass(), 340, styleId); }
};
typedef OdSmartPtr<OdDbDimStyleTableRecord> OdDbDimStyleTableRecordPtr;

class OdDbUCSTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbUCSTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbUCSTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& origin);
    OdGeVector3d xAxis() const;
    void setXAxis(const OdGeVector3d& axis);
    OdGeVector3d yAxis() const;
    void setYAxis(const OdGeVector3d& axis);
};
typedef OdSmartPtr<OdDbUCSTableRecord> OdDbUCSTableRecordPtr;

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbRegAppTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbRegAppTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    OdResult subErase(bool erasing) override;
};
typedef OdSmartPtr<OdDbRegAppTableRecord> OdDbRegAppTableRecordPtr;

// The view data that views and viewports share. The group codes differ
// between the two; each subclass names its own.
class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbAbstractViewTableRecord);

public:
    enum RenderMode {
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6
    };

    OdGePoint2d centerPoint() const;
    void setCenterPoint(const OdGePoint2d& center);
    double height() const;
    void setHeight(double height);
    double width() const;
    void setWidth(double width);
    OdGePoint3d target() const;
    void setTarget(const OdGePoint3d& target);
    OdGeVector3d viewDirection() const;
    void setViewDirection(const OdGeVector3d& direction);
    double viewTwist() const;
    void setViewTwist(double angle);
    double lensLength() const;
    void setLensLength(double length);
    double frontClipDistance() const;
    void setFrontClipDistance(double distance);
    double backClipDistance() const;
    void setBackClipDistance(double distance);
    RenderMode renderMode() const;
    void setRenderMode(RenderMode mode);

    // Sets centre, height and width the way a drawing window's zoom and pan
    // do (OdDbViewState.h): as the window's state, with no undo record, no
    // modified mark and no notification, whatever the record's open state.
    void keepView(const OdGePoint2d& center, double height, double width);
    // The same for the direction the view looks from and its twist.
    void keepViewDirection(const OdGeVector3d& direction, double twist);

protected:
    struct Codes
    {
        int center, height, width, target, direction, twist;
        bool widthIsAspect; // the record keeps width / height
    };
    virtual Codes viewCodes() const = 0;
};
typedef OdSmartPtr<OdDbAbstractViewTableRecord> OdDbAbstractViewTableRecordPtr;

class OdDbViewTableRecord : public OdDbAbstractViewTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbViewTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbViewTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    bool isPaperspaceView() const;
    void setIsPaperspaceView(bool paperspace);

protected:
    Codes viewCodes() const override;
};
typedef OdSmartPtr<OdDbViewTableRecord> OdDbViewTableRecordPtr;

class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbViewportTableRecord);

public:
    const char* recordSubclass() const override { return "AcDbViewportTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    // The part of the screen the viewport covers, 0..1.
    OdGePoint2d lowerLeftCorner() const;
    void setLowerLeftCorner(const OdGePoint2d& point);
    OdGePoint2d upperRightCorner() const;
    void setUpperRightCorner(const OdGePoint2d& point);
    bool gridEnabled() const;
    void setGridEnabled(bool enabled);
    OdGePoint2d gridIncrements() const;
    void setGridIncrements(const OdGePoint2d& increments);
    bool snapEnabled() const;
    void setSnapEnabled(bool enabled);
    OdGePoint2d snapBase() const;
    void setSnapBase(const OdGePoint2d& base);
    OdGePoint2d snapIncrements() const;
    void setSnapIncrements(const OdGePoint2d& increments);
    double snapAngle() const;
    void setSnapAngle(double angle);
    bool isometricSnapEnabled() const;
    void setIsometricSnapEnabled(bool enabled);
    OdInt16 snapPair() const;
    void setSnapPair(OdInt16 pair);
    bool iconEnabled() const;
    void setIconEnabled(bool enabled);
    bool iconAtOrigin() const;
    void setIconAtOrigin(bool atOrigin);
    bool isUcsSavedWithViewport() const;
    OdInt16 circleSides() const;
    void setCircleSides(OdInt16 sides);

protected:
    Codes viewCodes() const override;
};
typedef OdSmartPtr<OdDbViewportTableRecord> OdDbViewportTableRecordPtr;
