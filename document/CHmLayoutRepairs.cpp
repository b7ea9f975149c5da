#include "document/CHmLayoutRepairs.h"

#include "document/CHmDatabaseImpl.h"
#include "kernel/CHmLayoutControl.h"

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"

#include <algorithm>
#include <cmath>

namespace {

// The paper of a sheet and its printable area, in the sheet's units, as the
// plot lays them out.
struct SheetPaper
{
    OdGePoint2d paperMin, paperMax;
    OdGePoint2d printMin, printMax;
};

bool SheetPaperOf(const OdDbLayout& layout, SheetPaper& sheet)
{
    // The paper as the plot lays it out (HmSheetPaperOf), the sheet's
    // origin at the printable area's lower left corner moved by the plot
    // origin; sizes in millimetres, the sheet in its paper units.
    const HmSheetPaper paper = HmSheetPaperOf(layout);
    const double width = paper.width, height = paper.height;
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    double left = paper.left, bottom = paper.bottom, right = paper.right, top = paper.top;
    left = std::isfinite(left) ? std::max(0.0, left) : 0.0;
    bottom = std::isfinite(bottom) ? std::max(0.0, bottom) : 0.0;
    right = std::isfinite(right) ? std::max(0.0, right) : 0.0;
    top = std::isfinite(top) ? std::max(0.0, top) : 0.0;
    // Margins that leave no printable area count as none, as on the plot.
    if (left + right >= width || bottom + top >= height)
        left = bottom = right = top = 0.0;
    double originX = 0.0, originY = 0.0;
    layout.getPlotOrigin(originX, originY);
    if (!std::isfinite(originX) || !std::isfinite(originY))
        originX = originY = 0.0;
    const double unit = layout.plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;
    sheet.paperMin = OdGePoint2d(-(left + originX) / unit, -(bottom + originY) / unit);
    sheet.paperMax = OdGePoint2d(sheet.paperMin.x + width / unit, sheet.paperMin.y + height / unit);
    sheet.printMin = OdGePoint2d(sheet.paperMin.x + left / unit, sheet.paperMin.y + bottom / unit);
    sheet.printMax = OdGePoint2d(sheet.paperMax.x - right / unit, sheet.paperMax.y - top / unit);
    return true;
}

// Whether a sheet shown for the first time gets a viewport onto the model
// (the display option "LayoutCreateViewport"; on without a profile).
bool CreatesModelViewport()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    CHmPreferencesDisplay* display = preferences ? preferences->GetDisplay() : nullptr;
    return !display || display->GetLayoutCreateViewport();
}

OdDbViewportPtr NewViewport(OdDbDatabase* database, const OdGePoint2d& low, const OdGePoint2d& high, OdInt16 number)
{
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setDatabaseDefaults(database);
    const double width = high.x - low.x, height = high.y - low.y;
    const OdGePoint2d centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0);
    viewport->setCenterPoint(OdGePoint3d(centre.x, centre.y, 0.0));
    viewport->setWidth(width);
    viewport->setHeight(height);
    viewport->setViewCenter(centre);
    viewport->setViewHeight(height);
    viewport->setNumber(number);
    viewport->setOn();
    viewport->setStatus(number);
    return viewport;
}

} // namespace

bool HmLayoutPaperPoints(const OdDbDatabase*, const OdDbObjectId& layoutId, OdArray<OdGePoint2d>& points)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    SheetPaper sheet;
    if (layout.isNull() || layout->modelType() || !SheetPaperOf(*layout, sheet))
        return false;
    points.clear();
    points.push_back(sheet.paperMin);
    points.push_back(sheet.paperMax);
    return true;
}

OdDbObjectId HmAddLayoutViewport(const OdString& layoutName, OdDbDatabase* database, bool zoom, int*)
{
    return HmFixSheetViewports(layoutName, database, zoom, CreatesModelViewport());
}

OdDbObjectId HmFixSheetViewports(const OdString& layoutName, OdDbDatabase* database, bool zoom, bool modelViewport)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(database->findLayoutNamed(layoutName).openObject());
    if (layout.isNull() || layout->modelType())
        return OdDbObjectId();
    const OdDbObjectIdArray viewports = layout->getViewportArray();
    OdDbObjectId overall = layout->overallVportId();
    if (!overall.isNull()) {
        // Numbered as the sheet's own, so that every reader knows it so.
        OdDbViewportPtr viewport = OdDbViewport::cast(overall.openObject());
        if (!viewport.isNull() && viewport->number() != 1) {
            viewport = OdDbViewport::cast(overall.openObject(OdDb::kForWrite));
            viewport->setNumber(1);
        }
    }
    const OdDbObjectId active = layout->activeViewportId();
    const bool activeOwn = !active.isNull() && !active.isErased() && viewports.contains(active);
    if (!overall.isNull() && activeOwn)
        return OdDbObjectId();

    SheetPaper sheet;
    if (!SheetPaperOf(*layout, sheet)) {
        // Without a paper size the layout's limits are the sheet.
        sheet.paperMin = sheet.printMin = database->getPLIMMIN();
        sheet.paperMax = sheet.printMax = database->getPLIMMAX();
    }
    if (!(sheet.paperMax.x > sheet.paperMin.x) || !(sheet.paperMax.y > sheet.paperMin.y))
        return OdDbObjectId();
    OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
    if (block.isNull())
        return OdDbObjectId();

    // The sheet's own viewport: the paper, seen whole; it shows no model
    // and is never drawn.
    if (overall.isNull())
        overall = block->appendOdDbEntity(NewViewport(database, sheet.paperMin, sheet.paperMax, 1).get());
    if (!activeOwn) {
        layout = OdDbLayout::cast(layout->objectId().openObject(OdDb::kForWrite));
        layout->setActiveViewportId(overall);
    }
    // A sheet shown for the first time (no viewport at all) gets one onto
    // the model over its printable area, a little inside it.
    if (!viewports.isEmpty() || !modelViewport)
        return OdDbObjectId();
    const double inset = std::min(sheet.printMax.x - sheet.printMin.x, sheet.printMax.y - sheet.printMin.y) * 0.02;
    const OdGePoint2d low(sheet.printMin.x + inset, sheet.printMin.y + inset);
    const OdGePoint2d high(sheet.printMax.x - inset, sheet.printMax.y - inset);
    if (!(high.x > low.x) || !(high.y > low.y))
        return OdDbObjectId();
    OdDbViewportPtr viewport = NewViewport(database, low, high, 2);
    const OdDbObjectId id = block->appendOdDbEntity(viewport.get());
    if (zoom)
        if (OdAbstractViewPEPtr view = OdAbstractViewPE::cast(viewport); !view.isNull())
            view->zoomExtents(viewport.get(), nullptr, 1.02);
    return id;
}

void HmInstallLayoutRepairs()
{
    CHmLayoutControl::SetEmptyLayoutFix(&HmAddLayoutViewport);
    CHmDatabaseImpl::SetPaperPointsProvider(&HmLayoutPaperPoints);
}
