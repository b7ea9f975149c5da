// Dictionaries for add-on modules: objects filed under entry names, named by
// two-word names. Entries are walked in name order with the one table cursor
// the symbol-table walks move too. An entity belongs to its block and an
// object already filed in a dictionary to that one: neither is entered
// again, so no entry is left naming an object another owner holds.

#include "api/ZebQuerySlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebEntities.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebTables.h"

#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"

#include <QString>

namespace {

using ZebSlot::AsZeb;
using ZebSlot::FromNarrow;
using ZebSlot::Guarded;
using ZebSlot::Wide;

// The dictionary a name stands for, or null (nothing else is one).
OdDbObjectId DictionaryOf(CZEBWrapper& w, const ZebName* name)
{
    if (!w.GetDatabase() || !name)
        return OdDbObjectId();
    // The object is opened only to check its class and is let go with the statement. Callers get
    // an id, which they can then open for read or write as they need.
    const OdDbObjectId id = ZebNames::ObjectOf(*name);
    return OdDbDictionary::cast(id.openObject().get()).isNull() ? OdDbObjectId() : id;
}

OdString Key(const char16_t* text)
{
    // Null becomes an empty key, but the operations below refuse a null entry name before they get
    // here.
    return OdString(text ? QString::fromUtf16(text) : QString());
}

bool Blank(const char16_t* text)
{
    // Used for names about to be created; lookups check only for null. Trimming is for the test
    // alone: " A" is not blank and is entered with its space.
    return !text || QString::fromUtf16(text).trimmed().isEmpty();
}

// The entry's list as EntGetW gives it.
zeb_resbufW* ListOf(CZEBWrapper& w, const OdDbObjectId& id)
{
    if (id.isNull())
        return nullptr;
    const ZebName name = ZebNames::ForObject(id);
    return ZebEntities::EntGetW(w, &name, nullptr, false);
}

// The entry after the cursor's (or the first, with rewind) in name order;
// null without rewind when the cursor is not an entry of this dictionary.
OdDbObjectId Next(CZEBWrapper& w, const OdDbObjectId& dictionaryId, bool rewind)
{
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    if (dictionary.isNull())
        return OdDbObjectId();
    const OdDbObjectId cursor = w.TableCursor();
    // Rewind is handled before the cursor is looked at, so a walk can begin whatever the cursor
    // was left on.
    if (rewind)
        return ZebTables::NextEntry(dictionary.get(), OdDbObjectId());
    // Symbol-table walks move the same cursor, so it may stand on a record that is not in this
    // dictionary. The walk then ends instead of starting over.
    if (cursor.isNull() || !dictionary->has(cursor))
        return OdDbObjectId();
    return ZebTables::NextEntry(dictionary.get(), cursor);
}

} // namespace

namespace ZebDictionaries {

int NamedObjDict(CZEBWrapper& w, ZebName* out)
{
    // Comes before the argument checks here and in the operations below, so a refused call resets
    // the state too.
    w.ResetCallState();
    CHmDatabase* db = w.GetDatabase();
    if (!db || !out)
        return ZEB_RTERROR;
    *out = ZebNames::ForObject(db->getNamedObjectsDictionaryId());
    return ZEB_RTNORM;
}

int DictAddW(CZEBWrapper& w, const ZebName* dictionaryName, const char16_t* entry, const ZebName* objectName)
{
    w.ResetCallState();
    const OdDbObjectId dictionaryId = DictionaryOf(w, dictionaryName);
    const OdDbObjectId objectId = objectName ? ZebNames::ObjectOf(*objectName) : OdDbObjectId();
    // A dictionary cannot be entered into itself.
    if (dictionaryId.isNull() || objectId.isNull() || Blank(entry) || objectId == dictionaryId)
        return ZEB_RTERROR;
    OdDbObjectPtr object = objectId.openObject();
    if (object.isNull() || !OdDbEntity::cast(object.get()).isNull())
        return ZEB_RTERROR;
    OdDbDictionaryPtr holder = OdDbDictionary::cast(object->ownerId().openObject().get());
    // The owner alone does not decide: the object is refused only while that dictionary still has
    // it. One taken out with DictRemoveW can therefore be entered elsewhere, even if its owner id
    // still names the old dictionary.
    if (!holder.isNull() && holder->has(objectId))
        return ZEB_RTERROR;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    // A taken name is refused here because setAt would put the new object in place of the old one.
    if (dictionary->has(Key(entry)))
        return ZEB_RTERROR;
    // The read pointers are let go first, since the same two objects are opened for write below.
    object.release();
    dictionary.release();
    try {
        // Started only after the checks above, so a call they refuse opens no undo record.
        w.StartUndoRecord();
        OdDbDictionaryPtr writable = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
        OdDbObjectPtr entered = objectId.openObject(OdDb::kForWrite);
        if (writable.isNull() || entered.isNull())
            return ZEB_RTERROR;
        if (writable->setAt(Key(entry), entered.get()) != objectId)
            return ZEB_RTERROR;
        // Set once the entry exists. It is also what lets the owner check above refuse a second
        // DictAddW of this object.
        entered->setOwnerId(dictionaryId);
        return ZEB_RTNORM;
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

int DictRemoveW(CZEBWrapper& w, const ZebName* dictionaryName, const char16_t* entry, ZebName* removed)
{
    w.ResetCallState();
    // Cleared before anything can fail, so a failed call leaves the name {0, 0} and not an old
    // one.
    if (removed)
        *removed = ZebName{{0, 0}};
    const OdDbObjectId dictionaryId = DictionaryOf(w, dictionaryName);
    if (dictionaryId.isNull() || !entry)
        return ZEB_RTERROR;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    // The id is read before the removal because the cursor check and the returned name need it
    // afterwards.
    const OdDbObjectId objectId = dictionary->getAt(Key(entry));
    dictionary.release();
    if (objectId.isNull())
        return ZEB_RTERROR;
    try {
        w.StartUndoRecord();
        OdDbDictionaryPtr writable = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
        if (writable.isNull() || writable->remove(Key(entry)).isNull())
            return ZEB_RTERROR;
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
    // A walk standing on the removed entry loses its place, and DictNextW then gives null until it
    // is rewound. To remove while walking A, B, C, step on to C first and then remove B: the
    // cursor stays valid.
    if (w.TableCursor() == objectId)
        w.TableCursor() = OdDbObjectId();
    if (removed)
        *removed = ZebNames::ForObject(objectId);
    return ZEB_RTNORM;
}

int DictRenameW(CZEBWrapper& w, const ZebName* dictionaryName, const char16_t* oldName, const char16_t* newName)
{
    w.ResetCallState();
    const OdDbObjectId dictionaryId = DictionaryOf(w, dictionaryName);
    if (dictionaryId.isNull() || !oldName || Blank(newName))
        return ZEB_RTERROR;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    // Both names are looked up before any change. Renaming "Walls" to "WALLS" finds the same id
    // twice and goes ahead; a new name that belongs to a different id is refused.
    const OdDbObjectId taken = dictionary->getAt(Key(newName));
    const OdDbObjectId entry = dictionary->getAt(Key(oldName));
    dictionary.release();
    // Another entry's name is refused; the entry's own in another case is a rename.
    if (entry.isNull() || (!taken.isNull() && taken != entry))
        return ZEB_RTERROR;
    try {
        w.StartUndoRecord();
        OdDbDictionaryPtr writable = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
        // The cursor holds an id and not a name, so a rename does not take it off the entry.
        return !writable.isNull() && writable->setName(Key(oldName), Key(newName)) ? int(ZEB_RTNORM)
                                                                                   : int(ZEB_RTERROR);
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

zeb_resbufW* DictSearchW(CZEBWrapper& w, const ZebName* dictionaryName, const char16_t* entry, int next)
{
    w.ResetCallState();
    const OdDbObjectId dictionaryId = DictionaryOf(w, dictionaryName);
    if (dictionaryId.isNull() || !entry)
        return nullptr;
    const OdDbObjectId found = OdDbDictionary::cast(dictionaryId.openObject().get())->getAt(Key(entry));
    if (found.isNull())
        return nullptr;
    // With next set, a following DictNextW goes on after this entry; with 0 a walk in progress
    // keeps its place. An entry that is not found leaves the cursor alone as well.
    if (next)
        w.TableCursor() = found;
    return ListOf(w, found);
}

zeb_resbufW* DictNextW(CZEBWrapper& w, const ZebName* dictionaryName, int rewind)
{
    w.ResetCallState();
    const OdDbObjectId dictionaryId = DictionaryOf(w, dictionaryName);
    if (dictionaryId.isNull())
        return nullptr;
    const OdDbObjectId next = Next(w, dictionaryId, rewind != 0);
    // At the end of the walk the cursor is not moved, so asking again without rewind gives null
    // again.
    if (next.isNull())
        return nullptr;
    // Moved before the list is built, so an entry whose list comes back null is still passed over
    // by the next call.
    w.TableCursor() = next;
    return ListOf(w, next);
}

} // namespace ZebDictionaries

int Slot_NamedObjDict(ZebApi api, ZebName* dictionary)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebDictionaries::NamedObjDict(w, dictionary); });
}
int Slot_DictAddW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, const ZebName* object)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebDictionaries::DictAddW(w, dictionary, Wide(entry), object); });
}
int Slot_DictAddA(ZebApi api, const ZebName* dictionary, const char* entry, const ZebName* object)
{
    // Conversion and wide call share one expression, so a temporary made for the text lasts until
    // the wide slot has returned. The narrow slots leave all checks to the wide ones.
    return Slot_DictAddW(api, dictionary, AsZeb(FromNarrow(entry)), object);
}
int Slot_DictRemoveW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, ZebName* removed)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebDictionaries::DictRemoveW(w, dictionary, Wide(entry), removed); });
}
int Slot_DictRemoveA(ZebApi api, const ZebName* dictionary, const char* entry, ZebName* removed)
{
    return Slot_DictRemoveW(api, dictionary, AsZeb(FromNarrow(entry)), removed);
}
int Slot_DictRenameW(ZebApi api, const ZebName* dictionary, const zeb_wchar* oldName, const zeb_wchar* newName)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return ZebDictionaries::DictRenameW(w, dictionary, Wide(oldName), Wide(newName));
    });
}
int Slot_DictRenameA(ZebApi api, const ZebName* dictionary, const char* oldName, const char* newName)
{
    return Slot_DictRenameW(api, dictionary, AsZeb(FromNarrow(oldName)), AsZeb(FromNarrow(newName)));
}
zeb_resbufW* Slot_DictSearchW(ZebApi api, const ZebName* dictionary, const zeb_wchar* entry, int next)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr),
                   [&](CZEBWrapper& w) { return ZebDictionaries::DictSearchW(w, dictionary, Wide(entry), next); });
}
zeb_resbufA* Slot_DictSearchA(ZebApi api, const ZebName* dictionary, const char* entry, int next)
{
    // Starts as null, so the module gets null if no narrow list is handed out.
    zeb_resbufA* narrow = nullptr;
    ZebSlot::HandOutAsA(Slot_DictSearchW(api, dictionary, AsZeb(FromNarrow(entry)), next), &narrow);
    return narrow;
}
zeb_resbufW* Slot_DictNextW(ZebApi api, const ZebName* dictionary, int rewind)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr),
                   [&](CZEBWrapper& w) { return ZebDictionaries::DictNextW(w, dictionary, rewind); });
}
zeb_resbufA* Slot_DictNextA(ZebApi api, const ZebName* dictionary, int rewind)
{
    zeb_resbufA* narrow = nullptr;
    ZebSlot::HandOutAsA(Slot_DictNextW(api, dictionary, rewind), &narrow);
    return narrow;
}
