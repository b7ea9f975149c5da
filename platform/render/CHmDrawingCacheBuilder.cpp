#include "render/CHmDrawingCacheBuilder.h"

#include "render/CHmGradientFill.h"
#include "render/CHmMTextLayout.h"
#include "render/CHmPatternFile.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmTextShape.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdCharMapper.h"
#include "drawing/CHmGsModel.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbProxyShapes.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdDbSolid.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdDbXline.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGeNurbCurve3d.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdResBuf.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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

// Pattern lines of one hatch beyond which its pattern is too fine to draw
// line by line (the hatch shows its outline instead), and lines of one
// family across it likewise.
constexpr size_t kMaxPatternSegments = 100000;
constexpr double kMaxFamilyLines = 20000.0;

using Ring = std::vector<OdGePoint2d>;

// Cuts the lines of one family of a pattern by the rings (even-odd), calling
// segment(a, b) for each dash; false when the family has more lines or dashes
// than budget allows.
template <typename Segment>
bool cutPatternLines(const std::vector<Ring>& rings, const OdDbHatch::PatternLine& family, size_t& budget,
                     Segment segment)
{
    const OdGeVector2d d(std::cos(family.angle), std::sin(family.angle));
    const OdGeVector2d n(-d.y, d.x);
    const OdGeVector2d base(family.base.x, family.base.y);
    const double spacing = family.offset.dotProduct(n);
    if (!(std::abs(spacing) > 1e-12) || !std::isfinite(spacing))
        return true; // every line on one: nothing across the area
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Ring& ring : rings)
        for (const OdGePoint2d& p : ring) {
            const double s = OdGeVector2d(p.x, p.y).dotProduct(n);
            low = std::min(low, s);
            high = std::max(high, s);
        }
    const double s0 = base.dotProduct(n);
    double kFrom = std::ceil((low - s0) / spacing);
    double kTo = std::floor((high - s0) / spacing);
    if (kFrom > kTo)
        std::swap(kFrom, kTo);
    if (!(kTo - kFrom < kMaxFamilyLines))
        return false;
    double period = 0.0;
    for (double dash : family.dashes)
        period += std::abs(dash);
    std::vector<double> crossings;
    for (double k = kFrom; k <= kTo; ++k) {
        const OdGeVector2d origin = base + family.offset * k;
        const double s = origin.dotProduct(n);
        const double t0 = origin.dotProduct(d);
        crossings.clear();
        for (const Ring& ring : rings) {
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                const double sp = OdGeVector2d(ring[j].x, ring[j].y).dotProduct(n) - s;
                const double sq = OdGeVector2d(ring[i].x, ring[i].y).dotProduct(n) - s;
                if ((sp > 0.0) == (sq > 0.0))
                    continue;
                const double f = sp / (sp - sq);
                const OdGePoint2d at(ring[j].x + (ring[i].x - ring[j].x) * f, ring[j].y + (ring[i].y - ring[j].y) * f);
                crossings.push_back(OdGeVector2d(at.x, at.y).dotProduct(d));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        const auto point = [&](double t) {
            const OdGeVector2d p = origin + d * (t - t0);
            return OdGePoint2d(p.x, p.y);
        };
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            const double from = crossings[c];
            const double to = crossings[c + 1];
            if (!(period > 0.0)) {
                if (budget == 0)
                    return false;
                --budget;
                segment(point(from), point(to));
                continue;
            }
            if ((to - from) / period * double(family.dashes.size()) > double(budget))
                return false;
            // The dashes run from the line's own origin, the same on every
            // span of it.
            double at = t0 + std::floor((from - t0) / period) * period;
            while (at < to) {
                for (double dash : family.dashes) {
                    const double length = std::abs(dash);
                    if (dash >= 0.0) {
                        const double a = std::max(at, from);
                        const double b = std::min(at + length, to);
                        if (a <= b && budget > 0) {
                            --budget;
                            segment(point(a), point(b));
                        }
                    }
                    at += length;
                    if (at >= to)
                        break;
                }
            }
        }
    }
    return true;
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
        if (!record->hasObject() || record->isErased())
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
      m_primitives(pools.primitives), m_ownStyles(pools.ownStyles ? &pools.styles : nullptr), m_points(pools.points),
      m_texts(pools.texts), m_curves(pools.curves)
{
}

bool CHmDrawingCache::Builder::ReadsOnlyItself(const OdRxClass* type)
{
    // Kinds made from these (attributes from texts) may read more.
    return type == OdDbLine::desc() || type == OdDbCircle::desc() || type == OdDbArc::desc()
        || type == OdDbPolyline::desc() || type == OdDbText::desc() || type == OdDbPoint::desc()
        || type == OdDbHatch::desc();
}

OdDbStub* CHmDrawingCache::Builder::Resolve(QHash<QString, OdDbStub*>& seen, const NameTable& table,
                                            const QString& spelling)
{
    const auto found = seen.constFind(spelling);
    if (found != seen.constEnd())
        return found.value();
    OdDbStub* record = table.Find(spelling);
    // A copy of its own: the spelling may refer to groups lent for a while.
    seen.insert(QString(spelling.constData(), spelling.size()), record);
    return record;
}

OdDbStub* CHmDrawingCache::Builder::Resolve(LastName& last, QHash<QString, OdDbStub*>& seen, const NameTable& table,
                                            const QString& spelling)
{
    // Most entities name the record the one before named.
    if (last.known && spelling == last.spelling)
        return last.record;
    last.record = Resolve(seen, table, spelling);
    last.spelling = QString(spelling.constData(), spelling.size());
    last.known = true;
    return last.record;
}

namespace {

// What OdDbEntity::nameSpelling makes of the group.
QString spellingOf(const OdDxfGroup* group, const QString& defaultName)
{
    if (!group)
        return defaultName;
    if (group->kind() == OdDxfGroup::Kind::Handle)
        return OdDbHandle(group->toHandle()).ascii().qString();
    return group->toString();
}

} // namespace

CHmDrawingCache::Builder::Look CHmDrawingCache::Builder::LookOf(const OdDbEntity& entity)
{
    // The entity's own groups read in one walk, each as its getter reads it.
    enum { kLayer, kLinetype, kColourIndex, kTrueColour, kWeight, kTransparency, kLinetypeScale, kInvisible, kCodes };
    static const int codes[kCodes] = {8, 6, 62, 420, 370, 440, 48, 60};
    const OdDxfGroup* found[kCodes];
    entity.findGroups(OdDbEntity::kMarker, codes, kCodes, found);
    Look look;
    look.visible = !(found[kInvisible] && OdInt16(found[kInvisible]->toInt()) != 0);
    if (found[kTrueColour]) {
        const OdUInt32 rgb = OdUInt32(found[kTrueColour]->toInt());
        look.colour.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
    } else {
        look.colour.setColorIndex(found[kColourIndex] ? OdInt16(found[kColourIndex]->toInt())
                                                      : OdInt16(OdCmEntityColor::kACIbyLayer));
    }
    look.weight = int(OdDb::LineWeight(found[kWeight] ? OdInt16(found[kWeight]->toInt()) : OdInt16(OdDb::kLnWtByLayer)));
    if (found[kTransparency])
        look.transparency = OdCmTransparency::serializeIn(OdUInt32(found[kTransparency]->toInt()));
    look.linetypeScale = found[kLinetypeScale] ? found[kLinetypeScale]->toDouble() : 1.0;
    static const QString kLayerZero = QStringLiteral("0");
    static const QString kByLayer = QStringLiteral("ByLayer");
    // The objects of an attached drawing name the records of their own file.
    const bool ownNames = m_foreign == 0;
    look.layerId = m_layerNames && ownNames
        ? OdDbObjectId(Resolve(m_lastLayer, m_layerSeen, *m_layerNames, spellingOf(found[kLayer], kLayerZero)))
        : entity.layerId();
    if (m_linetypeNames && ownNames)
        look.linetypeId = OdDbObjectId(
            Resolve(m_lastLinetype, m_linetypeSeen, *m_linetypeNames, spellingOf(found[kLinetype], kByLayer)));
    else if (look.visible)
        look.linetypeId = entity.linetypeId();
    return look;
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
    // Each entity asks twice, and most entities are on the layer of the
    // one before: the last answer spares a look in the table.
    if (m_lastLayerKnown && layerId.stub() == m_lastLayerStub)
        return m_lastLayerIndex;
    const uint16_t index = m_writable ? m_writable->LayerIndex(layerId) : Known(m_cache.m_layerOf, layerId);
    m_lastLayerStub = layerId.stub();
    m_lastLayerIndex = index;
    m_lastLayerKnown = true;
    return index;
}

uint16_t CHmDrawingCache::Builder::LinetypeIndex(const OdDbObjectId& linetypeId)
{
    return m_writable ? m_writable->LinetypeIndex(linetypeId) : Known(m_cache.m_linetypeOf, linetypeId);
}

struct CHmDrawingCache::Builder::Context
{
    OdGeMatrix3d transform;
    bool identity = true;
    uint8_t blockWeight = 0;
    uint8_t blockOpacity = 255;
    OdUInt32 blockColour = OdCmEntityColor(OdCmEntityColor::kByBlock).color();
    uint16_t blockLayer = 0;
    bool inBlock = false;
    // Drawing the objects of an attached drawing file.
    bool inXref = false;
    int depth = 0;
};

struct CHmDrawingCache::Builder::Paragraph
{
    QString contents;
    double height = 0.0;
    // The box's width (0: no wrapping).
    double width = 0.0;
    int attachment = 1;
    double spacing = 1.0;
    OdGePoint3d location;
    // Unit vectors along the lines and out of the text's plane.
    OdGeVector3d along = OdGeVector3d::kXAxis;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    uint16_t face = 0;
    bool columned = false;
    CHmMTextLayout::Columns columns;
    // The column of its set a text of a set whose columns are texts of
    // their own stands for (its box alone masked, framed and picked by);
    // -1 for a text that holds all of its columns.
    int ownColumn = -1;
    OdDbMText::BackgroundFill background = OdDbMText::kNoBackground;
    OdUInt32 backgroundColour = 0;
    bool framed = false;
    double backgroundScale = 1.5;
};

void CHmDrawingCache::Builder::BuildItem(Item& item, const OdDbEntity& entity)
{
    item.firstPrimitive = uint32_t(m_primitives.size());
    const Look look = LookOf(entity);
    item.layer = LayerIndex(look.layerId);
    item.compound = false;
    m_rays = false;
    OdGeExtents2d bounds;
    Context context;
    if (!m_cache.m_worldPlane) {
        context.transform = m_cache.m_toPlane;
        context.identity = false;
    }
    m_itemNested = 0;
    m_itemCut = false;
    try {
        AddEntity(entity, look, context, item, bounds);
    } catch (const OdError&) {
        // An entity whose data does not hold together shows what it gave so far.
    }
    if (m_itemCut)
        NoteItemCut(entity);
    item.primitiveCount = uint32_t(m_primitives.size()) - item.firstPrimitive;
    item.bounds = CHmBox::FromExtents(bounds);
    item.alive = item.primitiveCount > 0 && item.bounds.IsValid();
    // Rays have no bounds: the cache knows their items apart. Only the
    // calling thread draws rays (see AddRays), so only it writes here.
    if (m_writable && (m_rays || !m_cache.m_rayEntities.empty())) {
        if (m_rays)
            m_writable->m_rayEntities.insert(item.id.stub());
        else
            m_writable->m_rayEntities.erase(item.id.stub());
    }
}

void CHmDrawingCache::Builder::AddEntity(const OdDbEntity& entity, const Look& look, const Context& context, Item& item,
                                         OdGeExtents2d& bounds)
{
    if (!look.visible)
        return;
    const OdDbObjectId& layerId = look.layerId;
    const OdCmEntityColor& colour = look.colour;
    OdUInt32 colourValue = colour.isByBlock() ? context.blockColour : colour.color();
    uint16_t layer = LayerIndex(layerId);
    if (context.inBlock && layerId == m_cache.m_layerZeroId)
        layer = context.blockLayer;
    // The primitives made below take the entity's line weight; its parts
    // inside a block by block take the block's.
    const int ownWeight = look.weight;
    const uint8_t weight = ownWeight >= 0 && ownWeight < kWeightByLayer ? uint8_t(ownWeight)
        : ownWeight == OdDb::kLnWtByBlock                              ? context.blockWeight
        : ownWeight == OdDb::kLnWtByLwDefault                          ? uint8_t(25)
                                                                       : kWeightByLayer;
    // And its transparency.
    const OdCmTransparency& transparency = look.transparency;
    const uint8_t opacity = transparency.isByAlpha() ? std::max<uint8_t>(1, transparency.alpha())
        : transparency.isByBlock()                   ? context.blockOpacity
                                                     : uint8_t(0);
    struct Restore
    {
        uint8_t& value;
        uint8_t saved;
        ~Restore() { value = saved; }
    };
    const Restore keepWeight{m_weight, m_weight};
    const Restore keepOpacity{m_opacity, m_opacity};
    m_weight = weight;
    m_opacity = opacity;
    uint16_t linetype = 0;
    const OdDbObjectId& linetypeId = look.linetypeId;
    if (linetypeId == m_cache.m_byLayerId)
        linetype = m_cache.m_layers[layer].linetype;
    else if (linetypeId != m_cache.m_byBlockId)
        linetype = LinetypeIndex(linetypeId);
    if (linetype != 0) {
        // The entity's own scale of its line type's dashes.
        const double scale = look.linetypeScale;
        if (scale != 1.0) {
            if (m_writable) {
                linetype = m_writable->ScaledLinetype(linetype, scale);
            } else if (scale > 0.0 && std::isfinite(scale)) {
                const auto found = m_cache.m_scaledLinetypeOf.find(std::make_pair(linetype, scale));
                if (found == m_cache.m_scaledLinetypeOf.end())
                    throw Deferred();
                linetype = found->second;
            }
        }
    }

    // Lines, circles, arcs and polylines are most of most drawings: none of
    // the kinds below, so no need to ask for each.
    const OdRxClass* type = entity.isA();
    if (type == OdDbLine::desc() || type == OdDbCircle::desc() || type == OdDbArc::desc()
        || type == OdDbPolyline::desc()) {
        AddCurves(entity, type, context, colourValue, layer, linetype, bounds);
        return;
    }
    // Texts and hatches are the next: known by their class alone, without
    // asking the type of the entity kind by kind below (no kind derives
    // from either).
    if (type == OdDbText::desc()) {
        const FieldText field(*this, entity);
        AddTextEntity(static_cast<const OdDbText&>(entity), context, colourValue, layer, bounds);
        return;
    }
    if (type == OdDbHatch::desc()) {
        AddHatch(static_cast<const OdDbHatch&>(entity), context, colourValue, layer, linetype, bounds);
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
        const FieldText field(*this, entity);
        AddTextEntity(*text, context, colourValue, layer, bounds);
        return;
    }
    if (const OdDbMText* text = dynamic_cast<const OdDbMText*>(&entity)) {
        const FieldText field(*this, entity);
        AddParagraphText(*text, context, colourValue, layer, bounds);
        return;
    }
    if (const OdDbPoint* point = dynamic_cast<const OdDbPoint*>(&entity)) {
        const OdGePoint3d position = context.identity ? point->position() : context.transform * point->position();
        AddPrimitive(kPoint, uint32_t(m_points.size()), 1, colourValue, layer, 0);
        m_points.push_back(flat(position));
        bounds.addPoint(flat(position));
        // A point's figure in drawing units reaches round it; one sized by
        // the screen is found by its point alone.
        const double reach = m_cache.m_pointSize / 2.0;
        if (reach > 0.0 && std::isfinite(reach)) {
            bounds.addPoint(flat(position) + OdGeVector2d(reach, reach));
            bounds.addPoint(flat(position) - OdGeVector2d(reach, reach));
        }
        return;
    }
    if (const OdDbHatch* hatch = dynamic_cast<const OdDbHatch*>(&entity)) {
        AddHatch(*hatch, context, colourValue, layer, linetype, bounds);
        return;
    }
    Context inner = context;
    inner.blockWeight = weight == kWeightByLayer ? m_cache.m_layers[layer].weight : weight;
    inner.blockOpacity = opacity == 0 ? m_cache.m_layers[layer].opacity : opacity;
    inner.blockColour = colourValue;
    inner.blockLayer = layer;
    inner.inBlock = true;
    inner.depth = context.depth + 1;
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(&entity)) {
        item.compound = true;
        if (inner.depth > kMostBlockDepth)
            return;
        // A reference inside a block drawn many times over is read once.
        const BlockEntity* kept = m_keptEntry && m_keptEntry->entity.get() == &entity ? m_keptEntry : nullptr;
        std::vector<OdGeMatrix3d> read;
        if (!kept)
            read = reference->placements();
        const std::vector<OdGeMatrix3d>& placements = kept ? kept->placements : read;
        const OdDbObjectId block = kept ? kept->block : reference->blockTableRecord();
        for (const OdGeMatrix3d& placement : placements) {
            if (m_itemCut)
                break;
            inner.transform = context.transform * placement;
            inner.identity = false;
            AddBlock(block, inner, item, bounds);
        }
        // Attributes stand where the reference stands, not inside the block:
        // those of a multiple insert where its first copy stands, and they
        // are repeated at every copy as the block is.
        std::vector<OdDbEntityPtr> attributes;
        for (const OdDbObjectId& id : reference->subentityIds()) {
            OdDbEntityPtr attribute = OdDbEntity::cast(id.openObject());
            if (!attribute.isNull() && dynamic_cast<const OdDbAttribute*>(attribute.get()))
                attributes.push_back(attribute);
        }
        if (attributes.empty())
            return;
        const OdGeMatrix3d fromFirst = placements.empty() ? OdGeMatrix3d() : placements.front().inverse();
        for (size_t k = 0; k < std::max<size_t>(placements.size(), 1); ++k) {
            Context copy = context;
            if (k > 0) {
                copy.transform = context.transform * placements[k] * fromFirst;
                copy.identity = false;
            }
            for (const OdDbEntityPtr& attribute : attributes)
                AddEntity(*attribute, LookOf(*attribute), copy, item, bounds);
        }
        return;
    }
    if (const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(&entity)) {
        if (!OdDbBlockTableRecord::cast(dimension->dimBlockId().openObject().get()).isNull()) {
            item.compound = true;
            if (inner.depth <= kMostBlockDepth)
                AddBlock(dimension->dimBlockId(), inner, item, bounds);
            return;
        }
        AddDimension(*dimension, context, colourValue, layer, bounds);
        return;
    }
    if (const OdDbTraceData* solid = dynamic_cast<const OdDbTraceData*>(&entity)) {
        AddSolid(*solid, context, colourValue, layer, linetype, bounds);
        return;
    }
    if (const OdDbWipeout* wipeout = dynamic_cast<const OdDbWipeout*>(&entity)) {
        AddWipeout(*wipeout, context, colourValue, layer, bounds);
        return;
    }
    if (const OdDbUnderlayReference* underlay = dynamic_cast<const OdDbUnderlayReference*>(&entity)) {
        AddUnderlayFrame(*underlay, context, colourValue, layer, bounds);
        return;
    }
    // A layout's overall viewport stands for the sheet and has no border.
    if (const OdDbViewport* viewport = dynamic_cast<const OdDbViewport*>(&entity))
        if (odDbIsOverallViewport(*viewport))
            return;
    if (type == OdDbXline::desc() || type == OdDbRay::desc()) {
        AddRays(entity, type == OdDbXline::desc(), context, colourValue, layer, linetype);
        return;
    }
    if (const OdDbProxyEntity* proxy = dynamic_cast<const OdDbProxyEntity*>(&entity)) {
        AddProxy(*proxy, context, inner, item, colourValue, layer, linetype, bounds);
        return;
    }
    AddCurves(entity, type, context, colourValue, layer, linetype, bounds);
}

void CHmDrawingCache::Builder::AddRays(const OdDbEntity& entity, bool bothWays, const Context& context,
                                       uint32_t colour, uint16_t layer, uint16_t linetype)
{
    // Drawn on the calling thread, which alone tells the cache of them.
    if (!m_writable)
        throw Deferred();
    OdGePoint3d base;
    OdGeVector3d along;
    if (bothWays) {
        const OdDbXline& line = static_cast<const OdDbXline&>(entity);
        base = line.basePoint();
        along = line.unitDir();
    } else {
        const OdDbRay& ray = static_cast<const OdDbRay&>(entity);
        base = ray.basePoint();
        along = ray.unitDir();
    }
    for (int way = 0; way < (bothWays ? 2 : 1); ++way) {
        OdGePoint3d from = base;
        OdGePoint3d through = base + (way == 0 ? along : -along);
        if (!context.identity) {
            from = context.transform * from;
            through = context.transform * through;
        }
        const OdGePoint2d a = flat(from);
        const OdGePoint2d b = flat(through);
        // Seen end-on (a view along it), or of no direction: nothing to draw.
        if (!(std::hypot(b.x - a.x, b.y - a.y) > 1e-12 * (1.0 + std::abs(a.x) + std::abs(a.y)))
            || !std::isfinite(a.x + a.y + b.x + b.y))
            continue;
        const uint32_t first = BeginPolyline();
        m_points.push_back(a);
        m_points.push_back(b);
        AddPrimitive(kRay, first, 2, colour, layer, linetype);
        m_rays = true;
    }
}

void CHmDrawingCache::Builder::AddProxy(const OdDbEntity& proxy, const Context& context, const Context& inner,
                                        Item& item, uint32_t colour, uint16_t layer, uint16_t linetype,
                                        OdGeExtents2d& bounds)
{
    const QString name = odDbProxyDxfName(proxy);
    if (name == QLatin1String("MESH")) {
        OdDbMeshShape mesh;
        if (odDbReadMeshShape(proxy, mesh))
            AddMesh(mesh, context, colour, layer, linetype, bounds);
        return;
    }
    if (name == QLatin1String("MULTILEADER") || name == QLatin1String("MLEADER")) {
        OdDbMLeaderShape shape;
        if (odDbReadMLeaderShape(proxy, shape))
            AddMLeader(shape, context, inner, item, colour, layer, linetype, bounds);
        return;
    }
    if (name == QLatin1String("ARC_DIMENSION") || name == QLatin1String("LARGE_RADIAL_DIMENSION")) {
        // Drawn by their blocks, as every dimension with one is.
        const OdDbObjectId block = odDbProxyDimensionBlock(proxy);
        if (OdDbBlockTableRecord::cast(block.openObject().get()).isNull())
            return;
        item.compound = true;
        if (inner.depth <= kMostBlockDepth)
            AddBlock(block, inner, item, bounds);
    }
}

void CHmDrawingCache::Builder::AddMesh(const OdDbMeshShape& mesh, const Context& context, uint32_t colour,
                                       uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // Each face's edges, round it.
    for (const std::vector<uint32_t>& face : mesh.faces) {
        const uint32_t first = BeginPolyline();
        for (uint32_t vertex : face) {
            const OdGePoint3d& p = mesh.vertices[vertex];
            const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
            m_points.push_back(placed);
            bounds.addPoint(placed);
        }
        EndPolyline(first, face.size() > 2, colour, layer, linetype);
    }
}

void CHmDrawingCache::Builder::AddMLeader(const OdDbMLeaderShape& shape, const Context& context, const Context& inner,
                                          Item& item, uint32_t colour, uint16_t layer, uint16_t linetype,
                                          OdGeExtents2d& bounds)
{
    // Scaled down to nothing, it shows nothing.
    if (!(std::abs(shape.scale) > 1e-9))
        return;
    // A colour of its parts by block is the multileader's own.
    const auto colourOf = [](OdUInt32 raw, uint32_t byBlock) {
        OdCmEntityColor given;
        given.setColor(raw);
        return raw == 0 || given.isByBlock() || given.isNone() ? byBlock : raw;
    };
    const auto place = [&](const OdGePoint3d& p) {
        const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
        bounds.addPoint(placed);
        return placed;
    };
    const auto unit = [](const OdGeVector3d& v, const OdGeVector3d& otherwise) {
        return v.length() > 1e-12 && std::isfinite(v.length()) ? v.normal() : otherwise;
    };
    // The content: a paragraph of text, or a block.
    if (shape.hasText && !shape.text.isEmpty()) {
        Paragraph paragraph;
        paragraph.contents = shape.text;
        paragraph.height = shape.textHeight;
        paragraph.width = std::max(0.0, shape.textWidth * shape.scale);
        paragraph.attachment = shape.attachment >= 1 && shape.attachment <= 9 ? shape.attachment : 1;
        paragraph.spacing = shape.lineSpacing > 0.0 && std::isfinite(shape.lineSpacing) ? shape.lineSpacing : 1.0;
        paragraph.location = shape.textLocation;
        paragraph.normal = unit(shape.textNormal, OdGeVector3d::kZAxis);
        paragraph.along = unit(shape.textDirection.orthoProject(paragraph.normal),
                               OdDbEntityUtil::ocsDirection(0.0, paragraph.normal));
        paragraph.face = StyleFace(shape.textStyle);
        AddParagraph(paragraph, context, colourOf(shape.textColour, colour), layer, bounds);
    } else if (shape.hasBlock && !OdDbBlockTableRecord::cast(shape.block.openObject().get()).isNull()) {
        const OdGeVector3d normal = unit(shape.blockNormal, OdGeVector3d::kZAxis);
        const OdGeVector3d& s = shape.blockScale;
        const OdGeMatrix3d placement = OdGeMatrix3d::translation(shape.blockPosition - OdGePoint3d::kOrigin)
            * OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::rotation(shape.blockRotation, OdGeVector3d::kZAxis)
            * OdGeMatrix3d().setToScaling(OdGeVector3d(s.x, s.y, s.z));
        Context content = inner;
        content.transform = context.transform * placement;
        content.identity = false;
        content.blockColour = colourOf(shape.blockColour, colour);
        item.compound = true;
        if (content.depth <= kMostBlockDepth)
            AddBlock(shape.block, content, item, bounds);
    }
    // The leaders: each line from its arrow through its vertices to the
    // leader's last point, on along the landing where the content stands
    // beside it.
    if (shape.leaderType == 0)
        return;
    const uint32_t leaderColour = colourOf(shape.leaderColour, colour);
    const double arrow = shape.arrowSize;
    // The plane the leaders lie in: the content's.
    const OdGeVector3d normal
        = unit(shape.hasBlock && !shape.hasText ? shape.blockNormal : shape.textNormal, OdGeVector3d::kZAxis);
    const bool arrowBlock = !shape.arrowBlock.isNull()
        && !OdDbBlockTableRecord::cast(shape.arrowBlock.openObject().get()).isNull();
    for (const OdDbMLeaderShape::Leader& leader : shape.leaders) {
        const double landing = leader.doglegLength;
        const bool dogleg = shape.dogleg && leader.horizontal && landing > 0.0 && std::isfinite(landing)
            && leader.dogleg.length() > 1e-12;
        for (const OdDbMLeaderShape::Line& line : leader.lines) {
            std::vector<OdGePoint3d> points = line.vertices;
            points.push_back(leader.lastPoint);
            if (dogleg)
                points.push_back(leader.lastPoint + leader.dogleg.normal() * landing);
            points.erase(std::unique(points.begin(), points.end(),
                                     [](const OdGePoint3d& a, const OdGePoint3d& b) { return a.isEqualTo(b); }),
                         points.end());
            if (points.size() < 2)
                continue;
            const uint32_t lineColour = colourOf(line.colour, leaderColour);
            const OdGeVector3d towards = (points[1] - points[0]).normal();
            // The arrow: its tip on the first point, pointing away from the
            // second; the line starts at its back.
            if (arrow > 0.0 && std::isfinite(arrow)) {
                OdGeVector3d side = normal.crossProduct(towards);
                if (side.length() <= 1e-12) {
                    OdGeVector3d x;
                    OdGeMatrix3d::planeAxes(towards, x, side);
                }
                side = side.normal();
                if (arrowBlock) {
                    // The arrow's block points along its x axis' back, as
                    // a dimension's does.
                    OdGeMatrix3d placement;
                    placement.setCoordSystem(points[0], -towards * arrow, -side * arrow,
                                             (-towards).crossProduct(-side) * arrow);
                    Context head = inner;
                    head.transform = context.transform * placement;
                    head.identity = false;
                    head.blockColour = lineColour;
                    item.compound = true;
                    if (head.depth <= kMostBlockDepth)
                        AddBlock(shape.arrowBlock, head, item, bounds);
                } else {
                    AddFilledArrow(points[0], towards, side, arrow, context, lineColour, layer, bounds);
                }
                if ((points[1] - points[0]).length() > arrow)
                    points[0] += towards * arrow;
            }
            const uint32_t first = BeginPolyline();
            if (shape.leaderType == 2 && points.size() > 2) {
                // A spline leader: the curve through its points, leaving the
                // arrow along its first stretch.
                OdGeNurbCurve3d curve;
                const OdGeVector3d end = points.back() - points[points.size() - 2];
                if (OdDbSpline::curveThroughFitPoints(points, towards, end, curve) && curve.isValid()) {
                    constexpr int kSteps = 64;
                    for (int k = 0; k <= kSteps; ++k)
                        m_points.push_back(place(
                            curve.evalPoint(curve.startParam() + (curve.endParam() - curve.startParam()) * k / kSteps)));
                    EndPolyline(first, false, lineColour, layer, linetype);
                    continue;
                }
            }
            for (const OdGePoint3d& p : points)
                m_points.push_back(place(p));
            EndPolyline(first, false, lineColour, layer, linetype);
        }
    }
}

CHmDrawingCache::Builder::FieldText::FieldText(Builder& builder, const OdDbEntity& entity) : m_builder(builder)
{
    // Most texts have no extension dictionary. Finding a field in one opens
    // other records, which a builder that only reads leaves to the calling
    // thread.
    if (entity.extensionDictionary().isNull())
        return;
    if (!builder.m_writable)
        throw Deferred();
    m_builder.m_field = HmHasField(entity);
}

CHmDrawingCache::Builder::FieldText::~FieldText()
{
    m_builder.m_field = false;
}

OdSmartPtr<OdDbBlockTableRecord> CHmDrawingCache::Builder::DrawnRecord(const OdDbObjectId& blockId, bool inXref,
                                                                       bool& foreign)
{
    foreign = false;
    OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(blockId.openObject().get());
    if (block.isNull() || !block->isFromExternalReference())
        return block;
    // An attached drawing file shows its model space; one that is not read
    // (not found, or leading back round) shows nothing. An overlay attached
    // inside another attached drawing is that drawing's own.
    if (inXref && block->isFromOverlayReference())
        return nullptr;
    OdDbDatabase* xref = block->xrefDatabase();
    foreign = true;
    return xref ? OdDbBlockTableRecord::cast(xref->getModelSpaceId().openObject().get()) : nullptr;
}

void CHmDrawingCache::Builder::AddBlock(const OdDbObjectId& blockId, const Context& context, Item& item,
                                        OdGeExtents2d& bounds)
{
    bool attached = false;
    const OdSmartPtr<OdDbBlockTableRecord> space = DrawnRecord(blockId, context.inXref, attached);
    if (space.isNull())
        return;
    if (!attached) {
        AddBlockEntities(*space, context, item, bounds);
        return;
    }
    Context inner = context;
    inner.inXref = true;
    struct Foreign
    {
        explicit Foreign(int& count) : m_count(++count) {}
        ~Foreign() { --m_count; }
        int& m_count;
    } foreign(m_foreign);
    AddBlockEntities(*space, inner, item, bounds);
}

const std::vector<CHmDrawingCache::Builder::BlockEntity>*
CHmDrawingCache::Builder::KeptBlockEntities(const OdDbBlockTableRecord& block)
{
    OdDbStub* const key = block.objectId().stub();
    const auto known = m_keptBlocks.find(key);
    if (known != m_keptBlocks.end())
        return known->second.empty() ? nullptr : &known->second;
    // A block is read and kept at its second drawing: most are drawn once.
    if (m_blocksMet.insert(key).second)
        return nullptr;
    std::vector<BlockEntity>& kept = m_keptBlocks[key];
    for (OdDbObjectIteratorPtr it = block.newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull())
            continue;
        if (kept.size() >= kMostKeptPerBlock || m_keptEntities >= kMostKept) {
            // Too large to keep: read each time, as every block once was.
            m_keptEntities -= kept.size();
            kept = std::vector<BlockEntity>();
            return nullptr;
        }
        const Look look = LookOf(*entity);
        BlockEntity entry{std::move(entity), look, {}, OdDbObjectId()};
        if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(entry.entity.get())) {
            entry.placements = reference->placements();
            entry.block = reference->blockTableRecord();
        }
        kept.push_back(std::move(entry));
        ++m_keptEntities;
    }
    return kept.empty() ? nullptr : &kept;
}

void CHmDrawingCache::Builder::AddBlockEntities(const OdDbBlockTableRecord& block, const Context& context, Item& item,
                                                OdGeExtents2d& bounds)
{
    if (const std::vector<BlockEntity>* kept = KeptBlockEntities(block)) {
        for (const BlockEntity& entry : *kept) {
            if (!TakeNested())
                return;
            m_keptEntry = &entry;
            AddEntity(*entry.entity, entry.look, context, item, bounds);
        }
        return;
    }
    for (OdDbObjectIteratorPtr it = block.newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull())
            continue;
        // Within the limits, and until the user stops it.
        if (!TakeNested())
            return;
        AddEntity(*entity, LookOf(*entity), context, item, bounds);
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

void CHmDrawingCache::Builder::AddMask(uint32_t first, uint32_t count, uint32_t colour, uint16_t layer)
{
    AddPrimitive(kFill, first, count, colour, layer, 0);
    m_primitives.back().mask = true;
    if (m_writable)
        ++m_writable->m_masks;
}

void CHmDrawingCache::Builder::AddPrimitive(PrimitiveKind kind, uint32_t first, uint32_t count, uint32_t colour,
                                            uint16_t layer, uint16_t linetype)
{
    Style style;
    style.colour = colour;
    style.layer = layer;
    style.linetype = linetype;
    style.weight = m_weight;
    style.opacity = m_opacity;
    PackedPrimitive primitive;
    primitive.kind = kind;
    primitive.first = first;
    primitive.count = count;
    primitive.style = StyleIndex(style);
    m_primitives.push_back(primitive);
}

uint32_t CHmDrawingCache::Builder::StyleIndex(const Style& style)
{
    if (m_lastStyleIndex != UINT32_MAX && style == m_lastStyle)
        return m_lastStyleIndex;
    const auto known = m_styleOf.find(style);
    uint32_t index = 0;
    if (known != m_styleOf.end()) {
        index = known->second;
    } else if (m_ownStyles) {
        index = uint32_t(m_ownStyles->size());
        m_ownStyles->push_back(style);
        m_styleOf.emplace(style, index);
    } else {
        index = m_cache.m_styles.Index(style);
        m_styleOf.emplace(style, index);
    }
    m_lastStyle = style;
    m_lastStyleIndex = index;
    return index;
}

void CHmDrawingCache::Builder::AddCurves(const OdDbEntity& entity, const OdRxClass* type, const Context& context,
                                         uint32_t colour, uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // No kind derives from lines, circles, arcs, light and old-style
    // polylines: each is known by its class, without a cast that compares
    // the names of types for every kind it is not.
    const auto kind = [&entity, type](auto* none) {
        using Kind = std::remove_const_t<std::remove_pointer_t<decltype(none)>>;
        return type == Kind::desc() ? static_cast<const Kind*>(&entity) : none;
    };
    // Lines are most of most drawings: no curve objects for them.
    if (const OdDbLine* line = kind(static_cast<const OdDbLine*>(nullptr))) {
        OdGePoint3d a;
        OdGePoint3d b;
        line->getPoints(a, b);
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
    if (const OdDbCircle* circle = kind(static_cast<const OdDbCircle*>(nullptr))) {
        OdGePoint3d centre;
        double radius = 0.0;
        OdGeVector3d n;
        circle->getCircle(centre, radius, n);
        // A radius below zero, which some writers leave, draws as its size.
        const double r = std::abs(radius);
        if (!(r > 0.0))
            return;
        const OdGeVector3d x = OdDbEntityUtil::ocsDirection(0.0, n) * r;
        if (AddCurve(centre, x, n.crossProduct(x), 0.0, 2.0 * M_PI, colour, layer, linetype, bounds, context))
            return;
    } else if (const OdDbArc* circular = kind(static_cast<const OdDbArc*>(nullptr))) {
        OdGeCircArc3d arc;
        if (!circular->getGeArc(arc))
            return;
        const OdGePoint3d centre = arc.center();
        if (AddCurve(centre, arc.evalPoint(0.0) - centre, arc.evalPoint(M_PI / 2.0) - centre, arc.startParam(),
                     arc.endParam(), colour, layer, linetype, bounds, context))
            return;
    } else if (type == OdDbPolyline::desc()) {
        // Not a kind made from it, which may draw itself otherwise.
        AddPolyline(static_cast<const OdDbPolyline&>(entity), context, colour, layer, linetype, bounds);
        return;
    }
    if (const OdDb2dPolyline* old = kind(static_cast<const OdDb2dPolyline*>(nullptr))) {
        // An old-style polyline with widths is drawn as the light one is.
        const std::vector<OdDb2dPolyline::PlaneVertex> vertices = old->planeVertices();
        bool wide = false;
        for (const OdDb2dPolyline::PlaneVertex& vertex : vertices)
            wide = wide || vertex.startWidth > 0.0 || vertex.endWidth > 0.0;
        if (wide && vertices.size() >= 2) {
            std::vector<OdDbPolyline::Vertex> list(vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i) {
                list[i].point = vertices[i].point;
                list[i].bulge = vertices[i].bulge;
                list[i].startWidth = vertices[i].startWidth;
                list[i].endWidth = vertices[i].endWidth;
            }
            AddWidePolyline(old->normal(), old->elevation(), old->isClosed(), list, context, colour, layer, bounds);
            return;
        }
    }
    OdDbCurvePath path;
    if (!entity.getCurvePath(path) || path.isEmpty())
        return;
    if (!context.identity)
        path.transformBy(context.transform);
    uint32_t first = BeginPolyline();
    bool split = false; // a curve piece or a gap broke the chain into runs
    // An old-style polyline without line type generation starts its line
    // type afresh at each vertex, as the light one does.
    const OdDb2dPolyline* old = linetype != 0 ? kind(static_cast<const OdDb2dPolyline*>(nullptr)) : nullptr;
    const bool restart = old && !old->isLinetypeGenerationOn();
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
            split = true; // a gap (a face's hidden edge): the last run is not closed over it
        }
        for (int s = joins ? 1 : 0; s <= segments; ++s) {
            const OdGePoint2d p = flat(piece.evalPoint(from + (to - from) * s / segments));
            m_points.push_back(p);
            bounds.addPoint(p);
        }
        if (restart) {
            EndPolyline(first, false, colour, layer, linetype);
            first = BeginPolyline();
            split = true;
        }
    }
    EndPolyline(first, !split && path.isClosed() && path.isChain(), colour, layer, linetype);
}

void CHmDrawingCache::Builder::AddPolyline(const OdDbPolyline& polyline, const Context& context, uint32_t colour,
                                           uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // What the polyline's curve path gives (runs of straight segments, arcs
    // as curves), from one read of its groups and without building the path,
    // into the list of vertices the polyline before left.
    OdDbPolyline::Shape& shape = m_shape;
    polyline.getShape(shape);
    std::vector<OdDbPolyline::Vertex>& list = shape.vertices;
    const size_t n = list.size();
    if (n < 2)
        return;
    bool wide = false;
    for (const OdDbPolyline::Vertex& vertex : list)
        wide = wide || vertex.startWidth > 0.0 || vertex.endWidth > 0.0;
    const double constant = wide ? 0.0 : shape.declaredConstantWidth;
    if (wide || constant > 0.0) {
        if (constant > 0.0)
            for (OdDbPolyline::Vertex& vertex : list)
                vertex.startWidth = vertex.endWidth = constant;
        AddWidePolyline(polyline.normal(), polyline.elevation(), polyline.isClosed(), list, context, colour, layer,
                        bounds);
        return;
    }
    const OdGeVector3d normal = shape.normal;
    const double elevation = shape.elevation;
    const bool closed = shape.closed;
    const auto ocsPoint = [&](size_t i) {
        return OdDbEntityUtil::ocsToWcs(OdGePoint3d(list[i].point.x, list[i].point.y, elevation), normal);
    };
    const auto placed = [&context](const OdGePoint3d& p) { return flat(context.identity ? p : context.transform * p); };
    uint32_t first = BeginPolyline();
    bool split = false;
    // Without line type generation a line type starts afresh at each
    // vertex: each segment a run of its own.
    const bool restart = linetype != 0 && !shape.plinegen;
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
            if (restart) {
                EndPolyline(first, false, colour, layer, linetype);
                first = BeginPolyline();
                split = true;
            }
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
    const uint32_t first = uint32_t(m_curves.size());
    AddPrimitive(kCurve, first, PackCurve(curve, m_curves), colour, layer, linetype);
    return true;
}

void CHmDrawingCache::Builder::AddSolid(const OdDbTraceData& solid, const Context& context, uint32_t colour,
                                        uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    // Its corners go round in the order 0, 1, 3, 2; the last two the same
    // make a triangle.
    const OdGeVector3d normal = solid.normal();
    OdGePoint3d corners[4];
    for (OdUInt16 i = 0; i < 4; ++i)
        solid.getPointAt(i, corners[i]);
    const uint32_t first = BeginPolyline();
    for (int i : {0, 1, 3, 2}) {
        if (i == 2 && corners[2].isEqualTo(corners[3]))
            continue;
        const OdGePoint3d w = OdDbEntityUtil::ocsToWcs(corners[i], normal);
        const OdGePoint2d placed = flat(context.identity ? w : context.transform * w);
        m_points.push_back(placed);
        bounds.addPoint(placed);
    }
    const OdDbDatabase* db = m_cache.m_db;
    if (!db || db->getFILLMODE())
        AddPrimitive(kFill, first, uint32_t(m_points.size()) - first, colour, layer, 0);
    else
        EndPolyline(first, true, colour, layer, linetype);
}

void CHmDrawingCache::Builder::AddWipeout(const OdDbWipeout& wipeout, const Context& context, uint32_t colour,
                                          uint16_t layer, OdGeExtents2d& bounds)
{
    OdGePoint3dArray outline;
    wipeout.getVertices(outline);
    if (outline.size() > 1 && outline.last().isEqualTo(outline.first()))
        outline.removeLast();
    if (outline.size() < 3)
        return;
    const uint32_t first = BeginPolyline();
    for (const OdGePoint3d& p : outline) {
        const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
        m_points.push_back(placed);
        bounds.addPoint(placed);
    }
    const uint32_t count = uint32_t(m_points.size()) - first;
    AddMask(first, count, kBackgroundColour, layer);
    if (m_cache.m_paper ? OdDbWipeout::framePlotted(m_cache.m_db) : OdDbWipeout::frameShown(m_cache.m_db))
        AddPrimitive(kClosedPolyline, first, count, colour, layer, 0);
}

void CHmDrawingCache::Builder::AddUnderlayFrame(const OdDbUnderlayReference& underlay, const Context& context,
                                                uint32_t colour, uint16_t layer, OdGeExtents2d& bounds)
{
    // A PDF page itself is painted by the view beneath the drawing; the
    // cache holds its frame (the clip boundary of a clipped one), which the
    // view's extents and picks go by. A DGN underlay, whose file the program
    // cannot read, has only its clip boundary. PDFFRAME and DGNFRAME: 0
    // hides the frame; 2 keeps it off paper.
    OdGePoint3dArray corners = underlay.clipPolygon();
    if (!underlay.isClipped()) {
        OdGePoint3d origin;
        OdGeVector3d u, v;
        if (!underlay.getPageFrame(origin, u, v)) {
            const OdGePoint3d position = underlay.position();
            bounds.addPoint(flat(context.identity ? position : context.transform * position));
            return;
        }
        corners = {origin, origin + u, origin + u + v, origin + v};
    }
    const int mode = underlay.frameModeIn(m_cache.m_db);
    const bool framed = m_cache.m_paper ? mode == 1 : mode != 0;
    // Without its frame the underlay still has its place in the extents;
    // only a frame can be picked.
    const uint32_t first = BeginPolyline();
    for (const OdGePoint3d& p : corners) {
        const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
        if (framed)
            m_points.push_back(placed);
        bounds.addPoint(placed);
    }
    if (framed)
        AddPrimitive(kClosedPolyline, first, uint32_t(m_points.size()) - first, colour, layer, 0);
}

void CHmDrawingCache::Builder::AddTextEntity(const OdDbText& text, const Context& context, uint32_t colour,
                                             uint16_t layer, OdGeExtents2d& bounds)
{
    // Every value the text shows, in one walk over its groups.
    OdDbText::Look look;
    text.getLook(look);
    const double height = look.height;
    if (!(height > 0.0))
        return;
    const OdGeVector3d normal = look.normal;
    const OdGeVector3d along = OdDbEntityUtil::ocsDirection(look.rotation, normal);
    const OdGeVector3d up = normal.crossProduct(along);
    double widthFactor = look.widthFactor;
    if (!(widthFactor > 0.0) || !std::isfinite(widthFactor))
        widthFactor = 1.0;
    OdGeVector3d x = along * (height * widthFactor);
    OdGeVector3d y = up * height;
    const bool mirroredInX = look.mirroredInX;
    if (mirroredInX)
        x = -x;
    if (look.mirroredInY)
        y = -y;
    // The oblique angle leans the characters forwards along the baseline.
    const double slant = std::tan(look.oblique);
    if (std::isfinite(slant) && std::abs(slant) < 10.0)
        y += along * (height * slant) * (mirroredInX ? -1.0 : 1.0);
    const int horizontal = int(look.horizontalMode);
    const int vertical = int(look.verticalMode);
    const auto h = horizontal >= 0 && horizontal <= TextLine::kFit ? TextLine::Horizontal(horizontal) : TextLine::kLeft;
    const auto v = vertical >= 0 && vertical <= TextLine::kTop ? TextLine::Vertical(vertical) : TextLine::kBaseline;
    // Left on the baseline stands on the position; any other alignment on
    // the alignment point, aligned and fitted texts from one to the other.
    OdGePoint3d origin = look.position;
    OdGePoint3d end = origin;
    if (h == TextLine::kAligned || h == TextLine::kFit)
        end = look.alignmentPoint;
    else if (h != TextLine::kLeft || v != TextLine::kBaseline)
        origin = look.alignmentPoint;
    // A definition drawn as itself shows its tag, where its value goes.
    const OdDbAttributeDefinition* definition =
        text.isA() == OdDbText::desc() ? nullptr : dynamic_cast<const OdDbAttributeDefinition*>(&text);
    const QString shown = definition ? QString(definition->tag()) : QString(look.textString);
    AddText(shown, origin, end, x, y, h, v, nullptr, context, colour, layer, bounds,
            StyleFace(text.database(), look.styleName));
}

uint16_t CHmDrawingCache::Builder::StyleFace(const OdDbDatabase* db, const OdString& styleName)
{
    if (!db)
        return 0;
    // Most texts name the style of the text before.
    const QString& name = styleName.qString();
    if (db == m_lastStyleDb && name == m_lastStyleName)
        return m_lastStyleFace;
    QHash<QString, uint16_t>& faces = m_namedStyleFaces[db];
    auto found = faces.constFind(name);
    if (found == faces.constEnd()) {
        const uint16_t face = StyleFace(OdDbEntityUtil::recordId(db->getTextStyleTableId(), styleName));
        // Copies of their own: the name may refer to groups lent for a while.
        found = faces.insert(QString(name.constData(), name.size()), face);
    }
    m_lastStyleDb = db;
    m_lastStyleName = found.key();
    m_lastStyleFace = found.value();
    return m_lastStyleFace;
}

uint16_t CHmDrawingCache::Builder::StyleFace(const OdDbObjectId& styleId)
{
    if (styleId.isNull())
        return 0;
    const auto found = m_styleFaces.find(styleId.stub());
    if (found != m_styleFaces.end())
        return found->second;
    uint16_t face = 0;
    OdSmartPtr<OdDbTextStyleTableRecord> record = OdDbTextStyleTableRecord::cast(styleId.openObject().get());
    if (!record.isNull()) {
        QString family;
        bool bold = false;
        bool italic = false;
        for (OdResBufPtr rb = record->xData(OdString("ACAD")); !rb.isNull(); rb = rb->next()) {
            if (rb->restype() == 1000 && family.isEmpty()) {
                family = QString(rb->getString()).trimmed();
            } else if (rb->restype() == 1071) {
                const OdUInt32 flags = OdUInt32(rb->getInt32());
                bold = (flags & (1u << 25)) != 0;
                italic = (flags & (1u << 24)) != 0;
            }
        }
        if (!family.isEmpty()) {
            face = CHmTextShape::FaceOfFamily(family, bold, italic);
        } else {
            // Searched beside the drawing too; a shape font found nowhere
            // is left to the text shapes' own search and stand-in.
            const QString file = QString(record->fileName()).trimmed();
            const QString path = CHmTextShape::FindFontFile(file, m_cache.m_db);
            face = CHmTextShape::FaceOfFile(path.isEmpty() ? file : path, bold, italic);
            // A shape font's characters are numbered in a code page: its
            // big font's, the one that is known by, else the drawing's.
            const OdString bigFont = record->bigFontFileName();
            if (CHmTextShape::IsStroked(face)) {
                const QString bigPath = bigFont.isEmpty()
                    ? QString()
                    : CHmTextShape::FindFontFile(QString(bigFont).trimmed(), m_cache.m_db);
                OdCodePageId codePage = CP_UNDEFINED;
                if ((bigPath.isEmpty() || OdCharMapper::getCpByBigFont(bigFont, codePage) != eOk) && m_cache.m_db)
                    codePage = OdCodePageId(m_cache.m_db->getDWGCODEPAGE());
                face = CHmTextShape::FaceInCodePage(face, int(codePage), bigPath);
            }
        }
    }
    m_styleFaces.emplace(styleId.stub(), face);
    return face;
}

void CHmDrawingCache::Builder::AddText(const QString& text, const OdGePoint3d& origin, const OdGePoint3d& end,
                                       const OdGeVector3d& x, const OdGeVector3d& y, TextLine::Horizontal horizontal,
                                       TextLine::Vertical vertical, const OdGePoint3dArray* corners,
                                       const Context& context, uint32_t colour, uint16_t layer, OdGeExtents2d& bounds,
                                       uint16_t face)
{
    if (text.isEmpty())
        return;
    TextLine line;
    line.text = text;
    const auto place = [&context](const OdGePoint3d& p) { return flat(context.identity ? p : context.transform * p); };
    const auto turn = [&context](const OdGeVector3d& v) {
        const OdGeVector3d moved = context.identity ? v : context.transform * v;
        return OdGeVector2d(moved.x, moved.y);
    };
    line.origin = place(origin);
    line.end = place(end);
    line.xAxis = turn(x);
    line.yAxis = turn(y);
    line.horizontal = horizontal;
    line.vertical = vertical;
    const double along = line.xAxis.length();
    const double upright = std::abs(line.xAxis.crossProduct(line.yAxis)) / (along > 0.0 ? along : 1.0);
    if (!(along > 0.0) || !(upright > 0.0) || !std::isfinite(along) || !std::isfinite(upright))
        return;
    line.height = upright;
    TextRecord record;
    const bool stretched = horizontal == TextLine::kAligned || horizontal == TextLine::kFit;
    // The record keeps the corners given where it keeps the end, which a
    // stretched text needs: its box is then its characters' (none asks for
    // both).
    if (corners && corners->size() >= 4 && !stretched) {
        // Corners in the order around the box: the bounding points of texts
        // come as lower left, lower right, upper left, upper right.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i)
            line.quad[i] = place((*corners)[order[i]]);
        // The fourth corner is the sum of the sides, as Text() makes it.
        line.quad[2] = line.quad[1] + (line.quad[3] - line.quad[0]);
        record.SetCorners(line.quad[0], line.quad[1], line.quad[3]);
    } else {
        // The box of the characters' ink, so that a part of the picture
        // drawn again finds every text whose ink reaches into it.
        double advance = 0.0;
        double low = 0.0;
        double high = 1.0;
        CHmTextShape::Measure(line.text, advance, low, high, face);
        const CHmTextShape::Frame frame = line.Place(advance);
        high = std::max(high, 1.0);
        line.quad[0] = frame.At(0.0, low);
        line.quad[1] = frame.At(advance, low);
        line.quad[2] = frame.At(advance, high);
        line.quad[3] = frame.At(0.0, high);
        // Low and high are measured again from the characters when asked for.
        record.SetInk(advance);
        if (stretched)
            record.SetEnd(line.end);
    }
    for (const OdGePoint2d& corner : line.quad)
        bounds.addPoint(corner);
    // A text read from an entity's lent groups refers to them: the cache
    // keeps a copy of its own.
    record.SetText(text, m_copyTexts);
    record.origin = line.origin;
    record.xAxis = line.xAxis;
    record.SetYAxis(line.yAxis);
    record.horizontal = horizontal;
    record.vertical = vertical;
    record.face = face;
    Style style;
    style.colour = colour;
    style.layer = layer;
    style.opacity = m_opacity;
    PackedPrimitive primitive;
    primitive.kind = kText;
    if (m_field) {
        primitive.field = 1;
        if (m_writable)
            ++m_writable->m_fields;
    }
    primitive.first = uint32_t(m_texts.size());
    primitive.count = 0;
    primitive.style = StyleIndex(style);
    m_texts.push_back(std::move(record));
    m_primitives.push_back(primitive);
}

void CHmDrawingCache::Builder::AddHatch(const OdDbHatch& hatch, const Context& context, uint32_t colour,
                                        uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds)
{
    std::vector<OdDbCurvePath> loops;
    if (!hatch.getLoopPaths(loops))
        return;
    // The loops as rings in the hatch's plane, where its pattern is given.
    const OdGeVector3d normal = hatch.normal();
    std::vector<Ring> rings;
    for (const OdDbCurvePath& loop : loops) {
        Ring ring;
        for (size_t i = 0; i < loop.numPieces(); ++i) {
            const OdGeCurve3d& piece = loop.piece(i);
            const double from = piece.startParam();
            const double to = piece.endParam();
            if (!std::isfinite(from) || !std::isfinite(to))
                continue;
            const int segments = segmentsFor(piece);
            for (int k = 0; k <= segments; ++k) {
                const OdGePoint3d p
                    = OdDbEntityUtil::wcsToOcs(piece.evalPoint(from + (to - from) * k / segments), normal);
                const OdGePoint2d q(p.x, p.y);
                if (ring.empty() || !ring.back().isEqualTo(q))
                    ring.push_back(q);
            }
        }
        if (ring.size() > 1 && ring.back().isEqualTo(ring.front()))
            ring.pop_back();
        if (ring.size() >= 3)
            rings.push_back(std::move(ring));
    }
    if (rings.empty())
        return;
    // Islands by their nesting: the outer style fills down to the first
    // islands, the ignoring style only the outermost area.
    const OdDbHatch::HatchStyle style = hatch.hatchStyle();
    if (style != OdDbHatch::kNormal && rings.size() > 1) {
        std::vector<Ring> kept;
        for (size_t i = 0; i < rings.size(); ++i) {
            int depth = 0;
            for (size_t j = 0; j < rings.size(); ++j)
                if (j != i && CHmPrimitiveTests::InsidePolygon(rings[i][0], rings[j]))
                    ++depth;
            if (depth == 0 || (style == OdDbHatch::kOuter && depth == 1))
                kept.push_back(rings[i]);
        }
        rings.swap(kept);
    }
    const double elevation = hatch.elevation();
    const auto place = [&](const OdGePoint2d& p) {
        const OdGePoint3d w = OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation), normal);
        return flat(context.identity ? w : context.transform * w);
    };
    const auto world = [&](const OdGePoint2d& p) {
        const OdGePoint2d placed = place(p);
        bounds.addPoint(placed);
        return placed;
    };
    // One polygon: each further ring reached from the first ring's start
    // and left back to it along the same bridge, which the even-odd fill
    // crosses twice and so never shows.
    const auto outline = [&](const std::vector<Ring>& parts) {
        const uint32_t first = BeginPolyline();
        const OdGePoint2d anchor = world(parts[0][0]);
        for (size_t r = 0; r < parts.size(); ++r) {
            for (const OdGePoint2d& p : parts[r])
                m_points.push_back(world(p));
            m_points.push_back(world(parts[r][0]));
            if (r > 0)
                m_points.push_back(anchor);
        }
        return first;
    };
    const auto fill = [&](const std::vector<Ring>& parts, uint32_t look) {
        const uint32_t first = outline(parts);
        AddPrimitive(kFill, first, uint32_t(m_points.size()) - first, look, layer, 0);
    };
    static_assert(CHmGradientFill::kKeptPoints == kBlendPoints, "a gradient keeps its blend after its outline");
    // A gradient is a solid fill that names its colours: its outline, then
    // its blend placed as the outline is.
    OdDbHatch::Gradient gradient;
    CHmGradientFill::Blend blend;
    if (hatch.isSolidFill() && hatch.getGradient(gradient) && CHmGradientFill::BlendOf(rings, gradient, blend)) {
        const uint32_t first = outline(rings);
        CHmGradientFill::Keep(blend, place, m_points);
        AddPrimitive(kGradient, first, uint32_t(m_points.size()) - first, OdCmEntityColor(
            OdUInt8(blend.first >> 16), OdUInt8(blend.first >> 8), OdUInt8(blend.first)).color(), layer, 0);
        m_cache.m_gradients.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (hatch.isSolidFill()) {
        fill(rings, colour);
        return;
    }
    std::vector<OdDbHatch::PatternLine> families = hatch.patternLines();
    if (families.empty()) {
        // No lines stored with the hatch: the pattern of its name from the
        // user's pattern files, read on the calling thread.
        // A builder that only reads draws ours meanwhile and says so.
        const QString name = QString(hatch.patternName());
        const std::vector<OdDbHatch::PatternLine>* known = m_cache.KnownUserPattern(name);
        if (!known && m_writable)
            known = &m_writable->UserPattern(name);
        if (known)
            families = CHmPatternFile::Placed(*known, hatch.patternAngle(), hatch.patternScale());
        else
            m_patternPending = true;
    }
    if (families.empty()) {
        // Nor a pattern file: our own neutral pattern, diagonal lines at the
        // hatch's angle and scale.
        OdDbHatch::PatternLine diagonal;
        const double scale = hatch.patternScale() > 0.0 ? hatch.patternScale() : 1.0;
        diagonal.angle = M_PI / 4.0 + hatch.patternAngle();
        diagonal.offset = OdGeVector2d(-std::sin(diagonal.angle), std::cos(diagonal.angle)) * (3.0 * scale);
        families.push_back(diagonal);
    }
    size_t budget = kMaxPatternSegments;
    const uint32_t firstPrimitive = uint32_t(m_primitives.size());
    const uint32_t firstPoint = uint32_t(m_points.size());
    bool drawn = true;
    for (const OdDbHatch::PatternLine& family : families) {
        drawn = cutPatternLines(rings, family, budget, [&](const OdGePoint2d& a, const OdGePoint2d& b) {
            const uint32_t first = BeginPolyline();
            m_points.push_back(world(a));
            m_points.push_back(world(b));
            EndPolyline(first, false, colour, layer, 0);
        });
        if (!drawn)
            break;
    }
    if (drawn)
        return;
    // Too fine to draw line by line: the outline stands for it.
    m_primitives.resize(firstPrimitive);
    m_points.resize(firstPoint);
    for (const Ring& ring : rings) {
        const uint32_t first = BeginPolyline();
        for (const OdGePoint2d& p : ring)
            m_points.push_back(world(p));
        EndPolyline(first, true, colour, layer, linetype);
    }
}

void CHmDrawingCache::Builder::AddFilledArrow(const OdGePoint3d& tip, const OdGeVector3d& back,
                                              const OdGeVector3d& across, double length, const Context& context,
                                              uint32_t colour, uint16_t layer, OdGeExtents2d& bounds)
{
    const OdGeVector3d wide = across * (length / 6.0);
    const OdGePoint3d corners[] = {tip, tip + back * length + wide, tip + back * length - wide};
    const uint32_t first = BeginPolyline();
    for (const OdGePoint3d& p : corners) {
        const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
        bounds.addPoint(placed);
        m_points.push_back(placed);
    }
    AddPrimitive(kFill, first, 3, colour, layer, 0);
}

void CHmDrawingCache::Builder::AddDimension(const OdDbDimension& dimension, const Context& context, uint32_t colour,
                                            uint16_t layer, OdGeExtents2d& bounds)
{
    // Without its block, a dimension is drawn from its definition points and
    // style: extension lines, the dimension line or arc with arrows, and the
    // measured text beside it.
    double scale = 1.0, textHeight = 2.5, arrow = 2.5, gap = 0.625, beyond = 1.25, offset = 0.625;
    int decimals = 4;
    int angleDecimals = 0;
    OdSmartPtr<OdDbDimStyleTableRecord> style
        = OdDbDimStyleTableRecord::cast(dimension.dimensionStyle().openObject().get());
    if (!style.isNull()) {
        scale = style->getDimDouble(40, 1.0);
        if (!(scale > 0.0) || !std::isfinite(scale))
            scale = 1.0;
        textHeight = style->getDimDouble(140, textHeight);
        arrow = style->getDimDouble(41, arrow);
        gap = std::abs(style->getDimDouble(147, gap));
        beyond = style->getDimDouble(44, beyond);
        offset = style->getDimDouble(42, offset);
        decimals = std::clamp(int(style->getDimInt(271, OdInt16(decimals))), 0, 8);
        angleDecimals = std::clamp(int(style->getDimInt(179, OdInt16(angleDecimals))), 0, 8);
    }
    textHeight *= scale;
    arrow *= scale;
    gap *= scale;
    beyond *= scale;
    offset *= scale;
    const OdGeVector3d normal = dimension.normal();
    OdGeVector3d planeX, planeY;
    OdGeMatrix3d::planeAxes(normal, planeX, planeY);

    const auto place = [&context, &bounds](const OdGePoint3d& p) {
        const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
        bounds.addPoint(placed);
        return placed;
    };
    const auto segment = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
        const uint32_t first = BeginPolyline();
        m_points.push_back(place(a));
        m_points.push_back(place(b));
        EndPolyline(first, false, colour, layer, 0);
    };
    // From a little off the measured point to a little past where the
    // dimension line meets it.
    const auto extension = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
        const OdGeVector3d out = to - from;
        const double length = out.length();
        if (length <= offset || !std::isfinite(length))
            return;
        const OdGeVector3d unit = out / length;
        segment(from + unit * offset, to + unit * beyond);
    };
    // A filled arrow with its tip at tip and its tail towards back.
    const auto arrowAt = [&](const OdGePoint3d& tip, const OdGeVector3d& back) {
        if (!(arrow > 0.0) || back.length() <= 1e-12)
            return;
        const OdGeVector3d unit = back.normal();
        AddFilledArrow(tip, unit, normal.crossProduct(unit), arrow, context, colour, layer, bounds);
    };
    const auto onCircle = [&](const OdGePoint3d& centre, double radius, double angle) {
        return centre + planeX * (radius * std::cos(angle)) + planeY * (radius * std::sin(angle));
    };
    const auto angleOf = [&](const OdGeVector3d& v) { return std::atan2(v.dotProduct(planeY), v.dotProduct(planeX)); };
    const QString given = QString(dimension.dimensionText());
    const auto shownText = [&](const QString& measured) {
        if (given == QStringLiteral(" "))
            return QString();
        return given.isEmpty() ? measured : QString(given).replace(QStringLiteral("<>"), measured);
    };
    // The text at at (where the user put it, if anywhere) along reading,
    // turned to read from the left or from below.
    const auto text = [&](const QString& shown, const OdGePoint3d& at, OdGeVector3d reading,
                          TextLine::Horizontal horizontal) {
        if (shown.isEmpty() || !(textHeight > 0.0) || reading.length() <= 1e-12)
            return;
        reading = reading.normal();
        const double x = reading.dotProduct(planeX);
        if (x < -1e-9 || (std::abs(x) <= 1e-9 && reading.dotProduct(planeY) < 0.0)) {
            reading = -reading;
            horizontal = horizontal == TextLine::kLeft ? TextLine::kRight
                : horizontal == TextLine::kRight       ? TextLine::kLeft
                                                       : horizontal;
        }
        const bool own = dimension.isUsingDefaultTextPosition();
        const OdGePoint3d where = own ? at : dimension.textPosition();
        AddText(shown, where, where, reading * textHeight, normal.crossProduct(reading) * textHeight,
                own ? horizontal : TextLine::kCenter, TextLine::kMiddleOfCapitals, nullptr, context, colour, layer,
                bounds);
    };
    // The arc round centre through the sector of the rays that holds the
    // angle at, with arrows at its ends and its text outside its middle;
    // extension lines from the points given out to the arc.
    const auto angular = [&](const OdGePoint3d& centre, const OdGePoint3d& onArc, const std::vector<double>& rays,
                             const std::vector<OdGePoint3d>& measured) {
        const double radius = (onArc - centre).length();
        if (!(radius > 0.0) || !std::isfinite(radius))
            return;
        const double at = angleOf(onArc - centre);
        double back = 2.0 * M_PI, ahead = 2.0 * M_PI;
        for (double ray : rays) {
            const auto turn = [](double a) {
                const double r = std::fmod(a, 2.0 * M_PI);
                return r < 0.0 ? r + 2.0 * M_PI : r;
            };
            back = std::min(back, turn(at - ray));
            ahead = std::min(ahead, turn(ray - at));
        }
        const double start = at - back;
        const double sweep = back + ahead;
        if (!(sweep > 0.0) || !std::isfinite(sweep))
            return;
        for (const double angle : {start, start + sweep}) {
            const OdGeVector3d ray = onCircle(centre, 1.0, angle) - centre;
            double reach = 0.0;
            for (const OdGePoint3d& p : measured) {
                const OdGeVector3d v = p - centre;
                if (v.dotProduct(ray) > 0.0 && v.crossProduct(ray).length() <= 1e-6 * std::max(1.0, v.length()))
                    reach = std::max(reach, v.dotProduct(ray));
            }
            if (reach < radius)
                extension(centre + ray * reach, centre + ray * radius);
        }
        const int steps = int(std::clamp(std::ceil(sweep / (2.0 * M_PI) * 96.0), 2.0, 96.0));
        const uint32_t first = BeginPolyline();
        for (int k = 0; k <= steps; ++k)
            m_points.push_back(place(onCircle(centre, radius, start + sweep * k / steps)));
        EndPolyline(first, false, colour, layer, 0);
        if (arrow * 2.0 < radius * sweep) {
            const double turn = arrow / radius;
            const OdGePoint3d from = onCircle(centre, radius, start);
            const OdGePoint3d to = onCircle(centre, radius, start + sweep);
            arrowAt(from, onCircle(centre, radius, start + turn) - from);
            arrowAt(to, onCircle(centre, radius, start + sweep - turn) - to);
        }
        const OdGeVector3d outward = onCircle(centre, 1.0, start + sweep / 2.0) - centre;
        const QString degrees = QString::number(dimension.measurement() * 180.0 / M_PI, 'f', angleDecimals);
        text(shownText(degrees + QChar(0x00B0)), centre + outward * (radius + gap + textHeight / 2.0),
             normal.crossProduct(outward), TextLine::kCenter);
    };
    const QString length = QString::number(dimension.measurement(), 'f', decimals);

    if (const auto* linear = dynamic_cast<const OdDbLinearDimensionPoints*>(&dimension)) {
        const OdGePoint3d p1 = linear->xLine1Point();
        const OdGePoint3d p2 = linear->xLine2Point();
        const OdGePoint3d on = linear->dimLinePoint();
        OdGeVector3d along = p2 - p1;
        if (const auto* rotated = dynamic_cast<const OdDbRotatedDimension*>(linear))
            along = OdDbEntityUtil::ocsDirection(rotated->rotation(), normal);
        if (along.length() <= 1e-12)
            return;
        along = along.normal();
        const OdGePoint3d q1 = on + along * (p1 - on).dotProduct(along);
        const OdGePoint3d q2 = on + along * (p2 - on).dotProduct(along);
        const double span = (q2 - q1).length();
        if (!(span > 0.0) || !std::isfinite(span))
            return;
        extension(p1, q1);
        extension(p2, q2);
        segment(q1, q2);
        if (arrow * 2.0 < span) {
            arrowAt(q1, q2 - q1);
            arrowAt(q2, q1 - q2);
        }
        // Above the line as it reads.
        OdGeVector3d reading = along;
        if (reading.dotProduct(planeX) < -1e-9
            || (std::abs(reading.dotProduct(planeX)) <= 1e-9 && reading.dotProduct(planeY) < 0.0))
            reading = -reading;
        const OdGeVector3d up = normal.crossProduct(reading);
        text(shownText(length), q1 + (q2 - q1) * 0.5 + up * (gap + textHeight / 2.0), along, TextLine::kCenter);
        return;
    }
    if (const auto* lines = dynamic_cast<const OdDb2LineAngularDimension*>(&dimension)) {
        // The lines meet at the centre; of the four sectors between them,
        // the arc stands in the one holding the arc point.
        const OdGePoint3d a0 = lines->xLine1Start(), a1 = lines->xLine1End();
        const OdGePoint3d b0 = lines->xLine2Start(), b1 = lines->xLine2End();
        const OdGeVector3d da = a1 - a0, db = b1 - b0;
        const double cross = da.crossProduct(db).dotProduct(normal);
        if (!(std::abs(cross) > 1e-12 * da.length() * db.length()) || !std::isfinite(cross))
            return;
        const OdGePoint3d centre = a0 + da * ((b0 - a0).crossProduct(db).dotProduct(normal) / cross);
        angular(centre, lines->arcPoint(), {angleOf(da), angleOf(da) + M_PI, angleOf(db), angleOf(db) + M_PI},
                {a0, a1, b0, b1});
        return;
    }
    if (const auto* points = dynamic_cast<const OdDb3PointAngularDimension*>(&dimension)) {
        const OdGePoint3d centre = points->centerPoint();
        const OdGePoint3d p1 = points->xLine1Point(), p2 = points->xLine2Point();
        if ((p1 - centre).length() <= 1e-12 || (p2 - centre).length() <= 1e-12)
            return;
        angular(centre, points->arcPoint(), {angleOf(p1 - centre), angleOf(p2 - centre)}, {p1, p2});
        return;
    }
    // Radius and diameter: the line across with an arrow at the circle, the
    // text above its middle.
    const auto across = [&](const OdGePoint3d& from, const OdGePoint3d& to, bool bothArrows, const QString& prefix) {
        const OdGeVector3d along = to - from;
        if (along.length() <= 1e-12 || !std::isfinite(along.length()))
            return;
        segment(from, to);
        arrowAt(to, -along);
        if (bothArrows)
            arrowAt(from, along);
        OdGeVector3d reading = along.normal();
        if (reading.dotProduct(planeX) < -1e-9
            || (std::abs(reading.dotProduct(planeX)) <= 1e-9 && reading.dotProduct(planeY) < 0.0))
            reading = -reading;
        text(shownText(prefix + length), from + along * 0.5 + normal.crossProduct(reading) * (gap + textHeight / 2.0),
             reading, TextLine::kCenter);
    };
    if (const auto* radial = dynamic_cast<const OdDbRadialDimension*>(&dimension)) {
        across(radial->center(), radial->chordPoint(), false, QStringLiteral("R"));
        return;
    }
    if (const auto* diametric = dynamic_cast<const OdDbDiametricDimension*>(&dimension)) {
        across(diametric->farChordPoint(), diametric->chordPoint(), true, QString(QChar(0x2300)));
        return;
    }
    if (const auto* ordinate = dynamic_cast<const OdDbOrdinateDimension*>(&dimension)) {
        // A leader from the feature to its end, the distance beyond it along
        // the leader.
        const OdGePoint3d from = ordinate->definingPoint();
        const OdGePoint3d to = ordinate->leaderEndPoint();
        const OdGeVector3d leader = to - from;
        const double reach = leader.length();
        if (!(reach > offset) || !std::isfinite(reach))
            return;
        const OdGeVector3d unit = leader / reach;
        segment(from + unit * offset, to);
        text(shownText(length), to + unit * gap, unit, TextLine::kLeft);
        return;
    }
}

void CHmDrawingCache::Builder::AddWidePolyline(const OdGeVector3d& normal, double elevation, bool closed,
                                               const std::vector<OdDbPolyline::Vertex>& list, const Context& context,
                                               uint32_t colour, uint16_t layer, OdGeExtents2d& bounds)
{
    // Each segment a filled band along it, its width running from the start
    // width to the end width; arcs sampled.
    const size_t n = list.size();
    const size_t segments = closed ? n : n - 1;
    const auto placed = [&](const OdGePoint2d& p) {
        const OdGePoint3d w = OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation), normal);
        const OdGePoint2d at = flat(context.identity ? w : context.transform * w);
        bounds.addPoint(at);
        return at;
    };
    // Straight segments meet at mitred joints: the sides of their bands run
    // on to the joint's pointed corner.
    const std::vector<OdDbPolyline::Joint> joints = OdDbPolyline::wideJoints(list, closed);
    std::vector<OdGePoint2d> centre;
    std::vector<OdGeVector2d> across;
    for (size_t i = 0; i < segments; ++i) {
        const OdDbPolyline::Vertex& from = list[i];
        const OdGePoint2d a = from.point;
        const OdGePoint2d b = list[(i + 1) % n].point;
        const OdGeVector2d chord = b - a;
        if (chord.length() <= 0.0)
            continue;
        centre.clear();
        across.clear();
        if (from.bulge == 0.0) {
            const OdGeVector2d unit = chord / chord.length();
            centre = {a, b};
            across = {OdGeVector2d(-unit.y, unit.x), OdGeVector2d(-unit.y, unit.x)};
        } else {
            // The arc through a and b whose sweep is four times the bulge's
            // arc tangent, counter-clockwise for a positive bulge.
            const double sweep = 4.0 * std::atan(from.bulge);
            const double radius = chord.length() / (2.0 * std::sin(std::abs(sweep) / 2.0));
            const OdGeVector2d unit = chord / chord.length();
            const OdGeVector2d left(-unit.y, unit.x);
            const double toCentre = radius * std::cos(std::abs(sweep) / 2.0) * (from.bulge > 0.0 ? 1.0 : -1.0);
            const OdGePoint2d mid(a.x + chord.x / 2.0, a.y + chord.y / 2.0);
            const OdGePoint2d c = mid + left * toCentre;
            const double start = std::atan2(a.y - c.y, a.x - c.x);
            const int steps = int(std::clamp(std::ceil(std::abs(sweep) / (2.0 * M_PI) * 96.0), 4.0, 96.0));
            for (int k = 0; k <= steps; ++k) {
                const double t = start + sweep * k / steps;
                const OdGeVector2d radial(std::cos(t), std::sin(t));
                centre.emplace_back(c.x + radial.x * radius, c.y + radial.y * radius);
                // Left of the direction of travel.
                across.push_back(sweep > 0.0 ? -radial : radial);
            }
        }
        const uint32_t first = BeginPolyline();
        const size_t count = centre.size();
        const OdDbPolyline::Joint& start = joints[i];
        const OdDbPolyline::Joint& end = joints[(i + 1) % n];
        // A side's point k: at a mitred joint its corner.
        const auto side = [&](size_t k, double sign) {
            const OdDbPolyline::Joint* joint = k == 0 ? &start : k + 1 == count ? &end : nullptr;
            if (joint && joint->mitred)
                return placed(sign > 0.0 ? joint->left : joint->right);
            const double w = from.startWidth + (from.endWidth - from.startWidth) * double(k) / double(count - 1);
            return placed(centre[k] + across[k] * (sign * w / 2.0));
        };
        for (size_t k = 0; k < count; ++k)
            m_points.push_back(side(k, 1.0));
        for (size_t k = count; k-- > 0;)
            m_points.push_back(side(k, -1.0));
        AddPrimitive(kFill, first, uint32_t(m_points.size()) - first, colour, layer, 0);
        // The middle line too, which shows where the band is under a pixel.
        const uint32_t middle = BeginPolyline();
        for (const OdGePoint2d& p : centre)
            m_points.push_back(placed(p));
        EndPolyline(middle, false, colour, layer, 0);
    }
}

void CHmDrawingCache::Builder::AddParagraphText(const OdDbMText& text, const Context& context, uint32_t colour,
                                                uint16_t layer, OdGeExtents2d& bounds)
{
    Paragraph paragraph;
    paragraph.height = text.textHeight();
    if (!(paragraph.height > 0.0) || !std::isfinite(paragraph.height))
        return;
    OdGeVector3d along = text.direction();
    if (along.length() <= 0.0)
        return;
    paragraph.along = along.normal();
    paragraph.normal = text.normal();
    paragraph.contents = QString(text.contents());
    paragraph.width = text.width();
    paragraph.attachment = int(text.attachment());
    paragraph.spacing = text.lineSpacingFactor();
    paragraph.location = text.location();
    paragraph.face = StyleFace(text.textStyle());
    paragraph.background = text.backgroundFill();
    if (paragraph.background == OdDbMText::kFillColor)
        paragraph.backgroundColour = text.backgroundFillColor().color();
    paragraph.framed = text.showBorders();
    paragraph.backgroundScale = text.backgroundScaleFactor();
    const auto takeColumns = [&paragraph](const OdDbMText& from) {
        OdDbMText::Columns given;
        paragraph.columned = from.columns(given);
        if (!paragraph.columned)
            return;
        CHmMTextLayout::Columns& columns = paragraph.columns;
        columns.count = given.count;
        columns.width = given.width;
        columns.gutter = given.gutter;
        // Columns of heights of their own, the last as deep as the text
        // goes; else all as high as the text is defined.
        if (given.type == 2 && !given.autoHeight && !given.heights.empty()) {
            columns.heights = given.heights;
            columns.heights.resize(size_t(columns.count), 0.0);
            columns.heights.back() = 0.0;
        } else if (given.definedHeight > 0.0) {
            columns.heights = {given.definedHeight};
        }
    };
    takeColumns(text);
    // A set of columns whose second column on are texts of their own
    // (before R2018): each is laid out at the set's column width, at its
    // column's place, whatever width it gives itself (writers give the
    // whole set's).
    if (!context.inBlock && text.isDBRO()) {
        OdDbStub* self = text.objectId().stub();
        const std::vector<OdDbObjectId> linked = paragraph.columned ? text.linkedColumns() : std::vector<OdDbObjectId>();
        if (!linked.empty()) {
            // The cache learns of the set's columns here: the calling
            // thread's to write.
            if (!m_writable)
                throw Deferred();
            m_writable->m_columnSets.insert(self);
            for (size_t k = 0; k < linked.size(); ++k) {
                if (linked[k].isNull() || linked[k].stub() == self)
                    continue;
                ColumnOf& of = m_writable->m_linkedColumns[linked[k].stub()];
                if (of.set != self || of.column != int(k) + 1) {
                    of.set = self;
                    of.column = int(k) + 1;
                    m_writable->m_columnsToRedraw.push_back(linked[k]);
                }
            }
            paragraph.ownColumn = 0;
        } else if (!m_cache.m_linkedColumns.empty()) {
            const auto found = m_cache.m_linkedColumns.find(self);
            if (found != m_cache.m_linkedColumns.end()) {
                const OdDbMTextPtr set = OdDbMText::cast(OdDbObjectId(found->second.set).openObject().get());
                const int column = found->second.column;
                if (!set.isNull() && !set->isErased()) {
                    const std::vector<OdDbObjectId> ofSet = set->linkedColumns();
                    const OdGeVector3d setAlong = set->direction();
                    const Paragraph alone = paragraph;
                    takeColumns(*set);
                    if (paragraph.columned && size_t(column) <= ofSet.size()
                        && ofSet[size_t(column) - 1].stub() == self && setAlong.length() > 0.0) {
                        paragraph.location = set->location();
                        paragraph.along = setAlong.normal();
                        paragraph.normal = set->normal();
                        paragraph.attachment = int(set->attachment());
                        paragraph.width = set->width();
                        paragraph.columns.first = column;
                        paragraph.ownColumn = column;
                    } else {
                        paragraph = alone;
                    }
                }
            }
        }
    }
    AddParagraph(paragraph, context, colour, layer, bounds);
}

void CHmDrawingCache::Builder::AddParagraph(const Paragraph& paragraph, const Context& context, uint32_t colour,
                                            uint16_t layer, OdGeExtents2d& bounds)
{
    const double height = paragraph.height;
    if (!(height > 0.0) || !std::isfinite(height))
        return;
    const OdGeVector3d along = paragraph.along;
    const OdGeVector3d up = paragraph.normal.crossProduct(along).normal();
    CHmMTextLayout::Box box;
    std::vector<CHmMTextLayout::Box> columnBoxes;
    const bool columned = paragraph.columned;
    const std::vector<CHmMTextLayout::Run> runs
        = CHmMTextLayout::Layout(paragraph.contents, height, paragraph.width, paragraph.attachment, paragraph.spacing,
                                 &box, columned ? &paragraph.columns : nullptr, &columnBoxes, paragraph.face);
    // A text of a set of texts stands for its own column alone.
    const bool own = columned && paragraph.ownColumn >= 0;
    if (own) {
        const size_t column = size_t(paragraph.ownColumn);
        columnBoxes = column < columnBoxes.size() ? std::vector<CHmMTextLayout::Box>{columnBoxes[column]}
                                                  : std::vector<CHmMTextLayout::Box>();
        if (!columnBoxes.empty())
            box = columnBoxes.front();
    }
    const OdGePoint3d location = paragraph.location;
    const auto at = [&](double x, double y) { return location + along * x + up * y; };
    // Every line is picked by the box of the whole paragraph, grown by the
    // reach of letters above the capitals and below the baseline.
    const double reach = 0.45 * height;
    OdGePoint3dArray corners;
    corners.append(at(box.left, box.bottom - reach));
    corners.append(at(box.right + reach, box.bottom - reach));
    corners.append(at(box.left, box.top + reach));
    corners.append(at(box.right + reach, box.top + reach));
    // The background mask and the frame: the box of each column (of the
    // text, across its whole width when it has one), grown by the border;
    // the mask under the text, the frame round it.
    const OdDbMText::BackgroundFill background = paragraph.background;
    const bool framed = paragraph.framed;
    if (background != OdDbMText::kNoBackground || framed) {
        std::vector<CHmMTextLayout::Box> areas = columned ? columnBoxes : std::vector<CHmMTextLayout::Box>{box};
        if (!columned) {
            const double column = paragraph.width;
            if (column > 0.0 && std::isfinite(column)) {
                const int across = (paragraph.attachment - 1) % 3; // 0 left, 1 centre, 2 right
                areas[0].left = std::min(areas[0].left, -column * across / 2.0);
                areas[0].right = std::max(areas[0].right, areas[0].left + column);
            }
        }
        const double border = (paragraph.backgroundScale - 1.0) * height;
        for (const CHmMTextLayout::Box& area : areas) {
            const OdGePoint3d corner[4] = {at(area.left - border, area.bottom - border),
                                           at(area.right + border, area.bottom - border),
                                           at(area.right + border, area.top + border),
                                           at(area.left - border, area.top + border)};
            const auto outline = [&]() {
                const uint32_t first = BeginPolyline();
                for (const OdGePoint3d& p : corner) {
                    const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
                    m_points.push_back(placed);
                    bounds.addPoint(placed);
                }
                return first;
            };
            if (background != OdDbMText::kNoBackground)
                AddMask(outline(), 4,
                        background == OdDbMText::kFillBackground ? kBackgroundColour : paragraph.backgroundColour,
                        layer);
            if (framed)
                EndPolyline(outline(), true, colour, layer, 0);
        }
    }
    for (const CHmMTextLayout::Run& run : runs) {
        uint32_t look = colour;
        if (run.trueColour != 0) {
            look = OdCmEntityColor(OdUInt8(run.trueColour >> 16), OdUInt8(run.trueColour >> 8), OdUInt8(run.trueColour))
                       .color();
        } else if (run.colour > 0 && run.colour < 256) {
            OdCmEntityColor indexed;
            indexed.setColorIndex(OdInt16(run.colour));
            look = indexed.color();
        }
        const OdGePoint3d origin = at(run.x, run.y);
        if (!run.text.isEmpty()) {
            const size_t before = m_texts.size();
            // Bold and italic are the face's own.
            AddText(run.text, origin, origin, along * run.height, up * run.height, TextLine::kLeft,
                    TextLine::kBaseline, &corners, context, look, layer, bounds, run.face);
            if (m_texts.size() > before)
                m_texts.back().bold = run.bold;
        }
        // Under- and overlines, and the bars and slashes of fractions.
        const auto rule = [&](double y, double rise = 0.0) {
            const uint32_t first = BeginPolyline();
            for (const OdGePoint3d& p : {at(run.x, run.y + y), at(run.x + run.width, run.y + y + rise)}) {
                const OdGePoint2d placed = flat(context.identity ? p : context.transform * p);
                m_points.push_back(placed);
                bounds.addPoint(placed);
            }
            EndPolyline(first, false, look, layer, 0);
        };
        if (run.underline && run.width > 0.0)
            rule(-0.2 * run.height);
        if (run.overline && run.width > 0.0)
            rule(1.2 * run.height);
        if (run.slash && run.width > 0.0)
            rule(0.0, run.height);
    }
}
