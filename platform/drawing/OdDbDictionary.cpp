/*
 * Keeps named references to drawing objects as pairs of DXF groups, a name (3) followed by a
 * handle (350 or 360), and does lookups, edits and listing straight on that group list. A hash
 * from upper-case name to list position speeds up lookup by name; it is built on first need and
 * dropped when an edit moves or renames entries. Listing works on a snapshot taken when the
 * iterator is made, which leaves out erased objects. The extended record handles its section in
 * the same way, turning its data groups into a result-buffer chain and back.
 */
#include "drawing/OdDbDictionary.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbGroupConvert.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdError.h"

#include <algorithm>

ODDB_DEFINE_MEMBERS(OdDbDictionary)
ODDB_DEFINE_MEMBERS(OdDbDictionaryWithDefault)
ODDB_DEFINE_MEMBERS(OdDbXrecord)
ODDB_DEFINE_MEMBERS(OdDbPlaceHolder)

namespace {

bool isEntryId(const OdDxfGroup& g)
{
    // Both codes count whatever the dictionary's present ownership flag, because
    // setTreatElementsAsHard leaves the codes of existing entries as they are.
    return g.code() == 350 || g.code() == 360;
}

} // namespace

// ---- iterator ----

OdDbDictionaryIterator::OdDbDictionaryIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

OdRxClass* OdDbDictionaryIterator::desc()
{
    // The iterator registers no run-time class of its own and answers with that of its base.
    return OdRxObject::desc();
}

OdRxClass* OdDbDictionaryIterator::isA() const
{
    return desc();
}

OdString OdDbDictionaryIterator::name() const
{
    return done() ? OdString() : OdString(m_entries[m_index].name);
}

OdDbObjectId OdDbDictionaryIterator::objectId() const
{
    return done() ? OdDbObjectId() : OdDbObjectId(m_entries[m_index].id);
}

OdDbObjectPtr OdDbDictionaryIterator::getObject(OdDb::OpenMode mode) const
{
    return objectId().openObject(mode);
}

bool OdDbDictionaryIterator::done() const
{
    return m_index >= m_entries.size();
}

bool OdDbDictionaryIterator::next()
{
    if (!done())
        ++m_index;
    return !done();
}

// ---- OdDbDictionary ----

void OdDbDictionary::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbDictionary")));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 1));
}

// The positions in the index belong to the old group list, so the next lookup has to build it
// again.
void OdDbDictionary::groupsReplaced()
{
    m_indexValid = false;
}

// Maps each name to the position of its group 3 in the whole list, not within the section; the
// handle is at that position plus one. When two names differ only in case, the later one wins.
void OdDbDictionary::buildIndex() const
{
    m_index.clear();
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(kMarker, begin, end)) {
        // An absent section counts as an empty index, so later lookups do not search for it again.
        m_indexValid = true;
        return;
    }
    const OdDxfGroupList& list = groups();
    // The bound i + 1 < end keeps the look at the following group inside the section; a name in
    // the last place has no handle and is skipped.
    for (size_t i = begin; i + 1 < end; ++i)
        if (list[i].code() == 3 && isEntryId(list[i + 1]))
            m_index.insert(list[i].toString().toUpper(), int(i));
    m_indexValid = true;
}

// Returns the position of the name group, or -1. Erasure is not checked here, so an entry whose
// object is erased is still found and can still be replaced or removed.
int OdDbDictionary::findEntry(const QString& name) const
{
    if (!m_indexValid)
        buildIndex();
    return m_index.value(name.toUpper(), -1);
}

OdDbObjectId OdDbDictionary::getAt(const OdString& name) const
{
    const int at = findEntry(name.qString());
    if (at < 0)
        return OdDbObjectId();
    const OdDbObjectId id = idFromHandle(groups()[size_t(at) + 1].toHandle());
    // An entry whose object is erased reads as if it were absent, which is also how has(name)
    // comes to answer false for it.
    return id.isErased() ? OdDbObjectId() : id;
}

OdDbObjectPtr OdDbDictionary::getAt(const OdString& name, OdDb::OpenMode mode) const
{
    return getAt(name).openObject(mode);
}

// Scans the section from the start, since the index only goes from name to position; an object
// kept under several names gives the first.
OdString OdDbDictionary::nameAt(const OdDbObjectId& objectId) const
{
    if (objectId.isNull())
        return OdString();
    const OdUInt64 handle = objectId.getHandle().value();
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(kMarker, begin, end))
        return OdString();
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i + 1 < end; ++i)
        if (list[i].code() == 3 && isEntryId(list[i + 1]) && list[i + 1].toHandle() == handle)
            return OdString(list[i].toString());
    return OdString();
}

bool OdDbDictionary::has(const OdString& name) const
{
    return !getAt(name).isNull();
}

bool OdDbDictionary::has(const OdDbObjectId& objectId) const
{
    return !objectId.isErased() && !nameAt(objectId).isEmpty();
}

OdUInt32 OdDbDictionary::numEntries() const
{
    OdUInt32 n = 0;
    // Counts through an iterator so that erased objects are left out just as in a listing;
    // collated order spares the sort.
    for (OdDbDictionaryIteratorPtr it = newIterator(OdRx::kDictCollated); !it->done(); it->next())
        ++n;
    return n;
}

bool OdDbDictionary::isTreatElementsAsHard() const
{
    return getInt8(kMarker, 280) != 0;
}

// Sets only the flag, which setAt reads to choose the code of the entries it writes.
void OdDbDictionary::setTreatElementsAsHard(bool hard)
{
    if (hard)
        setInt8(kMarker, 280, 1);
    else
        removeGroup(kMarker, 280);
}

OdDbDictionary::DuplicateRecordCloning OdDbDictionary::mergeStyle() const
{
    // A dictionary without group 281 reads as 1, kDrcIgnore, the value composeDefaultGroups
    // writes.
    return DuplicateRecordCloning(getInt8(kMarker, 281, 1));
}

void OdDbDictionary::setMergeStyle(DuplicateRecordCloning style)
{
    setInt8(kMarker, 281, OdInt8(style));
}

OdDbObjectId OdDbDictionary::setAt(const OdString& name, OdDbObject* object)
{
    if (!object)
        throw OdError(eNullObjectPointer);
    if (name.isEmpty())
        throw OdError(eInvalidKey);
    // Arguments and write access are checked before the object is added to the database, so a call
    // refused here leaves no stray object behind.
    assertWriteEnabled();
    OdDbObjectId id = object->objectId();
    if (id.isNull()) {
        OdDbDatabase* db = database();
        if (!db)
            throw OdError(eNoDatabase);
        id = db->addOdDbObject(object, objectId());
    }
    const int code = isTreatElementsAsHard() ? 360 : 350;
    const OdDxfGroup idGroup = OdDxfGroup::fromHandle(code, id.getHandle().value());
    OdDxfGroupList& list = groupsForWrite();
    const int at = findEntry(name.qString());
    if (at >= 0) {
        // Only the handle is replaced: the name keeps its old spelling, and as no group moves the
        // index stays good.
        list[size_t(at) + 1] = idGroup;
        return id;
    }
    size_t begin = 0;
    size_t end = 0;
    // Without a section, putGroup first makes one with the name in it; the range is then read
    // again so that the handle goes right behind that name.
    if (!sectionRange(kMarker, begin, end)) {
        putGroup(kMarker, OdDxfGroup::fromString(3, name.qString()));
        sectionRange(kMarker, begin, end);
        list.insert(list.begin() + std::ptrdiff_t(end), idGroup);
        m_indexValid = false;
        return id;
    }
    list.insert(list.begin() + std::ptrdiff_t(end), OdDxfGroup::fromString(3, name.qString()));
    list.insert(list.begin() + std::ptrdiff_t(end + 1), idGroup);
    // The entries indexed all stand before the new one: the index holds.
    if (m_indexValid)
        m_index.insert(name.qString().toUpper(), int(end));
    return id;
}

OdDbObjectId OdDbDictionary::remove(const OdString& name)
{
    const int at = findEntry(name.qString());
    if (at < 0)
        throw OdError(eKeyNotFound, name);
    assertWriteEnabled();
    OdDxfGroupList& list = groupsForWrite();
    const OdDbObjectId id = idFromHandle(list[size_t(at) + 1].toHandle());
    // Takes out the name and its handle together. Entries behind them move up by two, which makes
    // their indexed positions wrong.
    list.erase(list.begin() + at, list.begin() + at + 2);
    m_indexValid = false;
    return id;
}

bool OdDbDictionary::remove(const OdDbObjectId& objectId)
{
    const OdString name = nameAt(objectId);
    if (name.isEmpty())
        return false;
    remove(name);
    return true;
}

bool OdDbDictionary::setName(const OdString& oldName, const OdString& newName)
{
    const int at = findEntry(oldName.qString());
    if (at < 0 || newName.isEmpty())
        return false;
    const int other = findEntry(newName.qString());
    // Finding the entry itself is allowed, so "Plan" can become "PLAN"; a name held by another
    // entry is refused, even if that entry's object is erased.
    if (other >= 0 && other != at)
        return false;
    assertWriteEnabled();
    groupsForWrite()[size_t(at)] = OdDxfGroup::fromString(3, newName.qString());
    m_indexValid = false;
    return true;
}

// Copies names and object stubs into the iterator, so the dictionary may be edited during the walk
// without upsetting it. Objects erased after this point are still listed.
OdDbDictionaryIteratorPtr OdDbDictionary::newIterator(OdRx::DictIterType type) const
{
    std::vector<OdDbDictionaryIterator::Entry> entries;
    size_t begin = 0;
    size_t end = 0;
    if (sectionRange(kMarker, begin, end)) {
        const OdDxfGroupList& list = groups();
        for (size_t i = begin; i + 1 < end; ++i) {
            if (list[i].code() != 3 || !isEntryId(list[i + 1]))
                continue;
            const OdDbObjectId id = idFromHandle(list[i + 1].toHandle());
            if (!id.isNull() && !id.isErased())
                entries.push_back({list[i].toString(), id.stub()});
        }
    }
    // The stable sort leaves names that differ only in case in their stored order.
    if (type == OdRx::kDictSorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const OdDbDictionaryIterator::Entry& a, const OdDbDictionaryIterator::Entry& b) {
                             return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                         });
    return OdRxObjectImpl<OdDbDictionaryIterator>::createObject(std::move(entries));
}

// ---- with default ----

void OdDbDictionaryWithDefault::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbDictionary::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbDictionaryWithDefault")));
    groups.push_back(OdDxfGroup::fromHandle(340, 0));
}

OdDbObjectId OdDbDictionaryWithDefault::defaultId() const
{
    // The default is kept in a section of its own, apart from the named entries, so it is neither
    // listed nor found by name.
    return getObjectId("AcDbDictionaryWithDefault", 340);
}

void OdDbDictionaryWithDefault::setDefaultId(const OdDbObjectId& id)
{
    setObjectId("AcDbDictionaryWithDefault", 340, id);
}

// ---- extended record ----

void OdDbXrecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbXrecord")));
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 1));
}

OdDbDictionary::DuplicateRecordCloning OdDbXrecord::mergeStyle() const
{
    return OdDbDictionary::DuplicateRecordCloning(getInt8(kMarker, 280, 1));
}

OdResBufPtr OdDbXrecord::rbChain() const
{
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(kMarker, begin, end))
        return OdResBufPtr();
    const OdDxfGroupList& list = groups();
    // The cloning flag heads the data when it is there.
    if (begin < end && list[begin].code() == 280)
        ++begin;
    return OdDbGroupConvert::toChain(list.data() + begin, list.data() + end, database());
}

void OdDbXrecord::setFromRbChain(const OdResBuf* chain)
{
    // The whole chain is converted before the record is touched, so a buffer that cannot be
    // converted leaves the old data in place. A null chain gives no groups and empties the record.
    OdDxfGroupList data;
    for (const OdResBuf* rb = chain; rb; rb = rb->next().get())
        data.push_back(OdDbGroupConvert::fromResBuf(rb));
    assertWriteEnabled();
    size_t begin = 0;
    size_t end = 0;
    if (!sectionRange(kMarker, begin, end)) {
        // A missing section is made with the cloning flag in it, and the range is read again to
        // cover the new groups.
        putGroup(kMarker, OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 1));
        sectionRange(kMarker, begin, end);
    }
    OdDxfGroupList& list = groupsForWrite();
    // A leading 280 is the cloning flag and is kept; what follows it up to the end of the section
    // is replaced.
    if (begin < end && list[begin].code() == 280)
        ++begin;
    list.erase(list.begin() + std::ptrdiff_t(begin), list.begin() + std::ptrdiff_t(end));
    list.insert(list.begin() + std::ptrdiff_t(begin), std::make_move_iterator(data.begin()),
                std::make_move_iterator(data.end()));
}

// ---- place holder ----

void OdDbPlaceHolder::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
}
