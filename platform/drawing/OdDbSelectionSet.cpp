#include "drawing/OdDbSelectionSet.h"

#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <unordered_map>
#include <unordered_set>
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

// Members in a vector for their order, with an index for membership tests:
// selections of a whole drawing hold many objects.
class OdDbSelectionSetImpl : public OdDbSelectionSet
{
public:
    explicit OdDbSelectionSetImpl(const OdDbDatabase* database) : m_database(const_cast<OdDbDatabase*>(database)) {}

    using OdDbSelectionSet::append;
    using OdDbSelectionSet::remove;

    OdUInt32 numEntities() const override { return OdUInt32(m_entries.size()); }
    bool isMember(const OdDbObjectId& id) const override { return m_index.count(id) != 0; }
    OdSelectionSetIteratorPtr newIterator() const override
    {
        return OdRxObjectImpl<EntryIterator, OdSelectionSetIterator>::createObject(m_entries);
    }

    OdDbDatabase* database() const override { return m_database; }

    void append(const OdDbObjectId& id, const OdDbSelectionMethod* method) override
    {
        if (id.isNull())
            throw OdError(eNullObjectId);
        if (!m_index.emplace(id, m_entries.size()).second)
            return;
        m_entries.push_back(Entry{id, OdDbSelectionMethodPtr(method)});
    }

    void remove(const OdDbObjectId& id) override
    {
        auto found = m_index.find(id);
        if (found == m_index.end())
            return;
        const size_t position = found->second;
        m_index.erase(found);
        m_entries.erase(m_entries.begin() + position);
        for (size_t i = position; i < m_entries.size(); ++i)
            m_index[m_entries[i].id] = i;
    }

    // Room for all at once: a selection of the whole drawing is handed over
    // in one array.
    void append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method) override
    {
        m_entries.reserve(m_entries.size() + ids.size());
        m_index.reserve(m_index.size() + ids.size());
        for (const OdDbObjectId& id : ids)
            append(id, method);
    }

    // One pass instead of one shift per removed member.
    void remove(const OdDbObjectIdArray& ids) override
    {
        std::unordered_set<OdDbObjectId> removed;
        for (const OdDbObjectId& id : ids) {
            if (m_index.count(id))
                removed.insert(id);
        }
        if (removed.empty())
            return;
        std::vector<Entry> kept;
        kept.reserve(m_entries.size() - removed.size());
        m_index.clear();
        for (Entry& entry : m_entries) {
            if (removed.count(entry.id))
                continue;
            m_index.emplace(entry.id, kept.size());
            kept.push_back(std::move(entry));
        }
        m_entries = std::move(kept);
    }

    void clear() override
    {
        m_entries.clear();
        m_index.clear();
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
        auto found = m_index.find(id);
        return found == m_index.end() ? OdDbSelectionMethodPtr() : m_entries[found->second].method;
    }

private:
    OdDbDatabase* m_database;
    std::vector<Entry> m_entries;
    std::unordered_map<OdDbObjectId, size_t> m_index;
};

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::createObject(const OdDbDatabase* database)
{
    return OdRxObjectImpl<OdDbSelectionSetImpl, OdDbSelectionSet>::createObject(database);
}
