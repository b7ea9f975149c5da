/*
 * Implements block table records over a vector of entity stubs, with the iterator that walks a
 * copy of it and the BLOCK and ENDBLK entities that frame it. The layout id is kept in the
 * record's own groups, while base point, flags, path and comments are looked up in the groups of
 * the BLOCK entity, opened for each call. Appending hands an entity to the database with the
 * record as owner and then lists its stub here. The setters for comments and base point write to
 * BLOCK, so they need that entity to exist, and syncBlockBeginName carries the record's name over
 * to it.
 */
#include "drawing/OdDbBlockTableRecord.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

ODDB_DEFINE_MEMBERS(OdDbBlockTableRecord)
ODDB_DEFINE_MEMBERS(OdDbBlockBegin)
ODDB_DEFINE_MEMBERS(OdDbBlockEnd)

// ---- iterator ----

OdDbObjectIterator::OdDbObjectIterator(std::vector<OdDbStub*> ids, bool skipErased)
    : m_ids(std::move(ids)), m_skipErased(skipErased)
{
}

OdRxClass* OdDbObjectIterator::desc()
{
    return OdRxObject::desc();
}

OdRxClass* OdDbObjectIterator::isA() const
{
    return desc();
}

// Moves on until the index stands on a live entity or leaves the list at either end, which done()
// reports. Stubs that hold no object are passed over like erased ones; with m_skipErased false the
// loop does not run and both kinds are visited. In {A, erased B, C}, a step forward from A sets
// index 1 and this moves it to 2.
void OdDbObjectIterator::skip(bool forward)
{
    while (m_index >= 0 && m_index < long(m_ids.size()) && m_skipErased
           && (m_ids[size_t(m_index)]->isErased() || !m_ids[size_t(m_index)]->hasObject()))
        m_index += forward ? 1 : -1;
}

void OdDbObjectIterator::start(bool atBeginning, bool skipErased)
{
    m_skipErased = skipErased;
    // The cast comes before the subtraction, since size() - 1 on an empty list would wrap round. A
    // backward start there gives 0 - 1 = -1, which is already done.
    m_index = atBeginning ? 0 : long(m_ids.size()) - 1;
    skip(atBeginning);
}

bool OdDbObjectIterator::done() const
{
    return m_index < 0 || m_index >= long(m_ids.size());
}

void OdDbObjectIterator::step(bool forward, bool skipErased)
{
    m_skipErased = skipErased;
    m_index += forward ? 1 : -1;
    skip(forward);
}

// Ignores the erased setting, so it can stop on an erased entity. An id that is not in the list
// leaves the position as it was.
bool OdDbObjectIterator::seek(const OdDbObjectId& id)
{
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id.stub()) {
            m_index = long(i);
            return true;
        }
    }
    return false;
}

OdDbObjectId OdDbObjectIterator::objectId() const
{
    return done() ? OdDbObjectId() : OdDbObjectId(m_ids[size_t(m_index)]);
}

// Past either end this throws, where objectId() returns a null id, so loops have to test done()
// first.
OdDbEntityPtr OdDbObjectIterator::entity(OdDb::OpenMode mode, bool openErased) const
{
    if (done())
        throw OdError(eIteratorDone);
    return OdDbEntity::cast(objectId().openObject(mode, openErased));
}

// ---- BLOCK and ENDBLK ----

void OdDbBlockBegin::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbBlockBegin")));
    // The names in groups 2 and 3 start empty, but the groups must be there: syncBlockBeginName
    // rewrites existing ones and adds none.
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromString(3, QString()));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
}

void OdDbBlockEnd::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbBlockEnd")));
}

// ---- OdDbBlockTableRecord ----

const OdString& OdDbBlockTableRecord::modelSpaceStr()
{
    static const OdString name("*Model_Space");
    return name;
}

const OdString& OdDbBlockTableRecord::paperSpaceStr()
{
    static const OdString name("*Paper_Space");
    return name;
}

void OdDbBlockTableRecord::composeDefaultGroups(OdDxfGroupList& groups) const
{
    groups.push_back(OdDxfGroup::fromHandle(5, 0));
    groups.push_back(OdDxfGroup::fromHandle(330, 0));
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbSymbolTableRecord")));
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbBlockTableRecord")));
    groups.push_back(OdDxfGroup::fromString(2, QString()));
    groups.push_back(OdDxfGroup::fromHandle(340, 0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 1));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 0));
}

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(OdDbEntity* entity)
{
    OdDbDatabase* db = database();
    if (!db)
        throw OdError(eBlockNotDatabaseResident);
    if (!entity)
        throw OdError(eNullEntityPointer);
    assertWriteEnabled();
    // The entity goes into the database first, because the id it gets there supplies the stub to
    // list. If that call throws, m_entities is unchanged.
    const OdDbObjectId id = db->addOdDbObject(entity, objectId());
    m_entities.push_back(id.stub());
    return id;
}

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased) const
{
    OdDbObjectIteratorPtr it = OdRxObjectImpl<OdDbObjectIterator>::createObject(m_entities, skipErased);
    // The constructor leaves the index at 0 even when that entity is erased; start() chooses the
    // end and passes over erased ones. Entities appended to the record later are not seen, as the
    // iterator holds its own list.
    it->start(atBeginning, skipErased);
    return it;
}

// Tests the start of the name without regard to case, so "*PAPER_SPACE0" counts as well as
// "*Paper_Space".
bool OdDbBlockTableRecord::isLayout() const
{
    const QString name = getName().qString();
    return name.startsWith(QLatin1String("*Model_Space"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive);
}

OdDbObjectId OdDbBlockTableRecord::getLayoutId() const
{
    return getObjectId(recordSubclass(), 340);
}

void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& layoutId)
{
    setObjectId(recordSubclass(), 340, layoutId);
}

namespace {

// Gives 0, no flags set, when the record has no BLOCK entity or BLOCK has no group 70.
OdInt16 blockFlags(const OdDbBlockTableRecord* record)
{
    // The flags live on the BLOCK entity; the record's own 70 is the units.
    OdDbObjectPtr begin = record->blockBeginId().openObject();
    if (begin.isNull())
        return 0;
    for (const OdDxfGroup& g : begin->groups())
        if (g.code() == 70)
            return OdInt16(g.toInt());
    return 0;
}

} // namespace

// Layout blocks start with '*' too and have to be ruled out: "*U3" is anonymous, "*Model_Space" is
// not.
bool OdDbBlockTableRecord::isAnonymous() const
{
    return getName().qString().startsWith(QLatin1Char('*')) && !isLayout();
}

bool OdDbBlockTableRecord::hasAttributeDefinitions() const
{
    // hasObject() is tested first because the last test dereferences the stub's object. Erased
    // definitions do not count.
    for (OdDbStub* stub : m_entities)
        if (stub->hasObject() && !stub->isErased() && stub->object()->dxfName() == OdString("ATTDEF"))
            return true;
    return false;
}

bool OdDbBlockTableRecord::isFromExternalReference() const
{
    return (blockFlags(this) & 4) != 0;
}

// Bits 4 and 8 are tested separately, so flags of 12 answer true here and in
// isFromExternalReference, and flags of 4 only there.
bool OdDbBlockTableRecord::isFromOverlayReference() const
{
    return (blockFlags(this) & 8) != 0;
}

OdString OdDbBlockTableRecord::pathName() const
{
    OdDbObjectPtr begin = blockBeginId().openObject();
    if (begin.isNull())
        return OdString();
    for (const OdDxfGroup& g : begin->groups())
        if (g.code() == 1)
            return OdString(g.toString());
    return OdString();
}

OdString OdDbBlockTableRecord::comments() const
{
    OdDbObjectPtr begin = blockBeginId().openObject();
    if (begin.isNull())
        return OdString();
    for (const OdDxfGroup& g : begin->groups())
        if (g.code() == 4)
            return OdString(g.toString());
    return OdString();
}

// Unlike setOrigin, this does not create a missing BLOCK entity but throws eNotApplicable.
void OdDbBlockTableRecord::setComments(const OdString& comments)
{
    OdDbBlockBeginPtr begin = OdDbBlockBegin::cast(blockBeginId().openObject(OdDb::kForWrite));
    if (begin.isNull())
        throw OdError(eNotApplicable);
    begin->assertWriteEnabled();
    OdDxfGroupList& groups = begin->groupsForWrite();
    for (OdDxfGroup& g : groups) {
        if (g.code() == 4) {
            g = OdDxfGroup::fromString(4, comments.qString());
            return;
        }
    }
    // A default BLOCK has no group 4, so the first comment set on it is appended; later ones
    // replace that group in place.
    groups.push_back(OdDxfGroup::fromString(4, comments.qString()));
}

OdDbDatabase* OdDbBlockTableRecord::xrefDatabase(bool) const
{
    const OdDbDatabase* db = database();
    if (!db)
        return nullptr;
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    // The lock covers only the lookup in m_xrefs. The pointer returned is a plain one that gives
    // the caller no ownership: the map's entry keeps holding the database.
    const std::lock_guard<std::mutex> lock(impl->m_xrefMutex);
    const auto found = impl->m_xrefs.find(objectId().stub());
    return found == impl->m_xrefs.end() ? nullptr : found->second.get();
}

OdGePoint3d OdDbBlockTableRecord::origin() const
{
    OdDbObjectPtr begin = blockBeginId().openObject();
    if (begin.isNull())
        return OdGePoint3d();
    // A BLOCK without a point in group 10 falls through to the default point below, as does a
    // record without BLOCK.
    for (const OdDxfGroup& g : begin->groups())
        if (g.code() == 10 && g.kind() == OdDxfGroup::Kind::Point)
            return OdGePoint3d(g.x(), g.y(), g.z());
    return OdGePoint3d();
}

void OdDbBlockTableRecord::setOrigin(const OdGePoint3d& origin)
{
    assertWriteEnabled();
    // A new record may have no BLOCK yet, and the base point has nowhere else to be kept.
    ensureBlockBeginEnd();
    OdDbBlockBeginPtr begin = OdDbBlockBegin::cast(blockBeginId().openObject(OdDb::kForWrite));
    if (begin.isNull())
        throw OdError(eNotApplicable);
    begin->assertWriteEnabled();
    OdDxfGroupList& groups = begin->groupsForWrite();
    for (OdDxfGroup& g : groups) {
        if (g.code() == 10) {
            g = OdDxfGroup::fromPoint(10, origin.x, origin.y, origin.z);
            return;
        }
    }
    groups.push_back(OdDxfGroup::fromPoint(10, origin.x, origin.y, origin.z));
}

void OdDbBlockTableRecord::ensureBlockBeginEnd()
{
    OdDbDatabase* db = database();
    if (!db)
        return;
    // Each entity is tested by itself, so a record with only one of the two gets just the other,
    // and repeated calls add nothing. Both are owned by the record.
    if (!m_begin) {
        OdDbBlockBeginPtr begin = OdDbBlockBegin::createObject();
        m_begin = db->addOdDbObject(begin, objectId()).stub();
    }
    if (!m_end) {
        OdDbBlockEndPtr end = OdDbBlockEnd::createObject();
        m_end = db->addOdDbObject(end, objectId()).stub();
    }
    // Needed after creation, since a new BLOCK has empty names.
    syncBlockBeginName();
}

void OdDbBlockTableRecord::syncBlockBeginName()
{
    if (!m_begin || !m_begin->hasObject())
        return;
    const QString name = getName().qString();
    // Compares before opening anything for write, so that a BLOCK whose names already agree is not
    // touched. One differing group 2 or 3 is enough to go on.
    bool same = true;
    for (const OdDxfGroup& g : m_begin->object()->groups())
        if ((g.code() == 2 || g.code() == 3) && g.kind() == OdDxfGroup::Kind::String && g.toString() != name)
            same = false;
    if (same)
        return;
    // The second argument lets an erased BLOCK be opened as well, so its names follow the record's
    // too.
    OdDbObjectPtr begin = OdDbObjectId(m_begin).openObject(OdDb::kForWrite, true);
    begin->assertWriteEnabled();
    for (OdDxfGroup& g : begin->groupsForWrite())
        if ((g.code() == 2 || g.code() == 3) && g.kind() == OdDxfGroup::Kind::String && g.toString() != name)
            g = OdDxfGroup::fromString(g.code(), name);
}
