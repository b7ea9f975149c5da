#include "render/CHmDrawingCache.h"

#include "render/CHmPrimitiveTests.h"
#include "render/CHmSpatialIndex.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeMatrix3d.h"

#include "kernel/CHmIncrementalTimer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>

namespace {

// Block references inside block references: deeper than this is a cycle or
// not worth drawing.
constexpr int kMaxDepth = 16;

// Points set aside per entity when a block is read: a line takes two, a
// closed polyline one per vertex; circles and arcs take none.
constexpr size_t kPointsReserved = 4;

// The float just below or above a double, so that a float box never cuts
// off what the double box holds.
float floatBelow(double value)
{
    float f = float(value);
    if (double(f) > value)
        f = std::nextafter(f, -INFINITY);
    return f;
}

float floatAbove(double value)
{
    float f = float(value);
    if (double(f) < value)
        f = std::nextafter(f, INFINITY);
    return f;
}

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

// The id a table gives the name, looked up once per name.
template <class Lookup>
OdDbObjectId idOfName(QHash<QString, OdDbObjectId>& ids, const OdString& name, Lookup lookup)
{
    const QString key = name.qString();
    auto found = ids.constFind(key);
    if (found != ids.constEnd())
        return found.value();
    const OdDbObjectId id = lookup();
    ids.insert(key, id);
    return id;
}

} // namespace

CHmBox CHmBox::FromExtents(const OdGeExtents2d& extents)
{
    CHmBox box;
    if (!extents.isValidExtents())
        return box;
    box.minX = floatBelow(extents.minPoint().x);
    box.minY = floatBelow(extents.minPoint().y);
    box.maxX = floatAbove(extents.maxPoint().x);
    box.maxY = floatAbove(extents.maxPoint().y);
    return box;
}

CHmBox CHmBox::Around(const OdGePoint2d& a, const OdGePoint2d& b)
{
    OdGeExtents2d extents;
    extents.comparingSet(a, b);
    return FromExtents(extents);
}

// Hears the database and keeps the cache current.
class CHmDrawingCache::Listener : public OdDbDatabaseReactor
{
public:
    explicit Listener(CHmDrawingCache* cache) : m_cache(cache) {}

    void objectAppended(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectErased(const OdDbDatabase*, const OdDbObject* object, bool) override { Touch(object); }
    void goodbye(const OdDbDatabase*) override { m_cache->Detach(); }

private:
    void Touch(const OdDbObject* object)
    {
        if (!object)
            return;
        try {
            m_cache->ObjectChanged(*object);
        } catch (const OdError&) {
            // A half-made object: the next change or a rebuild catches up.
            m_cache->m_compoundsStale = true;
        }
    }

    CHmDrawingCache* m_cache;
};

struct CHmDrawingCache::BuildContext
{
    OdGeMatrix3d transform;
    bool identity = true;
    OdUInt32 blockColour = OdCmEntityColor(OdCmEntityColor::kByBlock).color();
    uint16_t blockLayer = 0;
    bool inBlock = false;
    int depth = 0;
};

CHmDrawingCache::CHmDrawingCache(OdDbDatabase* db, const OdDbObjectId& blockId)
    : m_db(db), m_blockId(blockId), m_index(std::make_unique<CHmSpatialIndex>())
{
    if (m_db && m_blockId.isNull())
        m_blockId = m_db->getModelSpaceId();
    // Index 0 of each table: nothing known (continuous, layer "0" look).
    m_layers.push_back(Layer());
    m_linetypes.push_back(Linetype());
    Attach();
}

namespace {

// A tree still being packed and the index it is packed into, kept until the
// packing ends; the loading's errors no longer matter.
struct PendingIndexLoad
{
    std::unique_ptr<CHmSpatialIndex> index;
    std::shared_future<void> loading;
    ~PendingIndexLoad()
    {
        try {
            loading.get();
        } catch (...) {
        }
    }
};

} // namespace

CHmDrawingCache::~CHmDrawingCache()
{
    // Closing a large drawing (or quitting) does not wait for the packing of
    // a tree nobody will ask: it ends on a thread of its own, which frees it.
    if (m_indexLoading.valid()
        && m_indexLoading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        auto pending = std::make_unique<PendingIndexLoad>();
        pending->index = std::move(m_index);
        pending->loading = std::move(m_indexLoading);
        try {
            std::thread([pending = std::move(pending)] {}).detach();
        } catch (const std::system_error&) {
            // No thread to spare: the lambda has gone and waited for it here.
        }
    }
    FinishIndexLoading();
    Detach();
}

void CHmDrawingCache::WaitForIndex() const
{
    if (m_indexLoading.valid())
        m_indexLoading.get(); // rethrows what the loading threw
}

void CHmDrawingCache::FinishIndexLoading()
{
    // What the loading threw no longer matters: the tree is loaded again
    // or dropped.
    try {
        WaitForIndex();
    } catch (...) {
    }
    m_indexLoading = std::shared_future<void>();
}

CHmSpatialIndex& CHmDrawingCache::Index() const
{
    WaitForIndex();
    return *m_index;
}

void CHmDrawingCache::Attach()
{
    if (!m_db)
        return;
    m_listener = std::make_unique<OdStaticRxObject<Listener>>(this);
    m_db->addReactor(m_listener.get());
}

void CHmDrawingCache::Detach()
{
    if (m_db && m_listener)
        m_db->removeReactor(m_listener.get());
    m_db = nullptr;
}

void CHmDrawingCache::ReadSpecialIds()
{
    if (!m_db)
        return;
    // Looked up by name in the tables: once, not for every entity.
    m_layerZeroId = m_db->getLayerZeroId();
    m_byLayerId = m_db->getLinetypeByLayerId();
    m_byBlockId = m_db->getLinetypeByBlockId();
}

void CHmDrawingCache::Rebuild()
{
    FinishIndexLoading();
    ReadSpecialIds();
    m_items.clear();
    m_primitives.clear();
    m_points.clear();
    m_texts.clear();
    m_curves.clear();
    m_itemOf.Clear();
    m_layerIdOfName.clear();
    m_linetypeIdOfName.clear();
    m_deadPrimitives = 0;
    m_compoundsStale = false;
    m_built = true;
    std::vector<std::pair<CHmBox, uint32_t>> entries;
    if (m_db) {
        OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(m_blockId.openObject().get());
        if (!block.isNull()) {
            // Room for the block at once: growing the pools step by step
            // copies them over and over on large drawings. Memory reserved and
            // never written is not resident.
            size_t count = 0;
            size_t texts = 0;
            for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
                ++count;
                const OdDbEntityPtr entity = it->entity();
                const OdRxClass* type = entity.isNull() ? nullptr : entity->isA();
                if (type && (type == OdDbText::desc() || type == OdDbMText::desc()))
                    ++texts;
            }
            m_items.reserve(count);
            m_primitives.reserve(count);
            m_points.reserve(count * kPointsReserved);
            m_curves.reserve(count / 2);
            m_texts.reserve(texts);
            entries.reserve(count);
            m_itemOf.Reserve(count, m_items);
            for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
                OdDbEntityPtr entity = it->entity();
                if (entity.isNull())
                    continue;
                Item item;
                item.id = it->objectId();
                BuildItem(item, *entity);
                const uint32_t index = uint32_t(m_items.size());
                m_itemOf.Set(item.id.stub(), index, m_items);
                if (item.alive)
                    entries.emplace_back(item.bounds, index);
                m_items.push_back(item);
            }
        }
    }
    // Packing the tree of a large block runs beside the first paint, which
    // walks the items while the whole drawing is in view; the first query waits.
    constexpr size_t kLoadAside = 50000;
    if (entries.size() < kLoadAside) {
        m_index->Load(entries);
    } else {
        CHmSpatialIndex* index = m_index.get();
        auto loaded = std::make_shared<std::vector<std::pair<CHmBox, uint32_t>>>(std::move(entries));
        try {
            m_indexLoading = std::async(std::launch::async, [index, loaded] { index->Load(*loaded); }).share();
        } catch (const std::system_error&) {
            index->Load(*loaded); // no thread to spare
        }
    }
    Changed();
}

void CHmDrawingCache::BuildItem(Item& item, const OdDbEntity& entity)
{
    item.firstPrimitive = uint32_t(m_primitives.size());
    const OdDbObjectId layerId = NamedLayerId(entity);
    item.layer = LayerIndex(layerId);
    item.compound = false;
    OdGeExtents2d bounds;
    BuildContext context;
    try {
        AddEntity(entity, layerId, context, item, bounds);
    } catch (const OdError&) {
        // An entity whose data does not hold together shows what it gave so far.
    }
    item.primitiveCount = uint32_t(m_primitives.size()) - item.firstPrimitive;
    item.bounds = CHmBox::FromExtents(bounds);
    item.alive = item.primitiveCount > 0 && item.bounds.IsValid();
}

void CHmDrawingCache::AddEntity(const OdDbEntity& entity, const OdDbObjectId& layerId, const BuildContext& context,
                                Item& item, OdGeExtents2d& bounds)
{
    if (entity.visibility() == OdDb::kInvisible)
        return;
    OdCmEntityColor colour = entity.entityColor();
    OdUInt32 colourValue = colour.isByBlock() ? context.blockColour : colour.color();
    uint16_t layer = LayerIndex(layerId);
    if (context.inBlock && layerId == m_layerZeroId)
        layer = context.blockLayer;
    uint16_t linetype = 0;
    const OdDbObjectId linetypeId = NamedLinetypeId(entity);
    if (linetypeId == m_byLayerId)
        linetype = m_layers[layer].linetype;
    else if (linetypeId != m_byBlockId)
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
    BuildContext inner = context;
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
                AddEntity(*attribute, NamedLayerId(*attribute), context, item, bounds);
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

void CHmDrawingCache::AddBlock(const OdDbObjectId& blockId, const BuildContext& context, Item& item,
                               OdGeExtents2d& bounds)
{
    OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(blockId.openObject().get());
    if (block.isNull())
        return;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (!entity.isNull())
            AddEntity(*entity, NamedLayerId(*entity), context, item, bounds);
    }
}

uint32_t CHmDrawingCache::BeginPolyline()
{
    return uint32_t(m_points.size());
}

void CHmDrawingCache::EndPolyline(uint32_t first, bool closed, uint32_t colour, uint16_t layer, uint16_t linetype)
{
    const uint32_t count = uint32_t(m_points.size()) - first;
    if (count == 0)
        return;
    AddPrimitive(closed ? kClosedPolyline : kPolyline, first, count, colour, layer, linetype);
}

void CHmDrawingCache::AddPrimitive(PrimitiveKind kind, uint32_t first, uint32_t count, uint32_t colour,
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

void CHmDrawingCache::AddCurves(const OdDbEntity& entity, const BuildContext& context, uint32_t colour,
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
                         colour, layer, linetype, bounds, BuildContext()))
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

void CHmDrawingCache::AddPolyline(const OdDbPolyline& polyline, const BuildContext& context, uint32_t colour,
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

bool CHmDrawingCache::AddCurve(const OdGePoint3d& centre, const OdGeVector3d& x, const OdGeVector3d& y, double start,
                                double end, uint32_t colour, uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds,
                                const BuildContext& context)
{
    if (!context.identity)
        return AddCurve(context.transform * centre, context.transform * x, context.transform * y, start, end, colour,
                        layer, linetype, bounds, BuildContext());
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

void CHmDrawingCache::AddText(const QString& text, const OdGePoint3d& origin, const OdGeVector3d& direction,
                              double height, const OdGePoint3dArray& corners, const BuildContext& context,
                              uint32_t colour, uint16_t layer, OdGeExtents2d& bounds)
{
    if (text.isEmpty() || !(height > 0.0))
        return;
    TextLine line;
    line.text = text;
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

OdDbObjectId CHmDrawingCache::NamedLayerId(const OdDbEntity& entity)
{
    return idOfName(m_layerIdOfName, entity.layer(), [&entity] { return entity.layerId(); });
}

OdDbObjectId CHmDrawingCache::NamedLinetypeId(const OdDbEntity& entity)
{
    return idOfName(m_linetypeIdOfName, entity.linetype(), [&entity] { return entity.linetypeId(); });
}

uint16_t CHmDrawingCache::LayerIndex(const OdDbObjectId& layerId)
{
    if (layerId.isNull())
        return 0;
    auto found = m_layerOf.find(layerId.stub());
    if (found != m_layerOf.end())
        return found->second;
    if (m_layers.size() >= 0xFFFF)
        return 0;
    Layer layer;
    layer.id = layerId;
    ReadLayer(layer);
    const uint16_t index = uint16_t(m_layers.size());
    m_layers.push_back(layer);
    m_layerOf[layerId.stub()] = index;
    return index;
}

void CHmDrawingCache::ReadLayer(Layer& layer)
{
    OdSmartPtr<OdDbLayerTableRecord> record = OdDbLayerTableRecord::cast(layer.id.openObject().get());
    if (record.isNull())
        return;
    layer.off = record->isOff();
    layer.frozen = record->isFrozen();
    layer.colour = record->color().entityColor();
    layer.linetype = LinetypeIndex(record->linetypeObjectId());
}

uint16_t CHmDrawingCache::LinetypeIndex(const OdDbObjectId& linetypeId)
{
    if (linetypeId.isNull())
        return 0;
    auto found = m_linetypeOf.find(linetypeId.stub());
    if (found != m_linetypeOf.end())
        return found->second;
    Linetype linetype;
    linetype.id = linetypeId;
    OdSmartPtr<OdDbLinetypeTableRecord> record = OdDbLinetypeTableRecord::cast(linetypeId.openObject().get());
    if (!record.isNull())
        for (int i = 0; i < record->numDashes(); ++i)
            linetype.dashes.push_back(record->dashLengthAt(i));
    if (linetype.dashes.size() < 2 || m_linetypes.size() >= 0xFFFF)
        return 0;
    const uint16_t index = uint16_t(m_linetypes.size());
    m_linetypes.push_back(linetype);
    m_linetypeOf[linetypeId.stub()] = index;
    return index;
}

void CHmDrawingCache::ObjectChanged(const OdDbObject& object)
{
    if (!m_built) {
        // The first fill reads the block as it is then.
        Changed();
        return;
    }
    if (dynamic_cast<const OdDbLayerTableRecord*>(&object)) {
        m_layerIdOfName.clear();
        auto found = m_layerOf.find(object.objectId().stub());
        if (found != m_layerOf.end()) {
            ReadLayer(m_layers[found->second]);
            Changed();
        }
        return;
    }
    if (dynamic_cast<const OdDbLinetypeTableRecord*>(&object)) {
        m_linetypeIdOfName.clear();
        // Dash lists are read once; a changed line type redraws from scratch.
        m_compoundsStale = true;
        m_linetypeOf.erase(object.objectId().stub());
        Changed();
        return;
    }
    if (!dynamic_cast<const OdDbEntity*>(&object) && !dynamic_cast<const OdDbBlockTableRecord*>(&object))
        return;
    const OdDbObjectId owner = object.ownerId();
    if (owner == m_blockId) {
        UpdateEntity(object.objectId());
        return;
    }
    // An attribute of one of our references.
    if (m_itemOf.Find(owner.stub(), m_items) >= 0) {
        UpdateEntity(owner);
        return;
    }
    // Inside a block definition (or the definition itself): every reference
    // may show it. Other layouts' entities are none of ours.
    OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(owner.openObject(OdDb::kForRead, true).get());
    if (!block.isNull() && block->isLayout())
        return;
    m_compoundsStale = true;
    Changed();
}

void CHmDrawingCache::UpdateEntity(const OdDbObjectId& id)
{
    ReadSpecialIds();
    const int64_t found = m_itemOf.Find(id.stub(), m_items);
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead, true).get());
    const bool present = !entity.isNull() && !entity->isErased() && entity->ownerId() == m_blockId;
    if (found < 0) {
        if (!present)
            return;
        Item item;
        item.id = id;
        BuildItem(item, *entity);
        const uint32_t index = uint32_t(m_items.size());
        m_itemOf.Set(id.stub(), index, m_items);
        if (item.alive)
            Index().Insert(item.bounds, index);
        m_items.push_back(item);
        Changed();
        return;
    }
    const uint32_t index = uint32_t(found);
    Kill(index);
    if (present) {
        Item& item = m_items[index];
        BuildItem(item, *entity);
        if (item.alive)
            Index().Insert(item.bounds, index);
    }
    Changed();
    if (m_deadPrimitives > 4096 && m_deadPrimitives > m_primitives.size() / 2)
        Compact();
}

void CHmDrawingCache::Kill(uint32_t index)
{
    Item& item = m_items[index];
    if (item.alive)
        Index().Remove(item.bounds, index);
    item.alive = false;
    m_deadPrimitives += item.primitiveCount;
    item.primitiveCount = 0;
}

void CHmDrawingCache::Refresh() const
{
    CHmDrawingCache* self = const_cast<CHmDrawingCache*>(this);
    if (!m_built) {
        // Nothing was shown from the cache before: the first fill is no
        // change a view must redraw for.
        const uint64_t generation = m_generation;
        CHmIncrementalTimerHelper timer("Display cache fill", true, true, true);
        self->Rebuild();
        self->m_generation = generation;
        return;
    }
    if (!m_compoundsStale)
        return;
    self->m_compoundsStale = false;
    if (!m_db)
        return;
    // Line types may have changed too: read them again with the references.
    bool linetypesGone = false;
    for (size_t i = 1; i < m_linetypes.size(); ++i)
        if (self->m_linetypeOf.find(m_linetypes[i].id.stub()) == self->m_linetypeOf.end())
            linetypesGone = true;
    if (linetypesGone) {
        self->m_linetypes.resize(1);
        self->m_linetypeOf.clear();
        self->Rebuild();
        return;
    }
    for (uint32_t index = 0; index < m_items.size(); ++index)
        if (m_items[index].compound)
            self->UpdateEntity(m_items[index].id);
}

void CHmDrawingCache::Compact()
{
    std::vector<Primitive> primitives;
    std::vector<OdGePoint2d> points;
    std::vector<TextLine> texts;
    std::vector<Curve> curves;
    primitives.reserve(m_primitives.size() - m_deadPrimitives);
    for (Item& item : m_items) {
        const uint32_t first = uint32_t(primitives.size());
        for (uint32_t i = 0; i < item.primitiveCount; ++i) {
            Primitive primitive = m_primitives[item.firstPrimitive + i];
            if (primitive.kind == kText) {
                texts.push_back(std::move(m_texts[primitive.first]));
                primitive.first = uint32_t(texts.size() - 1);
            } else if (primitive.kind == kCurve) {
                curves.push_back(m_curves[primitive.first]);
                primitive.first = uint32_t(curves.size() - 1);
            } else {
                const uint32_t start = uint32_t(points.size());
                points.insert(points.end(), m_points.begin() + primitive.first,
                              m_points.begin() + primitive.first + primitive.count);
                primitive.first = start;
            }
            primitives.push_back(primitive);
        }
        item.firstPrimitive = first;
    }
    m_primitives.swap(primitives);
    m_points.swap(points);
    m_texts.swap(texts);
    m_curves.swap(curves);
    m_deadPrimitives = 0;
}

bool CHmDrawingCache::Extents(OdGeExtents2d& extents) const
{
    Refresh();
    if (m_extentsGeneration != m_generation) {
        m_extents = OdGeExtents2d();
        for (const Item& item : m_items)
            if (item.alive) {
                m_extents.addPoint(OdGePoint2d(item.bounds.minX, item.bounds.minY));
                m_extents.addPoint(OdGePoint2d(item.bounds.maxX, item.bounds.maxY));
            }
        m_extentsGeneration = m_generation;
    }
    extents = m_extents;
    return extents.isValidExtents();
}

void CHmDrawingCache::Query(const CHmBox& box, std::vector<uint32_t>& items) const
{
    Refresh();
    Index().Query(box, items);
}

void CHmDrawingCache::ItemsMeeting(const CHmBox& box, std::vector<uint32_t>& items) const
{
    Refresh();
    for (uint32_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].alive && m_items[i].bounds.Intersects(box))
            items.push_back(i);
}

void CHmDrawingCache::AllItems(std::vector<uint32_t>& items) const
{
    Refresh();
    for (uint32_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].alive)
            items.push_back(i);
}

size_t CHmDrawingCache::ItemCount() const
{
    Refresh();
    return m_items.size();
}

size_t CHmDrawingCache::LayerCount() const
{
    Refresh();
    return m_layers.size();
}

int64_t CHmDrawingCache::IndexOf(const OdDbObjectId& id) const
{
    Refresh();
    return m_itemOf.Find(id.stub(), m_items);
}

int64_t CHmDrawingCache::LastItem() const
{
    Refresh();
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i].alive)
            return int64_t(i);
    return -1;
}

bool CHmDrawingCache::Look(const Primitive& primitive, QRgb foreground, QRgb& colour, uint16_t& linetype) const
{
    const Layer& layer = m_layers[primitive.layer];
    if (layer.off || layer.frozen)
        return false;
    OdCmEntityColor value;
    value.setColor(primitive.colour);
    if (value.isByLayer())
        value = layer.colour;
    linetype = primitive.linetype;
    if (value.isByColor()) {
        colour = qRgb(value.red(), value.green(), value.blue());
        return true;
    }
    if (value.isByACI()) {
        const int index = value.colorIndex();
        if (index >= 1 && index <= 255 && index != OdCmEntityColor::kACIforeground) {
            const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index));
            colour = qRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
            return true;
        }
    }
    colour = foreground;
    return true;
}

size_t CHmDrawingCache::MemoryBytes() const
{
    Refresh();
    size_t bytes = m_items.capacity() * sizeof(Item) + m_primitives.capacity() * sizeof(Primitive)
        + m_points.capacity() * sizeof(OdGePoint2d) + m_texts.capacity() * sizeof(TextLine)
        + m_curves.capacity() * sizeof(Curve);
    for (const TextLine& text : m_texts)
        bytes += size_t(text.text.capacity()) * sizeof(QChar);
    bytes += m_itemOf.MemoryBytes();
    return bytes + Index().MemoryBytes();
}
