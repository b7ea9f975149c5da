// The database's CopyObjects: copies of a drawing's entities put into a
// space or block of the same or another open drawing, with the map from
// each entity to its copy.

#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadObjects.h"

#include "commands/HmEntityCopier.h"
#include "dispatch/CHmDispVariant.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdDbViewport.h"

#include <algorithm>
#include <set>

namespace {

// A by-reference value is followed one level only. One without a target comes back unchanged, its
// VT_BYREF flag still set, so the comparisons with VT_DISPATCH below fail for it.
CHmDispVariant Followed(const CHmDispVariant& value)
{
    return value.Type() & VT_BYREF && value.Target() ? *value.Target() : value;
}

// Elements are numbered from 0 in the order of the list. CopyObjects uses this both for the list
// of copies and for each pair of the map.
CHmDispVariant Objects(const std::vector<CHmDispatchPtr>& objects)
{
    auto array = CHmSafeArray::Vector(VT_VARIANT, uint32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        array->PutElement(int32_t(i), CHmDispVariant::Object(objects[i].get()));
    return CHmDispVariant::Array(array);
}

// The names of the blocks a block reaches through its references, itself
// included.
void ReachedNames(const OdDbObjectId& block, std::set<QString>& names)
{
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject().get());
    // The insert is also what ends the recursion: a name already in the set stops the walk, so a
    // block reached along two paths is visited once. Upper case makes names that differ only in
    // case count as one.
    if (record.isNull() || !names.insert(record->getName().qString().toUpper()).second)
        return;
    for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step())
        if (const OdDbBlockReference* reference = OdDbBlockReference::cast(it->entity().get()).get())
            ReachedNames(reference->blockTableRecord(), names);
}

bool HoldsBinaryData(const OdDbEntity& entity)
{
    // Only a proxy is examined. Any other entity answers false even when it has binary groups, and
    // is left to the copier's own Carries test.
    if (OdDbProxyEntity::cast(&entity).isNull())
        return false;
    const OdDxfGroupList& groups = entity.groups();
    return std::any_of(groups.begin(), groups.end(),
                       [](const OdDxfGroup& group) { return group.kind() == OdDxfGroup::Kind::Binary; });
}

} // namespace

// The shape of the arguments is checked first, without touching a drawing; what depends on the
// drawings is checked inside the copy function, under Guard and Change. The result is filled only
// at the very end, so a refusal leaves it empty. Without a third argument the answer is the array
// of copies, with one it is the copies and the map together.
HRESULT CHmCadDatabase::CopyObjects(const CHmDispArgs& args, CHmDispVariant* result)
{
    *result = CHmDispVariant();
    if (args.empty())
        return HmCadRefuse(DISP_E_BADPARAMCOUNT, QStringLiteral("CopyObjects needs the objects to copy."));
    // The objects: an array of this drawing's entities, each once.
    const CHmDispVariant given = Followed(args[0]);
    std::vector<const CHmCadDbItem*> items;
    // One entity given without an array is accepted as well. An object that is no drawing item
    // becomes a null entry here and in the array case; it stays in the list, and the loop over the
    // items refuses it with the same message as an entity of another drawing.
    if (given.Type() == VT_DISPATCH)
        items.push_back(dynamic_cast<const CHmCadDbItem*>(given.ObjectValue()));
    else if (given.Type() & VT_ARRAY && given.ArrayValue() && given.ArrayValue()->Dimensions() == 1)
        for (const CHmDispVariant& element : given.ArrayValue()->Elements()) {
            const CHmDispVariant object = Followed(element);
            items.push_back(object.Type() == VT_DISPATCH ? dynamic_cast<const CHmCadDbItem*>(object.ObjectValue())
                                                         : nullptr);
        }
    else
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The objects to copy are an array of entities."));
    if (items.empty())
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The array names no object to copy."));
    // The owner: a space or block of this or another open drawing; without
    // one each copy goes beside its entity.
    const CHmDispVariant ownerGiven = args.size() > 1 ? Followed(args[1]) : CHmDispVariant::Missing();
    const CHmCadCollection* owner = nullptr;
    if (!ownerGiven.IsAbsent()) {
        owner = ownerGiven.Type() == VT_DISPATCH ? dynamic_cast<const CHmCadCollection*>(ownerGiven.ObjectValue())
                                                 : nullptr;
        if (!owner || owner->Kind() != CHmCadCollectionKind::kBlock)
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("The owner of the copies is a space or a block."));
        // This must come before the target is chosen at the end of the method: Of answers an empty
        // reference for a null database, and Change is called on it without a test.
        if (!owner->Database())
            return HmCadRefuse(E_FAIL, QStringLiteral("The owner's drawing is closed."));
    }
    const bool wantsPairs = args.size() > 2 && !args[2].IsAbsent();

    const auto copy = [&](OdDbDatabase& database, OdDbDatabase* target) -> HRESULT {
        // The handle is looked up in the target, the drawing the owner belongs to. The same handle
        // in the source drawing may name a different object.
        const OdDbObjectId ownerId =
            owner ? target->getOdDbObjectId(OdDbHandle(owner->Handle())) : OdDbObjectId();
        if (owner) {
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(ownerId.openObject().get());
            if (block.isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The owner of the copies is gone."));
            if (block->isFromExternalReference())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The block %1 is an attached drawing's and takes no entities.")
                                                     .arg(block->getName().qString()));
        }
        CHmEntityCopier copier(&database, target);
        std::vector<OdDbObjectId> ids;
        std::set<OdDbObjectId> seen;
        for (const CHmCadDbItem* item : items) {
            // The drawing is compared before the handle is used, because an item of another
            // drawing could have a handle that here names an unrelated entity.
            const OdDbObjectId id = item && item->Database() == &database
                                        ? database.getOdDbObjectId(OdDbHandle(item->Handle()))
                                        : OdDbObjectId();
            OdDbEntityPtr entity = OdDbEntity::cast(id.isNull() || id.isErased() ? nullptr : id.openObject().get());
            if (entity.isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("Each object to copy is an entity of this drawing."));
            if (!seen.insert(id).second)
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The entity %1 is named twice.")
                                                     .arg(OdDbHandle(item->Handle()).ascii().qString()));
            if (!OdDbViewport::cast(entity.get()).isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("A sheet's viewport is not copied."));
            // An attribute or a vertex lives inside its entity, not alone in a block.
            if (!OdDbAttribute::cast(entity.get()).isNull() || !OdDbVertex::cast(entity.get()).isNull()
                || OdDbBlockTableRecord::cast(entity->ownerId().openObject().get()).isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("The %1 %2 is a part of another entity.")
                                                     .arg(entity->dxfName().qString(),
                                                          OdDbHandle(item->Handle()).ascii().qString()));
            // A proxy's binary data may name objects by handle where nobody can read them.
            if (target != &database && (HoldsBinaryData(*entity) || !copier.Carries(*entity)))
                return HmCadRefuse(E_INVALIDARG,
                                   QStringLiteral("The %1 %2 refers to objects of its drawing that another drawing lacks.")
                                       .arg(entity->dxfName().qString(),
                                            OdDbHandle(item->Handle()).ascii().qString()));
            const OdDbObjectId into = owner ? ownerId : entity->ownerId();
            // A block reference put where its block would hold itself.
            if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity.get()).get()) {
                std::set<QString> names;
                // The test goes by name because the target may be another drawing, with ids of its
                // own. For a reference to block A, which itself holds a reference to B, the names
                // are A and B; each one the target also has is checked for reaching the block that
                // takes the copy. A name the target lacks cannot close a circle there.
                ReachedNames(reference->blockTableRecord(), names);
                OdDbSymbolTablePtr blocks = target->getBlockTableId().safeOpenObject();
                for (const QString& name : names) {
                    const OdDbObjectId same = blocks->getAt(OdString(name));
                    if (!same.isNull() && HmCadBlockReaches(same, into))
                        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The block %1 would hold itself.").arg(name));
                }
            }
            // An id is kept only after its entity has passed every check, and the loop ends before
            // the first copy is made. A bad tenth object therefore refuses the call with nothing
            // copied yet.
            ids.push_back(id);
        }
        // The copies, in the order of the objects given.
        CHmRefPtr<CHmCadDatabase> targetObject = Of(target);
        std::vector<CHmDispatchPtr> copies, sources;
        // Entities are copied one at a time, so the first id answered is the copy of this entity
        // and copies[i] keeps matching sources[i] for the map.
        for (const OdDbObjectId& id : ids) {
            const OdDbObjectId into = owner ? ownerId : OdDbEntity::cast(id.openObject().get())->ownerId();
            OdDbObjectIdArray one;
            one.push_back(id);
            const OdDbObjectIdArray made = copier.CopyEntities(one, into);
            // Copies already made by then are taken back by Change's rollback, provided Change
            // opened the undo step itself.
            if (made.empty() || made[0].isNull())
                return HmCadRefuse(E_FAIL, QStringLiteral("The entity %1 could not be copied.")
                                               .arg(OdDbHandle(id.getHandle()).ascii().qString()));
            copies.push_back(targetObject->ObjectFor(made[0]));
            sources.push_back(ObjectFor(id));
        }
        const CHmDispVariant made = Objects(copies);
        if (!wantsPairs) {
            *result = made;
            return S_OK;
        }
        // The map: one (entity, copy) pair each.
        auto pairs = CHmSafeArray::Vector(VT_VARIANT, uint32_t(copies.size()));
        for (size_t i = 0; i < copies.size(); ++i)
            pairs->PutElement(int32_t(i), Objects({sources[i], copies[i]}));
        const CHmDispVariant map = CHmDispVariant::Array(pairs);
        // A by-reference third argument receives the map directly; the map is also part of the
        // result, for a caller who passed the argument by value.
        if (args[2].Type() & VT_BYREF && args[2].Target())
            *args[2].Target() = map;
        // For entities E1 and E2 with copies C1 and C2 the answer is ((C1, C2), ((E1, C1), (E2,
        // C2))).
        auto both = CHmSafeArray::Vector(VT_VARIANT, 2);
        both->PutElement(0, made);
        both->PutElement(1, map);
        *result = CHmDispVariant::Array(both);
        return S_OK;
    };
    // Guard runs on the source drawing, so a closed one is refused before its entities are looked
    // up. Change runs on the target, which differs from the source when the owner lies in another
    // drawing.
    return Guard([&](OdDbDatabase& database) {
        OdDbDatabase* target = owner ? owner->Database() : &database;
        // The change is one step of the drawing that takes the copies.
        return Of(target)->Change([&](OdDbDatabase&) { return copy(database, target); });
    });
}
