#include "host/CHmDrawingRepairs.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdGe.h"

#include <map>
#include <vector>

namespace {

const OdString kStandardName("Standard");

// Opens the object as T or says it is of another class.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object = id.safeOpenObject(mode);
    OdSmartPtr<T> typed = T::cast(object.get());
    if (typed.isNull())
        throw OdError_NotThatKindOfClass(object->isA(), T::desc());
    return typed;
}

// Turns undo recording off for the database while it lives and puts it back
// as it was, also when a repair throws.
class UndoRecordingOff
{
public:
    explicit UndoRecordingOff(OdDbDatabase* db) : m_db(db), m_wasDisabled(db->isUndoRecordingDisabled())
    {
        m_db->disableUndoRecording(true);
    }
    ~UndoRecordingOff() { m_db->disableUndoRecording(m_wasDisabled); }
    UndoRecordingOff(const UndoRecordingOff&) = delete;
    UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

private:
    OdDbDatabase* m_db;
    bool m_wasDisabled;
};

bool isTextKind(const OdString& dxfName)
{
    return dxfName == OdString("TEXT") || dxfName == OdString("ATTDEF") || dxfName == OdString("ATTRIB");
}

int findCode(const OdDxfGroupList& groups, size_t end, int code)
{
    for (size_t i = 0; i < end; ++i)
        if (groups[i].code() == code)
            return int(i);
    return -1;
}

// A text keeps its justification in 72 (horizontal, 0..5) and 73 (74 for
// attributes and their definitions: vertical, 0..3), and the point it is
// justified at in 11. Values out of range mean left and baseline; aligned,
// middle and fit have no vertical mode; a justified text without its point
// is justified at its position. Returns whether the text changed.
bool realignText(OdDbEntity* text)
{
    const OdDxfGroupList& groups = text->groups();
    size_t end = 0;
    while (end < groups.size() && groups[end].code() < 1000)
        ++end;
    const int verticalCode = text->dxfName() == OdString("TEXT") ? 73 : 74;
    const int hIndex = findCode(groups, end, 72);
    const int vIndex = findCode(groups, end, verticalCode);
    const int pIndex = findCode(groups, end, 10);
    const int aIndex = findCode(groups, end, 11);
    const int64_t h = hIndex >= 0 ? groups[size_t(hIndex)].toInt() : 0;
    const int64_t v = vIndex >= 0 ? groups[size_t(vIndex)].toInt() : 0;

    const int64_t newH = h >= 0 && h <= 5 ? h : 0;
    int64_t newV = v >= 0 && v <= 3 ? v : 0;
    if (newH >= 3)
        newV = 0;
    const bool justified = newH != 0 || newV != 0;
    const bool addPoint = justified && aIndex < 0 && pIndex >= 0;
    if (newH == h && newV == v && !addPoint)
        return false;

    if (!text->isWriteEnabled())
        text->upgradeOpen();
    text->assertWriteEnabled();
    OdDxfGroupList& list = text->groupsForWrite();
    if (hIndex >= 0 && newH != h)
        list[size_t(hIndex)] = OdDxfGroup::fromInt16(72, OdInt16(newH));
    if (vIndex >= 0 && newV != v)
        list[size_t(vIndex)] = OdDxfGroup::fromInt16(verticalCode, OdInt16(newV));
    if (addPoint) {
        const OdDxfGroup& at = list[size_t(pIndex)];
        const OdDxfGroup point = OdDxfGroup::fromPoint(11, at.x(), at.y(), at.z());
        const size_t after = size_t(hIndex >= 0 ? hIndex : pIndex) + 1;
        list.insert(list.begin() + long(after), point);
    }
    return true;
}

// Whether the entity may be a text or carry attributes, told by its class
// alone: the others (most of a drawing) are not opened at all.
bool mayHoldText(const OdDbObjectId& id)
{
    const OdDbStub* stub = id.stub();
    const OdDbObject* object = stub ? stub->m_pObject : nullptr;
    if (!object)
        return true;
    return object->isKindOf(OdDbText::desc()) || object->isKindOf(OdDbBlockReference::desc())
        || object->isKindOf(OdDbProxyEntity::desc());
}

// Realigns a text, or the attributes of a reference; the number changed.
int realignEntity(OdDbEntity* entity)
{
    const OdString name = entity->dxfName();
    if (isTextKind(name))
        return realignText(entity) ? 1 : 0;
    if (name != OdString("INSERT"))
        return 0;
    const OdDbObject::Extra* extra = OdDbObjectAccess::extra(entity, false);
    if (!extra)
        return 0;
    int changed = 0;
    for (OdDbStub* stub : extra->sequence) {
        const OdDbObjectId attributeId(stub);
        if (attributeId.isErased())
            continue;
        OdDbEntityPtr attribute = openAs<OdDbEntity>(attributeId, OdDb::kForRead);
        changed += realignText(attribute.get()) ? 1 : 0;
    }
    return changed;
}

int realignBlock(const OdDbBlockTableRecord* block)
{
    int changed = 0;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        if (!mayHoldText(it->objectId()))
            continue;
        OdDbEntityPtr entity = it->entity(OdDb::kForRead);
        if (!entity.isNull())
            changed += realignEntity(entity.get());
    }
    return changed;
}

// The same over the texts and references the read listed, in blocks that
// are not anonymous.
int realignListed(const std::vector<OdDbObjectId>& ids)
{
    std::map<OdDbStub*, bool> anonymous;
    int changed = 0;
    for (const OdDbObjectId& id : ids) {
        if (id.isNull() || id.isErased())
            continue;
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
        if (entity.isNull())
            continue;
        const OdDbObjectId owner = entity->ownerId();
        auto known = anonymous.find(owner.stub());
        if (known == anonymous.end()) {
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(owner.openObject(OdDb::kForRead).get());
            known = anonymous.emplace(owner.stub(), block.isNull() || block->isAnonymous()).first;
        }
        if (!known->second)
            changed += realignEntity(entity.get());
    }
    return changed;
}

} // namespace

int CHmDrawingRepairs::RecomputeTextAlignment(const OdDbDatabasePtr& db)
{
    // After a read, only what the read listed.
    std::vector<OdDbObjectId> listed;
    if (oddbTakeTextsRead(db.get(), listed))
        return realignListed(listed);
    OdSmartPtr<OdDbSymbolTable> blocks = openAs<OdDbSymbolTable>(db->getBlockTableId(), OdDb::kForRead);
    int changed = 0;
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(it->getRecordId(), OdDb::kForRead);
        if (!block->isAnonymous())
            changed += realignBlock(block.get());
    }
    return changed;
}

bool CHmDrawingRepairs::CheckLayoutDictionary(const OdDbDatabasePtr& db)
{
    OdDbDictionaryPtr layouts = openAs<OdDbDictionary>(db->getLayoutDictionaryId(true), OdDb::kForRead);
    std::map<QString, OdDbObjectId> seen;
    std::map<QString, OdDbObjectId> duplicates;
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(OdRx::kDictCollated); !it->done(); it->next()) {
        const QString name = openAs<OdDbLayout>(it->objectId(), OdDb::kForRead)->getLayoutName().qString();
        if (seen.count(name))
            duplicates[name] = it->objectId();
        seen[name] = it->objectId();
    }
    return duplicates.empty();
}

bool CHmDrawingRepairs::EnsureStandardTableStyle(const OdDbDatabasePtr& db, bool* created)
{
    if (created)
        *created = false;
    if (!db->getCTABLESTYLE().isNull())
        return false;
    UndoRecordingOff undoOff(db.get());
    OdDbDictionaryPtr styles = openAs<OdDbDictionary>(db->getTableStyleDictionaryId(true), OdDb::kForRead);
    OdDbObjectId styleId = styles->getAt(kStandardName);
    if (styleId.isNull() || styleId.isErased()) {
        OdDbObjectPtr style = OdDbObject::cast(odrxCreateObject(OdString("OdDbTableStyle")).get());
        if (style.isNull())
            throw OdError(eNotInitializedYet);
        styles->upgradeOpen();
        styleId = styles->setAt(kStandardName, style.get());
        if (created)
            *created = true;
    }
    db->setCTABLESTYLE(styleId);
    return true;
}

bool CHmDrawingRepairs::ActivateLayoutAfterLoad(const OdDbDatabasePtr& db, const PaperLayoutFix& paperFix)
{
    if (db->getActiveLayoutBTRId() != db->getModelSpaceId()) {
        const OdString name = openAs<OdDbLayout>(db->currentLayoutId(), OdDb::kForRead)->getLayoutName();
        if (!paperFix)
            return false;
        paperFix(db.get(), name);
        return true;
    }

    OdSmartPtr<OdDbSymbolTable> viewports = openAs<OdDbSymbolTable>(db->getViewportTableId(), OdDb::kForRead);
    OdDbObjectId active;
    int count = 0;
    for (OdDbSymbolTableIteratorPtr it = viewports->newIterator(); !it->done(); it->step()) {
        if (it->getRecord()->getName().iCompare(OdString("*ACTIVE")) == 0) {
            ++count;
            active = it->getRecordId();
        }
    }
    if (count != 1)
        return false;
    OdDbViewportTableRecordPtr record = openAs<OdDbViewportTableRecord>(active, OdDb::kForRead);
    const OdGePoint2d lowerLeft(0.0, 0.0), upperRight(1.0, 1.0);
    if (record->lowerLeftCorner().isEqualTo(lowerLeft, OdGeContext::gTol)
        && record->upperRightCorner().isEqualTo(upperRight, OdGeContext::gTol))
        return false;
    record->upgradeOpen();
    record->setLowerLeftCorner(lowerLeft);
    record->setUpperRightCorner(upperRight);
    record->setRenderMode(OdDbAbstractViewTableRecord::k2DOptimized);
    return true;
}

CHmDrawingRepairs::Outcome CHmDrawingRepairs::RepairAfterRead(const OdDbDatabasePtr& db, bool readFromDxf,
                                                              const PaperLayoutFix& paperFix)
{
    Outcome outcome;
    if (readFromDxf)
        outcome.textsRealigned = RecomputeTextAlignment(db);
    outcome.layoutDictionaryValid = CheckLayoutDictionary(db);
    if (!outcome.layoutDictionaryValid)
        return outcome;
    if (db->getCTABLESTYLE().isNull())
        outcome.tableStyleMadeCurrent = EnsureStandardTableStyle(db, &outcome.tableStyleCreated);
    const bool paper = db->getActiveLayoutBTRId() != db->getModelSpaceId();
    const bool acted = ActivateLayoutAfterLoad(db, paperFix);
    outcome.activeViewportReset = acted && !paper;
    outcome.paperLayoutFixed = acted && paper;
    return outcome;
}
