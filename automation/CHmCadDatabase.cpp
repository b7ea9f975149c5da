/*
 * Gives automation clients one object per open drawing, through which they reach its collections,
 * settings and single objects. A call comes in through the member table, runs under Guard when it
 * reads or under Change when it writes, and answers with objects that ObjectFor makes and
 * remembers by handle. A registry keeps the database objects and a second table numbers drawing
 * objects for the whole process. When a drawing goes away its reactor unbinds the database object
 * and clears its entries in both, after which calls on it are refused. The Document offers the
 * same members by forwarding them here.
 */
#include "automation/CHmCadDatabase.h"

#include "automation/CHmCadDatabaseInfo.h"
#include "automation/CHmCadObjects.h"
#include "dispatch/HmResult.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QRegularExpression>

namespace {

// The tables below are never destroyed: a drawing still open when the
// process ends must not be let go of after the drawing library is gone.
std::map<const OdDbDatabase*, CHmRefPtr<CHmCadDatabase>>& Registry()
{
    // The registry holds a reference of its own, so a database object lives until its drawing says
    // goodbye, even while no client holds it.
    static auto* registry = new std::map<const OdDbDatabase*, CHmRefPtr<CHmCadDatabase>>;
    return *registry;
}

// The ObjectIDs of the process: number n names entry n - 1. An entry whose
// drawing is gone keeps its place with no owner, so its number is never
// given to another object.
struct ObjectIdTable
{
    // The two containers mirror each other: entries leads from a number to owner and handle,
    // numbers from owner and handle to the number. ObjectIdOf adds to both, and Unbind erases from
    // numbers but only clears the owner in entries, since removing an entry would shift the
    // numbers after it.
    std::vector<std::pair<CHmCadDatabase*, OdUInt64>> entries;
    std::map<std::pair<const CHmCadDatabase*, OdUInt64>, int32_t> numbers;
};

ObjectIdTable& ObjectIds()
{
    static auto* table = new ObjectIdTable;
    return *table;
}

// The container a collection member answers, and what it holds.
struct CollectionSource
{
    int32_t member;
    CHmCadCollectionKind kind;
    OdDbObjectId (*container)(OdDbDatabase&);
};

// The true passed for groups, layouts, materials and plot settings asks the drawing to create the
// dictionary if it has none, so a client can add to a collection that did not exist yet.
const CollectionSource kCollections[] = {
    {kDbModelSpace, CHmCadCollectionKind::kBlock, [](OdDbDatabase& d) { return d.getModelSpaceId(); }},
    {kDbPaperSpace, CHmCadCollectionKind::kBlock, [](OdDbDatabase& d) { return d.getPaperSpaceId(); }},
    {kDbBlocks, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getBlockTableId(); }},
    {kDbGroups, CHmCadCollectionKind::kDictionary, [](OdDbDatabase& d) { return d.getGroupDictionaryId(true); }},
    {kDbDimStyles, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getDimStyleTableId(); }},
    {kDbLayers, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getLayerTableId(); }},
    {kDbLinetypes, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getLinetypeTableId(); }},
    {kDbDictionaries, CHmCadCollectionKind::kDictionary,
     [](OdDbDatabase& d) { return d.getNamedObjectsDictionaryId(); }},
    {kDbRegisteredApplications, CHmCadCollectionKind::kSymbolTable,
     [](OdDbDatabase& d) { return d.getRegAppTableId(); }},
    {kDbTextStyles, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getTextStyleTableId(); }},
    {kDbUserCoordinateSystems, CHmCadCollectionKind::kSymbolTable,
     [](OdDbDatabase& d) { return d.getUCSTableId(); }},
    {kDbViews, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getViewTableId(); }},
    {kDbViewports, CHmCadCollectionKind::kSymbolTable, [](OdDbDatabase& d) { return d.getViewportTableId(); }},
    {kDbLayouts, CHmCadCollectionKind::kDictionary, [](OdDbDatabase& d) { return d.getLayoutDictionaryId(true); }},
    {kDbMaterials, CHmCadCollectionKind::kDictionary,
     [](OdDbDatabase& d) { return d.getMaterialDictionaryId(true); }},
    {kDbPlotConfigurations, CHmCadCollectionKind::kDictionary,
     [](OdDbDatabase& d) { return d.getPlotSettingsDictionaryId(true); }},
};

// The database member whose collection a container is, 0 for none; a
// collection's Add depends on it.
int32_t RoleOf(OdDbDatabase& database, const OdDbObjectId& container)
{
    // The spaces are blocks, and a block's role is 0.
    if (container == database.getModelSpaceId() || container == database.getPaperSpaceId())
        return 0;
    // The four dictionaries that kCollections would create are asked for with false here, since
    // finding out a container's role must not change the drawing. Such a lookup may give a null
    // id; ObjectFor has already turned away a null container, so the two cannot match by accident.
    // The layer table's id, for example, fails the comparisons before it and then answers
    // kDbLayers.
    for (const CollectionSource& source : kCollections)
        if (source.member != kDbModelSpace && source.member != kDbPaperSpace)
            if (container == (source.member == kDbGroups      ? database.getGroupDictionaryId(false)
                              : source.member == kDbLayouts   ? database.getLayoutDictionaryId(false)
                              : source.member == kDbMaterials ? database.getMaterialDictionaryId(false)
                              : source.member == kDbPlotConfigurations ? database.getPlotSettingsDictionaryId(false)
                                                                       : source.container(database)))
                return source.member;
    return 0;
}

// A lookup member: its one argument converted to the key, the object found
// as the answer.
template <class Key>
std::function<HRESULT(CHmCadDatabase&, const CHmDispArgs&, CHmDispVariant&)>
KeyToObject(HRESULT (CHmCadDatabase::*lookup)(Key, CHmDispatchPtr*))
{
    // The first argument is read without a count check; the members built with this are registered
    // as taking exactly one.
    return [lookup](CHmCadDatabase& self, const CHmDispArgs& args, CHmDispVariant& result) {
        typename std::decay<Key>::type key{};
        HRESULT hr = HmFromVariant(args[0], key);
        if (HmFailed(hr))
            return hr;
        CHmDispatchPtr object;
        hr = (self.*lookup)(key, &object);
        // The answer is set even when the lookup failed. Both lookups clear the object before
        // anything else, so a failure answers an empty object along with its code.
        result = CHmDispVariant::Object(object.get());
        return hr;
    };
}

} // namespace

// Tells the database object that its drawing is being destroyed. The owner holds the reactor, so
// the reference to the owner stays valid as long as the reactor exists.
class CHmCadDatabase::Reactor : public OdDbDatabaseReactor
{
public:
    explicit Reactor(CHmCadDatabase& owner) : m_owner(owner) {}

    void goodbye(const OdDbDatabase* database) override
    {
        // The last reference may be the registry's: this reactor goes with
        // its owner when the entry is erased, and touches nothing after.
        CHmRefPtr<CHmCadDatabase> keep(&m_owner);
        m_owner.Unbind();
        // The entry has to go because the address is the key: a later drawing allocated at the
        // same address would otherwise be given this unbound object.
        Registry().erase(database);
    }

private:
    CHmCadDatabase& m_owner;
};

CHmCadDatabase::CHmCadDatabase(OdDbDatabase* database) : m_database(database)
{
    // The static wrapper makes the library's reference counting leave the reactor alone; its
    // lifetime belongs to the unique pointer of the owner.
    m_reactor = std::make_unique<OdStaticRxObject<Reactor>>(*this);
    m_database->addReactor(m_reactor.get());
}

CHmCadDatabase::~CHmCadDatabase()
{
    // Takes the reactor off the drawing before it is freed. After goodbye has run, this does
    // nothing.
    Unbind();
}

CHmRefPtr<CHmCadDatabase> CHmCadDatabase::Of(OdDbDatabase* database)
{
    if (!database)
        return CHmRefPtr<CHmCadDatabase>();
    // The reference points into the map, so a missing entry is created empty by the lookup and
    // then filled in place. Later calls for the same drawing answer the same object.
    CHmRefPtr<CHmCadDatabase>& entry = Registry()[database];
    if (!entry)
        entry = CHmRefPtr<CHmCadDatabase>(new CHmCadDatabase(database));
    return entry;
}

// Cuts the object off from its drawing while clients may still hold it. The drawing pointer
// becomes null, which Guard and ObjectFor test, and a second call returns at once.
void CHmCadDatabase::Unbind()
{
    if (!m_database)
        return;
    m_database->removeReactor(m_reactor.get());
    m_database = nullptr;
    // The objects outlive the drawing only in their clients' hands.
    for (auto& object : m_objects)
        object.second->Unbind();
    m_objects.clear();
    ObjectIdTable& ids = ObjectIds();
    // Number 5, for instance, clears the owner of entries[4] and leaves the slot in place. The
    // reverse entry is erased because it is keyed by this object's address, which a later database
    // object may get; it would then inherit numbers that lead to no owner.
    for (auto it = ids.numbers.begin(); it != ids.numbers.end();) {
        if (it->first.first == this) {
            ids.entries[size_t(it->second - 1)].first = nullptr;
            it = ids.numbers.erase(it);
        } else {
            ++it;
        }
    }
}

// Every access to the drawing by a client's call is meant to pass here: a closed drawing is
// refused with a text, and an error thrown by the drawing library becomes E_FAIL instead of
// leaving through the automation call. Other exceptions are not caught.
HRESULT CHmCadDatabase::Guard(const std::function<HRESULT(OdDbDatabase&)>& body) const
{
    if (!m_database)
        return HmCadRefuse(E_FAIL, QStringLiteral("The drawing is closed."));
    try {
        return body(*m_database);
    } catch (const OdError&) {
        return E_FAIL;
    }
}

// Runs a body that modifies the drawing as one undo step. The outer Guard refuses a closed drawing
// before any undo record is started.
HRESULT CHmCadDatabase::Change(const std::function<HRESULT(OdDbDatabase&)>& body) const
{
    return Guard([&](OdDbDatabase& database) {
        CHmSystemServices* services = GetHmSystemServices();
        CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
        CHmDocument* document = manager ? manager->FindDocumentByDatabase(&database) : nullptr;
        CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
        // A step is opened only when nobody else has one under way. During a running command, or
        // inside a started undo block, the change joins that step. A drawing without a document
        // has no command context and counts as idle.
        const bool ownStep = (!context || context->IsIdle()) && !database.isUndoBlockStarted();
        if (ownStep)
            database.startUndoRecord();
        HRESULT hr = E_FAIL;
        // The error is caught here and not left to Guard, because it would otherwise skip the
        // rollback below.
        try {
            hr = body(database);
        } catch (const OdError&) {
            hr = E_FAIL;
        }
        // On success a new record is started, so that what follows does not fall into this step.
        // On failure the step is rolled back, which removes a half-done change. If the step
        // belongs to someone else, neither happens and only the code is returned.
        if (ownStep) {
            if (HmFailed(hr))
                database.rollbackUndoRecord();
            else
                database.startUndoRecord();
        }
        return hr;
    });
}

CHmDispatchPtr CHmCadDatabase::ObjectFor(const OdDbObjectId& id)
{
    // An id of another drawing is turned away because the objects are remembered by handle alone,
    // and two drawings can use the same handle.
    if (!m_database || id.isNull() || id.database() != m_database)
        return CHmDispatchPtr();
    const OdUInt64 handle = id.getHandle();
    // As long as an object is remembered, asking for the same handle again answers that very
    // object and not a second one.
    auto known = m_objects.find(handle);
    if (known != m_objects.end())
        return CHmDispatchPtr(known->second);
    // The true lets an erased object be opened too; callers that must not answer erased objects,
    // such as HandleToObject, test for that themselves.
    OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
    if (object.isNull())
        return CHmDispatchPtr();
    CHmCadDbItem* made = nullptr;
    const auto collection = [&](CHmCadCollectionKind kind) {
        return new CHmCadCollection(this, handle, kind,
                                    kind == CHmCadCollectionKind::kBlock ? 0 : RoleOf(*m_database, id));
    };
    // The order of the tests matters, as the library's classes derive from one another. Block,
    // layer, UCS and viewport records are all symbol table records, so they are tried before the
    // general record, and a viewport is tried before the general entity. A group is tried before
    // the test for a dictionary as owner, because groups are themselves kept in a dictionary.
    if (!OdDbBlockTableRecord::cast(object.get()).isNull())
        made = collection(CHmCadCollectionKind::kBlock);
    else if (!OdDbSymbolTable::cast(object.get()).isNull())
        made = collection(CHmCadCollectionKind::kSymbolTable);
    else if (!OdDbDictionary::cast(object.get()).isNull())
        made = collection(CHmCadCollectionKind::kDictionary);
    else if (!OdDbLayerTableRecord::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kLayer);
    else if (!OdDbUCSTableRecord::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kUcs);
    else if (!OdDbViewportTableRecord::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kViewportRecord);
    else if (!OdDbViewport::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kViewport);
    else if (!OdDbSymbolTableRecord::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kRecord);
    else if (HmCadSections::IsSection(*object))
        made = new CHmCadObject(this, handle, CHmCadObject::kSection);
    else if (!OdDbEntity::cast(object.get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kEntity);
    else if (HmCadGroups::IsGroup(*object))
        made = new CHmCadObject(this, handle, CHmCadObject::kGroup);
    else if (!OdDbDictionary::cast(object->ownerId().openObject().get()).isNull())
        made = new CHmCadObject(this, handle, CHmCadObject::kNamedEntry);
    else
        made = new CHmCadObject(this, handle, CHmCadObject::kOther);
    m_objects[handle] = made;
    return CHmDispatchPtr(made);
}

void CHmCadDatabase::Forget(OdUInt64 handle, const CHmCadDbItem* item)
{
    auto known = m_objects.find(handle);
    // The item is compared as well as the handle, so that an object on its way out cannot remove
    // the entry of a newer one made for the same handle.
    if (known != m_objects.end() && known->second == item)
        m_objects.erase(known);
}

int32_t CHmCadDatabase::ObjectIdOf(OdUInt64 handle)
{
    ObjectIdTable& ids = ObjectIds();
    int32_t& number = ids.numbers[{this, handle}];
    // A pair seen for the first time gets 0 from the map lookup, and 0 is never a valid number.
    // With an empty table the entry is appended first and the size, 1, becomes the number; asking
    // again answers 1 without another entry.
    if (number == 0) {
        ids.entries.emplace_back(this, handle);
        number = int32_t(ids.entries.size());
    }
    return number;
}

CHmCadDatabase* CHmCadDatabase::OwnerOfObjectId(int32_t objectId, OdUInt64& handle)
{
    const ObjectIdTable& ids = ObjectIds();
    // The test for less than 1 comes first, as a negative number turned into size_t would be huge.
    // Outside the range the handle is left untouched; within it the owner may still be null, when
    // the drawing is gone.
    if (objectId < 1 || size_t(objectId) > ids.entries.size())
        return nullptr;
    handle = ids.entries[size_t(objectId - 1)].second;
    return ids.entries[size_t(objectId - 1)].first;
}

HRESULT CHmCadDatabase::Collection(int32_t member, CHmDispatchPtr* collection)
{
    *collection = CHmDispatchPtr();
    return Guard([&](OdDbDatabase& database) {
        for (const CollectionSource& source : kCollections)
            if (source.member == member) {
                const OdDbObjectId container = source.container(database);
                *collection = ObjectFor(container);
                return *collection ? S_OK : HmCadRefuse(E_FAIL, QStringLiteral("The drawing has no such collection."));
            }
        // Reached when the member is not one of those in kCollections.
        return E_NOTIMPL;
    });
}

HRESULT CHmCadDatabase::get_Elevation(bool paperSpace, double* elevation)
{
    return Guard([&](OdDbDatabase& database) {
        *elevation = paperSpace ? database.getPELEVATION() : database.getELEVATION();
        return S_OK;
    });
}

HRESULT CHmCadDatabase::put_Elevation(bool paperSpace, double elevation)
{
    // Checked before Change, so a refused value starts no undo record.
    if (!std::isfinite(elevation))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("An elevation is a finite number."));
    return Change([&](OdDbDatabase& database) {
        if (paperSpace)
            database.setPELEVATION(elevation);
        else
            database.setELEVATION(elevation);
        return S_OK;
    });
}

HRESULT CHmCadDatabase::get_Limits(CHmDispVariant* limits)
{
    return Guard([&](OdDbDatabase& database) {
        const OdGePoint2d low = database.getLIMMIN();
        // The corners are answered in the order put_Limits takes them.
        const OdGePoint2d high = database.getLIMMAX();
        *limits = CHmDispVariant::Reals({low.x, low.y, high.x, high.y});
        return S_OK;
    });
}

HRESULT CHmCadDatabase::put_Limits(const CHmDispVariant& limits)
{
    // Four reals: the lower left corner, then the upper right one.
    const CHmDispVariant& value = limits.Type() & VT_BYREF && limits.Target() ? *limits.Target() : limits;
    const std::shared_ptr<CHmSafeArray> array = value.Type() & VT_ARRAY ? value.ArrayValue() : nullptr;
    // An array such as (0, 0, 420, 297) passes; three numbers, or a two-dimensional array, do not.
    if (!array || array->Dimensions() != 1 || array->Elements().size() != 4)
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("Limits are four numbers: the lower left and the upper right corner."));
    double values[4];
    for (size_t i = 0; i < 4; ++i) {
        CHmDispVariant number;
        // Each element is converted on its own, so integers are taken as well as reals. An element
        // that cannot be converted ends the call with the conversion's code.
        const HRESULT hr = array->Elements()[i].ChangeType(number, VT_R8);
        if (HmFailed(hr))
            return hr;
        values[i] = number.Real();
        if (!std::isfinite(values[i]))
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("Limits are finite numbers."));
    }
    // Equal coordinates are refused too: (0, 0, 0, 10) fails because 0 >= 0. The finite test above
    // has to come first, since comparisons with NaN are false and would let it through.
    if (values[0] >= values[2] || values[1] >= values[3])
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The upper right corner of the limits must lie above and right of the lower left one."));
    // Both corners are set in one Change, so one undo takes them back together.
    return Change([&](OdDbDatabase& database) {
        database.setLIMMIN(OdGePoint2d(values[0], values[1]));
        database.setLIMMAX(OdGePoint2d(values[2], values[3]));
        return S_OK;
    });
}

HRESULT CHmCadDatabase::HandleToObject(QString handle, CHmDispatchPtr* object)
{
    *object = CHmDispatchPtr();
    // Sixteen hex digits are the 64 bits of a handle. Text that does not match, such as 1G or an
    // empty string, is never turned into a handle and ends as a null id. Blanks around the digits
    // have been trimmed.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    const QString text = handle.trimmed();
    return Guard([&](OdDbDatabase& database) {
        const OdDbObjectId id =
            hex.match(text).hasMatch() ? database.getOdDbObjectId(OdDbHandle(OdString(text))) : OdDbObjectId();
        if (id.isNull() || id.isErased())
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("No object of the drawing has the handle %1.").arg(handle));
        *object = ObjectFor(id);
        return *object ? S_OK : E_FAIL;
    });
}

HRESULT CHmCadDatabase::ObjectIdToObject(int32_t objectId, CHmDispatchPtr* object)
{
    *object = CHmDispatchPtr();
    return Guard([&](OdDbDatabase& database) {
        OdUInt64 handle = 0;
        // The number must belong to this very drawing. One given out for another drawing has a
        // different owner, and one whose drawing is gone has none, so both are refused.
        const OdDbObjectId id = OwnerOfObjectId(objectId, handle) == this
                                    ? database.getOdDbObjectId(OdDbHandle(handle))
                                    : OdDbObjectId();
        if (id.isNull() || id.isErased())
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("No object of the drawing has the ObjectID %1.").arg(objectId));
        *object = ObjectFor(id);
        return *object ? S_OK : E_FAIL;
    });
}

const CHmMemberTable& CHmCadDatabase::Members() const
{
    return HmCadDatabaseMembers();
}

const CHmMemberTable& HmCadDatabaseMembers()
{
    // The table is built once, on the first call, and is shared by all database objects. Its
    // functions therefore keep no drawing and get the object they work on as an argument.
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadDatabase"));
        const std::pair<const char*, int32_t> collections[] = {
            {"ModelSpace", kDbModelSpace},
            {"PaperSpace", kDbPaperSpace},
            {"Blocks", kDbBlocks},
            {"Groups", kDbGroups},
            {"DimStyles", kDbDimStyles},
            {"Layers", kDbLayers},
            {"Linetypes", kDbLinetypes},
            {"Dictionaries", kDbDictionaries},
            {"RegisteredApplications", kDbRegisteredApplications},
            {"TextStyles", kDbTextStyles},
            {"UserCoordinateSystems", kDbUserCoordinateSystems},
            {"Views", kDbViews},
            {"Viewports", kDbViewports},
            {"Layouts", kDbLayouts},
            {"Materials", kDbMaterials},
            {"PlotConfigurations", kDbPlotConfigurations},
        };
        for (const auto& collection : collections) {
            // The number is both the member's dispid and the key by which Collection finds its row
            // in kCollections.
            const int32_t dispid = collection.second;
            members.Add(QString::fromLatin1(collection.first), dispid).get = [dispid](CHmDispatch& self,
                                                                                    CHmDispVariant& result) {
                CHmDispatchPtr object;
                const HRESULT hr = static_cast<CHmCadDatabase&>(self).Collection(dispid, &object);
                result = CHmDispVariant::Object(object.get());
                return hr;
            };
        }
        for (const bool paper : {false, true}) {
            CHmMember& member = members.Add(QString::fromLatin1(paper ? "ElevationPaperSpace" : "ElevationModelSpace"),
                                            paper ? kDbElevationPaperSpace : kDbElevationModelSpace);
            member.get = [paper](CHmDispatch& self, CHmDispVariant& result) {
                double value = 0.0;
                const HRESULT hr = static_cast<CHmCadDatabase&>(self).get_Elevation(paper, &value);
                result = HmToVariant(value);
                return hr;
            };
            member.put = [paper](CHmDispatch& self, const CHmDispVariant& value) {
                double number = 0.0;
                // A value that does not convert to a number fails here, before the drawing is
                // touched.
                const HRESULT hr = HmFromVariant(value, number);
                return HmFailed(hr) ? hr : static_cast<CHmCadDatabase&>(self).put_Elevation(paper, number);
            };
        }
        CHmMemberTableBuilder<CHmCadDatabase> b(members);
        b.Get("Limits", kDbLimits, &CHmCadDatabase::get_Limits)
            .Put("Limits", kDbLimits, &CHmCadDatabase::put_Limits)
            .Method("HandleToObject", kDbHandleToObject, 1, 1, KeyToObject<QString>(&CHmCadDatabase::HandleToObject))
            .Method("ObjectIdToObject", kDbObjectIdToObject, 1, 1,
                    KeyToObject<int32_t>(&CHmCadDatabase::ObjectIdToObject));
        // One argument is required, the objects; the owner and the receiver of the map may follow.
        b.Method("CopyObjects", kDbCopyObjects, 1, 3,
                 [](CHmCadDatabase& self, const CHmDispArgs& args, CHmDispVariant& result) {
                     return self.CopyObjects(args, &result);
                 });
        // The objects about the drawing as a whole, made for each request.
        const auto about = [&members](const char* name, int32_t dispid,
                                      CHmDispatch* (*make)(CHmCadDatabase&)) {
            // The stored function captures only the maker. The members reference is good just
            // while the table is being built.
            members.Add(QString::fromLatin1(name), dispid).get = [make](CHmDispatch& self, CHmDispVariant& result) {
                CHmCadDatabase& database = static_cast<CHmCadDatabase&>(self);
                // Guard is used here only for its refusal: no such object is made for a closed
                // drawing.
                return database.Guard([&](OdDbDatabase&) {
                    CHmDispatchPtr object(make(database));
                    result = CHmDispVariant::Object(object.get());
                    return S_OK;
                });
            };
        };
        about("Preferences", kDbPreferences,
              [](CHmCadDatabase& d) -> CHmDispatch* { return new CHmCadDatabasePreferences(&d); });
        about("SummaryInfo", kDbSummaryInfo,
              [](CHmCadDatabase& d) -> CHmDispatch* { return new CHmCadSummaryInfo(&d); });
        about("FileDependencies", kDbFileDependencies,
              [](CHmCadDatabase& d) -> CHmDispatch* { return new CHmCadFileDependencies(&d); });
        about("SectionManager", kDbSectionManager,
              [](CHmCadDatabase& d) -> CHmDispatch* { return new CHmCadSectionManager(&d); });
        return members;
    }();
    return table;
}

// Sets the error text and hands the code back, so that a caller can refuse in a single return
// statement.
HRESULT HmCadRefuse(HRESULT code, const QString& text)
{
    HmSetErrorText(text);
    return code;
}

// The target object is looked up anew on each call through databaseOf. Going through Invoke
// matters: the member functions cast the object they are given to CHmCadDatabase, which a Document
// is not.
void HmForwardDatabaseMembers(CHmMemberTable& documentMembers,
                              std::function<HRESULT(CHmDispatch& document, CHmDispatchPtr* database)> databaseOf)
{
    // The Document hands each call on, unchanged, to the same member of
    // its drawing's database object and answers what that answers.
    for (const CHmMember& member : HmCadDatabaseMembers().Members()) {
        CHmMember& forward = documentMembers.Add(member.name, member.dispid);
        const int32_t dispid = member.dispid;
        // The database object of the Document, or the failure of finding it.
        const auto call = [databaseOf, dispid](CHmDispatch& document, int kind, const CHmDispArgs& args,
                                               CHmDispVariant& result) {
            CHmDispatchPtr database;
            const HRESULT hr = databaseOf(document, &database);
            if (HmFailed(hr))
                return hr;
            // A lookup that succeeds but yields no object still fails the call.
            return database ? database->Invoke(dispid, kind, args, result) : E_FAIL;
        };
        // Only what the database member offers is set, so a property without a put stays read-only
        // on the Document too.
        if (member.get)
            forward.get = [call](CHmDispatch& document, CHmDispVariant& result) {
                return call(document, kHmInvokeGet, {}, result);
            };
        if (member.put)
            forward.put = [call](CHmDispatch& document, const CHmDispVariant& value) {
                CHmDispVariant unused;
                return call(document, kHmInvokePut, {value}, unused);
            };
        if (member.call) {
            // The argument counts are copied along, so CopyObjects takes one to three arguments on
            // the Document as well.
            forward.requiredArgs = member.requiredArgs;
            forward.maxArgs = member.maxArgs;
            forward.call = [call](CHmDispatch& document, const CHmDispArgs& args, CHmDispVariant& result) {
                return call(document, kHmInvokeMethod, args, result);
            };
        }
    }
}
