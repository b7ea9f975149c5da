// Changing the drawing's table records for add-on modules: modify a record
// from a list, make one current, rename it, purge it. A modification keeps
// what the list does not name: the record's own groups stay where the list
// gives no value of that code, and its name (group 2) and type (group 0) are
// only how the list finds the record, wherever they stand in it.

#include "api/ZebQuerySlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebTables.h"
#include "api/ZebVariables.h"

#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbRecordRename.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZebSlot::AsZeb;
using ZebSlot::FromNarrow;
using ZebSlot::Guarded;
using ZebSlot::Wide;

// Compares without regard to case, so "layer" and "Layer" both match the capital names the callers
// pass. An empty table name matches none of them.
bool IsOneOf(const QString& table, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; });
}

// The record a table name and record name stand for; null when none.
OdDbObjectId RecordOf(CZEBWrapper& w, const char16_t* table, const char16_t* name)
{
    // TblObjNameW resets the call state and also finds layout blocks, which TblSearchW hides, so
    // TblRenameW needs KeepsItsName to protect those.
    ZebName record{{0, 0}};
    if (ZebTables::TblObjNameW(w, table, name, &record) != ZEB_RTNORM)
        return OdDbObjectId();
    return ZebNames::ObjectOf(record);
}

// The groups a list only uses to find its record, that belong to the
// record's place in the drawing, or that a walk adds (a block's first entity).
bool LocatesOnly(int code)
{
    // Code 2 is why a modification cannot rename: the caller's 2 is dropped and the record's own 2
    // stays in the merged list. A code not listed, such as 340, is taken from the caller like an
    // ordinary value.
    return code == -2 || code == -1 || code == 0 || code == 2 || code == 5 || code == 100 || code == 102
           || code == 330 || code == 360;
}

// Frees one record of a chain.
void FreeOne(zeb_resbufW* item)
{
    // RelRbW frees a chain from the given item onward, so the item is cut loose first; otherwise
    // the neighbours still held in LaidOver's vectors would go with it.
    item->rbnext = nullptr;
    ZebLists::RelRbW(item);
}

// The record's list with the caller's values laid over it: every code the
// caller gives replaces the record's run of that code where it stood (or
// comes last when the record had none); the caller's extended data follows.
// Takes both chains.
zeb_resbufW* LaidOver(zeb_resbufW* record, zeb_resbufW* given)
{
    // The vectors hold the items in order while their rbnext links go stale; the links are rebuilt
    // only at the end, so nothing in between may walk the chain.
    std::vector<zeb_resbufW*> kept;
    std::vector<zeb_resbufW*> values;
    zeb_resbufW* xdata = nullptr;
    for (zeb_resbufW* item = record; item;) {
        zeb_resbufW* next = item->rbnext;
        // The record's own list ends here: its extended data is released, so the merged list
        // carries only what the caller gave.
        if (item->restype == -3) {
            item->rbnext = nullptr;
            ZebLists::RelRbW(item);
            if (next)
                ZebLists::RelRbW(next);
            break;
        }
        kept.push_back(item);
        item = next;
    }
    for (zeb_resbufW* item = given; item;) {
        zeb_resbufW* next = item->rbnext;
        // Everything from -3 on stays linked as one chain and is hung on the end unchanged.
        // Ordinary groups placed after it would therefore not be laid over the record.
        if (item->restype == -3) {
            xdata = item;
            break;
        }
        // The next pointer was read above, because FreeOne leaves nothing to follow.
        if (LocatesOnly(item->restype))
            FreeOne(item);
        else
            values.push_back(item);
        item = next;
    }
    std::vector<int> done;
    for (zeb_resbufW* value : values) {
        const int code = value->restype;
        // The first value of a code brings its whole run along, so later values of that code are
        // skipped. A caller's 49, 49, 49 is placed once, as three items.
        if (std::find(done.begin(), done.end(), code) != done.end())
            continue;
        done.push_back(code);
        // A run replaces a run whatever the lengths: one 49 from the caller takes the place of
        // three in the record.
        std::vector<zeb_resbufW*> run;
        for (zeb_resbufW* v : values)
            if (v->restype == code)
                run.push_back(v);
        auto first = std::find_if(kept.begin(), kept.end(), [&](zeb_resbufW* k) { return k->restype == code; });
        // With kept codes 2, 70, 62, 6 and a caller's 62, at is 2. Nothing ahead of the first
        // match has this code, so the position still holds after the erasing below. Without a
        // match it equals the size, and the run goes last.
        std::ptrdiff_t at = first - kept.begin();
        for (auto it = kept.begin(); it != kept.end();) {
            if ((*it)->restype == code) {
                FreeOne(*it);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        at = std::min<std::ptrdiff_t>(at, std::ptrdiff_t(kept.size()));
        kept.insert(kept.begin() + at, run.begin(), run.end());
    }
    // Every link is written anew, since the old ones may point to freed items or to the caller's
    // former neighbours.
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        kept[i]->rbnext = kept[i + 1];
    // Nothing is left to carry the extended data, so it is released too and the caller gets null
    // with no chain to free.
    if (kept.empty()) {
        ZebLists::RelRbW(xdata);
        return nullptr;
    }
    // This also ends the chain when xdata is null; the last item may still hold an old link.
    kept.back()->rbnext = xdata;
    return kept.front();
}

} // namespace

namespace ZebTables {

// Finds the record by groups 0 and 2, merges its own list with a copy of the caller's, and applies
// the result to the record opened for writing.
int TblModW(CZEBWrapper& w, const zeb_resbufW* list)
{
    w.ResetCallState();
    if (!w.GetDatabase())
        return ZEB_RTERROR;
    QString table, name;
    // Both groups must be present and not empty, since together they are the only key to the
    // record.
    if (!ZebEntities::TextOf(list, 0, table) || !ZebEntities::TextOf(list, 2, name) || table.isEmpty()
        || name.isEmpty())
        return ZEB_RTERROR;
    const std::u16string tableName = table.toUpper().toStdU16String(), recordName = name.toStdU16String();
    const OdDbObjectId id = RecordOf(w, tableName.c_str(), recordName.c_str());
    if (id.isNull())
        return ZEB_RTERROR;
    OdDbObjectPtr current = id.openObject();
    if (current.isNull())
        return ZEB_RTERROR;
    zeb_resbufW* given = nullptr;
    // LaidOver relinks and frees what it is given, so it gets a copy and the caller's const list
    // stays untouched.
    if (ZebLists::CopyListW(list, &given) != ZEB_RTNORM)
        return ZEB_RTNOMEM;
    zeb_resbufW* own = ZebEntities::ListOf(current.get());
    // The reading open ends here, before the same record is opened for writing below.
    current.release();
    if (!own) {
        ZebLists::RelRbW(given);
        return ZEB_RTNOMEM;
    }
    // Both chains now belong to LaidOver; from here only merged has to be released.
    zeb_resbufW* merged = LaidOver(own, given);
    if (!merged)
        return ZEB_RTERROR;
    // Started only once the merged list is ready, so a request refused earlier starts no undo
    // record.
    w.StartUndoRecord();
    int result = ZEB_RTERROR;
    OdDbObjectPtr record = id.openObject(OdDb::kForWrite);
    // A leading -1 can only be the record's own, as LaidOver drops the caller's; it names the
    // object and is stepped over. The chain is still released from merged, its true head.
    if (!record.isNull())
        result = ZebEntities::ApplyList(w, record.get(), merged->restype == -1 ? merged->rbnext : merged, true);
    ZebLists::RelRbW(merged);
    return result;
}

// Makes a record current by writing its name to the system variable that goes with the table.
int TblSetCurrentW(CZEBWrapper& w, const char16_t* table, const char16_t* name)
{
    w.ResetCallState();
    const QString kind = table ? QString::fromUtf16(table) : QString();
    // Stays null for a table without such a variable, for example BLOCK, and the call is then
    // refused below.
    const char16_t* variable = nullptr;
    if (IsOneOf(kind, {"LAYER"}))
        variable = u"CLAYER";
    else if (IsOneOf(kind, {"LTYPE"}))
        variable = u"CELTYPE";
    else if (IsOneOf(kind, {"STYLE"}))
        variable = u"TEXTSTYLE";
    else if (IsOneOf(kind, {"DIMSTYLE"}))
        variable = u"DIMSTYLE";
    else if (IsOneOf(kind, {"UCS", "CCS"}))
        variable = u"UCSNAME";
    const OdDbObjectId id = RecordOf(w, table, name);
    // The cast turns away dictionary entries, which are not symbol table records.
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
    if (!variable || record.isNull())
        return ZEB_RTERROR;
    // The record's own spelling of its name.
    const std::u16string spelled = record->getName().qString().toStdU16String();
    record.release();
    zeb_resbufW value;
    value.rbnext = nullptr;
    value.restype = ZEB_RTSTR;
    // The buffer points into spelled, which has to live until SetVarW returns. The const_cast is
    // there only because rstring is not a const pointer.
    value.resval.rstring = const_cast<zeb_wchar*>(AsZeb(spelled));
    const int result = ZebVariables::SetVarW(w, variable, &value);
    // Callers see just two outcomes; whatever else SetVarW reports becomes ZEB_RTERROR.
    return result == ZEB_RTNORM ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}

// Records the drawing knows by their names: layer 0, the linetypes every
// drawing has, and the layout blocks.
bool KeepsItsName(const QString& table, const OdDbObjectId& id)
{
    // A dictionary entry, as from APPDATA, is no symbol table record and so is never held to its
    // name here.
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
    if (record.isNull())
        return false;
    const QString name = record->getName().qString();
    if (IsOneOf(table, {"LAYER"}))
        return name == QLatin1String("0");
    if (IsOneOf(table, {"LTYPE"}))
        return IsOneOf(name, {"BYLAYER", "BYBLOCK", "CONTINUOUS"});
    // Matched by prefix, so numbered layout blocks such as *PAPER_SPACE0 are covered as well.
    if (IsOneOf(table, {"BLOCK"}))
        return name.startsWith(QLatin1String("*MODEL_SPACE"), Qt::CaseInsensitive)
               || name.startsWith(QLatin1String("*PAPER_SPACE"), Qt::CaseInsensitive);
    return false;
}

int TblRenameW(CZEBWrapper& w, const char16_t* table, const char16_t* oldName, const char16_t* newName)
{
    w.ResetCallState();
    const QString kind = table ? QString::fromUtf16(table) : QString();
    const QString wanted = newName ? QString::fromUtf16(newName) : QString();
    // Refuses whole tables first, then a name that is blank, longer than 255 UTF-16 units or not
    // valid for a symbol table.
    if (IsOneOf(kind, {"APPID", "VPORT", "LAYOUT"}) || wanted.trimmed().isEmpty() || wanted.size() > 255
        || !OdDbSymbolTable::isValidName(OdString(wanted)))
        return ZEB_RTERROR;
    const OdDbObjectId id = RecordOf(w, table, oldName);
    if (id.isNull() || KeepsItsName(kind, id))
        return ZEB_RTERROR;
    // A name another record bears stays that record's alone.
    const OdDbObjectId other = RecordOf(w, table, newName);
    // For a free name the lookup ends in an error, which is the wanted answer here, so the call
    // state is cleared again.
    w.ResetCallState();
    // Finding the same record is allowed, which lets a change of case through when the lookup
    // ignores case.
    if (!other.isNull() && other != id)
        return ZEB_RTERROR;
    try {
        if (IsOneOf(kind, {"APPDATA"})) {
            OdDbObjectPtr entry = id.openObject();
            // An APPDATA entry has its name only as a key, so the owning dictionary is opened for
            // writing, not the entry.
            OdDbDictionaryPtr dictionary = OdDbDictionary::cast(entry.isNull() ? nullptr : entry->ownerId().openObject(OdDb::kForWrite).get());
            if (dictionary.isNull())
                return ZEB_RTERROR;
            w.StartUndoRecord();
            // oldName cannot be null here, because RecordOf finds no record for a null name.
            return dictionary->setName(OdString(QString::fromUtf16(oldName)), OdString(wanted)) ? int(ZEB_RTNORM)
                                                                                                 : int(ZEB_RTERROR);
        }
        // A reading open checks the kind first, so that an object of another kind starts no undo
        // record.
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
        if (record.isNull())
            return ZEB_RTERROR;
        record.release();
        w.StartUndoRecord();
        OdDbSymbolTableRecordPtr writable = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite).get());
        if (writable.isNull())
            return ZEB_RTERROR;
        // The objects that name the record follow it to its new name.
        odDbRenameRecord(*writable, OdString(wanted));
        return ZEB_RTNORM;
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

int TblPurgeW(CZEBWrapper& w, const char16_t* table, const char16_t* name)
{
    w.ResetCallState();
    const QString kind = table ? QString::fromUtf16(table) : QString();
    // ZEB_RTNOTHING is the answer for an unused record. ZEB_RTNORM means it is in use, so both
    // that and an error stop the purge.
    if (IsOneOf(kind, {"VPORT", "LAYOUT"}) || TblCanPurgeW(w, table, name) != ZEB_RTNOTHING)
        return ZEB_RTERROR;
    const OdDbObjectId id = RecordOf(w, table, name);
    if (id.isNull())
        return ZEB_RTERROR;
    try {
        w.StartUndoRecord();
        OdDbObjectPtr record = id.openObject(OdDb::kForWrite);
        // A failed open and a refused erase give the same error.
        return !record.isNull() && record->erase(true) == eOk ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

} // namespace ZebTables

int Slot_TblModW(ZebApi api, const zeb_resbufW* list)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ZebTables::TblModW(w, list); });
}
int Slot_TblModA(ZebApi api, const zeb_resbufA* list)
{
    // The wide slot runs inside the callback, while the widened list is at hand; TblModW works on
    // its own copy of it.
    return ZebSlot::WithWideList(list, [api](const zeb_resbufW* wide) { return Slot_TblModW(api, wide); });
}
int Slot_TblSetCurrentW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebTables::TblSetCurrentW(w, Wide(table), Wide(name)); });
}
int Slot_TblSetCurrentA(ZebApi api, const char* table, const char* name)
{
    // The temporaries from FromNarrow last until the end of this full expression, so the pointers
    // hold for the whole call. Splitting it into statements would need named strings.
    return Slot_TblSetCurrentW(api, AsZeb(FromNarrow(table)), AsZeb(FromNarrow(name)));
}
int Slot_TblRenameW(ZebApi api, const zeb_wchar* table, const zeb_wchar* oldName, const zeb_wchar* newName)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return ZebTables::TblRenameW(w, Wide(table), Wide(oldName), Wide(newName));
    });
}
int Slot_TblRenameA(ZebApi api, const char* table, const char* oldName, const char* newName)
{
    return Slot_TblRenameW(api, AsZeb(FromNarrow(table)), AsZeb(FromNarrow(oldName)), AsZeb(FromNarrow(newName)));
}
int Slot_TblPurgeW(ZebApi api, const zeb_wchar* table, const zeb_wchar* name)
{
    return Guarded(api, int(ZEB_RTERROR),
                   [&](CZEBWrapper& w) { return ZebTables::TblPurgeW(w, Wide(table), Wide(name)); });
}
int Slot_TblPurgeA(ZebApi api, const char* table, const char* name)
{
    return Slot_TblPurgeW(api, AsZeb(FromNarrow(table)), AsZeb(FromNarrow(name)));
}
// A reserved operation of the family: always refused.
int Slot_TblStubW(ZebApi api, const zeb_wchar*, int)
{
    // Even a refusal resets the call state, as the working operations do.
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) {
        w.ResetCallState();
        return int(ZEB_RTERROR);
    });
}
int Slot_TblStubA(ZebApi api, const char*, int)
{
    // The wide form ignores its arguments, so nothing is converted.
    return Slot_TblStubW(api, nullptr, 0);
}
