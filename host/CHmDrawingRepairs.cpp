#include "host/CHmDrawingRepairs.h"

#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbAttributeDefinition.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLentGroups.h"
#include "drawing/OdDbRecordReader.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdGe.h"
#include "drawing/OdThreadTeam.h"
#include "drawing/OdUsableCores.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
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
// is justified at its position.
struct TextAlignmentFix
{
    int verticalCode = 73;
    int hIndex = -1, vIndex = -1, pIndex = -1;
    int64_t h = 0, v = 0, newH = 0, newV = 0;
    bool addPoint = false;

    bool Changes() const { return newH != h || newV != v || addPoint; }
};

TextAlignmentFix alignmentFixOf(const OdDxfGroupList& groups, bool plainText)
{
    TextAlignmentFix fix;
    size_t end = 0;
    while (end < groups.size() && groups[end].code() < 1000)
        ++end;
    fix.verticalCode = plainText ? 73 : 74;
    fix.hIndex = findCode(groups, end, 72);
    fix.vIndex = findCode(groups, end, fix.verticalCode);
    fix.pIndex = findCode(groups, end, 10);
    const int aIndex = findCode(groups, end, 11);
    fix.h = fix.hIndex >= 0 ? groups[size_t(fix.hIndex)].toInt() : 0;
    fix.v = fix.vIndex >= 0 ? groups[size_t(fix.vIndex)].toInt() : 0;

    fix.newH = fix.h >= 0 && fix.h <= 5 ? fix.h : 0;
    fix.newV = fix.v >= 0 && fix.v <= 3 ? fix.v : 0;
    if (fix.newH >= 3)
        fix.newV = 0;
    const bool justified = fix.newH != 0 || fix.newV != 0;
    fix.addPoint = justified && aIndex < 0 && fix.pIndex >= 0;
    return fix;
}

// Returns whether the text changed.
bool realignText(OdDbEntity* text)
{
    const TextAlignmentFix fix = alignmentFixOf(text->groups(), text->dxfName() == OdString("TEXT"));
    if (!fix.Changes())
        return false;

    if (!text->isWriteEnabled())
        text->upgradeOpen();
    text->assertWriteEnabled();
    OdDxfGroupList& list = text->groupsForWrite();
    if (fix.hIndex >= 0 && fix.newH != fix.h)
        list[size_t(fix.hIndex)] = OdDxfGroup::fromInt16(72, OdInt16(fix.newH));
    if (fix.vIndex >= 0 && fix.newV != fix.v)
        list[size_t(fix.vIndex)] = OdDxfGroup::fromInt16(fix.verticalCode, OdInt16(fix.newV));
    if (fix.addPoint) {
        const OdDxfGroup& at = list[size_t(fix.pIndex)];
        const OdDxfGroup point = OdDxfGroup::fromPoint(11, at.x(), at.y(), at.z());
        const size_t after = size_t(fix.hIndex >= 0 ? fix.hIndex : fix.pIndex) + 1;
        list.insert(list.begin() + long(after), point);
    }
    return true;
}

// Whether the entity may be a text or carry attributes, told by its class
// alone: the others (most of a drawing) are not opened at all.
bool mayHoldText(const OdDbObjectId& id)
{
    const OdDbStub* stub = id.stub();
    const OdRxClass* type = stub ? stub->objectClass() : nullptr;
    if (!type)
        return true;
    return type->isDerivedFrom(OdDbText::desc()) || type->isDerivedFrom(OdDbBlockReference::desc())
        || type->isDerivedFrom(OdDbProxyEntity::desc());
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

// Fewer texts than this a thread are looked at on the calling thread alone.
constexpr size_t kTextsPerThread = 4096;

// What a listed entity is to the realigning.
enum class ListedKind { kOther, kText, kAttributeText, kReference };

// The kinds of the classes a thread has met, told by each class's name once:
// only for the classes of texts, attributes, their definitions and
// references, whose objects go by their class's name; objects of any other
// class (a class made from one of these included) are asked one by one.
class ListedKinds
{
public:
    ListedKind Of(const OdRxClass* type)
    {
        for (const auto& known : m_known)
            if (known.first == type)
                return known.second;
        ListedKind kind = ListedKind::kOther;
        if (type
            && (type == OdDbText::desc() || type == OdDbAttribute::desc() || type == OdDbAttributeDefinition::desc()
                || type == OdDbBlockReference::desc())) {
            const OdString name = type->dxfName();
            if (name == OdString("TEXT"))
                kind = ListedKind::kText;
            else if (isTextKind(name))
                kind = ListedKind::kAttributeText;
            else if (name == OdString("INSERT"))
                kind = ListedKind::kReference;
        }
        m_known.emplace_back(type, kind);
        return kind;
    }

private:
    std::vector<std::pair<const OdRxClass*, ListedKind>> m_known;
};

// Whether a text as read from the file, not made since, has none of the
// groups of a justification (72, 73 or 74): such a text is left and baseline
// and agrees with itself. Told from its packed groups without decoding them,
// which most texts of a large drawing need no more than this.
bool readWithoutJustification(const OdDbStub* stub)
{
    return oddbReadWithoutCodes(stub, {72, 73, 74});
}

// Whether a listed entity may need realigning: a text whose alignment does
// not agree with its justification, or a reference (its attributes are
// looked at later). Most texts of a drawing agree, and telling it is most of
// the work: the entities are read (without making those not made yet) with
// their packed groups lent, so that threads may do it side by side without
// changing any count shared with other objects (the names of their kinds
// included: those are known by class).
bool mayNeedRealigning(OdDbStub* stub, OdDxfGroupList& lent, ListedKinds& kinds)
{
    const OdDbObjectId id(stub);
    if (id.isNull() || id.isErased())
        return false;
    const ListedKind kind = kinds.Of(stub->objectClass());
    if (kind == ListedKind::kReference)
        return true;
    if ((kind == ListedKind::kText || kind == ListedKind::kAttributeText) && readWithoutJustification(stub))
        return false;
    const OdDbRecordReader reader(stub);
    const OdDbEntityPtr entity = OdDbEntity::cast(reader.object());
    if (entity.isNull())
        return false;
    bool plainText = kind == ListedKind::kText;
    if (kind == ListedKind::kOther) {
        const OdString name = entity->dxfName();
        if (!isTextKind(name))
            return name == OdString("INSERT");
        plainText = name == OdString("TEXT");
    }
    const OdDbLentGroups lending(entity.get(), lent);
    return alignmentFixOf(entity->groups(), plainText).Changes();
}

// Marks in candidates what may need realigning, on as many threads as the
// list is worth: those of the process's team, kept between passes (a thread
// started and ended for each part costs the opening thread more than most
// parts take).
void markCandidates(const std::vector<OdDbStub*>& stubs, std::vector<uint8_t>& candidates)
{
    candidates.assign(stubs.size(), 0);
    const size_t threads = std::max<size_t>(
        1, std::min<size_t>({odUsableCores(), stubs.size() / kTextsPerThread, OdThreadTeam::kMostParts}));
    odRunOnTeam(unsigned(threads), [&stubs, &candidates, threads](unsigned part) {
        const size_t begin = stubs.size() * part / threads, end = stubs.size() * (part + 1) / threads;
        OdDxfGroupList lent;
        ListedKinds kinds;
        for (size_t i = begin; i < end; ++i)
            candidates[i] = mayNeedRealigning(stubs[i], lent, kinds) ? 1 : 0;
    });
}

// The same over the texts and references the read listed, in blocks that
// are not anonymous.
int realignListed(const std::vector<OdDbStub*>& stubs)
{
    std::vector<uint8_t> candidates;
    markCandidates(stubs, candidates);
    std::map<OdDbStub*, bool> anonymous;
    int changed = 0;
    for (size_t i = 0; i < stubs.size(); ++i) {
        if (!candidates[i])
            continue;
        OdDbEntityPtr entity = OdDbEntity::cast(OdDbObjectId(stubs[i]).openObject(OdDb::kForRead).get());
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
    std::vector<OdDbStub*> listed;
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
