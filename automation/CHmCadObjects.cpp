/*
 * Gives automation clients a drawing's collections and objects as dispatch objects. An item keeps
 * an owner and a handle instead of an open object; WithObject finds the object by that handle,
 * opens it and runs a body on it, under the owner's Guard for reading and its Change for writing.
 * Collections gather or look up object ids and turn them into items through the owner's ObjectFor.
 * New entities pass through AddEntity, which appends them to a block and erases them again if they
 * cannot be finished. Member tables, built once, lead a dispatch call to its method.
 */
#include "automation/CHmCadObjects.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabaseInfo.h"
#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbRecordRename.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <cmath>

namespace {

// Dispatch identifiers of the collections' and objects' members.
enum : int32_t
{
    // In COM automation identifier 0 marks the default member, so a script may write layers(2) for
    // layers.Item(2).
    kItem = 0,
    kCount = 1,
    kAdd = 2,
    kAddCircle = 4,
    kAddLine = 19,
    // The identifier COM reserves for the enumerator, which a script's For Each asks for; another
    // number would leave such loops without one.
    kNewEnum = -4,
    kHandle = 1024,
    kObjectName = 1025,
    kObjectID = 1027,
    kApplication = 1028,
    kDelete = 1030,
    kColor = 1281,
    kLayer = 1282,
    kName = 1537,
    kLayerOn = 1538,
    kFreeze = 1539,
    kLock = 1540,
    kAppendItems = 1560,
    kRemoveItems = 1561,
    kLiveSectionEnabled = 1800
};

// Layers are compared by id, not by name. A layer that belongs to no drawing is never the current
// one.
bool IsCurrentLayer(const OdDbObject& layer)
{
    OdDbDatabase* database = layer.database();
    return database && database->getCLAYER() == layer.objectId();
}

// Whether any entity of the drawing, in any block, meets the test.
bool AnyEntity(OdDbDatabase& database, const std::function<bool(const OdDbEntity&)>& test)
{
    // Model space and paper space are blocks of this table too, so one walk covers the sheets, the
    // model and every block definition. The walk stops at the first match, but when there is none
    // it opens each entity of the drawing.
    OdDbSymbolTablePtr blocks = database.getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr block = blocks->newIterator(); !block->done(); block->step()) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block->getRecord().get());
        for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step())
            if (OdDbEntityPtr entity = it->entity(); !entity.isNull() && test(*entity))
                return true;
    }
    return false;
}

// Why the object may not be erased here, empty when it may. Erasing what
// other objects still name would leave them naming nothing, so records
// are erased only when nothing uses them, and containers, layouts and
// records other objects may name by ways not looked at here not at all.
QString DeleteRefusal(OdDbObject& object)
{
    // Both callers, Delete and put_Name, pass an object that WithObject found in its drawing, so
    // it has a database.
    OdDbDatabase& database = *object.database();
    const OdDbObjectId id = object.objectId();
    // These go without a search for users. Delete itself undoes the links between groups and
    // entities before it erases either.
    if (!OdDbEntity::cast(&object).isNull() || !OdDbViewTableRecord::cast(&object).isNull()
        || !OdDbUCSTableRecord::cast(&object).isNull() || HmCadGroups::IsGroup(object))
        return QString();
    const OdDbSymbolTableRecord* record = OdDbSymbolTableRecord::cast(&object).get();
    // Only symbol table records carry a name of their own; it is needed just for the messages
    // below.
    const QString name = record ? record->getName().qString() : QString();
    if (!OdDbLayerTableRecord::cast(&object).isNull()) {
        if (AnyEntity(database, [&](const OdDbEntity& entity) { return entity.layerId() == id; }))
            return QStringLiteral("The layer %1 holds objects and cannot be deleted.").arg(name);
        return QString();
    }
    if (!OdDbLinetypeTableRecord::cast(&object).isNull()) {
        // Layers are looked through before the entities, so a linetype used by both is reported as
        // a layer's.
        OdDbSymbolTablePtr layers = database.getLayerTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
            if (OdDbLayerTableRecord::cast(it->getRecord().get())->linetypeObjectId() == id)
                return QStringLiteral("The linetype %1 is used by a layer and cannot be deleted.").arg(name);
        if (AnyEntity(database, [&](const OdDbEntity& entity) { return entity.linetypeId() == id; }))
            return QStringLiteral("The linetype %1 is used by objects and cannot be deleted.").arg(name);
        return QString();
    }
    if (OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(&object); !block.isNull()) {
        // A layout's block is refused even when it is empty, because the layout itself still needs
        // it.
        if (block->isLayout() || id == database.getModelSpaceId() || id == database.getPaperSpaceId())
            return QStringLiteral("The block %1 is a layout's and cannot be deleted.").arg(name);
        // An insertion counts wherever it stands. If block A is inserted only in the definition of
        // block B, A is refused even though B may never be inserted itself.
        if (AnyEntity(database, [&](const OdDbEntity& entity) {
                const OdDbBlockReference* reference = OdDbBlockReference::cast(&entity).get();
                return reference && reference->blockTableRecord() == id;
            }))
            return QStringLiteral("The block %1 is inserted and cannot be deleted.").arg(name);
        return QString();
    }
    // Text styles, dimension styles, model viewports and dictionaries end here, since no test
    // above looks for their users. put_Name relies on this answer too, so a new case above also
    // changes what may be renamed.
    return QStringLiteral("This object cannot be deleted here: other objects of the drawing may refer to it.");
}

} // namespace

// ---- every object ----

CHmCadDbItem::~CHmCadDbItem()
{
    // The owner is given this very item along with the handle; an item without an owner has nobody
    // to tell.
    if (m_owner)
        m_owner->Forget(m_handle, this);
}

// The way from an item to its object for nearly all members. The object reference is good only
// while the body runs, and the body's result becomes the call's result. If the body never runs,
// the caller's output stays as it was.
HRESULT CHmCadDbItem::WithObject(OdDb::OpenMode mode, const std::function<HRESULT(OdDbObject&)>& body) const
{
    if (!m_owner)
        return E_FAIL;
    const auto work = [&](OdDbDatabase& database) {
        // The handle is looked up afresh on every call, so an item held by a script while its
        // object is erased answers with a refusal instead of reaching a dead object.
        const OdDbObjectId id = database.getOdDbObjectId(OdDbHandle(m_handle));
        if (id.isNull() || id.isErased())
            return HmCadRefuse(E_FAIL, QStringLiteral("The object %1 was erased.").arg(OdDbHandle(m_handle).ascii().qString()));
        // safeOpenObject raises an error where it cannot open, so the body always gets a real
        // object and need not test for null.
        OdDbObjectPtr object = id.safeOpenObject(mode);
        return body(*object);
    };
    // The mode picks the owner's path as well as the way of opening. A body that alters anything
    // must therefore ask for kForWrite, or its work would not go through Change.
    return mode == OdDb::kForWrite ? m_owner->Change(work) : m_owner->Guard(work);
}

HRESULT CHmCadDbItem::get_Handle(QString* handle)
{
    // The object itself is not needed here, but going through WithObject makes an erased one
    // answer with an error rather than with a handle.
    return WithObject(OdDb::kForRead, [&](OdDbObject&) {
        *handle = OdDbHandle(m_handle).ascii().qString();
        return S_OK;
    });
}

HRESULT CHmCadDbItem::get_ObjectName(QString* name)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *name = object.dxfName().qString();
        return S_OK;
    });
}

HRESULT CHmCadDbItem::get_ObjectID(int32_t* objectId)
{
    // The handle has 64 bits and the answer 32, so the number comes from the owner's ObjectIdOf
    // and not from the handle cut short.
    return WithObject(OdDb::kForRead, [&](OdDbObject&) {
        *objectId = m_owner->ObjectIdOf(m_handle);
        return S_OK;
    });
}

HRESULT CHmCadDbItem::get_Application(CHmDispatchPtr* application)
{
    // Needs only an owner and opens no object, so it still answers after the object was erased.
    return m_owner ? HmApplicationProperty(nullptr, application) : E_FAIL;
}

HRESULT CHmCadDbItem::get_Name(QString* name)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        if (const OdDbSymbolTableRecord* record = OdDbSymbolTableRecord::cast(&object).get()) {
            *name = record->getName().qString();
            return S_OK;
        }
        // What is no record may still be an entry of a dictionary, and is then named by its key
        // there. An entity, owned by a block, finds no dictionary here and is refused.
        OdDbDictionaryPtr owner = OdDbDictionary::cast(object.ownerId().openObject().get());
        if (owner.isNull())
            return HmCadRefuse(E_FAIL, QStringLiteral("This object has no name."));
        *name = owner->nameAt(object.objectId()).qString();
        return S_OK;
    });
}

// Renames a symbol table record after a chain of tests: it must be a record, not a fixed one, the
// new name valid and free, and the record either followed by its users or unused. Nothing is
// changed until all have passed.
HRESULT CHmCadDbItem::put_Name(QString name)
{
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        // Groups and other dictionary entries can be read by get_Name but are refused here, which
        // is why CHmCadObject::Members gives them no Put for Name.
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(&object);
        if (record.isNull())
            return HmCadRefuse(E_FAIL, QStringLiteral("This object has no name."));
        // The records every drawing has keep their names; so do those of an
        // attached drawing, which follow that drawing.
        const QString old = record->getName().qString();
        // Each reserved name counts only for its own kind of record: a layer called Continuous may
        // be renamed, the linetype may not. A leading asterisk, as in *Model_Space, fixes a record
        // of any kind.
        const bool fixed = old.startsWith(QLatin1Char('*')) || record->isDependent()
                           || (!OdDbLayerTableRecord::cast(&object).isNull() && old == QLatin1String("0"))
                           || (!OdDbLinetypeTableRecord::cast(&object).isNull()
                               && QStringList{QStringLiteral("ByLayer"), QStringLiteral("ByBlock"),
                                              QStringLiteral("Continuous")}
                                      .contains(old, Qt::CaseInsensitive))
                           || (!OdDbRegAppTableRecord::cast(&object).isNull() && old == QLatin1String("ACAD"));
        if (fixed)
            return HmCadRefuse(E_FAIL, QStringLiteral("%1 cannot be renamed.").arg(old));
        if (!OdDbSymbolTable::isValidName(OdString(name)))
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("\"%1\" is no valid name.").arg(name));
        OdDbSymbolTable* table = OdDbSymbolTable::tableOf(record.get());
        const OdDbObjectId other = table ? table->getAt(OdString(name)) : OdDbObjectId();
        // The lookup may find the record itself, for instance when only the case of letters
        // changes; that is no clash.
        if (!other.isNull() && other != object.objectId())
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("The name %1 is in use.").arg(name));
        // Objects name the records they use: those of a layer, line type,
        // text style, dimension style or block are told its new name; any
        // other record is renamed only while nothing may use it, so no
        // object is left naming a record that is gone.
        const bool followed = !OdDbLayerTableRecord::cast(&object).isNull()
                              || !OdDbLinetypeTableRecord::cast(&object).isNull()
                              || !OdDbTextStyleTableRecord::cast(&object).isNull()
                              || !OdDbDimStyleTableRecord::cast(&object).isNull()
                              || !OdDbBlockTableRecord::cast(&object).isNull();
        // DeleteRefusal doubles as the test for use. It gives no refusal for views and coordinate
        // systems, so these are renamed freely, while model viewport records are always refused.
        const QString refusal = followed ? QString() : DeleteRefusal(object);
        // The refusal's own text speaks of deleting, so only whether there is one matters here and
        // the message is worded anew.
        if (!refusal.isEmpty())
            return HmCadRefuse(E_FAIL, QStringLiteral("%1 is in use and cannot be renamed.").arg(old));
        odDbRenameRecord(*record, OdString(name));
        return S_OK;
    });
}

// Works in three steps inside one Change: ask whether the object may go, undo the links between
// groups and entities, then erase. A refusal comes before any link is touched.
HRESULT CHmCadDbItem::Delete()
{
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        const QString refusal = DeleteRefusal(object);
        if (!refusal.isEmpty())
            return HmCadRefuse(E_FAIL, refusal);
        // A group's entities stop naming it; an entity leaves its groups.
        if (HmCadGroups::IsGroup(object))
            for (const OdDbObjectId& id : HmCadGroups::Entities(object))
                OdDbEntity::cast(id.safeOpenObject(OdDb::kForWrite).get())->removePersistentReactor(object.objectId());
        // An entity knows its groups only through its persistent reactors, which may also name
        // objects of other sorts; those are passed over.
        if (OdDbEntity* entity = OdDbEntity::cast(&object).get())
            for (const OdDbObjectId& id : entity->getPersistentReactors()) {
                // Opened with openObject and not safeOpenObject, so a reactor that can no longer
                // be opened gives null and is skipped instead of stopping the deletion.
                OdDbObjectPtr group = id.openObject(OdDb::kForWrite);
                if (!group.isNull() && HmCadGroups::IsGroup(*group))
                    HmCadGroups::Remove(*group, *entity);
            }
        // Erasing comes last because the steps above read the group's entities and the entity's
        // reactors from the object while it is still there.
        if (object.erase() != eOk)
            return HmCadRefuse(E_FAIL, QStringLiteral("The object %1 cannot be erased.").arg(OdDbHandle(m_handle).ascii().qString()));
        return S_OK;
    });
}

// Shared by the tables of collections and objects. The named flag adds only the reading of Name;
// writing is added separately by CHmCadObject::Members for the kinds that allow it.
void CHmCadDbItem::AddObjectMembers(CHmMemberTable& table, bool named)
{
    CHmMemberTableBuilder<CHmCadDbItem> b(table);
    b.Get("Handle", kHandle, &CHmCadDbItem::get_Handle)
        .Get("ObjectName", kObjectName, &CHmCadDbItem::get_ObjectName)
        .Get("ObjectID", kObjectID, &CHmCadDbItem::get_ObjectID)
        .Get("Application", kApplication, &CHmCadDbItem::get_Application)
        .Method("Delete", kDelete, &CHmCadDbItem::Delete);
    if (named)
        b.Get("Name", kName, &CHmCadDbItem::get_Name);
}

// ---- collections ----

CHmCadCollection::CHmCadCollection(CHmCadDatabase* owner, OdUInt64 handle, CHmCadCollectionKind kind, int32_t role)
    : CHmCadDbItem(owner, handle), m_kind(kind), m_role(role)
{
}

const CHmMemberTable& CHmCadCollection::Members() const
{
    // Built on the first call and shared by all collections, whatever their kind. A table
    // therefore offers members that do not fit, such as AddLine on a layer table, and the methods
    // themselves refuse them.
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadCollection"));
        CHmMemberTableBuilder<CHmCadCollection>(members)
            .Method("Item", kItem, 1, 1,
                    [](CHmCadCollection& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr item;
                        const HRESULT hr = self.Item(args[0], &item);
                        // The result is set on failure too; Item leaves the pointer null in that
                        // case, so no stale object is handed out.
                        result = CHmDispVariant::Object(item.get());
                        return hr;
                    })
            .Get("Count", kCount, &CHmCadCollection::get_Count)
            .Get("_NewEnum", kNewEnum, &CHmCadCollection::get__NewEnum)
            .Method("Add", kAdd, 0, 4, [](CHmCadCollection& self, const CHmDispArgs& args, CHmDispVariant& result) {
                // Between 0 and 4 arguments are let through because the number depends on the
                // collection: a layer takes a name, a block a point and a name, a coordinate
                // system three points and a name. Missing ones are reported by Add with a message
                // of its own.
                CHmDispatchPtr item;
                const HRESULT hr = self.Add(args, &item);
                result = CHmDispVariant::Object(item.get());
                return hr;
            })
            .Method("AddLine", kAddLine, 2, 2,
                    [](CHmCadCollection& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr item;
                        const HRESULT hr = self.AddLine(args[0], args[1], &item);
                        result = CHmDispVariant::Object(item.get());
                        return hr;
                    })
            .Method("AddCircle", kAddCircle, 2, 2,
                    [](CHmCadCollection& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr item;
                        const HRESULT hr = self.AddCircle(args[0], args[1], &item);
                        result = CHmDispVariant::Object(item.get());
                        return hr;
                    });
        CHmMemberTableBuilder<CHmCadCollection> adders(members);
        // The other entity adders come from a list, so a new one needs an entry there and no code
        // here. The method pointer is copied into the lambda, which outlives the loop's reference
        // to the entry.
        for (const EntityMember& member : EntityMembers())
            adders.Method(member.name, member.dispid, member.requiredArgs, member.maxArgs,
                          [add = member.add](CHmCadCollection& self, const CHmDispArgs& args, CHmDispVariant& result) {
                              CHmDispatchPtr item;
                              const HRESULT hr = (self.*add)(args, &item);
                              result = CHmDispVariant::Object(item.get());
                              return hr;
                          });
        AddObjectMembers(members, true);
        return members;
    }();
    return table;
}

// Collects the ids of everything in the container. Item, Count and the enumerator all take their
// order and number from here, so they agree with each other. The container must be of the class
// m_kind says, as the casts are used without a test.
std::vector<OdDbObjectId> CHmCadCollection::Listed(OdDbObject& container) const
{
    std::vector<OdDbObjectId> ids;
    switch (m_kind) {
    case CHmCadCollectionKind::kSymbolTable:
        for (OdDbSymbolTableIteratorPtr it = OdDbSymbolTable::cast(&container)->newIterator(); !it->done(); it->step())
            ids.push_back(it->getRecordId());
        break;
    case CHmCadCollectionKind::kBlock:
        for (OdDbObjectIteratorPtr it = OdDbBlockTableRecord::cast(&container)->newIterator(); !it->done();
             it->step())
            ids.push_back(it->objectId());
        break;
    case CHmCadCollectionKind::kDictionary:
        for (OdDbDictionaryIteratorPtr it = OdDbDictionary::cast(&container)->newIterator(OdRx::kDictCollated);
             !it->done(); it->next())
            ids.push_back(it->objectId());
        break;
    }
    return ids;
}

// Entities of a block have no names, so a block falls through to a null id, which Item reports as
// an unknown name.
OdDbObjectId CHmCadCollection::Named(OdDbObject& container, const QString& name) const
{
    switch (m_kind) {
    case CHmCadCollectionKind::kSymbolTable:
        return OdDbSymbolTable::cast(&container)->getAt(OdString(name));
    case CHmCadCollectionKind::kDictionary:
        return OdDbDictionary::cast(&container)->getAt(OdString(name));
    case CHmCadCollectionKind::kBlock:
        break;
    }
    return OdDbObjectId();
}

HRESULT CHmCadCollection::Item(const CHmDispVariant& index, CHmDispatchPtr* item)
{
    *item = CHmDispatchPtr();
    return WithObject(OdDb::kForRead, [&](OdDbObject& container) {
        OdDbObjectId found;
        // Text is always taken as a name, even when it looks like a number: Item("3") looks for an
        // item called 3, while Item(3) takes the fourth item.
        if (index.Type() == VT_BSTR) {
            found = Named(container, index.Text());
            if (found.isNull() || found.isErased())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("No item is named %1.").arg(index.Text()));
        } else {
            CHmDispVariant number;
            // Any other type is turned into a whole number first, so a script's 2.0 works as the
            // index 2.
            const HRESULT hr = index.ChangeType(number, VT_I4);
            if (HmFailed(hr))
                return hr;
            // The list is built anew for each call. A loop by index over a large collection thus
            // lists it once per item, whereas the enumerator lists it once in all.
            const std::vector<OdDbObjectId> listed = Listed(container);
            // Indexes start at 0, so a collection of three takes 0, 1 and 2. The size is made a
            // signed number to keep the comparison with the index signed.
            if (number.Integer() < 0 || number.Integer() >= int64_t(listed.size()))
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("No item has the index %1; the collection holds %2.")
                                                .arg(number.Integer())
                                                .arg(listed.size()));
            found = listed[size_t(number.Integer())];
        }
        *item = Owner()->ObjectFor(found);
        return *item ? S_OK : E_FAIL;
    });
}

HRESULT CHmCadCollection::get_Count(int32_t* count)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& container) {
        *count = int32_t(Listed(container).size());
        return S_OK;
    });
}

HRESULT CHmCadCollection::get__NewEnum(CHmDispatchPtr* enumerator)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& container) {
        // The enumerator walks a list taken now, so adding or erasing objects inside a For Each
        // loop does not upset the walk. An item whose object is erased meanwhile stays in the list
        // and refuses its calls through WithObject.
        auto snapshot = std::make_shared<std::vector<CHmDispVariant>>();
        for (const OdDbObjectId& id : Listed(container))
            snapshot->push_back(CHmDispVariant::Object(Owner()->ObjectFor(id).get()));
        *enumerator = CHmDispatchPtr(new CHmEnumVariant(snapshot));
        return S_OK;
    });
}

// Runs inside the Change begun by Add and serves symbol tables only. The record's id comes back in
// made, whether it was found or created.
HRESULT CHmCadCollection::AddRecord(OdDbDatabase& database, const CHmDispArgs& args, OdDbObjectId& made)
{
    // Blocks take an insertion point first, coordinate systems an origin
    // and a point on each axis; the name comes last.
    const size_t nameAt = m_role == kDbBlocks ? 1 : m_role == kDbUserCoordinateSystems ? 3 : 0;
    // With the name at position 3, as for a coordinate system, at least four arguments are needed.
    // An optional argument that was left out can still take up a place, so it is tested too.
    if (args.size() <= nameAt || args[nameAt].IsAbsent())
        return HmCadRefuse(DISP_E_BADPARAMCOUNT, QStringLiteral("Add needs a name."));
    QString name;
    HRESULT hr = HmFromVariant(args[nameAt], name);
    if (HmFailed(hr))
        return hr;
    // There is one point for each argument before the name, so the list is empty for a layer and
    // holds three for a coordinate system.
    std::vector<OdGePoint3d> points(nameAt);
    for (size_t i = 0; i < nameAt; ++i) {
        hr = HmCadReadPoint(args[i], points[i]);
        if (HmFailed(hr))
            return hr;
    }
    if (!OdDbSymbolTable::isValidName(OdString(name)))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("\"%1\" is no valid name.").arg(name));
    // The second and third points are places on the axes, not directions, so the origin is
    // subtracted: origin (1, 1, 0) and X point (4, 1, 0) give the axis (3, 0, 0).
    const bool ucs = m_role == kDbUserCoordinateSystems;
    const OdGeVector3d xAxis = ucs ? points[1] - points[0] : OdGeVector3d();
    const OdGeVector3d yAxis = ucs ? points[2] - points[0] : OdGeVector3d();
    // Two parallel axes span no plane and would leave nothing of Y once its part along X is taken
    // away below.
    if (ucs && (xAxis.isZeroLength() || yAxis.isZeroLength() || xAxis.isParallelTo(yAxis)))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The axes of a coordinate system must be two directions."));
    OdDbSymbolTablePtr table = database.getOdDbObjectId(OdDbHandle(Handle())).safeOpenObject(OdDb::kForWrite);
    // A name in use answers the record that has it, as adding it again
    // would change nothing.
    made = table->getAt(OdString(name));
    // The points given are not applied in this case: an existing block or coordinate system keeps
    // the origin and axes it has.
    if (!made.isNull())
        return S_OK;
    // The table names the class of its own records, so this one path makes layers, linetypes,
    // styles and the rest.
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(table->recordClass()->create().get());
    if (record.isNull())
        return E_FAIL;
    // The record gets its name before it joins the table, which finds its records by name.
    record->setName(OdString(name));
    made = table->add(record.get());
    // points[0] exists here because a block record comes from the blocks collection, where one
    // point stands before the name.
    if (OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(record.get()); !block.isNull())
        block->setOrigin(points[0]);
    if (OdDbUCSTableRecordPtr system = OdDbUCSTableRecord::cast(record.get()); !system.isNull()) {
        // The Y axis at right angles to X, in the plane of the two points.
        const OdGeVector3d x = xAxis.normal();
        system->setOrigin(points[0]);
        system->setXAxis(x);
        // Takes from Y its part along X. With X (1, 0, 0) and Y (2, 3, 0) the product is 2, which
        // leaves (0, 3, 0) and so (0, 1, 0). This relies on x having length 1.
        system->setYAxis((yAxis - x * x.dotProduct(yAxis)).normal());
    }
    return S_OK;
}

HRESULT CHmCadCollection::Add(const CHmDispArgs& args, CHmDispatchPtr* item)
{
    *item = CHmDispatchPtr();
    // The entities of a block are made by its AddLine, AddArc, ... members.
    if (m_kind == CHmCadCollectionKind::kBlock)
        return E_NOTIMPL;
    // Add goes straight to the owner's Change without WithObject, so it has to test for the owner
    // itself.
    if (!Owner())
        return E_FAIL;
    return Owner()->Change([&](OdDbDatabase& database) {
        OdDbObjectId made;
        HRESULT hr = S_OK;
        if (m_kind == CHmCadCollectionKind::kSymbolTable) {
            hr = AddRecord(database, args, made);
        } else {
            QString name;
            hr = args.empty() || args[0].IsAbsent() ? HmCadRefuse(DISP_E_BADPARAMCOUNT, QStringLiteral("Add needs a name."))
                                                    : HmFromVariant(args[0], name);
            if (HmFailed(hr))
                return hr;
            // Dictionary keys are held to the same rule for names as the records of symbol tables.
            if (!OdDbSymbolTable::isValidName(OdString(name)))
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("\"%1\" is no valid name.").arg(name));
            OdDbDictionaryPtr dictionary =
                database.getOdDbObjectId(OdDbHandle(Handle())).safeOpenObject(OdDb::kForWrite);
            // A name in use answers the entry that has it, as in AddRecord, so adding the same
            // name twice gives the same object.
            made = dictionary->getAt(OdString(name));
            if (made.isNull()) {
                if (m_role == kDbLayouts) {
                    // createLayout works on the drawing itself and not through this pointer, so
                    // the hold on the dictionary, open for writing, is let go first.
                    dictionary.release();
                    made = database.createLayout(OdString(name));
                } else if (m_role == kDbGroups) {
                    made = HmCadGroups::Make(*dictionary, name);
                } else if (m_role == kDbMaterials) {
                    // A material of the drawing's own, kept as the file
                    // keeps it: its name, an empty description.
                    OdDbProxyObjectPtr material = OdDbProxyObject::createObject();
                    material->setOriginalDxfName(QStringLiteral("MATERIAL"));
                    made = dictionary->setAt(OdString(name), material.get());
                    // The groups are filled through a reference to the object's own list, so the
                    // object is told of the change before the list is touched.
                    material->assertWriteEnabled();
                    OdDxfGroupList& list = material->groupsForWrite();
                    // In DXF a group 100 opens the part of an object that belongs to one class, so
                    // it has to stand before the name and the description.
                    list.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbMaterial")));
                    list.push_back(OdDxfGroup::fromString(1, name));
                    list.push_back(OdDxfGroup::fromString(2, QString()));
                } else if (m_role == kDbPlotConfigurations) {
                    OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
                    made = dictionary->setAt(OdString(name), settings.get());
                    // The name is kept twice, as the key in the dictionary and in the settings;
                    // both are set from the same text so that they agree.
                    settings->setPlotSettingsName(OdString(name));
                } else {
                    // In any other dictionary the new entry is an empty dictionary.
                    OdDbDictionaryPtr entry = OdDbDictionary::createObject();
                    made = dictionary->setAt(OdString(name), entry.get());
                }
            }
        }
        if (HmFailed(hr))
            return hr;
        *item = Owner()->ObjectFor(made);
        return *item ? S_OK : E_FAIL;
    });
}

namespace {

// Looks at the object through its DXF groups, so it covers every sort of entity without knowing
// its fields. Only reals and points are tested, since text and whole numbers cannot be infinite or
// NaN.
bool HasOnlyFiniteReals(const OdDbObject& object)
{
    for (const OdDxfGroup& group : object.groups()) {
        if (group.kind() == OdDxfGroup::Kind::Double && !std::isfinite(group.toDouble()))
            return false;
        if (group.kind() == OdDxfGroup::Kind::Point
            && !(std::isfinite(group.x()) && std::isfinite(group.y()) && std::isfinite(group.z())))
            return false;
    }
    return true;
}

} // namespace

// The common end of the entity adders. The caller passes an entity that is in no drawing yet and
// keeps its own reference for the length of the call. The optional finish does what can be done
// only once the entity stands in its block.
HRESULT CHmCadCollection::AddEntity(OdDbEntity* entity, CHmDispatchPtr* item,
                                    const std::function<HRESULT(OdDbDatabase&, OdDbBlockTableRecord&)>& finish)
{
    *item = CHmDispatchPtr();
    // The member table offers the adders on every collection, so layers.AddLine gets as far as
    // this and is turned away here.
    if (m_kind != CHmCadCollectionKind::kBlock)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("Entities are added to a space or a block only."));
    if (!Owner())
        return E_FAIL;
    return Owner()->Change([&](OdDbDatabase& database) {
        OdDbBlockTableRecordPtr block =
            database.getOdDbObjectId(OdDbHandle(Handle())).safeOpenObject(OdDb::kForWrite);
        // An attached drawing's blocks follow that drawing.
        if (block->isFromExternalReference())
            return HmCadRefuse(E_INVALIDARG,
                               QStringLiteral("The block %1 is an attached drawing's and takes no entities.")
                                   .arg(block->getName().qString()));
        // This gives the entity the drawing's current layer, colour and linetype, replacing what
        // the caller may have set. Other values for these belong in finish, which runs later.
        entity->setDatabaseDefaults(&database);
        const OdDbObjectId made = block->appendOdDbEntity(entity);
        // An entity that cannot be finished does not stay, whether or not
        // the call has an undo step of its own to roll back.
        if (finish)
            if (const HRESULT hr = finish(database, *block); HmFailed(hr)) {
                entity->erase();
                return hr;
            }
        // Whatever a member computed from what it was given: a drawing keeps
        // no coordinate or size that is not a finite real.
        if (!HasOnlyFiniteReals(*entity)) {
            // The test stands after finish so that values computed there are covered as well. The
            // entity is already in the block by then and has to be erased, not just dropped.
            entity->erase();
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("The coordinates are an array of finite reals."));
        }
        *item = Owner()->ObjectFor(made);
        return *item ? S_OK : E_FAIL;
    });
}

HRESULT CHmCadCollection::AddLine(const CHmDispVariant& start, const CHmDispVariant& end, CHmDispatchPtr* item)
{
    OdGePoint3d from, to;
    // The end is read only if the start was good, so the error returned is that of the first bad
    // point.
    HRESULT hr = HmCadReadPoint(start, from);
    if (HmSucceeded(hr))
        hr = HmCadReadPoint(end, to);
    if (HmFailed(hr))
        return hr;
    // This pointer holds the line until AddEntity has returned, which keeps the raw pointer passed
    // on valid.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    return AddEntity(line.get(), item);
}

HRESULT CHmCadCollection::AddCircle(const CHmDispVariant& center, const CHmDispVariant& radius, CHmDispatchPtr* item)
{
    OdGePoint3d at;
    double size = 0.0;
    // The radius test below is written as a negation so that it refuses NaN too, for which size >
    // 0.0 is false. An infinite radius would pass it and is left to the check in AddEntity.
    HRESULT hr = HmCadReadPoint(center, at);
    if (HmSucceeded(hr))
        hr = HmCadReadReal(radius, size);
    if (HmFailed(hr))
        return hr;
    // A drawing keeps no circle without a positive radius.
    if (!(size > 0.0))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("A circle needs a positive radius."));
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(at);
    circle->setRadius(size);
    return AddEntity(circle.get(), item);
}

// ---- objects ----

CHmCadObject::CHmCadObject(CHmCadDatabase* owner, OdUInt64 handle, Kind kind) : CHmCadDbItem(owner, handle), m_kind(kind)
{
}

// Unlike a collection, an object gets a table for its kind, so a script asking a circle for
// LayerOn finds no such member. Methods that cast to one class rely on this, as the table is what
// keeps other kinds away from them.
const CHmMemberTable& CHmCadObject::Members() const
{
    static const std::vector<CHmMemberTable> tables = [] {
        std::vector<CHmMemberTable> byKind;
        // A kind's value is its place in the list, which the lookup at the end depends on. Kinds
        // must therefore run from 0 without gaps, and a new one must lie within these bounds.
        for (int kind = kOther; kind <= kViewport; ++kind) {
            byKind.emplace_back(QString::fromLatin1(kind == kLayer            ? "ICadLayer"
                                                    : kind == kEntity         ? "ICadEntity"
                                                    : kind == kSection        ? "ICadSection"
                                                    : kind == kUcs            ? "ICadUCS"
                                                    : kind == kViewportRecord ? "ICadViewport"
                                                    : kind == kViewport       ? "ICadPViewport"
                                                                              : "ICadObject"));
            // The reference holds only for this pass: the next emplace_back may move the tables.
            CHmMemberTable& members = byKind.back();
            const bool record = kind == kRecord || kind == kUcs || kind == kViewportRecord;
            AddObjectMembers(members, record || kind == kLayer || kind == kNamedEntry || kind == kGroup);
            if (record || kind == kLayer)
                CHmMemberTableBuilder<CHmCadDbItem>(members).Put("Name", kName, &CHmCadDbItem::put_Name);
            AddViewMembers(members, Kind(kind));
            CHmMemberTableBuilder<CHmCadObject> b(members);
            // A section and a sheet viewport are entities too and get Color and Layer besides
            // their own members.
            const bool entity = kind == kEntity || kind == kSection || kind == kViewport;
            if (kind == kLayer || entity)
                b.Get("Color", kColor, &CHmCadObject::get_Color).Put("Color", kColor, &CHmCadObject::put_Color);
            if (kind == kLayer)
                b.Get("LayerOn", kLayerOn, &CHmCadObject::get_LayerOn)
                    .Put("LayerOn", kLayerOn, &CHmCadObject::put_LayerOn)
                    .Get("Freeze", kFreeze, &CHmCadObject::get_Freeze)
                    .Put("Freeze", kFreeze, &CHmCadObject::put_Freeze)
                    .Get("Lock", kLock, &CHmCadObject::get_Lock)
                    .Put("Lock", kLock, &CHmCadObject::put_Lock);
            if (entity)
                b.Get("Layer", kLayer, &CHmCadObject::get_Layer).Put("Layer", kLayer, &CHmCadObject::put_Layer);
            if (kind == kSection)
                b.Get("LiveSectionEnabled", kLiveSectionEnabled, &CHmCadObject::get_LiveSectionEnabled)
                    .Put("LiveSectionEnabled", kLiveSectionEnabled, &CHmCadObject::put_LiveSectionEnabled);
            if (kind == kGroup)
                b.Method("Item", kItem, 1, 1,
                         [](CHmCadObject& self, const CHmDispArgs& args, CHmDispVariant& result) {
                             CHmDispatchPtr item;
                             const HRESULT hr = self.GroupItem(args[0], &item);
                             result = CHmDispVariant::Object(item.get());
                             return hr;
                         })
                    .Get("Count", kCount, &CHmCadObject::get_GroupCount)
                    .Method("AppendItems", kAppendItems, 1, 1,
                            [](CHmCadObject& self, const CHmDispArgs& args, CHmDispVariant&) {
                                // One method serves both members, with true for appending and
                                // false for removing. Neither sets a result.
                                return self.ChangeItems(args[0], true);
                            })
                    .Method("RemoveItems", kRemoveItems, 1, 1,
                            [](CHmCadObject& self, const CHmDispArgs& args, CHmDispVariant&) {
                                return self.ChangeItems(args[0], false);
                            });
        }
        return byKind;
    }();
    return tables[size_t(m_kind)];
}

HRESULT CHmCadObject::get_LiveSectionEnabled(VARIANT_BOOL* on)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *on = HmCadSections::IsLive(object) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadObject::put_LiveSectionEnabled(VARIANT_BOOL on)
{
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        // COM's true is -1, but some callers pass 1; comparing with VARIANT_FALSE takes either as
        // on.
        HmCadSections::SetLive(object, on != VARIANT_FALSE);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Color(int32_t* color)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        // A layer that is off may carry its colour as a negative number, so -3 means colour 3,
        // switched off. The sign is dropped here, and LayerOn tells the rest.
        if (const OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(&object).get())
            *color = layer->colorIndex() < 0 ? -layer->colorIndex() : layer->colorIndex();
        else
            *color = OdDbEntity::cast(&object)->colorIndex();
        return S_OK;
    });
}

HRESULT CHmCadObject::put_Color(int32_t color)
{
    const bool layer = m_kind == kLayer;
    // A layer has a colour of its own (1 to 255); an entity may also follow
    // its block (0) or its layer (256).
    if (color < (layer ? 1 : 0) || color > (layer ? 255 : 256))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("%1 is no colour number of %2.")
                                        .arg(color)
                                        .arg(layer ? QStringLiteral("a layer") : QStringLiteral("an entity")));
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::cast(&object); !record.isNull()) {
            // Since the sign of a layer's colour can also say that it is off, setting a positive
            // one could switch the layer on. The state is kept and put back, so a layer that is
            // off with colour 3 and is given 5 stays off.
            const bool off = record->isOff();
            record->setColorIndex(OdInt16(color));
            record->setIsOff(off);
        } else {
            // The range test above leaves 0 to 256, which fits the 16 bits of the cast.
            OdDbEntity::cast(&object)->setColorIndex(OdInt16(color));
        }
        return S_OK;
    });
}

// meansYes is the record's answer that counts as true for the caller, so a member can ask the
// opposite of what the record stores. The cast is used untested, as only a layer's table leads
// here.
HRESULT CHmCadObject::ReadLayerFlag(bool (OdDbLayerTableRecord::*read)() const, bool meansYes,
                                    VARIANT_BOOL* value)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *value = (OdDbLayerTableRecord::cast(&object).get()->*read)() == meansYes ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CHmCadObject::WriteLayerFlag(void (OdDbLayerTableRecord::*write)(bool), bool value)
{
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        (OdDbLayerTableRecord::cast(&object).get()->*write)(value);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_LayerOn(VARIANT_BOOL* on)
{
    // The record stores off and the member asks for on, so an isOff of false is reported as true.
    return ReadLayerFlag(&OdDbLayerTableRecord::isOff, false, on);
}

HRESULT CHmCadObject::put_LayerOn(VARIANT_BOOL on)
{
    // Turned round on the way in as well: switching the layer on writes false to the off flag.
    return WriteLayerFlag(&OdDbLayerTableRecord::setIsOff, on == VARIANT_FALSE);
}

HRESULT CHmCadObject::get_Freeze(VARIANT_BOOL* frozen)
{
    return ReadLayerFlag(&OdDbLayerTableRecord::isFrozen, true, frozen);
}

HRESULT CHmCadObject::put_Freeze(VARIANT_BOOL frozen)
{
    // The layer one draws on stays visible.
    if (frozen != VARIANT_FALSE) {
        // The test runs in a read of its own, so a refused call never begins a Change. Thawing
        // needs no such test and skips it.
        const HRESULT hr = WithObject(OdDb::kForRead, [](OdDbObject& object) {
            return IsCurrentLayer(object) ? HmCadRefuse(E_FAIL, QStringLiteral("The current layer cannot be frozen."))
                                          : S_OK;
        });
        // This also returns WithObject's own errors, such as that of an erased layer, without
        // trying the write.
        if (hr != S_OK)
            return hr;
    }
    return WriteLayerFlag(&OdDbLayerTableRecord::setIsFrozen, frozen != VARIANT_FALSE);
}

HRESULT CHmCadObject::get_Lock(VARIANT_BOOL* locked)
{
    return ReadLayerFlag(&OdDbLayerTableRecord::isLocked, true, locked);
}

HRESULT CHmCadObject::put_Lock(VARIANT_BOOL locked)
{
    // Locking leaves a layer visible, so the current layer may be locked although it may not be
    // frozen.
    return WriteLayerFlag(&OdDbLayerTableRecord::setIsLocked, locked != VARIANT_FALSE);
}

HRESULT CHmCadObject::get_Layer(QString* layer)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *layer = OdDbEntity::cast(&object)->layer().qString();
        return S_OK;
    });
}

HRESULT CHmCadObject::put_Layer(QString layer)
{
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        OdDbDatabase* database = object.database();
        OdDbSymbolTablePtr layers = database->getLayerTableId().safeOpenObject();
        // A name the drawing does not have is refused; no layer is created for it.
        const OdDbObjectId layerId = layers->getAt(OdString(layer));
        if (layerId.isNull())
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("The drawing has no layer %1.").arg(layer));
        // The entity is given the layer's id and not its name, the same id by which DeleteRefusal
        // finds that the layer is in use.
        OdDbEntity::cast(&object)->setLayer(layerId);
        return S_OK;
    });
}
