/*
 * Draws a cached drawing onto any QPainter as vector primitives, either a single space or a sheet
 * with its viewports. Paint refreshes the cache, maps the drawing to the device and paints in
 * layers from the bottom up: underlays, then for a sheet the model seen through its viewports,
 * then the space's own items. PaintViewports clips to each outline, turns the painter and calls
 * the same PaintItems on a second cache that holds the model. The background colour and the line
 * weight settings are shared by all these passes.
 */
#include "render/CHmVectorPainter.h"

#include "render/CHmPrimitiveTests.h"
#include "render/CHmUnderlayPainter.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

CHmVectorPainter::CHmVectorPainter(std::shared_ptr<CHmDrawingCache> cache, bool sheet)
    : m_cache(std::move(cache)), m_sheet(sheet)
{
}

// A scale that is zero, negative or not finite is ignored and the previous one stays, while the
// flag is taken in either case. With the flag set, weights show even where the drawing's LWDISPLAY
// is off.
void CHmVectorPainter::SetPaperWeights(double unitsPerMillimetre, bool always)
{
    if (unitsPerMillimetre > 0.0 && std::isfinite(unitsPerMillimetre))
        m_weightScale = unitsPerMillimetre;
    m_weightsAlways = always;
}

void CHmVectorPainter::Paint(QPainter& painter, const QSizeF& device, const OdGePoint2d& center, double scale)
{
    if (!m_cache || !(scale > 0.0) || !std::isfinite(scale))
        return;
    // Must come before anything reads the cache, since the painting below works with item and
    // primitive indices.
    m_cache->Refresh();
    const CHmDeviceMapping mapping = CHmDeviceMapping::Centred(center, scale, device);
    painter.save();
    if (m_sheet) {
        // The sheet's PDF underlays lie on the paper, beneath its viewports
        // and its drawing.
        HmPaintUnderlays(painter, m_cache->Database(), m_cache->BlockId(), mapping, m_background);
        PaintViewports(painter, mapping);
    } else {
        HmPaintUnderlays(painter, m_cache->Database(), m_cache->BlockId(), mapping, m_background);
    }
    PaintItems(painter, *m_cache, mapping, nullptr, {});
    painter.restore();
}

// Paints the items that meet the box, or all of them when box is null, leaving out primitives on
// the hidden layers. The box only narrows the choice of items; cutting at an edge is left to the
// painter's clip.
void CHmVectorPainter::PaintItems(QPainter& painter, const CHmDrawingCache& cache, const CHmDeviceMapping& mapping,
                                  const CHmBox* box, const std::unordered_set<OdDbStub*>& hidden) const
{
    std::vector<uint32_t> items;
    if (box)
        cache.ItemsMeeting(*box, items);
    else
        cache.AllItems(items);
    // Rays have no bounds: every page shows those that cross it, cut at its
    // edges (see HmPaintPrimitive).
    if (cache.HasRays()) {
        if (box)
            cache.RayItemsMeeting(*box, items);
        else
            cache.RayItems(items);
    }
    // Ascending order sets what lies on top, and the rays were appended after the rest. An item
    // may be in both lists: 2, 5, 9 with rays 5, 7 becomes 2, 5, 7, 9. Painted twice, a
    // translucent item would come out too opaque.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    // Turns the set of layer ids into flags by layer index, so the loop over primitives does one
    // array read each instead of a hash lookup. It stays empty when nothing is hidden.
    std::vector<bool> hiddenLayers;
    if (!hidden.empty()) {
        hiddenLayers.assign(cache.LayerCount(), false);
        for (size_t i = 0; i < hiddenLayers.size(); ++i)
            hiddenLayers[i] = hidden.count(cache.LayerAt(uint16_t(i)).id.stub()) != 0;
    }
    const OdDbDatabase* db = cache.Database();
    double linetypeScale = db ? db->getLTSCALE() : 1.0;
    if (!(linetypeScale > 0.0) || !std::isfinite(linetypeScale))
        linetypeScale = 1.0;
    const bool weights = m_weightsAlways || (db && db->getLWDISPLAY());
    const double thinnest = kThinnestMillimetres * m_weightScale;
    // The colour handed to Look as the foreground: black on a light background, white on a dark
    // one.
    const QRgb foreground = m_background.lightness() > 127 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::vector<OdGePoint2d> samples;
    for (uint32_t index : items) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        for (uint32_t k = 0; k < item.primitiveCount; ++k) {
            const CHmDrawingCache::Primitive primitive = cache.PrimitiveAt(item.firstPrimitive + k);
            QRgb colour = 0;
            uint16_t linetype = 0;
            if (!cache.Look(primitive, foreground, colour, linetype))
                continue;
            if (!hiddenLayers.empty() && hiddenLayers[primitive.layer])
                continue;
            // Comes after Look, whose colour it replaces: such a primitive takes the background's
            // colour and so masks what was painted before it.
            if (primitive.colour == CHmDrawingCache::kBackgroundColour)
                colour = m_background.rgb();
            CHmPrimitiveLook look;
            look.colour = QColor::fromRgb(colour);
            look.colour.setAlpha(cache.OpacityOf(primitive));
            look.linetypeScale = linetypeScale;
            // Weights are in hundredths of a millimetre: 50 at a scale of 2 units per millimetre
            // gives a width of 1. Lighter lines, and every line when weights are off, get the
            // thinnest width. Fills and texts keep the look's default.
            if (primitive.kind != CHmDrawingCache::kFill && primitive.kind != CHmDrawingCache::kText)
                look.width = std::max(thinnest, weights ? cache.WeightOf(primitive) / 100.0 * m_weightScale : 0.0);
            HmPaintPrimitive(painter, cache, primitive, look, mapping, samples);
        }
    }
}

// Gives the viewport's edge in the sheet's drawing units, not in device units; scale only decides
// how finely curves are sampled. False means the viewport shows nothing, and callers skip it.
bool HmViewportOutline(const CHmDrawingCache& sheet, const OdDbViewport& viewport, double scale, QPolygonF& outline)
{
    outline.clear();
    if (viewport.isNonRectClipOn()) {
        // The clipping entity as the sheet draws it: its pieces one after
        // another make its outline.
        const int64_t index = sheet.IndexOf(viewport.nonRectClipEntityId());
        // A clipping entity that the sheet's cache does not hold leaves the outline empty, which
        // counts as enclosing nothing.
        if (index >= 0) {
            const CHmDrawingCache::Item& item = sheet.ItemAt(uint32_t(index));
            std::vector<OdGePoint2d> samples;
            for (uint32_t k = 0; k < item.primitiveCount; ++k) {
                const CHmDrawingCache::Primitive primitive = sheet.PrimitiveAt(item.firstPrimitive + k);
                const OdGePoint2d* points = sheet.Points(primitive);
                uint32_t count = primitive.count;
                if (primitive.kind == CHmDrawingCache::kText || primitive.kind == CHmDrawingCache::kPoint)
                    continue;
                if (primitive.kind == CHmDrawingCache::kCurve) {
                    const CHmDrawingCache::Curve curve = sheet.CurveOf(primitive);
                    samples.clear();
                    // At least 64 segments, however small the scale, so that a round viewport does
                    // not turn into a coarse polygon.
                    CHmPrimitiveTests::SampleCurve(curve, std::max(64, CHmPrimitiveTests::CurveSegments(curve, scale)),
                                                   samples);
                    points = samples.data();
                    count = uint32_t(samples.size());
                }
                for (uint32_t i = 0; i < count; ++i)
                    outline << QPointF(points[i].x, points[i].y);
            }
        }
        // A boundary that encloses nothing cuts the model away.
        return outline.size() >= 3;
    }
    // The plain rectangle about the centre: centre (100, 50), width 40 and height 20 give corners
    // from (80, 40) to (120, 60).
    const OdGePoint3d centre = viewport.centerPoint();
    const double w = viewport.width() / 2.0;
    const double h = viewport.height() / 2.0;
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    outline << QPointF(centre.x - w, centre.y - h) << QPointF(centre.x + w, centre.y - h)
            << QPointF(centre.x + w, centre.y + h) << QPointF(centre.x - w, centre.y + h);
    return true;
}

// Lists the viewports in the block's own order, which is also the order they are painted in, so a
// later one covers an earlier one where they overlap. A null database or a block that does not
// open gives an empty list.
std::vector<OdDbViewportPtr> HmShownViewports(OdDbDatabase* db, const OdDbObjectId& sheetBlock)
{
    std::vector<OdDbViewportPtr> shown;
    OdDbBlockTableRecordPtr block = db ? OdDbBlockTableRecord::cast(sheetBlock.openObject()) : OdDbBlockTableRecordPtr();
    if (block.isNull())
        return shown;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbViewportPtr viewport = OdDbViewport::cast(it->objectId().openObject());
        // The sheet's own viewport is the paper itself.
        if (!viewport.isNull() && viewport->isOn() && !odDbIsOverallViewport(*viewport))
            shown.push_back(viewport);
    }
    return shown;
}

void CHmVectorPainter::PaintViewports(QPainter& painter, const CHmDeviceMapping& paper)
{
    OdDbDatabase* db = m_cache->Database();
    if (!db)
        return;
    for (const OdDbViewportPtr& viewport : HmShownViewports(db, m_cache->BlockId())) {
        const OdGePoint3d centre = viewport->centerPoint();
        const double viewHeight = viewport->viewHeight();
        const double height = viewport->height();
        double twist = viewport->twistAngle();
        if (!std::isfinite(twist))
            twist = 0.0;
        if (!(height > 0.0) || !(viewHeight > 0.0) || !std::isfinite(viewHeight))
            continue;
        QPolygonF outline;
        if (!HmViewportOutline(*m_cache, *viewport, paper.scale, outline))
            continue;
        // Made when the first viewport needs it, then kept for the other viewports and later
        // calls. It takes over the sheet cache's paper setting so that both are drawn alike.
        if (!m_modelCache) {
            m_modelCache = std::make_shared<CHmDrawingCache>(db);
            m_modelCache->SetForPaper(m_cache->IsForPaper());
        }
        m_modelCache->Refresh();
        // Model units to one sheet unit: a view height of 500 in a viewport 100 high gives 5.
        const double modelPerPaper = viewHeight / height;
        // The model within the outline's reach from the view's centre.
        double reach = 0.0;
        // The farthest corner's distance serves as a radius, so the box covers the view at any
        // twist. A 40 by 20 outline reaches 22.4 on the sheet, and at 5 model units each the box
        // extends 111.8 to every side of the view's centre.
        for (const QPointF& corner : outline)
            reach = std::max(reach, std::hypot(corner.x() - centre.x, corner.y() - centre.y));
        reach *= modelPerPaper;
        const OdGePoint2d viewCentre = viewport->viewCenter();
        const CHmBox box = CHmBox::Around(OdGePoint2d(viewCentre.x - reach, viewCentre.y - reach),
                                          OdGePoint2d(viewCentre.x + reach, viewCentre.y + reach));
        // Layers frozen in this viewport alone; the set is built anew for each one, so the same
        // model cache can show different layers in different viewports.
        OdDbObjectIdArray frozen;
        viewport->getFrozenLayerList(frozen);
        std::unordered_set<OdDbStub*> hidden;
        for (const OdDbObjectId& layer : frozen)
            hidden.insert(layer.stub());

        painter.save();
        QPainterPath clip;
        QPolygonF device;
        // The outline is put into device positions and clipped before the painter is moved and
        // turned, as it belongs to the sheet and must not follow the twist.
        for (const QPointF& corner : outline)
            device << paper.Device(OdGePoint2d(corner.x(), corner.y()));
        clip.addPolygon(device);
        clip.closeSubpath();
        painter.setClipPath(clip, Qt::IntersectClip);
        // Model to paper: the view's centre onto the viewport's, turned by
        // the twist (counter-clockwise on the sheet), scaled to the sheet.
        painter.translate(paper.Device(OdGePoint2d(centre.x, centre.y)));
        // Qt turns clockwise for positive degrees where y runs down, hence the minus: a twist of a
        // sixth of pi becomes -30 degrees.
        painter.rotate(-twist * 180.0 / M_PI);
        CHmDeviceMapping model;
        model.cx = viewCentre.x;
        model.cy = viewCentre.y;
        // At 4 device units to a sheet unit and 5 model units to a sheet unit, a model unit takes
        // 0.8 device units.
        model.scale = paper.scale / modelPerPaper;
        // A null block id stands for model space. The underlays go first here too, under the
        // viewport's clip and rotation, so that the model's items lie over them.
        HmPaintUnderlays(painter, db, OdDbObjectId(), model, m_background);
        PaintItems(painter, *m_modelCache, model, &box, hidden);
        painter.restore();
    }
}
