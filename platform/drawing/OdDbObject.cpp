/*
 * Gives every database object its reference count, open state, undo and reactor notices, erasing
 * and DXF groups. The groups are either packed bytes that the object's record points to or a list
 * in m_groups, and the flags kGroupsReady, kUnpackedWhileOpen and kGroupsLent tell which of them
 * counts. Readers go through groups(), which unpacks on demand; writers call assertWriteEnabled()
 * first, which records undo and warns reactors, and then change the list, and close() reports the
 * change. Changes of many objects instead lend out a decoded list and pack it again. The borrowed
 * and lent lists belong to the thread, so a reference to one is good only until that thread reuses
 * it.
 */
#include "drawing/OdDbObject.h"
#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbBorrowedGroups.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbHandOver.h"
#include "drawing/OdDbObjectArena.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbUndoState.h"
#include "drawing/OdError.h"

#include <algorithm>

ODDB_DEFINE_MEMBERS(OdGiDrawable)
ODDB_DEFINE_MEMBERS(OdDbObjectReactor)
ODDB_DEFINE_MEMBERS(OdDbObject)

// ---- OdGiDrawable ----

OdUInt32 OdGiDrawable::setAttributes(OdGiDrawableTraits*) const
{
    return kDrawableNone;
}

bool OdGiDrawable::worldDraw(OdGiWorldDraw*) const
{
    return true;
}

void OdGiDrawable::viewportDraw(OdGiViewportDraw*) const {}

// ---- OdDbObjectReactor ----

void OdDbObjectReactor::cancelled(const OdDbObject*) {}
void OdDbObjectReactor::copied(const OdDbObject*, const OdDbObject*) {}
void OdDbObjectReactor::erased(const OdDbObject*, bool) {}
void OdDbObjectReactor::goodbye(const OdDbObject*) {}
void OdDbObjectReactor::openedForModify(const OdDbObject*) {}
void OdDbObjectReactor::modified(const OdDbObject*) {}
void OdDbObjectReactor::modifiedXData(const OdDbObject*) {}
void OdDbObjectReactor::modifyUndone(const OdDbObject*) {}
void OdDbObjectReactor::unappended(const OdDbObject*) {}
void OdDbObjectReactor::reappended(const OdDbObject*) {}
void OdDbObjectReactor::objectClosed(const OdDbObjectId&) {}

// Returns the first reactor of the class or of one derived from it; a null class matches whichever
// reactor comes first.
OdDbObjectReactor* OdDbObjectReactor::findReactor(const OdDbObject* object, const OdRxClass* reactorClass)
{
    if (!object)
        return nullptr;
    const OdArray<OdDbObjectReactor*> reactors = object->getTransientReactors();
    for (unsigned i = 0; i < reactors.size(); ++i) {
        OdDbObjectReactor* reactor = reactors[i];
        if (reactor && (!reactorClass || reactor->isKindOf(reactorClass)))
            return reactor;
    }
    return nullptr;
}

// ---- OdDbObject: counting, identity ----

OdDbObject::OdDbObject() = default;

// Storage comes from the arena, and operator delete below gives it back there; the two have to
// stay a pair.
void* OdDbObject::operator new(std::size_t size)
{
    return OdDbObjectArena::allocate(size);
}

void OdDbObject::operator delete(void* pointer) noexcept
{
    OdDbObjectArena::deallocate(pointer);
}

OdDbObject::~OdDbObject()
{
    odDbNotifyObjectChanged(this);
    if (m_pExtra) {
        // A copy, because a reactor may take itself off the list while it is being told.
        const std::vector<OdDbObjectReactor*> reactors = m_pExtra->reactors;
        for (OdDbObjectReactor* reactor : reactors)
            reactor->goodbye(this);
    }
}

// Made on first use, so an object without reactors or a graphics node carries just an empty
// pointer.
OdDbObject::Extra& OdDbObject::extra()
{
    if (!m_pExtra)
        m_pExtra = std::make_unique<Extra>();
    return *m_pExtra;
}

void OdDbObject::addRef()
{
    // No ordering is needed: whoever adds a reference already holds one.
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

// Deletes the object with its last reference. When the database's reference is the one left,
// dropping a smart pointer closes the object, with all the notices of close(). kClosing keeps a
// count that falls back to one during close() from starting a second one.
void OdDbObject::release()
{
    // Acquire and release together make the writes of the other holders visible to the thread that
    // deletes.
    const OdUInt32 left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
        return;
    }
    // The database's own reference is the one left: nobody holds the object
    // open any more.
    if (left == 1 && m_pStub && m_pStub->madeObject() == this && openBits() != 0
        && !(m_flags & kClosing))
        close();
}

OdUInt32 OdDbObject::numRefs() const
{
    return m_refs.load(std::memory_order_acquire);
}

OdGsCache* OdDbObject::gsNode() const
{
    return m_pExtra ? m_pExtra->gsNode : nullptr;
}

void OdDbObject::setGsNode(OdGsCache* node)
{
    // Clearing the node of an object that has no extra data must not create that data.
    if (node || m_pExtra)
        extra().gsNode = node;
}

OdDbObjectId OdDbObject::objectId() const
{
    return OdDbObjectId(m_pStub);
}

OdDbDatabase* OdDbObject::database() const
{
    return m_pStub ? static_cast<OdDbDatabase*>(m_pStub->m_pDb) : nullptr;
}

OdDbHandle OdDbObject::getDbHandle() const
{
    return m_pStub ? OdDbHandle(m_pStub->m_handle) : OdDbHandle();
}

OdString OdDbObject::dxfName() const
{
    return isA()->dxfName();
}

// Tries the cheapest way first: the handle read straight from the packed bytes, then a decoded
// list borrowed from the thread, and the object's own list last. The first two leave the object
// packed.
OdDbObjectId OdDbObject::ownerId() const
{
    if (!(m_flags & kGroupsReady) && m_pStub && m_pStub->m_packedGroups && m_pStub->m_pDb) {
        // Read in place where no brace block comes first: the listeners of
        // a change of a million entities each ask for it.
        uint64_t owner = 0;
        if (OdDbDatabaseImpl::get(m_pStub->m_pDb)->m_packedGroups.leadingHandle(m_pStub->m_packedGroups, 330, owner))
            return idFromHandle(owner);
        const OdDxfGroupList& borrowed = odDbBorrowPackedGroups(m_pStub);
        return idFromHandle(ownerHandleIn(borrowed.data(), borrowed.size()));
    }
    ensureGroups();
    return idFromHandle(ownerHandleIn(m_groups.data(), m_groups.size()));
}

// Returns 0 when there is no owner. In 102 "{ACAD_REACTORS", 330 A, 102 "}", 330 B the first 330
// names a reactor, and B is the owner.
OdUInt64 OdDbObject::ownerHandleIn(const OdDxfGroup* groups, size_t count)
{
    // The owner is the first 330 outside the brace blocks, before the first
    // subclass marker and the extended data.
    for (size_t i = 0; i < count; ++i) {
        const OdDxfGroup& g = groups[i];
        if (g.code() == 100 || g.code() == 1001)
            break;
        if (g.code() == 102 && g.toString().startsWith(QLatin1Char('{'))) {
            // Stops on the closing brace; the loop's own step then moves past it.
            while (i < count && !(groups[i].code() == 102 && groups[i].toString() == QLatin1String("}")))
                ++i;
            continue;
        }
        if (g.code() == 330)
            return g.toHandle();
    }
    return 0;
}

// Replaces the owner group or inserts one where ownerHandleIn() will find it. It makes no undo
// record and sends no notice itself.
void OdDbObject::setOwnerId(OdDbObjectId ownerId)
{
    dropPackedGroups();
    ensureGroups();
    const OdUInt64 handle = ownerId.isNull() ? 0 : ownerId.getHandle().value();
    const size_t limit = xdataStart();
    // Where a missing owner goes: behind a handle group or the last brace block, and at the front
    // when there is neither, as the object's own handle is kept out of the list.
    size_t insertAt = 0;
    for (size_t i = 0; i < limit; ++i) {
        OdDxfGroup& g = m_groups[i];
        if (g.code() == 100)
            break;
        if (g.code() == 102 && g.toString().startsWith(QLatin1Char('{'))) {
            while (i < limit && !(m_groups[i].code() == 102 && m_groups[i].toString() == QLatin1String("}")))
                ++i;
            insertAt = i + 1;
            continue;
        }
        if (g.code() == 330) {
            g = OdDxfGroup::fromHandle(330, handle);
            return;
        }
        if (g.code() == 5 || g.code() == 105)
            insertAt = i + 1;
    }
    // A block that is not closed leaves the position one past the end: with three groups it would
    // be 4, cut back to 3.
    m_groups.insert(m_groups.begin() + std::ptrdiff_t(std::min(insertAt, m_groups.size())),
                    OdDxfGroup::fromHandle(330, handle));
}

OdDbObjectId OdDbObject::idFromHandle(OdUInt64 handle) const
{
    OdDbDatabase* db = database();
    if (!db || handle == 0)
        return OdDbObjectId();
    return db->getOdDbObjectId(OdDbHandle(handle));
}

// ---- open state ----

void OdDbObject::setOpenBits(int bits)
{
    // The two bits hold 0 for closed, 1 for read, 2 for write and 3 for notify.
    m_flags = OdUInt16((m_flags & ~kOpenMask) | (bits & kOpenMask));
    // Whatever is opened for write may change its list: a list it has is
    // its own from now on, and one it unpacks later is too (ensureGroups).
    // Until then it stays on its packed groups, which a change of values
    // alone never leaves (changePackedGroups).
    // A list unpacked only to be read, as a selection reads its entities,
    // is still the packed groups' copy: it stays one until written.
    if ((bits & kOpenMask) == 2 && (m_flags & kGroupsReady) && !(m_flags & kUnpackedWhileOpen))
        dropPackedGroups();
}

void OdDbObject::setStub(OdDbStub* stub)
{
    // An object leaving its record takes its groups along.
    if (m_pStub && stub != m_pStub)
        dropPackedGroups();
    // Assigned after the packed groups are unpacked, since unpacking goes through the old record.
    m_pStub = stub;
}

namespace {
// Set while a thread works out a change (workOutPackedChange): writes touch
// the lent list alone.
thread_local bool t_workingOut = false;
// What the undo of a step on many objects needs to keep only the packed
// groups' address of each (see OdDbUndoState.h).
thread_local OdDbDroppedPackedGroups t_lastDropped;
// The generation in which t_lastDropped was filled; after a later one has begun, the record counts
// as empty.
thread_local OdUInt64 t_lastDroppedGeneration = 0;
// Counts the packs given up: a record of a drawing since closed may have the
// address of one of the new drawing's.
std::atomic<OdUInt64> g_packGeneration{1};
} // namespace

const OdDbDroppedPackedGroups& odDbLastDroppedPackedGroups()
{
    static const OdDbDroppedPackedGroups none;
    return t_lastDroppedGeneration == g_packGeneration.load(std::memory_order_relaxed) ? t_lastDropped : none;
}

// Raising the number makes the remembered addresses of all threads stale at once, both the last
// dropped and the last borrowed, without touching another thread's data.
void odDbForgetDroppedPackedGroups()
{
    g_packGeneration.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// The last packed groups borrowed on this thread are kept: undo compares an
// entity's packed groups, and then its listeners read its owner and
// reactors from the same.
thread_local OdDxfGroupList t_borrowed;
// The address and generation that t_borrowed was decoded from. Both have to match, since a new
// drawing may reuse an old address.
thread_local const unsigned char* t_borrowedFrom = nullptr;
thread_local OdUInt64 t_borrowedGeneration = 0;

// The list decodes as packed does now (it was just packed from it): it is
// kept as the last borrowed, so that the listeners told of the change read
// the entity's owner and reactors without decoding it again. The list is
// left empty.
void keepAsBorrowed(const unsigned char* packed, OdDxfGroupList& list)
{
    // Swapping hands the caller the old borrowed storage, so its capacity can serve the next
    // change.
    t_borrowed.swap(list);
    list.clear();
    t_borrowedFrom = packed;
    t_borrowedGeneration = g_packGeneration.load(std::memory_order_relaxed);
}
} // namespace

// The reference holds until the next borrowing on this thread that is for other groups. Asking
// again for the same address costs no decoding.
const OdDxfGroupList& odDbBorrowPackedGroups(OdDbDatabase* db, const unsigned char* packed)
{
    const OdUInt64 generation = g_packGeneration.load(std::memory_order_relaxed);
    if (packed == t_borrowedFrom && generation == t_borrowedGeneration)
        return t_borrowed;
    t_borrowed.clear();
    // Cleared before decoding: should that throw, the half-filled list is not mistaken for a match
    // later.
    t_borrowedFrom = nullptr;
    OdDbDatabaseImpl::get(db)->m_packedGroups.unpackBorrowed(packed, t_borrowed);
    t_borrowedFrom = packed;
    t_borrowedGeneration = generation;
    return t_borrowed;
}

const OdDxfGroupList& odDbBorrowPackedGroups(const OdDbStub* stub)
{
    return odDbBorrowPackedGroups(stub->m_pDb, stub->m_packedGroups);
}

bool odDbPackedHasCode(const OdDbStub* stub, int code, int stopCode)
{
    return OdDbDatabaseImpl::get(stub->m_pDb)->m_packedGroups.hasCode(stub->m_packedGroups, code, stopCode);
}

// Makes the list the object's own and cuts its tie to the pack. While a list is lent this does
// nothing, because returnPackedGroups() still needs the address.
void OdDbObject::dropPackedGroups() const
{
    if (!m_pStub || !m_pStub->m_packedGroups || (m_flags & kGroupsLent))
        return;
    // The list has to be decoded while the record still holds the address.
    ensureGroups();
    t_lastDropped.stub = m_pStub;
    t_lastDropped.packed = m_pStub->m_packedGroups;
    // The leading handle group is not in the list, so its code is noted beside the address.
    t_lastDropped.leadingHandleCode = (m_flags & kHandleGroup) ? 5 : (m_flags & kHandleGroup105) ? 105 : 0;
    t_lastDroppedGeneration = g_packGeneration.load(std::memory_order_relaxed);
    m_pStub->m_packedGroups = nullptr;
    m_flags &= OdUInt16(~kUnpackedWhileOpen);
}

void OdDbObject::releaseUnpackedGroups() const
{
    // Without packed groups the list is the sole copy and has to stay.
    if (!m_pStub || !m_pStub->m_packedGroups || !(m_flags & kGroupsReady))
        return;
    m_groups.reset();
    m_flags &= OdUInt16(~(kGroupsReady | kUnpackedWhileOpen));
}

OdDb::OpenMode OdDbObject::openMode() const
{
    // An object outside a database has no open state and may be changed freely.
    if (!m_pStub)
        return OdDb::kForWrite;
    switch (openBits()) {
    case 1:
        return OdDb::kForRead;
    case 2:
        return OdDb::kForWrite;
    case 3:
        return OdDb::kForNotify;
    default:
        return OdDb::kNotOpen;
    }
}

bool OdDbObject::isReadEnabled() const
{
    return !m_pStub || openBits() != 0;
}

bool OdDbObject::isWriteEnabled() const
{
    return !m_pStub || openBits() == 2;
}

bool OdDbObject::isNotifyEnabled() const
{
    return m_pStub && openBits() == 3;
}

void OdDbObject::assertReadEnabled() const
{
    if (!isReadEnabled())
        throw OdError(eNotOpenedForRead);
}

void OdDbObject::assertNotifyEnabled() const
{
    if (!isNotifyEnabled() && !isWriteEnabled())
        throw OdError(eWasNotifying);
}

void OdDbObject::openedInMode(OdDb::OpenMode mode)
{
    if (!m_pStub)
        return;
    const int wanted = mode == OdDb::kForWrite ? 2 : mode == OdDb::kForNotify ? 3 : 1;
    if (openBits() == 0) {
        // The marks of the last opening go now and not in close(), so isModified() still answers
        // for that opening after the object is closed.
        m_flags &= OdUInt16(~(kModified | kModifiedGraphics | kModifyNotified));
        setOpenBits(wanted);
    } else if (wanted == 2 && openBits() != 2) {
        // A second opening can raise the mode to write but does not lower it: an object open for
        // write and opened again for read stays writable.
        setOpenBits(2);
    }
}

void OdDbObject::upgradeOpen()
{
    if (!m_pStub)
        return;
    if (openBits() == 0)
        throw OdError(eNotOpenedForRead);
    setOpenBits(2);
}

void OdDbObject::downgradeOpen()
{
    if (!m_pStub || openBits() != 2)
        return;
    // The changes made so far are done: reactors hear of them now.
    if ((m_flags & kModifyNotified) && !(m_flags & kNewObject)) {
        // Runs while the object is still open for write, unlike in close(), where it is closed
        // already.
        subClose();
        notifyModified();
    }
    // If the object is upgraded again, its next change is recorded and announced afresh.
    m_flags &= OdUInt16(~kModifyNotified);
    setOpenBits(1);
}

// Has to come before each change. The first call of an opening records undo and tells the
// reactors, while the old values still stand; later calls pass straight through. With autoUndo
// false the caller writes its own partial record, and with recordModified false the object is not
// marked as changed.
void OdDbObject::assertWriteEnabled(bool autoUndo, bool recordModified)
{
    // A change being worked out touches a list of this thread alone, so it needs neither rights
    // nor notices; takeWorkedOutGroups() sees to them later.
    if (t_workingOut && (m_flags & kGroupsLent))
        return;
    // Told at the first change only, as the flag is set below.
    if (recordModified && !(m_flags & kModified))
        odDbNotifyObjectChanged(this);
    if (!m_pStub) {
        // A database is in no database; its own partial-undo records follow.
        if (!autoUndo)
            if (OdDbDatabase* self = dynamic_cast<OdDbDatabase*>(this))
                self->recordPartialUndoTarget(this);
        if (recordModified)
            m_flags |= kModified | kModifiedGraphics;
        return;
    }
    // An object open for notify gets its own error, so a reactor that tries to write while being
    // told can be recognized.
    if (openBits() != 2)
        throw OdError(openBits() == 3 ? eWasNotifying : eNotOpenedForWrite);
    // Without automatic undo the caller writes its own record next.
    if (!autoUndo)
        m_pStub->m_pDb->recordPartialUndoTarget(this);
    if (!(m_flags & kModifyNotified)) {
        // Set before anyone is told, so that a listener leading back here doesn't start the
        // notices again.
        m_flags |= kModifyNotified;
        // A new object has no earlier state to record or announce, and one being undone must not
        // record its own undoing.
        if (!(m_flags & (kNewObject | kUndoing))) {
            OdDbDatabase* db = m_pStub->m_pDb;
            if (autoUndo && !isUndoRecordingDisabled())
                db->recordObjectForUndo(this);
            // Keeps the object alive even if a listener lets go of the last other reference.
            const OdDbObjectPtr self(this);
            if (m_pExtra) {
                // The loop runs over a copy, and hasReactor() skips any reactor that an earlier
                // one removed meanwhile.
                const std::vector<OdDbObjectReactor*> reactors = m_pExtra->reactors;
                for (OdDbObjectReactor* reactor : reactors)
                    if (m_pExtra->hasReactor(reactor))
                        reactor->openedForModify(this);
            }
            const OdDbObjectIdArray persistent = getPersistentReactors();
            for (unsigned i = 0; i < persistent.size(); ++i) {
                // Persistent reactors are objects of the drawing and are opened for notify. An id
                // that doesn't open is skipped.
                OdDbObjectPtr listener = persistent[i].openObject(OdDb::kForNotify);
                if (listener.get() && listener.get() != this)
                    listener->openedForModify(this);
            }
            OdDbDatabaseImpl::get(db)->fireObjectOpenedForModify(db, this);
        }
    }
    if (recordModified)
        m_flags |= kModified | kModifiedGraphics;
}

// Ends the opening first and tells the reactors afterwards, so they find the object closed. An
// object that is still new is not reported as modified.
void OdDbObject::close()
{
    m_flags |= kClosing;
    // Worked out before the bits it depends on are cleared below.
    const bool changed = openBits() == 2 && (m_flags & kModifyNotified) && !(m_flags & kNewObject);
    setOpenBits(0);
    m_flags &= OdUInt16(~(kNewObject | kModifyNotified));
    // A list unpacked for this opening goes; the packed groups stay.
    if (m_flags & kUnpackedWhileOpen)
        releaseUnpackedGroups();
    if (changed) {
        try {
            subClose();
            notifyModified();
        } catch (...) {
            // The mark must not outlive a throwing listener, or release() would stop closing the
            // object.
            m_flags &= OdUInt16(~kClosing);
            throw;
        }
    }
    m_flags &= OdUInt16(~kClosing);
}

void OdDbObject::subClose() {}

// Tells transient reactors, then persistent ones, then the database's listeners. isNotifying() is
// true for the first two groups alone.
void OdDbObject::notifyModified()
{
    OdDbDatabase* db = database();
    m_flags |= kNotifying;
    const OdDbObjectPtr self(this);
    if (m_pExtra) {
        const std::vector<OdDbObjectReactor*> reactors = m_pExtra->reactors;
        for (OdDbObjectReactor* reactor : reactors)
            if (m_pExtra->hasReactor(reactor))
                reactor->modified(this);
    }
    const OdDbObjectIdArray persistent = getPersistentReactors();
    for (unsigned i = 0; i < persistent.size(); ++i) {
        OdDbObjectPtr listener = persistent[i].openObject(OdDb::kForNotify);
        if (listener.get() && listener.get() != this)
            listener->modified(this);
    }
    m_flags &= OdUInt16(~kNotifying);
    if (db)
        OdDbDatabaseImpl::get(db)->fireObjectModified(db, this);
}

bool OdDbObject::isModified() const
{
    return (m_flags & kModified) != 0;
}

bool OdDbObject::isModifiedGraphics() const
{
    return (m_flags & kModifiedGraphics) != 0;
}

bool OdDbObject::isNewObject() const
{
    return (m_flags & kNewObject) != 0;
}

bool OdDbObject::isErased() const
{
    return m_pStub && m_pStub->isErased();
}

bool OdDbObject::isNotifying() const
{
    return (m_flags & kNotifying) != 0;
}

bool OdDbObject::isUndoing() const
{
    return (m_flags & kUndoing) != 0;
}

void OdDbObject::disableUndoRecording(bool disable)
{
    if (disable)
        m_flags |= kUndoDisabled;
    else
        m_flags &= OdUInt16(~kUndoDisabled);
}

bool OdDbObject::isUndoRecordingDisabled() const
{
    if (m_flags & kUndoDisabled)
        return true;
    OdDbDatabase* db = database();
    // An object also follows its database's switch, so clearing its own flag may not be enough to
    // turn recording on.
    return db && db->isUndoRecordingDisabled();
}

void OdDbObject::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* objectClass)
{
    // Records of every object's own: a hand-over of its record.
    if (objectClass != OdDbObject::desc() || !odDbReplayHandOver(this, undoFiler))
        throw OdError(eNotApplicable);
}

// ---- erase ----

OdResult OdDbObject::subErase(bool)
{
    return eOk;
}

// Erases the object, or with false brings it back. The object stays in its record and is merely
// flagged.
OdResult OdDbObject::erase(bool erasing)
{
    if (!m_pStub)
        return eObjectNotInDatabase;
    // Erasing twice is an error, while restoring an object that is not erased succeeds without
    // doing anything.
    if (m_pStub->isErased() == erasing)
        return erasing ? eObjectWasErased : eOk;
    // A class can refuse here, before any undo record or notice is made.
    const OdResult vetoed = subErase(erasing);
    if (vetoed != eOk)
        return vetoed;
    assertWriteEnabled();
    return setErasedFlag(erasing);
}

// Also reached through OdDbObjectAccess::setErased(), which skips both the refusal and the check
// for write.
OdResult OdDbObject::setErasedFlag(bool erasing)
{
    if (erasing)
        m_pStub->m_flags |= OdDbStub::kErased;
    else
        m_pStub->m_flags &= ~OdUInt32(OdDbStub::kErased);
    // Follows the flag, so listeners that ask isErased() get the new state.
    notifyErased(erasing);
    return eOk;
}

void OdDbObject::notifyErased(bool erasing)
{
    OdDbDatabase* db = database();
    const OdDbObjectPtr self(this);
    if (m_pExtra) {
        const std::vector<OdDbObjectReactor*> reactors = m_pExtra->reactors;
        for (OdDbObjectReactor* reactor : reactors)
            if (m_pExtra->hasReactor(reactor))
                reactor->erased(this, erasing);
    }
    const OdDbObjectIdArray persistent = getPersistentReactors();
    for (unsigned i = 0; i < persistent.size(); ++i) {
        OdDbObjectPtr listener = persistent[i].openObject(OdDb::kForNotify);
        if (listener.get() && listener.get() != this)
            listener->erased(this, erasing);
    }
    if (db)
        OdDbDatabaseImpl::get(db)->fireObjectErased(db, this, erasing);
}

// ---- reactors ----

void OdDbObject::addReactor(OdDbObjectReactor* reactor)
{
    if (!reactor)
        return;
    Extra& e = extra();
    // Adding a reactor twice has no effect. The list holds plain pointers: the object says goodbye
    // to its reactors but does not delete them.
    if (!e.hasReactor(reactor))
        e.reactors.push_back(reactor);
}

void OdDbObject::removeReactor(OdDbObjectReactor* reactor)
{
    if (!m_pExtra)
        return;
    auto& list = m_pExtra->reactors;
    list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

OdArray<OdDbObjectReactor*> OdDbObject::getTransientReactors() const
{
    // A copy, so the caller may add or remove reactors while going through it.
    OdArray<OdDbObjectReactor*> result;
    if (m_pExtra)
        for (OdDbObjectReactor* reactor : m_pExtra->reactors)
            result.append(reactor);
    return result;
}

void OdDbObject::modified(const OdDbObject*) {}
void OdDbObject::erased(const OdDbObject*, bool) {}
void OdDbObject::openedForModify(const OdDbObject*) {}
void OdDbObject::goodbye(const OdDbObject*) {}

// ---- copying ----

OdRxObjectPtr OdDbObject::clone() const
{
    OdRxObjectPtr copy = isA()->create();
    if (copy.isNull())
        throw OdError(eNotApplicable);
    // The new object has no record yet, so the check for write in copyFrom() lets it through.
    copy->copyFrom(this);
    return copy;
}

// Takes over the source's groups apart from its brace blocks. The source is unpacked if it has to
// be but is not changed otherwise.
void OdDbObject::copyFrom(const OdRxObject* source)
{
    const OdDbObject* other = dynamic_cast<const OdDbObject*>(source);
    if (!other)
        throw OdError_NotThatKindOfClass(source ? source->isA() : nullptr, isA());
    assertWriteEnabled();
    other->ensureGroups();
    dropPackedGroups();
    OdDxfGroupList copy;
    copy.reserve(other->m_groups.size());
    // The reactor and extension-dictionary blocks belong to the original.
    for (size_t i = 0; i < other->m_groups.size(); ++i) {
        const OdDxfGroup& g = other->m_groups[i];
        if (g.code() == 102 && g.toString().startsWith(QLatin1Char('{'))) {
            // Ends on the closing brace, or at the end of the list if there is none; nothing of
            // the block is copied.
            while (i < other->m_groups.size()
                   && !(other->m_groups[i].code() == 102 && other->m_groups[i].toString() == QLatin1String("}")))
                ++i;
            continue;
        }
        copy.push_back(g);
    }
    m_groups = std::move(copy);
    // The code of the leading handle group lives in flags and not in the list, so it has to be
    // copied separately.
    m_flags = OdUInt16((m_flags & ~(kHandleGroup | kHandleGroup105))
                       | (other->m_flags & (kHandleGroup | kHandleGroup105)) | kGroupsReady);
    groupsReplaced();
}

void OdDbObject::audit(OdDbAuditInfo*) {}

// ---- services ----

void OdDbObject::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The handle comes first so that elideHandleGroup() finds it and turns it into a flag.
    groups.push_back(OdDxfGroup::fromHandle(5, 0));
    groups.push_back(OdDxfGroup::fromHandle(330, 0));
}

// Called after the whole list has been exchanged; a derived class overrides it to refresh what it
// keeps from the groups.
void OdDbObject::groupsReplaced() {}

// Fills m_groups on first need, from the packed bytes or else with the defaults of the class. What
// becomes of an unpacked list depends on the open state: for write it is the object's own at once,
// for read it is a copy that close() discards.
void OdDbObject::ensureGroups() const
{
    if (m_flags & kGroupsReady)
        return;
    // Set first, because dropPackedGroups() below calls back here and has to find the work done.
    m_flags |= kGroupsReady;
    if (m_pStub && m_pStub->m_packedGroups && m_pStub->m_pDb) {
        m_groups.clear();
        OdDbDatabaseImpl::get(m_pStub->m_pDb)->m_packedGroups.unpack(m_pStub->m_packedGroups, m_groups.list());
        if (openBits() == 2)
            dropPackedGroups();
        else if (openBits() != 0)
            m_flags |= kUnpackedWhileOpen;
        return;
    }
    if (m_groups.empty()) {
        composeDefaultGroups(m_groups.list());
        elideHandleGroup();
    }
}

// The handle is held by the record, so the list needs to remember just whether the group was a 5
// or a 105. A list that starts otherwise leaves the flags alone.
void OdDbObject::elideHandleGroup() const
{
    if (m_groups.empty() || (m_groups.front().code() != 5 && m_groups.front().code() != 105))
        return;
    m_flags &= OdUInt16(~(kHandleGroup | kHandleGroup105));
    m_flags |= m_groups.front().code() == 5 ? kHandleGroup : kHandleGroup105;
    m_groups.erase(m_groups.begin());
}

int OdDbObject::leadingHandleCode() const
{
    // Packed groups were bound with their code: nothing to unpack.
    if (!(m_flags & kGroupsReady) && m_pStub && m_pStub->m_packedGroups && m_pStub->m_pDb)
        return (m_flags & kHandleGroup) ? 5 : (m_flags & kHandleGroup105) ? 105 : 0;
    ensureGroups();
    if (m_flags & kHandleGroup)
        return 5;
    if (m_flags & kHandleGroup105)
        return 105;
    return 0;
}

// The reference is good while the object keeps its list; a list unpacked for reading is gone after
// close().
const OdDxfGroupList& OdDbObject::groups() const
{
    ensureGroups();
    return m_groups;
}

void OdDbObject::setGroups(OdDxfGroupList groups)
{
    // The old groups are replaced as a whole, so they are let go without being unpacked.
    if (m_pStub)
        m_pStub->m_packedGroups = nullptr;
    m_groups = std::move(groups);
    m_flags |= kGroupsReady;
    elideHandleGroup();
    groupsReplaced();
    odDbNotifyObjectChanged(this);
}

// For a list whose handle group has already been taken out: the code says which one it was, 0 for
// none. If the list does begin with a handle group, that group decides.
void OdDbObject::setGroups(OdDxfGroupList groups, int leadingHandleCode)
{
    if (m_pStub)
        m_pStub->m_packedGroups = nullptr;
    m_groups = std::move(groups);
    m_flags &= OdUInt16(~(kHandleGroup | kHandleGroup105));
    if (leadingHandleCode == 5)
        m_flags |= kHandleGroup;
    else if (leadingHandleCode == 105)
        m_flags |= kHandleGroup105;
    m_flags |= kGroupsReady;
    elideHandleGroup();
    groupsReplaced();
    odDbNotifyObjectChanged(this);
}

// Gives the list to change in place. For an object with a lent list that is the lent one, and its
// packed groups stay until the list is returned.
OdDxfGroupList& OdDbObject::groupsForWrite()
{
    ensureGroups();
    dropPackedGroups();
    return m_groups.list();
}

// ---- changes of values on packed groups ----

namespace {
// The lists lent to objects while they change, one for each object changing
// within another's change (a block reference's attributes): their capacity
// serves every change on the thread.
struct LentLists
{
    // Held through pointers, so that adding another list does not move those already lent to
    // objects.
    std::vector<std::unique_ptr<OdDxfGroupList>> lists;
    // The copies the objects had unpacked to be read, set aside meanwhile.
    std::vector<OdDxfGroupListBox::List*> readCopies;
    // How many lists are lent now; the first free one has this index.
    std::size_t depth = 0;
};
thread_local LentLists t_lent;
// The lane of the database's pack this thread packs changed groups into.
thread_local std::size_t t_packLane = 0;
// Set while a property is set on packed groups (OdDbAnyPackedChange).
thread_local bool t_anyPackedChange = false;

// The next list to lend on this thread, decoded from the packed groups.
OdDxfGroupList& nextLentList(OdDbDatabase* db, const unsigned char* packed)
{
    // A new list is made only when all the others are lent.
    if (t_lent.depth == t_lent.lists.size()) {
        t_lent.lists.push_back(std::make_unique<OdDxfGroupList>());
        t_lent.readCopies.push_back(nullptr);
    }
    OdDxfGroupList& lent = *t_lent.lists[t_lent.depth];
    lent.clear();
    // The texts and byte chunks decoded this way still refer to the pack, so the list must not be
    // kept as an object's own.
    OdDbDatabaseImpl::get(db)->m_packedGroups.unpackBorrowed(packed, lent);
    return lent;
}

} // namespace

// Remembers the state before, so that one such scope may lie inside another.
OdDbAnyPackedChange::OdDbAnyPackedChange() : m_was(t_anyPackedChange)
{
    t_anyPackedChange = true;
}

OdDbAnyPackedChange::~OdDbAnyPackedChange()
{
    t_anyPackedChange = m_was;
}

void odDbSetPackLane(std::size_t lane)
{
    t_packLane = lane % OdDxfGroupPack::kLanes;
}

// Puts a decoded list in place of the object's own for the length of a change, and
// returnPackedGroups() must follow if this returns true. It refuses an object that is not open for
// write, already has a lent list or owns its list.
bool OdDbObject::lendPackedGroups()
{
    if (!m_pStub || !m_pStub->m_packedGroups || !m_pStub->m_pDb || openBits() != 2 || (m_flags & kGroupsLent)
        || ((m_flags & kGroupsReady) && !(m_flags & kUnpackedWhileOpen)))
        return false;
    OdDxfGroupList& lent = nextLentList(m_pStub->m_pDb, m_pStub->m_packedGroups);
    // The box holds no list unless one was read.
    t_lent.readCopies[t_lent.depth++] = m_groups.exchangeList(&lent);
    m_flags |= kGroupsReady | kGroupsLent;
    return true;
}

// Takes the lent list back and packs it again. Lists come back in the reverse order of lending: a
// block reference returns its own after those of its attributes.
void OdDbObject::returnPackedGroups()
{
    --t_lent.depth;
    OdDxfGroupListBox::List* const readCopy = t_lent.readCopies[t_lent.depth];
    OdDxfGroupList& lent = *m_groups.exchangeList(readCopy);
    m_flags &= OdUInt16(~kGroupsLent);
    // Nothing written (a transform refused): the packed groups stand, and
    // the copy read before.
    if (!(m_flags & (kModified | kModifyNotified))) {
        // If no copy had been read before, the object goes back to being purely packed.
        if (!(m_flags & kUnpackedWhileOpen))
            m_flags &= OdUInt16(~kGroupsReady);
        lent.clear();
        return;
    }
    // A copy read before is out of date.
    m_groups.reset();
    m_flags &= OdUInt16(~kUnpackedWhileOpen);
    OdDxfGroupPack& pack = OdDbDatabaseImpl::get(m_pStub->m_pDb)->m_packedGroups;
    // Values alone are packed again unless a property change has widened the scope. A null result
    // means that this kind of packing can't hold the change.
    if (const unsigned char* repacked =
            t_anyPackedChange ? pack.repackChangedInLane(t_packLane, m_pStub->m_packedGroups, lent.data(), lent.size())
                      : pack.repackValuesInLane(t_packLane, m_pStub->m_packedGroups, lent.data(), lent.size())) {
        m_pStub->m_packedGroups = repacked;
        m_flags &= OdUInt16(~kGroupsReady);
        // The listeners that close() tells next ask for the owner and reactors, and find this list
        // already decoded.
        keepAsBorrowed(repacked, lent);
        return;
    }
    // More than values changed: the object keeps the list as its own, with
    // texts and byte chunks of its own instead of the pack's.
    OdDxfGroupList own;
    own.reserve(lent.size());
    for (const OdDxfGroup& g : lent) {
        if (g.kind() == OdDxfGroup::Kind::String) {
            const QString& text = g.toString();
            // Built from the characters and the length, which makes a text with storage of its
            // own.
            own.push_back(OdDxfGroup::fromString(g.code(), QString(text.constData(), text.size())));
        } else if (g.kind() == OdDxfGroup::Kind::Binary) {
            const QByteArray& bytes = g.toBinary();
            own.push_back(OdDxfGroup::fromBinary(g.code(), QByteArray(bytes.constData(), bytes.size())));
        } else {
            own.push_back(g);
            continue;
        }
        // A group built anew has lost its line number; the plain copies above still have theirs.
        own.back().setLine(g.line());
    }
    lent.clear();
    m_pStub->m_packedGroups = nullptr;
    m_groups = std::move(own);
}

// Lends a list so that a change can be tried on an object that is not open for write. The result
// is not bound to the object: endWorkOn() returns it, and takeWorkedOutGroups() puts it in place.
// Objects with reactors are refused.
bool OdDbObject::lendPackedGroupsToWorkOn()
{
    if (!m_pStub || !m_pStub->m_packedGroups || !m_pStub->m_pDb || openBits() == 2 || (m_flags & kGroupsLent)
        || ((m_flags & kGroupsReady) && !(m_flags & kUnpackedWhileOpen)) || (m_pExtra && !m_pExtra->reactors.empty()))
        return false;
    OdDxfGroupList& lent = nextLentList(m_pStub->m_pDb, m_pStub->m_packedGroups);
    // Persistent reactors hear of a change as it is made.
    for (const OdDxfGroup& g : lent)
        if (g.code() == 102 && g.toString() == QLatin1String("{ACAD_REACTORS"))
            return false;
    t_lent.readCopies[t_lent.depth++] = m_groups.exchangeList(&lent);
    m_flags |= kGroupsReady | kGroupsLent;
    t_workingOut = true;
    return true;
}

// Restores the state from before the lending and returns the address of the new packed groups, or
// null when nothing changed or the change could not be packed.
const unsigned char* OdDbObject::endWorkOn(bool changed)
{
    t_workingOut = false;
    --t_lent.depth;
    OdDxfGroupList& lent = *m_groups.exchangeList(t_lent.readCopies[t_lent.depth]);
    m_flags &= OdUInt16(~kGroupsLent);
    if (!(m_flags & kUnpackedWhileOpen))
        m_flags &= OdUInt16(~kGroupsReady);
    OdDxfGroupPack& pack = OdDbDatabaseImpl::get(m_pStub->m_pDb)->m_packedGroups;
    // Under OdDbAnyPackedChange the change may be more than values, as a
    // property set on many entities at once is.
    const unsigned char* worked = !changed ? nullptr
        : t_anyPackedChange ? pack.repackChangedInLane(t_packLane, m_pStub->m_packedGroups, lent.data(), lent.size())
                    : pack.repackValuesInLane(t_packLane, m_pStub->m_packedGroups, lent.data(), lent.size());
    lent.clear();
    return worked;
}

// Makes a change worked out earlier take effect. The groups must still be the ones it was worked
// out from: if from is A and the object has moved on to C, the result B is out of date and false
// is returned.
bool OdDbObject::takeWorkedOutGroups(const unsigned char* from, const unsigned char* to)
{
    if (!m_pStub || m_pStub->m_packedGroups != from || (m_flags & kGroupsLent)
        || ((m_flags & kGroupsReady) && !(m_flags & kUnpackedWhileOpen)))
        return false;
    // Comes while the old groups are still bound, so undo and the reactors see the state before
    // the change.
    assertWriteEnabled();
    // A reactor told of the change may have changed the object itself.
    if (m_pStub->m_packedGroups != from || ((m_flags & kGroupsReady) && !(m_flags & kUnpackedWhileOpen)))
        return false;
    m_groups.reset();
    m_flags &= OdUInt16(~(kGroupsReady | kUnpackedWhileOpen));
    m_pStub->m_packedGroups = to;
    return true;
}

// ---- access for the file code ----

void OdDbObjectAccess::setUndoing(OdDbObject* object, bool undoing)
{
    // While this is set, assertWriteEnabled() neither records undo nor tells anyone.
    if (undoing)
        object->m_flags |= OdDbObject::kUndoing;
    else
        object->m_flags &= OdUInt16(~OdDbObject::kUndoing);
}

void OdDbObjectAccess::setPackedGroups(OdDbObject* object, const unsigned char* packed, int leadingHandleCode)
{
    OdDbStub* stub = object->m_pStub;
    if (!stub)
        throw OdError(eNoDatabase);
    // Any list left over would belong to the groups before, so it goes together with its flags.
    object->m_groups.reset();
    stub->m_packedGroups = packed;
    object->m_flags &= OdUInt16(~(OdDbObject::kHandleGroup | OdDbObject::kHandleGroup105 | OdDbObject::kGroupsReady
                                  | OdDbObject::kUnpackedWhileOpen));
    if (leadingHandleCode == 5)
        object->m_flags |= OdDbObject::kHandleGroup;
    else if (leadingHandleCode == 105)
        object->m_flags |= OdDbObject::kHandleGroup105;
}

void OdDbObjectAccess::rebindPackedGroups(OdDbObject* object, const unsigned char* packed, int leadingHandleCode,
                                          OdDxfGroupList* taken)
{
    // The old list has to be taken first, because it may have to be unpacked from the groups about
    // to be replaced.
    if (taken)
        *taken = takeGroups(object);
    setPackedGroups(object, packed, leadingHandleCode);
    object->groupsReplaced();
    odDbNotifyObjectChanged(object);
}

// Moves the list out and leaves the object still marked as having one, so the caller has to give
// it new groups.
OdDxfGroupList OdDbObjectAccess::takeGroups(OdDbObject* object)
{
    object->ensureGroups();
    return std::move(object->m_groups);
}

void OdDbObjectAccess::releaseUnpackedGroups(OdDbObject* object)
{
    // For an open object the list may be in use; close() deals with that one.
    if (object->openBits() == 0)
        object->releaseUnpackedGroups();
}

// Lets a reader supply the list to decode into, sparing the object one of its own. It works for an
// object open for read that is not unpacked yet, and returnLentGroups() has to follow with the
// same list.
bool OdDbObjectAccess::lendGroups(const OdDbObject* object, OdDxfGroupList& list)
{
    const OdDbStub* stub = object->m_pStub;
    if (!stub || !stub->m_packedGroups || !stub->m_pDb || (object->m_flags & OdDbObject::kGroupsReady)
        || object->openBits() != 1)
        return false;
    list.clear();
    OdDbDatabaseImpl::get(stub->m_pDb)->m_packedGroups.unpackBorrowed(stub->m_packedGroups, list);
    object->m_groups.swap(list);
    object->m_flags |= OdDbObject::kGroupsReady;
    return true;
}

void OdDbObjectAccess::returnLentGroups(const OdDbObject* object, OdDxfGroupList& list)
{
    object->m_groups.swap(list);
    // The object counts as packed again, and the decoded groups are back with the caller.
    object->m_flags &= OdUInt16(~(OdDbObject::kGroupsReady | OdDbObject::kUnpackedWhileOpen));
}

void OdDbObjectAccess::markNotNew(OdDbObject* object)
{
    object->m_flags &= OdUInt16(~(OdDbObject::kNewObject | OdDbObject::kModifyNotified | OdDbObject::kModified
                                  | OdDbObject::kModifiedGraphics));
    // The database passes through here as well and has no record, hence the test.
    if (object->m_pStub)
        object->setOpenBits(0);
}

void OdDbObjectAccess::adoptUnmade(OdDbObject* object, OdDbStub* stub, int leadingHandleCode)
{
    object->m_groups.reset();
    object->m_pStub = stub;
    // Replaces all the flags, so the object starts out closed, unmodified and not unpacked.
    object->m_flags = leadingHandleCode == 5 ? OdDbObject::kHandleGroup
        : leadingHandleCode == 105           ? OdDbObject::kHandleGroup105
                                             : 0;
}

void OdDbObjectAccess::dressStandIn(OdDbObject* standIn, OdDbStub* stub, int leadingHandleCode)
{
    adoptUnmade(standIn, stub, leadingHandleCode);
    standIn->m_flags |= 1; // open for read
}

void OdDbObjectAccess::undressStandIn(OdDbObject* standIn)
{
    standIn->m_groups.reset();
    standIn->m_pExtra.reset();
    // Cleared directly and not through setStub(), so the record keeps its packed groups.
    standIn->m_pStub = nullptr;
    standIn->m_flags = 0;
}

void OdDbObjectAccess::markAppended(OdDbObject* object)
{
    // A new object is left open for write, and the flag suppresses undo records and notices until
    // close() clears it.
    object->m_flags |= OdDbObject::kNewObject;
    object->setOpenBits(2);
}

void OdDbObjectAccess::setErased(OdDbObject* object, bool erasing)
{
    object->setErasedFlag(erasing);
}

void OdDbObjectAccess::notifyModified(OdDbObject* object)
{
    object->notifyModified();
}

OdDbObject::Extra* OdDbObjectAccess::extra(OdDbObject* object, bool create)
{
    if (create)
        return &object->extra();
    // Null when the object has no extra data and none was asked for.
    return object->m_pExtra.get();
}
