// The first fill of a block's display cache. A large block is split into
// runs of entities, one per thread; each thread draws the entities that read
// only themselves into pools of its own, a batch at a time, and puts each
// batch into the cache's pools where it claims room (what finds no room is
// joined after the runs), and the calling thread then puts the items in
// order, drawing the entities left to it where they stand. The items are
// those a single thread makes, item for item; only where their primitives
// stand in the pools differs.

#include "render/CHmDrawingCacheBuilder.h"
#include "render/CHmRegenAbort.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLentGroups.h"
#include "drawing/OdDbRecordReader.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdThreadTeam.h"
#include "drawing/OdUsableCores.h"
#include "drawing/OdDbMText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>

#include <sys/mman.h>

namespace {

// Points set aside per entity: a line takes two, a closed polyline one per
// vertex; circles and arcs take none.
constexpr size_t kPointsReserved = 4;
// Curve words set aside per entity: a circle takes four, other curves six or
// eight.
constexpr size_t kCurveReserved = 4;
// What a run of a fill draws before it puts it into the cache's pools: a
// batch of about a hundred kilobytes, which its own pools hold (and keep
// their room for the next) while it lies in the processor's caches.
constexpr size_t kBatchPrimitives = 4096;
constexpr size_t kBatchPoints = 8192;
constexpr size_t kBatchTexts = 512;
constexpr size_t kBatchCurves = 8192;
// A fill the user may stop asks whether to once in this many entities (a
// power of two) and one.
constexpr size_t kStopCheckMask = 255;
// More threads than this gain nothing on the joins.
constexpr unsigned kMostThreads = 16;
// Looking up the items of changed entities is a memory miss or two each:
// threads pay off from this many on.
constexpr size_t kLookUpsPerThread = 65536;

std::atomic<unsigned> g_fillThreads{0};
std::atomic<size_t> g_fillMinimumPerThread{CHmDrawingCache::kFillMinimumPerThread};
std::atomic<bool> g_placing{true};
std::atomic<uint64_t> g_laidInPlace{0};
std::atomic<uint64_t> g_laidOutAnew{0};
std::atomic<bool> g_rewriting{true};
std::atomic<uint64_t> g_rewritten{0};

OdDbEntityPtr openEntity(OdDbStub* stub)
{
    if (!stub || !stub->hasObject() || stub->isErased())
        return OdDbEntityPtr();
    return OdDbEntity::cast(OdDbObjectId(stub).openObject());
}

// An erased entity of the block: it keeps an item, dead, at its place in
// the drawing's order, so that an undo bringing it back draws it where it
// was and not over the entities after it.
bool IsErasedEntity(const OdDbStub* stub)
{
    if (!stub || !stub->isErased() || !stub->hasObject())
        return false;
    const OdRxClass* type = stub->objectClass();
    return type && type->isDerivedFrom(OdDbEntity::desc());
}

// Runs job(0) ... job(count - 1), job(0) on the calling thread, the others
// on the threads kept for such passes (see OdThreadTeam): a fill runs dozens
// of them, and a thread started for each part cost this thread more than
// many of the parts themselves.
template <class Job>
void OnThreads(unsigned count, const Job& job)
{
    odRunOnTeam(count, job);
}

// Below this the calling thread takes a table's pages itself: a huge page
// costs about as much to clear as to start a thread for it.
constexpr size_t kPagesWorthThreads = size_t(2) << 20;
// More threads taking pages gain little: the system's lists of free pages
// are shared, and on a virtual machine so are the host's.
constexpr unsigned kMostPageThreads = 4;

// Takes the pages of [from, from + bytes), room set aside and not written
// yet, on threads a share each. The system clears each page it hands out:
// a large table first written by the calling thread alone (made to its size
// at once) would have it clear them one after another while the other
// threads wait. The shares meet at huge pages, which the pools are made of.
void TakePagesOnThreads(const void* from, size_t bytes, unsigned threads)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    constexpr uintptr_t kPage = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(from) + kPage - 1) / kPage * kPage;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes) / kPage * kPage;
    if (threads <= 1 || end <= begin || end - begin < kPagesWorthThreads)
        return;
    // The huge pages the room reaches into; a share of them each.
    const uintptr_t huge = (end - 1) / kHuge - begin / kHuge + 1;
    threads = unsigned(std::min<uintptr_t>({threads, kMostPageThreads, huge}));
    if (threads <= 1)
        return;
    const auto at = [&](unsigned t) {
        if (t == 0 || t == threads)
            return t == 0 ? begin : end;
        return std::min(end, std::max(begin, (begin / kHuge + huge * t / threads) * kHuge));
    };
    OnThreads(threads, [&](unsigned t) {
        // A huge page at a time: each call holds the address space for
        // reading, and the threads mapping or freeing memory meanwhile wait.
        for (uintptr_t page = at(t), last = at(t + 1); page < last;) {
            const uintptr_t next = std::min(last, (page / kHuge + 1) * kHuge);
            if (::madvise(reinterpret_cast<void*>(page), next - page, MADV_POPULATE_WRITE) != 0)
                return;
            page = next;
        }
    });
#else
    (void)from;
    (void)bytes;
    (void)threads;
#endif
}

// What a table made to its size holds in its new entries: each made as its
// type makes it, or left unwritten, for tables whose every entry the threads
// write next (see CHmGrowUnwritten).
enum class NewEntries
{
    kMade,
    kUnwritten
};

// A table of count entries, made to its size with its pages taken on
// threads (see TakePagesOnThreads).
template <NewEntries entries = NewEntries::kMade, class Table>
void SizeOnThreads(Table& table, size_t count, unsigned threads)
{
    table.reserve(count);
    if (count > table.size())
        TakePagesOnThreads(table.data() + table.size(), (count - table.size()) * sizeof(table[0]), threads);
    if constexpr (entries == NewEntries::kUnwritten)
        CHmGrowUnwritten(table, count);
    else
        table.resize(count);
}

// A table of count entries, each value, made on threads: the pages taken
// and the entries written by the threads a share each, instead of faulted
// in and written by the calling thread alone while the others wait.
template <class Table>
void FillOnThreads(Table& table, size_t count, const typename Table::value_type& value, unsigned threads)
{
    SizeOnThreads(table, count, threads);
    OnThreads(std::max(threads, 1u), [&](unsigned t) {
        const size_t shares = std::max(threads, 1u);
        std::fill(table.begin() + std::ptrdiff_t(count * t / shares),
                  table.begin() + std::ptrdiff_t(count * (t + 1) / shares), value);
    });
}

// The join copies the runs' parts of a pool into it this many bytes at a
// time (see GiveBackBefore): two huge pages.
constexpr size_t kJoinSlice = size_t(4) << 20;
std::atomic<size_t> g_joinSlice{kJoinSlice};
// For tests: a batch's size in elements of every pool, and the most each of
// the cache's pools takes from the batches (0: the usual).
std::atomic<size_t> g_batchElements{0};
std::atomic<size_t> g_batchRoom{0};

// Gives back the pages of a pool's block that hold only elements before
// count, copied elsewhere and not read again (their destruction reads
// nothing: a page given back and read is taken again). Blocks of the heap
// are left alone; huge pages are given back whole.
template <class T>
void GiveBackBefore(CHmLargeVector<T>& pool, size_t count)
{
    static_assert(std::is_trivially_destructible_v<T>);
    const size_t room = pool.capacity() * sizeof(T);
    if (room < CHmLargeAllocator<T>::kMapped)
        return;
    const size_t unit = room >= CHmLargeAllocator<T>::kLarge ? CHmLargeAllocator<T>::kHugePage
                                                             : CHmLargeAllocator<T>::kPage;
    const uintptr_t start = reinterpret_cast<uintptr_t>(pool.data());
    const uintptr_t from = (start + unit - 1) / unit * unit;
    const uintptr_t to = (start + std::min(count, pool.size()) * sizeof(T)) / unit * unit;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Threads for placing count items: as many as for a fill of as many
// entities.
unsigned PlaceThreads(size_t count)
{
    const unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    return unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / g_fillMinimumPerThread)}));
}

// Where each thread's run of slots starts in each pool once the pools are
// laid out in the order of the slots: first[t][pool] for run t, the pools
// in the order primitives, points, texts, curves, and first[threads] each
// pool's size. primitivesOf(item) says where an item's primitives lie.
using PoolStarts = std::vector<std::array<size_t, 4>>;

template <class Items, class PrimitivesOf, class Primitives = void>
PoolStarts StartsOfRuns(Items& items, unsigned threads, const PrimitivesOf& primitivesOf,
                        const Primitives* ordered = nullptr)
{
    enum { kPrimitives, kPoints, kTexts, kCurves, kPools };
    const size_t count = items.size();
    PoolStarts first(threads + 1, std::array<size_t, kPools>{});
    const auto add = [](std::array<size_t, kPools>& sizes, const auto& primitive) {
        if (primitive.kind == CHmDrawingCache::kText)
            ++sizes[kTexts];
        else if (primitive.kind == CHmDrawingCache::kCurve)
            sizes[kCurves] += primitive.count;
        else
            sizes[kPoints] += primitive.count;
    };
    OnThreads(threads, [&](unsigned t) {
        std::array<size_t, kPools>& sizes = first[t + 1];
        for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot)
            sizes[kPrimitives] += items.InSlot(slot).primitiveCount;
    });
    for (unsigned t = 1; t <= threads; ++t)
        first[t][kPrimitives] += first[t - 1][kPrimitives];
    // Primitives given in slot order (ordered): each run's lie one after
    // another there, read so.
    OnThreads(threads, [&](unsigned t) {
        std::array<size_t, kPools>& sizes = first[t + 1];
        if constexpr (!std::is_void_v<Primitives>) {
            if (ordered) {
                for (size_t i = first[t][kPrimitives], end = first[t + 1][kPrimitives]; i < end; ++i)
                    add(sizes, (*ordered)[i]);
                return;
            }
        }
        for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot) {
            const auto& item = items.InSlot(slot);
            const auto* primitives = primitivesOf(item);
            for (uint32_t i = 0; i < item.primitiveCount; ++i)
                add(sizes, primitives[i]);
        }
    });
    for (unsigned t = 1; t <= threads; ++t)
        for (int pool = kPoints; pool < kPools; ++pool)
            first[t][pool] += first[t - 1][pool];
    return first;
}

// One pool laid out anew in the order of the slots: each primitive that
// holds its elements takes them from the pool poolOf(item) names and points
// to their new place.
template <class Pool, class Items, class PoolOf, class PrimitivesOf, class Holds>
Pool LayOutInSlotOrder(Items& items, unsigned threads, const PoolStarts& first, int which, const PoolOf& poolOf,
                       const PrimitivesOf& primitivesOf, const Holds& holds)
{
    const size_t count = items.size();
    Pool laid;
    SizeOnThreads(laid, first[threads][which], threads);
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t][which];
        for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot) {
            const auto& item = items.InSlot(slot);
            Pool& in = poolOf(item);
            auto* primitives = primitivesOf(item);
            for (uint32_t i = 0; i < item.primitiveCount; ++i) {
                auto& primitive = primitives[i];
                if (!holds(primitive))
                    continue;
                // A curve counts its words.
                const uint32_t taken = primitive.kind == CHmDrawingCache::kText ? 1 : primitive.count;
                std::move(in.begin() + primitive.first, in.begin() + primitive.first + taken,
                          laid.begin() + std::ptrdiff_t(out));
                primitive.first = uint32_t(out);
                out += taken;
            }
        }
    });
    // Its last huge page was taken whole.
    CHmReleaseSpare(laid);
    return laid;
}

} // namespace

struct CHmDrawingCache::FillPart
{
    // kBuilt: its item is made (dead for an erased entity); kRewritten:
    // drawn again over its item's old primitives (see Rewrite()); kErased
    // (a refresh): erased, its item to die.
    enum Fate : uint8_t { kAbsent, kBuilt, kDeferred, kRewritten, kErased };

    size_t begin = 0;
    size_t end = 0;
    // The entities that have an item, drawn, erased or left to the calling
    // thread.
    size_t present = 0;
    // Texts among the entities, counted by class to set room aside.
    size_t texts = 0;
    // Set (a refresh of changed entities): only made entities this block
    // still owns are drawn, the others (erased, gone elsewhere, not made)
    // left absent, for the calling thread.
    OdDbObjectId owner;
    // Set (a refresh): the item of each entity, by the entity's place among
    // all the runs' entities; an entity drawn again as its item's old
    // primitives were drawn is written over them (see Rewrite()).
    const uint32_t* itemOf = nullptr;
    // The items so rewritten, their primitives in the run's own styles
    // until the run's styles are the cache's; and those among them whose
    // bounds or life changed, which the index and the place order are to
    // learn of.
    std::vector<uint32_t> rewritten;
    std::vector<uint32_t> moved;
    // Per entity of the run.
    std::vector<Fate> fates;
    // Built ones whose hatch pattern a file of the user's may give, drawn
    // with our own pattern meanwhile (numbers in the run).
    std::vector<size_t> patternPending;
    // The items of the built ones, in order, numbered into the pools.
    CHmLargeVector<Item> items;
    // Set: where the items go instead, each at the place of its run's
    // entities that have one (those left to the calling thread hold only
    // their entity), rather than into items.
    Item* into = nullptr;
    Builder::Pools pools;
    // Set (a fill): the cache's pools, into which the run puts what it drew
    // a batch at a time (see PutBatch()); the items before flushedPresent
    // (of into) name their primitives there, the others in the run's pools.
    SharedPools* shared = nullptr;
    size_t flushedPresent = 0;
    // Set (a fill the user may stop, see CHmRegenAbort): raised by the run
    // that asks the regeneration (the calling thread's) once told to stop;
    // every run then ends before its next entity, the rest left absent.
    std::atomic<bool>* stop = nullptr;
    CHmRegenAbort* abort = nullptr;
    // The cache's number of each of the run's own styles, as far as its
    // batches needed them.
    std::vector<uint32_t> styleMap;
    // The cache's pools had no room left for a batch: the run keeps the rest
    // in its own pools, which are joined to the cache's after the runs.
    bool overflowed = false;
};

// The cache's pools, set aside for the whole block, while the runs of a fill
// put their batches into them: each batch claims the room it takes in each
// pool, after those claimed before it, and is written there by its run
// alone. The pools' elements lie in the order the batches claimed them (the
// compaction lays them out in place order next), and the runs fault in the
// pools' pages together, one page of each pool at a time: a run writing
// into pools of its own took a page of each for itself, whose part still
// unwritten (about a megabyte a pool) was resident beside every other run's
// until the runs ended, and the pools were copied into the cache's after.
struct CHmDrawingCache::SharedPools
{
    enum { kPrimitives, kPoints, kTexts, kCurves, kPools };
    PackedPrimitive* primitives = nullptr;
    OdGePoint2d* points = nullptr;
    // Made, for the batches' texts to be moved into.
    TextRecord* texts = nullptr;
    double* curves = nullptr;
    std::array<size_t, kPools> room{};
    std::array<std::atomic<size_t>, kPools> claimed{};
    // The cache's table of styles, which one thread at a time adds to.
    std::mutex styles;
};

std::vector<std::vector<uint32_t>> CHmDrawingCache::CacheStyles(std::vector<FillPart>& parts)
{
    std::vector<std::vector<uint32_t>> styleOf(parts.size());
    for (size_t t = 0; t < parts.size(); ++t) {
        std::vector<Style>& own = parts[t].pools.styles;
        styleOf[t].reserve(own.size());
        for (const Style& style : own)
            styleOf[t].push_back(m_styles.Index(style));
        own = std::vector<Style>();
    }
    return styleOf;
}

void CHmDrawingCache::SetFillThreads(unsigned threads, size_t minimumPerThread)
{
    g_fillThreads = threads;
    g_fillMinimumPerThread = std::max<size_t>(1, minimumPerThread);
}

void CHmDrawingCache::SetPlacing(bool placing)
{
    g_placing = placing;
}

uint64_t CHmDrawingCache::PoolsLaidInPlace()
{
    return g_laidInPlace;
}

uint64_t CHmDrawingCache::ChangesLaidOutAnew()
{
    return g_laidOutAnew;
}

void CHmDrawingCache::SetRewriting(bool rewriting)
{
    g_rewriting = rewriting;
}

uint64_t CHmDrawingCache::ItemsRewritten()
{
    return g_rewritten;
}

void CHmDrawingCache::SetJoinSlice(size_t bytes)
{
    g_joinSlice = bytes > 0 ? bytes : kJoinSlice;
}

void CHmDrawingCache::SetFillBatches(size_t elements, size_t room)
{
    g_batchElements = elements;
    g_batchRoom = room;
}

void CHmDrawingCache::PrepareThreads(NameTable& layers, NameTable& linetypes)
{
    ReadTables();
    // The face texts are measured in, read here before any thread needs it.
    CHmTextShape::Prepare();
    layers.Read(m_db->getLayerTableId());
    linetypes.Read(m_db->getLinetypeTableId());
}

void CHmDrawingCache::Fill(const std::vector<OdDbStub*>& entities)
{
    NameTable layers;
    NameTable linetypes;
    PrepareThreads(layers, linetypes);

    const size_t count = entities.size();
    // Room for the block at once: growing the pools step by step copies them
    // over and over on large drawings. Memory reserved and never written is
    // not resident.
    m_items.reserve(count);
    m_itemOf.Reserve(count, m_db ? size_t(m_db->numObjects()) : 0, m_items);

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
        m_curves.reserve(count * kCurveReserved);
        m_texts.reserve(texts);
        Builder builder(*this, &layers, &linetypes);
        builder.SetReadingLentGroups(true);
        OdDxfGroupList lent;
        const OdRxClass* lastClass = nullptr;
        bool lastIsEntity = false;
        CHmRegenAbort* const abort = CHmRegenAbort::Current();
        size_t seen = 0;
        for (OdDbStub* stub : entities) {
            // Told to stop (inside a block reference too): the items so far
            // are the cache's.
            if (abort && (abort->Stopped() || ((seen++ & kStopCheckMask) == 0 && abort->ShouldStop()))) {
                abort->NoteStopped();
                break;
            }
            if (IsErasedEntity(stub)) {
                Item dead;
                dead.id = OdDbObjectId(stub);
                AddItem(dead);
                continue;
            }
            // Entities that read others are opened and keep their groups the
            // usual way; the others are read without making their objects.
            const bool alone = stub && Builder::ReadsOnlyItself(stub->objectClass());
            const OdDbRecordReader reader(alone ? stub : nullptr);
            OdDbEntityPtr opened;
            const OdDbEntity* entity = nullptr;
            if (alone) {
                // Entities come in runs of one class: the last class's
                // verdict spares a walk up the class tree for each.
                const OdDbObject* object = reader.object();
                const OdRxClass* objectClass = object ? object->isA() : nullptr;
                if (objectClass != lastClass) {
                    lastClass = objectClass;
                    lastIsEntity = objectClass && objectClass->isDerivedFrom(OdDbEntity::desc());
                }
                if (object && lastIsEntity)
                    entity = static_cast<const OdDbEntity*>(object);
            } else {
                opened = openEntity(stub);
                entity = opened.get();
            }
            if (!entity)
                continue;
            Item item;
            item.id = OdDbObjectId(stub);
            const OdDbLentGroups lending(alone ? entity : nullptr, lent);
            builder.BuildItem(item, *entity);
            AddItem(item);
        }
        return;
    }

    // The runs write their items into the cache's table at the places of
    // their entities: a table of items beside it per run would hold every
    // item twice while they are joined. Entities without an item leave gaps,
    // closed up afterwards, never read: the table grows unwritten, each run
    // writing the whole of each item it makes.
    TakePagesOnThreads(m_items.Reserved(), count * sizeof(Item), threads);
    m_items.GrowUnwritten(count);
    // The last huge page was taken whole: what lies beyond the table in it
    // goes back before the runs take their own memory.
    m_items.ReleaseSpare();
    Item* const table = &m_items.InSlot(0);
    std::vector<FillPart> parts(threads);
    for (unsigned t = 0; t < threads; ++t) {
        parts[t].begin = count * t / threads;
        parts[t].end = count * (t + 1) / threads;
        parts[t].into = table + parts[t].begin;
    }
    // Texts are counted by their class first, each run its own: the cache's
    // pool of them is made for them all, for the runs' batches to move
    // theirs into (a paragraph text, drawn on this thread, adds its lines
    // after them).
    std::vector<size_t> paragraphs(threads, 0);
    OnThreads(threads, [&](unsigned t) {
        for (size_t i = parts[t].begin; i < parts[t].end; ++i) {
            const OdRxClass* type = entities[i] ? entities[i]->objectClass() : nullptr;
            if (type == OdDbText::desc())
                ++parts[t].texts;
            else if (type == OdDbMText::desc())
                ++paragraphs[t];
        }
    });
    size_t allTexts = 0;
    size_t allParagraphs = 0;
    for (unsigned t = 0; t < threads; ++t) {
        allTexts += parts[t].texts;
        allParagraphs += paragraphs[t];
    }
    // The runs put their batches into the cache's pools, set aside for the
    // whole block (memory reserved and never written is not resident).
    m_primitives.reserve(count);
    m_points.reserve(count * kPointsReserved);
    m_curves.reserve(count * kCurveReserved);
    m_texts.reserve(allTexts + allParagraphs);
    SizeOnThreads(m_texts, allTexts, threads);
    SharedPools shared;
    shared.primitives = m_primitives.data();
    shared.points = m_points.data();
    shared.texts = m_texts.data();
    shared.curves = m_curves.data();
    // A primitive names its elements by a 32-bit number.
    const size_t mostRoom = g_batchRoom ? g_batchRoom.load() : size_t(UINT32_MAX);
    const auto room = [mostRoom](size_t capacity) { return std::min<size_t>(capacity, mostRoom); };
    shared.room = {room(m_primitives.capacity()), room(m_points.capacity()), room(m_texts.size()),
                   room(m_curves.capacity())};
    // Every run keeps styles of its own, made the cache's a batch at a time.
    std::atomic<bool> stop{false};
    CHmRegenAbort* const abort = CHmRegenAbort::Current();
    for (FillPart& part : parts) {
        part.shared = &shared;
        part.pools.ownStyles = true;
        if (abort)
            part.stop = &stop;
    }
    // The first run is this thread's: it asks.
    parts[0].abort = abort;
    try {
        OnThreads(threads, [&](unsigned t) { FillRun(parts[t], entities, layers, linetypes); });
        if (stop.load())
            abort->NoteStopped();
    } catch (...) {
        // The table's gaps were never written: none of it is kept.
        m_items.clear();
        m_texts.clear();
        throw;
    }
    // The pools hold what the batches claimed (the texts made for more give
    // up the rest).
    enum { kPrimitives = SharedPools::kPrimitives, kPoints = SharedPools::kPoints, kTexts = SharedPools::kTexts,
           kCurves = SharedPools::kCurves };
    const auto claimed = [&](int pool) { return std::min(shared.claimed[pool].load(), shared.room[pool]); };
    CHmGrowUnwritten(m_primitives, claimed(kPrimitives));
    CHmGrowUnwritten(m_points, claimed(kPoints));
    CHmGrowUnwritten(m_curves, claimed(kCurves));
    m_texts.resize(claimed(kTexts));
    for (FillPart& part : parts)
        part.shared = nullptr;
    const std::vector<std::vector<uint32_t>> styleOf = CacheStyles(parts);

    // The runs' items go into the cache's one after another; what a run kept
    // in pools of its own (the cache's had no room left for it) goes after
    // what the batches put into the cache's, each run's after the runs'
    // before it, put in place by a thread of its own; what the runs left to
    // this thread is drawn afterwards into the items' places, its primitives
    // after all.
    size_t items = 0;
    size_t primitives = m_primitives.size();
    size_t points = m_points.size();
    size_t texts = m_texts.size();
    size_t curves = m_curves.size();
    std::vector<size_t> firstItem(threads);
    std::vector<size_t> firstPrimitive(threads);
    std::vector<size_t> firstPoint(threads);
    std::vector<size_t> firstText(threads);
    std::vector<size_t> firstCurve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        firstItem[t] = items;
        firstPrimitive[t] = primitives;
        firstPoint[t] = points;
        firstText[t] = texts;
        firstCurve[t] = curves;
        items += parts[t].present;
        primitives += parts[t].pools.primitives.size();
        points += parts[t].pools.points.size();
        texts += parts[t].pools.texts.size();
        curves += parts[t].pools.curves.size();
    }
    if (primitives > UINT32_MAX || points > UINT32_MAX || texts > UINT32_MAX || curves > UINT32_MAX)
        throw std::bad_alloc();
    // The items first: each run's moved up to its place (a run's items
    // only move towards the start, and the runs before it have moved
    // already), then numbered, with the item table filled from the entities
    // by every thread at once.
    for (unsigned t = 0; t < threads; ++t)
        if (firstItem[t] != parts[t].begin)
            std::move(table + parts[t].begin, table + parts[t].begin + parts[t].present, table + firstItem[t]);
    m_items.resize(items);
    // The item index by runs of serial numbers, each thread's found on it;
    // out of order, it is a table each thread sets its entries in.
    std::vector<std::vector<CHmStubIndex::Run>> runs(m_itemOf.ByRuns() ? threads : 0);
    const auto numberInIndex = [&](unsigned t) {
        const FillPart& part = parts[t];
        uint32_t number = uint32_t(firstItem[t]);
        for (size_t i = part.begin; i < part.end; ++i) {
            if (part.fates[i - part.begin] == FillPart::kAbsent)
                continue;
            if (runs.empty())
                m_itemOf.SetShared(entities[i], number, m_items);
            else if (entities[i] && !CHmStubIndex::AddToRuns(runs[t], entities[i], number))
                break;
            ++number;
        }
    };
    OnThreads(threads, [&](unsigned t) {
        FillPart& part = parts[t];
        numberInIndex(t);
        // The items numbered; those whose primitives the run kept name them
        // in the cache's pools; those left to this thread keep their places.
        uint32_t index = uint32_t(firstItem[t]);
        const size_t kept = firstItem[t] + part.flushedPresent;
        for (const FillPart::Fate fate : part.fates) {
            if (fate == FillPart::kBuilt) {
                Item& item = m_items[index];
                item.number = index;
                if (index >= kept)
                    item.firstPrimitive += uint32_t(firstPrimitive[t]);
            }
            if (fate != FillPart::kAbsent)
                ++index;
        }
    });
    // Each run's part of a pool goes after the parts before it, copied by
    // every thread a share each, a slice at a time, and each slice's memory
    // is given back as soon as it is copied: at its peak the join holds a
    // slice twice rather than a run's part.
    const auto join = [&](auto member, auto& pool, const std::vector<size_t>& first, size_t total, const auto& put) {
        if (total == pool.size())
            return;
        pool.reserve(total);
        for (unsigned t = 0; t < threads; ++t) {
            auto& own = parts[t].pools.*member;
            using Element = typename std::decay_t<decltype(own)>::value_type;
            const size_t size = own.size();
            const size_t slice = std::max<size_t>(1, g_joinSlice / sizeof(Element));
            for (size_t begin = 0; begin < size;) {
                const size_t end = std::min(size, begin + slice);
                if (first[t] + end > pool.size())
                    TakePagesOnThreads(pool.data() + pool.size(),
                                       (first[t] + end - pool.size()) * sizeof(pool[0]), threads);
                // Every element of the slice is written by the threads below.
                using Joined = typename std::decay_t<decltype(pool)>::value_type;
                if constexpr (std::is_trivially_copyable_v<Joined> && std::is_trivially_destructible_v<Joined>)
                    CHmGrowUnwritten(pool, first[t] + end);
                else
                    pool.resize(first[t] + end);
                const size_t length = end - begin;
                // Elements with something to destroy are taken from the
                // front of what is left of the part, which moves up after
                // each slice: its end is destroyed while still in memory.
                const size_t at = std::is_trivially_destructible_v<Element> ? begin : 0;
                OnThreads(threads, [&](unsigned share) {
                    const size_t from = length * share / threads;
                    const size_t to = length * (share + 1) / threads;
                    put(own, at + from, at + to, pool.begin() + std::ptrdiff_t(first[t] + begin + from), t);
                });
                if constexpr (std::is_trivially_destructible_v<Element>) {
                    GiveBackBefore(own, end);
                } else {
                    own.erase(own.begin(), own.begin() + std::ptrdiff_t(length));
                    CHmReleaseSpare(own);
                }
                begin = end;
            }
            own = std::decay_t<decltype(own)>();
        }
    };
    const auto move = [](auto& own, size_t from, size_t to, auto out, unsigned) {
        std::move(own.begin() + std::ptrdiff_t(from), own.begin() + std::ptrdiff_t(to), out);
    };
    join(&Builder::Pools::primitives, m_primitives, firstPrimitive, primitives,
         [&](const CHmLargeVector<PackedPrimitive>& own, size_t from, size_t to, auto out, unsigned t) {
             const uint32_t pointShift = uint32_t(firstPoint[t]);
             const uint32_t textShift = uint32_t(firstText[t]);
             const uint32_t curveShift = uint32_t(firstCurve[t]);
             for (size_t i = from; i < to; ++i) {
                 PackedPrimitive primitive = own[i];
                 primitive.style = styleOf[t][primitive.style];
                 primitive.first += primitive.kind == kText    ? textShift
                                    : primitive.kind == kCurve ? curveShift
                                                               : pointShift;
                 *out++ = primitive;
             }
         });
    join(&Builder::Pools::points, m_points, firstPoint, points, move);
    join(&Builder::Pools::texts, m_texts, firstText, texts, move);
    join(&Builder::Pools::curves, m_curves, firstCurve, curves, move);
    for (FillPart& part : parts)
        part.pools = Builder::Pools();
    if (!runs.empty() && !m_itemOf.TakeRuns(runs, items, m_items)) {
        runs.clear();
        OnThreads(threads, numberInIndex);
    }
    m_itemOf.AddSize(items);
    // The pools' last huge pages were taken whole, and the texts' pool was
    // set aside for more than it may hold: what lies beyond the elements
    // goes back before the items are placed and the pools laid out.
    ReleaseSpare();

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
    own.into = part.into;
    own.texts = part.texts;
    own.shared = part.shared;
    own.stop = part.stop;
    own.abort = part.abort;
    // Its pools hold a batch at a time, in room kept for the next.
    own.pools.primitives.reserve(2 * kBatchPrimitives);
    own.pools.points.reserve(2 * kBatchPoints);
    own.pools.texts.reserve(2 * kBatchTexts);
    own.pools.curves.reserve(2 * kBatchCurves);
    FillRunInto(own, entities, layers, linetypes);
    if (own.overflowed) {
        // Until the join copies what the cache's pools had no room for, the
        // run's pools hold it and no more: the rest of their last pages
        // goes back.
        CHmReleaseSpare(own.pools.primitives);
        CHmReleaseSpare(own.pools.points);
        CHmReleaseSpare(own.pools.curves);
        CHmReleaseSpare(own.pools.texts);
    }
    part = std::move(own);
}

void CHmDrawingCache::FillRunInto(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                                  const NameTable& linetypes) const
{
    const size_t count = part.end - part.begin;
    part.fates.assign(count, FillPart::kAbsent);
    if (!part.into)
        part.items.reserve(count);
    Builder::Pools& pools = part.pools;
    if (!part.shared) {
        pools.primitives.reserve(count);
        pools.points.reserve(count * kPointsReserved);
        pools.curves.reserve(count * kCurveReserved);
    }
    // Unless counted beforehand (none counted again counts none).
    if (part.texts == 0) {
        for (size_t i = 0; i < count; ++i) {
            const OdDbStub* stub = entities[part.begin + i];
            if (stub && stub->objectClass() == OdDbText::desc())
                ++part.texts;
        }
    }
    if (!part.shared)
        pools.texts.reserve(part.texts);
    Builder builder(*this, layers, linetypes, pools);
    // The sizes of a batch (see PutBatch()): primitives, points, texts and
    // curve words.
    const size_t elements = g_batchElements;
    const std::array<size_t, 4> batch = elements ? std::array<size_t, 4>{elements, elements, elements, elements}
                                                 : std::array<size_t, 4>{kBatchPrimitives, kBatchPoints,
                                                                         kBatchTexts, kBatchCurves};
    // The groups each entity reads, filled anew for each.
    OdDxfGroupList lent;
    const OdRxClass* lastClass = nullptr;
    bool lastIsEntity = false;
    if (part.itemOf) {
        part.rewritten.reserve(count);
        part.moved.reserve(count);
    }
    for (size_t i = 0; i < count; ++i) {
        // Told to stop (a fill only): the entities from here stay absent.
        if (part.stop && (i & kStopCheckMask) == 0) {
            if (part.abort && part.abort->ShouldStop())
                part.stop->store(true, std::memory_order_relaxed);
            if (part.stop->load(std::memory_order_relaxed))
                break;
        }
        OdDbStub* stub = entities[part.begin + i];
        if (part.shared && !part.overflowed
            && (pools.primitives.size() >= batch[0] || pools.points.size() >= batch[1]
                || pools.texts.size() >= batch[2] || pools.curves.size() >= batch[3]))
            PutBatch(part);
        if (part.itemOf)
            AskForItemAhead(part.itemOf + part.begin, i, count);
        if (!part.owner.isNull()) {
            // Its owner lies in its groups: read here, beside its drawing,
            // rather than in a walk of its own.
            const OdDbObject* made = stub && !stub->isErased() ? stub->madeObject() : nullptr;
            if (!made || made->ownerId() != part.owner) {
                // An erased entity's item dies: that needs no drawing, nor
                // the calling thread.
                if (part.itemOf && stub && stub->isErased())
                    part.fates[i] = FillPart::kErased;
                continue;
            }
        }
        if (IsErasedEntity(stub)) {
            Item dead;
            dead.id = OdDbObjectId(stub);
            if (part.into)
                part.into[part.present] = dead;
            else
                part.items.push_back(dead);
            part.fates[i] = FillPart::kBuilt;
            ++part.present;
            continue;
        }
        if (!stub || !stub->hasObject() || stub->isErased())
            continue;
        // Only the entity's own record is opened here: kinds that read
        // others are left to the calling thread.
        const OdRxClass* type = stub->objectClass();
        if (!Builder::ReadsOnlyItself(type)) {
            if (type->isDerivedFrom(OdDbEntity::desc())) {
                if (part.into) {
                    part.into[part.present] = Item();
                    part.into[part.present].id = OdDbObjectId(stub);
                }
                part.fates[i] = FillPart::kDeferred;
                ++part.present;
            }
            continue;
        }
        // Read without making an object not made yet, and held by the reader
        // alone: no count of a shared object changes for it.
        const OdDbRecordReader reader(stub);
        const OdDbObject* object = reader.object();
        if (!object)
            continue;
        // Entities come in runs of one class: the last class's verdict spares
        // a walk up the class tree for each.
        const OdRxClass* objectClass = object->isA();
        if (objectClass != lastClass) {
            lastClass = objectClass;
            lastIsEntity = objectClass && objectClass->isDerivedFrom(OdDbEntity::desc());
        }
        if (!lastIsEntity)
            continue;
        const OdDbEntity* entity = static_cast<const OdDbEntity*>(object);
        const size_t primitives = pools.primitives.size();
        const size_t points = pools.points.size();
        const size_t texts = pools.texts.size();
        const size_t curves = pools.curves.size();
        Item item;
        item.id = OdDbObjectId(stub);
        const OdDbLentGroups lending(entity, lent);
        try {
            builder.BuildItem(item, *entity);
            const bool patternPending = builder.TakePatternPending();
            bool moved = false;
            // A hatch still to be drawn with the user's pattern is drawn
            // again on the calling thread anyway.
            if (part.itemOf && !patternPending && Rewrite(part.itemOf[part.begin + i], item, part, moved)) {
                pools.primitives.resize(primitives);
                pools.points.resize(points);
                pools.texts.resize(texts);
                pools.curves.resize(curves);
                part.fates[i] = FillPart::kRewritten;
                part.rewritten.push_back(part.itemOf[part.begin + i]);
                if (moved)
                    part.moved.push_back(part.itemOf[part.begin + i]);
                continue;
            }
            if (part.into)
                part.into[part.present] = item;
            else
                part.items.push_back(item);
            part.fates[i] = FillPart::kBuilt;
            ++part.present;
            if (patternPending)
                part.patternPending.push_back(i);
        } catch (const Builder::Deferred&) {
            pools.primitives.resize(primitives);
            pools.points.resize(points);
            pools.texts.resize(texts);
            pools.curves.resize(curves);
            if (part.into) {
                part.into[part.present] = Item();
                part.into[part.present].id = OdDbObjectId(stub);
            }
            part.fates[i] = FillPart::kDeferred;
            ++part.present;
        }
    }
    if (part.shared && !part.overflowed)
        PutBatch(part);
}

void CHmDrawingCache::PutBatch(FillPart& part) const
{
    SharedPools& shared = *part.shared;
    Builder::Pools& pools = part.pools;
    enum { kPrimitives = SharedPools::kPrimitives, kPoints = SharedPools::kPoints, kTexts = SharedPools::kTexts,
           kCurves = SharedPools::kCurves, kPools = SharedPools::kPools };
    const std::array<size_t, kPools> sizes = {pools.primitives.size(), pools.points.size(), pools.texts.size(),
                                              pools.curves.size()};
    // The room of each pool, after what the batches before claimed. Should
    // one pool have none left, what this batch claimed in the others lies
    // there unread (after the runs, the compaction drops it).
    std::array<size_t, kPools> at{};
    for (int k = 0; k < kPools; ++k) {
        size_t claimed = shared.claimed[k].load(std::memory_order_relaxed);
        do {
            if (claimed > shared.room[k] || sizes[k] > shared.room[k] - claimed) {
                part.overflowed = true;
                return;
            }
        } while (!shared.claimed[k].compare_exchange_weak(claimed, claimed + sizes[k], std::memory_order_relaxed));
        at[k] = claimed;
    }
    if (part.styleMap.size() < pools.styles.size()) {
        const std::lock_guard<std::mutex> lock(shared.styles);
        for (size_t style = part.styleMap.size(); style < pools.styles.size(); ++style)
            part.styleMap.push_back(m_styles.Index(pools.styles[style]));
    }
    PackedPrimitive* out = shared.primitives + at[kPrimitives];
    for (PackedPrimitive primitive : pools.primitives) {
        primitive.first += uint32_t(primitive.kind == kText    ? at[kTexts]
                                    : primitive.kind == kCurve ? at[kCurves]
                                                               : at[kPoints]);
        primitive.style = part.styleMap[primitive.style];
        *out++ = primitive;
    }
    std::copy(pools.points.begin(), pools.points.end(), shared.points + at[kPoints]);
    std::move(pools.texts.begin(), pools.texts.end(), shared.texts + at[kTexts]);
    std::copy(pools.curves.begin(), pools.curves.end(), shared.curves + at[kCurves]);
    // The batch's items name their primitives where they now lie; those
    // without any (left to the calling thread, of erased entities) are
    // left as they are.
    for (size_t i = part.flushedPresent; i < part.present; ++i)
        if (part.into[i].primitiveCount > 0)
            part.into[i].firstPrimitive += uint32_t(at[kPrimitives]);
    part.flushedPresent = part.present;
    pools.primitives.clear();
    pools.points.clear();
    pools.texts.clear();
    pools.curves.clear();
}

void CHmDrawingCache::AskForItemAhead(const uint32_t* itemOf, size_t i, size_t count) const
{
    // The items lie in place order, not in the drawing's: each item, its
    // primitives and their elements are a miss in memory apart. The item is
    // asked for first, its first primitive once it has had time to arrive,
    // and that primitive's elements last (as a frame asks for them).
    constexpr size_t kItemAhead = 12;
    constexpr size_t kPrimitiveAhead = 8;
    constexpr size_t kElementsAhead = 4;
    if (i + kItemAhead < count && itemOf[i + kItemAhead] < m_items.size())
        __builtin_prefetch(&m_items[itemOf[i + kItemAhead]], 1);
    if (i + kPrimitiveAhead < count && itemOf[i + kPrimitiveAhead] < m_items.size()) {
        const Item& item = m_items[itemOf[i + kPrimitiveAhead]];
        if (item.primitiveCount > 0 && item.firstPrimitive < m_primitives.size())
            __builtin_prefetch(&m_primitives[item.firstPrimitive], 1);
    }
    if (i + kElementsAhead < count && itemOf[i + kElementsAhead] < m_items.size()) {
        const Item& item = m_items[itemOf[i + kElementsAhead]];
        if (item.primitiveCount > 0 && item.firstPrimitive < m_primitives.size()) {
            const PackedPrimitive& primitive = m_primitives[item.firstPrimitive];
            if (primitive.kind == kText) {
                if (primitive.first < m_texts.size())
                    __builtin_prefetch(&m_texts[primitive.first], 1);
            } else if (primitive.kind == kCurve) {
                if (primitive.first < m_curves.size())
                    __builtin_prefetch(&m_curves[primitive.first], 1);
            } else if (primitive.first < m_points.size()) {
                __builtin_prefetch(&m_points[primitive.first], 1);
            }
        }
    }
}

bool CHmDrawingCache::Rewrite(uint32_t index, const Item& made, FillPart& part, bool& moved) const
{
    Builder::Pools& pools = part.pools;
    if (!g_rewriting || index >= m_items.size())
        return false;
    Item& item = m_items[index];
    // A reference drawn from its block is drawn on the calling thread.
    if (item.compound || item.primitiveCount != made.primitiveCount)
        return false;
    const PackedPrimitive* was = m_primitives.data() + item.firstPrimitive;
    const PackedPrimitive* now = pools.primitives.data() + made.firstPrimitive;
    // Each old primitive's elements after the one before's in its pool, so
    // that no two share any (a wipeout's fill and frame share theirs), and
    // within the pool: written one primitive at a time, the new elements of
    // one would otherwise land on another's.
    enum { kPoints, kTexts, kCurves, kPools };
    size_t end[kPools] = {0, 0, 0};
    const size_t size[kPools] = {m_points.size(), m_texts.size(), m_curves.size()};
    for (uint32_t k = 0; k < item.primitiveCount; ++k) {
        if (was[k].kind != now[k].kind || was[k].count != now[k].count || was[k].mask != now[k].mask
            || was[k].field != now[k].field)
            return false;
        const int pool = was[k].kind == kText ? kTexts : was[k].kind == kCurve ? kCurves : kPoints;
        const size_t taken = was[k].kind == kText ? 1 : was[k].count;
        if (was[k].first < end[pool] || was[k].first + taken > size[pool])
            return false;
        end[pool] = was[k].first + taken;
    }
    for (uint32_t k = 0; k < item.primitiveCount; ++k) {
        PackedPrimitive written = now[k];
        written.first = was[k].first;
        const PackedPrimitive& from = now[k];
        if (from.kind == kText)
            m_texts[written.first] = std::move(pools.texts[from.first]);
        else if (from.kind == kCurve)
            std::copy_n(pools.curves.begin() + from.first, from.count, m_curves.begin() + written.first);
        else
            std::copy_n(pools.points.begin() + from.first, from.count, m_points.begin() + written.first);
        m_primitives[item.firstPrimitive + k] = written;
    }
    moved = item.alive != made.alive || std::memcmp(&item.bounds, &made.bounds, sizeof(CHmBox)) != 0;
    item.bounds = made.bounds;
    item.layer = made.layer;
    item.alive = made.alive;
    item.compound = made.compound;
    return true;
}

void CHmDrawingCache::TakeChangedEntities()
{
    CHmLargeVector<OdDbObjectId> heard;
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
    // The list's room serves the next change: a step on everything (and its
    // U, and its REDO) would otherwise take it anew each time, megabytes of
    // fresh pages the system clears first.
    if (m_changedEntities.empty()) {
        heard.clear();
        heard.swap(m_changedEntities);
    }
}

void CHmDrawingCache::UpdateItems(std::vector<uint32_t> indices)
{
    // A drawing that has gone leaves nothing to read.
    if (!m_db)
        return;
    const size_t itemCount = m_items.size();
    // Each item once, in the drawing's order. A step on everything hears of
    // most items, often twice (a command and its undo): marks over the items
    // take them in order without sorting millions of numbers.
    if (indices.size() >= 4096 && indices.size() * 16 >= itemCount) {
        std::vector<uint8_t> heard(itemCount, 0);
        for (uint32_t index : indices)
            if (index < itemCount)
                heard[index] = 1;
        indices.clear();
        for (size_t index = 0; index < itemCount; ++index)
            if (heard[index])
                indices.push_back(uint32_t(index));
    } else {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        indices.erase(std::lower_bound(indices.begin(), indices.end(), uint32_t(std::min<size_t>(itemCount, UINT32_MAX))),
                      indices.end());
    }
    // Threads pay off for many entities only.
    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>(
        {threads, kMostThreads, std::max<size_t>(1, indices.size() / g_fillMinimumPerThread)}));
    if (threads <= 1) {
        for (uint32_t index : indices)
            UpdateEntity(m_items[index].id);
        return;
    }

    // Entities still in the block are drawn on threads; the others (erased,
    // gone elsewhere, not made) and what the threads leave are drawn here.
    // Whether an entity is still in the block is read by the threads that
    // draw it.
    std::vector<OdDbStub*> entities(indices.size());
    OnThreads(threads, [&](unsigned t) {
        const size_t begin = indices.size() * t / threads;
        const size_t end = indices.size() * (t + 1) / threads;
        for (size_t i = begin; i < end; ++i)
            entities[i] = m_items[indices[i]].id.stub();
    });
    const std::vector<uint32_t> threaded = std::move(indices);
    std::vector<uint32_t> here;

    NameTable layers;
    NameTable linetypes;
    PrepareThreads(layers, linetypes);
    std::vector<FillPart> parts(threads);
    for (unsigned t = 0; t < threads; ++t) {
        parts[t].begin = entities.size() * t / threads;
        parts[t].end = entities.size() * (t + 1) / threads;
    }
    for (FillPart& part : parts) {
        part.pools.ownStyles = true;
        part.owner = m_blockId;
        part.itemOf = threaded.data();
    }
    OnThreads(threads, [&](unsigned t) { FillRunInto(parts[t], entities, layers, linetypes); });
    // The items of erased entities die as Kill() has them die, each on the
    // thread of its run (an ERASE of half the drawing took half a million
    // of them to this thread, one at a time); the index and the place
    // order learn of them here.
    std::vector<std::vector<uint32_t>> killedBy(threads);
    std::vector<size_t> deadBy(threads, 0);
    OnThreads(threads, [&](unsigned t) {
        const FillPart& part = parts[t];
        for (size_t i = part.begin; i < part.end; ++i) {
            if (part.fates[i - part.begin] != FillPart::kErased)
                continue;
            Item& item = m_items[threaded[i]];
            deadBy[t] += item.primitiveCount;
            item.alive = false;
            item.primitiveCount = 0;
            killedBy[t].push_back(threaded[i]);
        }
    });
    size_t killedPrimitives = 0;
    {
        size_t killed = 0;
        for (unsigned t = 0; t < threads; ++t) {
            killed += killedBy[t].size();
            killedPrimitives += deadBy[t];
        }
        m_deadPrimitives += killedPrimitives;
        if (killed > 0) {
            m_staleItems.reserve(m_staleItems.size() + killed);
            if (!m_displaced.empty())
                m_displacedItems.reserve(m_displacedItems.size() + killed);
            for (std::vector<uint32_t>& killedHere : killedBy) {
                for (const uint32_t index : killedHere) {
                    StaleInIndex(index);
                    Displace(index);
                }
                killedHere = std::vector<uint32_t>();
            }
        }
    }
    const std::vector<std::vector<uint32_t>> styleOf = CacheStyles(parts);
    // The items rewritten where they lay take the cache's styles; those
    // that moved are for the index and the place order to learn of, as
    // the items the runs drew elsewhere are below.
    size_t rewritten = 0;
    size_t moved = 0;
    for (const FillPart& part : parts) {
        rewritten += part.rewritten.size();
        moved += part.moved.size();
    }
    if (rewritten > 0) {
        OnThreads(threads, [&](unsigned t) {
            const std::vector<uint32_t>& styles = styleOf[t];
            const std::vector<uint32_t>& items = parts[t].rewritten;
            for (size_t k = 0; k < items.size(); ++k) {
                // As the run asked for them (see AskForItemAhead()).
                if (k + 8 < items.size())
                    __builtin_prefetch(&m_items[items[k + 8]]);
                if (k + 4 < items.size())
                    __builtin_prefetch(&m_primitives[m_items[items[k + 4]].firstPrimitive], 1);
                const Item& item = m_items[items[k]];
                for (uint32_t p = 0; p < item.primitiveCount; ++p) {
                    PackedPrimitive& primitive = m_primitives[item.firstPrimitive + p];
                    primitive.style = styles[primitive.style];
                }
            }
            parts[t].rewritten = std::vector<uint32_t>();
        });
        g_rewritten += rewritten;
    }
    if (moved > 0) {
        // Many moved: the index is built anew and the items placed anew, as
        // UpdateIndex() and LayOutChanged() would.
        if (moved >= 4096 && moved * 16 >= itemCount)
            LoadIndex();
        else
            for (const FillPart& part : parts)
                for (const uint32_t index : part.moved)
                    StaleInIndex(index);
        if (m_rows > 0) {
            if (ManyDisplaced(moved)) {
                Place();
            } else {
                if (!m_displaced.empty())
                    m_displacedItems.reserve(m_displacedItems.size() + moved);
                for (const FillPart& part : parts)
                    for (const uint32_t index : part.moved)
                        Displace(index);
            }
        }
        for (FillPart& part : parts)
            part.moved = std::vector<uint32_t>();
    }

    enum { kPrimitives, kPoints, kTexts, kCurves, kPools };
    std::vector<std::array<size_t, kPools>> first(threads + 1);
    first[0] = {m_primitives.size(), m_points.size(), m_texts.size(), m_curves.size()};
    for (unsigned t = 0; t < threads; ++t) {
        const Builder::Pools& pools = parts[t].pools;
        first[t + 1] = {first[t][kPrimitives] + pools.primitives.size(), first[t][kPoints] + pools.points.size(),
                        first[t][kTexts] + pools.texts.size(), first[t][kCurves] + pools.curves.size()};
    }
    if (first[threads][kPrimitives] > UINT32_MAX || first[threads][kPoints] > UINT32_MAX
        || first[threads][kTexts] > UINT32_MAX || first[threads][kCurves] > UINT32_MAX)
        throw std::bad_alloc();
    // The primitives the change leaves dead: the old ones of the items the
    // runs drew again.
    std::vector<size_t> replacedBy(threads, 0);
    // And the items they bring back: dead before (their entities erased),
    // alive now.
    std::vector<size_t> revivedBy(threads, 0);
    OnThreads(threads, [&](unsigned t) {
        const FillPart& part = parts[t];
        size_t replacedHere = 0;
        size_t revivedHere = 0;
        size_t made = 0;
        for (size_t i = part.begin; i < part.end; ++i) {
            if (part.fates[i - part.begin] != FillPart::kBuilt)
                continue;
            const Item& item = m_items[threaded[i]];
            replacedHere += item.primitiveCount;
            revivedHere += !item.alive && part.items[made].alive;
            ++made;
        }
        replacedBy[t] = replacedHere;
        revivedBy[t] = revivedHere;
    });
    size_t dead = m_deadPrimitives;
    size_t revived = 0;
    for (unsigned t = 0; t < threads; ++t) {
        dead += replacedBy[t];
        revived += revivedBy[t];
    }
    // What the runs left is drawn here afterwards, and so are the hatches
    // whose pattern a file of the user's may give.
    for (const FillPart& part : parts) {
        auto pending = part.patternPending.begin();
        for (size_t i = part.begin; i < part.end; ++i) {
            const FillPart::Fate fate = part.fates[i - part.begin];
            if (fate == FillPart::kAbsent || fate == FillPart::kDeferred)
                here.push_back(threaded[i]);
            else if (pending != part.patternPending.end() && *pending == i - part.begin) {
                ++pending;
                here.push_back(threaded[i]);
            }
        }
    }
    // The items drawn here leave their old primitives dead too, and take
    // about as many new ones.
    size_t drawnHere = 0;
    for (uint32_t index : here)
        drawnHere += m_items[index].primitiveCount;
    // A change that leaves much of the pools dead (a step on everything
    // leaves half of them dead, give or take a few, and a compaction due
    // soon) has them laid out anew at once, as a fill lays them, rather than
    // grown by the runs' pools on this thread and copied again when
    // compacted: from two fifths of them dead, which a change of about two
    // thirds of the primitives leaves.
    // The primitives of the items killed above count as those of the items
    // drawn here, as when they were killed here: an ERASE of half the
    // drawing, which leaves nothing to draw, kills the items and places them
    // anew rather than lay every pool out.
    const bool mostlyDead = dead + drawnHere > 0
        && (dead + drawnHere) * 5 >= (first[threads][kPrimitives] + drawnHere + killedPrimitives) * 2;
    // So does one that brings many items back (U of an ERASE of half the
    // drawing leaves nothing dead but brings half the items back): grown,
    // the pools would hold their geometry after all the rest, and the items
    // would be placed anew, far from it, out of the order the frames walk.
    const bool placedAnew = m_rows > 0 && revived > 0 && ManyDisplaced(revived);
    if (mostlyDead || placedAnew) {
        LayOutChanged(parts, threaded, styleOf);
    } else {
        // Each run's pools go after the cache's, side by side, and its items
        // take the places of the old ones: the pools grow once, and every run
        // moves its own share on its thread.
        m_primitives.resize(first[threads][kPrimitives]);
        m_points.resize(first[threads][kPoints]);
        m_texts.resize(first[threads][kTexts]);
        m_curves.resize(first[threads][kCurves]);
        // What each run takes the place of: the old items' primitives, and
        // the masks among the new ones.
        struct Replaced
        {
            size_t deadPrimitives = 0;
            size_t masks = 0;
            std::vector<uint32_t> installed;
        };
        std::vector<Replaced> replaced(threads);
        OnThreads(threads, [&](unsigned t) {
            FillPart& part = parts[t];
            Builder::Pools& pools = part.pools;
            Replaced& out = replaced[t];
            const uint32_t pointShift = uint32_t(first[t][kPoints]);
            const uint32_t textShift = uint32_t(first[t][kTexts]);
            const uint32_t curveShift = uint32_t(first[t][kCurves]);
            PackedPrimitive* primitive = m_primitives.data() + first[t][kPrimitives];
            for (PackedPrimitive made : pools.primitives) {
                made.first += made.kind == kText ? textShift : made.kind == kCurve ? curveShift : pointShift;
                made.style = styleOf[t][made.style];
                if (made.mask)
                    ++out.masks;
                *primitive++ = made;
            }
            std::copy(pools.points.begin(), pools.points.end(), m_points.begin() + std::ptrdiff_t(first[t][kPoints]));
            std::move(pools.texts.begin(), pools.texts.end(), m_texts.begin() + std::ptrdiff_t(first[t][kTexts]));
            std::copy(pools.curves.begin(), pools.curves.end(), m_curves.begin() + std::ptrdiff_t(first[t][kCurves]));
            pools = Builder::Pools();
            const uint32_t primitiveShift = uint32_t(first[t][kPrimitives]);
            out.installed.reserve(part.items.size());
            size_t built = 0;
            for (size_t i = part.begin; i < part.end; ++i) {
                if (part.fates[i - part.begin] != FillPart::kBuilt)
                    continue;
                // Each item is one run's alone: the runs write apart.
                const uint32_t index = threaded[i];
                Item& item = m_items[index];
                out.deadPrimitives += item.primitiveCount;
                Item made = part.items[built++];
                made.firstPrimitive += primitiveShift;
                made.id = item.id;
                made.number = index;
                item = made;
                out.installed.push_back(index);
            }
            part.items = CHmLargeVector<Item>();
        });
        // The index and the place order learn of the replaced items here, in
        // the drawing's order.
        size_t installed = 0;
        for (const Replaced& out : replaced)
            installed += out.installed.size();
        m_staleItems.reserve(m_staleItems.size() + installed);
        if (!m_displaced.empty())
            m_displacedItems.reserve(m_displacedItems.size() + installed);
        for (Replaced& out : replaced) {
            m_deadPrimitives += out.deadPrimitives;
            m_masks += out.masks;
            for (uint32_t index : out.installed) {
                StaleInIndex(index);
                Displace(index);
            }
            out = Replaced();
        }
    }
    for (uint32_t index : here)
        UpdateEntity(m_items[index].id);
    Changed();
    // Every item drawn again leaves as many dead primitives as live ones:
    // the pools are made compact at once rather than kept at twice their size.
    if (m_deadPrimitives > 4096 && m_deadPrimitives >= m_primitives.size() / 2)
        Compact();
    // Once so many are displaced (the items grown into the pools above, and
    // those drawn here), every band of every frame would read them all: they
    // are placed anew, as a compaction would place them.
    else if (m_rows > 0 && ManyDisplaced())
        Place();
}

void CHmDrawingCache::LayOutChanged(std::vector<FillPart>& parts, const std::vector<uint32_t>& built,
                                    const std::vector<std::vector<uint32_t>>& styleOf)
{
    const unsigned runs = unsigned(parts.size());
    const size_t count = m_items.size();
    // Where each item's geometry lies until the pools are laid out, by
    // number: 0 in the cache's pools, t + 1 in run t's.
    static_assert(kMostThreads < 255, "a run's number fits a byte");
    CHmLargeVector<uint8_t> source;
    SizeOnThreads(source, count, runs);
    // The runs' items take the places of the old ones, each run's on its
    // thread: the items are the runs' alone.
    std::vector<size_t> installedBy(runs, 0);
    std::vector<size_t> masksBy(runs, 0);
    OnThreads(runs, [&](unsigned t) {
        FillPart& part = parts[t];
        size_t masks = 0;
        for (const PackedPrimitive& made : part.pools.primitives)
            masks += made.mask;
        size_t taken = 0;
        for (size_t i = part.begin; i < part.end; ++i) {
            if (part.fates[i - part.begin] != FillPart::kBuilt)
                continue;
            const uint32_t index = built[i];
            Item& item = m_items[index];
            Item made = part.items[taken++];
            made.id = item.id;
            made.number = index;
            item = made;
            source[index] = uint8_t(t + 1);
        }
        installedBy[t] = taken;
        masksBy[t] = masks;
        part.items = CHmLargeVector<Item>();
    });
    size_t installed = 0;
    for (unsigned t = 0; t < runs; ++t) {
        installed += installedBy[t];
        m_masks += masksBy[t];
    }
    const auto eachInstalled = [&](const auto& take) {
        for (const FillPart& part : parts)
            for (size_t i = part.begin; i < part.end; ++i)
                if (part.fates[i - part.begin] == FillPart::kBuilt)
                    take(built[i]);
    };
    // The items are placed anew where so many changed that the compaction
    // would place them (see Compact()); otherwise they stay in their slots
    // and are read from the list of those that changed.
    if (m_rows > 0) {
        if (ManyDisplaced(installed)) {
            Place();
        } else {
            if (!m_displaced.empty())
                m_displacedItems.reserve(m_displacedItems.size() + installed);
            eachInstalled([this](uint32_t index) { Displace(index); });
        }
    }
    // The index learns of them as UpdateIndex() would: built anew, at its
    // first query, once many changed.
    if (installed >= 4096 && installed * 16 >= count)
        LoadIndex();
    else
        eachInstalled([this](uint32_t index) { StaleInIndex(index); });

    // Every pool laid out in the order of the slots, each primitive's
    // elements taken from the pools it was drawn into, a pool at a time:
    // the cache's and the runs' pool of a kind are given back once it is
    // laid.
    const unsigned threads = PlaceThreads(count);
    const auto run = [&](unsigned t) { return std::make_pair(count * t / threads, count * (t + 1) / threads); };
    const auto primitivesOf = [&](const Item& item) {
        const uint8_t from = source[item.number];
        return (from == 0 ? m_primitives.data() : parts[from - 1].pools.primitives.data()) + item.firstPrimitive;
    };
    enum { kPrimitives, kPoints, kTexts, kCurves };
    const PoolStarts first = StartsOfRuns(m_items, threads, primitivesOf);
    const auto lay = [&](auto member, auto& pool, int which, const auto& holds) {
        using Pool = std::decay_t<decltype(pool)>;
        Pool laid = LayOutInSlotOrder<Pool>(
            m_items, threads, first, which,
            [&](const Item& item) -> Pool& {
                const uint8_t from = source[item.number];
                return from == 0 ? pool : parts[from - 1].pools.*member;
            },
            primitivesOf, holds);
        pool.swap(laid);
        laid = Pool();
        for (FillPart& part : parts)
            part.pools.*member = Pool();
    };
    lay(&Builder::Pools::points, m_points, kPoints,
        [](const PackedPrimitive& p) { return p.kind != kText && p.kind != kCurve; });
    lay(&Builder::Pools::curves, m_curves, kCurves, [](const PackedPrimitive& p) { return p.kind == kCurve; });
    lay(&Builder::Pools::texts, m_texts, kTexts, [](const PackedPrimitive& p) { return p.kind == kText; });
    // The primitives last, in the cache's styles.
    CHmLargeVector<PackedPrimitive> primitives;
    SizeOnThreads(primitives, first[threads][kPrimitives], threads);
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t][kPrimitives];
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            Item& item = m_items.InSlot(slot);
            const uint8_t from = source[item.number];
            const PackedPrimitive* in = primitivesOf(item);
            PackedPrimitive* laid = primitives.data() + out;
            if (from == 0) {
                std::copy(in, in + item.primitiveCount, laid);
            } else {
                const std::vector<uint32_t>& styles = styleOf[from - 1];
                for (uint32_t i = 0; i < item.primitiveCount; ++i) {
                    laid[i] = in[i];
                    laid[i].style = styles[in[i].style];
                }
            }
            item.firstPrimitive = uint32_t(out);
            out += item.primitiveCount;
        }
    });
    m_primitives.swap(primitives);
    primitives = CHmLargeVector<PackedPrimitive>();
    for (FillPart& part : parts)
        part.pools = Builder::Pools();
    m_deadPrimitives = 0;
    ++g_laidOutAnew;
}

namespace {

// An element of a pool that nothing reads any more.
constexpr uint32_t kNowhere = UINT32_MAX;

// Moves each element i of pool to to[i], in place: to names each of the
// first live places once (the elements kept, in their new order) and leaves
// the others kNowhere (elements nothing reads, put after the live ones in
// their order, to be dropped). False, with nothing moved, when to does not
// name the live places exactly once each.
template <class Pool>
bool PermuteInPlace(Pool& pool, CHmLargeVector<uint32_t>& to, size_t live, unsigned threads)
{
    const size_t size = pool.size();
    // Each live element named once: then as many elements are named as are
    // live, none of them twice. The others, which nothing reads, go
    // after them in their order, and are dropped.
    std::vector<size_t> unnamed(threads + 1, 0);
    const auto share = [&](unsigned t) { return std::make_pair(size * t / threads, size * (t + 1) / threads); };
    OnThreads(threads, [&](unsigned t) {
        const auto [begin, end] = share(t);
        size_t none = 0;
        for (size_t i = begin; i < end; ++i)
            none += to[i] == kNowhere;
        unnamed[t + 1] = none;
    });
    for (unsigned t = 1; t <= threads; ++t)
        unnamed[t] += unnamed[t - 1];
    if (size - unnamed[threads] != live)
        return false;
    OnThreads(threads, [&](unsigned t) {
        const auto [begin, end] = share(t);
        uint32_t next = uint32_t(live + unnamed[t]);
        for (size_t i = begin; i < end; ++i)
            if (to[i] == kNowhere)
                to[i] = next++;
    });
    // Along each cycle of the table: the element carried goes where it
    // belongs and carries on with the one it displaces, each element read
    // and written once. Each entry done is set to its own place. A cycle's
    // next place is known only once the entry before it is read, a miss in
    // memory: the long cycles are cut at starts spread over the pool into
    // stretches walked side by side, a step of each in turn, so that their
    // misses overlap. A stretch ends at the next start along its cycle,
    // whose element was taken up before any stretch began: no two stretches
    // meet, and each thread walks a share of them.
    constexpr size_t kStretchesPerThread = 256;
    const size_t wanted = kStretchesPerThread * threads;
    struct Stretch
    {
        size_t at;
        typename Pool::value_type carried;
    };
    std::vector<Stretch> stretches;
    std::vector<bool> isStart(size, false);
    stretches.reserve(wanted);
    for (size_t k = 0; k < wanted && size > 0; ++k) {
        const size_t start = size * k / wanted;
        if (to[start] == start || isStart[start])
            continue;
        isStart[start] = true;
        stretches.push_back(Stretch{start, pool[start]});
    }
    for (Stretch& stretch : stretches) {
        const size_t start = stretch.at;
        stretch.at = to[start];
        to[start] = uint32_t(start);
    }
    const unsigned walkers = unsigned(std::min<size_t>(threads, std::max<size_t>(1, stretches.size() / 16)));
    OnThreads(walkers, [&](unsigned t) {
        std::vector<Stretch> walking;
        walking.reserve(stretches.size() / walkers + 1);
        for (size_t k = t; k < stretches.size(); k += walkers)
            walking.push_back(stretches[k]);
        while (!walking.empty()) {
            for (size_t k = 0; k < walking.size();) {
                Stretch& stretch = walking[k];
                const size_t at = stretch.at;
                if (isStart[at]) {
                    pool[at] = stretch.carried;
                    stretch = walking.back();
                    walking.pop_back();
                    continue;
                }
                std::swap(stretch.carried, pool[at]);
                const size_t next = to[at];
                to[at] = uint32_t(at);
                __builtin_prefetch(&to[next]);
                __builtin_prefetch(&pool[next], 1);
                stretch.at = next;
                ++k;
            }
        }
    });
    stretches = std::vector<Stretch>();
    isStart = std::vector<bool>();
    // The cycles no start fell on, short ones.
    constexpr unsigned kAhead = 16;
    for (size_t start = 0; start < size; ++start) {
        if (to[start] == start)
            continue;
        size_t ahead = start;
        for (unsigned step = 0; step < kAhead && to[ahead] != start; ++step) {
            ahead = to[ahead];
            __builtin_prefetch(&pool[ahead], 1);
        }
        auto carried = pool[start];
        size_t at = to[start];
        to[start] = uint32_t(start);
        while (at != start) {
            if (ahead != start && to[ahead] != start) {
                ahead = to[ahead];
                __builtin_prefetch(&pool[ahead], 1);
            }
            std::swap(carried, pool[at]);
            const size_t next = to[at];
            to[at] = uint32_t(at);
            at = next;
        }
        pool[start] = carried;
    }
    to = CHmLargeVector<uint32_t>();
    return true;
}

} // namespace

void CHmDrawingCache::ItemTable::Arrange(CHmLargeVector<uint32_t>& to)
{
    // In place, along the cycles of the order: a second table of the items
    // would hold them all twice. The cycles are walked as a pool's are
    // (PermuteInPlace), on threads, from where each item goes.
    const size_t count = to.size();
    const unsigned threads = PlaceThreads(count);
    if (count != m_slots.size() || !PermuteInPlace(m_slots, to, count, threads)) {
        // Not a permutation of the slots (never so for Place's tables, and
        // then to is as it was given): a copy puts each item where to says.
        CHmLargeVector<Item> arranged;
        SizeOnThreads(arranged, count, threads);
        OnThreads(threads, [&](unsigned t) {
            for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot)
                if (to[slot] < count)
                    arranged[to[slot]] = m_slots[slot];
        });
        m_slots.swap(arranged);
    }
    to = CHmLargeVector<uint32_t>();
    NumberSlots();
}

void CHmDrawingCache::ItemTable::NumberSlots()
{
    // Each number learns its slot: no two threads write one place. The
    // table it replaces, which names the slots before, goes first.
    const size_t count = m_slots.size();
    const unsigned threads = PlaceThreads(count);
    m_slotOf = CHmLargeVector<uint32_t>();
    CHmLargeVector<uint32_t> slotOf;
    SizeOnThreads(slotOf, count, threads);
    OnThreads(threads, [&](unsigned t) {
        for (size_t slot = count * t / threads, end = count * (t + 1) / threads; slot < end; ++slot)
            slotOf[m_slots[slot].number] = uint32_t(slot);
    });
    CHmReleaseSpare(slotOf);
    m_slotOf.swap(slotOf);
}

void CHmDrawingCache::ItemTable::SetSlotTableAside()
{
    // An empty table says each item lies in the slot of its number: only
    // one that names other slots is set aside.
    if (m_slotOf.empty())
        return;
    m_slotOf = CHmLargeVector<uint32_t>();
    m_slotTableAside = true;
}

void CHmDrawingCache::ItemTable::MakeSlotTableAgain()
{
    if (!m_slotTableAside)
        return;
    m_slotTableAside = false;
    NumberSlots();
}

void CHmDrawingCache::ForgetPlaces()
{
    // The index of a placed cache holds only the items after every cell:
    // the index of one not placed holds every item.
    if (m_rows > 0)
        LoadIndex();
    m_cellStart = std::vector<uint32_t>();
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
    // About sixteen items a cell, but cells no smaller than all but a few
    // items: an item taller or wider than its cell lies after every cell,
    // where every band of a frame reads it, and with many items to a
    // drawing and as many more cells most of them would.
    size_t rows = std::clamp<size_t>(size_t(std::sqrt(double(count) / 16.0)), 1, 1024);
    {
        std::vector<double> shares;
        const size_t every = std::max<size_t>(1, count / 65536);
        shares.reserve(count / every + 1);
        for (size_t i = 0; i < count; i += every) {
            const Item& item = m_items.InSlot(i);
            if (item.alive)
                shares.push_back(std::max((double(item.bounds.maxY) - item.bounds.minY) / (highY - lowY),
                                          (double(item.bounds.maxX) - item.bounds.minX) / (highX - lowX)));
        }
        if (!shares.empty()) {
            const auto large = shares.begin() + std::ptrdiff_t(shares.size() * 19 / 20);
            std::nth_element(shares.begin(), large, shares.end());
            const double fit = 1.0 / *large;
            if (*large > 0.0 && std::isfinite(fit))
                rows = std::clamp<size_t>(size_t(std::min(fit, double(rows))), 1, rows);
        }
    }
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
    // it leave off. Dead items (of erased entities) go last, after the
    // others, where no frame reads them.
    const size_t others = rows * rows;
    const size_t dead = others + 1;
    const size_t cells = others + 2;
    // Mapped pools, not the heap's: given back at once when dropped, before
    // the compaction that follows needs its room.
    CHmLargeVector<uint32_t> keys;
    SizeOnThreads<NewEntries::kUnwritten>(keys, count, threads);
    std::vector<std::vector<uint32_t>> counted(threads);
    OnThreads(threads, [&](unsigned t) {
        std::vector<uint32_t>& inCell = counted[t];
        inCell.assign(cells, 0);
        const auto [begin, end] = run(t);
        for (size_t i = begin; i < end; ++i) {
            const Item& item = m_items.InSlot(i);
            size_t key = item.alive ? others : dead;
            if (item.alive && double(item.bounds.maxY) - item.bounds.minY <= rowHeight
                && double(item.bounds.maxX) - item.bounds.minX <= columnWidth) {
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
    // Where each cell starts among the slots, the others after the last
    // cell, the dead after them, and the end.
    m_cellStart.assign(starts.begin(), starts.begin() + std::ptrdiff_t(dead + 1));
    m_cellStart.push_back(uint32_t(count));
    starts = std::vector<uint32_t>();
    // Each item's key gives way to its slot, in the same table: no second
    // table of the order is held beside it while the items are arranged.
    OnThreads(threads, [&](unsigned t) {
        std::vector<uint32_t>& next = counted[t];
        const auto [begin, end] = run(t);
        for (size_t i = begin; i < end; ++i)
            keys[i] = next[keys[i]]++;
        next = std::vector<uint32_t>();
    });
    m_items.Arrange(keys);
    m_rows = rows;
    m_placeLowX = lowX;
    m_placeLowY = lowY;
    m_columnWidth = columnWidth;
    m_rowHeight = rowHeight;
    m_placedItems = count;
    m_displaced.assign(count, false);
    LoadIndex();
}


template <class Pool, class Holds, class Walk>
bool CHmDrawingCache::LayInPlace(Pool& pool, const std::vector<std::array<size_t, 4>>& first, int which,
                                 const Holds& holds, const Walk& walk)
{
    // first[t][which]: where run t's share of the pool starts, laid out,
    // and first.back() the whole of it; the runs are the compaction's.
    const unsigned threads = unsigned(first.size() - 1);
    const size_t size = pool.size();
    const size_t live = first[threads][which];
    if (size >= kNowhere || live > size)
        return false;
    // Where each element goes: those of the primitives in slot order, one
    // after another, as a copy would lay them.
    CHmLargeVector<uint32_t> to;
    FillOnThreads(to, size, kNowhere, threads);
    std::atomic<bool> outside{false};
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t][which];
        walk(t, [&](const PackedPrimitive& primitive) {
            if (!holds(primitive))
                return;
            const uint32_t taken = primitive.count;
            if (size_t(primitive.first) + taken > size) {
                outside = true;
                out += taken;
                return;
            }
            // Primitives of other runs may name the same elements (then
            // the pool is copied instead): the stores are atomic.
            for (uint32_t k = 0; k < taken; ++k)
                __atomic_store_n(&to[size_t(primitive.first) + k], uint32_t(out + k), __ATOMIC_RELAXED);
            out += taken;
        });
    });
    if (outside)
        return false;
    if (!PermuteInPlace(pool, to, live, threads))
        return false;
    // The primitives name their new places, as the table gave them.
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t][which];
        walk(t, [&](PackedPrimitive& primitive) {
            if (!holds(primitive))
                return;
            primitive.first = uint32_t(out);
            out += primitive.count;
        });
    });
    pool.resize(live);
    CHmReleaseSpare(pool);
    ++g_laidInPlace;
    return true;
}

void CHmDrawingCache::ReleaseSpare()
{
    m_items.ReleaseSpare();
    CHmReleaseSpare(m_primitives);
    CHmReleaseSpare(m_points);
    CHmReleaseSpare(m_texts);
    CHmReleaseSpare(m_curves);
}

void CHmDrawingCache::Compact()
{
    // Once many items changed or came since they were placed, each band of
    // a frame would read them all: they are placed anew. The items keep
    // their numbers; only their slots change.
    if (m_rows > 0 && ManyDisplaced())
        Place();
    // Every item's geometry in the order of the slots (the place order),
    // dead primitives left out, a pool at a time: at its peak the
    // compaction holds one pool twice, not all.
    const size_t count = m_items.size();
    constexpr size_t kItemsPerThread = 65536;
    unsigned threads = g_fillThreads ? g_fillThreads.load() : odUsableCores();
    threads = unsigned(std::min<size_t>({threads, kMostThreads, std::max<size_t>(1, count / kItemsPerThread)}));
    enum { kPrimitives, kPoints, kTexts, kCurves };
    const auto run = [&](unsigned t) { return std::make_pair(count * t / threads, count * (t + 1) / threads); };
    const bool deadTexts = m_deadPrimitives > 0;
    // The primitives first, in place, where few are dead (a fresh fill):
    // each run's then lie one after another in slot order, and the pools'
    // layouts below read them so, rather than item by item all over their
    // pool. Else they are laid out last, copied.
    const bool ordered = LayPrimitivesInPlace(threads);
    // What each thread's run of slots holds, then where its share of each
    // pool starts.
    const auto primitivesOf = [&](const Item& item) { return m_primitives.data() + item.firstPrimitive; };
    const PoolStarts first = StartsOfRuns(m_items, threads, primitivesOf, ordered ? &m_primitives : nullptr);
    // Each primitive of run t, in slot order.
    const auto walk = [&](unsigned t, const auto& visit) {
        if (ordered) {
            for (size_t i = first[t][kPrimitives], end = first[t + 1][kPrimitives]; i < end; ++i)
                visit(m_primitives[i]);
            return;
        }
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            const Item& item = m_items.InSlot(slot);
            for (uint32_t i = 0; i < item.primitiveCount; ++i)
                visit(m_primitives[item.firstPrimitive + i]);
        }
    };
    // One pool laid out anew: each primitive of the kind it holds points to
    // its new place.
    const auto lay = [&](auto& pool, int which, const auto& holds) {
        using Pool = std::decay_t<decltype(pool)>;
        Pool laid = LayOutInSlotOrder<Pool>(
            m_items, threads, first, which, [&](const Item&) -> Pool& { return pool; }, primitivesOf, holds);
        pool.swap(laid);
    };
    const auto holdsPoints = [](const PackedPrimitive& p) { return p.kind != kText && p.kind != kCurve; };
    // The points are the largest pool: where few of them are dead (a fresh
    // fill), they are laid out in place, so that the compaction never holds
    // them twice (a table of where each goes, a quarter of their room, takes
    // the copy's place).
    const size_t livePoints = first[threads][kPoints];
    if (!(livePoints >= m_points.size() / 8 * 7 && LayInPlace(m_points, first, kPoints, holdsPoints, walk)))
        lay(m_points, kPoints, holdsPoints);
    // The curves too (a table of where each goes takes half their room).
    const auto holdsCurves = [](const PackedPrimitive& p) { return p.kind == kCurve; };
    const size_t liveCurves = first[threads][kCurves];
    if (!(liveCurves >= m_curves.size() / 8 * 7 && LayInPlace(m_curves, first, kCurves, holdsCurves, walk)))
        lay(m_curves, kCurves, holdsCurves);
    // Texts are read by the frames that draw them through QPainter, a few;
    // with none dead (a fresh fill) they stay where they are, which spares
    // the fill a second pool of them.
    if (deadTexts)
        lay(m_texts, kTexts, [](const PackedPrimitive& p) { return p.kind == kText; });
    m_deadPrimitives = 0;
    if (ordered)
        return;
    CHmLargeVector<PackedPrimitive> primitives;
    SizeOnThreads(primitives, first[threads][kPrimitives], threads);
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
}

bool CHmDrawingCache::LayPrimitivesInPlace(unsigned threads)
{
    const size_t count = m_items.size();
    const auto run = [&](unsigned t) { return std::make_pair(count * t / threads, count * (t + 1) / threads); };
    // Where each run's primitives start, laid out: from the items alone.
    std::vector<size_t> first(threads + 1, 0);
    OnThreads(threads, [&](unsigned t) {
        size_t sum = 0;
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot)
            sum += m_items.InSlot(slot).primitiveCount;
        first[t + 1] = sum;
    });
    for (unsigned t = 1; t <= threads; ++t)
        first[t] += first[t - 1];
    const size_t live = first[threads];
    if (!(live >= m_primitives.size() / 8 * 7 && m_primitives.size() < kNowhere))
        return false;
    // Each item's run of primitives goes where the slot order puts it.
    CHmLargeVector<uint32_t> to;
    FillOnThreads(to, m_primitives.size(), kNowhere, threads);
    std::atomic<bool> outside{false};
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t];
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            const Item& item = m_items.InSlot(slot);
            if (size_t(item.firstPrimitive) + item.primitiveCount > m_primitives.size()) {
                outside = true;
                out += item.primitiveCount;
                continue;
            }
            // Items of other runs may name the same primitives (then they
            // are copied instead): the stores are atomic.
            for (uint32_t i = 0; i < item.primitiveCount; ++i)
                __atomic_store_n(&to[size_t(item.firstPrimitive) + i], uint32_t(out + i), __ATOMIC_RELAXED);
            out += item.primitiveCount;
        }
    });
    if (outside || !PermuteInPlace(m_primitives, to, live, threads))
        return false;
    OnThreads(threads, [&](unsigned t) {
        size_t out = first[t];
        const auto [begin, end] = run(t);
        for (size_t slot = begin; slot < end; ++slot) {
            Item& item = m_items.InSlot(slot);
            item.firstPrimitive = uint32_t(out);
            out += item.primitiveCount;
        }
    });
    m_primitives.resize(live);
    CHmReleaseSpare(m_primitives);
    ++g_laidInPlace;
    return true;
}

bool CHmDrawingCache::PlacedSlotsMeeting(const CHmBox& box, std::vector<uint32_t>& found) const
{
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    std::vector<uint32_t> elsewhere;
    if (!PlacedRunsMeeting(box, runs, elsewhere))
        return false;
    for (const auto& run : runs)
        for (uint32_t slot = run.first; slot < run.second; ++slot)
            if (MeetsInPlace(m_items.InSlot(slot), box))
                found.push_back(slot);
    found.insert(found.end(), elsewhere.begin(), elsewhere.end());
    return true;
}

bool CHmDrawingCache::PlacedRunsMeeting(const CHmBox& box, std::vector<std::pair<uint32_t, uint32_t>>& runs,
                                        std::vector<uint32_t>& found) const
{
    Refresh();
    if (m_rows == 0)
        return false;
    PlacedCellRuns(box, runs);
    // The items after every cell, whose run goes on from the last cell's
    // when that cell is the last.
    const uint32_t begin = m_cellStart[m_rows * m_rows];
    const uint32_t end = m_cellStart[m_rows * m_rows + 1];
    if (begin < end) {
        if (!runs.empty() && runs.back().second == begin)
            runs.back().second = end;
        else
            runs.emplace_back(begin, end);
    }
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

void CHmDrawingCache::PlacedCellRuns(const CHmBox& box, std::vector<std::pair<uint32_t, uint32_t>>& runs,
                                     bool tight) const
{
    // Cells as the place order counts them; -1 and rows beyond either end.
    const auto cell = [this](double offset, double size) {
        const double number = std::floor(offset / size);
        return number >= 0.0 ? int64_t(std::min(number, double(m_rows))) : int64_t(-1);
    };
    // A small item's box reaches at most half a cell beyond the cell of its
    // centre: the cells up to a whole cell beyond the box, or (tight) those
    // its centre may lie in, half a cell beyond it (a hair more, for the
    // rounding of its centre).
    const int64_t last = int64_t(m_rows) - 1;
    size_t lowRow = 0;
    int64_t highRow = 0;
    size_t lowColumn = 0;
    int64_t highColumn = 0;
    if (tight) {
        const double reachX = m_columnWidth * 0.5000001;
        const double reachY = m_rowHeight * 0.5000001;
        lowRow = size_t(std::max<int64_t>(cell(box.minY - reachY - m_placeLowY, m_rowHeight), 0));
        highRow = std::min<int64_t>(cell(box.maxY + reachY - m_placeLowY, m_rowHeight), last);
        lowColumn = size_t(std::max<int64_t>(cell(box.minX - reachX - m_placeLowX, m_columnWidth), 0));
        highColumn = std::min<int64_t>(cell(box.maxX + reachX - m_placeLowX, m_columnWidth), last);
    } else {
        lowRow = size_t(std::max<int64_t>(cell(box.minY - m_placeLowY, m_rowHeight) - 1, 0));
        highRow = std::min<int64_t>(cell(box.maxY - m_placeLowY, m_rowHeight) + 1, last);
        lowColumn = size_t(std::max<int64_t>(cell(box.minX - m_placeLowX, m_columnWidth) - 1, 0));
        highColumn = std::min<int64_t>(cell(box.maxX - m_placeLowX, m_columnWidth) + 1, last);
    }
    const auto take = [&](uint32_t begin, uint32_t end) {
        if (begin >= end)
            return;
        // A row's run that goes on from the last one (a band of the whole
        // width) joins it.
        if (!runs.empty() && runs.back().second == begin)
            runs.back().second = end;
        else
            runs.emplace_back(begin, end);
    };
    if (highRow >= 0 && highColumn >= 0 && int64_t(lowColumn) <= highColumn)
        for (size_t row = lowRow; int64_t(row) <= highRow; ++row)
            take(m_cellStart[row * m_rows + lowColumn], m_cellStart[row * m_rows + size_t(highColumn) + 1]);
}
