/*
 * Reads the drawing's symbol tables and a few dictionaries for add-on modules: stepping through
 * records, finding one by name, and telling whether one is still in use. A table name is first
 * resolved by Find, the record is then located, and Walk turns it into a new result-buffer list in
 * the order of codes its table calls for. Stepping and searching share one cursor kept in the
 * wrapper, so a search can set where the next step goes on. The in-use test instead goes through
 * the drawing's objects handle by handle, looking for the record's id or name.
 */
#include "api/ZebTables.h"

#include "api/CZEBWrapper.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDatabase.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace ZebTables {

namespace {

// A resolved table. Later code chooses its branch by comparing the name exactly with capital
// literals, so the name must stay in upper case.
struct Table
{
    QString name; // in capitals
    // Null when the name is unknown or the drawing lacks the dictionary; lookups through it then
    // find nothing.
    OdDbObjectId id;
};

// The table or dictionary a name stands for; a null id when there is none.
// Dictionaries the drawing lacks are not made here.
Table Find(CHmDatabase* db, const char16_t* given)
{
    // A null name becomes an empty one, which matches no entry and leaves the id null.
    Table table{given ? QString::fromUtf16(given).toUpper() : QString(), OdDbObjectId()};
    if (!db)
        return table;
    using Getter = OdDbObjectId (OdDbDatabase::*)() const;
    // UCS and CCS lead to the same table, but the name keeps the caller's word, so code that
    // branches on it has to test for both.
    static const std::pair<const char*, Getter> symbolTables[] = {
        {"BLOCK", &OdDbDatabase::getBlockTableId},      {"LAYER", &OdDbDatabase::getLayerTableId},
        {"LTYPE", &OdDbDatabase::getLinetypeTableId},   {"STYLE", &OdDbDatabase::getTextStyleTableId},
        {"UCS", &OdDbDatabase::getUCSTableId},          {"CCS", &OdDbDatabase::getUCSTableId},
        {"VIEW", &OdDbDatabase::getViewTableId},        {"VPORT", &OdDbDatabase::getViewportTableId},
        {"APPID", &OdDbDatabase::getRegAppTableId},     {"DIMSTYLE", &OdDbDatabase::getDimStyleTableId},
    };
    const QString& n = table.name;
    for (const auto& entry : symbolTables)
        if (n == QLatin1String(entry.first)) {
            table.id = (db->*entry.second)();
            return table;
        }
    if (n == QLatin1String("GROUP"))
        table.id = db->getGroupDictionaryId(false);
    else if (n == QLatin1String("LAYOUT"))
        table.id = db->getLayoutDictionaryId(false);
    else if (n == QLatin1String("APPDATA")) {
        OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject().get());
        const OdDbObjectId entry = named.isNull() ? OdDbObjectId() : named->getAt(OdString("APPDATA"));
        // APPDATA counts only if the entry is itself a dictionary; an object of another kind under
        // that key leaves the id null.
        if (!OdDbDictionary::cast(entry.openObject().get()).isNull())
            table.id = entry;
    }
    return table;
}

// False also for an object that is not a block or cannot be opened.
bool IsLayoutBlock(const OdDbObjectId& id)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject().get());
    return !block.isNull() && block->isLayout();
}

// The record after resume (or the first), layout blocks left out; null at the end.
OdDbObjectId NextRecord(const OdDbSymbolTable* table, const OdDbObjectId& resume, bool blocks)
{
    OdDbSymbolTableIteratorPtr it = table->newIterator(true, true);
    if (!resume.isNull()) {
        it->seek(resume);
        // If the resume record is not in the iteration, the walk ends here instead of starting
        // over.
        if (it->done())
            return OdDbObjectId();
        // The seek lands on the record handed out last, so one step is needed to avoid returning
        // it twice.
        it->step();
    }
    // Only the block table needs the layout test; for other tables the first record reached is
    // returned.
    for (; !it->done(); it->step())
        if (!blocks || !IsLayoutBlock(it->getRecordId()))
            return it->getRecordId();
    return OdDbObjectId();
}

bool Copy(zeb_resbufW*& head, const zeb_resbufW* item)
{
    // The union member to read depends on the kind of the code: strings and binary data are held
    // through pointers, and binary data needs its length as well. Other kinds are passed as the
    // address of the value.
    switch (ZebLists::GetResType(item->restype)) {
    case ZEB_RTSTR: return ZebLists::AppendW(head, item->restype, item->resval.rstring);
    case ZEB_RTBINARY:
        return ZebLists::AppendW(head, item->restype, item->resval.rbinary.buf, item->resval.rbinary.clen);
    default: return ZebLists::AppendW(head, item->restype, &item->resval);
    }
}

// (0 type), then the record's groups of the codes in this order: the first of
// each, or every one for the codes that repeat.
zeb_resbufW* Shape(const zeb_resbufW* full, const char* type, std::initializer_list<int> codes,
                   std::initializer_list<int> repeated = {})
{
    // The order of the result comes from codes, not from the record. A list of 62, 70, 2, 6 asked
    // for as 2, 70, 62, 6 gives 0, 2, 70, 62, 6. Codes the record lacks are left out without an
    // error.
    zeb_resbufW* head = nullptr;
    const std::u16string typeName = QString::fromLatin1(type).toStdU16String();
    bool ok = ZebLists::AppendW(head, 0, typeName.c_str());
    auto take = [&](int code, bool all) {
        // Testing ok here stops the work after a failed append, and later calls of take then do
        // nothing.
        for (const zeb_resbufW* item = full; item && ok; item = item->rbnext)
            if (item->restype == code) {
                ok = Copy(head, item);
                if (!all)
                    return;
            }
    };
    for (int code : codes)
        take(code, false);
    // Repeating codes come after all the single ones. For a linetype with three 49 groups, all
    // three end the list in their own order.
    for (int code : repeated)
        take(code, true);
    // A list cut short by a failed append is not handed out; the part already built is released.
    if (!ok) {
        ZebLists::RelRbW(head);
        return nullptr;
    }
    return head;
}

// Builds a block's list straight from its properties, without ListOf and Shape. Null means a
// layout block or a failed append.
zeb_resbufW* BlockList(const OdDbBlockTableRecord* block)
{
    if (block->isLayout())
        return nullptr;
    zeb_resbufW* head = nullptr;
    const std::u16string type = u"BLOCK";
    const std::u16string name = block->getName().qString().toStdU16String();
    const std::u16string comments = block->comments().qString().toStdU16String();
    const std::u16string path = block->pathName().qString().toStdU16String();
    // The bits add up: an anonymous block with attribute definitions gives 1 + 2 = 3, and an
    // external reference without either gives 4.
    const short flags = short((block->isAnonymous() ? 1 : 0) | (block->hasAttributeDefinitions() ? 2 : 0)
                              | (block->isFromExternalReference() ? 4 : 0));
    const OdGePoint3d origin = block->origin();
    const double base[3] = {origin.x, origin.y, origin.z};
    OdDbObjectIteratorPtr it = block->newIterator(true, false);
    // An empty block has no first entity, so its end object is named instead and group -2 is still
    // present.
    const ZebName first = ZebNames::ForObject(it->done() ? block->blockEndId() : it->objectId());
    bool ok = ZebLists::AppendW(head, 0, type.c_str()) && ZebLists::AppendW(head, 2, name.c_str())
              && ZebLists::AppendW(head, 70, &flags);
    // Group 4 appears only when there are comments, just as the path in group 1 appears only for
    // an external reference.
    if (ok && !comments.empty())
        ok = ZebLists::AppendW(head, 4, comments.c_str());
    ok = ok && ZebLists::AppendW(head, 10, base);
    if (ok && block->isFromExternalReference())
        ok = ZebLists::AppendW(head, 1, path.c_str());
    ok = ok && ZebLists::AppendW(head, -2, &first);
    if (!ok) {
        ZebLists::RelRbW(head);
        return nullptr;
    }
    return head;
}

// A layer that is off shows its colour negated.
void MarkOff(zeb_resbufW* list, const OdDbObject* record)
{
    // For any other record the cast gives null and the loop below does not run.
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
    for (zeb_resbufW* item = list; item && !layer.isNull(); item = item->rbnext)
        if (item->restype == 62) {
            // The sign is removed first, so that it depends on isOff alone: colour 3 shows as -3
            // when off, and a stored -3 shows as 3 when on.
            const short index = short(layer->colorIndex() < 0 ? -layer->colorIndex() : layer->colorIndex());
            item->resval.rint = layer->isOff() ? short(-index) : index;
        }
}

// The record's list in its table's shape.
zeb_resbufW* Walk(const Table& table, const OdDbObjectId& recordId, const QString& entryName)
{
    OdDbObjectPtr record = recordId.openObject();
    if (record.isNull())
        return nullptr;
    // Chosen by the object's class, before the table name is looked at. For a layout block the
    // result is null.
    if (OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(record.get()))
        return BlockList(block.get());
    // The full list is only the source for Shape; it is released at the end unless the last branch
    // hands it out.
    zeb_resbufW* full = ZebEntities::ListOf(record.get());
    if (!full)
        return nullptr;
    zeb_resbufW* list = nullptr;
    const QString& n = table.name;
    if (n == QLatin1String("LAYER")) {
        list = Shape(full, "LAYER", {2, 70, 62, 6});
        MarkOff(list, record.get());
    } else if (n == QLatin1String("LTYPE")) {
        // 49 is the one repeated code, so every dash length follows the total in 40.
        list = Shape(full, "LTYPE", {2, 70, 3, 72, 73, 40}, {49});
    } else if (n == QLatin1String("STYLE")) {
        list = Shape(full, "STYLE", {2, 70, 40, 41, 50, 71, 42, 3, 4});
    } else if (n == QLatin1String("APPID")) {
        list = Shape(full, "APPID", {2, 70});
    } else if (n == QLatin1String("UCS") || n == QLatin1String("CCS")) {
        // Both table names give a list whose type is UCS.
        list = Shape(full, "UCS", {2, 10, 11, 12, 79, 146});
    } else if (n == QLatin1String("DIMSTYLE")) {
        list = Shape(full, "DIMSTYLE",
                     {2,   70,  3,   4,   5,   6,   7,   40,  41,  42,  43,  44,  45,  46,  47,  48,  140, 141, 142,
                      143, 144, 145, 146, 147, 71,  72,  73,  74,  75,  76,  77,  78,  170, 171, 172, 173, 174, 175,
                      176, 177, 178, 270, 271, 272, 273, 274, 340, 275, 280, 281, 282, 283, 284, 285, 286, 287, 288});
    } else if (n == QLatin1String("GROUP")) {
        // A group's name is its key in the dictionary; its description is 300.
        list = Shape(full, "GROUP", {}, {});
        const std::u16string name = entryName.toStdU16String();
        const zeb_resbufW* description = ZebEntities::Find(full, 300);
        // A group without code 70 counts as 0, and one without 71 as 1, so both flags are present
        // in the result.
        const short unnamed = ZebEntities::Find(full, 70) ? ZebEntities::Find(full, 70)->resval.rint : 0;
        const short selectable = ZebEntities::Find(full, 71) ? ZebEntities::Find(full, 71)->resval.rint : 1;
        static const zeb_wchar empty[1] = {0};
        const zeb_wchar* text = description ? description->resval.rstring : empty;
        // The description goes out twice, as 3 and as 300. A failed Shape makes ok false at once,
        // and nothing is appended to a null list.
        bool ok = list && ZebLists::AppendW(list, 2, name.c_str()) && ZebLists::AppendW(list, 70, &unnamed)
                  && ZebLists::AppendW(list, 3, text) && ZebLists::AppendW(list, 71, &selectable)
                  && ZebLists::AppendW(list, 300, text);
        // The 340 groups come last, each one, in the record's own order.
        for (const zeb_resbufW* item = full; item && ok; item = item->rbnext)
            if (item->restype == 340)
                ok = Copy(list, item);
        if (!ok) {
            ZebLists::RelRbW(list);
            list = nullptr;
        }
    } else if (n == QLatin1String("VIEW") || n == QLatin1String("VPORT")) {
        // Each code is taken once, so where the record repeats one, only its first value is shown.
        list = Shape(full, n == QLatin1String("VIEW") ? "VIEW" : "VPORT",
                     {2,  70, 40, 10, 41, 11, 12, 13, 14, 15, 16, 17, 42, 43, 44, 50, 51,
                      71, 72, 73, 74, 75, 76, 77, 78, 65, 110, 111, 112, 340, 79, 146});
    } else {
        // Layouts and APPDATA entries: the record's whole list.
        list = full;
        // Ownership moves to list; clearing full keeps the release below from freeing what is
        // returned.
        full = nullptr;
    }
    ZebLists::RelRbW(full);
    return list;
}

// The entry name of a dictionary's object (the key it is filed under).
QString EntryName(const OdDbObjectId& dictionaryId, const OdDbObjectId& id)
{
    // For a symbol table the cast fails and the name is empty. That does no harm, since Walk uses
    // the entry name only for groups.
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    if (dictionary.isNull())
        return QString();
    // The dictionary is searched from the start by object id, so the cost grows with its size.
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        if (it->objectId() == id)
            return it->name().qString();
    return QString();
}

// The record of that name in the table or dictionary; null when none.
OdDbObjectId RecordOf(const Table& table, const char16_t* name)
{
    if (!name)
        return OdDbObjectId();
    const OdString key(QString::fromUtf16(name));
    // With a null table id there is no object, both casts fail, and the result is the null id at
    // the end.
    OdDbObjectPtr object = table.id.openObject();
    if (OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast(object.get()))
        return symbols->getAt(key);
    if (OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get()))
        return dictionary->getAt(key);
    return OdDbObjectId();
}

// The variable naming the table's current record, if it has one.
const char* CurrentVariable(const QString& table)
{
    // The names returned here match the variables TblSetCurrentW writes for the same four tables.
    if (table == QLatin1String("LAYER"))
        return "CLAYER";
    if (table == QLatin1String("LTYPE"))
        return "CELTYPE";
    if (table == QLatin1String("STYLE"))
        return "TEXTSTYLE";
    if (table == QLatin1String("DIMSTYLE"))
        return "DIMSTYLE";
    return nullptr;
}

// The group that names a record of the table in the objects that use it,
// and the object type that does (empty: any).
std::pair<int, QString> NamingGroup(const QString& table)
{
    if (table == QLatin1String("LAYER"))
        return {8, QString()};
    if (table == QLatin1String("LTYPE"))
        return {6, QString()};
    if (table == QLatin1String("STYLE"))
        return {7, QString()};
    // The type matters for blocks and dimension styles, because other kinds of object use 2 and 3
    // for something else.
    if (table == QLatin1String("BLOCK"))
        return {2, QStringLiteral("INSERT")};
    if (table == QLatin1String("DIMSTYLE"))
        return {3, QStringLiteral("DIMENSION")};
    // Code 0 tells Referenced to look for ids only, as for views or coordinate systems.
    return {0, QString()};
}

// Whether the drawing needs the record: one the drawing always keeps, the
// current one, or one an object names by id or by name.
bool Referenced(CHmDatabase& db, const Table& table, const OdDbSymbolTableRecord& record)
{
    // Cheap tests come first: the fixed records, then the current one. The search through all
    // objects starts only when both have failed to settle it.
    const OdDbObjectId id = record.objectId();
    for (const OdDbObjectId& kept :
         {db.getLayerZeroId(), db.getLinetypeByBlockId(), db.getLinetypeByLayerId(), db.getLinetypeContinuousId(),
          db.getTextStyleStandardId(), db.getDimStyleStandardId(), db.getModelSpaceId(), db.getPaperSpaceId()})
        if (id == kept)
            return true;
    const QString name = record.getName().qString();
    // A table without a current record gives null here and skips this test.
    if (const char* variable = CurrentVariable(table.name)) {
        OdResBufPtr current = db.getSysVar(OdString(variable));
        if (!current.isNull() && current->valueKind() == OdResBuf::kString
            && current->getString().qString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    const std::pair<int, QString> naming = NamingGroup(table.name);
    // The seed is the next handle to be given out, so it is not itself tested: a seed of 500 means
    // handles 1 to 499 are tried.
    const OdUInt64 last = db.handseed().value();
    for (OdUInt64 handle = 1; handle < last; ++handle) {
        const OdDbObjectId other = db.getOdDbObjectId(OdDbHandle(handle));
        // Gaps in the handles and erased objects are passed over. The record itself is skipped
        // too, or its own data would count as a use.
        if (other.isNull() || other.isErased() || other == id)
            continue;
        OdDbObjectPtr object = other.openObject();
        if (object.isNull())
            continue;
        // Symbol table records are left out of the test by name, since the same codes hold other
        // text in them. They can still count as users through an id.
        const bool namesByText = naming.first != 0 && !object->isKindOf(OdDbSymbolTableRecord::desc())
                                 && (naming.second.isEmpty() || object->dxfName().qString() == naming.second);
        // An INSERT whose group 2 is "door" keeps the block DOOR, and an object with "WALLS" in
        // group 8 keeps the layer walls, because names are compared without case.
        for (OdResBufPtr item = object->dxfOutToResBuf(true); !item.isNull(); item = item->next()) {
            // An object's owner is no use of it: entities of a block are its own.
            if (item->valueKind() == OdResBuf::kObjectId && item->restype() != -1
                && item->getObjectId() == id && id != object->ownerId())
                return true;
            if (namesByText && item->restype() == naming.first && item->valueKind() == OdResBuf::kString
                && item->getString().qString().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Hands out the next record of a table, or the first after a rewind. Null means the end, an
// unknown table, or a record whose list could not be built.
zeb_resbufW* TblNextW(CZEBWrapper& wrapper, const char16_t* tableName, int rewind)
{
    wrapper.ResetCallState();
    const Table table = Find(wrapper.GetDatabase(), tableName);
    OdDbObjectPtr object = table.id.openObject();
    if (object.isNull())
        return nullptr;
    // A reference, so the assignment further down moves the wrapper's cursor itself.
    OdDbObjectId& cursor = wrapper.TableCursor();
    OdDbObjectPtr current = rewind ? OdDbObjectPtr() : cursor.openObject();
    // One cursor serves all tables. If it stands in another table, this walk begins at the first
    // record, so a step in LTYPE between two steps in LAYER makes the second LAYER step start
    // over.
    const OdDbObjectId resume = !current.isNull() && current->ownerId() == table.id ? cursor : OdDbObjectId();
    OdDbObjectId next;
    if (OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast(object.get()))
        next = NextRecord(symbols.get(), resume, table.name == QLatin1String("BLOCK"));
    else if (OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get()))
        next = NextEntry(dictionary.get(), resume);
    // The cursor stays on the last record at the end, so calling again without rewind gives null
    // once more, unless records have been added after it.
    if (next.isNull())
        return nullptr;
    // Moved before the list is built, so a record that yields no list is not tried again by the
    // next step.
    cursor = next;
    return Walk(table, next, EntryName(table.id, next));
}

// Finds one record by name and returns its list in the same shape TblNextW gives.
zeb_resbufW* TblSearchW(CZEBWrapper& wrapper, const char16_t* tableName, const char16_t* name, int next)
{
    wrapper.ResetCallState();
    const Table table = Find(wrapper.GetDatabase(), tableName);
    const OdDbObjectId record = RecordOf(table, name);
    if (record.isNull() || (table.name == QLatin1String("BLOCK") && IsLayoutBlock(record)))
        return nullptr;
    // Puts the cursor on the found record, so the following TblNextW returns the one after it.
    // Without next, a walk in progress is not disturbed.
    if (next)
        wrapper.TableCursor() = record;
    // The name is not null here, as RecordOf would have found nothing. A group is listed under the
    // caller's spelling, not the dictionary's key.
    return Walk(table, record, QString::fromUtf16(name));
}

// Gives the name pair of a record without building its list. Layout blocks are found here, unlike
// in TblSearchW.
int TblObjNameW(CZEBWrapper& wrapper, const char16_t* tableName, const char16_t* name, ZebName* out)
{
    wrapper.ResetCallState();
    // Cleared before the lookup, so a failed call leaves 0, 0 and not an older name.
    if (out)
        *out = ZebName{{0, 0}};
    const Table table = Find(wrapper.GetDatabase(), tableName);
    const OdDbObjectId record = RecordOf(table, name);
    if (record.isNull() || !out)
        return ZEB_RTERROR;
    *out = ZebNames::ForObject(record);
    return ZEB_RTNORM;
}

// The dictionary's counterpart of NextRecord: it looks for the resume entry from the start and
// returns the one after it. If that entry is no longer there, the result is null, as at the end.
OdDbObjectId NextEntry(const OdDbDictionary* dictionary, const OdDbObjectId& resume)
{
    OdDbDictionaryIteratorPtr it = dictionary->newIterator();
    if (!resume.isNull()) {
        while (!it->done() && it->objectId() != resume)
            it->next();
        if (it->done())
            return OdDbObjectId();
        it->next();
    }
    return it->done() ? OdDbObjectId() : it->objectId();
}

} // namespace ZebTables

namespace ZebTables {

// Note the sense of the results: ZEB_RTNOTHING means nothing uses the record, ZEB_RTNORM means it
// is needed, and ZEB_RTERROR means there is no answer. TblPurgeW goes on only with the first.
int TblCanPurgeW(CZEBWrapper& wrapper, const char16_t* tableName, const char16_t* name)
{
    wrapper.ResetCallState();
    CHmDatabase* db = wrapper.GetDatabase();
    const Table table = Find(db, tableName);
    // Viewports and layouts are never purged.
    if (!db || table.name == QLatin1String("VPORT") || table.name == QLatin1String("LAYOUT"))
        return ZEB_RTERROR;
    // Entries of GROUP and APPDATA are not symbol table records, so they end in an error here.
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(RecordOf(table, name).openObject().get());
    if (record.isNull())
        return ZEB_RTERROR;
    try {
        return Referenced(*db, table, *record) ? int(ZEB_RTNORM) : int(ZEB_RTNOTHING);
    } catch (const OdError&) {
        // An object that cannot be read leaves the question open; reporting an error keeps
        // TblPurgeW from erasing the record.
        return ZEB_RTERROR;
    }
}

} // namespace ZebTables
