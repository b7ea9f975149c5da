/*
 * Gathers drawing objects into an ordered selection, either by testing display cache items against
 * points, boxes, polygons and fences or by taking the last, previous, grouped or all items. A
 * selection step reduces its input to a list of item indices and hands it to Step, which resets
 * the counters, applies the filters and passes the ids on to Take, where remove and toggle mode
 * decide what happens. m_ids keeps the order and m_members the same ids for lookup; they differ
 * only while m_membersStale is set, or during a removing step until DropRemoved has run.
 * SetIdArray calls Take directly, without filters. The previous selections are shared by all sets,
 * one per database, behind a mutex.
 */
#include "render/CHmSelectionSet.h"

#include "render/CHmPrimitiveTests.h"
#include "render/CHmView.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLockedLayers.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

using namespace CHmPrimitiveTests;

namespace {

// Where a point lies in the cache's coordinates (as its view shows it).
OdGePoint2d flat(const CHmDrawingCache* cache, const OdGePoint3d& p)
{
    // Without a cache there is no view plane to project to, so z is simply dropped.
    return cache ? cache->ToPlane(p) : OdGePoint2d(p.x, p.y);
}

std::vector<OdGePoint2d> flatten(const CHmDrawingCache* cache, const OdArray<OdGePoint3d>& points)
{
    std::vector<OdGePoint2d> result;
    result.reserve(points.size());
    for (const OdGePoint3d& p : points)
        result.push_back(flat(cache, p));
    return result;
}

// Whether the item shows at all: some primitive on a layer that is on.
bool isShown(const CHmDrawingCache& cache, const CHmDrawingCache::Item& item)
{
    // Look fills these in, but only its answer matters here. An item without primitives counts as
    // not shown.
    QRgb colour = 0;
    uint16_t linetype = 0;
    for (uint32_t i = 0; i < item.primitiveCount; ++i)
        if (cache.Look(cache.PrimitiveAt(item.firstPrimitive + i), 0, colour, linetype))
            return true;
    return false;
}

// Calls visit with each shown primitive of the item until it returns true;
// true when one did.
template <class Visit>
bool anyShownPrimitive(const CHmDrawingCache& cache, const CHmDrawingCache::Item& item, Visit visit)
{
    // A visitor that returns false each time sees all shown primitives, which is how SelectByPoint
    // finds the smallest distance.
    QRgb colour = 0;
    uint16_t linetype = 0;
    for (uint32_t i = 0; i < item.primitiveCount; ++i) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive + i);
        if (!cache.Look(primitive, 0, colour, linetype))
            continue;
        if (visit(primitive))
            return true;
    }
    return false;
}

CHmBox boxOf(const std::vector<OdGePoint2d>& points)
{
    OdGeExtents2d extents;
    for (const OdGePoint2d& p : points)
        extents.addPoint(p);
    return CHmBox::FromExtents(extents);
}

// The items near the outline's points that the test takes, in the view's
// block; nothing for fewer points than needed.
template <class Accept>
std::vector<uint32_t> itemsAlong(const CHmDrawingCache* cache, const std::vector<OdGePoint2d>& points, size_t needed,
                                 Accept accept)
{
    std::vector<uint32_t> chosen;
    // A null cache or too short an outline gives an empty list, so boxOf below never works on an
    // empty set of points.
    if (!cache || points.size() < needed)
        return chosen;
    std::vector<uint32_t> candidates;
    // The box only narrows the search; accept makes the exact test on each candidate.
    const CHmBox box = boxOf(points);
    cache->QueryWithRays(box, candidates);
    for (uint32_t index : candidates)
        if (accept(cache->ItemAt(index)))
            chosen.push_back(index);
    return chosen;
}

// Guards previousSets; hold it for as long as the map or a reference into it is in use.
std::mutex& previousLock()
{
    static std::mutex lock;
    return lock;
}

// Keyed by the bare database pointer, so an entry stays until ForgetPrevious is called, and a
// later database at the same address would find it.
std::map<const OdDbDatabase*, OdDbObjectIdArray>& previousSets()
{
    static std::map<const OdDbDatabase*, OdDbObjectIdArray> sets;
    return sets;
}

} // namespace

CHmSelectionSetImplPrivate::CHmSelectionSetImplPrivate(std::shared_ptr<CHmDrawingCache> space)
    : m_space(std::move(space))
{
}

// Picks the cache a step works in: the one behind the viewport, else the view's own, else m_space.
// The result is borrowed and may be null, so callers pass it on to code that tests for that.
const CHmDrawingCache* CHmSelectionSetImplPrivate::CacheOf(const CHmView* view) const
{
    // Through a sheet's viewport the points are the model's: the model's
    // objects answer, not the sheet's the view holds.
    if (view && view->IsInputThroughViewport())
        return view->InputCache().get();
    if (view && view->Cache())
        return view->Cache().get();
    return m_space.get();
}

// Tests one object against the step's filter and all the added object filters. SelectByPoint uses
// it to go on to the next nearest object when one is refused; Step has its own loop, which parses
// the step's filter just once.
bool CHmSelectionSetImplPrivate::Passes(const OdDbObjectId& id, const OdResBuf* filter) const
{
    // With nothing to test, the object is not even opened.
    if (!filter && m_objectFilters.empty())
        return true;
    // An id that does not open as an entity fails as soon as there is a filter.
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
    if (entity.isNull())
        return false;
    if (filter && !CHmSelectionFilter(filter).Matches(*entity))
        return false;
    for (const OdResBufPtr& extra : m_objectFilters)
        if (!CHmSelectionFilter(extra.get()).Matches(*entity))
            return false;
    return true;
}

void CHmSelectionSetImplPrivate::Changed()
{
    // Numbered across all sets: a set made where another died never shows
    // the other's number.
    static uint64_t revisions = 0;
    // Incremented before use, so the number 0 stays with sets that have not changed yet.
    m_revision = ++revisions;
}

const OdDbObjectIdSet& CHmSelectionSetImplPrivate::Members() const
{
    // Rebuilds the lookup set from m_ids after a bulk step. It is const for IsMember's sake, which
    // is why both the set and the flag are mutable.
    if (m_membersStale) {
        m_membersStale = false;
        m_members.clear();
        m_members.reserve(m_ids.size());
        for (const OdDbObjectId& id : m_ids)
            m_members.insert(id);
    }
    return m_members;
}

// Applies one found object to the set by the current mode. After a removal m_ids still lists the
// id, so whoever calls this with remove or toggle mode on must run DropRemoved afterwards.
void CHmSelectionSetImplPrivate::Take(const OdDbObjectId& id)
{
    Members();
    // Counted before the mode is looked at: an object found in remove mode that is not a member
    // raises m_found but not m_changed.
    ++m_found;
    const bool member = IsMember(id);
    // Remove mode wins over toggle mode: with both on, an object that is not a member is not
    // added.
    const bool remove = m_removeMode || (m_toggleMode && member);
    if (remove) {
        if (!member)
            return;
        // The order list is mended once at the step's end: a window in
        // remove mode over half of a million members would otherwise shift
        // the list once for each.
        m_members.erase(id);
        // Tells Step to call DropRemoved once its loop is done.
        m_removedInStep = true;
        ++m_changed;
        Changed();
        return;
    }
    // Reached by a member only when neither mode is on, since toggle mode has already removed it
    // above.
    if (member) {
        ++m_duplicates;
        return;
    }
    m_members.insert(id);
    m_ids.push_back(id);
    ++m_changed;
    Changed();
}

// Takes the items in order, through the filter; true when any was found.
bool CHmSelectionSetImplPrivate::Step(const CHmDrawingCache* cache, const std::vector<uint32_t>& items,
                                      const OdResBuf* filter, bool distinct)
{
    // The counters describe one step only, so they are reset even when there is no cache and the
    // step fails with the set unchanged.
    m_found = 0;
    m_changed = 0;
    m_duplicates = 0;
    if (!cache)
        return false;
    // The shortcut holds only if each item would simply be added: an empty set, no filter of
    // either kind and neither mode on.
    if (distinct && m_ids.empty() && !filter && m_objectFilters.empty() && !m_removeMode && !m_toggleMode) {
        // Everything at once into an empty set ("ALL", a window): no member
        // to find among those before, and the set of members is made only
        // if some later step asks.
        std::vector<uint32_t> sorted;
        const size_t count = cache->ItemCount();
        // Marking costs one pass over all items, so it is used only for long lists that cover at
        // least a sixteenth of them. With 5000 indices and 80000 items, 5000 * 16 = 80000 and
        // marks are used; with 100000 items the list is sorted instead. Both ways give ascending
        // indices without repeats.
        if (items.size() >= 4096 && items.size() * 16 >= count) {
            // Marks over the items take many in order without sorting them.
            std::vector<uint8_t> marked(count, 0);
            for (uint32_t index : items)
                if (index < count)
                    marked[index] = 1;
            sorted.reserve(items.size());
            for (size_t index = 0; index < count; ++index)
                if (marked[index])
                    sorted.push_back(uint32_t(index));
        } else {
            sorted = items;
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        }
        m_ids.reserve(sorted.size());
        for (uint32_t index : sorted)
            m_ids.push_back(cache->ItemAt(index).id);
        // The lookup set is left empty and marked stale; without the mark, IsMember would answer
        // from the empty set.
        m_members.clear();
        m_membersStale = true;
        m_found = m_changed = uint32_t(m_ids.size());
        // An empty result leaves the revision alone, so views need not refresh.
        if (!m_ids.empty())
            Changed();
        return m_found > 0;
    }
    // A filter is parsed once per step rather than per object.
    std::unique_ptr<CHmSelectionFilter> parsed;
    if (filter)
        parsed = std::make_unique<CHmSelectionFilter>(filter);
    std::vector<uint32_t> sorted(items);
    // Objects come in by item index, whatever order the caller listed them in. Repeats are kept
    // here and Take counts them: in add mode, an index listed twice gives two found and one
    // duplicate.
    std::sort(sorted.begin(), sorted.end());
    Members();
    if (!m_removeMode && !m_toggleMode) {
        // Room for all at once: "ALL" on a large drawing takes a million.
        m_ids.reserve(m_ids.size() + sorted.size());
        m_members.reserve(m_members.size() + sorted.size());
    }
    for (uint32_t index : sorted) {
        const OdDbObjectId id = cache->ItemAt(index).id;
        // Objects are opened only when some filter needs their data. Those refused never reach
        // Take, so they do not count as found.
        if (parsed || !m_objectFilters.empty()) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
            if (entity.isNull() || (parsed && !parsed->Matches(*entity)))
                continue;
            bool passes = true;
            // All object filters must match; after the first failure the remaining ones are not
            // evaluated.
            for (const OdResBufPtr& extra : m_objectFilters)
                passes = passes && CHmSelectionFilter(extra.get()).Matches(*entity);
            if (!passes)
                continue;
        }
        Take(id);
    }
    // Must follow the whole loop, because until then m_ids still lists the removed members.
    if (m_removedInStep)
        DropRemoved();
    // True also when the set did not change, for instance when all objects found were members
    // already.
    return m_found > 0;
}

// Rebuilds m_ids from the ids still in m_members, keeping the last place of each. It walks
// backwards so that the latest copy is met first, then reverses. Example: toggling A twice in A B
// C leaves the list A B C A; backwards that keeps A, C, B and skips the first A, giving B C A.
void CHmSelectionSetImplPrivate::DropRemoved()
{
    m_removedInStep = false;
    // A member taken away and added again in one step (toggle mode) stands
    // where it was added last.
    OdDbObjectIdSet kept;
    kept.reserve(m_members.size());
    std::vector<OdDbObjectId> ids;
    ids.reserve(m_members.size());
    for (auto it = m_ids.rbegin(); it != m_ids.rend(); ++it)
        if (m_members.contains(*it) && kept.insert(*it))
            ids.push_back(*it);
    std::reverse(ids.begin(), ids.end());
    m_ids.swap(ids);
}

bool CHmSelectionSetImplPrivate::SelectByPoint(const OdGePoint3d& point, double aperture, const CHmView* view,
                                               const OdResBuf* filter, bool nearestOnly)
{
    const CHmDrawingCache* cache = CacheOf(view);
    // An aperture that is negative, infinite or not a number selects nothing but still counts as a
    // step, so the counters go to zero. Zero is allowed and takes only objects at distance 0.
    if (!cache || !std::isfinite(aperture) || aperture < 0.0)
        return Step(nullptr, {}, nullptr);
    const OdGePoint2d p = flat(cache, point);
    // The square reaches further than the aperture at its corners: with aperture 5, a point 4
    // across and 4 up lies in it but is about 5.66 away. The distance test below drops such
    // candidates.
    const CHmBox box = CHmBox::Around(OdGePoint2d(p.x - aperture, p.y - aperture),
                                      OdGePoint2d(p.x + aperture, p.y + aperture));
    std::vector<uint32_t> candidates;
    cache->QueryWithRays(box, candidates);
    // Nearest first; among equals the one drawn last (on top).
    std::vector<std::pair<double, uint32_t>> hits;
    for (uint32_t index : candidates) {
        const CHmDrawingCache::Item& item = cache->ItemAt(index);
        // Stays infinite when no primitive is shown. As the aperture is finite, such an item is
        // never a hit.
        double best = std::numeric_limits<double>::infinity();
        anyShownPrimitive(*cache, item, [&](const CHmDrawingCache::Primitive& primitive) {
            best = std::min(best, Distance(*cache, primitive, p));
            return false;
        });
        if (best <= aperture)
            hits.emplace_back(best, index);
    }
    // On equal distance the higher item index goes first.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
    std::vector<uint32_t> chosen;
    for (const auto& hit : hits) {
        // Filtering here, before the loop stops, lets the nearest object that passes be chosen;
        // filtering only in Step would lose the pick whenever the very nearest is refused.
        if (nearestOnly && !Passes(cache->ItemAt(hit.second).id, filter))
            continue;
        chosen.push_back(hit.second);
        if (nearestOnly)
            break;
    }
    // For a nearest pick the filter has already been applied above. When all hits are taken, Step
    // filters them and puts them in index order, so the sorting by distance has no effect then.
    return Step(cache, chosen, nearestOnly ? nullptr : filter);
}

bool CHmSelectionSetImplPrivate::SelectByBox(const OdGePoint3d& first, const OdGePoint3d& second,
                                             const CHmView* view, const OdResBuf* filter)
{
    // Left to right as the view shows them.
    const CHmDrawingCache* cache = CacheOf(view);
    // Compared after projection, so a turned view decides by what is seen. Equal x counts as a
    // window; from (5,0) to (2,3) is a crossing.
    if (flat(cache, first).x <= flat(cache, second).x)
        return SelectByWindow(first, second, view, filter);
    return SelectByCrossingWindow(first, second, view, filter);
}

bool CHmSelectionSetImplPrivate::SelectByWindow(const OdGePoint3d& first, const OdGePoint3d& second,
                                                const CHmView* view, const OdResBuf* filter)
{
    const CHmDrawingCache* cache = CacheOf(view);
    std::vector<uint32_t> chosen;
    if (cache) {
        const CHmBox box = CHmBox::Around(flat(cache, first), flat(cache, second));
        std::vector<uint32_t> candidates;
        // Plain Query, where the other position steps use QueryWithRays: items that only the
        // latter yields are not considered for a window.
        cache->Query(box, candidates);
        for (uint32_t index : candidates) {
            const CHmDrawingCache::Item& item = cache->ItemAt(index);
            // The item's bounds as a whole must fit, unlike SelectByPolygon, which tests each
            // shown primitive by itself.
            if (box.Contains(item.bounds) && isShown(*cache, item))
                chosen.push_back(index);
        }
    }
    // The index gives each item once, and each item is another entity.
    return Step(cache, chosen, filter, true);
}

bool CHmSelectionSetImplPrivate::SelectByCrossingWindow(const OdGePoint3d& first, const OdGePoint3d& second,
                                                        const CHmView* view, const OdResBuf* filter)
{
    // The window's corners as the view shows them.
    const CHmDrawingCache* cache = CacheOf(view);
    // Both corners are projected before the other two are built, so the sides run along the view's
    // axes and not the world's.
    const OdGePoint2d a = flat(cache, first);
    const OdGePoint2d b = flat(cache, second);
    // The corners go round the border so that the outline does not cross itself: (0,0) and (4,2)
    // give (0,0), (4,0), (4,2), (0,2).
    return CrossingPolygon(cache, {a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)}, filter);
}

bool CHmSelectionSetImplPrivate::SelectByPolygon(const OdArray<OdGePoint3d>& points, const CHmView* view,
                                                 const OdResBuf* filter)
{
    const CHmDrawingCache* cache = CacheOf(view);
    const std::vector<OdGePoint2d> polygon = flatten(cache, points);
    // The test for being shown has to be there: an item with nothing shown has no primitive
    // outside either and would otherwise pass.
    const std::vector<uint32_t> chosen = itemsAlong(cache, polygon, 3, [&](const CHmDrawingCache::Item& item) {
        // Inside: shown, and no shown part with a vertex outside or an edge across.
        return isShown(*cache, item)
            && !anyShownPrimitive(*cache, item, [&](const CHmDrawingCache::Primitive& primitive) {
                   return !Inside(*cache, primitive, polygon);
               });
    });
    return Step(cache, chosen, filter);
}

bool CHmSelectionSetImplPrivate::SelectByCrossingPolygon(const OdArray<OdGePoint3d>& points, const CHmView* view,
                                                         const OdResBuf* filter)
{
    const CHmDrawingCache* cache = CacheOf(view);
    return CrossingPolygon(cache, flatten(cache, points), filter);
}

bool CHmSelectionSetImplPrivate::CrossingPolygon(const CHmDrawingCache* cache, const std::vector<OdGePoint2d>& polygon,
                                                 const OdResBuf* filter)
{
    // One shown primitive that touches the polygon is enough. Fewer than three points select
    // nothing.
    const std::vector<uint32_t> chosen = itemsAlong(cache, polygon, 3, [&](const CHmDrawingCache::Item& item) {
        return anyShownPrimitive(*cache, item, [&](const CHmDrawingCache::Primitive& primitive) {
            return Touches(*cache, primitive, polygon);
        });
    });
    return Step(cache, chosen, filter);
}

bool CHmSelectionSetImplPrivate::SelectByFence(const OdArray<OdGePoint3d>& points, const CHmView* view,
                                               const OdResBuf* filter)
{
    const CHmDrawingCache* cache = CacheOf(view);
    const std::vector<OdGePoint2d> fence = flatten(cache, points);
    // A fence needs two points; with fewer the step finds nothing.
    const std::vector<uint32_t> chosen = itemsAlong(cache, fence, 2, [&](const CHmDrawingCache::Item& item) {
        return anyShownPrimitive(*cache, item, [&](const CHmDrawingCache::Primitive& primitive) {
            return Crosses(*cache, primitive, fence, false);
        });
    });
    return Step(cache, chosen, filter);
}

// Works in m_space whatever the view. Only the one item found is handed to Step, so if an added
// object filter refuses it, no earlier item takes its place.
bool CHmSelectionSetImplPrivate::SelectLast()
{
    const CHmDrawingCache* cache = m_space.get();
    std::vector<uint32_t> chosen;
    if (cache) {
        std::vector<uint32_t> all;
        cache->AllItems(all);
        cache->RayItems(all);
        // Two lists were gathered into one vector, so it is sorted before the loop searches from
        // the highest index down.
        std::sort(all.begin(), all.end());
        for (size_t i = all.size(); i-- > 0;)
            if (isShown(*cache, cache->ItemAt(all[i]))) {
                chosen.push_back(all[i]);
                break;
            }
    }
    return Step(cache, chosen, nullptr);
}

bool CHmSelectionSetImplPrivate::SelectPrevious(const OdResBuf* filter)
{
    const CHmDrawingCache* cache = m_space.get();
    std::vector<uint32_t> chosen;
    // Previous returns by value, so the lock is already released while the ids are looked up.
    if (cache)
        for (const OdDbObjectId& id : Previous(cache->Database())) {
            const int64_t index = cache->IndexOf(id);
            // Ids that have no index in this cache, or whose item is not drawn, are passed over
            // and not counted.
            if (index >= 0 && cache->IsDrawn(cache->ItemAt(uint32_t(index))))
                chosen.push_back(uint32_t(index));
        }
    return Step(cache, chosen, filter);
}

bool CHmSelectionSetImplPrivate::SelectAll(const OdResBuf* filter)
{
    const CHmDrawingCache* cache = m_space.get();
    std::vector<uint32_t> chosen;
    if (cache) {
        std::vector<uint32_t> all;
        cache->AllItems(all);
        if (cache->HasRays()) {
            // The two lists are merged without repeats, as an index listed twice would count as a
            // duplicate when Step cannot take its shortcut.
            cache->RayItems(all);
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
        }
        for (uint32_t index : all) {
            const CHmDrawingCache::Item& item = cache->ItemAt(index);
            const CHmDrawingCache::Layer& layer = cache->LayerAt(item.layer);
            if (layer.frozen)
                continue;
            // An item on a layer that is off comes in only with kRemoveIncludeOff set, or when one
            // of its primitives still shows, as one lying on another layer can.
            if (layer.off && !(m_removeFlags & kRemoveIncludeOff) && !isShown(*cache, item))
                continue;
            chosen.push_back(index);
        }
    }
    return Step(cache, chosen, filter, true);
}

bool CHmSelectionSetImplPrivate::SelectGroup(const OdDbObjectId& groupId, const OdResBuf* filter)
{
    const CHmDrawingCache* cache = m_space.get();
    std::vector<uint32_t> chosen;
    OdDbObjectPtr group = groupId.openObject();
    if (cache && !group.isNull() && cache->Database()) {
        // A group lists its members by handle (340) in its stored data.
        for (const OdDxfGroup& g : group->groups()) {
            // Other groups of the object's data are not member references.
            if (g.code() != 340)
                continue;
            const OdDbObjectId id = cache->Database()->getOdDbObjectId(OdDbHandle(g.toHandle()));
            const int64_t index = cache->IndexOf(id);
            if (index >= 0 && cache->IsDrawn(cache->ItemAt(uint32_t(index))))
                chosen.push_back(uint32_t(index));
        }
    }
    // Not passed as distinct, so a handle listed twice is counted as a duplicate.
    return Step(cache, chosen, filter);
}

// Replaces whatever was kept for this database; an empty array is stored as well.
void CHmSelectionSetImplPrivate::SetPrevious(const OdDbDatabase* db, const OdDbObjectIdArray& ids)
{
    std::lock_guard<std::mutex> guard(previousLock());
    previousSets()[db] = ids;
}

// Gives an empty array for a database with nothing kept, and adds no entry for it.
OdDbObjectIdArray CHmSelectionSetImplPrivate::Previous(const OdDbDatabase* db)
{
    std::lock_guard<std::mutex> guard(previousLock());
    auto found = previousSets().find(db);
    return found == previousSets().end() ? OdDbObjectIdArray() : found->second;
}

void CHmSelectionSetImplPrivate::ForgetPrevious(const OdDbDatabase* db)
{
    std::lock_guard<std::mutex> guard(previousLock());
    previousSets().erase(db);
}

OdDbObjectIdArray CHmSelectionSetImplPrivate::GetIdArray() const
{
    // In one copy: a selection of everything holds a million.
    OdDbObjectIdArray ids;
    // Sized first because std::copy writes over existing elements and does not append.
    ids.resize(OdDbObjectIdArray::size_type(m_ids.size()));
    std::copy(m_ids.begin(), m_ids.end(), ids.begin());
    return ids;
}

// Adds the ids in their given order, skipping null ones. Adding B, C and a null id to a set of A
// and B gives two found, one duplicate and one changed.
void CHmSelectionSetImplPrivate::SetIdArray(const OdDbObjectIdArray& ids, bool add, bool countStep)
{
    if (!add) {
        m_ids.clear();
        m_members.clear();
        m_membersStale = false;
        // The revision moves on even if the set was empty and nothing is added.
        Changed();
    }
    // Take works on the step counters, so they are saved here and put back when the call must not
    // count as a step.
    const uint32_t found = m_found;
    const uint32_t changed = m_changed;
    const uint32_t duplicates = m_duplicates;
    m_found = m_changed = m_duplicates = 0;
    const bool removeMode = m_removeMode;
    const bool toggleMode = m_toggleMode;
    // Both modes are off while adding, so ids are added even in remove mode. Take then removes
    // nothing, and no DropRemoved is needed.
    m_removeMode = m_toggleMode = false;
    for (const OdDbObjectId& id : ids)
        if (!id.isNull())
            Take(id);
    m_removeMode = removeMode;
    m_toggleMode = toggleMode;
    if (!countStep) {
        m_found = found;
        m_changed = changed;
        m_duplicates = duplicates;
    }
}

// Empties the members and the step counters; the modes, remove flags and object filters stay as
// they are.
void CHmSelectionSetImplPrivate::Clear()
{
    m_ids.clear();
    m_members.clear();
    m_membersStale = false;
    Changed();
    m_found = m_changed = m_duplicates = 0;
}

// Drops members on locked layers and leaves the step counters alone. Without kRemoveLocked nothing
// happens, whatever other flags are set.
void CHmSelectionSetImplPrivate::Remove(uint32_t flags)
{
    if (!(flags & kRemoveLocked))
        return;
    // A selection may hold a million entities: when no layer is locked none
    // is read, and the display cache knows the layer of each entity it shows
    // without reading the entity's name of it.
    if (m_ids.empty())
        return;
    OdDbDatabase* db = m_ids.front().database();
    const OdDbLockedLayers layers(db);
    // Returning early also needs each id to belong to the database whose layers were read; a
    // member from another one sends the set through the loop below.
    if (!layers.any()
        && std::all_of(m_ids.begin(), m_ids.end(), [db](const OdDbObjectId& id) { return id.database() == db; }))
        return;
    const auto locked = [&layers](const OdDbObjectId& layerId) { return layers.isLocked(layerId); };
    Members();
    const CHmDrawingCache* cache = m_space.get();
    std::vector<OdDbObjectId> kept;
    kept.reserve(m_ids.size());
    for (const OdDbObjectId& id : m_ids) {
        OdDbObjectId layerId;
        const int64_t index = cache ? cache->IndexOf(id) : -1;
        // The cached layer is used only for an item that is alive and has a layer index other than
        // 0; in all other cases the entity is opened and asked.
        if (index >= 0 && cache->ItemAt(uint32_t(index)).alive && cache->ItemAt(uint32_t(index)).layer != 0) {
            layerId = cache->LayerAt(cache->ItemAt(uint32_t(index)).layer).id;
        } else {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
            if (!entity.isNull())
                layerId = entity->layerId();
        }
        // A member whose layer cannot be found out is kept.
        if (!layerId.isNull() && locked(layerId))
            m_members.erase(id);
        else
            kept.push_back(id);
    }
    if (kept.size() != m_ids.size())
        Changed();
    m_ids.swap(kept);
}

void CHmSelectionSetImplPrivate::AddObjectFilter(const OdResBuf* filter)
{
    // Keeps what copyChain returns, not the caller's pointer. A null filter is ignored.
    if (filter)
        m_objectFilters.push_back(filter->copyChain());
}

QString CHmSelectionSetImplPrivate::ResultsText() const
{
    QString text = QCoreApplication::translate("CHmSelectionSetImplPrivate", "%1 found").arg(m_found);
    if (m_duplicates > 0)
        text += QCoreApplication::translate("CHmSelectionSetImplPrivate", " (%1 duplicate)").arg(m_duplicates);
    // In toggle mode m_changed counts additions and removals together, and no removed part is
    // shown.
    if (m_removeMode)
        text += QCoreApplication::translate("CHmSelectionSetImplPrivate", ", %1 removed").arg(m_changed);
    // The total is left out when it would only repeat the number added: three objects into an
    // empty set give 3 and 3. With 3 members before, a step that finds 3, one of them a member,
    // adds 2; the total of 5 differs from 2 and is shown.
    if (uint32_t(m_ids.size()) != m_changed || m_removeMode)
        text += QCoreApplication::translate("CHmSelectionSetImplPrivate", ", %1 total").arg(m_ids.size());
    return text;
}

void CHmSelectionSetImplPrivate::PrintResults(const std::function<void(const QString&)>& write) const
{
    // An empty function is skipped, as calling one would throw.
    if (write)
        write(QLatin1Char('\n') + ResultsText());
}
