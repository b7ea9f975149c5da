#include "drawing/OdDbSelectionSet.h"

#include "drawing/OdDbObjectIdSet.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

ODRX_DEFINE_MEMBERS(OdDbSelectionMethod, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdSelectionSetIterator, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdSelectionSet, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdDbSelectionSet, OdSelectionSet)

OdDbSelectionMethodPtr OdDbSelectionMethod::createObject(Mode mode)
{
    return OdRxObjectImpl<OdDbSelectionMethod>::createObject(mode);
}

void OdDbSelectionSet::append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method)
{
    for (const OdDbObjectId& id : ids)
        append(id, method);
}

void OdDbSelectionSet::remove(const OdDbObjectIdArray& ids)
{
    for (const OdDbObjectId& id : ids)
        remove(id);
}

namespace {

struct Entry
{
    OdDbObjectId id;
    OdDbSelectionMethodPtr method;
};

class EntryIterator : public OdSelectionSetIterator
{
public:
    explicit EntryIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    bool done() const override { return m_position >= m_entries.size(); }
    bool next() override
    {
        if (m_position < m_entries.size())
            ++m_position;
        return !done();
    }
    OdDbObjectId objectId() const override { return done() ? OdDbObjectId() : m_entries[m_position].id; }
    OdDbSelectionMethodPtr method() const override
    {
        return done() ? OdDbSelectionMethodPtr() : m_entries[m_position].method;
    }

private:
    std::vector<Entry> m_entries;
    size_t m_position = 0;
};

// Members in a vector for their order, with a flat set for membership tests:
// selections of a whole drawing hold many objects. Where each one lies is
// looked up only when a method is asked for, and only when some member came
// with one.
class OdDbSelectionSetImpl : public OdDbSelectionSet
{
public:
    explicit OdDbSelectionSetImpl(const OdDbDatabase* database) : m_database(const_cast<OdDbDatabase*>(database)) {}

    using OdDbSelectionSet::append;
    using OdDbSelectionSet::remove;

    OdUInt32 numEntities() const override { return OdUInt32(m_entries.size()); }
    bool isMember(const OdDbObjectId& id) const override { return m_members.contains(id); }
    OdSelectionSetIteratorPtr newIterator() const override
    {
        return OdRxObjectImpl<EntryIterator, OdSelectionSetIterator>::createObject(m_entries);
    }

    OdDbDatabase* database() const override { return m_database; }

    void append(const OdDbObjectId& id, const OdDbSelectionMethod* method) override
    {
        if (id.isNull())
            throw OdError(eNullObjectId);
        if (!m_members.insert(id))
            return;
        m_entries.push_back(Entry{id, OdDbSelectionMethodPtr(method)});
        m_withMethods = m_withMethods || method;
        m_positions.clear();
    }

    void remove(const OdDbObjectId& id) override
    {
        if (!m_members.erase(id))
            return;
        m_entries.erase(std::find_if(m_entries.begin(), m_entries.end(),
                                     [&id](const Entry& entry) { return entry.id == id; }));
        m_positions.clear();
    }

    // Room for all at once: a selection of the whole drawing is handed over
    // in one array.
    void append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method) override
    {
        m_entries.reserve(m_entries.size() + ids.size());
        m_members.reserve(m_members.size() + ids.size());
        for (const OdDbObjectId& id : ids)
            append(id, method);
    }

    // One pass instead of one shift per removed member.
    void remove(const OdDbObjectIdArray& ids) override
    {
        OdDbObjectIdSet removed;
        for (const OdDbObjectId& id : ids)
            if (m_members.erase(id))
                removed.insert(id);
        if (removed.empty())
            return;
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&removed](const Entry& entry) { return removed.contains(entry.id); }),
                        m_entries.end());
        m_positions.clear();
    }

    void clear() override
    {
        m_entries.clear();
        m_members.clear();
        m_positions.clear();
        m_withMethods = false;
    }

    OdDbObjectIdArray objectIdArray() const override
    {
        OdDbObjectIdArray ids;
        ids.reserve(OdDbObjectIdArray::size_type(m_entries.size()));
        for (const Entry& entry : m_entries)
            ids.push_back(entry.id);
        return ids;
    }

    OdDbSelectionMethodPtr method(const OdDbObjectId& id) const override
    {
        if (!m_withMethods || !m_members.contains(id))
            return OdDbSelectionMethodPtr();
        if (m_positions.empty()) {
            m_positions.reserve(m_entries.size());
            for (size_t i = 0; i < m_entries.size(); ++i)
                m_positions.emplace(m_entries[i].id, i);
        }
        const auto found = m_positions.find(id);
        return found == m_positions.end() ? OdDbSelectionMethodPtr() : m_entries[found->second].method;
    }

private:
    OdDbDatabase* m_database;
    std::vector<Entry> m_entries;
    OdDbObjectIdSet m_members;
    // Whether any member came with a method.
    bool m_withMethods = false;
    // Where each member lies, made when first asked for.
    mutable std::unordered_map<OdDbObjectId, size_t> m_positions;
};

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::createObject(const OdDbDatabase* database)
{
    return OdRxObjectImpl<OdDbSelectionSetImpl, OdDbSelectionSet>::createObject(database);
}
