/*
 * Keeps one process-wide table that turns object ids and selection sets into two-word names and
 * back. ForObject and ForSelectionSet look for an existing handle first, so an object or set keeps
 * its name while its entry lasts; otherwise they take the next number from one shared counter. An
 * entry holds either an id or a set, so a name of the wrong sort resolves to null. A set's entry
 * also holds a smart pointer to it until ForgetSelectionSet.
 */
#include "api/ZebNames.h"

#include <map>
#include <unordered_map>

namespace ZebNames {

namespace {

struct Entry
{
    OdDbObjectId id;
    OdRxObjectPtr set;
};

struct Table
{
    // Handles start high so that no small number a module makes up names anything.
    uint64_t next = 0x100000001ull;
    std::unordered_map<uint64_t, Entry> entries;
    std::map<OdDbObjectId, uint64_t> byObject;
    std::map<const OdRxObject*, uint64_t> bySet;
};

Table& Names()
{
    static Table table;
    return table;
}

ZebName Pack(uint64_t handle)
{
    // The low half goes first, and Unpack relies on that order: the first handle, 0x100000001,
    // becomes the words 1 and 1.
    return ZebName{{uint32_t(handle), uint32_t(handle >> 32)}};
}

uint64_t Unpack(const ZebName& name)
{
    return uint64_t(name.words[0]) | (uint64_t(name.words[1]) << 32);
}

const Entry* Find(const ZebName& name)
{
    const Table& table = Names();
    auto found = table.entries.find(Unpack(name));
    return found == table.entries.end() ? nullptr : &found->second;
}

} // namespace

ZebName ForObject(const OdDbObjectId& id)
{
    if (id.isNull())
        return Pack(0);
    Table& table = Names();
    auto found = table.byObject.find(id);
    if (found != table.byObject.end())
        return Pack(found->second);
    const uint64_t handle = table.next++;
    table.entries[handle] = Entry{id, OdRxObjectPtr()};
    table.byObject[id] = handle;
    return Pack(handle);
}

OdDbObjectId ObjectOf(const ZebName& name)
{
    const Entry* entry = Find(name);
    if (!entry || entry->id.isNull() || entry->id.isErased())
        return OdDbObjectId();
    return entry->id;
}

OdDbObjectId ObjectOrErasedOf(const ZebName& name)
{
    const Entry* entry = Find(name);
    return entry ? entry->id : OdDbObjectId();
}

ZebName ForSelectionSet(const OdRxObject* set)
{
    if (!set)
        return Pack(0);
    Table& table = Names();
    auto found = table.bySet.find(set);
    if (found != table.bySet.end())
        return Pack(found->second);
    const uint64_t handle = table.next++;
    table.entries[handle] = Entry{OdDbObjectId(), OdRxObjectPtr(set)};
    table.bySet[set] = handle;
    return Pack(handle);
}

OdRxObjectPtr SelectionSetOf(const ZebName& name)
{
    const Entry* entry = Find(name);
    return entry ? entry->set : OdRxObjectPtr();
}

void ForgetSelectionSet(const OdRxObject* set)
{
    Table& table = Names();
    auto found = table.bySet.find(set);
    if (found == table.bySet.end())
        return;
    // The entry goes first because found still supplies its handle. This drops the table's
    // reference to the set, so after it the set is not touched; the second erase uses the iterator
    // alone.
    table.entries.erase(found->second);
    table.bySet.erase(found);
}

} // namespace ZebNames
