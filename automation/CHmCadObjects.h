#pragma once

// The collections and objects of a drawing's database object: each names
// one object of the drawing by its handle and asks the drawing for it on
// every call. Collections list a symbol table's records, a block's
// entities or a dictionary's entries; Item takes an index from 0 or a
// name, which compares without regard to case as the drawing's names do.
// Objects answer the properties the drawing keeps for them: every object
// its Handle, ObjectName and ObjectID; a record its Name; a layer its
// Color, LayerOn, Freeze and Lock; an entity its Layer and Color; a
// coordinate system its origin and axes; a viewport the view it shows.

#include "automation/CHmCadDatabase.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDbSymbolTableRecord.h"

class CHmCadDbItem : public CHmDispatch
{
public:
    CHmCadDbItem(CHmCadDatabase* owner, OdUInt64 handle) : m_owner(owner), m_handle(handle) {}
    ~CHmCadDbItem() override;

    OdUInt64 Handle() const { return m_handle; }
    // The object's drawing and id; null once the drawing is gone.
    OdDbDatabase* Database() const { return m_owner ? m_owner->Database() : nullptr; }
    // The drawing is gone.
    void Unbind() { m_owner = nullptr; }

    HRESULT get_Handle(QString* handle);
    HRESULT get_ObjectName(QString* name);
    HRESULT get_ObjectID(int32_t* objectId);
    HRESULT get_Application(CHmDispatchPtr* application);
    HRESULT get_Name(QString* name);
    HRESULT put_Name(QString name);
    HRESULT Delete();

protected:
    // The frame of the members: E_FAIL when the drawing is gone, the
    // object erased or the drawing library raises an error.
    HRESULT WithObject(OdDb::OpenMode mode, const std::function<HRESULT(OdDbObject&)>& body) const;
    CHmCadDatabase* Owner() const { return m_owner; }

    // The members every object of a drawing has, for the tables of the
    // classes below.
    static void AddObjectMembers(CHmMemberTable& table, bool named);

private:
    CHmCadDatabase* m_owner;
    OdUInt64 m_handle;
};

class OdDbEntity;
class OdDbBlockTableRecord;
class CHmCadCollection : public CHmCadDbItem
{
public:
    // role: the database member that answers the collection (kDbLayers,
    // ...), or 0 for a block of the Blocks collection or a dictionary
    // inside another.
    CHmCadCollection(CHmCadDatabase* owner, OdUInt64 handle, CHmCadCollectionKind kind, int32_t role);

    const CHmMemberTable& Members() const override;
    CHmCadCollectionKind Kind() const { return m_kind; }

    HRESULT Item(const CHmDispVariant& index, CHmDispatchPtr* item);
    HRESULT get_Count(int32_t* count);
    HRESULT get__NewEnum(CHmDispatchPtr* enumerator);
    HRESULT Add(const CHmDispArgs& args, CHmDispatchPtr* item);
    // Entities added to a space (model space, a layout's block): a line
    // from two points, a circle from a centre and a positive radius.
    HRESULT AddLine(const CHmDispVariant& start, const CHmDispVariant& end, CHmDispatchPtr* item);
    HRESULT AddCircle(const CHmDispVariant& center, const CHmDispVariant& radius, CHmDispatchPtr* item);

    // The further entities a space or a block takes, each member made from
    // the client's arguments in order: arcs, points, texts, multiline
    // texts, light-weight, 2-D and 3-D polylines, ellipses, fit splines,
    // block references, rays, construction lines and solids. Bad arguments
    // are refused with the reason and add nothing.
    using EntityAdder = HRESULT (CHmCadCollection::*)(const CHmDispArgs& args, CHmDispatchPtr* item);
    struct EntityMember
    {
        const char* name;
        int32_t dispid;
        int requiredArgs;
        int maxArgs;
        EntityAdder add;
    };
    static const std::vector<EntityMember>& EntityMembers();
    HRESULT AddArc(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddPoint(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddText(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddMText(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddLightWeightPolyline(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddPolyline(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT Add3DPoly(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddEllipse(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddSpline(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT InsertBlock(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddRay(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddXline(const CHmDispArgs& args, CHmDispatchPtr* item);
    HRESULT AddSolid(const CHmDispArgs& args, CHmDispatchPtr* item);

private:
    // The objects listed, in the container's order.
    std::vector<OdDbObjectId> Listed(OdDbObject& container) const;
    // The object of that name, null when none.
    OdDbObjectId Named(OdDbObject& container, const QString& name) const;
    HRESULT AddRecord(OdDbDatabase& database, const CHmDispArgs& args, OdDbObjectId& made);
    // Appends the entity to this collection's block with the drawing's
    // defaults; finish, when given, then completes it (what the defaults
    // would overwrite, what needs it in the drawing), and its failure
    // takes the entity back out.
    HRESULT AddEntity(OdDbEntity* entity, CHmDispatchPtr* item,
                      const std::function<HRESULT(OdDbDatabase&, OdDbBlockTableRecord&)>& finish = {});

    CHmCadCollectionKind m_kind;
    int32_t m_role;
};

class OdDbDictionary;

// A point or a number given to make geometry: finite, or refused with the
// reason.
HRESULT HmCadReadPoint(const CHmDispVariant& value, OdGePoint3d& point);
HRESULT HmCadReadReal(const CHmDispVariant& value, double& number);

// Whether a reference to the block inserted, put into the block target,
// would make target hold itself: inserted is target or holds, at any depth,
// a reference to it.
bool HmCadBlockReaches(const OdDbObjectId& inserted, const OdDbObjectId& target);

// Named groups of entities, kept as GROUP objects of the group dictionary.
namespace HmCadGroups {
bool IsGroup(const OdDbObject& object);
// A new empty, named and selectable group of that name in the dictionary.
OdDbObjectId Make(OdDbDictionary& groups, const QString& name);
// The group's entities in order, erased ones left out.
std::vector<OdDbObjectId> Entities(const OdDbObject& group);
// Both open for write; appending an entity the group holds changes nothing.
void Append(OdDbObject& group, OdDbEntity& entity);
void Remove(OdDbObject& group, OdDbEntity& entity);
} // namespace HmCadGroups

class CHmCadObject : public CHmCadDbItem
{
public:
    enum Kind
    {
        kOther,
        kRecord,
        kLayer,
        kEntity,
        kNamedEntry,
        // A group: a named entry with its entities (Item, Count,
        // AppendItems, RemoveItems).
        kGroup,
        // A section plane: an entity with its live sectioning.
        kSection,
        // A named coordinate system: its Origin, XVector and YVector.
        kUcs,
        // A viewport of the model's window configuration: the view it
        // shows (Center, Height, Width, Target, Direction).
        kViewportRecord,
        // A viewport of a sheet: an entity, and where it stands on the
        // sheet and what it shows of the model.
        kViewport
    };
    CHmCadObject(CHmCadDatabase* owner, OdUInt64 handle, Kind kind);

    const CHmMemberTable& Members() const override;

    HRESULT get_Color(int32_t* color);
    HRESULT put_Color(int32_t color);
    HRESULT get_LayerOn(VARIANT_BOOL* on);
    HRESULT put_LayerOn(VARIANT_BOOL on);
    HRESULT get_Freeze(VARIANT_BOOL* frozen);
    HRESULT put_Freeze(VARIANT_BOOL frozen);
    HRESULT get_Lock(VARIANT_BOOL* locked);
    HRESULT put_Lock(VARIANT_BOOL locked);
    HRESULT get_Layer(QString* layer);
    HRESULT put_Layer(QString layer);
    HRESULT GroupItem(const CHmDispVariant& index, CHmDispatchPtr* item);
    HRESULT get_GroupCount(int32_t* count);
    HRESULT get_LiveSectionEnabled(VARIANT_BOOL* on);
    HRESULT put_LiveSectionEnabled(VARIANT_BOOL on);
    // Entities of this group's drawing, one or an array of them; every one
    // is checked before the group changes.
    HRESULT ChangeItems(const CHmDispVariant& objects, bool append);

    // Coordinate systems and viewports (CHmCadObjectViews.cpp). Points and
    // vectors go as arrays of reals; a vector set is a direction, which a
    // zero vector is not.
    HRESULT get_Origin(CHmDispVariant* point);
    HRESULT put_Origin(CHmDispVariant point);
    HRESULT get_XVector(CHmDispVariant* vector);
    HRESULT put_XVector(CHmDispVariant vector);
    HRESULT get_YVector(CHmDispVariant* vector);
    HRESULT put_YVector(CHmDispVariant vector);
    HRESULT get_Center(CHmDispVariant* point);
    HRESULT put_Center(CHmDispVariant point);
    HRESULT get_Height(double* height);
    HRESULT put_Height(double height);
    HRESULT get_Width(double* width);
    HRESULT put_Width(double width);
    HRESULT get_Target(CHmDispVariant* point);
    HRESULT put_Target(CHmDispVariant point);
    HRESULT get_Direction(CHmDispVariant* vector);
    HRESULT put_Direction(CHmDispVariant vector);
    HRESULT get_ViewCenter(CHmDispVariant* point);
    HRESULT put_ViewCenter(CHmDispVariant point);
    HRESULT get_ViewHeight(double* height);
    HRESULT put_ViewHeight(double height);
    HRESULT get_Number(int32_t* number);
    // The members of the kinds above.
    static void AddViewMembers(CHmMemberTable& table, Kind kind);

private:
    // A layer's flag as a Boolean (meansYes: the flag's value that reads
    // as true), and setting it.
    HRESULT ReadLayerFlag(bool (OdDbLayerTableRecord::*read)() const, bool meansYes, VARIANT_BOOL* value);
    HRESULT WriteLayerFlag(void (OdDbLayerTableRecord::*write)(bool), bool value);

    Kind m_kind;
};
