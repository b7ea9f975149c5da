#include "plot/CHmPlPreviewEngine.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdDxfGroup.h"
#include "drawing/OdError.h"

#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <algorithm>
#include <cmath>

typedef CHmPlPreviewEngine::Margins Margins;

namespace {

CHmPreviewDialog*& PreviewDialog()
{
    static CHmPreviewDialog* dialog = nullptr;
    return dialog;
}

// The unprintable margins of the paper (groups 40 to 43 of the plot
// settings), in millimetres; negative values count as none.
Margins MarginsOf(const OdDbPlotSettings& settings)
{
    Margins margins;
    QString section;
    for (const OdDxfGroup& group : settings.groups()) {
        if (group.code() == 100) {
            section = group.toString();
            continue;
        }
        if (section != QLatin1String(OdDbPlotSettings::kMarker))
            continue;
        const double value = std::max(0.0, group.toDouble());
        switch (group.code()) {
        case 40:
            margins.left = value;
            break;
        case 41:
            margins.bottom = value;
            break;
        case 42:
            margins.right = value;
            break;
        case 43:
            margins.top = value;
            break;
        default:
            break;
        }
    }
    return margins;
}

// The entity's outline as a painter path in its own (drawing) coordinates.
QPainterPath OutlineOf(const OdDbEntity& entity)
{
    QPainterPath outline;
    OdDbCurvePath curves;
    if (!entity.getCurvePath(curves))
        return outline;
    for (size_t i = 0; i < curves.numPieces(); ++i) {
        const OdGeCurve3d& piece = curves.piece(i);
        const double start = piece.startParam();
        const double end = piece.endParam();
        if (!std::isfinite(start) || !std::isfinite(end))
            continue; // rays and construction lines have no place on paper
        const OdGePoint3d first = piece.evalPoint(start);
        const OdGePoint3d last = piece.evalPoint(end);
        // Straight pieces need their ends only; curves are sampled.
        const OdGePoint3d middle = piece.evalPoint((start + end) / 2.0);
        const double chord = first.distanceTo(last);
        const bool straight =
            chord > 0.0 && std::abs(first.distanceTo(middle) + middle.distanceTo(last) - chord) < 1e-9 * chord;
        const int steps = straight ? 1 : 64;
        outline.moveTo(first.x, first.y);
        for (int step = 1; step <= steps; ++step) {
            const OdGePoint3d p = piece.evalPoint(start + (end - start) * step / steps);
            outline.lineTo(p.x, p.y);
        }
    }
    return outline;
}

// The outlines of a block's entities; a wipeout's frame only where the
// drawing plots it, else into unplotted (which still counts for the
// drawing's extents).
QPainterPath OutlineOfBlock(const OdDbObjectId& blockId, const OdDbObjectId& skipped,
                            std::vector<OdDbViewportPtr>* viewports, QPainterPath* unplotted = nullptr)
{
    QPainterPath outline;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    if (block.isNull())
        return outline;
    int framePlotted = -1; // read at the first wipeout
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        if (it->objectId() == skipped)
            continue;
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull() || entity->visibility() == OdDb::kInvisible)
            continue;
        if (entity->isKindOf(OdDbWipeout::desc())) {
            if (framePlotted < 0)
                framePlotted = OdDbWipeout::framePlotted(entity->database()) ? 1 : 0;
            if (!framePlotted) {
                if (unplotted)
                    unplotted->addPath(OutlineOf(*entity));
                continue;
            }
        }
        outline.addPath(OutlineOf(*entity));
        OdDbViewportPtr viewport = OdDbViewport::cast(entity.get());
        if (viewports && !viewport.isNull())
            viewports->push_back(viewport);
    }
    return outline;
}

// Where a viewport of a sheet shows the model: from model to sheet units, or
// false for a viewport that is off, empty or not looking straight down.
bool ModelToSheet(const OdDbViewport& viewport, QTransform& transform)
{
    const OdGeVector3d direction = viewport.viewDirection();
    if (!viewport.isOn() || !(viewport.height() > 0.0) || !(viewport.width() > 0.0)
        || !(viewport.viewHeight() > 0.0) || std::abs(direction.x) > 1e-9 || std::abs(direction.y) > 1e-9
        || !(direction.z > 0.0))
        return false;
    const double scale = viewport.height() / viewport.viewHeight();
    const OdGePoint3d centre = viewport.centerPoint();
    const OdGePoint2d target = viewport.viewCenter();
    transform = QTransform();
    transform.translate(centre.x, centre.y);
    transform.rotateRadians(-viewport.twistAngle());
    transform.scale(scale, scale);
    transform.translate(-target.x, -target.y);
    return true;
}

} // namespace

void CHmPlPreviewEngine::SetPreviewDialog(CHmPreviewDialog* dialog)
{
    PreviewDialog() = dialog;
}

CHmPreviewDialog* CHmPlPreviewEngine::GetPreviewDialog()
{
    return PreviewDialog();
}

CHmPlPreviewEngine::CHmPlPreviewEngine(OdDbDatabase* database, const OdDbObjectId& layoutId)
{
    try {
        Render(database, layoutId);
    } catch (const OdError&) {
        // A layout that cannot be read previews as blank paper.
    }
    if (m_page.isNull()) {
        m_page = QImage(QSize(int(297 * m_scale), int(210 * m_scale)), QImage::Format_RGB32);
        m_page.fill(Qt::white);
    }
}

void CHmPlPreviewEngine::Render(OdDbDatabase* database, const OdDbObjectId& requested)
{
    if (!database)
        return;
    const OdDbObjectId layoutId = requested.isNull() ? database->currentLayoutId() : requested;
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    if (layout.isNull())
        return;
    m_rotation = int(layout->plotRotation()) & 3;

    double width = 0.0;
    double height = 0.0;
    layout->getPlotPaperSize(width, height);
    if (!(width > 0.0 && height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        width = 297.0;
        height = 210.0;
    }
    Margins margins = MarginsOf(*layout);
    if (margins.left + margins.right >= width || margins.bottom + margins.top >= height)
        margins = Margins();
    m_scale = std::min(kPixelsPerMillimetre, (kLargestSide - 1) / std::max(width, height));

    m_page = QImage(QSize(std::max(1, int(std::lround(width * m_scale))), std::max(1, int(std::lround(height * m_scale)))),
                    QImage::Format_RGB32);
    m_page.fill(Qt::white);
    m_printable = QRectF(margins.left * m_scale, margins.top * m_scale,
                         (width - margins.left - margins.right) * m_scale,
                         (height - margins.top - margins.bottom) * m_scale);

    m_paperSize = QSizeF(width, height);
    // The objects are recorded once: played onto the preview's image here,
    // and onto the pages of a plot (CHmPlPlotEngine).
    QPicture picture;
    Paint(picture, database, *layout, width, height, margins);
    m_picture = picture;
    QPainter painter(&m_page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen border(Qt::gray, 0, Qt::DashLine);
    painter.setPen(border);
    painter.drawRect(m_printable.adjusted(0, 0, -1, -1));
    painter.drawPicture(QPointF(0, 0), picture);
    painter.end();

    if (m_rotation == 1 || m_rotation == 3) {
        const QTransform turn = QTransform().rotate(m_rotation == 1 ? -90 : 90);
        m_printable = turn.mapRect(m_printable);
        m_page = m_page.transformed(turn);
        m_printable.translate(-turn.mapRect(QRectF(0, 0, width * m_scale, height * m_scale)).topLeft());
    }
}

void CHmPlPreviewEngine::Paint(QPicture& picture, OdDbDatabase* database, OdDbLayout& layoutObject, double /*width*/,
                               double height, const Margins& margins) const
{
    OdDbLayout* layout = &layoutObject;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Gather the layout's objects, then map them onto the paper.
    const OdDbObjectId paperViewport = layout->modelType() ? OdDbObjectId() : layout->overallVportId();
    std::vector<OdDbViewportPtr> viewports;
    QPainterPath unplotted;
    const QPainterPath drawing
        = OutlineOfBlock(layout->getBlockTableRecordId(), paperViewport, &viewports, &unplotted);

    // Paper space is drawn at its size from the printable area's lower left
    // corner moved by the plot origin; the model is fitted to the printable area.
    QTransform toPage;
    if (layout->modelType()) {
        const QRectF extents = drawing.boundingRect() | unplotted.boundingRect();
        if (extents.width() <= 0.0 && extents.height() <= 0.0)
            return;
        const double fit = std::min(extents.width() > 0.0 ? m_printable.width() / extents.width() : 1e300,
                                    extents.height() > 0.0 ? m_printable.height() / extents.height() : 1e300);
        const double factor = std::isfinite(fit) && fit < 1e300 ? fit : 1.0;
        toPage.translate(m_printable.center().x(), m_printable.center().y());
        toPage.scale(factor, -factor);
        toPage.translate(-extents.center().x(), -extents.center().y());
    } else {
        double originX = 0.0;
        double originY = 0.0;
        layout->getPlotOrigin(originX, originY);
        const double unit = layout->plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;
        toPage.translate((margins.left + originX) * m_scale, (height - margins.bottom - originY) * m_scale);
        toPage.scale(unit * m_scale, -unit * m_scale);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(toPage.map(drawing));
    // The model as each viewport of the sheet shows it, inside its border.
    QPainterPath model;
    bool modelRead = false;
    for (const OdDbViewportPtr& viewport : viewports) {
        QTransform toSheet;
        if (!ModelToSheet(*viewport, toSheet))
            continue;
        if (!modelRead) {
            model = OutlineOfBlock(database->getModelSpaceId(), OdDbObjectId(), nullptr);
            modelRead = true;
        }
        const OdGePoint3d centre = viewport->centerPoint();
        const QRectF border(centre.x - viewport->width() / 2.0, centre.y - viewport->height() / 2.0,
                            viewport->width(), viewport->height());
        painter.save();
        painter.setClipRect(toPage.mapRect(border));
        painter.drawPath((toSheet * toPage).map(model));
        painter.restore();
    }
    painter.end();
}
