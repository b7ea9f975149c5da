// The first fill of a block's display cache. A large block is split into
// runs of entities, one per thread; each thread draws the entities that read
// only themselves into pools of its own, and the calling thread then joins
// the runs in order, drawing the entities left to it where they stand. The
// result is the one a single thread makes, item for item.

#include "render/CHmDrawingCacheBuilder.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbMText.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>

namespace {

// Points set aside per entity: a line takes two, a closed polyline one per
// vertex; circles and arcs take none.
constexpr size_t kPointsReserved = 4;
// More threads than this gain nothing on the joins.
constexpr unsigned kMostThreads = 16;

std::atomic<unsigned> g_fillThreads{1};
std::atomic<size_t> g_fillMinimumPerThread{CHmDrawingCache::kFillMinimumPerThread};

OdDbEntityPtr openEntity(OdDbStub* stub)
{
    if (!stub || !stub->m_pObject || stub->isErased())
        return OdDbEntityPtr();
    return OdDbEntity::cast(OdDbObjectId(stub).openObject());
}

} // namespace

struct CHmDrawingCache::FillPart
{
    enum Fate : uint8_t { kAbsent, kBuilt, kDeferred };

    size_t begin = 0;
    size_t end = 0;
    // Per entity of the run.
    std::vector<Fate> fates;
    // The items of the built ones, in order, numbered into the pools.
    std::vector<Item> items;
    Builder::Pools pools;
};

void CHmDrawingCache::SetFillThreads(unsigned threads, size_t minimumPerThread)
{
    g_fillThreads = threads;
    g_fillMinimumPerThread = std::max<size_t>(1, minimumPerThread);
}

void CHmDrawingCache::Fill(const std::vector<OdDbStub*>& entities, std::vector<std::pair<CHmBox, uint32_t>>& entries)
{
    ReadTables();
    NameTable layers;
    NameTable linetypes;
    layers.Read(m_db->getLayerTableId());
    linetypes.Read(m_db->getLinetypeTableId());

    const size_t count = entities.size();
    // Room for the block at once: growing the pools step by step copies them
    // over and over on large drawings. Memory reserved and never written is
    // not resident.
    m_items.reserve(count);
    entries.reserve(count);
    m_itemOf.Reserve(count, m_items);

    unsigned threads = g_fillThreads ? g_fillThreads.load() : std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / g_fillMinimumPerThread)}));
    if (threads <= 1) {
        // Texts are counted by their class, without opening them.
        size_t texts = 0;
        for (OdDbStub* stub : entities) {
            const OdRxClass* type = stub->m_pObject ? stub->m_pObject->isA() : nullptr;
            if (type == OdDbText::desc() || type == OdDbMText::desc())
                ++texts;
        }
        m_primitives.reserve(count);
        m_points.reserve(count * kPointsReserved);
        m_curves.reserve(count / 2);
        m_texts.reserve(texts);
        Builder builder(*this, &layers, &linetypes);
        for (OdDbStub* stub : entities) {
            const OdDbEntityPtr entity = openEntity(stub);
            if (entity.isNull())
                continue;
            Item item;
            item.id = OdDbObjectId(stub);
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
    {
        std::vector<std::future<void>> running;
        running.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t) {
            FillPart* part = &parts[t];
            try {
                running.push_back(std::async(std::launch::async, [this, part, &entities, &layers, &linetypes] {
                    FillRun(*part, entities, layers, linetypes);
                }));
            } catch (const std::system_error&) {
                FillRun(*part, entities, layers, linetypes); // no thread to spare
            }
        }
        FillRun(parts[0], entities, layers, linetypes);
        for (std::future<void>& run : running)
            run.get();
    }

    size_t primitives = 0;
    size_t points = 0;
    size_t texts = 0;
    size_t curves = 0;
    for (const FillPart& part : parts) {
        primitives += part.pools.primitives.size();
        points += part.pools.points.size();
        texts += part.pools.texts.size();
        curves += part.pools.curves.size();
    }
    m_primitives.reserve(primitives);
    m_points.reserve(points);
    m_texts.reserve(texts);
    m_curves.reserve(curves);

    Builder builder(*this, &layers, &linetypes);
    for (FillPart& part : parts) {
        size_t built = 0;
        for (size_t i = part.begin; i < part.end; ++i) {
            const FillPart::Fate fate = part.fates[i - part.begin];
            if (fate == FillPart::kAbsent)
                continue;
            if (fate == FillPart::kDeferred) {
                const OdDbEntityPtr entity = openEntity(entities[i]);
                if (entity.isNull())
                    continue;
                Item item;
                item.id = OdDbObjectId(entities[i]);
                builder.BuildItem(item, *entity);
                AddItem(item, &entries);
                continue;
            }
            Item item = part.items[built++];
            const uint32_t first = uint32_t(m_primitives.size());
            for (uint32_t k = 0; k < item.primitiveCount; ++k) {
                Primitive primitive = part.pools.primitives[item.firstPrimitive + k];
                if (primitive.kind == kText) {
                    m_texts.push_back(std::move(part.pools.texts[primitive.first]));
                    primitive.first = uint32_t(m_texts.size() - 1);
                } else if (primitive.kind == kCurve) {
                    m_curves.push_back(part.pools.curves[primitive.first]);
                    primitive.first = uint32_t(m_curves.size() - 1);
                } else {
                    const uint32_t start = uint32_t(m_points.size());
                    const OdGePoint2d* from = part.pools.points.data() + primitive.first;
                    m_points.insert(m_points.end(), from, from + primitive.count);
                    primitive.first = start;
                }
                m_primitives.push_back(primitive);
            }
            item.firstPrimitive = first;
            AddItem(item, &entries);
        }
        part = FillPart();
    }
}

void CHmDrawingCache::FillRun(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                              const NameTable& linetypes) const
{
    const size_t count = part.end - part.begin;
    part.fates.assign(count, FillPart::kAbsent);
    part.items.reserve(count);
    Builder::Pools& pools = part.pools;
    pools.primitives.reserve(count);
    pools.points.reserve(count * kPointsReserved);
    pools.curves.reserve(count / 2);
    Builder builder(*this, layers, linetypes, pools);
    for (size_t i = 0; i < count; ++i) {
        OdDbStub* stub = entities[part.begin + i];
        if (!stub || !stub->m_pObject || stub->isErased())
            continue;
        // Only the entity's own record is opened here: kinds that read
        // others are left to the calling thread.
        if (!Builder::ReadsOnlyItself(stub->m_pObject->isA())) {
            part.fates[i] = FillPart::kDeferred;
            continue;
        }
        const OdDbEntityPtr entity = openEntity(stub);
        if (entity.isNull())
            continue;
        const size_t primitives = pools.primitives.size();
        const size_t points = pools.points.size();
        const size_t texts = pools.texts.size();
        const size_t curves = pools.curves.size();
        Item item;
        item.id = OdDbObjectId(stub);
        try {
            builder.BuildItem(item, *entity);
            part.items.push_back(item);
            part.fates[i] = FillPart::kBuilt;
        } catch (const Builder::Deferred&) {
            pools.primitives.resize(primitives);
            pools.points.resize(points);
            pools.texts.resize(texts);
            pools.curves.resize(curves);
            part.fates[i] = FillPart::kDeferred;
        }
    }
}
