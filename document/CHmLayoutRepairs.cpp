#include "document/CHmLayoutRepairs.h"

#include "document/CHmDatabaseImpl.h"
#include "kernel/CHmLayoutControl.h"

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"

#include <algorithm>
#include <cmath>

bool HmLayoutPaperPoints(const OdDbDatabase*, const OdDbObjectId& layoutId, OdArray<OdGePoint2d>& points)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    if (layout.isNull() || layout->modelType())
        return false;
    // The paper as the plot lays it out (HmSheetPaperOf), the sheet's
    // origin at the printable area's lower left corner moved by the plot
    // origin; sizes in millimetres, the sheet in its paper units.
    const HmSheetPaper paper = HmSheetPaperOf(*layout);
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
        left = bottom = 0.0;
    double originX = 0.0, originY = 0.0;
    layout->getPlotOrigin(originX, originY);
    if (!std::isfinite(originX) || !std::isfinite(originY))
        originX = originY = 0.0;
    const double unit = layout->plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;
    const OdGePoint2d corner(-(left + originX) / unit, -(bottom + originY) / unit);
    points.clear();
    points.push_back(corner);
    points.push_back(OdGePoint2d(corner.x + width / unit, corner.y + height / unit));
    return true;
}

OdDbObjectId HmAddLayoutViewport(const OdString& layoutName, OdDbDatabase* database, bool zoom, int*)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(database->findLayoutNamed(layoutName).openObject());
    if (layout.isNull() || layout->modelType())
        return OdDbObjectId();
    OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
    if (block.isNull())
        return OdDbObjectId();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        if (!OdDbViewport::cast(it->entity()).isNull())
            return OdDbObjectId();

    OdArray<OdGePoint2d> paper;
    if (!HmLayoutPaperPoints(database, layout->objectId(), paper)) {
        // Without a paper size the layout's limits are the sheet.
        paper.clear();
        paper.push_back(database->getPLIMMIN());
        paper.push_back(database->getPLIMMAX());
    }
    const double width = paper[1].x - paper[0].x;
    const double height = paper[1].y - paper[0].y;
    if (!(width > 0.0) || !(height > 0.0))
        return OdDbObjectId();
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setDatabaseDefaults(database);
    viewport->setCenterPoint(OdGePoint3d(paper[0].x + width / 2.0, paper[0].y + height / 2.0, 0.0));
    viewport->setWidth(width);
    viewport->setHeight(height);
    viewport->setViewHeight(height);
    viewport->setOn();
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
