#pragma once

// The SelectionSets collection of a Document and its selection sets. The
// sets themselves live in the drawing's table of live selection sets, the
// one add-on modules use: Count and Item follow that table's order, so a set
// an add-on made is counted (Item refuses it: it has no object here). Each
// object this collection made holds its set; Delete takes the set out of
// the table and out of the collection, so no later set can be mistaken for
// it.
//
// Selecting members fill a set through the selection engine in the drawing's
// active view, optionally through a filter of group codes and values;
// entities arrive as the drawing's automation objects, and a client's entity
// objects are found again through their ObjectID.

#include "dispatch/CHmDispatch.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxObject.h"

#include <functional>
#include <map>

class CHmDocument;
class CHmSelectionSetImplPrivate;
class CHmView;
class CZEBSelectionSet;
class CZEBWrapper;
class OdDbDatabase;
class OdResBuf;
typedef OdSmartPtr<CZEBSelectionSet> CZEBSelectionSetPtr;

// AcSelect.
enum CHmCadSelectMode : int32_t
{
    acSelectionSetWindow = 0,
    acSelectionSetCrossing = 1,
    acSelectionSetFence = 2,
    acSelectionSetPrevious = 3,
    acSelectionSetLast = 4,
    acSelectionSetAll = 5,
    acSelectionSetWindowPolygon = 6,
    acSelectionSetCrossingPolygon = 7
};

class CHmCadSelectionSets;

class CHmCadSelectionSet : public CHmDispatch
{
public:
    CHmCadSelectionSet() = default;
    const CHmMemberTable& Members() const override;

    // Binds the object (either may be null).
    void Init(CHmDocument* document, const CZEBSelectionSetPtr& set);
    void SetName(const QString& name) { m_name = name; }
    void SetCollection(CHmCadSelectionSets* collection) { m_collection = collection; }
    CZEBSelectionSet* EngineSet() const { return m_set.get(); }

    HRESULT Item(const CHmDispVariant& index, CHmDispatchPtr* entity);
    HRESULT get_Count(int32_t* count);
    HRESULT get__NewEnum(CHmDispatchPtr* enumerator);
    HRESULT get_Name(QString* name);
    HRESULT Highlight(VARIANT_BOOL on);
    HRESULT Erase();
    HRESULT Update();
    HRESULT get_Application(CHmDispatchPtr* application);
    HRESULT AddItems(const CHmDispVariant& objects);
    HRESULT RemoveItems(const CHmDispVariant& objects);
    HRESULT Clear();
    HRESULT Select(int32_t mode, const CHmDispVariant& point1, const CHmDispVariant& point2,
                   const CHmDispVariant& filterType, const CHmDispVariant& filterData);
    HRESULT SelectAtPoint(const CHmDispVariant& point, const CHmDispVariant& filterType,
                          const CHmDispVariant& filterData);
    HRESULT SelectByPolygon(int32_t mode, const CHmDispVariant& points, const CHmDispVariant& filterType,
                            const CHmDispVariant& filterData);
    HRESULT SelectOnScreen(const CHmDispVariant& filterType, const CHmDispVariant& filterData);
    HRESULT Delete();

private:
    ~CHmCadSelectionSet() override;

    // The frame of the members: E_FAIL while unbound, after Delete, once an
    // add-on let the set go, or when the drawing library raises an error.
    HRESULT Bound(const std::function<HRESULT(CZEBSelectionSet&, OdDbDatabase&)>& body) const;
    // A selection step: the filter built, the engine run in the active
    // view, what it found added to the set.
    typedef std::function<HRESULT(CHmSelectionSetImplPrivate&, const CHmView*, const OdResBuf*)> Step;
    HRESULT Gather(const CHmDispVariant& filterType, const CHmDispVariant& filterData, const Step& step);
    // Each entity object of the value (one object, or an array of them when
    // single is false) handed to use by its id; stops at the first failure.
    HRESULT EachEntity(const CHmDispVariant& objects, bool single, OdDbDatabase& database,
                       const std::function<void(const OdDbObjectId&)>& use) const;

    CHmDocument* m_document = nullptr;
    CZEBSelectionSetPtr m_set;
    QString m_name;
    CHmCadSelectionSets* m_collection = nullptr;
};

class CHmCadSelectionSets : public CHmDispatch
{
public:
    CHmCadSelectionSets() = default;
    const CHmMemberTable& Members() const override;

    // Binds (or unbinds, with null) the collection and every set it made.
    void SetDocument(CHmDocument* document);
    // The object made for that set, null when none.
    CHmCadSelectionSet* FindSelectionSet(const CZEBSelectionSet* set) const;
    // A set's object was deleted: it leaves the collection.
    void Forget(const CZEBSelectionSet* set);
    // The Application, through the Document that owns the collection.
    void SetApplicationSource(std::function<HRESULT(CHmDispatchPtr*)> source) { m_application = std::move(source); }
    HRESULT Application(CHmDispatchPtr* application) const;

    HRESULT Item(const CHmDispVariant& index, CHmDispatchPtr* set);
    HRESULT get_Count(int32_t* count);
    HRESULT get__NewEnum(CHmDispatchPtr* enumerator);
    HRESULT get_Application(CHmDispatchPtr* application) { return Application(application); }
    HRESULT Add(const QString& name, CHmDispatchPtr* set);
    // A new member of the collection holding the document's pick-first
    // entities as they are now.
    HRESULT AddPickfirstCopy(CHmDispatchPtr* set);
    // The one member that follows the document's current selection: made on
    // the first request, given the current selection's entities on each.
    HRESULT CurrentSelection(CHmDispatchPtr* set);

private:
    ~CHmCadSelectionSets() override;
    CZEBWrapper* Wrapper() const;

    CHmDocument* m_document = nullptr;
    std::map<const CZEBSelectionSet*, CHmRefPtr<CHmCadSelectionSet>> m_objects;
    std::function<HRESULT(CHmDispatchPtr*)> m_application;
    const CZEBSelectionSet* m_current = nullptr;
};
