/*
 * Keeps objects under string keys, in the order they were added. Two structures work together: a
 * vector holds the entries and a hash maps each normalised key to its index there, so a change to
 * one has to be matched in the other. Lookups go through the hash; removal blanks the vector slot
 * and now and then compacts the whole vector. Iterators work on their own copy of the live
 * entries, sorted on request, and so share no state with the dictionary.
 */
#include "drawing/OdRxDictionary.h"

#include "drawing/OdError.h"
#include "drawing/OdRxInternal.h"

#include <QHash>

#include <algorithm>
#include <vector>

ODRX_DEFINE_CORE_MEMBERS(OdRxIterator)
ODRX_DEFINE_CORE_MEMBERS(OdRxDictionaryIterator)
ODRX_DEFINE_CORE_MEMBERS(OdRxDictionary)

namespace {

struct Entry
{
    OdString key;
    OdRxObjectPtr object;
};

// Walks a copy of the entries taken when the iterator was made.
class SnapshotIterator : public OdRxDictionaryIterator
{
public:
    explicit SnapshotIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    bool done() const override { return m_position >= m_entries.size(); }
    // With two entries the first call moves to position 1 and returns true, the second moves to 2
    // and returns false; further calls leave the position at 2.
    bool next() override
    {
        if (done())
            return false;
        ++m_position;
        return !done();
    }
    OdRxObjectPtr object() const override
    {
        if (done())
            throw OdError(eIteratorDone);
        return m_entries[m_position].object;
    }
    OdString getKey() const override
    {
        if (done())
            throw OdError(eIteratorDone);
        return m_entries[m_position].key;
    }

private:
    std::vector<Entry> m_entries;
    size_t m_position = 0;
};

} // namespace

// A removed entry leaves a hole (a null object) in the order, so removing
// does not renumber the entries after it; the holes are closed up once they
// outnumber the entries, which keeps removing every entry linear.
struct OdRxDictionary::Entries
{
    bool caseSensitive = true;
    std::vector<Entry> ordered;        // in the order of addition, with holes
    QHash<QString, size_t> indexByKey; // normalised key -> index in ordered
    size_t holes = 0;

    QString normalised(const OdString& key) const
    {
        return caseSensitive ? key.qString() : key.qString().toCaseFolded();
    }
    // The pointer leads into ordered, so it holds only until an entry is added or the holes are
    // closed.
    const Entry* find(const OdString& key) const
    {
        auto it = indexByKey.constFind(normalised(key));
        return it == indexByKey.constEnd() ? nullptr : &ordered[*it];
    }
    std::vector<Entry> live() const
    {
        std::vector<Entry> entries;
        entries.reserve(ordered.size() - holes);
        for (const Entry& entry : ordered)
            if (!entry.object.isNull())
                entries.push_back(entry);
        return entries;
    }
    // Live entries move to lower indices, so the index of each is written again. Keys of removed
    // entries need no clearing, since remove has already erased them from the hash.
    void closeHoles()
    {
        ordered = live();
        holes = 0;
        for (size_t i = 0; i < ordered.size(); ++i)
            indexByKey[normalised(ordered[i].key)] = i;
    }
};

OdSmartPtr<OdRxDictionary> OdRxDictionary::createObject()
{
    return OdRxObjectImpl<OdRxDictionary>::createObject();
}

OdRxDictionary::OdRxDictionary() : m_entries(new Entries) {}

// Defined here because unique_ptr needs the complete Entries to delete it, and the header only
// declares that type.
OdRxDictionary::~OdRxDictionary() = default;

OdRxObjectPtr OdRxDictionary::getAt(const OdString& key) const
{
    const Entry* entry = m_entries->find(key);
    return entry ? entry->object : OdRxObjectPtr();
}

OdRxObjectPtr OdRxDictionary::putAt(const OdString& key, const OdRxObject* object)
{
    // A null object marks a hole, so it must never be stored as a live entry.
    if (!object)
        return remove(key);
    const QString normal = m_entries->normalised(key);
    auto it = m_entries->indexByKey.constFind(normal);
    if (it != m_entries->indexByKey.constEnd()) {
        Entry& entry = m_entries->ordered[*it];
        OdRxObjectPtr replaced = entry.object;
        // When case is ignored the new spelling may differ from the old one; iterators made later
        // report the new one.
        entry.key = key;
        entry.object = object;
        return replaced;
    }
    m_entries->indexByKey.insert(normal, m_entries->ordered.size());
    m_entries->ordered.push_back(Entry{key, OdRxObjectPtr(object)});
    return OdRxObjectPtr();
}

OdRxObjectPtr OdRxDictionary::remove(const OdString& key)
{
    auto it = m_entries->indexByKey.constFind(m_entries->normalised(key));
    if (it == m_entries->indexByKey.constEnd())
        return OdRxObjectPtr();
    // The slot is looked up before the erase, which invalidates the iterator.
    Entry& entry = m_entries->ordered[*it];
    m_entries->indexByKey.erase(it);
    OdRxObjectPtr removed = std::move(entry.object);
    entry = Entry();
    // With four entries, the first two removals leave holes (2 is not above 4 / 2) and the third
    // compacts the vector to one entry. The reference entry must not be used after that.
    if (++m_entries->holes > m_entries->ordered.size() / 2)
        m_entries->closeHoles();
    return removed;
}

bool OdRxDictionary::has(const OdString& key) const
{
    return m_entries->find(key) != nullptr;
}

OdUInt32 OdRxDictionary::numEntries() const
{
    return OdUInt32(m_entries->ordered.size() - m_entries->holes);
}

OdRxDictionaryIteratorPtr OdRxDictionary::newIterator(OdRx::DictIterType type) const
{
    std::vector<Entry> snapshot = m_entries->live();
    if (type == OdRx::kDictSorted) {
        const bool caseSensitive = m_entries->caseSensitive;
        std::stable_sort(snapshot.begin(), snapshot.end(), [caseSensitive](const Entry& a, const Entry& b) {
            return (caseSensitive ? a.key.compare(b.key) : a.key.iCompare(b.key)) < 0;
        });
    }
    return OdRxObjectImpl<SnapshotIterator, OdRxDictionaryIterator>::createObject(std::move(snapshot));
}

bool OdRxDictionary::isCaseSensitive() const
{
    return m_entries->caseSensitive;
}

void OdRxDictionary::setCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_entries->caseSensitive)
        return;
    // The hash keys were normalised under the old rule, so a switch with entries present could
    // make some of them unfindable, or let "A" and "a" collide.
    if (!m_entries->indexByKey.isEmpty())
        throw OdError(eNotApplicable);
    m_entries->caseSensitive = caseSensitive;
}
