#pragma once

// A block of a drawing drawn as paths rather than pixels, for paper: a PDF
// or a printer then keeps its lines, curves, polylines, fills and texts as
// vectors, sharp at any size, while PDF underlays stay pictures. Each
// primitive is drawn as the view draws what it leaves to QPainter
// (HmPaintPrimitive), in the drawing's order, so that what comes later
// covers what lies beneath it (a wipeout its background). A sheet draws
// its underlays, then the model as each of its viewports shows it, cut at
// the viewport's boundary, then its own objects.

#include "render/CHmDrawingCache.h"
#include "render/CHmPrimitivePainter.h"

#include "drawing/OdDbViewport.h"

#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QPolygonF>

#include <memory>
#include <unordered_set>
#include <vector>

class QPainter;

class CHmVectorPainter
{
public:
    // A sheet's block shows its viewports' model; any other block itself.
    CHmVectorPainter(std::shared_ptr<CHmDrawingCache> cache, bool sheet);

    // The paper's colour: what colour 7 and wipeouts take their look from.
    void SetBackground(const QColor& background) { m_background = background; }
    // Line weights at their widths: device units per paper millimetre, and
    // whether they are drawn whatever the drawing's LWDISPLAY says. The
    // thinnest line is kThinnestMillimetres wide.
    void SetPaperWeights(double unitsPerMillimetre, bool always);
    static constexpr double kThinnestMillimetres = 0.1;

    // Draws what a view of the block centred on center, at scale device
    // units per drawing unit, shows on a device of the given size, onto the
    // painter at its origin (under the painter's own transform and clip).
    void Paint(QPainter& painter, const QSizeF& device, const OdGePoint2d& center, double scale);

private:
    // The items of a cache meeting the box (all when the box is null), in
    // the drawing's order, drawn with the mapping; layers hidden left out.
    void PaintItems(QPainter& painter, const CHmDrawingCache& cache, const CHmDeviceMapping& mapping,
                    const CHmBox* box, const std::unordered_set<OdDbStub*>& hidden) const;
    void PaintViewports(QPainter& painter, const CHmDeviceMapping& paper);

    std::shared_ptr<CHmDrawingCache> m_cache;
    std::shared_ptr<CHmDrawingCache> m_modelCache;
    bool m_sheet = false;
    QColor m_background = Qt::white;
    double m_weightScale = 96.0 / 25.4;
    bool m_weightsAlways = false;
};

// The viewports of a sheet's block that show the model, in the block's
// order: those on, but the sheet's own (the paper itself). A viewport cut
// at another entity's outline draws no border of its own, so the sheet's
// display cache has no item for it.
std::vector<OdDbViewportPtr> HmShownViewports(OdDbDatabase* db, const OdDbObjectId& sheetBlock);

// The outline a sheet's viewport cuts the model at, on the sheet: its
// rectangle, or, while it is cut at another entity's outline, that
// entity's outline as the sheet's cache draws it (curves sampled for
// the given device units per sheet unit). False when it has none.
bool HmViewportOutline(const CHmDrawingCache& sheet, const OdDbViewport& viewport, double scale,
                       QPolygonF& outline);
