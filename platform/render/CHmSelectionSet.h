#pragma once

// The selection-set engine: the objects a selection request is gathering,
// and the selection steps that add (or, in remove mode, take away) objects
// of one drawing block through its display cache.
//
// What each step selects, with the geometry the display shows:
//   point     the object nearest the point within the aperture (a world
//             distance), or with all true every object within it;
//   window    objects wholly inside the box;
//   crossing  objects inside the box or crossing its border;
//   box       a window when the first corner is left of the second, else a
//             crossing;
//   polygon   objects wholly inside the polygon (window polygon);
//   crossing polygon  objects inside the polygon or crossing its border;
//   fence     objects that the open line of points crosses;
//   last      the object added last to the block that is still visible;
//   previous  the set kept by SetPrevious for the drawing, as filtered;
//   all       every object of the block except those on frozen layers
//             (objects on layers that are off too, unlike the steps above);
//   group     the members of a group object that are in the block.
// Objects on layers that are off or frozen are never found by position.
// A filter (CHmSelectionFilter) narrows every step.
//
// Each step counts what it found and what it added (or removed); the set
// keeps the order in which objects came in and never holds one twice.

#include "render/CHmDrawingCache.h"
#include "render/CHmSelectionFilter.h"

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbObjectIdSet.h"
#include "drawing/OdGe.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CHmView;

class CHmSelectionSetImplPrivate
{
public:
    // Bits of the remove flags (the meaning this engine gives them).
    enum RemoveFlag : uint32_t {
        // "All" also takes objects on layers that are off.
        kRemoveIncludeOff = 0x4,
        // Nested selection keeps objects of references apart (not used by
        // this engine; kept so callers can set and restore it).
        kRemoveNested = 0x8,
        // Remove(kRemoveLocked) drops objects on locked layers.
        kRemoveLocked = 0x10,
    };

    explicit CHmSelectionSetImplPrivate(std::shared_ptr<CHmDrawingCache> space = nullptr);

    // The block the position-free steps (last, all, group) work in; the
    // steps that take a view use the view's.
    void SetSpace(std::shared_ptr<CHmDrawingCache> space) { m_space = std::move(space); }
    const std::shared_ptr<CHmDrawingCache>& Space() const { return m_space; }

    bool SelectByPoint(const OdGePoint3d& point, double aperture, const CHmView* view, const OdResBuf* filter,
                       bool nearestOnly = true);
    bool SelectByBox(const OdGePoint3d& first, const OdGePoint3d& second, const CHmView* view,
                     const OdResBuf* filter = nullptr);
    bool SelectByWindow(const OdGePoint3d& first, const OdGePoint3d& second, const CHmView* view,
                        const OdResBuf* filter = nullptr);
    bool SelectByCrossingWindow(const OdGePoint3d& first, const OdGePoint3d& second, const CHmView* view,
                                const OdResBuf* filter = nullptr);
    bool SelectByPolygon(const OdArray<OdGePoint3d>& points, const CHmView* view, const OdResBuf* filter = nullptr);
    bool SelectByCrossingPolygon(const OdArray<OdGePoint3d>& points, const CHmView* view,
                                 const OdResBuf* filter = nullptr);
    bool SelectByFence(const OdArray<OdGePoint3d>& points, const CHmView* view, const OdResBuf* filter = nullptr);
    bool SelectLast();
    bool SelectPrevious(const OdResBuf* filter = nullptr);
    bool SelectAll(const OdResBuf* filter = nullptr);
    bool SelectGroup(const OdDbObjectId& groupId, const OdResBuf* filter = nullptr);

    // The previous selection of a drawing, which "Previous" selects again;
    // kept per database while the process runs.
    static void SetPrevious(const OdDbDatabase* db, const OdDbObjectIdArray& ids);
    static OdDbObjectIdArray Previous(const OdDbDatabase* db);
    static void ForgetPrevious(const OdDbDatabase* db);

    uint32_t GetLength() const { return uint32_t(m_ids.size()); }
    OdDbObjectId GetId(uint32_t index) const { return index < m_ids.size() ? m_ids[index] : OdDbObjectId(); }
    OdDbObjectIdArray GetIdArray() const;
    bool IsMember(const OdDbObjectId& id) const { return Members().contains(id); }
    // Replaces the set (add false) or adds to it; counts as one step.
    void SetIdArray(const OdDbObjectIdArray& ids, bool add, bool countStep = true);
    void SetIdArray_obsolete(const OdDbObjectIdArray& ids, bool add, bool countStep = true)
    {
        SetIdArray(ids, add, countStep);
    }
    void Clear();
    // Drops objects as the flags say (kRemoveLocked).
    void Remove(uint32_t flags);

    bool IsRemoveMode() const { return m_removeMode; }
    void SetRemoveMode(bool remove) { m_removeMode = remove; }
    // Toggle mode: a step removes what is in the set and adds what is not.
    bool IsToggleMode() const { return m_toggleMode; }
    void SetToggleMode(bool toggle) { m_toggleMode = toggle; }
    uint32_t GetRemoveFlags() const { return m_removeFlags; }
    void SetRemoveFlags(uint32_t flags) { m_removeFlags = flags; }
    bool IsNestedMode() const { return m_nested; }
    void SetNestedMode(bool nested) { m_nested = nested; }
    // Filters that callers add to every step until cleared.
    void AddObjectFilter(const OdResBuf* filter);
    void ClearObjectFilters() { m_objectFilters.clear(); }

    // Of the last step: objects found, objects added (or removed in remove
    // mode), and found objects that were members already.
    uint32_t GetFound() const { return m_found; }
    uint32_t GetChanged() const { return m_changed; }
    uint32_t GetDuplicates() const { return m_duplicates; }
    uint32_t GetTotal() const { return GetLength(); }
    // Changes whenever the members change, never to a number another set
    // had: a view can tell when to show them again.
    uint64_t Revision() const { return m_revision; }
    // "3 found", "3 found (1 duplicate), 5 total", "2 found, 2 removed, 4 total".
    QString ResultsText() const;
    // Hands ResultsText, after a line feed, to the writer.
    void PrintResults(const std::function<void(const QString&)>& write) const;

private:
    // Items known to be each a different entity (distinct) are taken into
    // an empty set without testing each for membership.
    bool Step(const CHmDrawingCache* cache, const std::vector<uint32_t>& items, const OdResBuf* filter,
              bool distinct = false);
    // The items a polygon in the cache's coordinates touches or holds.
    bool CrossingPolygon(const CHmDrawingCache* cache, const std::vector<OdGePoint2d>& polygon,
                         const OdResBuf* filter);
    bool Passes(const OdDbObjectId& id, const OdResBuf* filter) const;
    void Take(const OdDbObjectId& id);
    // Takes out of the order list the members a step removed.
    void DropRemoved();
    void Changed();
    // The members as a set, made from the order list when first asked for
    // after a step that took many at once.
    const OdDbObjectIdSet& Members() const;
    const CHmDrawingCache* CacheOf(const CHmView* view) const;

    std::shared_ptr<CHmDrawingCache> m_space;
    std::vector<OdDbObjectId> m_ids;
    // Made only when asked for (m_membersStale): a selection of everything
    // that a command takes as it is never tests a member.
    mutable OdDbObjectIdSet m_members;
    mutable bool m_membersStale = false;
    // Members were removed in this step: the order list still holds them.
    bool m_removedInStep = false;
    std::vector<OdResBufPtr> m_objectFilters;
    bool m_removeMode = false;
    bool m_toggleMode = false;
    bool m_nested = false;
    uint32_t m_removeFlags = 0;
    uint32_t m_found = 0;
    uint32_t m_changed = 0;
    uint32_t m_duplicates = 0;
    uint64_t m_revision = 0;
};
