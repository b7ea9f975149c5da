#include "document/CHmLayoutRepairs.h"

#include "document/CHmDatabaseImpl.h"
#include "kernel/CHmLayoutControl.h"

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"

#include <utility>

namespace {

// The paper's width and height as the sheet lies: a turned sheet swaps them.
bool PaperSize(const OdDbLayout& layout, double& width, double& height)
{
    layout.getPlotPaperSize(width, height);
    if (layout.plotRotation() == OdDbPlotSettings::k90degrees
        || layout.plotRotation() == OdDbPlotSettings::k270degrees)
        std::swap(width, height);
    return width > 0.0 && height > 0.0;
}

} // namespace

bool HmLayoutPaperPoints(const OdDbDatabase*, const OdDbObjectId& layoutId, OdArray<OdGePoint2d>& points)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    double width = 0.0, height = 0.0;
    if (layout.isNull() || layout->modelType() || !PaperSize(*layout, width, height))
        return false;
    double originX = 0.0, originY = 0.0;
    layout->getPlotOrigin(originX, originY);
    points.clear();
    points.push_back(OdGePoint2d(-originX, -originY));
    points.push_back(OdGePoint2d(width - originX, height - originY));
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
