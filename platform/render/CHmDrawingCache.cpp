#include "render/CHmDrawingCache.h"

#include "render/CHmDrawingCacheBuilder.h"
#include "render/CHmDrawingCacheExpansion.h"
#include "render/CHmPatternFile.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmSpatialIndex.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"

#include "kernel/CHmIncrementalTimer.h"
#include "kernel/HmTimeline.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <future>
#include <new>
#include <stdexcept>
#include <cmath>
#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The float next to f towards the sign given, as std::nextafter gives it
// for a float that is not a NaN and not already the infinity of that sign,
// without its call: each of a fill's items takes two or more of these.
float floatStep(float f, bool up)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    if ((bits & 0x7FFFFFFFu) == 0)
        bits = up ? 1u : 0x80000001u; // from either zero, the smallest of that sign
    else if ((bits >> 31 == 0) == up)
        ++bits; // away from zero
    else
        --bits; // towards zero
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The float just below or above a double, so that a float box never cuts
// off what the double box holds.
float floatBelow(double value)
{
    float f = float(value);
    if (double(f) > value)
        f = floatStep(f, false);
    return f;
}

float floatAbove(double value)
{
    float f = float(value);
    if (double(f) < value)
        f = floatStep(f, true);
    return f;
}

} // namespace

CHmTextShape::Frame CHmDrawingCache::TextLine::Place(double advance) const
{
    CHmTextShape::Frame frame;
    frame.x = xAxis;
    frame.y = yAxis;
    double u = 0.0;
    switch (horizontal) {
    case kCenter:
    case kMiddle:
        u -= advance / 2.0;
        break;
    case kRight:
        u -= advance;
        break;
    case kAligned:
    case kFit: {
        // The characters span origin to end: stretched along it, and for an
        // aligned text grown or shrunk as a whole.
        const OdGeVector2d span = end - origin;
        const double along = xAxis.length();
        if (!(advance > 0.0) || !(along > 0.0) || span.length() <= 0.0)
            break;
        const double factor = span.length() / (advance * along);
        const OdGeVector2d unit = span / span.length();
        // The characters keep their side of the baseline (upside down or not).
        const double side = xAxis.crossProduct(yAxis) >= 0.0 ? 1.0 : -1.0;
        const OdGeVector2d up(-unit.y * side, unit.x * side);
        frame.x = unit * along * factor;
        // Height and lean of the characters: an aligned text grows with its
        // width, a fitted one keeps them.
        const double grow = horizontal == kAligned ? factor : 1.0;
        const double rise = std::abs(xAxis.crossProduct(yAxis)) / along * grow;
        const double lean = xAxis.dotProduct(yAxis) / along * grow;
        frame.y = up * rise + unit * lean;
        break;
    }
    default:
        break;
    }
    double v = 0.0;
    switch (horizontal == kMiddle ? kMiddleOfCapitals : vertical) {
    case kBottom:
        v = CHmTextShape::Descent(face);
        break;
    case kMiddleOfCapitals:
        v = -0.5;
        break;
    case kTop:
        v = -1.0;
        break;
    default:
        break;
    }
    // The lean of the characters slants them about their baseline: the
    // shift down or up keeps to the upright.
    const double length2 = frame.x.dotProduct(frame.x);
    const OdGeVector2d lean = length2 > 0.0 ? frame.x * (frame.x.dotProduct(frame.y) / length2) : OdGeVector2d();
    const OdGeVector2d upright = frame.y - lean;
    frame.origin = origin + frame.x * u + upright * v;
    return frame;
}

CHmDrawingCache::TextRecord::TextRecord(const TextRecord& other)
    : m_inline{}, bold(false), face(0), m_length(0), m_cornersGiven(false), m_endGiven(false), m_yAxisGiven(false)
{
    *this = other;
}

CHmDrawingCache::TextRecord::TextRecord(TextRecord&& other) noexcept
    : m_inline{}, bold(false), face(0), m_length(0), m_cornersGiven(false), m_endGiven(false), m_yAxisGiven(false)
{
    *this = std::move(other);
}

CHmDrawingCache::TextRecord::~TextRecord()
{
    Release();
}

void CHmDrawingCache::TextRecord::Release()
{
    if (m_length == kLong)
        m_long.~QString();
    m_length = 0;
}

void CHmDrawingCache::TextRecord::CopyPlacement(const TextRecord& other)
{
    origin = other.origin;
    xAxis = other.xAxis;
    m_advance = other.m_advance;
    horizontal = other.horizontal;
    vertical = other.vertical;
    bold = other.bold;
    face = other.face;
    m_cornersGiven = other.m_cornersGiven;
    m_endGiven = other.m_endGiven;
    m_yAxisGiven = other.m_yAxisGiven;
}

CHmDrawingCache::TextRecord& CHmDrawingCache::TextRecord::operator=(const TextRecord& other)
{
    if (this == &other)
        return *this;
    Release();
    if (other.m_length == kLong)
        new (&m_long) QString(other.m_long);
    else
        std::copy(other.m_inline, other.m_inline + kInline, m_inline);
    m_length = other.m_length;
    CopyPlacement(other);
    m_beside = other.m_beside ? std::make_unique<Beside>(*other.m_beside) : nullptr;
    return *this;
}

CHmDrawingCache::TextRecord& CHmDrawingCache::TextRecord::operator=(TextRecord&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    if (other.m_length == kLong)
        new (&m_long) QString(std::move(other.m_long));
    else
        std::copy(other.m_inline, other.m_inline + kInline, m_inline);
    m_length = other.m_length;
    CopyPlacement(other);
    m_beside = std::move(other.m_beside);
    return *this;
}

void CHmDrawingCache::TextRecord::SetText(const QString& text, bool copy)
{
    Release();
    if (text.size() > qsizetype(kInline)) {
        new (&m_long) QString(copy ? QString(text.constData(), text.size()) : text);
        m_length = kLong;
    } else {
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        std::copy(chars, chars + text.size(), m_inline);
        m_length = uint8_t(text.size());
    }
}

QString CHmDrawingCache::TextRecord::Chars() const
{
    if (m_length == kLong)
        return m_long;
    return QString(reinterpret_cast<const QChar*>(m_inline), qsizetype(m_length));
}

size_t CHmDrawingCache::TextRecord::HeapBytes() const
{
    return (m_length == kLong ? size_t(m_long.capacity()) * sizeof(QChar) : 0) + (m_beside ? sizeof(Beside) : 0);
}

CHmDrawingCache::TextRecord::Beside& CHmDrawingCache::TextRecord::MakeBeside()
{
    if (!m_beside)
        m_beside = std::make_unique<Beside>();
    return *m_beside;
}

void CHmDrawingCache::TextRecord::SetInk(double advance)
{
    m_advance = advance;
    m_cornersGiven = false;
}

void CHmDrawingCache::TextRecord::SetEnd(const OdGePoint2d& end)
{
    MakeBeside().end = end;
    m_endGiven = true;
}

void CHmDrawingCache::TextRecord::SetYAxis(const OdGeVector2d& yAxis)
{
    // Bit for bit, so that a zero's sign too comes back as it was.
    const OdGeVector2d turned = QuarterLeft(xAxis);
    if (std::memcmp(&turned.x, &yAxis.x, sizeof(double)) == 0 && std::memcmp(&turned.y, &yAxis.y, sizeof(double)) == 0) {
        m_yAxisGiven = false;
        return;
    }
    MakeBeside().yAxis = yAxis;
    m_yAxisGiven = true;
}

void CHmDrawingCache::TextRecord::SetCorners(const OdGePoint2d& first, const OdGePoint2d& second,
                                             const OdGePoint2d& fourth)
{
    Beside& beside = MakeBeside();
    beside.end = first;
    beside.second = second;
    beside.fourth = fourth;
    m_cornersGiven = true;
}

void CHmDrawingCache::TextRecord::Corners(OdGePoint2d& first, OdGePoint2d& second, OdGePoint2d& fourth) const
{
    if (!m_beside) {
        first = second = fourth = origin;
        return;
    }
    first = m_beside->end;
    second = m_beside->second;
    fourth = m_beside->fourth;
}

CHmDrawingCache::TextLine CHmDrawingCache::TextToDraw(const Primitive& primitive) const
{
    static_assert(sizeof(TextRecord) <= 80, "a text record takes under two thirds of two cache lines");
    const TextRecord& record = m_texts[primitive.first];
    TextLine line;
    line.text = record.Chars();
    line.origin = record.origin;
    line.end = record.horizontal == TextLine::kAligned || record.horizontal == TextLine::kFit ? record.End()
                                                                                                : record.origin;
    line.xAxis = record.xAxis;
    line.yAxis = record.YAxis();
    line.horizontal = record.horizontal;
    line.vertical = record.vertical;
    line.bold = record.bold;
    line.face = record.face;
    // As the builder measured it.
    const double along = line.xAxis.length();
    line.height = std::abs(line.xAxis.crossProduct(line.yAxis)) / (along > 0.0 ? along : 1.0);
    return line;
}

CHmDrawingCache::TextLine CHmDrawingCache::Text(const Primitive& primitive) const
{
    const TextRecord& record = m_texts[primitive.first];
    TextLine line = TextToDraw(primitive);
    if (record.CornersGiven()) {
        OdGePoint2d first;
        OdGePoint2d second;
        OdGePoint2d fourth;
        record.Corners(first, second, fourth);
        line.quad[0] = first;
        line.quad[1] = second;
        line.quad[2] = second + (fourth - first);
        line.quad[3] = fourth;
    } else {
        // The ink's reach below and above the baseline, as the builder
        // measured it with the advance.
        const double advance = record.Advance();
        double low = 0.0;
        double high = 1.0;
        CHmTextShape::InkHeight(line.text, low, high, line.face);
        high = std::max(high, 1.0);
        const CHmTextShape::Frame frame = line.Place(advance);
        line.quad[0] = frame.At(0.0, low);
        line.quad[1] = frame.At(advance, low);
        line.quad[2] = frame.At(advance, high);
        line.quad[3] = frame.At(0.0, high);
    }
    return line;
}

double CHmDrawingCache::TextHeight(const Primitive& primitive) const
{
    // As Text() measures it.
    const TextRecord& record = m_texts[primitive.first];
    const double along = record.xAxis.length();
    return std::abs(record.xAxis.crossProduct(record.YAxis())) / (along > 0.0 ? along : 1.0);
}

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

    void objectAppended(const OdDbDatabase*, const OdDbObject* object) override
    {
        // A command appends an entity before it is done with it (the
        // drawing's defaults, a block, a position may follow, and changes to
        // a new object are not announced): it is read when next shown or
        // asked for.
        if (object && m_cache->m_built && dynamic_cast<const OdDbEntity*>(object)
            && object->ownerId() == m_cache->m_blockId) {
            m_cache->m_appended.push_back(object->objectId());
            m_cache->Changed();
            m_cache->TellChangeListeners();
            return;
        }
        Touch(object);
    }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override { Touch(object); }
    void objectErased(const OdDbDatabase*, const OdDbObject* object, bool) override { Touch(object); }
    void goodbye(const OdDbDatabase*) override { m_cache->Detach(); }
    // The point style and line weight display are read as the view paints:
    // a change of them redraws at once. Fills (FILLMODE) wait for a rebuild,
    // as the drawings' users know them to.
    void headerSysVarChanged(const OdDbDatabase* db, const OdString& name) override
    {
        const QString variable = QString(name).toUpper();
        if (variable == QLatin1String("PDSIZE") && db)
            m_cache->m_pointSize = db->getPDSIZE();
        if (variable == QLatin1String("PDMODE") || variable == QLatin1String("PDSIZE")
            || variable == QLatin1String("LWDISPLAY") || variable == QLatin1String("LWDISPSCALE")) {
            m_cache->Changed();
            if (m_cache->m_built)
                m_cache->TellChangeListeners();
        }
    }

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
        // Before the first fill nothing was shown that could be stale.
        if (m_cache->m_built)
            m_cache->TellChangeListeners();
    }

    CHmDrawingCache* m_cache;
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

// The items as the spatial index reads them.
template <class Items>
class ItemSource final : public CHmSpatialIndex::Source
{
public:
    explicit ItemSource(const Items& items) : m_items(items) {}
    size_t Count() const override { return m_items.size(); }
    const CHmBox* BoundsOf(uint32_t item) const override
    {
        const auto& it = m_items[item];
        return it.alive ? &it.bounds : nullptr;
    }
    void ForEach(const std::function<void(uint32_t, const CHmBox&)>& each) const override
    {
        for (size_t slot = 0; slot < m_items.size(); ++slot) {
            const auto& it = m_items.InSlot(slot);
            if (it.alive)
                each(it.number, it.bounds);
        }
    }

private:
    const Items& m_items;
};

// The items of a placed cache that lie after every cell (those larger than
// a cell), as the spatial index reads them: numbered by where they lie in
// that run of slots, not by their own numbers.
template <class Items>
class OthersSource final : public CHmSpatialIndex::Source
{
public:
    OthersSource(const Items& items, uint32_t first, uint32_t end) : m_items(items), m_first(first), m_end(end) {}
    size_t Count() const override { return m_end - m_first; }
    const CHmBox* BoundsOf(uint32_t at) const override
    {
        const auto& it = m_items.InSlot(m_first + at);
        return it.alive ? &it.bounds : nullptr;
    }
    void ForEach(const std::function<void(uint32_t, const CHmBox&)>& each) const override
    {
        for (uint32_t at = 0; at < m_end - m_first; ++at) {
            const auto& it = m_items.InSlot(m_first + at);
            if (it.alive)
                each(at, it.bounds);
        }
    }

private:
    const Items& m_items;
    uint32_t m_first;
    uint32_t m_end;
};

} // namespace

CHmDrawingCache::~CHmDrawingCache()
{
    StopIndexBuild();
    Detach();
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
    m_pointSize = m_db->getPDSIZE();
}

void CHmDrawingCache::SetViewPlane(const OdGeMatrix3d& worldToPlane)
{
    const bool world = worldToPlane.isEqualTo(OdGeMatrix3d(), OdGeTol(0.0));
    if (world == m_worldPlane && (world || worldToPlane.isEqualTo(m_toPlane, OdGeTol(0.0))))
        return;
    m_worldPlane = world;
    m_toPlane = world ? OdGeMatrix3d() : worldToPlane;
    if (m_built) {
        Rebuild();
        ++m_generation;
    }
}

void CHmDrawingCache::Rebuild()
{
    const ExpansionScope expansion(*this);
    StopIndexBuild();
    ReadSpecialIds();
    m_items.clear();
    m_primitives.clear();
    m_styles.Clear();
    m_points.clear();
    m_texts.clear();
    m_curves.clear();
    m_itemOf.Clear();
    ForgetPlaces();
    m_deadPrimitives = 0;
    m_masks = 0;
    m_fields = 0;
    m_gradients = 0;
    m_userPatterns.clear();
    m_compoundsStale = false;
    m_appended.clear();
    m_changed.clear();
    m_changedEntities.clear();
    m_rayEntities.clear();
    m_linkedColumns.clear();
    m_columnSets.clear();
    m_columnsToRedraw.clear();
    m_built = true;
#ifdef __GLIBC__
    constexpr size_t kTrimFrom = 65536;
#endif
    if (m_db) {
        OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(m_blockId.openObject().get());
        if (!block.isNull()) {
            const std::vector<OdDbStub*>& entities = block->entityStubs();
#ifdef __GLIBC__
            // What the read of a large drawing freed is given back before
            // the fill, whose pools are mapped apart from the heap and would
            // raise the peak over it: a few milliseconds for several
            // megabytes.
            if (entities.size() >= kTrimFrom)
                malloc_trim(0);
#endif
            Fill(entities);
            RedrawLinkedColumns();
        }
    }
    // A large fill leaves much of the heap freed but resident, in pieces
    // between blocks still held. It is given back
    // while the items are placed, before the compaction, whose peak it
    // would otherwise raise.
    std::future<void> trimmed;
#ifdef __GLIBC__
    if (m_items.size() >= kTrimFrom) {
        try {
            trimmed = std::async(std::launch::async, [] { malloc_trim(0); });
        } catch (const std::system_error&) {
            malloc_trim(0);
        }
    }
#endif
    Place();
    if (trimmed.valid())
        trimmed.get();
    // The compaction reads the items by their slots only: the table of each
    // one's slot is made again after it, rather than held through its peak.
    m_items.SetSlotTableAside();
    try {
        Compact();
    } catch (...) {
        m_items.MakeSlotTableAgain();
        throw;
    }
    m_items.MakeSlotTableAgain();
    // The last huge page of each table made to its size was taken whole, and
    // a pool set aside for more than it came to hold keeps its room: what
    // lies beyond the elements goes back (a fill on threads gave back most
    // of it as it went).
    ReleaseSpare();
    LoadIndex();
#ifdef __GLIBC__
    // Again for what placing and the compaction left: a few megabytes, in a
    // few milliseconds, before the first picture takes its memory.
    if (m_items.size() >= kTrimFrom)
        malloc_trim(0);
#endif
    Changed();
}

void CHmDrawingCache::LoadIndex()
{
    // A build on its thread would read the items as they were.
    StopIndexBuild();
    m_staleItems.clear();
    m_stale.clear();
    m_indexPending.store(true, std::memory_order_release);
}

void CHmDrawingCache::LoadIndexNow() const
{
    if (!m_indexPending.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(m_indexLoading);
    if (!m_indexPending.load(std::memory_order_relaxed))
        return;
    BuildIndex(nullptr);
    m_indexPending.store(false, std::memory_order_release);
}

bool CHmDrawingCache::BuildIndex(const std::atomic<bool>* stop) const
{
    // A placed cache finds the items of its cells by the place order: the
    // index holds only those lying after every cell.
    if (m_rows > 0) {
        const size_t others = m_rows * m_rows;
        return m_index->Load(OthersSource<ItemTable>(m_items, m_cellStart[others], m_cellStart[others + 1]), stop);
    }
    return m_index->Load(ItemSource<ItemTable>(m_items), stop);
}

void CHmDrawingCache::BuildIndexInBackground()
{
    // A small cache's index is built by its first query in a few
    // milliseconds: no thread is worth it.
    constexpr size_t kBackgroundFrom = 65536;
    if (!m_indexPending.load(std::memory_order_acquire) || m_items.size() < kBackgroundFrom)
        return;
    if (m_indexBuilder.joinable()) {
        if (!m_indexBuilderDone.load(std::memory_order_acquire))
            return; // at work
        m_indexBuilder.join();
    }
    m_indexBuilderDone.store(false, std::memory_order_relaxed);
    try {
        m_indexBuilder = std::thread([this] {
            // Behind the frames and whatever else the program does: the
            // build is for later.
#ifdef __linux__
            setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
            {
                const std::lock_guard<std::mutex> lock(m_indexLoading);
                // Built by a query meanwhile, or stopped before it began.
                if (m_indexPending.load(std::memory_order_relaxed)
                    && !m_stopIndexBuild.load(std::memory_order_relaxed)
                    && BuildIndex(&m_stopIndexBuild))
                    m_indexPending.store(false, std::memory_order_release);
                // Else stopped part way: still to be built, by the next
                // query, over the items as they will be.
            }
            m_indexBuilderDone.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first query builds it.
    }
}

void CHmDrawingCache::WaitForIndexBuild()
{
    if (!m_indexBuilder.joinable())
        return;
    m_indexBuilder.join();
    m_indexBuilderDone.store(false, std::memory_order_relaxed);
}

void CHmDrawingCache::StopIndexBuild()
{
    if (!m_indexBuilder.joinable())
        return;
    m_stopIndexBuild.store(true, std::memory_order_relaxed);
    m_indexBuilder.join();
    m_stopIndexBuild.store(false, std::memory_order_relaxed);
    m_indexBuilderDone.store(false, std::memory_order_relaxed);
}

void CHmDrawingCache::StaleInIndex(uint32_t index)
{
    // An index still to be built reads the item as it will be; that of a
    // placed cache learns nothing of it (the item is displaced, and a query
    // reads it from the displaced items).
    if (m_indexPending.load(std::memory_order_relaxed) || m_rows > 0)
        return;
    if (m_stale.size() <= index)
        m_stale.resize(std::max<size_t>(size_t(index) + 1, m_items.size()), false);
    if (m_stale[index])
        return; // known already
    m_stale[index] = true;
    m_staleItems.push_back(index);
}

void CHmDrawingCache::UpdateIndex()
{
    if (m_staleItems.empty())
        return;
    // Past a sixteenth of the items, the grid is built anew at once rather
    // than a query testing them all one by one.
    constexpr size_t kLoadFrom = 4096;
    if (m_staleItems.size() >= kLoadFrom && m_staleItems.size() * 16 >= m_items.size()) {
        LoadIndex();
        return;
    }
    LoadIndexNow();
    const ItemSource<ItemTable> source(m_items);
    for (uint32_t index : m_staleItems)
        m_index->Loosen(index, source);
    m_staleItems.clear();
    m_stale.clear();
}

void CHmDrawingCache::AddItem(const Item& item)
{
    const uint32_t index = uint32_t(m_items.size());
    m_itemOf.Set(item.id.stub(), index, m_items);
    m_items.push_back(item);
}

void CHmDrawingCache::ReadTables()
{
    if (!m_db)
        return;
    // Table order, whatever order the entities name them in.
    for (const OdDbObjectId& tableId : {m_db->getLinetypeTableId(), m_db->getLayerTableId()}) {
        OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(tableId.openObject().get());
        if (table.isNull())
            continue;
        const bool layers = tableId == m_db->getLayerTableId();
        for (OdDbStub* record : table->recordStubs()) {
            if (!record->hasObject() || record->isErased())
                continue;
            if (layers)
                LayerIndex(OdDbObjectId(record));
            else
                LinetypeIndex(OdDbObjectId(record));
        }
    }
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
    // Paper leaves out the layers that do not plot, as if they were off.
    layer.off = record->isOff() || (m_paper && !record->isPlottable());
    layer.frozen = record->isFrozen();
    layer.colour = record->color().entityColor();
    layer.linetype = LinetypeIndex(record->linetypeObjectId());
    const int weight = int(record->lineWeight());
    // A layer's transparency rides in its extended data.
    layer.opacity = 255;
    for (OdResBufPtr rb = record->xData(OdString("AcCmTransparency")); !rb.isNull(); rb = rb->next()) {
        if (rb->restype() != 1071)
            continue;
        const OdUInt32 value = OdUInt32(rb->getInt32());
        if ((value >> 24) == OdCmTransparency::kByAlpha)
            layer.opacity = std::max<uint8_t>(1, uint8_t(value & 0xFF));
    }
    layer.weight = weight > 0 && weight < kWeightByLayer ? uint8_t(weight) : weight == OdDb::kLnWtByLwDefault ? 25 : 0;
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
    if (linetype.dashes.size() < 2 || m_linetypes.size() >= 0xFFFF) {
        m_linetypeOf[linetypeId.stub()] = 0; // drawn continuous
        return 0;
    }
    const uint16_t index = uint16_t(m_linetypes.size());
    m_linetypes.push_back(linetype);
    m_linetypeOf[linetypeId.stub()] = index;
    return index;
}

uint16_t CHmDrawingCache::ScaledLinetype(uint16_t linetype, double scale)
{
    if (linetype == 0 || linetype >= m_linetypes.size() || !(scale > 0.0) || scale == 1.0 || !std::isfinite(scale))
        return linetype;
    const auto key = std::make_pair(linetype, scale);
    const auto found = m_scaledLinetypeOf.find(key);
    if (found != m_scaledLinetypeOf.end())
        return found->second;
    if (m_linetypes.size() >= 0xFFFF)
        return linetype;
    Linetype scaled = m_linetypes[linetype];
    for (double& dash : scaled.dashes)
        dash *= scale;
    const uint16_t index = uint16_t(m_linetypes.size());
    m_linetypes.push_back(std::move(scaled));
    m_scaledLinetypeOf[key] = index;
    return index;
}

void CHmDrawingCache::ObjectChanged(const OdDbObject& object)
{
    if (!m_built) {
        // The first fill reads the block as it is then.
        Changed();
        return;
    }
    // Entities first: a command may change a million of them, and every
    // cast that fails walks the classes. The class's own chain is asked: a
    // dynamic_cast across the libraries compares the classes' names.
    const bool entity = object.isKindOf(OdDbEntity::desc());
    if (!entity && dynamic_cast<const OdDbLayerTableRecord*>(&object)) {
        auto found = m_layerOf.find(object.objectId().stub());
        if (found != m_layerOf.end()) {
            ReadLayer(m_layers[found->second]);
            Changed();
        }
        return;
    }
    if (!entity && dynamic_cast<const OdDbLinetypeTableRecord*>(&object)) {
        // Dash lists are read once; a changed line type redraws from scratch.
        m_compoundsStale = true;
        m_linetypeOf.erase(object.objectId().stub());
        Changed();
        return;
    }
    if (!entity && !dynamic_cast<const OdDbBlockTableRecord*>(&object))
        return;
    const OdDbObjectId owner = object.ownerId();
    if (owner == m_blockId) {
        // A command changing every entity would have the list copied to
        // twice its size again and again: past a few thousand it takes room
        // for as many as the block shows.
        // An entity erased is heard of twice in a row (erased, then changed
        // as it closes): once is kept, as the taking of them would keep.
        const OdDbObjectId id = object.objectId();
        // A set of columns drawn again (or gone) draws its columns again.
        if (!m_columnSets.empty() && m_columnSets.count(id.stub()) != 0)
            for (const auto& [column, of] : m_linkedColumns)
                if (of.set == id.stub())
                    m_columnsToRedraw.push_back(OdDbObjectId(column));
        if (!m_changedEntities.empty() && m_changedEntities.back() == id) {
            Changed();
            return;
        }
        if (m_changedEntities.size() == m_changedEntities.capacity() && m_changedEntities.size() >= 4096)
            m_changedEntities.reserve(std::max(m_changedEntities.size() * 2, m_items.size() + m_appended.size()));
        m_changedEntities.push_back(id);
        Changed();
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

void CHmDrawingCache::AddChangeListener(const void* owner, ChangeListener listener)
{
    RemoveChangeListener(owner);
    if (owner && listener)
        m_changeListeners.emplace_back(owner, std::move(listener));
}

void CHmDrawingCache::RemoveChangeListener(const void* owner)
{
    m_changeListeners.erase(std::remove_if(m_changeListeners.begin(), m_changeListeners.end(),
                                           [owner](const auto& entry) { return entry.first == owner; }),
                            m_changeListeners.end());
}

void CHmDrawingCache::TellChangeListeners() const
{
    // A snapshot: a listener may take itself out while told. One listener,
    // a view, is the rule, and a command on a million entities tells it a
    // million times: the copy of one needs no memory of its own.
    if (m_changeListeners.size() == 1) {
        const ChangeListener listener = m_changeListeners.front().second;
        listener();
        return;
    }
    const auto listeners = m_changeListeners;
    for (const auto& entry : listeners)
        entry.second();
}

void CHmDrawingCache::UpdateEntity(const OdDbObjectId& id)
{
    const ExpansionScope expansion(*this);
    // The records are looked up by name: once, not for each of a million
    // changed entities.
    if (m_layerZeroId.isNull())
        ReadSpecialIds();
    else if (m_db)
        m_pointSize = m_db->getPDSIZE();
    StopIndexBuild();
    const int64_t found = m_itemOf.Find(id.stub(), m_items);
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead, true).get());
    const bool present = !entity.isNull() && !entity->isErased() && entity->ownerId() == m_blockId;
    if (found < 0) {
        if (!present)
            return;
        Item item;
        item.id = id;
        Builder(*this).BuildItem(item, *entity);
        const uint32_t index = uint32_t(m_items.size());
        m_itemOf.Set(id.stub(), index, m_items);
        m_items.push_back(item);
        StaleInIndex(index);
        Changed();
        return;
    }
    const uint32_t index = uint32_t(found);
    Kill(index);
    if (present)
        Builder(*this).BuildItem(m_items[index], *entity);
    Changed();
    if (m_deadPrimitives > 4096 && m_deadPrimitives > m_primitives.size() / 2)
        Compact();
}

void CHmDrawingCache::Kill(uint32_t index)
{
    Item& item = m_items[index];
    StaleInIndex(index);
    item.alive = false;
    m_deadPrimitives += item.primitiveCount;
    Displace(index);
    item.primitiveCount = 0;
}

void CHmDrawingCache::Refresh() const
{
    RefreshItems();
    const_cast<CHmDrawingCache*>(this)->UpdateIndex();
}

void CHmDrawingCache::RefreshItems() const
{
    const ExpansionScope expansion(*this);
    CHmDrawingCache* self = const_cast<CHmDrawingCache*>(this);
    if (!m_built) {
        // Nothing was shown from the cache before: the first fill is no
        // change a view must redraw for.
        const uint64_t generation = m_generation;
        CHmIncrementalTimerHelper timer("Display cache fill", true, true, true);
        HmTimelineMark("cache fill begun");
        self->Rebuild();
        HmTimelineMark("cache filled");
        self->m_generation = generation;
        return;
    }
    // The items change: a build of the index on its thread reads them.
    if (!m_changedEntities.empty() || !m_changed.empty() || !m_appended.empty() || m_compoundsStale
        || !m_columnsToRedraw.empty())
        self->StopIndexBuild();
    if (!m_changedEntities.empty())
        self->TakeChangedEntities();
    if (!m_changed.empty()) {
        std::vector<uint32_t> changed;
        changed.swap(self->m_changed);
        self->UpdateItems(std::move(changed));
    }
    if (!m_appended.empty()) {
        std::vector<OdDbObjectId> appended;
        appended.swap(self->m_appended);
        for (const OdDbObjectId& id : appended)
            self->UpdateEntity(id);
    }
    if (!m_columnsToRedraw.empty())
        self->RedrawLinkedColumns();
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
        self->m_scaledLinetypeOf.clear();
        // The layers' line types are numbered anew with them.
        for (size_t i = 1; i < m_layers.size(); ++i)
            self->ReadLayer(self->m_layers[i]);
        self->Rebuild();
        return;
    }
    for (uint32_t index = 0; index < m_items.size(); ++index)
        if (m_items[index].compound)
            self->UpdateEntity(m_items[index].id);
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
    LoadIndexNow();
    if (m_rows == 0) {
        m_index->Query(box, ItemSource<ItemTable>(m_items), items);
        return;
    }
    // The items of the cells near the box, where they lie; those after
    // every cell from the index; those displaced and added since one by
    // one: each item once.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    PlacedCellRuns(box, runs, true);
    for (const auto& run : runs)
        for (uint32_t slot = run.first; slot < run.second; ++slot) {
            const Item& item = m_items.InSlot(slot);
            if (MeetsInPlace(item, box))
                items.push_back(item.number);
        }
    const size_t others = m_rows * m_rows;
    const uint32_t firstOther = m_cellStart[others];
    const size_t from = items.size();
    m_index->Query(box, OthersSource<ItemTable>(m_items, firstOther, m_cellStart[others + 1]), items);
    size_t kept = from;
    for (size_t k = from; k < items.size(); ++k) {
        const Item& item = m_items.InSlot(firstOther + items[k]);
        if (m_displacedItems.empty() || !m_displaced[item.number])
            items[kept++] = item.number;
    }
    items.resize(kept);
    for (uint32_t number : m_displacedItems) {
        const Item& item = m_items[number];
        if (item.alive && item.bounds.Intersects(box))
            items.push_back(number);
    }
    for (size_t slot = m_placedItems; slot < m_items.size(); ++slot) {
        const Item& item = m_items.InSlot(slot);
        if (item.alive && item.bounds.Intersects(box))
            items.push_back(item.number);
    }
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

void CHmDrawingCache::RayItems(std::vector<uint32_t>& items) const
{
    Refresh();
    const size_t from = items.size();
    for (OdDbStub* entity : m_rayEntities) {
        const int64_t index = m_itemOf.Find(entity, m_items);
        if (index >= 0 && m_items[uint32_t(index)].primitiveCount > 0)
            items.push_back(uint32_t(index));
    }
    std::sort(items.begin() + std::ptrdiff_t(from), items.end());
}

void CHmDrawingCache::QueryWithRays(const CHmBox& box, std::vector<uint32_t>& items) const
{
    Query(box, items);
    if (!HasRays())
        return;
    RayItemsMeeting(box, items);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

void CHmDrawingCache::RayItemsMeeting(const CHmBox& box, std::vector<uint32_t>& items) const
{
    if (!box.IsValid())
        return;
    std::vector<uint32_t> all;
    RayItems(all);
    const OdGePoint2d low(box.minX, box.minY);
    const OdGePoint2d high(box.maxX, box.maxY);
    for (uint32_t index : all) {
        const Item& item = m_items[index];
        bool meets = item.alive && item.bounds.Intersects(box);
        for (uint32_t k = 0; k < item.primitiveCount && !meets; ++k) {
            const PackedPrimitive& packed = m_primitives[item.firstPrimitive + k];
            double t0 = 0.0;
            double t1 = 0.0;
            meets = packed.kind == kRay
                && CHmPrimitiveTests::ClipRay(m_points[packed.first], m_points[packed.first + 1], low, high, t0, t1);
        }
        if (meets)
            items.push_back(index);
    }
}

void CHmDrawingCache::RedrawLinkedColumns()
{
    // Each column once: a set drawn again names its columns again.
    std::vector<OdDbObjectId> columns;
    columns.swap(m_columnsToRedraw);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (const OdDbObjectId& id : columns) {
        if (m_itemOf.Find(id.stub(), m_items) < 0)
            continue;
        try {
            UpdateEntity(id);
        } catch (const OdError&) {
            // A half-made object: the next change catches up.
        }
    }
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

const std::vector<OdDbHatch::PatternLine>* CHmDrawingCache::KnownUserPattern(const QString& name) const
{
    const auto found = m_userPatterns.find(name.trimmed().toUpper());
    return found == m_userPatterns.end() ? nullptr : &found->second;
}

const std::vector<OdDbHatch::PatternLine>& CHmDrawingCache::UserPattern(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    const auto found = m_userPatterns.find(key);
    if (found != m_userPatterns.end())
        return found->second;
    std::vector<OdDbHatch::PatternLine>& families = m_userPatterns[key];
    OdDbHostAppServices* services = oddbCurrentHostAppServices();
    if (!services || key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        return families;
    // A file of the pattern's own name, then the user's collection of
    // patterns for the drawing's units.
    const bool metric = m_db && m_db->getMEASUREMENT() == OdDb::kMetric;
    for (const QString& file : {key, metric ? QStringLiteral("CADISO.PAT") : QStringLiteral("CAD.PAT")}) {
        const QString path
            = QString(services->findFileQuietly(OdString(file), m_db, OdDbBaseHostAppServices::kPatternFile));
        if (path.isEmpty())
            continue;
        QFile text(path);
        // Pattern files are small; one far larger is not one.
        if (text.size() > (8 << 20) || !text.open(QIODevice::ReadOnly))
            continue;
        families = CHmPatternFile::Read(QString::fromUtf8(text.readAll()), key);
        if (!families.empty())
            break;
    }
    return families;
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

size_t CHmDrawingCache::StyleTable::Hash::operator()(const Style& style) const
{
    uint64_t key = (uint64_t(style.colour) << 32) | (uint64_t(style.layer) << 16) | style.linetype;
    key ^= (uint64_t(style.weight) << 8 | style.opacity) * 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
    return size_t(key * 0xBF58476D1CE4E5B9ull);
}

uint32_t CHmDrawingCache::StyleTable::Index(const Style& style)
{
    const auto known = m_indexOf.find(style);
    if (known != m_indexOf.end())
        return known->second;
    // As many styles as primitives at most: a block with more than this
    // many would hold more primitives than the pools can count.
    if (m_styles.size() >= kMost)
        throw std::length_error("too many primitive styles");
    const uint32_t index = uint32_t(m_styles.size());
    m_styles.push_back(style);
    m_indexOf.emplace(style, index);
    m_seeThrough = m_seeThrough || (style.opacity != 0 && style.opacity != 255);
    m_byLayerOpacity = m_byLayerOpacity || style.opacity == 0;
    return index;
}

void CHmDrawingCache::StyleTable::Clear()
{
    m_styles = std::vector<Style>();
    m_indexOf = std::unordered_map<Style, uint32_t, Hash>();
    m_seeThrough = false;
    m_byLayerOpacity = false;
}

bool CHmDrawingCache::MaySeeThrough() const
{
    if (m_styles.AnySeeThrough())
        return true;
    if (!m_styles.AnyByLayerOpacity())
        return false;
    for (const Layer& layer : m_layers)
        if (layer.opacity != 255)
            return true;
    return false;
}

size_t CHmDrawingCache::StyleTable::MemoryBytes() const
{
    // The look-up table's nodes: a style, its number and a link each.
    return m_styles.capacity() * sizeof(Style) + m_indexOf.size() * (sizeof(Style) + 2 * sizeof(void*))
        + m_indexOf.bucket_count() * sizeof(void*);
}

size_t CHmDrawingCache::MemoryBytes() const
{
    size_t bytes = 0;
    for (const MemoryPart& part : MemoryParts())
        bytes += part.bytes;
    return bytes;
}

std::vector<CHmDrawingCache::MemoryPart> CHmDrawingCache::MemoryParts() const
{
    Refresh();
    size_t index = 0;
    {
        // Not while a thread builds it.
        const std::lock_guard<std::mutex> lock(m_indexLoading);
        index = m_index->MemoryBytes();
    }
    size_t texts = m_texts.size() * sizeof(TextRecord);
    for (const TextRecord& text : m_texts)
        texts += text.HeapBytes();
    const size_t placeOrder = m_cellStart.capacity() * sizeof(uint32_t) + m_displaced.capacity() / 8
        + m_displacedItems.capacity() * sizeof(uint32_t);
    return {{"items", m_items.MemoryBytes()},
            {"primitives", m_primitives.size() * sizeof(PackedPrimitive) + m_styles.MemoryBytes()},
            {"points", m_points.size() * sizeof(OdGePoint2d)},
            {"texts", texts},
            {"curves", m_curves.size() * sizeof(double)},
            {"item index", m_itemOf.MemoryBytes()},
            {"spatial index", index},
            {"place order", placeOrder}};
}
