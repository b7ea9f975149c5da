/*
 * Keeps a drawing's objects in records (stubs) found by handle, and creates, swaps and tears them
 * down. A record may be empty, hold an object, or be unmade: then it has a class index and packed
 * groups, from which the object is made later under m_makeMutex. A record owns one reference to
 * the object it holds, and teardown gives it back. The database's own methods work on top of these
 * records: they find tables and named entries, switch and create layouts, add objects and tell
 * reactors. Objects that live on must forget their record before the records and packed groups go.
 */
#include "drawing/OdDbDatabase.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbUndoEngine.h"
#include "drawing/OdDbUndoState.h"
#include "drawing/OdDbObjectArena.h"
#include "drawing/OdDxfStringPool.h"
#include "drawing/OdError.h"
#include "drawing/OdUsableCores.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

ODDB_DEFINE_MEMBERS(OdDbDatabase)

void (*g_oddbDatabaseConstructedHook)(OdDbDatabase*) = nullptr;
// Both hooks may be null. The first is called by oddbCreateDatabase, not by the constructor, once
// any default contents are in; the second is the first step of the destructor, so it still sees
// the whole database.
void (*g_oddbDatabaseToBeDestroyedHook)(OdDbDatabase*) = nullptr;

// ---- OdDbDatabaseImpl ----

OdDbDatabaseImpl::OdDbDatabaseImpl(OdDbDatabase* db)
    : m_db(db), m_headerIndex(OdDbHv::kCount, -1), m_strings(std::make_shared<OdDxfStringPool>())
{
    // The pool the records come from learns its database here, before the first record is taken
    // from it.
    m_stubs.get_allocator().pool()->setDatabase(db);
}

// When the database's destructor has cleared already, this second pass finds everything empty and
// does nothing more.
OdDbDatabaseImpl::~OdDbDatabaseImpl()
{
    clear();
}

// Brings the database back to its empty state. The order matters: objects let go of their records
// first, then the records go, then the packed groups and the arena the objects were laid out in.
void OdDbDatabaseImpl::clear()
{
    {
        // The external references have a mutex of their own, held just for this block and not for
        // the rest of the teardown.
        const std::lock_guard<std::mutex> lock(m_xrefMutex);
        m_xrefs.clear();
    }
    // Objects someone still holds outlive the database: they forget it first.
    for (OdDbStub& stub : m_stubs) {
        // An unmade record has no object to let go of and is passed over, so nothing is made
        // merely to be destroyed.
        if (OdDbObject* object = stub.madeObject()) {
            // Only an object that lives on needs its packed groups unpacked.
            if (object->numRefs() <= 1)
                stub.m_packedGroups = nullptr;
            // The object forgets its record while the packed groups are still there, since one
            // that lives on takes its groups from them. The release comes last because it may
            // destroy the object.
            object->setStub(nullptr);
            stub.setObject(nullptr);
            object->release();
        }
    }
    // These are the objects exchangeObject took out of their records; the list still owns the
    // reference each record had.
    for (OdDbObject* object : m_handedOver)
        object->release();
    m_handedOver.clear();
    // Index 0 stands for "no unmade class" in a record, so the table of classes counts from 1 even
    // when empty.
    m_unmadeClassCount = 1;
    m_stubs.clear();
    odDbForgetDroppedPackedGroups();
    m_packedGroups.clear();
    // Freed in bulk once no object of it lives on.
    if (m_objectArena)
        m_objectArena->release();
    m_objectArena = nullptr;
    m_dense.clear();
    m_sparse.clear();
    // 0 means "no handle given" to newStub, so numbering starts at 1.
    m_nextHandle = 1;
    m_readRepairs.clear();
    m_textsRead.clear();
    m_textsRead.shrink_to_fit();
    // With this false, oddbTakeTextsRead reports that nothing is known, which is different from a
    // read that found no texts.
    m_textsReadKnown = false;
    m_userTimer = UserTimerRead();
    for (OdDbStub*& table : m_tables)
        table = nullptr;
    m_tableOrder.clear();
    m_namedObjects = nullptr;
    m_header.clear();
    m_headerIndex.assign(OdDbHv::kCount, -1);
    m_rawSections.clear();
    m_sectionOrder.clear();
}

// Makes an empty record and indexes it. Handle 0 takes the next free number; a given handle moves
// the next one past it, so after handle 47 the next is at least 48. It does not look for an
// existing record: callers try findStub first, or the new record would hide the old one in the
// index.
OdDbStub* OdDbDatabaseImpl::newStub(OdUInt64 handle)
{
    if (handle == 0)
        handle = m_nextHandle++;
    else if (handle >= m_nextHandle && handle < kOdDbHandleLimit)
        m_nextHandle = handle + 1;
    // A handle named beyond the limit (a damaged file) never moves the next
    // one there, so new handles cannot wrap.
    OdDbStub& stub = m_stubs.emplace_back();
    stub.m_handle = handle;
    // The serial is the record's position in order of creation: 0 for the first, 1 for the second.
    stub.m_serial = OdUInt32(m_stubs.size() - 1);
    indexStub(&stub);
    return &stub;
}

// Looks in the dense vector first, then in the sparse map. An empty dense slot does not end the
// search: a handle that went to the map while the vector was short stays there after the vector
// grows past it. For example, 70000 goes to the map while there are 10 records (limit 65536), and
// is still found there once the vector is longer.
OdDbStub* OdDbDatabaseImpl::findStub(OdUInt64 handle) const
{
    if (handle < m_dense.size() && m_dense[size_t(handle)])
        return m_dense[size_t(handle)];
    if (m_sparse.empty())
        return nullptr;
    const auto it = m_sparse.find(handle);
    return it == m_sparse.end() ? nullptr : it->second;
}

// Puts the record where findStub will look. The limit is four times the number of records, but at
// least 65536, so one huge handle in a small drawing costs a map entry and not a huge vector.
void OdDbDatabaseImpl::indexStub(OdDbStub* stub)
{
    const OdUInt64 handle = stub->m_handle;
    // Dense while the vector stays within a few times the records there are.
    const OdUInt64 limit = std::max<OdUInt64>(OdUInt64(m_stubs.size()) * 4, OdUInt64(1) << 16);
    // A slot that exists is simply overwritten, and as findStub reads the vector first, this
    // record wins over one in the map.
    if (handle < m_dense.size()) {
        m_dense[size_t(handle)] = stub;
    } else if (handle < limit) {
        // Within the room reserved, a step at a time: the entries beyond the
        // largest handle are never touched. Beyond it, by half again.
        const size_t needed = size_t(handle) + 1;
        // The mask rounds up to a multiple of 65536, which works because the step is a power of
        // two: with enough room reserved, handle 70000 needs 70001 slots and the vector grows to
        // 131072, or to its capacity if that is less. Without the room, a vector of 65536 slots
        // asked for handle 65536 grows to 98304.
        constexpr size_t kStep = size_t(1) << 16;
        const size_t size = m_dense.capacity() >= needed
            ? std::min(m_dense.capacity(), (needed + kStep - 1) & ~(kStep - 1))
            : std::max(needed, m_dense.size() * 3 / 2);
        m_dense.growTo(size);
        m_dense[size_t(handle)] = stub;
    } else {
        m_sparse[handle] = stub;
    }
}

// Clears both places, since the handle may be in either. The record itself stays in m_stubs.
void OdDbDatabaseImpl::unindexStub(OdUInt64 handle)
{
    if (handle < m_dense.size())
        m_dense[size_t(handle)] = nullptr;
    m_sparse.erase(handle);
}

// Ties an object to a record that holds none: a former object would be overwritten without its
// reference being released. The reference added here is the record's own, which clear gives back.
// Clearing the unmade class keeps the record from being taken for one whose object is still to be
// made.
void OdDbDatabaseImpl::bindObject(OdDbStub* stub, OdDbObject* object)
{
    object->addRef();
    stub->m_unmadeClass = 0;
    stub->setObject(object);
    object->setStub(stub);
}

// Puts another object in a record while the handle and the ids that point to it stay the same. The
// outgoing object moves to m_handedOver together with the record's reference. Swapping A for B and
// back again therefore balances: B gets a new reference, A waits in the list, and on the way back
// A leaves the list with its old reference while B takes its place there.
void OdDbDatabaseImpl::exchangeObject(OdDbStub* stub, OdDbObject* incoming)
{
    OdDbObject* outgoing = stub->object();
    const auto kept = std::find(m_handedOver.begin(), m_handedOver.end(), incoming);
    if (kept != m_handedOver.end())
        m_handedOver.erase(kept); // its reference goes to the record
    else
        incoming->addRef();
    if (outgoing) {
        // Closed, whoever still holds it; it takes its groups along, unpacked.
        OdDbObjectAccess::markNotNew(outgoing);
        outgoing->setStub(nullptr);
    }
    // Only after the outgoing object has been parted from the record, because it needs the packed
    // groups up to that moment.
    stub->m_packedGroups = nullptr;
    stub->m_unmadeClass = 0;
    stub->setObject(incoming);
    incoming->setStub(stub);
    OdDbObjectAccess::markNotNew(incoming);
    if (outgoing)
        m_handedOver.push_back(outgoing); // the record's reference
}

// Notes in a record the class and packed groups of an object to be made later. Returns false, with
// the record untouched, when the class is new and the table is full; the caller must then deal
// with the object another way.
bool OdDbDatabaseImpl::bindUnmade(OdDbStub* stub, OdRxClass* cls, const unsigned char* packed, int leadingHandleCode)
{
    // Few classes make up a drawing: a short search finds each.
    int index = 0;
    // Searches from the class added last down to 1. Slot 0 is never used, so an index still 0
    // afterwards means the class is new: the first one gets index 1 and the count becomes 2.
    for (int i = m_unmadeClassCount - 1; i > 0; --i)
        if (m_unmadeClasses[i] == cls) {
            index = i;
            break;
        }
    if (index == 0) {
        if (m_unmadeClassCount == kMostUnmadeClasses)
            return false;
        index = m_unmadeClassCount++;
        m_unmadeClasses[index] = cls;
    }
    stub->m_packedGroups = packed;
    // Both flags are cleared first, so a record bound again keeps no leading code from before. At
    // most one is set afterwards, and neither when the code is not 5 or 105.
    stub->m_flags &= OdUInt16(~(OdDbStub::kUnmadeLead5 | OdDbStub::kUnmadeLead105));
    if (leadingHandleCode == 5)
        stub->m_flags |= OdDbStub::kUnmadeLead5;
    else if (leadingHandleCode == 105)
        stub->m_flags |= OdDbStub::kUnmadeLead105;
    // The index is kept in one byte, so the table of classes must never outgrow 255.
    stub->m_unmadeClass = OdUInt8(index);
    return true;
}

// Tells the class without making the object: an unmade record answers from the table of classes,
// and one with neither object nor unmade class gives null.
OdRxClass* OdDbStub::objectClass() const
{
    if (const OdDbObject* made = madeObject())
        return made->isA();
    return m_unmadeClass ? OdDbDatabaseImpl::get(m_pDb)->m_unmadeClasses[m_unmadeClass] : nullptr;
}

// Makes the object of an unmade record on demand. Several threads may ask at once; the mutex lets
// one make it and the others get the same object.
OdDbObject* OdDbStub::makeObject() const
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(m_pDb);
    const std::lock_guard<std::mutex> lock(impl->m_makeMutex);
    // Looked at again under the mutex, as another thread may have made the object while this one
    // waited. Relaxed order is enough here: the makers store the object while the mutex is held.
    if (OdDbObject* made = m_object.load(std::memory_order_relaxed))
        return made;
    // Laid out beside the objects the read made, as closely: one thread at a
    // time (the mutex) takes from the usual lane, which no other uses once
    // the read is done.
    const OdDbObjectArena::Scope arena(impl->m_objectArena, 0);
    return makeObjectHeld();
}

// Makes the objects of many records at once, on several threads. Records that need no making and
// null ids are skipped without counting as failures; false means that some record belongs to
// another database or could not be made.
bool OdDbDatabaseImpl::makeObjects(const OdDbObjectIdArray& ids, unsigned threads)
{
    // Each thread draws from the arena lane of its own number, so there can be no more threads
    // than lanes; a request for 0 becomes 1.
    threads = unsigned(std::clamp<std::size_t>(threads, 1, OdDbObjectArena::kLanes));
    // Held by the calling thread for the whole run, on behalf of the workers. That is why they
    // call makeObjectHeld: makeObject would wait for this mutex forever.
    const std::lock_guard<std::mutex> lock(m_makeMutex);
    // A record goes to the thread its address names (odDbStretchOf), so
    // that objects of records side by side lie side by side as the read lays
    // them (the replay of a step and the display cache walk them in order).
    std::atomic<bool> allMade{true};
    const auto work = [&](unsigned part) {
        const OdDbObjectArena::Scope arena(m_objectArena, part);
        for (const OdDbObjectId& id : ids) {
            const OdDbStub* stub = id.stub();
            // The part depends on the record alone, so a record listed twice falls to the same
            // thread both times and two threads never make it at once.
            if (!stub || odDbStretchOf(stub, threads) != part)
                continue;
            if (!stub->isUnmade())
                continue;
            // A record of another database is under that database's mutex and arena, neither of
            // which is held here.
            if (stub->m_pDb != m_db) {
                allMade.store(false, std::memory_order_relaxed);
                continue;
            }
            try {
                stub->makeObjectHeld();
            } catch (...) {
                // Left unmade: whoever asks for it next hears why.
                allMade.store(false, std::memory_order_relaxed);
            }
        }
    };
    odRunInParts(threads, work);
    // Starts at 1 because lane 0 stays in use: makeObject goes on taking from it after this run.
    if (m_objectArena)
        for (unsigned lane = 1; lane < threads; ++lane)
            m_objectArena->trimLane(lane);
    return allMade.load(std::memory_order_relaxed);
}

// Does the making itself. The caller must hold m_makeMutex and the record must be unmade; if the
// class cannot create an object this throws before the record is changed, so it stays unmade.
OdDbObject* OdDbStub::makeObjectHeld() const
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(m_pDb);
    OdDbObjectPtr object = OdDbObject::cast(impl->m_unmadeClasses[m_unmadeClass]->create());
    if (object.isNull())
        throw OdError(eNotApplicable);
    // Turns the flags set by bindUnmade back into the group code, or 0 when neither is set.
    const int leading = (m_flags & kUnmadeLead5) ? 5 : (m_flags & kUnmadeLead105) ? 105 : 0;
    OdDbObjectAccess::adoptUnmade(object.get(), const_cast<OdDbStub*>(this), leading);
    // The count the making gave becomes the record's before others see the
    // object: nothing of this thread touches it once it is handed out.
    OdDbObject* made = object.detach();
    // Stored last and with release order, so that a thread that reads the pointer with acquire
    // order sees a finished object. detach has passed on the reference, so none is added as in
    // bindObject.
    m_object.store(made, std::memory_order_release);
    return made;
}

// Makes room for count more handles ahead of many newStub calls, which lets indexStub grow by
// steps without moving the vector. No slots are added yet.
void OdDbDatabaseImpl::reserve(size_t count)
{
    m_dense.reserve(m_dense.size() + count);
}

// Finds a table's entry by name. Gives a null id when the database has no such table yet, so the
// getters built on it can be called on an empty database.
OdDbObjectId OdDbDatabaseImpl::recordId(Table table, const char* name) const
{
    OdDbStub* tableStub = m_tables[table];
    if (!tableStub || !tableStub->hasObject())
        return OdDbObjectId();
    return static_cast<OdDbSymbolTable*>(tableStub->object())->getAt(OdString(name));
}

// Builds the CLASSES entries of a drawing that has none of its own to keep. Each entry puts the
// DXF name (group 1) directly before the class name (group 2), the order classNameFor relies on.
OdDxfGroupList OdDbDatabaseImpl::defaultClasses()
{
    struct Class
    {
        const char* dxfName;
        const char* cppName;
    };
    static const Class kClasses[] = {
        {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
        {"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
        {"LAYOUT", "AcDbLayout"},
    };
    OdDxfGroupList groups;
    for (const Class& c : kClasses) {
        groups.push_back(OdDxfGroup::fromString(0, QStringLiteral("CLASS")));
        groups.push_back(OdDxfGroup::fromString(1, QString::fromLatin1(c.dxfName)));
        groups.push_back(OdDxfGroup::fromString(2, QString::fromLatin1(c.cppName)));
        groups.push_back(OdDxfGroup::fromString(3, QStringLiteral("Drawing Library Classes")));
        for (const int code : {90, 91, 280, 281})
            groups.push_back(OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), 0));
    }
    return groups;
}

// The result points into m_rawSections, so it is good only while that list stays as it is; null
// when there is no section of that name.
const OdDbDatabaseImpl::RawSection* OdDbDatabaseImpl::rawSection(const QString& name) const
{
    for (const RawSection& section : m_rawSections)
        if (section.name == name)
            return &section;
    return nullptr;
}

// Translates a DXF name by the drawing's CLASSES section: with the entries of defaultClasses,
// "LAYOUT" gives "AcDbLayout". An unknown name, or a drawing without that section, gives a null
// string.
QString OdDbDatabaseImpl::classNameFor(const QString& dxfName) const
{
    const RawSection* classes = rawSection(QStringLiteral("CLASSES"));
    if (!classes)
        return QString();
    const OdDxfGroupList& g = classes->groups;
    // Written as i + 1 < size, because size - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code() == 1 && g[i].toString() == dxfName && g[i + 1].code() == 2)
            return g[i + 1].toString();
    return QString();
}

bool OdDbDatabaseImpl::hasReactor(const OdDbDatabaseReactor* reactor) const
{
    return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

void OdDbDatabaseImpl::fireObjectAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectAppended(db, object); });
}

void OdDbDatabaseImpl::fireObjectUnAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectUnAppended(db, object); });
}

void OdDbDatabaseImpl::fireObjectReAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectReAppended(db, object); });
}

void OdDbDatabaseImpl::fireObjectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectOpenedForModify(db, object); });
}

void OdDbDatabaseImpl::fireObjectModified(const OdDbDatabase* db, const OdDbObject* object)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectModified(db, object); });
}

void OdDbDatabaseImpl::fireObjectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased)
{
    fire([&](OdDbDatabaseReactor* r) { r->objectErased(db, object, erased); });
}

// ---- construction ----

OdDbDatabase::OdDbDatabase() : m_pImpl(std::make_unique<OdDbDatabaseImpl>(this))
{
    OdDbObjectAccess::markNotNew(this);
}

namespace {

// Read by each destructor, perhaps on another thread than the one that sets it, hence atomic.
std::atomic<bool> g_memoryLeftToProcessEnd{false};

// The databases destroyed once the process is ending, kept where they can be
// reached: their memory is not lost, only not handed back one piece at a time.
std::vector<OdDbDatabaseImpl*>& databasesLeftToProcessEnd()
{
    // Allocated and never deleted, so that no static destructor at exit takes the list away while
    // a database may still be added to it.
    static auto* left = new std::vector<OdDbDatabaseImpl*>();
    return *left;
}

std::mutex g_leftMutex;

} // namespace

// Affects databases destroyed from now on; passing false brings back the full teardown. Databases
// already left behind stay so.
void oddbLeaveMemoryToProcessEnd(bool leave)
{
    g_memoryLeftToProcessEnd = leave;
}

// Says goodbye first, then lets the contents go. Hook and reactors run while the objects are still
// there.
OdDbDatabase::~OdDbDatabase()
{
    if (g_oddbDatabaseToBeDestroyedHook)
        g_oddbDatabaseToBeDestroyedHook(this);
    m_pImpl->fire([&](OdDbDatabaseReactor* r) { r->goodbye(this); });
    // Emptied before the objects go, so nothing that happens during the teardown reaches a reactor
    // that has already had its goodbye.
    m_pImpl->m_reactors.clear();
    ++m_pImpl->m_reactorChanges;
    if (!g_memoryLeftToProcessEnd) {
        m_pImpl->clear();
        return;
    }
    // Objects someone still holds forget the database as ever; the rest, and
    // the blocks, records and tables of a large drawing, go with the process,
    // which gives its memory back far faster than freeing it bit by bit.
    for (OdDbStub& stub : m_pImpl->m_stubs) {
        OdDbObject* object = stub.madeObject();
        // The record holds one reference, so a count above 1 means someone else holds the object
        // as well. With a count of 2, the release leaves 1 and the object lives on without a
        // database.
        if (object && object->numRefs() > 1) {
            object->setStub(nullptr);
            stub.setObject(nullptr);
            object->release();
        }
    }
    odDbForgetDroppedPackedGroups();
    const std::lock_guard<std::mutex> lock(g_leftMutex);
    // Giving up ownership here keeps the implementation's destructor, and the clear in it, from
    // running at all.
    databasesLeftToProcessEnd().push_back(m_pImpl.release());
}

// Creates a database of the given class, or a plain one when that is null. A class not derived
// from OdDbDatabase is refused before anything is created. The default contents go in before the
// hook is called.
OdDbDatabasePtr oddbCreateDatabase(OdRxClass* databaseClass, bool defaultContents,
                                   OdDb::MeasurementValue measurement)
{
    OdRxClass* cls = databaseClass ? databaseClass : OdDbDatabase::desc();
    if (!cls->isDerivedFrom(OdDbDatabase::desc()))
        throw OdError_NotThatKindOfClass(cls, OdDbDatabase::desc());
    OdRxObjectPtr made = cls->create();
    if (made.isNull())
        throw OdError(eNotApplicable);
    OdDbDatabasePtr db = OdDbDatabase::cast(made);
    if (defaultContents)
        db->initialize(measurement);
    if (g_oddbDatabaseConstructedHook)
        g_oddbDatabaseConstructedHook(db.get());
    return db;
}

// ---- tables and dictionaries ----

OdDbObjectId OdDbDatabase::getBlockTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kBlockTable);
}

OdDbObjectId OdDbDatabase::getLayerTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kLayerTable);
}

OdDbObjectId OdDbDatabase::getLinetypeTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kLinetypeTable);
}

OdDbObjectId OdDbDatabase::getTextStyleTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kTextStyleTable);
}

OdDbObjectId OdDbDatabase::getDimStyleTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kDimStyleTable);
}

OdDbObjectId OdDbDatabase::getUCSTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kUCSTable);
}

OdDbObjectId OdDbDatabase::getViewTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kViewTable);
}

OdDbObjectId OdDbDatabase::getViewportTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kViewportTable);
}

OdDbObjectId OdDbDatabase::getRegAppTableId() const
{
    return m_pImpl->tableId(OdDbDatabaseImpl::kRegAppTable);
}

// A null id until the named-objects dictionary has been set.
OdDbObjectId OdDbDatabase::getNamedObjectsDictionaryId() const
{
    return OdDbObjectId(m_pImpl->m_namedObjects);
}

namespace {

// An entry of the named-objects dictionary, made of the class given when
// missing and asked to.
OdDbObjectId namedEntry(OdDbDatabase* db, const char* key, bool create, OdRxClass* cls = nullptr)
{
    // Without the named-objects dictionary there is nowhere to put an entry, so the result is null
    // even when creation was asked for.
    OdDbDictionaryPtr nod = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    if (nod.isNull())
        return OdDbObjectId();
    const OdDbObjectId id = nod->getAt(OdString(key));
    if (!id.isNull() || !create)
        return id;
    // An entry that exists is returned above whatever its class; cls matters only for a new one,
    // which is a plain dictionary when cls is null.
    OdDbObjectPtr made = cls ? OdDbObject::cast(cls->create()) : OdDbObjectPtr(OdDbDictionary::createObject());
    // Opened for reading at first and upgraded only now, so that merely looking up an entry does
    // not open the dictionary for modification.
    nod->upgradeOpen();
    return nod->setAt(OdString(key), made);
}

} // namespace

OdDbObjectId OdDbDatabase::getLayoutDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_LAYOUT", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getGroupDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_GROUP", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getPlotSettingsDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_PLOTSETTINGS", createIfNotFound);
}

// The one entry here that is created as a dictionary with a default instead of a plain one.
OdDbObjectId OdDbDatabase::getPlotStyleNameDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_PLOTSTYLENAME", createIfNotFound, OdDbDictionaryWithDefault::desc());
}

OdDbObjectId OdDbDatabase::getMLStyleDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_MLINESTYLE", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getTableStyleDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_TABLESTYLE", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getMaterialDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_MATERIAL", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getColorDictionaryId(bool createIfNotFound)
{
    return namedEntry(this, "ACAD_COLOR", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getModelSpaceId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kBlockTable, "*Model_Space");
}

// Looked up by name each time, so the answer changes when switchLayout hands the name
// "*Paper_Space" to another block.
OdDbObjectId OdDbDatabase::getPaperSpaceId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kBlockTable, "*Paper_Space");
}

OdDbObjectId OdDbDatabase::getLayerZeroId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kLayerTable, "0");
}

OdDbObjectId OdDbDatabase::getLayerDefpointsId(bool createIfNotFound)
{
    const OdDbObjectId id = m_pImpl->recordId(OdDbDatabaseImpl::kLayerTable, "Defpoints");
    if (!id.isNull() || !createIfNotFound)
        return id;
    // Reached only when the layer is missing. Name and plottability are set before the layer joins
    // the table, so it is never in the drawing as a plottable one.
    OdDbSymbolTablePtr layers = getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString("Defpoints"));
    layer->setIsPlottable(false);
    return layers->add(layer);
}

OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kLinetypeTable, "ByBlock");
}

OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kLinetypeTable, "ByLayer");
}

OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kLinetypeTable, "Continuous");
}

OdDbObjectId OdDbDatabase::getTextStyleStandardId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kTextStyleTable, "Standard");
}

OdDbObjectId OdDbDatabase::getDimStyleStandardId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kDimStyleTable, "Standard");
}

OdDbObjectId OdDbDatabase::getRegAppStandardId() const
{
    return m_pImpl->recordId(OdDbDatabaseImpl::kRegAppTable, "ACAD");
}

// ---- layouts ----

OdDbObjectId OdDbDatabase::currentLayoutId() const
{
    const OdDbObjectId block = getTILEMODE() ? getModelSpaceId() : getPaperSpaceId();
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject());
    if (record.isNull())
        return OdDbObjectId();
    return record->getLayoutId();
}

// The const_cast is needed because the getter can also create the dictionary and so is not const.
// A null id when the dictionary is missing.
OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& layoutName) const
{
    OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(const_cast<OdDbDatabase*>(this)->getLayoutDictionaryId().openObject());
    if (layouts.isNull())
        return OdDbObjectId();
    return layouts->getAt(layoutName);
}

// Leaves it to the caller how to hear of a missing layout: as an eKeyNotFound error or as a null
// id.
OdDbObjectId OdDbDatabase::findActiveLayout(bool okToThrow) const
{
    const OdDbObjectId id = currentLayoutId();
    if (id.isNull() && okToThrow)
        throw OdError(eKeyNotFound);
    return id;
}

OdDbObjectId OdDbDatabase::getActiveLayoutBTRId() const
{
    return getTILEMODE() ? getModelSpaceId() : getPaperSpaceId();
}

// The active viewport is kept in two places: in the viewport table for model space, and in the
// layout itself for paper space.
OdDbObjectId OdDbDatabase::activeViewportId() const
{
    if (getTILEMODE()) {
        OdDbViewportTablePtr vports = OdDbViewportTable::cast(getViewportTableId().openObject());
        return vports.isNull() ? OdDbObjectId() : vports->getActiveViewportId();
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(currentLayoutId().openObject());
    return layout.isNull() ? OdDbObjectId() : layout->activeViewportId();
}

void OdDbDatabase::setCurrentLayout(const OdString& layoutName)
{
    const OdDbObjectId id = findLayoutNamed(layoutName);
    if (id.isNull())
        throw OdError(eKeyNotFound);
    setCurrentLayout(id);
}

// Switches and tells the layout manager's reactors. Choosing the layout that is current already
// does nothing and tells no one. If the switch throws, the reactors have had layoutToBeSwitched
// but get no layoutSwitched.
void OdDbDatabase::setCurrentLayout(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    if (layout.isNull())
        throw OdError(eKeyNotFound);
    // ---- layout manager: the switch is told before and after ----
    if (layoutId == currentLayoutId())
        return;
    // The name is kept for both notices, since the layout is closed before any reactor runs.
    const OdString layoutName = layout->getLayoutName();
    layout.release();
    odDbLayoutManager()->notify(
        [&](OdDbLayoutManagerReactor* r) { r->layoutToBeSwitched(layoutName, layoutId); });
    switchLayout(layoutId);
    odDbLayoutManager()->notify([&](OdDbLayoutManagerReactor* r) { r->layoutSwitched(layoutName, layoutId); });
}

// The switch itself, without notices; those are left to setCurrentLayout.
void OdDbDatabase::switchLayout(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    if (layout.isNull())
        throw OdError(eKeyNotFound);
    // ---- end layout manager ----
    const OdDbObjectId blockId = layout->getBlockTableRecordId();
    if (blockId == getModelSpaceId()) {
        if (!getTILEMODE())
            setTILEMODE(true);
        return;
    }
    // The active paper layout's block is always "*Paper_Space": the block of
    // the layout that becomes current trades names with it.
    const OdDbObjectId activeId = getPaperSpaceId();
    // Skipped when the layout's block has the name already, as when going back from model space to
    // the last paper layout: then only TILEMODE changes.
    if (blockId != activeId && !activeId.isNull()) {
        OdDbBlockTableRecordPtr wanted = OdDbBlockTableRecord::cast(blockId.openObject(OdDb::kForWrite));
        OdDbBlockTableRecordPtr active = OdDbBlockTableRecord::cast(activeId.openObject(OdDb::kForWrite));
        if (wanted.isNull() || active.isNull())
            throw OdError(eInvalidInput);
        const OdString oldName = wanted->getName();
        const OdString temporary = OdString("*Paper_Space_Swap");
        // Three steps, so that two blocks never have the same name at once. With the wanted block
        // called "*Paper_Space0", the active one becomes "*Paper_Space_Swap", the wanted one
        // "*Paper_Space", and then the active one "*Paper_Space0".
        active->setName(temporary);
        wanted->setName(OdDbBlockTableRecord::paperSpaceStr());
        active->setName(oldName);
    }
    if (getTILEMODE())
        setTILEMODE(false);
}

// Creates a paper layout and its block and links each to the other. A name in use is refused
// before anything is created, and the new layout does not become current.
OdDbObjectId OdDbDatabase::createLayout(const OdString& layoutName, OdDbObjectId* blockTableRecordId)
{
    if (!findLayoutNamed(layoutName).isNull())
        throw OdError(eDuplicateKey);
    OdDbSymbolTablePtr blocks = getBlockTableId().safeOpenObject(OdDb::kForWrite);
    // "*Paper_Space" when there is no paper layout yet, else the first free
    // "*Paper_SpaceN".
    OdString blockName = OdDbBlockTableRecord::paperSpaceStr();
    // n starts at 0, so the names tried are "*Paper_Space", "*Paper_Space0", "*Paper_Space1" and
    // so on.
    for (int n = 0; blocks->has(blockName); ++n)
        blockName = OdDbBlockTableRecord::paperSpaceStr() + OdString(QString::number(n));
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(blockName);
    const OdDbObjectId blockId = blocks->add(block);

    OdDbDictionaryPtr layouts = getLayoutDictionaryId(true).safeOpenObject(OdDb::kForWrite);
    OdDbLayoutPtr layout = OdDbLayout::createObject();
    layout->setLayoutName(layoutName);
    // Counted before the layout joins the dictionary, so it comes last: with two layouts there, it
    // gets tab order 2.
    layout->setTabOrder(countLayouts());
    const OdDbObjectId layoutId = layouts->setAt(layoutName, layout);
    // Each link needs the other's id, so both are set only after block and layout have been added.
    layout->setBlockTableRecordId(blockId);
    block->setLayoutId(layoutId);
    if (blockTableRecordId)
        *blockTableRecordId = blockId;
    // ---- layout manager: told once both are closed ----
    layout.release();
    block.release();
    layouts.release();
    blocks.release();
    odDbLayoutManager()->notify([&](OdDbLayoutManagerReactor* r) { r->layoutCreated(layoutName, layoutId); });
    // ---- end layout manager ----
    return layoutId;
}

// Counts all entries of the layout dictionary, the model layout too if it is there; 0 without a
// dictionary.
int OdDbDatabase::countLayouts() const
{
    OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(const_cast<OdDbDatabase*>(this)->getLayoutDictionaryId().openObject());
    return layouts.isNull() ? 0 : int(layouts->numEntries());
}

// ---- objects ----

OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* object, OdDbObjectId ownerId, const OdDbHandle& handle)
{
    if (!object)
        throw OdError(eNullObjectPointer);
    if (object->isDBRO())
        throw OdError(eAlreadyInDatabase);
    OdUInt64 value = handle.value();
    if (value != 0) {
        OdDbStub* existing = m_pImpl->findStub(value);
        // Only a record with an object blocks the handle. An empty one, left by getOdDbObjectId
        // for a handle named ahead of its object, is filled below, so ids given out earlier now
        // lead to this object.
        if (existing && existing->hasObject())
            throw OdError(eHandleInUse);
        if (existing) {
            m_pImpl->bindObject(existing, object);
        } else {
            m_pImpl->bindObject(m_pImpl->newStub(value), object);
        }
    } else {
        m_pImpl->bindObject(m_pImpl->newStub(), object);
    }
    OdDbStub* stub = object->stub();
    // The handle group of the object's layout gets the handle.
    OdDxfGroupList& groups = object->groupsForWrite();
    // Stops at the first group 100, because a 5 or 105 after that marker is data of a subclass and
    // not the object's handle. When there is no handle group before it, none is added.
    for (OdDxfGroup& g : groups) {
        if (g.code() == 100)
            break;
        if (g.code() == 5 || g.code() == 105) {
            g = OdDxfGroup::fromHandle(g.code(), stub->m_handle);
            break;
        }
    }
    // A null owner leaves the one the object already has.
    if (!ownerId.isNull())
        object->setOwnerId(ownerId);
    OdDbObjectAccess::markAppended(object);
    if (!object->isUndoRecordingDisabled())
        recordObjectForUndo(object);
    m_pImpl->fireObjectAppended(this, object);
    return OdDbObjectId(stub);
}

// With createIfNotFound an unknown handle gets an empty record, which addOdDbObject can fill
// later. The null handle is turned away first, since newStub would take its 0 as a request for a
// new number.
OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound, OdUInt32)
{
    if (handle.isNull())
        return OdDbObjectId();
    OdDbStub* stub = m_pImpl->findStub(handle.value());
    if (!stub && createIfNotFound)
        stub = m_pImpl->newStub(handle.value());
    return OdDbObjectId(stub);
}

// The handle the next new record would get; asking does not use it up.
OdDbHandle OdDbDatabase::handseed() const
{
    return OdDbHandle(m_pImpl->m_nextHandle);
}

// Counts records, so those that hold no object yet are included.
OdUInt64 OdDbDatabase::numObjects() const
{
    return m_pImpl->m_stubs.size();
}

// ---- reactors ----

void OdDbDatabase::addReactor(OdDbDatabaseReactor* reactor)
{
    if (reactor && !m_pImpl->hasReactor(reactor)) {
        m_pImpl->m_reactors.push_back(reactor);
        ++m_pImpl->m_reactorChanges;
    }
}

void OdDbDatabase::removeReactor(OdDbDatabaseReactor* reactor)
{
    auto& list = m_pImpl->m_reactors;
    const auto removed = std::remove(list.begin(), list.end(), reactor);
    if (removed == list.end())
        return;
    list.erase(removed, list.end());
    // Counted only when the list really changed; a reactor that was not in it leaves the count
    // alone.
    ++m_pImpl->m_reactorChanges;
}

// The undo members are in OdDbUndoDatabase.cpp.

// ---- files ----

OdString OdDbDatabase::getFilename() const
{
    return m_pImpl->m_fileName;
}

// A reference to the database's own list, good only as long as the database and emptied by clear.
const QStringList& oddbReadRepairs(const OdDbDatabase* db)
{
    return OdDbDatabaseImpl::get(const_cast<OdDbDatabase*>(db))->m_readRepairs;
}

// Hands over the texts the read found, once: a second call returns false and leaves ids alone.
// True with no ids means the read is known to have found none.
bool oddbTakeTextsRead(OdDbDatabase* db, std::vector<OdDbObjectId>& ids)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    if (!impl->m_textsReadKnown)
        return false;
    ids.clear();
    ids.reserve(impl->m_textsRead.size());
    for (OdDbStub* stub : impl->m_textsRead)
        ids.emplace_back(stub);
    impl->m_textsRead.clear();
    impl->m_textsRead.shrink_to_fit();
    impl->m_textsReadKnown = false;
    return true;
}

// The same handover as records, by swapping the vectors instead of building ids.
bool oddbTakeTextsRead(OdDbDatabase* db, std::vector<OdDbStub*>& stubs)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    if (!impl->m_textsReadKnown)
        return false;
    stubs.clear();
    stubs.swap(impl->m_textsRead);
    // What the caller held goes, not kept in the database.
    std::vector<OdDbStub*>().swap(impl->m_textsRead);
    impl->m_textsReadKnown = false;
    return true;
}

// True only when the packed groups were looked at and have none of the codes. False may also mean
// it cannot be told, as for a record whose object is already made, so callers must then look at
// the object itself.
bool oddbReadWithoutCodes(const OdDbStub* stub, std::initializer_list<int> codes)
{
    if (!stub || !stub->isUnmade() || !stub->m_packedGroups || !stub->m_pDb)
        return false;
    return !OdDbDatabaseImpl::get(stub->m_pDb)->m_packedGroups.hasAnyCode(stub->m_packedGroups, codes.begin(),
                                                                           codes.size(), 1001);
}

OdDb::DwgVersion OdDbDatabase::originalFileVersion() const
{
    return m_pImpl->m_originalVersion;
}

void OdDbDatabase::closeInput()
{
    // The reader keeps nothing of the file once it has read it.
}

// ---- the database reactor's defaults ----

ODDB_DEFINE_MEMBERS(OdDbDatabaseReactor)

void OdDbDatabaseReactor::objectAppended(const OdDbDatabase*, const OdDbObject*) {}
// The defaults do nothing, so a reactor overrides only the events it wants.
void OdDbDatabaseReactor::objectUnAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectReAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectModified(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectErased(const OdDbDatabase*, const OdDbObject*, bool) {}
void OdDbDatabaseReactor::headerSysVarWillChange(const OdDbDatabase*, const OdString&) {}
void OdDbDatabaseReactor::headerSysVarChanged(const OdDbDatabase*, const OdString&) {}
void OdDbDatabaseReactor::goodbye(const OdDbDatabase*) {}

// Including the list of header variables turns each entry into two empty methods: an entry X gives
// headerSysVar_X_WillChange and headerSysVar_X_Changed.
#define ODDB_HVAR(Name, ...)                                                                       \
    void OdDbDatabaseReactor::headerSysVar_##Name##_WillChange(const OdDbDatabase*) {}             \
    void OdDbDatabaseReactor::headerSysVar_##Name##_Changed(const OdDbDatabase*) {}
// Dimension variables get the same pair of methods, so only the name is passed on.
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
