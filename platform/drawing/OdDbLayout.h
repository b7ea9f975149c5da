#pragma once

// Plot settings and layouts. A layout is the plot settings of one tab plus
// its name, tab order, block table record and active viewport; the model
// layout's block is "*Model_Space", the active paper layout's "*Paper_Space".

#include "drawing/OdDbObject.h"

class OdDbPlotSettings : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbPlotSettings);

public:
    static constexpr const char* kMarker = "AcDbPlotSettings";

    enum PlotPaperUnits { kInches = 0, kMillimeters = 1, kPixels = 2 };
    enum PlotRotation { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
    enum PlotType { kDisplay = 0, kExtents = 1, kLimits = 2, kView = 3, kWindow = 4, kLayout = 5 };
    enum PlotFlags {
        kPlotViewportBorders = 1,
        kShowPlotStyles = 2,
        kPlotCentered = 4,
        kPlotHidden = 8,
        kUseStandardScale = 16,
        kPlotPlotStyles = 32,
        kScaleLineweights = 64,
        kPrintLineweights = 128,
        kDrawViewportsFirst = 512,
        kModelType = 1024
    };

    OdString getPlotSettingsName() const;
    void setPlotSettingsName(const OdString& name);
    OdString getPlotCfgName() const;
    void setPlotCfgName(const OdString& name);
    OdString getCanonicalMediaName() const;
    void setCanonicalMediaName(const OdString& name);
    OdString getCurrentStyleSheet() const;
    void setCurrentStyleSheet(const OdString& styleSheet);
    OdString getPlotViewName() const;
    PlotRotation plotRotation() const;
    void setPlotRotation(PlotRotation rotation);
    PlotPaperUnits plotPaperUnits() const;
    void setPlotPaperUnits(PlotPaperUnits units);
    PlotType plotType() const;
    void setPlotType(PlotType type);
    void getPlotPaperSize(double& width, double& height) const;
    // The paper in millimetres, and the unprintable margins at its edges.
    void setPlotPaperSize(double width, double height);
    void getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
    void setPlotPaperMargins(double left, double bottom, double right, double top);
    void getPlotOrigin(double& x, double& y) const;
    void getCustomPrintScale(double& numerator, double& denominator) const;
    // True for the model layout's settings.
    bool modelType() const;
    void setModelType(bool model);
    bool plotFlag(PlotFlags flag) const;
    void setPlotFlag(PlotFlags flag, bool on);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPlotSettings> OdDbPlotSettingsPtr;

// The paper as a sheet lays it out and a plot prints it, in millimetres:
// the paper as stored, turned a quarter when it is stored upright and the
// plot turns it a quarter (a page set up across on upright paper), the
// margins turned with it. Sizes and margins that are not finite are given
// as they are; callers check them.
struct HmSheetPaper
{
    double width = 0.0;
    double height = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    // Whether the stored paper was turned.
    bool turned = false;
};
HmSheetPaper HmSheetPaperOf(const OdDbPlotSettings& settings);

class OdDbLayout : public OdDbPlotSettings
{
    ODRX_DECLARE_MEMBERS(OdDbLayout);

public:
    static constexpr const char* kLayoutMarker = "AcDbLayout";

    OdString getLayoutName() const;
    // Also renames the entry of the layout dictionary.
    void setLayoutName(const OdString& name);
    int getTabOrder() const;
    void setTabOrder(int order);
    bool getTabSelected() const;
    OdDbObjectId getBlockTableRecordId() const;
    void setBlockTableRecordId(const OdDbObjectId& blockId);
    // The viewport last active in the layout (null for the model layout).
    OdDbObjectId activeViewportId() const;
    void setActiveViewportId(const OdDbObjectId& viewportId);
    // The viewport entities of the layout's block, in order.
    OdDbObjectIdArray getViewportArray() const;
    // The sheet's own (overall, paper) viewport, which stands for the sheet
    // and shows no model: the one numbered 1 wherever the block lists it;
    // of a sheet none of whose viewports is numbered 1, the first when a
    // writer left it unnumbered (0); else none.
    OdDbObjectId overallVportId() const;
    void getLimits(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const;
    void setLimits(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint);
    void getExtents(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const;
    OdGePoint3d getINSBASE() const;

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbLayout> OdDbLayoutPtr;

class OdDbViewport;
// Whether the viewport is its sheet's overall viewport (see
// OdDbLayout::overallVportId): never drawn, picked, selected or plotted as
// a viewport. Opens the sheet only for a viewport that is not numbered.
bool odDbIsOverallViewport(const OdDbViewport& viewport);
// The same for the entity of an id: one of another kind is known by its
// record's class, without opening (making) it; only viewports are opened.
bool odDbIsOverallViewport(const OdDbObjectId& id);
