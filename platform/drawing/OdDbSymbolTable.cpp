/*
 * Keeps the named tables of a drawing: each table holds its records' stubs in order, erased ones
 * included, and finds them by name without regard to case. Lookups go through m_index, keyed by
 * upper-case name and built at the first lookup; recordStubNamed puts m_bySpelling, keyed by exact
 * spelling, in front of it. Both can lag behind a rename or an erasure, so a remembered hit is
 * checked against its record before it is returned. add() checks a record, gives it to the
 * database and appends its stub. The viewport table, whose active records can share one name,
 * walks the list instead.
 */
#include "drawing/OdDbSymbolTable.h"

#include "drawing/OdDbDatabaseImpl.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdError.h"

#include <algorithm>

ODDB_DEFINE_MEMBERS(OdDbSymbolTable)
ODDB_DEFINE_MEMBERS(OdDbAbstractViewTable)
ODDB_DEFINE_MEMBERS(OdDbBlockTable)
ODDB_DEFINE_MEMBERS(OdDbLayerTable)
ODDB_DEFINE_MEMBERS(OdDbLinetypeTable)
ODDB_DEFINE_MEMBERS(OdDbTextStyleTable)
ODDB_DEFINE_MEMBERS(OdDbDimStyleTable)
ODDB_DEFINE_MEMBERS(OdDbUCSTable)
ODDB_DEFINE_MEMBERS(OdDbViewTable)
ODDB_DEFINE_MEMBERS(OdDbViewportTable)
ODDB_DEFINE_MEMBERS(OdDbRegAppTable)

namespace {

// Expects the stub of a symbol table record, as the cast is unchecked. A stub without an object
// gives an empty name.
OdString recordNameOf(const OdDbStub* stub)
{
    const OdDbSymbolTableRecord* record = static_cast<const OdDbSymbolTableRecord*>(stub->object());
    return record ? record->getName() : OdString();
}

} // namespace

// ---- iterator ----

OdDbSymbolTableIterator::OdDbSymbolTableIterator(const OdDbObjectId& tableId, std::vector<OdDbStub*> records)
    : m_tableId(tableId), m_records(std::move(records))
{
}

OdRxClass* OdDbSymbolTableIterator::desc()
{
    return OdRxObject::desc();
}

OdRxClass* OdDbSymbolTableIterator::isA() const
{
    return desc();
}

// Moves on in the given direction until a live record or an end of the list; when erased records
// are wanted it stays put. With A, erased B and C, a forward step from A goes to 1 and then on to
// 2.
void OdDbSymbolTableIterator::skip(bool forward)
{
    while (m_index >= 0 && m_index < long(m_records.size()) && m_skipErased
           && (m_records[size_t(m_index)]->isErased() || !m_records[size_t(m_index)]->hasObject()))
        m_index += forward ? 1 : -1;
}

void OdDbSymbolTableIterator::start(bool atBeginning, bool skipErased)
{
    m_skipErased = skipErased;
    // On an empty list this is 0 or -1, and done() holds for both.
    m_index = atBeginning ? 0 : long(m_records.size()) - 1;
    skip(atBeginning);
}

bool OdDbSymbolTableIterator::done() const
{
    return m_index < 0 || m_index >= long(m_records.size());
}

void OdDbSymbolTableIterator::step(bool forward, bool skipErased)
{
    m_skipErased = skipErased;
    m_index += forward ? 1 : -1;
    skip(forward);
}

// Settles on the record even when it is erased, since skip() is not called. An unknown id leaves
// the iterator past the end, so done() is true.
void OdDbSymbolTableIterator::seek(const OdDbObjectId& recordId)
{
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i] == recordId.stub()) {
            m_index = long(i);
            return;
        }
    }
    m_index = long(m_records.size());
}

OdDbObjectId OdDbSymbolTableIterator::getRecordId() const
{
    return done() ? OdDbObjectId() : OdDbObjectId(m_records[size_t(m_index)]);
}

OdDbSymbolTableRecordPtr OdDbSymbolTableIterator::getRecord(OdDb::OpenMode mode, bool openErased) const
{
    if (done())
        throw OdError(eIteratorDone);
    return OdDbSymbolTableRecord::cast(getRecordId().openObject(mode, openErased));
}

// ---- OdDbSymbolTable ----

OdString OdDbSymbolTable::dxfName() const
{
    return OdString("TABLE");
}

const char* OdDbSymbolTable::tableName() const
{
    return "";
}

OdRxClass* OdDbSymbolTable::recordClass() const
{
    return OdDbSymbolTableRecord::desc();
}

void OdDbSymbolTable::composeDefaultGroups(OdDxfGroupList& groups) const
{
    groups.push_back(OdDxfGroup::fromString(2, QString::fromLatin1(tableName())));
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbSymbolTable")));
    // The count starts at 0; add() puts the number of live records in its place.
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
}

void OdDbSymbolTable::appendRecordStub(OdDbStub* record)
{
    m_records.push_back(record);
    // Misses are remembered as null in this map, and the new record may answer one of them.
    m_bySpelling.clear();
    if (m_indexValid && record->hasObject() && !record->isErased())
        m_index.insert(recordNameOf(record).qString().toUpper(), record);
}

void OdDbSymbolTable::buildIndex() const
{
    m_index.clear();
    m_bySpelling.clear();
    m_index.reserve(qsizetype(m_records.size()));
    // When live records share a name, the later insert wins, so the name leads to the last of them
    // in table order.
    for (OdDbStub* record : m_records)
        if (record->hasObject() && !record->isErased())
            m_index.insert(recordNameOf(record).qString().toUpper(), record);
    m_indexValid = true;
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name, bool getErasedRecord) const
{
    if (!m_indexValid)
        buildIndex();
    const QString key = name.qString().toUpper();
    OdDbStub* found = m_index.value(key, nullptr);
    if (found && !found->isErased() && recordNameOf(found).qString().toUpper() == key)
        return OdDbObjectId(found);
    if (found) {
        // A name changed behind the index's back: look again.
        buildIndex();
        // The fresh index holds live records under their present names, so no second check is
        // needed. After A is renamed to B, a search for A meets the stale entry, rebuilds and
        // finds nothing.
        found = m_index.value(key, nullptr);
        if (found)
            return OdDbObjectId(found);
    }
    if (getErasedRecord) {
        // Erased records are left out when the index is built, so the list is walked, from the end
        // so that the one appended last is found first.
        for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
            if ((*it)->hasObject() && recordNameOf(*it).qString().toUpper() == key)
                return OdDbObjectId(*it);
    }
    return OdDbObjectId();
}

// Saves the upper-casing in getAt() for spellings seen before; "Wall" and "WALL" are separate keys
// that lead to the same stub.
OdDbStub* OdDbSymbolTable::recordStubNamed(const QString& name) const
{
    if (m_indexValid) {
        const auto known = m_bySpelling.constFind(name);
        if (known != m_bySpelling.cend()) {
            OdDbStub* found = known.value();
            // A record renamed or erased behind the index's back is looked
            // up again, as getAt does.
            if (!found)
                return nullptr;
            if (found->hasObject() && !found->isErased()
                && recordNameOf(found).qString().compare(name, Qt::CaseInsensitive) == 0)
                return found;
        }
    }
    OdDbStub* found = getAt(OdString(name)).stub();
    // Stored after getAt(), whose rebuild clears the map. A miss is stored as null and holds until
    // an append or a rebuild clears it.
    m_bySpelling.insert(name, found);
    return found;
}

// Finds the table a record belongs to: by its owner when that is a symbol table, else by searching
// the lists of the database's tables for the record's stub. Null when neither way leads to one.
OdDbSymbolTable* OdDbSymbolTable::tableOf(const OdDbObject* record)
{
    if (!record)
        return nullptr;
    const OdDbStub* owner = record->ownerId().stub();
    if (owner && owner->hasObject() && owner->object()->isKindOf(desc()))
        return static_cast<OdDbSymbolTable*>(owner->object());
    const OdDbStub* self = record->objectId().stub();
    OdDbDatabase* db = record->database();
    if (!self || !db)
        return nullptr;
    for (const OdDbStub* tableStub : OdDbDatabaseImpl::get(db)->m_tables) {
        if (!tableStub || !tableStub->hasObject() || !tableStub->object()->isKindOf(desc()))
            continue;
        OdDbSymbolTable* table = static_cast<OdDbSymbolTable*>(tableStub->object());
        if (std::find(table->m_records.begin(), table->m_records.end(), self) != table->m_records.end())
            return table;
    }
    return nullptr;
}

OdDbSymbolTableRecordPtr OdDbSymbolTable::getAt(const OdString& name, OdDb::OpenMode mode, bool getErasedRecord) const
{
    return OdDbSymbolTableRecord::cast(getAt(name, getErasedRecord).openObject(mode, getErasedRecord));
}

// Erased records do not count, so add() accepts the name of an erased record again.
bool OdDbSymbolTable::has(const OdString& name) const
{
    return !getAt(name).isNull();
}

bool OdDbSymbolTable::has(const OdDbObjectId& recordId) const
{
    if (recordId.isErased())
        return false;
    for (OdDbStub* record : m_records)
        if (record == recordId.stub())
            return true;
    return false;
}

OdUInt32 OdDbSymbolTable::numEntries() const
{
    OdUInt32 n = 0;
    for (OdDbStub* record : m_records)
        if (record->hasObject() && !record->isErased())
            ++n;
    return n;
}

bool OdDbSymbolTable::isValidName(const OdString& name)
{
    const QString n = name.qString();
    if (n.isEmpty() || n.front().isSpace() || n.back().isSpace())
        return false;
    // Spaces inside a name pass, at either end they do not. The asterisk is forbidden here, which
    // is why add() lets names starting with one skip this check.
    static const QString kForbidden = QStringLiteral("<>/\\\":;?*|,=`");
    for (QChar c : n)
        if (kForbidden.contains(c) || c.unicode() < 32)
            return false;
    return true;
}

OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* record)
{
    // The checks come before the first change, so a refused record leaves the table and its list
    // as they were.
    if (!record)
        throw OdError(eNullObjectPointer);
    if (!record->isKindOf(recordClass()))
        throw OdError_NotThatKindOfClass(record->isA(), recordClass());
    OdDbDatabase* db = database();
    if (!db)
        throw OdError(eNoDatabase);
    const OdString name = record->getName();
    // Anonymous blocks ("*U") and the layout blocks start with '*'.
    const bool special = name.qString().startsWith(QLatin1Char('*'));
    if (!special && !isValidName(name))
        throw OdError(eInvalidSymbolTableName);
    if (has(name))
        throw OdError(eDuplicateRecordName);
    assertWriteEnabled();
    // Appending needs the stub, so the database takes the record first, with this table as its
    // owner.
    const OdDbObjectId id = db->addOdDbObject(record, objectId());
    // Appended before the count is taken: three live records and this one make the count put below
    // 4.
    appendRecordStub(id.stub());
    // The record count of the table head follows.
    putGroup("AcDbSymbolTable", OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, OdInt64(numEntries())));
    if (OdDbBlockTableRecord* block = dynamic_cast<OdDbBlockTableRecord*>(record))
        block->ensureBlockBeginEnd();
    return id;
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning, bool skipErased) const
{
    // The iterator gets a copy of the list, so records added during the walk neither disturb it
    // nor are visited.
    OdDbSymbolTableIteratorPtr it = OdRxObjectImpl<OdDbSymbolTableIterator>::createObject(objectId(), m_records);
    it->start(atBeginning, skipErased);
    return it;
}

// ---- the tables ----

#define ODDB_DEFINE_TABLE(ClassName, Name, Record)                                                 \
    const char* ClassName::tableName() const { return Name; }                                      \
    OdRxClass* ClassName::recordClass() const { return Record::desc(); }                           \
    void ClassName::composeDefaultGroups(OdDxfGroupList& groups) const                             \
    {                                                                                              \
        OdDbSymbolTable::composeDefaultGroups(groups);                                             \
    }

// For these tables recordClass() decides what add() accepts, and they add no groups to those of
// the base class.
ODDB_DEFINE_TABLE(OdDbBlockTable, "BLOCK_RECORD", OdDbBlockTableRecord)
ODDB_DEFINE_TABLE(OdDbLayerTable, "LAYER", OdDbLayerTableRecord)
ODDB_DEFINE_TABLE(OdDbLinetypeTable, "LTYPE", OdDbLinetypeTableRecord)
ODDB_DEFINE_TABLE(OdDbTextStyleTable, "STYLE", OdDbTextStyleTableRecord)
ODDB_DEFINE_TABLE(OdDbUCSTable, "UCS", OdDbUCSTableRecord)
ODDB_DEFINE_TABLE(OdDbViewTable, "VIEW", OdDbViewTableRecord)
ODDB_DEFINE_TABLE(OdDbRegAppTable, "APPID", OdDbRegAppTableRecord)
#undef ODDB_DEFINE_TABLE

const char* OdDbDimStyleTable::tableName() const
{
    return "DIMSTYLE";
}

OdRxClass* OdDbDimStyleTable::recordClass() const
{
    return OdDbDimStyleTableRecord::desc();
}

void OdDbDimStyleTable::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbSymbolTable::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbDimStyleTable")));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 0));
}

const char* OdDbViewportTable::tableName() const
{
    return "VPORT";
}

OdRxClass* OdDbViewportTable::recordClass() const
{
    return OdDbViewportTableRecord::desc();
}

void OdDbViewportTable::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbSymbolTable::composeDefaultGroups(groups);
}

// Several live records may be named *Active, and the name index yields one of them, so the list is
// walked. The result keeps table order, which m_currentTiledViewport counts in.
std::vector<OdDbStub*> OdDbViewportTable::tiledViewportStubs() const
{
    std::vector<OdDbStub*> tiled;
    for (OdDbStub* record : recordStubs())
        if (record->hasObject() && !record->isErased()
            && recordNameOf(record).qString().compare(QLatin1String("*Active"), Qt::CaseInsensitive) == 0)
            tiled.push_back(record);
    return tiled;
}

OdDbObjectId OdDbViewportTable::getActiveViewportId() const
{
    // The current tiled viewport (CVPORT), else the first.
    const std::vector<OdDbStub*> tiled = tiledViewportStubs();
    if (tiled.empty())
        return OdDbObjectId();
    const OdDbDatabaseImpl* impl = database() ? OdDbDatabaseImpl::get(database()) : nullptr;
    const size_t index = impl ? size_t(impl->m_currentTiledViewport) : 0;
    // With three tiled viewports, an index of 1 gives the second, while 3 or more, or a negative
    // one made huge by size_t, gives the first.
    return OdDbObjectId(tiled[index < tiled.size() ? index : 0]);
}

void OdDbViewportTable::SetActiveViewport(const OdDbObjectId& viewportId)
{
    const OdDbObjectId current = getActiveViewportId();
    if (current == viewportId)
        return;
    OdDbViewportTableRecordPtr wanted = OdDbViewportTableRecord::cast(viewportId.openObject(OdDb::kForWrite));
    if (wanted.isNull() || wanted->ownerId() != objectId())
        throw OdError(eInvalidInput);
    const OdString oldName = wanted->getName();
    if (OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::cast(current.openObject(OdDb::kForWrite))) {
        // The temporary name keeps the two from bearing the same name midway. With "Left" wanted,
        // the active one goes from *Active to *Active_ to Left. If the wanted one is tiled itself,
        // oldName is *Active, both end up so named, and the index set below makes the difference.
        active->setName(OdString("*Active_"));
        wanted->setName(OdString("*Active"));
        active->setName(oldName);
    } else {
        wanted->setName(OdString("*Active"));
    }
    // The renamed record is the current tiled viewport now.
    if (database()) {
        // Listed again, because the renaming may have changed which records are tiled: when "Left"
        // takes over from a lone *Active, it is the one in the list and the index is 0. Choosing
        // the second of two tiled ones gives 1.
        const std::vector<OdDbStub*> tiled = tiledViewportStubs();
        const auto at = std::find(tiled.begin(), tiled.end(), viewportId.stub());
        OdDbDatabaseImpl::get(database())->m_currentTiledViewport = at == tiled.end() ? 0 : int(at - tiled.begin());
    }
}
