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

class EntryIterator : public OdSelectionSetIterator
{
public:
    EntryIterator(OdDbObjectIdArray ids, std::vector<OdDbSelectionMethodPtr> methods)
        : m_ids(std::move(ids)), m_methods(std::move(methods))
    {
    }

    bool done() const override { return m_position >= m_ids.size(); }
    bool next() override
    {
        if (m_position < m_ids.size())
            ++m_position;
        return !done();
    }
    OdDbObjectId objectId() const override { return done() ? OdDbObjectId() : m_ids[m_position]; }
    OdDbSelectionMethodPtr method() const override
    {
        return done() || m_methods.empty() ? OdDbSelectionMethodPtr() : m_methods[m_position];
    }

private:
    OdDbObjectIdArray m_ids;
    std::vector<OdDbSelectionMethodPtr> m_methods;
    OdDbObjectIdArray::size_type m_position = 0;
};

// Members in an array for their order, with a flat set for membership tests:
// selections of a whole drawing hold many objects. The array is shared with
// whoever asks for it until either side changes; the set is made when first
// needed. Methods are kept beside the ids only once some member came with
// one, and where each member lies is looked up only when a method is asked
// for.
class OdDbSelectionSetImpl : public OdDbSelectionSet
{
public:
    explicit OdDbSelectionSetImpl(const OdDbDatabase* database) : m_database(const_cast<OdDbDatabase*>(database)) {}

    // Takes ids that are each different as the members.
    void takeDistinct(const OdDbObjectIdArray& ids)
    {
        m_ids = ids;
        m_members.clear();
        m_membersStale = !m_ids.empty();
    }

    using OdDbSelectionSet::append;
    using OdDbSelectionSet::remove;

    OdUInt32 numEntities() const override { return OdUInt32(m_ids.size()); }
    bool isMember(const OdDbObjectId& id) const override { return members().contains(id); }
    OdSelectionSetIteratorPtr newIterator() const override
    {
        return OdRxObjectImpl<EntryIterator, OdSelectionSetIterator>::createObject(m_ids, m_methods);
    }

    OdDbDatabase* database() const override { return m_database; }

    void append(const OdDbObjectId& id, const OdDbSelectionMethod* method) override
    {
        if (id.isNull())
            throw OdError(eNullObjectId);
        if (!members().insert(id))
            return;
        m_ids.push_back(id);
        if (method || !m_methods.empty()) {
            m_methods.resize(m_ids.size());
            m_methods.back() = OdDbSelectionMethodPtr(method);
        }
        m_positions.clear();
    }

    void remove(const OdDbObjectId& id) override
    {
        if (!members().erase(id))
            return;
        OdDbObjectIdArray::size_type at = 0;
        if (m_ids.find(id, at)) {
            m_ids.removeAt(at);
            if (!m_methods.empty())
                m_methods.erase(m_methods.begin() + std::ptrdiff_t(at));
        }
        m_positions.clear();
    }

    // Room for all at once: a selection of the whole drawing is handed over
    // in one array.
    void append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method) override
    {
        if (m_ids.empty() && !method && m_methods.empty() && m_positions.empty() && !ids.empty()) {
            // Into an empty set: kept as given when no id repeats or is null.
            OdDbObjectIdSet& set = members();
            set.reserve(ids.size());
            bool distinct = true;
            for (const OdDbObjectId& id : ids)
                if (id.isNull() || !set.insert(id)) {
                    distinct = false;
                    break;
                }
            if (distinct) {
                m_ids = ids;
                return;
            }
            set.clear();
        }
        m_ids.reserve(m_ids.size() + ids.size());
        members().reserve(members().size() + ids.size());
        for (const OdDbObjectId& id : ids)
            append(id, method);
    }

    // One pass instead of one shift per removed member.
    void remove(const OdDbObjectIdArray& ids) override
    {
        OdDbObjectIdSet removed;
        for (const OdDbObjectId& id : ids)
            if (members().erase(id))
                removed.insert(id);
        if (removed.empty())
            return;
        OdDbObjectIdArray kept;
        kept.reserve(m_ids.size() - OdDbObjectIdArray::size_type(removed.size()));
        std::vector<OdDbSelectionMethodPtr> keptMethods;
        for (OdDbObjectIdArray::size_type i = 0; i < m_ids.size(); ++i) {
            if (removed.contains(m_ids[i]))
                continue;
            kept.push_back(m_ids[i]);
            if (!m_methods.empty())
                keptMethods.push_back(m_methods[i]);
        }
        m_ids = kept;
        m_methods.swap(keptMethods);
        m_positions.clear();
    }

    void clear() override
    {
        m_ids = OdDbObjectIdArray();
        m_methods.clear();
        m_members.clear();
        m_membersStale = false;
        m_positions.clear();
    }

    OdDbObjectIdArray objectIdArray() const override { return m_ids; }

    OdDbSelectionMethodPtr method(const OdDbObjectId& id) const override
    {
        if (m_methods.empty() || !members().contains(id))
            return OdDbSelectionMethodPtr();
        if (m_positions.empty()) {
            m_positions.reserve(m_ids.size());
            for (OdDbObjectIdArray::size_type i = 0; i < m_ids.size(); ++i)
                m_positions.emplace(m_ids[i], i);
        }
        const auto found = m_positions.find(id);
        return found == m_positions.end() ? OdDbSelectionMethodPtr() : m_methods[found->second];
    }

private:
    OdDbObjectIdSet& members() const
    {
        if (m_membersStale) {
            m_membersStale = false;
            m_members.reserve(m_ids.size());
            for (const OdDbObjectId& id : m_ids)
                m_members.insert(id);
        }
        return m_members;
    }

    OdDbDatabase* m_database;
    OdDbObjectIdArray m_ids;
    // Empty while no member came with a method; then one for each member.
    std::vector<OdDbSelectionMethodPtr> m_methods;
    mutable OdDbObjectIdSet m_members;
    // The members' set is still to be made from m_ids.
    mutable bool m_membersStale = false;
    // Where each member lies, made when first asked for.
    mutable std::unordered_map<OdDbObjectId, size_t> m_positions;
};

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::createObject(const OdDbDatabase* database)
{
    return OdRxObjectImpl<OdDbSelectionSetImpl, OdDbSelectionSet>::createObject(database);
}

OdDbSelectionSetPtr OdDbSelectionSet::createObject(const OdDbDatabase* database, const OdDbObjectIdArray& distinct)
{
    auto set = OdRxObjectImpl<OdDbSelectionSetImpl, OdDbSelectionSet>::createObject(database);
    static_cast<OdDbSelectionSetImpl*>(set.get())->takeDistinct(distinct);
    return set;
}

bool odGetSelectionSetIds(const OdRxObject* object, OdDbObjectIdArray& ids)
{
    ids.clear();
    OdSelectionSetPtr set = OdSelectionSet::cast(object);
    if (set.isNull())
        return false;
    if (OdDbSelectionSetPtr own = OdDbSelectionSet::cast(object)) {
        ids = own->objectIdArray();
        return true;
    }
    for (OdSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next())
        ids.push_back(it->objectId());
    return true;
}
