// The first fill of a block's display cache. A large block is split into
// runs of entities, one per thread; each thread draws the entities that read
// only themselves into pools of its own; the runs' pools are put into the
// cache's side by side, and the calling thread then puts the items in order,
// drawing the entities left to it where they stand. The items are those a
// single thread makes, item for item; only where their primitives stand in
// the pools differs.

#include "render/CHmDrawingCacheBuilder.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLentGroups.h"
#include "drawing/OdDbRecordReader.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdUsableCores.h"
#include "drawing/OdDbMText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <system_error>
#include <type_traits>

namespace {

// Points set aside per entity: a line takes two, a closed polyline one per
// vertex; circles and arcs take none.
constexpr size_t kPointsReserved = 4;
// More threads than this gain nothing on the joins.
constexpr unsigned kMostThreads = 16;
// Looking up the items of changed entities is a memory miss or two each:
// threads pay off from this many on.
constexpr size_t kLookUpsPerThread = 65536;

std::atomic<unsigned> g_fillThreads{0};
std::atomic<size_t> g_fillMinimumPerThread{CHmDrawingCache::kFillMinimumPerThread};
std::atomic<bool> g_placing{true};

OdDbEntityPtr openEntity(OdDbStub* stub)
{
    if (!stub || !stub->hasObject() || stub->isErased())
        return OdDbEntityPtr();
    return OdDbEntity::cast(OdDbObjectId(stub).openObject());
}

// The object as an entity, or null.
const OdDbEntity* AsEntity(const OdDbObject* object)
{
    return object && object->isKindOf(OdDbEntity::desc()) ? static_cast<const OdDbEntity*>(object) : nullptr;
}

// Runs job(0) ... job(count - 1), job(0) on the calling thread, the others
// on threads of their own (or here, when there are none to be had).
template <class Job>
void OnThreads(unsigned count, const Job& job)
{
    std::vector<std::future<void>> running;
    running.reserve(count);
    for (unsigned t = 1; t < count; ++t) {
        try {
            running.push_back(std::async(std::launch::async, [&job, t] { job(t); }));
        } catch (const std::system_error&) {
            job(t);
        }
    }
    job(0);
    for (std::future<void>& run : running)
        run.get();
}

// Runs job on a thread of its own (here, when there is none to be had); the
// future waits for it.
template <class Job>
std::future<void> Aside(Job job)
{
    try {
        return std::async(std::launch::async, std::move(job));
    } catch (const std::system_error&) {
        job();
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
}

// Threads for placing count items: as many as for a fill of as many
// entities.
unsigned PlaceThreads(size_t count)
{
    const unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    return unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / g_fillMinimumPerThread)}));
}

// Item numbers to stubs for the item table, while the items are not in
// place yet.
struct StubsOfItems
{
    struct Key
    {
        OdDbObjectId id;
    };
    const CHmLargeVector<OdDbStub*>& stubs;

    Key operator[](size_t number) const { return Key{OdDbObjectId(stubs[number])}; }
};

} // namespace

struct CHmDrawingCache::FillPart
{
    enum Fate : uint8_t { kAbsent, kBuilt, kDeferred };

    size_t begin = 0;
    size_t end = 0;
    // The entities that have an item, drawn or left to the calling thread.
    size_t present = 0;
    // Those of them drawn here that show.
    size_t alive = 0;
    // Texts among the entities, counted by class to set room aside.
    size_t texts = 0;
    // Per entity of the run.
    std::vector<Fate> fates;
    // Built ones whose hatch pattern a file of the user's may give, drawn
    // with our own pattern meanwhile (numbers in the run).
    std::vector<size_t> patternPending;
    // The items of the built ones, in order, numbered into the pools.
    CHmLargeVector<Item> items;
    Builder::Pools pools;
};

void CHmDrawingCache::SetFillThreads(unsigned threads, size_t minimumPerThread)
{
    g_fillThreads = threads;
    g_fillMinimumPerThread = std::max<size_t>(1, minimumPerThread);
}

void CHmDrawingCache::SetPlacing(bool placing)
{
    g_placing = placing;
}

void CHmDrawingCache::PrepareThreads(NameTable& layers, NameTable& linetypes)
{
    ReadTables();
    // The face texts are measured in, read here before any thread needs it.
    CHmTextShape::Prepare();
    layers.Read(m_db->getLayerTableId());
    linetypes.Read(m_db->getLinetypeTableId());
}

void CHmDrawingCache::Fill(const std::vector<OdDbStub*>& entities, std::vector<std::pair<CHmBox, uint32_t>>& entries)
{
    NameTable layers;
    NameTable linetypes;
    PrepareThreads(layers, linetypes);

    const size_t count = entities.size();
    // Room for the block at once: growing the pools step by step copies them
    // over and over on large drawings. Memory reserved and never written is
    // not resident.
    m_items.reserve(count);
    entries.reserve(count);
    m_itemOf.Reserve(count, m_items);

    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / g_fillMinimumPerThread)}));
    if (threads <= 1) {
        // Texts are counted by their class, without opening them.
        size_t texts = 0;
        for (OdDbStub* stub : entities) {
            const OdRxClass* type = stub->objectClass();
            if (type == OdDbText::desc() || type == OdDbMText::desc())
                ++texts;
        }
        m_primitives.reserve(count);
        m_points.reserve(count * kPointsReserved);
        m_curves.reserve(count / 2);
        m_texts.reserve(texts);
        Builder builder(*this, &layers, &linetypes);
        builder.SetReadingLentGroups(true);
        OdDxfGroupList lent;
        for (OdDbStub* stub : entities) {
            // Entities that read others are opened and keep their groups the
            // usual way; the others are read without making their objects.
            const bool alone = stub && Builder::ReadsOnlyItself(stub->objectClass());
            const OdDbRecordReader reader(alone ? stub : nullptr);
            const OdDbEntityPtr entity = alone ? OdDbEntity::cast(reader.object()) : openEntity(stub);
            if (entity.isNull())
                continue;
            Item item;
            item.id = OdDbObjectId(stub);
            const OdDbLentGroups lending(alone ? entity.get() : nullptr, lent);
            builder.BuildItem(item, *entity);
            AddItem(item, &entries);
        }
        return;
    }

    std::vector<FillPart> parts(threads);
    for (unsigned t = 0; t < threads; ++t) {
        parts[t].begin = count * t / threads;
        parts[t].end = count * (t + 1) / threads;
    }
    // The first run draws into the cache's own pools, set aside for the
    // whole block: fresh memory is costly, and its share needs no copy.
    m_primitives.reserve(count);
    m_points.reserve(count * kPointsReserved);
    m_curves.reserve(count / 2);
    m_texts.reserve(count / 4);
    const auto swapFirstPools = [this, &parts] {
        parts[0].pools.primitives.swap(m_primitives);
        parts[0].pools.points.swap(m_points);
        parts[0].pools.texts.swap(m_texts);
        parts[0].pools.curves.swap(m_curves);
    };
    swapFirstPools();
    OnThreads(threads, [&](unsigned t) { FillRun(parts[t], entities, layers, linetypes); });
    swapFirstPools();

    // The runs' items and pools go into the cache's one after another, each
    // put in place by a thread of its own; what the runs left to this thread
    // is drawn afterwards into the items' places, its primitives after all.
    size_t items = 0;
    size_t primitives = 0;
    size_t points = 0;
    size_t texts = 0;
    size_t curves = 0;
    std::vector<size_t> firstItem(threads);
    std::vector<size_t> firstPrimitive(threads);
    std::vector<size_t> firstPoint(threads);
    std::vector<size_t> firstText(threads);
    std::vector<size_t> firstCurve(threads);
    std::vector<size_t> firstEntry(threads);
    size_t alive = entries.size();
    for (unsigned t = 0; t < threads; ++t) {
        firstEntry[t] = alive;
        alive += parts[t].alive;
        firstItem[t] = items;
        firstPrimitive[t] = primitives;
        firstPoint[t] = points;
        firstText[t] = texts;
        firstCurve[t] = curves;
        items += parts[t].present;
        if (t == 0) {
            primitives = m_primitives.size();
            points = m_points.size();
            texts = m_texts.size();
            curves = m_curves.size();
            continue;
        }
        primitives += parts[t].pools.primitives.size();
        points += parts[t].pools.points.size();
        texts += parts[t].pools.texts.size();
        curves += parts[t].pools.curves.size();
    }
    // The pools are put together one after another, each run's part of a
    // pool given back once copied: at its peak, the fill holds one pool
    // twice, not every pool. Fresh pages are costly: each pool grows aside
    // while the one before is copied.
    // The items first, with the item table filled from the entities by every
    // thread at once, and the entries of the tree.
    CHmLargeVector<OdDbStub*> stubs;
    OnThreads(3, [&](unsigned which) {
        if (which == 0)
            m_items.resize(items);
        else if (which == 1)
            entries.resize(alive);
        else
            stubs.resize(items);
    });
    const StubsOfItems numbered{stubs};
    std::future<void> growing = Aside([&] { m_primitives.resize(primitives); });
    OnThreads(threads, [&](unsigned t) {
        FillPart& part = parts[t];
        uint32_t index = uint32_t(firstItem[t]);
        for (size_t i = part.begin; i < part.end; ++i) {
            if (part.fates[i - part.begin] == FillPart::kAbsent)
                continue;
            stubs[index] = entities[i];
            m_itemOf.SetShared(entities[i], index, numbered);
            ++index;
        }
        // The items, with the places of those left to this thread kept.
        auto entry = entries.begin() + std::ptrdiff_t(firstEntry[t]);
        index = uint32_t(firstItem[t]);
        size_t built = 0;
        for (const FillPart::Fate fate : part.fates) {
            if (fate == FillPart::kBuilt) {
                Item& item = m_items[index];
                item = part.items[built++];
                item.number = index;
                item.firstPrimitive += uint32_t(firstPrimitive[t]);
                if (item.alive)
                    *entry++ = std::make_pair(item.bounds, index);
            }
            if (fate != FillPart::kAbsent)
                ++index;
        }
        part.items = CHmLargeVector<Item>();
    });
    // The first run's pools are the cache's own, in place already.
    growing.get();
    growing = Aside([&] { m_points.resize(points); });
    OnThreads(threads, [&](unsigned t) {
        CHmLargeVector<Primitive>& own = parts[t].pools.primitives;
        const uint32_t pointShift = uint32_t(firstPoint[t]);
        const uint32_t textShift = uint32_t(firstText[t]);
        const uint32_t curveShift = uint32_t(firstCurve[t]);
        Primitive* out = m_primitives.data() + firstPrimitive[t];
        for (Primitive primitive : own) {
            primitive.first += primitive.kind == kText ? textShift : primitive.kind == kCurve ? curveShift : pointShift;
            *out++ = primitive;
        }
        own = CHmLargeVector<Primitive>();
    });
    // Each run's part of a pool moved into the cache's, and given back.
    const auto join = [&](auto member, auto& pool, const std::vector<size_t>& first) {
        OnThreads(threads, [&](unsigned t) {
            auto& own = parts[t].pools.*member;
            std::move(own.begin(), own.end(), pool.begin() + std::ptrdiff_t(first[t]));
            own = std::decay_t<decltype(own)>();
        });
    };
    growing.get();
    growing = Aside([&] { m_texts.resize(texts); });
    join(&Builder::Pools::points, m_points, firstPoint);
    growing.get();
    growing = Aside([&] { m_curves.resize(curves); });
    join(&Builder::Pools::texts, m_texts, firstText);
    growing.get();
    join(&Builder::Pools::curves, m_curves, firstCurve);
    m_itemOf.AddSize(items);
    stubs = CHmLargeVector<OdDbStub*>();

    Builder builder(*this, &layers, &linetypes);
    for (unsigned t = 0; t < threads; ++t) {
        uint32_t index = uint32_t(firstItem[t]);
        auto pending = parts[t].patternPending.begin();
        for (size_t i = parts[t].begin; i < parts[t].end; ++i) {
            const FillPart::Fate fate = parts[t].fates[i - parts[t].begin];
            if (fate == FillPart::kAbsent)
                continue;
            if (pending != parts[t].patternPending.end() && *pending == i - parts[t].begin) {
                ++pending;
                // Its pattern read here: drawn again when a file gives it.
                const OdDbEntityPtr entity = openEntity(entities[i]);
                const OdDbHatch* hatch = OdDbHatch::cast(entity.get()).get();
                if (hatch && !UserPattern(QString(hatch->patternName())).empty()) {
                    Item& item = m_items[index];
                    m_deadPrimitives += item.primitiveCount;
                    builder.BuildItem(item, *entity);
                }
            }
            if (fate == FillPart::kDeferred) {
                // Known to be an entity; drawn here as on one thread.
                const OdDbEntityPtr entity = openEntity(entities[i]);
                Item& item = m_items[index];
                item = Item();
                item.id = OdDbObjectId(entities[i]);
                item.number = index;
                if (!entity.isNull())
                    builder.BuildItem(item, *entity);
                if (item.alive)
                    entries.emplace_back(item.bounds, index);
            }
            ++index;
        }
    }
}

void CHmDrawingCache::FillRun(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                              const NameTable& linetypes) const
{
    // Filled aside and moved in at the end: the threads' parts lie side by
    // side.
    FillPart own;
    own.begin = part.begin;
    own.end = part.end;
    own.pools = std::move(part.pools);
    FillRunInto(own, entities, layers, linetypes);
    part = std::move(own);
}

void CHmDrawingCache::FillRunInto(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                                  const NameTable& linetypes) const
{
    const size_t count = part.end - part.begin;
    part.fates.assign(count, FillPart::kAbsent);
    part.items.reserve(count);
    Builder::Pools& pools = part.pools;
    pools.primitives.reserve(count);
    pools.points.reserve(count * kPointsReserved);
    pools.curves.reserve(count / 2);
    for (size_t i = 0; i < count; ++i) {
        const OdDbStub* stub = entities[part.begin + i];
        if (stub && stub->objectClass() == OdDbText::desc())
            ++part.texts;
    }
    pools.texts.reserve(part.texts);
    Builder builder(*this, layers, linetypes, pools);
    // The groups each entity reads, filled anew for each.
    OdDxfGroupList lent;
    for (size_t i = 0; i < count; ++i) {
        OdDbStub* stub = entities[part.begin + i];
        if (!stub || !stub->hasObject() || stub->isErased())
            continue;
        // Only the entity's own record is opened here: kinds that read
        // others are left to the calling thread.
        const OdRxClass* type = stub->objectClass();
        if (!Builder::ReadsOnlyItself(type)) {
            if (type->isDerivedFrom(OdDbEntity::desc())) {
                part.fates[i] = FillPart::kDeferred;
                ++part.present;
            }
            continue;
        }
        // Read without making an object not made yet, and held by the reader
        // alone: no count of a shared object changes for it.
        const OdDbRecordReader reader(stub);
        const OdDbEntity* entity = AsEntity(reader.object());
        if (!entity)
            continue;
        const size_t primitives = pools.primitives.size();
        const size_t points = pools.points.size();
        const size_t texts = pools.texts.size();
        const size_t curves = pools.curves.size();
        Item item;
        item.id = OdDbObjectId(stub);
        const OdDbLentGroups lending(entity, lent);
        try {
            builder.BuildItem(item, *entity);
            part.items.push_back(item);
            part.fates[i] = FillPart::kBuilt;
            ++part.present;
            if (item.alive)
                ++part.alive;
            if (builder.TakePatternPending())
                part.patternPending.push_back(i);
        } catch (const Builder::Deferred&) {
            pools.primitives.resize(primitives);
            pools.points.resize(points);
            pools.texts.resize(texts);
            pools.curves.resize(curves);
            part.fates[i] = FillPart::kDeferred;
            ++part.present;
        }
    }
}

void CHmDrawingCache::TakeChangedEntities()
{
    std::vector<OdDbObjectId> heard;
    heard.swap(m_changedEntities);
    // A drawing that has gone leaves nothing to read.
    if (!m_db)
        return;
    std::vector<int64_t> found(heard.size());
    const auto lookUp = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            found[i] = m_itemOf.Find(heard[i].stub(), m_items);
    };
    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, heard.size() / kLookUpsPerThread)}));
    OnThreads(threads, [&](unsigned t) { lookUp(heard.size() * t / threads, heard.size() * (t + 1) / threads); });
    m_changed.reserve(m_changed.size() + heard.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        if (found[i] >= 0) {
            m_changed.push_back(uint32_t(found[i]));
            continue;
        }
        // Not among the items: added now, so the items keep the order in
        // which their entities were heard of (and are drawn in). One heard
        // of again was added above, as it is now.
        if (m_itemOf.Find(heard[i].stub(), m_items) >= 0)
            continue;
        try {
            UpdateEntity(heard[i]);
        } catch (const OdError&) {
            // A half-made object: the next change or a rebuild catches up.
            m_compoundsStale = true;
        }
    }
}

void CHmDrawingCache::UpdateItems(std::vector<uint32_t> indices)
{
    // A drawing that has gone leaves nothing to read.
    if (!m_db)
        return;
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Entities still in the block, drawn on threads; the others (erased,
    // gone elsewhere) and what the threads leave are drawn here.
    std::vector<OdDbStub*> entities;
    std::vector<uint32_t> threaded;
    std::vector<uint32_t> here;
    for (uint32_t index : indices) {
        if (index >= m_items.size())
            continue;
        OdDbStub* stub = m_items[index].id.stub();
        if (stub && stub->hasObject() && !stub->isErased() && stub->object()->ownerId() == m_blockId) {
            entities.push_back(stub);
            threaded.push_back(index);
        } else {
            here.push_back(index);
        }
    }
    // Threads pay off for many entities only.
    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>(
        {threads, kMostThreads, std::max<size_t>(1, entities.size() / g_fillMinimumPerThread)}));
    if (threads <= 1) {
        for (uint32_t index : indices)
            if (index < m_items.size())
                UpdateEntity(m_items[index].id);
        return;
    }

    NameTable layers;
    NameTable linetypes;
    PrepareThreads(layers, linetypes);
    std::vector<FillPart> parts(threads);
    for (unsigned t = 0; t < threads; ++t) {
        parts[t].begin = entities.size() * t / threads;
        parts[t].end = entities.size() * (t + 1) / threads;
    }
    OnThreads(threads, [&](unsigned t) { FillRunInto(parts[t], entities, layers, linetypes); });

    // Each run's pools go after the cache's, and its items take the places
    // of the old ones.
    for (FillPart& part : parts) {
        Builder::Pools& pools = part.pools;
        const uint32_t primitiveShift = uint32_t(m_primitives.size());
        const uint32_t pointShift = uint32_t(m_points.size());
        const uint32_t textShift = uint32_t(m_texts.size());
        const uint32_t curveShift = uint32_t(m_curves.size());
        m_primitives.reserve(m_primitives.size() + pools.primitives.size());
        for (Primitive primitive : pools.primitives) {
            primitive.first += primitive.kind == kText ? textShift : primitive.kind == kCurve ? curveShift : pointShift;
            if (primitive.mask)
                ++m_masks;
            m_primitives.push_back(primitive);
        }
        m_points.insert(m_points.end(), pools.points.begin(), pools.points.end());
        m_texts.insert(m_texts.end(), std::make_move_iterator(pools.texts.begin()),
                       std::make_move_iterator(pools.texts.end()));
        m_curves.insert(m_curves.end(), pools.curves.begin(), pools.curves.end());
        pools = Builder::Pools();
        auto pending = part.patternPending.begin();
        size_t built = 0;
        for (size_t i = part.begin; i < part.end; ++i) {
            const uint32_t index = threaded[i];
            const FillPart::Fate fate = part.fates[i - part.begin];
            if (fate != FillPart::kBuilt) {
                here.push_back(index);
                continue;
            }
            Item item = part.items[built++];
            if (pending != part.patternPending.end() && *pending == i - part.begin) {
                // Its pattern may come from a file of the user's, read here.
                ++pending;
                here.push_back(index);
            }
            Kill(index);
            item.firstPrimitive += primitiveShift;
            item.id = m_items[index].id;
            item.number = index;
            m_items[index] = item;
        }
    }
    for (uint32_t index : here)
        UpdateEntity(m_items[index].id);
    Changed();
    // Every item drawn again leaves as many dead primitives as live ones:
    // the pools are made compact at once rather than kept at twice their size.
    if (m_deadPrimitives > 4096 && m_deadPrimitives >= m_primitives.size() / 2)
        Compact();
}

void CHmDrawingCache::ItemTable::Arrange(const std::vector<uint32_t>& order)
{
    CHmLargeVector<Item> placed;
    placed.resize(order.size());
    std::vector<uint32_t> slotOf(order.size());
    // Each slot takes its item, and each number learns its slot: no two
    // threads write one place.
    const size_t count = order.size();
    const unsigned threads = PlaceThreads(count);
    OnThreads(threads, [&](unsigned t) {
        for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot) {
            placed[slot] = m_slots[order[slot]];
            slotOf[placed[slot].number] = uint32_t(slot);
        }
    });
    m_slots.swap(placed);
    m_slotOf.swap(slotOf);
}

void CHmDrawingCache::ForgetPlaces()
{
    m_rowStart.clear();
    m_rows = 0;
    m_placedItems = 0;
    m_displaced = std::vector<bool>();
    m_displacedItems = std::vector<uint32_t>();
}

void CHmDrawingCache::Place()
{
    ForgetPlaces();
    const size_t count = m_items.size();
    if (count == 0 || count >= size_t(UINT32_MAX) || !g_placing)
        return;
    // Each thread takes a run of slots; the runs keep their order, so the
    // items of a cell keep the drawing's order as on one thread.
    const unsigned threads = PlaceThreads(count);
    const auto run = [count, threads](unsigned t) {
        return std::make_pair(count * t / threads, count * (t + 1) / threads);
    };
    struct Reach
    {
        double lowX = HUGE_VAL;
        double lowY = HUGE_VAL;
        double highX = -HUGE_VAL;
        double highY = -HUGE_VAL;
    };
    std::vector<Reach> reaches(threads);
    OnThreads(threads, [&](unsigned t) {
        Reach reach;
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            const Item& item = m_items.InSlot(slot);
            if (!item.alive)
                continue;
            reach.lowX = std::min(reach.lowX, double(item.bounds.minX));
            reach.lowY = std::min(reach.lowY, double(item.bounds.minY));
            reach.highX = std::max(reach.highX, double(item.bounds.maxX));
            reach.highY = std::max(reach.highY, double(item.bounds.maxY));
        }
        reaches[t] = reach;
    });
    double lowX = HUGE_VAL;
    double lowY = HUGE_VAL;
    double highX = -HUGE_VAL;
    double highY = -HUGE_VAL;
    for (const Reach& reach : reaches) {
        lowX = std::min(lowX, reach.lowX);
        lowY = std::min(lowY, reach.lowY);
        highX = std::max(highX, reach.highX);
        highY = std::max(highY, reach.highY);
    }
    // About sixteen items a cell.
    const size_t rows = std::clamp<size_t>(size_t(std::sqrt(double(count) / 16.0)), 1, 1024);
    double rowHeight = (highY - lowY) / double(rows);
    double columnWidth = (highX - lowX) / double(rows);
    if (!(rowHeight > 0.0) || !std::isfinite(rowHeight))
        rowHeight = 1.0;
    if (!(columnWidth > 0.0) || !std::isfinite(columnWidth))
        columnWidth = 1.0;
    if (!std::isfinite(lowX) || !std::isfinite(lowY))
        lowX = lowY = 0.0;
    const auto step = [rows](double offset, double size) {
        const double number = std::floor(offset / size);
        return number >= 0.0 ? size_t(std::min(number, double(rows - 1))) : size_t(0);
    };
    // The items by cell, the drawing's order kept within each: each run
    // counts its items per cell, and then puts each where the runs before
    // it leave off.
    const size_t others = rows * rows;
    const size_t cells = others + 1;
    std::vector<uint32_t> keys(count);
    std::vector<std::vector<uint32_t>> counted(threads);
    OnThreads(threads, [&](unsigned t) {
        std::vector<uint32_t>& inCell = counted[t];
        inCell.assign(cells, 0);
        const auto [begin, end] = run(t);
        for (size_t i = begin; i < end; ++i) {
            const Item& item = m_items.InSlot(i);
            size_t key = others;
            if (item.alive && double(item.bounds.maxY) - item.bounds.minY <= rowHeight) {
                const double x = (double(item.bounds.minX) + item.bounds.maxX) / 2.0;
                const double y = (double(item.bounds.minY) + item.bounds.maxY) / 2.0;
                key = step(y - lowY, rowHeight) * rows + step(x - lowX, columnWidth);
            }
            keys[i] = uint32_t(key);
            ++inCell[key];
        }
    });
    // Where each cell starts, and where each run's share of it starts.
    std::vector<uint32_t> starts(cells + 1, 0);
    uint32_t placed = 0;
    for (size_t key = 0; key < cells; ++key) {
        starts[key] = placed;
        for (unsigned t = 0; t < threads; ++t) {
            const uint32_t here = counted[t][key];
            counted[t][key] = placed;
            placed += here;
        }
    }
    starts[cells] = placed;
    m_rowStart.resize(rows + 2);
    for (size_t row = 0; row <= rows; ++row)
        m_rowStart[row] = starts[row * rows];
    m_rowStart[rows + 1] = uint32_t(count);
    starts = std::vector<uint32_t>();
    std::vector<uint32_t> order(count);
    OnThreads(threads, [&](unsigned t) {
        std::vector<uint32_t>& next = counted[t];
        const auto [begin, end] = run(t);
        for (size_t i = begin; i < end; ++i)
            order[next[keys[i]]++] = uint32_t(i);
        next = std::vector<uint32_t>();
    });
    keys = std::vector<uint32_t>();
    m_items.Arrange(order);
    m_rows = rows;
    m_placeLowY = lowY;
    m_rowHeight = rowHeight;
    m_placedItems = count;
    m_displaced.assign(count, false);
}

void CHmDrawingCache::Compact()
{
    // Once many items changed or came since they were placed, each band of
    // a frame would read them all: they are placed anew. The items keep
    // their numbers; only their slots change.
    if (m_rows > 0
        && (m_displacedItems.size() * 8 > m_placedItems || (m_items.size() - m_placedItems) * 8 > m_placedItems))
        Place();
    // Every item's geometry in the order of the slots (the place order),
    // dead primitives left out, a pool at a time: at its peak the
    // compaction holds one pool twice, not all.
    const size_t count = m_items.size();
    constexpr size_t kItemsPerThread = 65536;
    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / kItemsPerThread)}));
    // What each thread's run of slots holds, then where its share of each
    // pool starts.
    enum { kPrimitives, kPoints, kTexts, kCurves, kPools };
    std::vector<std::array<size_t, kPools>> first(threads + 1, std::array<size_t, kPools>{});
    const auto run = [&](unsigned t) { return std::make_pair(count * t / threads, count * (t + 1) / threads); };
    OnThreads(threads, [&](unsigned t) {
        std::array<size_t, kPools>& sizes = first[t + 1];
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            const Item& item = m_items.InSlot(slot);
            sizes[kPrimitives] += item.primitiveCount;
            for (uint32_t i = 0; i < item.primitiveCount; ++i) {
                const Primitive& primitive = m_primitives[item.firstPrimitive + i];
                if (primitive.kind == kText)
                    ++sizes[kTexts];
                else if (primitive.kind == kCurve)
                    ++sizes[kCurves];
                else
                    sizes[kPoints] += primitive.count;
            }
        }
    });
    for (unsigned t = 1; t <= threads; ++t)
        for (int pool = 0; pool < kPools; ++pool)
            first[t][pool] += first[t - 1][pool];
    // One pool laid out anew: each primitive of the kind it holds points to
    // its new place.
    const auto lay = [&](auto& pool, int which, const auto& holds) {
        std::decay_t<decltype(pool)> laid;
        laid.resize(first[threads][which]);
        OnThreads(threads, [&](unsigned t) {
            size_t out = first[t][which];
            const auto [begin, end] = run(t);
            for (size_t slot = begin; slot < end; ++slot) {
                const Item& item = m_items.InSlot(slot);
                for (uint32_t i = 0; i < item.primitiveCount; ++i) {
                    Primitive& primitive = m_primitives[item.firstPrimitive + i];
                    if (!holds(primitive))
                        continue;
                    const uint32_t taken = primitive.kind == kText || primitive.kind == kCurve ? 1 : primitive.count;
                    std::move(pool.begin() + primitive.first, pool.begin() + primitive.first + taken,
                              laid.begin() + std::ptrdiff_t(out));
                    primitive.first = uint32_t(out);
                    out += taken;
                }
            }
        });
        pool.swap(laid);
    };
    lay(m_points, kPoints, [](const Primitive& p) { return p.kind != kText && p.kind != kCurve; });
    lay(m_curves, kCurves, [](const Primitive& p) { return p.kind == kCurve; });
    // Texts are read by the frames that draw them through QPainter, a few;
    // with none dead (a fresh fill) they stay where they are, which spares
    // the fill a second pool of them.
    if (m_deadPrimitives > 0)
        lay(m_texts, kTexts, [](const Primitive& p) { return p.kind == kText; });
    CHmLargeVector<Primitive> primitives;
    primitives.resize(first[threads][kPrimitives]);
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t][kPrimitives];
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            Item& item = m_items.InSlot(slot);
            std::copy(m_primitives.begin() + item.firstPrimitive,
                      m_primitives.begin() + item.firstPrimitive + item.primitiveCount,
                      primitives.begin() + std::ptrdiff_t(out));
            item.firstPrimitive = uint32_t(out);
            out += item.primitiveCount;
        }
    });
    m_primitives.swap(primitives);
    m_deadPrimitives = 0;
}

bool CHmDrawingCache::PlacedSlotsMeeting(const CHmBox& box, std::vector<uint32_t>& found) const
{
    Refresh();
    if (m_rows == 0)
        return false;
    const auto row = [this](double y) {
        const double number = std::floor((y - m_placeLowY) / m_rowHeight);
        return number >= 0.0 ? int64_t(std::min(number, double(m_rows))) : int64_t(-1);
    };
    // A small item's box reaches at most half a row beyond the row of its
    // centre.
    const size_t lowRow = size_t(std::max<int64_t>(row(box.minY) - 1, 0));
    const size_t highRow = size_t(std::min<int64_t>(row(box.maxY) + 1, int64_t(m_rows) - 1));
    const auto take = [&](size_t begin, size_t end) {
        for (size_t slot = begin; slot < end; ++slot) {
            const Item& item = m_items.InSlot(slot);
            if (item.alive && item.bounds.Intersects(box) && !m_displaced[item.number])
                found.push_back(uint32_t(slot));
        }
    };
    if (lowRow <= highRow)
        take(m_rowStart[lowRow], m_rowStart[highRow + 1]);
    take(m_rowStart[m_rows], m_rowStart[m_rows + 1]);
    // Those changed since they were placed, and those added since (whose
    // slots are their numbers).
    for (uint32_t number : m_displacedItems) {
        const Item& item = m_items[number];
        if (item.alive && item.bounds.Intersects(box))
            found.push_back(m_items.SlotOf(number));
    }
    for (size_t slot = m_placedItems; slot < m_items.size(); ++slot) {
        const Item& item = m_items.InSlot(slot);
        if (item.alive && item.bounds.Intersects(box))
            found.push_back(uint32_t(slot));
    }
    return true;
}
