#include "drawing/OdDbHandOver.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbFiler.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"

#include <algorithm>

namespace {

// Follows the class in an undo record of the object's own.
constexpr OdInt32 kHandOverRecord = 1;

bool OpensBlock(const OdDxfGroup& group)
{
    return group.code() == 102 && group.toString().startsWith(QLatin1Char('{'));
}

bool ClosesBlock(const OdDxfGroup& group)
{
    return group.code() == 102 && group.toString() == QLatin1String("}");
}

// Where the extended data begins (the list's size when there is none).
size_t ExtendedDataOf(const OdDxfGroupList& groups)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code() == 1001)
            return i;
    return groups.size();
}

// The groups newObject takes over: the 102 blocks (persistent reactors and,
// when kept, the extension dictionary) and the owner before the first
// subclass marker in place of its own, and the extended data when kept.
OdDxfGroupList TakenOver(const OdDxfGroupList& mine, const OdDxfGroupList& theirs, bool keepXData, bool keepExtDict)
{
    const size_t myData = ExtendedDataOf(mine);
    OdDxfGroupList list;
    bool ownerTaken = false;
    for (size_t i = 0; i < myData && mine[i].code() != 100; ++i) {
        if (OpensBlock(mine[i])) {
            const bool dictionary = mine[i].toString() == QLatin1String("{ACAD_XDICTIONARY");
            size_t end = i;
            while (end + 1 < myData && !ClosesBlock(mine[end]))
                ++end;
            if (keepExtDict || !dictionary)
                list.insert(list.end(), mine.begin() + qsizetype(i), mine.begin() + qsizetype(end) + 1);
            i = end;
        } else if (mine[i].code() == 330 && !ownerTaken) {
            list.push_back(mine[i]);
            ownerTaken = true;
        }
    }
    const size_t theirData = ExtendedDataOf(theirs);
    size_t at = 0;
    for (; at < theirData && theirs[at].code() != 100; ++at) {
        if (OpensBlock(theirs[at])) {
            while (at + 1 < theirData && !ClosesBlock(theirs[at]))
                ++at;
        } else if (theirs[at].code() != 330) {
            list.push_back(theirs[at]);
        }
    }
    list.insert(list.end(), theirs.begin() + qsizetype(at), theirs.begin() + qsizetype(theirData));
    if (keepXData)
        list.insert(list.end(), mine.begin() + qsizetype(myData), mine.end());
    else
        list.insert(list.end(), theirs.begin() + qsizetype(theirData), theirs.end());
    return list;
}

// Writes, as the undo record of the object on the record, that undoing
// puts back the one the database keeps at that address.
void RecordHandOver(OdDbObject& current, const OdDbObject* kept)
{
    if (current.isUndoRecordingDisabled())
        return;
    // Names the record the filer's bytes are for.
    current.assertWriteEnabled(false, false);
    if (OdDbDwgFiler* filer = current.database()->undoFiler()) {
        filer->wrAddress(OdDbObject::desc());
        filer->wrInt32(kHandOverRecord);
        filer->wrAddress(kept);
    }
}

} // namespace

OdResult odDbHandOver(OdDbObject* object, OdDbObject* newObject, bool keepXData, bool keepExtDict)
{
    if (!object || !newObject || newObject == object)
        return eInvalidInput;
    if (newObject->isDBRO())
        return eAlreadyInDatabase;
    OdDbDatabase* db = object->database();
    if (!db)
        return eObjectNotInDatabase;
    if (!object->isWriteEnabled())
        return eNotOpenedForWrite;
    newObject->setGroups(TakenOver(object->groups(), newObject->groups(), keepXData, keepExtDict),
                         newObject->leadingHandleCode());
    RecordHandOver(*object, object);
    OdDbDatabaseImpl::get(db)->exchangeObject(object->stub(), newObject);
    // Open for write in the other's place: its change is told when it closes.
    newObject->openedInMode(OdDb::kForWrite);
    newObject->assertWriteEnabled(false, true);
    return eOk;
}

bool odDbReplayHandOver(OdDbObject* current, OdDbDwgFiler* undoFiler)
{
    if (!current || !undoFiler || !current->database() || undoFiler->rdInt32() != kHandOverRecord)
        return false;
    const void* address = undoFiler->rdAddress();
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(current->database());
    const auto kept = std::find(impl->m_handedOver.begin(), impl->m_handedOver.end(), address);
    if (kept == impl->m_handedOver.end())
        throw OdError(eFilerError);
    OdDbObject* back = *kept;
    RecordHandOver(*current, current);
    impl->exchangeObject(current->stub(), back);
    OdDbObjectAccess::notifyModified(back);
    return true;
}
