// Checks of a drawing's structure, shared by reading (a file that lacks what
// a drawing needs), recovering and auditing.

#include "drawing/OdDbFileCheck.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// ---- audit information ----

void OdDbAuditInfo::printError(const OdString& name, const OdString& value, const OdString& validation,
                               const OdString& defaultValue)
{
    // Empty parts are left out, so a message with no value and no validation reads "what, fix"
    // without stray commas between.
    QStringList parts;
    for (const OdString& part : {name, value, validation, defaultValue})
        if (!part.isEmpty())
            parts << part.qString();
    m_messages << parts.join(QStringLiteral(", "));
}

void OdDbAuditInfo::printInfo(const OdString& info)
{
    m_messages << info.qString();
}

namespace {

// The owner handle an object's groups give (0 when none), whether or not an
// object has it.
OdUInt64 ownerHandleOf(const OdDbObject* object)
{
    const OdDxfGroupList& groups = object->groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        const OdDxfGroup& g = groups[i];
        // The owner stands before the first subclass marker. A 330 after that, or in the extended
        // data, refers to something else, so the search ends here.
        if (g.code() == 100 || g.code() == 1001)
            break;
        // Braced application groups, such as the reactors, hold 330 handles of their own, which
        // must not pass for the owner. The inner loop stops on the closing "}" and the outer ++i
        // steps over it; a group left unclosed runs to the end of the list, and the result is 0.
        if (g.code() == 102 && g.toString().startsWith(QLatin1Char('{'))) {
            while (i < groups.size() && !(groups[i].code() == 102 && groups[i].toString() == QLatin1String("}")))
                ++i;
            continue;
        }
        if (g.code() == 330)
            return g.toHandle();
    }
    return 0;
}

OdDbSymbolTable* tableAt(OdDbDatabaseImpl* impl, OdDbDatabaseImpl::Table slot)
{
    // Gives null for an empty slot as well as for a stub without an object. The cast isn't
    // checked: it relies on each slot holding a symbol table.
    OdDbStub* stub = impl->m_tables[slot];
    return stub && stub->object() ? static_cast<OdDbSymbolTable*>(stub->object()) : nullptr;
}

// Ties a table slot to the name used in messages and to the class that makes an empty table for
// it.
struct TableKind
{
    OdDbDatabaseImpl::Table slot;
    const char* name;
    // A function rather than the class itself, so that desc() runs when a table is needed and not
    // while the static array is initialized.
    OdRxClass* (*tableClass)();
};

const TableKind kTables[] = {
    {OdDbDatabaseImpl::kViewportTable, "VPORT", &OdDbViewportTable::desc},
    {OdDbDatabaseImpl::kLinetypeTable, "LTYPE", &OdDbLinetypeTable::desc},
    {OdDbDatabaseImpl::kLayerTable, "LAYER", &OdDbLayerTable::desc},
    {OdDbDatabaseImpl::kTextStyleTable, "STYLE", &OdDbTextStyleTable::desc},
    {OdDbDatabaseImpl::kViewTable, "VIEW", &OdDbViewTable::desc},
    {OdDbDatabaseImpl::kUCSTable, "UCS", &OdDbUCSTable::desc},
    {OdDbDatabaseImpl::kRegAppTable, "APPID", &OdDbRegAppTable::desc},
    {OdDbDatabaseImpl::kDimStyleTable, "DIMSTYLE", &OdDbDimStyleTable::desc},
    {OdDbDatabaseImpl::kBlockTable, "BLOCK_RECORD", &OdDbBlockTable::desc},
};

// Adds a record when the table lacks it.
template <class Record>
void ensureRecord(OdDbDatabaseImpl* impl, OdDbDatabaseImpl::Table slot, const char* tableName, const char* name,
                  const OdDbFileCheck::Problem& problem, bool implied)
{
    // A table that is absent, say because the caller declined to have it made, means no record and
    // no further message.
    OdDbSymbolTable* table = tableAt(impl, slot);
    if (!table || table->has(OdString(name)))
        return;
    // The callback both reports and decides: when it returns false the table stays as it is.
    if (!problem(QStringLiteral("the %1 table has no record \"%2\"").arg(QLatin1String(tableName), QLatin1String(name)),
                 QStringLiteral("the record is made")))
        return;
    OdSmartPtr<Record> record = Record::createObject();
    record->setName(OdString(name));
    // Not used by name again: holding the pointer keeps the table open for writing while add runs.
    OdDbObjectPtr open = table->objectId().openObject(OdDb::kForWrite);
    // Copied before add changes the table's groups, so that an implied record can be taken out of
    // the count again.
    const OdDxfGroupList before = table->groups();
    table->add(record);
    if (implied) {
        record->stub()->m_flags |= OdDbStub::kImplied;
        // Of the record kinds this template serves, block records bring a begin and an end object
        // with them, and these need the same mark. For the other kinds the cast gives null.
        if (OdDbBlockTableRecord* block = dynamic_cast<OdDbBlockTableRecord*>(record.get())) {
            block->blockBeginId().stub()->m_flags |= OdDbStub::kImplied;
            block->blockEndId().stub()->m_flags |= OdDbStub::kImplied;
        }
        // The count the file gave stays.
        table->setGroups(before);
    }
}

// The layout of a layout block, made when it lacks one.
void ensureLayout(OdDbDatabase* db, const OdDbObjectId& blockId, const char* preferredName, bool model,
                  const OdDbFileCheck::Problem& problem)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject(OdDb::kForWrite));
    if (block.isNull())
        return;
    OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObject());
    // The link is whole when the block names the layout and the layout names the block; one
    // direction alone isn't enough.
    if (layout.get() && layout->getBlockTableRecordId() == blockId)
        return;
    if (layout.get()) {
        // The block's layout points at a block that is not there: it is
        // this block's again, rather than a second layout made beside it.
        const OdDbObjectId named = layout->getBlockTableRecordId();
        // If the block the layout names does exist, the layout belongs to that one. It is then
        // left alone, and this block gets another below.
        if (named.isNull() || named.openObject().isNull()) {
            if (!problem(QStringLiteral("layout %1 points at no block").arg(layout->getLayoutName().qString()),
                         QStringLiteral("it is the layout of block %1 again").arg(block->getName().qString())))
                return;
            OdDbLayoutPtr open = OdDbLayout::cast(layout->objectId().openObject(OdDb::kForWrite));
            // One side is enough here, because the block already names this layout.
            open->setBlockTableRecordId(blockId);
            return;
        }
    }
    if (!problem(QStringLiteral("block %1 has no layout").arg(block->getName().qString()),
                 QStringLiteral("a layout is made")))
        return;
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(db->getLayoutDictionaryId(true).openObject(OdDb::kForWrite));
    // A layout that names the block but is not named by it.
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        OdDbLayoutPtr candidate = OdDbLayout::cast(it->getObject(OdDb::kForWrite));
        if (candidate.get() && candidate->getBlockTableRecordId() == blockId) {
            // The layout already names the block, so the block's side is the one to complete.
            block->setLayoutId(candidate->objectId());
            return;
        }
    }
    // The number is appended to the whole preferred name: with "Layout1" taken, the next tries are
    // "Layout11" and "Layout12".
    OdString name(preferredName);
    for (int n = 1; layouts->has(name); ++n)
        name = OdString(QStringLiteral("%1%2").arg(QLatin1String(preferredName)).arg(n));
    OdDbLayoutPtr made = OdDbLayout::createObject();
    made->setLayoutName(name);
    // Counted before the new layout is entered: with the model layout and two others present there
    // are three entries, and the new tab gets 3.
    made->setTabOrder(model ? 0 : int(layouts->numEntries()));
    if (model) {
        made->setModelType(true);
        made->setPlotType(OdDbPlotSettings::kExtents);
    }
    // The layout has to enter the dictionary first, since the id stored in the block comes from
    // setAt. After that both directions of the link are set.
    const OdDbObjectId madeId = layouts->setAt(name, made);
    made->setBlockTableRecordId(blockId);
    block->setLayoutId(madeId);
}

// The layouts of the dictionary that name no block that is there.
std::vector<OdDbLayoutPtr> layoutsWithoutBlock(const OdDbDictionary* layouts)
{
    std::vector<OdDbLayoutPtr> found;
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject());
        if (layout.isNull())
            continue;
        const OdDbObjectId block = layout->getBlockTableRecordId();
        // Covers a layout with no block id and one whose id no longer opens an object.
        if (block.isNull() || block.openObject().isNull())
            found.push_back(layout);
    }
    return found;
}

// Layouts and layout blocks that lost the links between them (a layout that
// names no block, a block that names no layout) are paired again before
// anything is made or dropped: the model layout with model space, the others
// in tab order with the paper-space blocks in the order of their names.
void relinkLayouts(OdDbDatabase* db, const OdDbFileCheck::Problem& problem)
{
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(db->getLayoutDictionaryId(false).openObject());
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
    if (layouts.isNull() || blocks.isNull())
        return;
    // A block whose layout names another block, or none, counts as unlinked and may be paired
    // again below.
    const auto linkedBack = [](const OdDbBlockTableRecord* block) {
        OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObject());
        return layout.get() && layout->getBlockTableRecordId() == block->objectId();
    };
    // Ids are kept instead of pointers, so the layouts opened for reading are released before pair
    // opens them for writing.
    std::vector<OdDbObjectId> modelLayouts, paperLayouts;
    std::vector<std::pair<int, OdDbObjectId>> ordered;
    for (const OdDbLayoutPtr& layout : layoutsWithoutBlock(layouts.get())) {
        if (layout->modelType())
            modelLayouts.push_back(layout->objectId());
        else
            ordered.emplace_back(layout->getTabOrder(), layout->objectId());
    }
    // The stable sort leaves layouts with equal tab order in the order of the dictionary.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered)
        paperLayouts.push_back(entry.second);
    // With no stray layout there is nothing to pair. Model space or paper space without a layout
    // is left to ensureLayout.
    if (modelLayouts.empty() && paperLayouts.empty())
        return;

    std::vector<OdDbObjectId> modelBlocks, paperBlocks;
    std::vector<std::pair<QString, OdDbObjectId>> paperNamed;
    for (const OdDbStub* stub : blocks->recordStubs()) {
        if (!stub->hasObject() || stub->isErased())
            continue;
        const auto* block = static_cast<const OdDbBlockTableRecord*>(stub->object());
        if (!block->isLayout() || linkedBack(block))
            continue;
        // Model space is told by its id, not by its name.
        if (block->objectId() == db->getModelSpaceId())
            modelBlocks.push_back(block->objectId());
        else
            paperNamed.emplace_back(block->getName().qString(), block->objectId());
    }
    // "*Paper_Space", then "*Paper_Space0", "*Paper_Space1", ...
    std::stable_sort(paperNamed.begin(), paperNamed.end(), [](const auto& a, const auto& b) {
        // Shorter names go first, then equal lengths by text. This puts "*Paper_Space2" before
        // "*Paper_Space10", which a plain text comparison would turn round.
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    for (const auto& entry : paperNamed)
        paperBlocks.push_back(entry.second);

    const auto pair = [&](const std::vector<OdDbObjectId>& layoutIds, const std::vector<OdDbObjectId>& blockIds) {
        // Pairs by position up to the end of the shorter list: of three layouts and two blocks,
        // the third layout stays unlinked and falls to dropLayoutsWithoutBlock. A pair the
        // callback declines is passed over, and its partners aren't offered to the next.
        for (size_t i = 0; i < layoutIds.size() && i < blockIds.size(); ++i) {
            OdDbLayoutPtr layout = OdDbLayout::cast(layoutIds[i].openObject(OdDb::kForWrite));
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockIds[i].openObject(OdDb::kForWrite));
            if (layout.isNull() || block.isNull())
                continue;
            if (!problem(QStringLiteral("layout %1 and block %2 are not linked")
                             .arg(layout->getLayoutName().qString(), block->getName().qString()),
                         QStringLiteral("they are linked again")))
                continue;
            layout->setBlockTableRecordId(blockIds[i]);
            block->setLayoutId(layoutIds[i]);
        }
    };
    // Separate lists keep a model layout from being given a paper-space block, and the other way
    // round.
    pair(modelLayouts, modelBlocks);
    pair(paperLayouts, paperBlocks);
}

// A layout whose block is not there shows nothing and cannot be written
// with a reference to it: it goes.
void dropLayoutsWithoutBlock(OdDbDatabase* db, const OdDbFileCheck::Problem& problem)
{
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(db->getLayoutDictionaryId(false).openObject());
    if (layouts.isNull())
        return;
    // Layouts whose removal the callback declines don't enter the list and stay in the dictionary.
    std::vector<OdDbObjectId> orphans;
    for (const OdDbLayoutPtr& layout : layoutsWithoutBlock(layouts.get()))
        if (problem(QStringLiteral("layout %1 points at no block").arg(layout->getLayoutName().qString()),
                    QStringLiteral("it is dropped")))
            orphans.push_back(layout->objectId());
    if (orphans.empty())
        return;
    // Opened for writing only now, when it is certain that something goes.
    OdDbDictionaryPtr open = OdDbDictionary::cast(layouts->objectId().openObject(OdDb::kForWrite));
    for (const OdDbObjectId& id : orphans) {
        // The entry goes before the object is erased, so the dictionary doesn't keep a name for an
        // erased layout.
        open->remove(id);
        if (OdDbObjectPtr layout = id.openObject(OdDb::kForWrite))
            layout->erase();
    }
}

} // namespace

namespace OdDbFileCheck {

// Fills in what is missing step by step, asking problem before each repair. Tables come first,
// because ensureRecord does nothing without its table; block records come before their BLOCK and
// ENDBLK are checked, and the named-objects dictionary before the layouts that depend on it.
void standardContent(OdDbDatabase* db, bool withLayouts, const Problem& problem, bool implied)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    // The repairs go unrecorded for undo. The former setting is put back at the end, so a caller
    // that had recording switched off still finds it off.
    const bool undoWasDisabled = db->isUndoRecordingDisabled();
    db->disableUndoRecording(true);

    for (const TableKind& kind : kTables) {
        if (impl->m_tables[kind.slot])
            continue;
        if (!problem(QStringLiteral("the %1 table is missing").arg(QLatin1String(kind.name)),
                     QStringLiteral("an empty table is made")))
            continue;
        OdDbObjectPtr table = OdDbObject::cast(kind.tableClass()->create());
        impl->m_tables[kind.slot] = db->addOdDbObject(table).stub();
        // The new table goes behind the tables already in the order, which keep their places.
        impl->m_tableOrder.push_back(impl->m_tables[kind.slot]);
        if (implied)
            impl->m_tables[kind.slot]->m_flags |= OdDbStub::kImplied;
    }
    // The callback comes second in the condition, so it is asked just when the dictionary is
    // missing.
    if (!impl->m_namedObjects
        && problem(QStringLiteral("the named-objects dictionary is missing"), QStringLiteral("one is made"))) {
        OdDbDictionaryPtr nod = OdDbDictionary::createObject();
        impl->m_namedObjects = db->addOdDbObject(nod).stub();
    }

    // headerReferences falls back on some of these records: layer "0", linetype ByLayer and the
    // two Standard styles.
    ensureRecord<OdDbLayerTableRecord>(impl, OdDbDatabaseImpl::kLayerTable, "LAYER", "0", problem, implied);
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"})
        ensureRecord<OdDbLinetypeTableRecord>(impl, OdDbDatabaseImpl::kLinetypeTable, "LTYPE", name, problem, implied);
    ensureRecord<OdDbTextStyleTableRecord>(impl, OdDbDatabaseImpl::kTextStyleTable, "STYLE", "Standard", problem, implied);
    ensureRecord<OdDbDimStyleTableRecord>(impl, OdDbDatabaseImpl::kDimStyleTable, "DIMSTYLE", "Standard", problem, implied);
    ensureRecord<OdDbRegAppTableRecord>(impl, OdDbDatabaseImpl::kRegAppTable, "APPID", "ACAD", problem, implied);
    ensureRecord<OdDbViewportTableRecord>(impl, OdDbDatabaseImpl::kViewportTable, "VPORT", "*Active", problem, implied);
    ensureRecord<OdDbBlockTableRecord>(impl, OdDbDatabaseImpl::kBlockTable, "BLOCK_RECORD", "*Model_Space", problem, implied);
    ensureRecord<OdDbBlockTableRecord>(impl, OdDbDatabaseImpl::kBlockTable, "BLOCK_RECORD", "*Paper_Space", problem, implied);

    if (OdDbSymbolTable* blocks = tableAt(impl, OdDbDatabaseImpl::kBlockTable)) {
        // A copy of the list, so that making BLOCK and ENDBLK objects in the loop can't disturb
        // the walk.
        const std::vector<OdDbStub*> records = blocks->recordStubs();
        for (OdDbStub* stub : records) {
            if (!stub->hasObject() || stub->isErased())
                continue;
            OdDbBlockTableRecord* record = static_cast<OdDbBlockTableRecord*>(stub->object());
            // One of the two missing is enough for a repair. Records with both are left alone.
            if (!record->blockBeginId().isNull() && !record->blockEndId().isNull())
                continue;
            if (!problem(QStringLiteral("block %1 lacks its BLOCK or ENDBLK").arg(record->getName().qString()),
                         QStringLiteral("they are made")))
                continue;
            OdDbObjectPtr open = record->objectId().openObject(OdDb::kForWrite);
            record->ensureBlockBeginEnd();
            if (implied) {
                record->blockBeginId().stub()->m_flags |= OdDbStub::kImplied;
                record->blockEndId().stub()->m_flags |= OdDbStub::kImplied;
            }
        }
    }

    // Layouts: an error only in drawings of versions that have them.
    const Problem layoutProblem = [&](const QString& what, const QString& fix) {
        // Without withLayouts the repair goes ahead unreported, and the caller's callback isn't
        // asked.
        return withLayouts ? problem(what, fix) : true;
    };
    if (impl->m_namedObjects) {
        // The order saves layouts: stray ones are first paired with free blocks, then model space
        // and paper space get one if they still lack it, and what remains without a block is
        // dropped last. Dropping earlier would lose layouts that could still be linked.
        relinkLayouts(db, layoutProblem);
        ensureLayout(db, db->getModelSpaceId(), "Model", true, layoutProblem);
        ensureLayout(db, db->getPaperSpaceId(), "Layout1", false, layoutProblem);
        dropLayoutsWithoutBlock(db, layoutProblem);
    }
    db->disableUndoRecording(undoWasDisabled);
}

void owners(OdDbDatabase* db, const Problem& problem)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    // Whether the classes met last make entities: a drawing's objects are of
    // a few classes, each told once instead of by a walk up the class tree
    // for every object.
    struct Verdict
    {
        const OdRxClass* type = nullptr;
        bool entity = false;
    };
    // Empty entries have a null type and can't match, since the loop below passes over stubs
    // without a class before asking.
    Verdict verdicts[8];
    std::size_t nextVerdict = 0;
    const auto makesEntities = [&](const OdRxClass* type) {
        for (const Verdict& v : verdicts)
            if (v.type == type)
                return v.entity;
        // The slots are refilled in turn: the ninth class takes 8 % 8 = 0 and replaces the oldest
        // verdict. A class pushed out is simply looked up again when it next turns up.
        Verdict& v = verdicts[nextVerdict++ % std::size(verdicts)];
        v = Verdict{type, type->isDerivedFrom(OdDbEntity::desc())};
        return v.entity;
    };
    for (OdDbStub& stub : impl->m_stubs) {
        // Entities find their block by their place in the file.
        const OdRxClass* type = stub.objectClass();
        if (!type || stub.isErased() || makesEntities(type))
            continue;
        OdDbObject* object = stub.object();
        const OdUInt64 ownerHandle = ownerHandleOf(object);
        // An object that gives no owner isn't an error here; the check is for handles that lead
        // nowhere.
        if (ownerHandle == 0)
            continue;
        const OdDbStub* owner = impl->findStub(ownerHandle);
        // A stub alone isn't enough: the owner must have an object and must not be erased.
        if (owner && owner->hasObject() && !owner->isErased())
            continue;
        if (!problem(QStringLiteral("the owner %1 of %2 %3 is missing")
                         .arg(OdDbHandle(ownerHandle).ascii().qString(), object->dxfName().qString(),
                              OdDbHandle(stub.m_handle).ascii().qString()),
                     QStringLiteral("it goes to the named-objects dictionary")))
            continue;
        OdDbObjectPtr open = object->objectId().openObject(OdDb::kForWrite, true);
        object->setOwnerId(db->getNamedObjectsDictionaryId());
    }
}

void headerReferences(OdDbDatabase* db, const Problem& problem)
{
    // One row per header variable: how to read it, which record to fall back on and how to set it.
    // The member pointers let a single loop serve them all; CLAYER, for instance, falls back on
    // layer "0".
    struct Reference
    {
        const char* name;
        OdDbObjectId (OdDbDatabase::*current)() const;
        OdDbObjectId (OdDbDatabase::*standard)() const;
        void (OdDbDatabase::*set)(const OdDbObjectId&);
    };
    const Reference references[] = {
        {"CLAYER", &OdDbDatabase::getCLAYER, &OdDbDatabase::getLayerZeroId, &OdDbDatabase::setCLAYER},
        {"TEXTSTYLE", &OdDbDatabase::getTEXTSTYLE, &OdDbDatabase::getTextStyleStandardId, &OdDbDatabase::setTEXTSTYLE},
        {"CELTYPE", &OdDbDatabase::getCELTYPE, &OdDbDatabase::getLinetypeByLayerId, &OdDbDatabase::setCELTYPE},
        {"DIMSTYLE", &OdDbDatabase::getDIMSTYLE, &OdDbDatabase::getDimStyleStandardId, &OdDbDatabase::setDIMSTYLE},
    };
    for (const Reference& r : references) {
        if (!(db->*r.current)().isNull())
            continue;
        const OdDbObjectId standard = (db->*r.standard)();
        // Without the standard record there is nothing to set, so the empty variable isn't
        // reported either. That can happen when an audit reports without fixing and the record
        // wasn't made.
        if (standard.isNull())
            continue;
        if (problem(QStringLiteral("%1 names no record").arg(QLatin1String(r.name)),
                    QStringLiteral("it is set to the standard one")))
            (db->*r.set)(standard);
    }
}

} // namespace OdDbFileCheck

void OdDbDatabase::auditDatabase(OdDbAuditInfo* auditInfo)
{
    // Stands in when the caller passes null, so the checks below needn't test for it; its messages
    // are lost with it on return.
    OdDbAuditInfo silent;
    OdDbAuditInfo* info = auditInfo ? auditInfo : &silent;
    // Counts each problem once and answers whether to repair it. Without fixing, the message
    // carries the problem alone; with fixing, the repair is added and counted, and true tells the
    // check to go ahead.
    const OdDbFileCheck::Problem problem = [info](const QString& what, const QString& fix) {
        info->errorsFound(1);
        if (!info->fixErrors()) {
            info->printError(OdString(what), OdString(), OdString(), OdString());
            return false;
        }
        info->errorsFixed(1);
        info->printError(OdString(what), OdString(), OdString(), OdString(fix));
        return true;
    };
    const bool layouts = originalFileVersion() >= OdDb::vAC1015;
    // The structure comes first: owners hands stray objects to the named-objects dictionary, and
    // headerReferences needs the standard records, both of which this call supplies.
    OdDbFileCheck::standardContent(this, layouts, problem);
    OdDbFileCheck::owners(this, problem);
    OdDbFileCheck::headerReferences(this, problem);
    // Each object's own audit runs last, on the repaired structure, and reaches the objects made
    // above as well. Stubs without an object and erased ones are passed over.
    for (OdDbStub& stub : m_pImpl->m_stubs)
        if (stub.hasObject() && !stub.isErased())
            stub.object()->audit(info);
}
