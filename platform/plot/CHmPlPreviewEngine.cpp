#include "plot/CHmPlPreviewEngine.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmVectorPainter.h"
#include "render/CHmView.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

typedef CHmPlPreviewEngine::Margins Margins;

namespace {

CHmPreviewDialog*& PreviewDialog()
{
    static CHmPreviewDialog* dialog = nullptr;
    return dialog;
}

// From the layout's own units (the model's, or the sheet's paper units)
// to pixels of the paper at a resolution: a sheet at its size from
// the printable area's lower left corner moved by the plot origin; the model
// fitted to the printable area. False when the model has nothing to show.
bool WorldToPaper(const CHmDrawingCache& cache, bool model, const QSizeF& paper, const Margins& margins,
                  const QPointF& origin, double unit, double ppm, QTransform& transform)
{
    transform = QTransform();
    if (!model) {
        transform.translate((margins.left + origin.x()) * ppm, (paper.height() - margins.bottom - origin.y()) * ppm);
        transform.scale(unit * ppm, -unit * ppm);
        return true;
    }
    OdGeExtents2d extents;
    if (!cache.Extents(extents))
        return false;
    const double width = extents.maxPoint().x - extents.minPoint().x;
    const double height = extents.maxPoint().y - extents.minPoint().y;
    // Two millimetres in from the printable area's edges, so that lines
    // on the drawing's edge print whole.
    const double inset = 2.0 * ppm;
    const QRectF printable = QRectF(margins.left * ppm, margins.top * ppm,
                                    (paper.width() - margins.left - margins.right) * ppm,
                                    (paper.height() - margins.top - margins.bottom) * ppm)
                                 .adjusted(inset, inset, -inset, -inset);
    double fit = std::min(width > 0.0 ? printable.width() / width : 1e300,
                          height > 0.0 ? printable.height() / height : 1e300);
    if (!std::isfinite(fit) || !(fit > 0.0) || fit >= 1e300)
        fit = 1.0;
    transform.translate(printable.center().x(), printable.center().y());
    transform.scale(fit, -fit);
    transform.translate(-(extents.minPoint().x + extents.maxPoint().x) / 2.0,
                        -(extents.minPoint().y + extents.maxPoint().y) / 2.0);
    return true;
}

std::shared_ptr<CHmDrawingCache> PaperCache(OdDbDatabase* database, const OdDbObjectId& layoutId, bool& model)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    if (layout.isNull())
        return nullptr;
    model = layout->modelType();
    const OdDbObjectId block = model ? database->getModelSpaceId() : layout->getBlockTableRecordId();
    auto cache = std::make_shared<CHmDrawingCache>(database, block);
    cache->SetForPaper(true);
    return cache;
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

    // The paper as the sheet lays it out: a page set up across on upright
    // paper prints across.
    const HmSheetPaper paper = HmSheetPaperOf(*layout);
    double width = paper.width;
    double height = paper.height;
    if (!(width > 0.0 && height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        width = 297.0;
        height = 210.0;
    }
    const auto margin = [](double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; };
    Margins margins;
    margins.left = margin(paper.left);
    margins.bottom = margin(paper.bottom);
    margins.right = margin(paper.right);
    margins.top = margin(paper.top);
    if (margins.left + margins.right >= width || margins.bottom + margins.top >= height)
        margins = Margins();
    m_scale = std::min(kPixelsPerMillimetre, (kLargestSide - 1) / std::max(width, height));

    m_printable = QRectF(margins.left * m_scale, margins.top * m_scale,
                         (width - margins.left - margins.right) * m_scale,
                         (height - margins.top - margins.bottom) * m_scale);

    m_paperSize = QSizeF(width, height);
    m_database = database;
    m_layoutId = layoutId;
    m_model = layout->modelType();
    m_margins = margins;
    double originX = 0.0;
    double originY = 0.0;
    layout->getPlotOrigin(originX, originY);
    m_origin = QPointF(std::isfinite(originX) ? originX : 0.0, std::isfinite(originY) ? originY : 0.0);
    m_unit = layout->plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;

    // The objects are drawn once more for each plot, at its resolution.
    m_page = RenderPage(m_scale).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&m_page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::gray, 0, Qt::DashLine));
    painter.drawRect(m_printable.adjusted(0, 0, -1, -1));
    painter.end();
}

QSizeF CHmPlPreviewEngine::GetPageSize() const
{
    // The paper as the sheet lays it out, across or upright.
    return m_paperSize;
}

double CHmPlPreviewEngine::PlotResolution(double ppm) const
{
    const double largest = std::max(m_paperSize.width(), m_paperSize.height());
    if (!(ppm > 0.0) || !std::isfinite(ppm))
        ppm = kPixelsPerMillimetre;
    return std::min(ppm, (kLargestPlotSide - 1) / largest);
}

QImage CHmPlPreviewEngine::RenderPage(double ppm) const
{
    ppm = PlotResolution(ppm);
    const QSize paper(std::max(1, int(std::lround(m_paperSize.width() * ppm))),
                      std::max(1, int(std::lround(m_paperSize.height() * ppm))));
    QImage page(paper, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    if (!m_database)
        return page;
    try {
        bool model = false;
        std::shared_ptr<CHmDrawingCache> cache = PaperCache(m_database, m_layoutId, model);
        QTransform toPaper;
        if (!cache || !WorldToPaper(*cache, model, m_paperSize, m_margins, m_origin, m_unit, ppm, toPaper))
            return page;
        // The view that draws the screen draws the paper: its field is the
        // paper's, its background the paper's white.
        CHmView view(cache, !model);
        view.SetBackground(Qt::white);
        // Line weights at their widths on the paper, where the drawing shows
        // them or the layout says to print them.
        OdDbLayoutPtr layout = OdDbLayout::cast(m_layoutId.openObject());
        view.SetPaperWeights(ppm, !layout.isNull() && layout->plotFlag(OdDbPlotSettings::kPrintLineweights));
        const double scale = toPaper.m11();
        const QPointF middle = toPaper.inverted().map(QPointF(paper.width() / 2.0, paper.height() / 2.0));
        if (!view.SetDeviceSize(paper) || !view.SetView(OdGePoint2d(middle.x(), middle.y()), paper.height() / scale))
            return page;
        QPainter painter(&page);
        painter.drawImage(QPointF(0, 0), view.Image());
    } catch (const std::exception&) {
        // A layout that cannot be drawn plots as blank paper.
    }
    return page;
}

void CHmPlPreviewEngine::PaintPage(QPainter& painter, double unitsPerMillimetre) const
{
    if (!m_database || !(unitsPerMillimetre > 0.0) || !std::isfinite(unitsPerMillimetre))
        return;
    try {
        bool model = false;
        std::shared_ptr<CHmDrawingCache> cache = PaperCache(m_database, m_layoutId, model);
        QTransform toPaper;
        if (!cache
            || !WorldToPaper(*cache, model, m_paperSize, m_margins, m_origin, m_unit, unitsPerMillimetre, toPaper))
            return;
        // Drawn as the view draws the paper, its field the paper's, its
        // background the paper's white.
        CHmVectorPainter vectors(cache, !model);
        vectors.SetBackground(Qt::white);
        OdDbLayoutPtr layout = OdDbLayout::cast(m_layoutId.openObject());
        vectors.SetPaperWeights(unitsPerMillimetre,
                                !layout.isNull() && layout->plotFlag(OdDbPlotSettings::kPrintLineweights));
        const QSizeF page(m_paperSize.width() * unitsPerMillimetre, m_paperSize.height() * unitsPerMillimetre);
        const QPointF middle = toPaper.inverted().map(QPointF(page.width() / 2.0, page.height() / 2.0));
        // The view inks a line in the pixels below and right of where it
        // runs: a line on the paper's top or left edge shows, one on its
        // bottom or right edge does not. Paper does the same, its lines
        // moved by half the thinnest line's width.
        const double half = CHmVectorPainter::kThinnestMillimetres / 2.0 * unitsPerMillimetre;
        painter.save();
        // Nothing beyond the paper, whose page a device may round up.
        painter.setClipRect(QRectF(QPointF(0.0, 0.0), page), Qt::IntersectClip);
        painter.translate(half, half);
        vectors.Paint(painter, page, OdGePoint2d(middle.x(), middle.y()), toPaper.m11());
        painter.restore();
    } catch (const std::exception&) {
        // A layout that cannot be drawn plots as blank paper.
    }
}

void CHmPlPreviewEngine::PaintTexts(QPainter& painter, double ppm, const QColor& ink) const
{
    if (!m_database || !(ppm > 0.0) || !std::isfinite(ppm))
        return;
    try {
        bool model = false;
        std::shared_ptr<CHmDrawingCache> cache = PaperCache(m_database, m_layoutId, model);
        QTransform toPaper;
        if (!cache || !WorldToPaper(*cache, model, m_paperSize, m_margins, m_origin, m_unit, ppm, toPaper))
            return;
        const QTransform& toPage = toPaper;
        painter.save();
        painter.setPen(ink);
        std::vector<uint32_t> items;
        cache->AllItems(items);
        const QRgb black = qRgb(0, 0, 0);
        for (uint32_t index : items) {
            const CHmDrawingCache::Item& item = cache->ItemAt(index);
            for (uint32_t k = 0; k < item.primitiveCount; ++k) {
                const CHmDrawingCache::Primitive primitive = cache->PrimitiveAt(item.firstPrimitive + k);
                QRgb colour = 0;
                uint16_t linetype = 0;
                if (primitive.kind != CHmDrawingCache::kText || !cache->Look(primitive, black, colour, linetype))
                    continue;
                const CHmDrawingCache::TextLine line = cache->Text(primitive);
                const QPointF at = toPage.map(QPointF(line.origin.x, line.origin.y));
                const QPointF along = toPage.map(QPointF(line.origin.x + line.xAxis.x, line.origin.y + line.xAxis.y));
                const double size = std::hypot(along.x() - at.x(), along.y() - at.y());
                if (line.text.trimmed().isEmpty() || !(size >= 0.5) || !std::isfinite(size))
                    continue;
                QFont font;
                font.setPixelSize(std::max(1, int(std::lround(size))));
                painter.setFont(font);
                painter.save();
                painter.translate(at);
                painter.rotate(std::atan2(along.y() - at.y(), along.x() - at.x()) * 180.0 / M_PI);
                painter.drawText(QPointF(0, 0), line.text);
                painter.restore();
            }
        }
        painter.restore();
    } catch (const std::exception&) {
        // Texts that cannot be read are left out of the searchable layer.
    }
}
