#include "render/CHmDrawingCacheBuilder.h"

#include "render/CHmPrimitiveTests.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeMatrix3d.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Block references inside block references: deeper than this is a cycle or
// not worth drawing.
constexpr int kMaxDepth = 16;

OdGePoint2d flat(const OdGePoint3d& p)
{
    return OdGePoint2d(p.x, p.y);
}

// Segments for a piece of curve: arcs by their sweep, other curves a fixed
// number that reads as smooth at any zoom a drawing is worked in.
int segmentsFor(const OdGeCurve3d& curve)
{
    const double from = curve.startParam();
    const double to = curve.endParam();
    switch (curve.type()) {
    case OdGeCurve3d::kLine:
    case OdGeCurve3d::kLineSeg:
    case OdGeCurve3d::kRay:
        return 1;
    case OdGeCurve3d::kCircArc:
        return int(std::clamp(std::ceil(std::abs(to - from) / (2.0 * M_PI) * 96.0), 4.0, 96.0));
    case OdGeCurve3d::kEllipArc:
        return int(std::clamp(std::ceil(std::abs(to - from) / (2.0 * M_PI) * 96.0), 8.0, 96.0));
    case OdGeCurve3d::kNurbCurve:
        return 128;
    }
    return 64;
}

} // namespace

void CHmDrawingCache::NameTable::Read(const OdDbObjectId& tableId)
{
    // As the table's own index: live records by upper-cased name, the last
    // of a name winning.
    byName.clear();
    OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(tableId.openObject().get());
    if (table.isNull())
        return;
    for (OdDbStub* record : table->recordStubs()) {
        if (!record->m_pObject || record->isErased())
            continue;
        OdDbSymbolTableRecordPtr named = OdDbSymbolTableRecord::cast(OdDbObjectId(record).openObject());
        if (!named.isNull())
            byName.insert(named->getName().qString().toUpper(), record);
    }
}

CHmDrawingCache::Builder::Builder(CHmDrawingCache& cache, const NameTable* layers, const NameTable* linetypes)
    : m_cache(cache), m_writable(&cache), m_copyTexts(false), m_layerNames(layers), m_linetypeNames(linetypes),
      m_primitives(cache.m_primitives), m_points(cache.m_points), m_texts(cache.m_texts), m_curves(cache.m_curves)
{
}

CHmDrawingCache::Builder::Builder(const CHmDrawingCache& cache, const NameTable& layers, const NameTable& linetypes,
                                  Pools& pools)
    : m_cache(cache), m_writable(nullptr), m_copyTexts(true), m_layerNames(&layers), m_linetypeNames(&linetypes),
      m_primitives(pools.primitives), m_points(pools.points), m_texts(pools.texts), m_curves(pools.curves)
{
}

bool CHmDrawingCache::Builder::ReadsOnlyItself(const OdRxClass* type)
{
    // Kinds made from these (attributes from texts) may read more.
    return type == OdDbLine::desc() || type == OdDbCircle::desc() || type == OdDbArc::desc()
        || type == OdDbPolyline::desc() || type == OdDbText::desc() || type == OdDbPoint::desc();
}

OdDbStub* CHmDrawingCache::Builder::Resolve(QHash<QString, OdDbStub*>& seen, const NameTable& table,
                                            const QString& spelling)
{
    const auto found = seen.constFind(spelling);
    if (found != seen.constEnd())
        return found.value();
    OdDbStub* record = table.Find(spelling);
    seen.insert(spelling, record);
    return record;
}

OdDbObjectId CHmDrawingCache::Builder::LayerIdOf(const OdDbEntity& entity)
{
    if (!m_layerNames)
        return entity.layerId();
    return OdDbObjectId(Resolve(m_layerSeen, *m_layerNames, entity.layerSpelling()));
}

OdDbObjectId CHmDrawingCache::Builder::LinetypeIdOf(const OdDbEntity& entity)
{
    if (!m_linetypeNames)
        return entity.linetypeId();
    return OdDbObjectId(Resolve(m_linetypeSeen, *m_linetypeNames, entity.linetypeSpelling()));
}

uint16_t CHmDrawingCache::Builder::Known(const std::unordered_map<OdDbStub*, uint16_t>& indices, const OdDbObjectId& id)
{
    if (id.isNull())
        return 0;
    const auto found = indices.find(id.stub());
    if (found == indices.end())
        throw Deferred();
    return found->second;
}

uint16_t CHmDrawingCache::Builder::LayerIndex(const OdDbObjectId& layerId)
{
    return m_writable ? m_writable->LayerIndex(layerId) : Known(m_cache.m_layerOf, layerId);
}

uint16_t CHmDrawingCache::Builder::LinetypeIndex(const OdDbObjectId& linetypeId)
{
    return m_writable ? m_writable->LinetypeIndex(linetypeId) : Known(m_cache.m_linetypeOf, linetypeId);
}

struct CHmDrawingCache::Builder::Context
{
    OdGeMatrix3d transform;
    bool identity = true;
    OdUInt32 blockColour = OdCmEntityColor(OdCmEntityColor::kByBlock).color();
    uint16_t blockLayer = 0;
    bool inBlock = false;
    int depth = 0;
};

void CHmDrawingCache::Builder::BuildItem(Item& item, const OdDbEntity& entity)
{
    item.firstPrimitive = uint32_t(m_primitives.size());
    const OdDbObjectId layerId = LayerIdOf(entity);
    item.layer = LayerIndex(layerId);
    item.compound = false;
    OdGeExtents2d bounds;
    Context context;
    try {
        AddEntity(entity, layerId, context, item, bounds);
    } catch (const OdError&) {
        // An entity whose data does not hold together shows what it gave so far.
    }
    item.primitiveCount = uint32_t(m_primitives.size()) - item.firstPrimitive;
    item.bounds = CHmBox::FromExtents(bounds);
    item.alive = item.primitiveCount > 0 && item.bounds.IsValid();
}

void CHmDrawingCache::Builder::AddEntity(const OdDbEntity& entity, const OdDbObjectId& layerId, const Context& context,
                                         Item& item, OdGeExtents2d& bounds)
{
    if (entity.visibility() == OdDb::kInvisible)
        return;
    OdCmEntityColor colour = entity.entityColor();
    OdUInt32 colourValue = colour.isByBlock() ? context.blockColour : colour.color();
    uint16_t layer = LayerIndex(layerId);
    if (context.inBlock && layerId == m_cache.m_layerZeroId)
        layer = context.blockLayer;
    uint16_t linetype = 0;
    const OdDbObjectId linetypeId = LinetypeIdOf(entity);
    if (linetypeId == m_cache.m_byLayerId)
        linetype = m_cache.m_layers[layer].linetype;
    else if (linetypeId != m_cache.m_byBlockId)
        linetype = LinetypeIndex(linetypeId);

    // Lines, circles, arcs and polylines are most of most drawings: none of
    // the kinds below, so no need to ask for each.
    const OdRxClass* type = entity.isA();
    if (type == OdDbLine::desc() || type == OdDbCircle::desc() || type == OdDbArc::desc()
        || type == OdDbPolyline::desc()) {
        AddCurves(entity, context, colourValue, layer, linetype, bounds);
        return;
    }
    if (const OdDbAttributeDefinition* definition = dynamic_cast<const OdDbAttributeDefinition*>(&entity)) {
        // Definitions show only where the block itself is drawn as a space.
        if (context.inBlock || definition->isInvisible())
            return;
    }
    if (const OdDbAttribute* attribute = dynamic_cast<const OdDbAttribute*>(&entity))
        if (attribute->isInvisible())
            return;
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(&entity)) {
        OdGePoint3dArray corners;
        text->getBoundingPoints(corners);
        if (corners.size() < 2)
            return;
        OdGeVector3d direction = corners[1] - corners[0];
        if (direction.length() <= 0.0)
            direction = OdGeVector3d(std::cos(text->rotation()), std::sin(text->rotation()), 0.0);
        AddText(QString(text->textString()), corners[0], direction.normal(), text->height(), corners, context,
                colourValue, layer, bounds);
        for (const OdGePoint3d& corner : corners)
            bounds.addPoint(flat(context.identity ? corner : context.transform * corner));
        return;
    }
    if (const OdDbMText* text = dynamic_cast<const OdDbMText*>(&entity)) {
        OdGePoint3dArray corners;
        text->getBoundingPoints(corners);
        if (corners.size() < 4)
            return;
        OdGeVector3d direction = corners[1] - corners[0];
        if (direction.length() <= 0.0)
            direction = text->direction();
        if (direction.length() <= 0.0)
            return;
        direction = direction.normal();
        OdGeVector3d down = corners[2] - corners[0];
        down = down.length() > 0.0 ? down.normal() : OdGeVector3d(direction.y, -direction.x, 0.0);
        const double height = text->textHeight();
        const double pitch = height * 5.0 / 3.0 * std::max(0.25, text->lineSpacingFactor());
        OdGePoint3d baseline = corners[0] + down * height;
        for (const QString& line : QString(text->text()).split(QLatin1Char('\n'))) {
            AddText(line, baseline, direction, height, corners, context, colourValue, layer, bounds);
            baseline += down * pitch;
        }
        for (const OdGePoint3d& corner : corners)
            bounds.addPoint(flat(context.identity ? corner : context.transform * corner));
        return;
    }
    if (const OdDbPoint* point = dynamic_cast<const OdDbPoint*>(&entity)) {
        const OdGePoint3d position = context.identity ? point->position() : context.transform * point->position();
        AddPrimitive(kPoint, uint32_t(m_points.size()), 1, colourValue, layer, 0);
        m_points.push_back(flat(position));
        bounds.addPoint(flat(position));
        return;
    }
    Context inner = context;
    inner.blockColour = colourValue;
    inner.blockLayer = layer;
    inner.inBlock = true;
    inner.depth = context.depth + 1;
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(&entity)) {
        item.compound = true;
        if (inner.depth > kMaxDepth)
            return;
        for (const OdGeMatrix3d& placement : reference->placements()) {
            inner.transform = context.transform * placement;
            inner.identity = false;
            AddBlock(reference->blockTableRecord(), inner, item, bounds);
        }
        // Attributes stand where the reference stands, not inside the block.
        for (const OdDbObjectId& id : reference->subentityIds()) {
            OdDbEntityPtr attribute = OdDbEntity::cast(id.openObject());
            if (!attribute.isNull() && dynamic_cast<const OdDbAttribute*>(attribute.get()))
                AddEntity(*attribute, LayerIdOf(*attribute), context, item, bounds);
        }
        return;
    }
    if (const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(&entity)) {
        if (!dimension->dimBlockId().isNull()) {
            item.compound = true;
            if (inner.depth <= kMaxDepth)
                AddBlock(dimension->dimBlockId(), inner, item, bounds);
            return;
        }
    }
    // A layout's overall viewport stands for the sheet and has no border.
    if (const OdDbViewport* viewport = dynamic_cast<const OdDbViewport*>(&entity))
        if (viewport->number() == 1)
            return;
    AddCurves(entity, context, colourValue, layer, linetype, bounds);
}

void CHmDrawingCache::Builder::AddBlock(const OdDbObjectId& blockId, const Context& context, Item& item,
                                        OdGeExtents2d& bounds)
{
    OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(blockId.openObject().get());
    if (block.isNull())
        return;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (!entity.isNull())
            AddEntity(*entity, LayerIdOf(*entity), context, item, bounds);
    }
}

void CHmDrawingCache::Builder::EndPolyline(uint32_t first, bool closed, uint32_t colour, uint16_t layer,
                                           uint16_t linetype)
{
    const uint32_t count = uint32_t(m_points.size()) - first;
    if (count == 0)
        return;
    AddPrimitive(closed ? kClosedPolyline : kPolyline, first, count, colour, layer, linetype);
}

void CHmDrawingCache::Builder::AddPrimitive(PrimitiveKind kind, uint32_t first, uint32_t count, uint32_t colour,
                                            uint16_t layer, uint16_t linetype)
{
    Primitive primitive;
    primitive.kind = kind;
    primitive.first = first;
    primitive.count = count;
    primitive.colour = colour;
    primitive.layer = layer;
    primitive.linetype = linetype;
    m_primitives.push_back(primitive);
}

void CHmDrawingCache::Builder::AddCurves(const OdDbEntity& entity, const Context& context, uint32_t colour,
                                         uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // Lines are most of most drawings: no curve objects for them.
    if (const OdDbLine* line = dynamic_cast<const OdDbLine*>(&entity)) {
        OdGePoint3d a = line->startPoint();
        OdGePoint3d b = line->endPoint();
        if (!context.identity) {
            a = context.transform * a;
            b = context.transform * b;
        }
        const uint32_t first = BeginPolyline();
        m_points.push_back(flat(a));
        m_points.push_back(flat(b));
        bounds.addPoint(flat(a));
        bounds.addPoint(flat(b));
        EndPolyline(first, false, colour, layer, linetype);
        return;
    }
    // Circles and arcs are the next most common: kept as curves from their
    // centre and axes without building a curve path.
    if (const OdDbCircle* circle = dynamic_cast<const OdDbCircle*>(&entity)) {
        const double r = circle->radius();
        if (!(r > 0.0))
            return;
        const OdGeVector3d n = circle->normal();
        const OdGeVector3d x = OdDbEntityUtil::ocsDirection(0.0, n) * r;
        if (AddCurve(circle->center(), x, n.crossProduct(x), 0.0, 2.0 * M_PI, colour, layer, linetype, bounds,
                     context))
            return;
    } else if (const OdDbArc* circular = dynamic_cast<const OdDbArc*>(&entity)) {
        OdGeCircArc3d arc;
        if (!circular->getGeArc(arc))
            return;
        const OdGePoint3d centre = arc.center();
        if (AddCurve(centre, arc.evalPoint(0.0) - centre, arc.evalPoint(M_PI / 2.0) - centre, arc.startParam(),
                     arc.endParam(), colour, layer, linetype, bounds, context))
            return;
    } else if (entity.isA() == OdDbPolyline::desc()) {
        // Not a kind made from it, which may draw itself otherwise.
        AddPolyline(static_cast<const OdDbPolyline&>(entity), context, colour, layer, linetype, bounds);
        return;
    }
    OdDbCurvePath path;
    if (!entity.getCurvePath(path) || path.isEmpty())
        return;
    if (!context.identity)
        path.transformBy(context.transform);
    uint32_t first = BeginPolyline();
    bool split = false; // a curve piece broke the chain into runs
    for (size_t i = 0; i < path.numPieces(); ++i) {
        const OdGeCurve3d& piece = path.piece(i);
        const double from = piece.startParam();
        const double to = piece.endParam();
        if (!std::isfinite(from) || !std::isfinite(to))
            continue; // rays and construction lines have no bounds to cache
        if (piece.type() == OdGeCurve3d::kCircArc || piece.type() == OdGeCurve3d::kEllipArc) {
            // Kept as a curve: the run before it ends where it starts.
            const OdGePoint3d centre = piece.type() == OdGeCurve3d::kCircArc
                ? static_cast<const OdGeCircArc3d&>(piece).center()
                : static_cast<const OdGeEllipArc3d&>(piece).center();
            EndPolyline(first, false, colour, layer, linetype);
            first = BeginPolyline();
            split = true;
            if (AddCurve(centre, piece.evalPoint(0.0) - centre, piece.evalPoint(M_PI / 2.0) - centre, from, to,
                         colour, layer, linetype, bounds, Context()))
                continue;
        }
        const int segments = segmentsFor(piece);
        const OdGePoint2d start = flat(piece.evalPoint(from));
        // A chain continues where its last piece ended; anything else starts
        // a new polyline.
        const bool joins = m_points.size() > first && m_points.back().isEqualTo(start);
        if (!joins && m_points.size() > first) {
            EndPolyline(first, false, colour, layer, linetype);
            first = BeginPolyline();
        }
        for (int s = joins ? 1 : 0; s <= segments; ++s) {
            const OdGePoint2d p = flat(piece.evalPoint(from + (to - from) * s / segments));
            m_points.push_back(p);
            bounds.addPoint(p);
        }
    }
    EndPolyline(first, !split && path.isClosed() && path.isChain(), colour, layer, linetype);
}

void CHmDrawingCache::Builder::AddPolyline(const OdDbPolyline& polyline, const Context& context, uint32_t colour,
                                           uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // What the polyline's curve path gives (runs of straight segments, arcs
    // as curves), from one read of its vertices and without building the path.
    const std::vector<OdDbPolyline::Vertex> list = polyline.vertices();
    const size_t n = list.size();
    if (n < 2)
        return;
    const OdGeVector3d normal = polyline.normal();
    const double elevation = polyline.elevation();
    const bool closed = polyline.isClosed();
    const auto ocsPoint = [&](size_t i) {
        return OdDbEntityUtil::ocsToWcs(OdGePoint3d(list[i].point.x, list[i].point.y, elevation), normal);
    };
    const auto placed = [&context](const OdGePoint3d& p) { return flat(context.identity ? p : context.transform * p); };
    uint32_t first = BeginPolyline();
    bool split = false;
    const size_t segments = closed ? n : n - 1;
    OdGeCircArc3d arc;
    for (size_t i = 0; i < segments; ++i) {
        const OdGePoint3d a = ocsPoint(i);
        const OdGePoint3d b = ocsPoint((i + 1) % n);
        const bool curved = list[i].bulge != 0.0 && odgeArcFromBulge(a, b, list[i].bulge, normal, arc);
        if (curved) {
            EndPolyline(first, false, colour, layer, linetype);
            first = BeginPolyline();
            split = true;
            const OdGePoint3d centre = arc.center();
            if (AddCurve(centre, arc.evalPoint(0.0) - centre, arc.evalPoint(M_PI / 2.0) - centre, arc.startParam(),
                         arc.endParam(), colour, layer, linetype, bounds, context))
                continue;
        }
        const OdGePoint2d start = placed(a);
        const bool joins = m_points.size() > first && m_points.back().isEqualTo(start);
        if (!joins && m_points.size() > first) {
            EndPolyline(first, false, colour, layer, linetype);
            first = BeginPolyline();
        }
        if (!joins) {
            m_points.push_back(start);
            bounds.addPoint(start);
        }
        if (!curved) {
            const OdGePoint2d end = placed(b);
            m_points.push_back(end);
            bounds.addPoint(end);
            continue;
        }
        // An arc seen edge-on: sampled like any other curve.
        const double from = arc.startParam();
        const double to = arc.endParam();
        const int steps = segmentsFor(arc);
        for (int s = 1; s <= steps; ++s) {
            const OdGePoint2d p = placed(arc.evalPoint(from + (to - from) * s / steps));
            m_points.push_back(p);
            bounds.addPoint(p);
        }
    }
    EndPolyline(first, !split && closed, colour, layer, linetype);
}

bool CHmDrawingCache::Builder::AddCurve(const OdGePoint3d& centre, const OdGeVector3d& x, const OdGeVector3d& y,
                                        double start, double end, uint32_t colour, uint16_t layer, uint16_t linetype,
                                        OdGeExtents2d& bounds, const Context& context)
{
    if (!context.identity)
        return AddCurve(context.transform * centre, context.transform * x, context.transform * y, start, end, colour,
                        layer, linetype, bounds, Context());
    if (!std::isfinite(start) || !std::isfinite(end))
        return true; // nothing to draw, nothing to sample either
    Curve curve;
    curve.centre = flat(centre);
    curve.major = OdGeVector2d(x.x, x.y);
    curve.minor = OdGeVector2d(y.x, y.y);
    curve.start = start;
    curve.end = end;
    // Seen edge-on, a curve is a segment: the caller samples it.
    const double area = std::abs(curve.major.crossProduct(curve.minor));
    if (!(area > 1e-12 * curve.major.length() * curve.minor.length()) || !std::isfinite(area))
        return false;
    CHmPrimitiveTests::AddCurveBounds(curve, bounds);
    AddPrimitive(kCurve, uint32_t(m_curves.size()), 0, colour, layer, linetype);
    m_curves.push_back(curve);
    return true;
}

void CHmDrawingCache::Builder::AddText(const QString& text, const OdGePoint3d& origin, const OdGeVector3d& direction,
                                       double height, const OdGePoint3dArray& corners, const Context& context,
                                       uint32_t colour, uint16_t layer, OdGeExtents2d& bounds)
{
    if (text.isEmpty() || !(height > 0.0))
        return;
    TextLine line;
    // A text read from an entity's lent groups refers to them: the cache
    // keeps a copy of its own.
    line.text = m_copyTexts ? QString(text.constData(), text.size()) : text;
    OdGePoint3d start = origin;
    OdGeVector3d along = direction;
    OdGeVector3d up(-direction.y, direction.x, 0.0);
    if (!context.identity) {
        start = context.transform * origin;
        along = context.transform * direction;
        up = context.transform * up;
    }
    if (along.length() <= 0.0)
        return;
    line.origin = flat(start);
    const OdGeVector3d unit = along.normal();
    line.direction = OdGeVector2d(unit.x, unit.y);
    line.height = height * up.length();
    // Corners in the order around the box: the bounding points of texts
    // come as lower left, lower right, upper left, upper right.
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const OdGePoint3d corner = corners.size() >= 4 ? corners[order[i]] : origin;
        line.quad[i] = flat(context.identity ? corner : context.transform * corner);
    }
    Primitive primitive;
    primitive.kind = kText;
    primitive.first = uint32_t(m_texts.size());
    primitive.count = 0;
    primitive.colour = colour;
    primitive.layer = layer;
    m_texts.push_back(std::move(line));
    m_primitives.push_back(primitive);
    bounds.addPoint(flat(start));
}

