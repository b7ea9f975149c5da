#pragma once

// A change of many entities' own groups (a property set on each of a
// selection) worked out on threads beforehand, so that the calling thread
// only has each entity take its new groups in order, with its undo record
// and notices as changing it there would give.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>

class OdDbEntity;

struct OdDbWorkedOutGroups
{
    // The packed groups the entity was bound to, and those worked out from
    // them (see OdDbObject::takeWorkedOutGroups); both null when the entity
    // did not suit or the change failed.
    const unsigned char* from = nullptr;
    const unsigned char* to = nullptr;
};

// The answers for a list of entities, one each in the list's order.
class OdDbWorkedOutList
{
public:
    OdDbWorkedOutList() = default;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const OdDbWorkedOutGroups& operator[](std::size_t i) const { return m_items[i]; }

private:
    friend OdDbWorkedOutList odDbWorkOutEntityChanges(const OdDbObjectIdArray&,
                                                      const std::function<bool(OdDbEntity*)>&, bool);
    // Room for size answers, each to be set by the thread that works it out
    // (a million of them are not cleared first on the calling thread).
    explicit OdDbWorkedOutList(std::size_t size);
    struct Free
    {
        void operator()(OdDbWorkedOutGroups* items) const { std::free(items); }
    };
    std::unique_ptr<OdDbWorkedOutGroups[], Free> m_items;
    std::size_t m_size = 0;
};

// Below this many entities threads cost more than they save.
constexpr std::size_t kOdDbWorkOutFrom = 4096;

// For each entity of ids that suits, the packed groups it would have after
// change, worked out on threads; an empty entry for the others. An entity
// suits when it is made, not erased, bound to packed groups it has not
// unpacked, heard by no reactor, and of a kind whose own groups say all of
// it (lines, circles, arcs, texts, light polylines, points). change runs on
// any of the threads, with the entity's groups lent to it alone: it may read
// and write the entity's own groups and nothing else (no other object, no
// table, no database variable), and returns false when it refuses. With
// anyChange it may add or take away groups and change texts; else numbers
// and points only. Entities not yet made are made first (on threads, each
// thread's in a lane of the object arena). Empty, and nothing done, for
// fewer than kOdDbWorkOutFrom entities or a single core.
OdDbWorkedOutList odDbWorkOutEntityChanges(const OdDbObjectIdArray& ids, const std::function<bool(OdDbEntity*)>& change,
                                           bool anyChange);
