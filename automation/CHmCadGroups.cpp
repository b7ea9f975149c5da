// Named groups of entities. The drawing keeps each group as a GROUP object
// in its group dictionary: a description (300), whether it is unnamed (70)
// and selectable (71), then a handle (340) for each entity in order; each
// entity names its groups among its persistent reactors. Groups a file
// brings are read the same way.

#include "automation/CHmCadObjects.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbProxy.h"

namespace {

constexpr int kEntityCode = 340;

// Where the group's own data end: extended data, when any, follow.
size_t DataEnd(const OdDxfGroupList& list)
{
    // Extended data use codes from 1000 up. For the codes 100, 300, 70, 71, 340, 340, 1001 the
    // answer is 6, the place where a further entity belongs.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code() >= 1000)
            return i;
    return list.size();
}

} // namespace

namespace HmCadGroups {

// A group is held as a proxy object that remembers its DXF name; an object of another class fails
// the cast and is no group.
bool IsGroup(const OdDbObject& object)
{
    const OdDbProxyObject* proxy = OdDbProxyObject::cast(&object).get();
    return proxy && proxy->originalDxfName() == OdString("GROUP");
}

OdDbObjectId Make(OdDbDictionary& groups, const QString& name)
{
    OdDbProxyObjectPtr group = OdDbProxyObject::createObject();
    group->setOriginalDxfName(QStringLiteral("GROUP"));
    // The group enters the dictionary first, which gives it its id, and its data are written
    // afterwards. It starts with an empty description, as named (70 is 0), selectable (71 is 1)
    // and without entities.
    const OdDbObjectId id = groups.setAt(OdString(name), group.get());
    group->assertWriteEnabled();
    OdDxfGroupList& list = group->groupsForWrite();
    list.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbGroup")));
    list.push_back(OdDxfGroup::fromString(300, QString()));
    list.push_back(OdDxfGroup::fromInt16(70, 0));
    list.push_back(OdDxfGroup::fromInt16(71, 1));
    return id;
}

// Handles whose entity is gone or erased are passed over but stay in the list. With three handles
// and the second erased, two ids come back and the third entity has index 1. GroupItem and
// get_GroupCount both use this list, so their numbers agree.
std::vector<OdDbObjectId> Entities(const OdDbObject& group)
{
    std::vector<OdDbObjectId> ids;
    const OdDxfGroupList& list = group.groups();
    OdDbDatabase* database = group.database();
    for (size_t i = 0, end = DataEnd(list); database && i < end; ++i)
        if (list[i].code() == kEntityCode)
            if (const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(list[i].toHandle()));
                !id.isNull() && !id.isErased())
                ids.push_back(id);
    return ids;
}

// An entity already in the group is left where it is, so appending it twice gives one entry.
void Append(OdDbObject& group, OdDbEntity& entity)
{
    const std::vector<OdDbObjectId> held = Entities(group);
    if (std::find(held.begin(), held.end(), entity.objectId()) != held.end())
        return;
    group.assertWriteEnabled();
    OdDxfGroupList& list = group.groupsForWrite();
    // Inserted ahead of any extended data, since Entities stops reading there and would miss a
    // handle placed after them. The reactor added next is the link back from the entity to its
    // group.
    list.insert(list.begin() + std::ptrdiff_t(DataEnd(list)),
                OdDxfGroup::fromHandle(kEntityCode, entity.objectId().getHandle()));
    entity.addPersistentReactor(group.objectId());
}

void Remove(OdDbObject& group, OdDbEntity& entity)
{
    group.assertWriteEnabled();
    OdDxfGroupList& list = group.groupsForWrite();
    const OdUInt64 handle = entity.objectId().getHandle();
    // Runs backwards so that an erase does not shift the entries still to be looked at, and
    // removes each entry with this handle, should a file have brought doubles. Starting at DataEnd
    // leaves extended data alone.
    for (size_t i = DataEnd(list); i-- > 0;)
        if (list[i].code() == kEntityCode && list[i].toHandle() == handle)
            list.erase(list.begin() + std::ptrdiff_t(i));
    entity.removePersistentReactor(group.objectId());
}

} // namespace HmCadGroups

HRESULT CHmCadObject::GroupItem(const CHmDispVariant& index, CHmDispatchPtr* item)
{
    *item = CHmDispatchPtr();
    CHmDispVariant number;
    HRESULT hr = index.ChangeType(number, VT_I4);
    if (HmFailed(hr))
        return hr;
    OdDbObjectId found;
    // Only the id is taken while the group is open; the object for it is made after WithObject has
    // returned. The signed VT_I4 lets a negative index get as far as the refusal that names it.
    hr = WithObject(OdDb::kForRead, [&](OdDbObject& group) {
        const std::vector<OdDbObjectId> held = HmCadGroups::Entities(group);
        if (number.Integer() < 0 || number.Integer() >= int64_t(held.size()))
            return HmCadRefuse(E_INVALIDARG, QStringLiteral("No item has the index %1; the group holds %2.")
                                            .arg(number.Integer())
                                            .arg(held.size()));
        found = held[size_t(number.Integer())];
        return S_OK;
    });
    if (HmSucceeded(hr)) {
        *item = Owner()->ObjectFor(found);
        hr = *item ? S_OK : E_FAIL;
    }
    return hr;
}

HRESULT CHmCadObject::get_GroupCount(int32_t* count)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& group) {
        *count = int32_t(HmCadGroups::Entities(group).size());
        return S_OK;
    });
}

// Serves both adding and removing. The arguments are sorted into a plain list first, then all are
// checked, and only then is the group changed.
HRESULT CHmCadObject::ChangeItems(const CHmDispVariant& given, bool append)
{
    const CHmDispVariant& objects = given.Type() & VT_BYREF && given.Target() ? *given.Target() : given;
    std::vector<CHmDispatch*> listed;
    if (objects.Type() == VT_DISPATCH) {
        listed.push_back(objects.ObjectValue());
    } else if (objects.Type() & VT_ARRAY && objects.ArrayValue() && objects.ArrayValue()->Dimensions() == 1) {
        // An element that is no object is entered as null, which the check below refuses with the
        // same words as a foreign object.
        for (const CHmDispVariant& element : objects.ArrayValue()->Elements())
            listed.push_back(element.Type() == VT_DISPATCH ? element.ObjectValue() : nullptr);
    } else {
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The items are an entity or an array of entities."));
    }
    return WithObject(OdDb::kForWrite, [&](OdDbObject& group) {
        OdDbDatabase& database = *group.database();
        std::vector<OdDbObjectId> ids;
        for (CHmDispatch* object : listed) {
            // Handles are unique only within one drawing, so the database is compared first; the
            // same handle from another drawing could name an unrelated entity here.
            const CHmCadDbItem* item = dynamic_cast<const CHmCadDbItem*>(object);
            const OdDbObjectId id = item && item->Database() == &database
                                        ? database.getOdDbObjectId(OdDbHandle(item->Handle()))
                                        : OdDbObjectId();
            if (id.isNull() || id.isErased() || OdDbEntity::cast(id.openObject().get()).isNull())
                return HmCadRefuse(E_INVALIDARG, QStringLiteral("Each item is an entity of the group's drawing."));
            ids.push_back(id);
        }
        // Reached only when each item has passed, so one bad item in an array leaves the group as
        // it was.
        for (const OdDbObjectId& id : ids) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.safeOpenObject(OdDb::kForWrite).get());
            if (append)
                HmCadGroups::Append(group, *entity);
            else
                HmCadGroups::Remove(group, *entity);
        }
        return S_OK;
    });
}
