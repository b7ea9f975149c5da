/*
 * Gives automation clients selection sets of a drawing: a collection creates them, and each set
 * can be filled, searched into, highlighted, erased and deleted. An automation object is only a
 * front; the entity ids live in an engine set that the document's wrapper keeps in its list of
 * live sets. Calls on a set pass through Bound, which checks that list first, and the four
 * selecting calls go on through Gather, which runs a fresh selection engine and appends what it
 * found. The collection's map, keyed by the engine set's address, ties the two halves together
 * until Delete or the loss of the document parts them.
 */
#include "automation/CHmCadSelectionSets.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/HmSelectionFilterConversion.h"
#include "automation/HmUserRequest.h"
#include "dispatch/HmPointConversion.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "input/CHmUserIOImpl.h"
#include "render/CHmSelectionFilter.h"
#include "render/CHmSelectionSet.h"
#include "render/CHmView.h"

#include <QCoreApplication>

namespace {

// Null when the document has no implementation object, so callers can test this one result instead
// of both steps.
OdDbDatabase* DatabaseOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? own->GetDatabase() : nullptr;
}

// The dynamic_cast gives null when the document's API object is of another type, which callers
// treat like a missing document.
CZEBWrapper* WrapperOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CZEBWrapper*>(own->GetHmAPI()) : nullptr;
}

// The context string is part of the key under which Qt looks up a translation; another string here
// would leave the messages of this code untranslated.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCadSelectionSet", text);
}

// The entity an automation object stands for, by the ObjectID it gives:
// E_NOINTERFACE for an object without one or one that is no entity,
// E_INVALIDARG for a number the process never handed out for this drawing.
HRESULT EntityIdOf(CHmDispatch* object, OdDbDatabase& database, OdDbObjectId& id)
{
    // The object is asked through its dispatch interface, not cast, so anything with a readable
    // ObjectID will do. The number is turned into a database and a handle, and the handle into an
    // id of that database. Callers may use the id only when the result is a success.
    if (!object)
        return E_POINTER;
    int32_t dispid = 0;
    if (HmFailed(object->GetIDOfName(QStringLiteral("ObjectID"), dispid)))
        return E_NOINTERFACE;
    CHmDispVariant value;
    HRESULT hr = object->Invoke(dispid, kHmInvokeGet, {}, value);
    if (HmFailed(hr))
        return hr;
    CHmDispVariant number;
    if (HmFailed(hr = value.ChangeType(number, VT_I4)))
        return hr;
    OdUInt64 handle = 0;
    // An ObjectID is a number of the whole process, not of one drawing, so the owner must be
    // compared with this database. Without that test an entity of a second open drawing would come
    // in by a handle that may mean something else here.
    CHmCadDatabase* owner = CHmCadDatabase::OwnerOfObjectId(int32_t(number.Integer()), handle);
    if (!owner || owner->Database() != &database)
        return HmCadRefuse(E_INVALIDARG, Tr("No entity of the drawing has the ObjectID %1.").arg(number.Integer()));
    // The handle can outlive its entity: one erased since the client read the number still has an
    // id, so both a null and an erased id are refused.
    id = database.getOdDbObjectId(OdDbHandle(handle));
    if (id.isNull() || id.isErased())
        return HmCadRefuse(E_INVALIDARG, Tr("No entity of the drawing has the ObjectID %1.").arg(number.Integer()));
    // Objects such as layers have ids as well but cannot be selected; the cast gives null for
    // them.
    if (OdDbEntity::cast(id.openObject().get()).isNull())
        return E_NOINTERFACE;
    return S_OK;
}

} // namespace

// ---- one set ----------------------------------------------------------------------------------

CHmCadSelectionSet::~CHmCadSelectionSet() = default;

// Runs again whenever the collection's document changes. With two nulls it unbinds the object,
// after which Bound refuses its calls while the client may still hold it.
void CHmCadSelectionSet::Init(CHmDocument* document, const CZEBSelectionSetPtr& set)
{
    m_document = document;
    m_set = set;
}

// The gate for calls that need the set's drawing. The check is made anew on each call because the
// document, its wrapper or the set can go between two calls; the body then gets references it need
// not test.
HRESULT CHmCadSelectionSet::Bound(const std::function<HRESULT(CZEBSelectionSet&, OdDbDatabase&)>& body) const
{
    return HmWithDocumentDrawing(m_document, [&](OdDbDatabase& database) {
        CZEBWrapper* wrapper = WrapperOf(m_document);
        // A set an add-on let go of is gone, though this object still holds it.
        if (!wrapper || m_set.isNull() || !wrapper->SelectionSets().IsLive(m_set.get()))
            return E_FAIL;
        return body(*m_set, database);
    });
}

// Positions count from 0. The result is emptied before the index is read, so a refused index
// leaves no older object in it.
HRESULT CHmCadSelectionSet::Item(const CHmDispVariant& index, CHmDispatchPtr* entity)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        if (!entity)
            return E_INVALIDARG;
        *entity = CHmDispatchPtr();
        CHmDispVariant position;
        const HRESULT hr = index.ChangeType(position, VT_I4);
        if (HmFailed(hr))
            return hr;
        // One comparison covers both ends of the range: -1 becomes 4294967295 as an unsigned
        // number and fails the size test just as 3 does in a set of three.
        const uint32_t at = uint32_t(int32_t(position.Integer()));
        if (at >= set.Ids().size())
            return E_INVALIDARG;
        *entity = CHmCadDatabase::Of(&database)->ObjectFor(set.Ids()[at]);
        return *entity ? S_OK : E_FAIL;
    });
}

HRESULT CHmCadSelectionSet::get_Count(int32_t* count)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase&) {
        *count = int32_t(set.Ids().size());
        return S_OK;
    });
}

HRESULT CHmCadSelectionSet::get__NewEnum(CHmDispatchPtr* enumerator)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        // The list is filled completely before the enumerator exists, so adding to or clearing the
        // set during a client's loop does not alter that list. One entity without an automation
        // object fails the whole call rather than being left out.
        auto values = std::make_shared<std::vector<CHmDispVariant>>();
        for (const OdDbObjectId& id : set.Ids()) {
            CHmDispatchPtr entity = CHmCadDatabase::Of(&database)->ObjectFor(id);
            if (!entity)
                return E_FAIL;
            values->push_back(CHmDispVariant::Object(entity.get()));
        }
        *enumerator = CHmDispatchPtr(new CHmEnumVariant(values));
        return S_OK;
    });
}

// The name belongs to this object, not to the engine set, and nothing here looks a set up by it.
HRESULT CHmCadSelectionSet::get_Name(QString* name)
{
    return Bound([&](CZEBSelectionSet&, OdDbDatabase&) {
        *name = m_name;
        return S_OK;
    });
}

HRESULT CHmCadSelectionSet::Highlight(VARIANT_BOOL on)
{
    // The drawing shows its pick-first set highlighted: the set's entities
    // join it, or leave it.
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase&) {
        CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
        CHmMainSelectionSet* shown = own ? own->GetMainSelectionSet() : nullptr;
        if (!shown)
            return E_FAIL;
        // Only the document's shown selection changes; this set keeps its ids either way.
        // Switching off also takes out entities that the user had picked, as no record is kept of
        // who put them there.
        for (const OdDbObjectId& id : set.Ids())
            if (on)
                shown->Append(id, false);
            else
                shown->Remove(id);
        // One redraw after the loop serves all the entities, instead of one for each.
        own->Redraw();
        return S_OK;
    });
}

HRESULT CHmCadSelectionSet::Erase()
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        // A copy, so the loop does not run over the set's own list while entities are being
        // erased.
        const std::vector<OdDbObjectId> ids = set.Ids();
        const HRESULT hr = CHmCadDatabase::Of(&database)->Change([&](OdDbDatabase&) {
            for (const OdDbObjectId& id : ids) {
                // The set may hold entities erased since they were added. They are passed over, as
                // is one that does not open for writing, and neither makes the call fail.
                if (id.isErased())
                    continue;
                OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
                if (!object.isNull())
                    object->erase(true);
            }
            return S_OK;
        });
        // The ids are dropped only once the change has gone through; after a failure the set still
        // names its entities and the client can try again.
        if (HmSucceeded(hr))
            set.Clear();
        return hr;
    });
}

HRESULT CHmCadSelectionSet::Update()
{
    return Bound([&](CZEBSelectionSet&, OdDbDatabase&) {
        if (CHmDocumentImpl* own = CHmDocumentImpl::From(m_document))
            own->Redraw();
        return S_OK;
    });
}

HRESULT CHmCadSelectionSet::get_Application(CHmDispatchPtr* application)
{
    return Bound([&](CZEBSelectionSet&, OdDbDatabase&) {
        // The collection may be destroyed before a set that a client still holds; its destructor
        // nulls this pointer, and the general answer is then used.
        return m_collection ? m_collection->Application(application) : HmApplicationProperty(nullptr, application);
    });
}

// Turns an argument into entity ids and passes them to the caller's action one by one. With single
// set, a lone object is accepted too: AddItems allows that, while for RemoveItems a lone object
// falls through to the array test and gives E_INVALIDARG.
HRESULT CHmCadSelectionSet::EachEntity(const CHmDispVariant& objects, bool single, OdDbDatabase& database,
                                       const std::function<void(const OdDbObjectId&)>& use) const
{
    OdDbObjectId id;
    if (objects.Type() == VT_DISPATCH && single) {
        const HRESULT hr = EntityIdOf(objects.ObjectValue(), database, id);
        if (HmSucceeded(hr))
            use(id);
        return hr;
    }
    const auto& array = objects.ArrayValue();
    // VT_ARRAY is a flag joined to the element type, as in 0x2009 for an array of objects, so it
    // is tested as a bit and not by equality.
    if (!(objects.Type() & VT_ARRAY) || !array || array->Dimensions() != 1)
        return E_INVALIDARG;
    // The lower bound is the client's choice: an array from 1 to 3 is read at 1, 2 and 3. The
    // starting values 0 and -1 describe an empty array, for which the loop does not run and the
    // call succeeds.
    int32_t lower = 0, upper = -1;
    array->GetLBound(1, lower);
    array->GetUBound(1, upper);
    for (int32_t index = lower; index <= upper; ++index) {
        CHmDispVariant element;
        HRESULT hr = array->GetElement(index, element);
        // An empty slot is reported as a missing object, any other value that is no object as one
        // of the wrong kind.
        if (HmSucceeded(hr) && element.Type() != VT_DISPATCH)
            hr = element.Type() == VT_EMPTY ? E_POINTER : E_NOINTERFACE;
        if (HmSucceeded(hr))
            hr = EntityIdOf(element.ObjectValue(), database, id);
        // The first bad element ends the call, but the action has already run for those before it:
        // if the third of five fails, two have been added or removed.
        if (HmFailed(hr))
            return hr;
        use(id);
    }
    return S_OK;
}

HRESULT CHmCadSelectionSet::AddItems(const CHmDispVariant& objects)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        return EachEntity(objects, true, database, [&](const OdDbObjectId& id) { set.Append(id); });
    });
}

HRESULT CHmCadSelectionSet::RemoveItems(const CHmDispVariant& objects)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        return EachEntity(objects, false, database, [&](const OdDbObjectId& id) { set.Remove(id); });
    });
}

HRESULT CHmCadSelectionSet::Clear()
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase&) {
        set.Clear();
        return S_OK;
    });
}

// The common frame of the selecting calls. The filter is built first, so a malformed one is
// refused before any engine exists; then the step fills the engine, and only its success lets the
// ids reach the set. What the set already held stays, so successive selections add up.
HRESULT CHmCadSelectionSet::Gather(const CHmDispVariant& filterType, const CHmDispVariant& filterData,
                                   const Step& step)
{
    return Bound([&](CZEBSelectionSet& set, OdDbDatabase& database) {
        OdResBufPtr filter;
        HRESULT hr = HmBuildFilterResBuf(filterType, filterData, &database, filter);
        if (HmFailed(hr))
            return hr;
        CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
        if (!input)
            return E_FAIL;
        // Each call gets an engine of its own, so nothing found by an earlier call or left by a
        // failed step can slip into this result.
        std::unique_ptr<CHmSelectionSetImplPrivate> engine = input->CreateSelectionEngine();
        hr = step(*engine, input->GetDocumentView(), filter.get());
        if (HmFailed(hr))
            return hr;
        for (const OdDbObjectId& id : engine->GetIdArray())
            set.Append(id);
        return hr;
    });
}

// The two points are read only for the window and crossing modes; the other modes ignore whatever
// was passed. An unknown mode fails inside the step, so the set remains as it was.
HRESULT CHmCadSelectionSet::Select(int32_t mode, const CHmDispVariant& point1, const CHmDispVariant& point2,
                                   const CHmDispVariant& filterType, const CHmDispVariant& filterData)
{
    return Gather(filterType, filterData,
                  [&](CHmSelectionSetImplPrivate& engine, const CHmView* view, const OdResBuf* filter) -> HRESULT {
                      switch (mode) {
                      case acSelectionSetWindow:
                      case acSelectionSetCrossing: {
                          OdGePoint3d first, second;
                          HRESULT hr = VariantToPoint(point1, first);
                          if (HmSucceeded(hr))
                              hr = VariantToPoint(point2, second);
                          if (HmFailed(hr))
                              return hr;
                          if (mode == acSelectionSetWindow)
                              engine.SelectByWindow(first, second, view, filter);
                          else
                              engine.SelectByCrossingWindow(first, second, view, filter);
                          return S_OK;
                      }
                      case acSelectionSetPrevious:
                          engine.SelectPrevious(filter);
                          return S_OK;
                      case acSelectionSetLast: {
                          // The last entity counts only when it passes the filter.
                          engine.SelectLast();
                          // SelectLast takes no filter, unlike its neighbours, so the test is made
                          // here on what it found. If nothing passes, the engine ends up empty and
                          // the call still succeeds, adding nothing.
                          if (filter) {
                              const CHmSelectionFilter test(filter);
                              OdDbObjectIdArray kept;
                              for (const OdDbObjectId& id : engine.GetIdArray()) {
                                  OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
                                  if (!entity.isNull() && test.Matches(*entity))
                                      kept.push_back(id);
                              }
                              // The unfiltered result has to go before the kept ids are put in its
                              // place.
                              engine.Clear();
                              engine.SetIdArray(kept, false);
                          }
                          return S_OK;
                      }
                      case acSelectionSetAll:
                          engine.SelectAll(filter);
                          return S_OK;
                      default:
                          return E_FAIL;
                      }
                  });
}

HRESULT CHmCadSelectionSet::SelectAtPoint(const CHmDispVariant& point, const CHmDispVariant& filterType,
                                          const CHmDispVariant& filterData)
{
    return Gather(filterType, filterData,
                  [&](CHmSelectionSetImplPrivate& engine, const CHmView* view, const OdResBuf* filter) -> HRESULT {
                      OdGePoint3d given;
                      const HRESULT hr = VariantToPoint(point, given);
                      if (HmFailed(hr))
                          return hr;
                      // The point is one of the drawing's user coordinate system.
                      OdDbDatabase* database = DatabaseOf(m_document);
                      const OdGeVector3d x = database->getUCSXDIR(), y = database->getUCSYDIR();
                      OdGeMatrix3d fromUcs;
                      // The third axis is the cross product of the other two. With the origin at
                      // (10,5,0), x along (0,1,0) and y along (-1,0,0), the given point (2,3,0)
                      // becomes (10-3, 5+2, 0), that is (7,7,0).
                      fromUcs.setCoordSystem(database->getUCSORG(), x, y, x.crossProduct(y));
                      CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
                      // The pick aperture comes from the document's input object, so a point given
                      // by a client has the same reach as the setting held there.
                      engine.SelectByPoint(fromUcs * given, input->PickAperture(), view, filter, true);
                      return S_OK;
                  });
}

HRESULT CHmCadSelectionSet::SelectByPolygon(int32_t mode, const CHmDispVariant& points,
                                            const CHmDispVariant& filterType, const CHmDispVariant& filterData)
{
    return Gather(filterType, filterData,
                  [&](CHmSelectionSetImplPrivate& engine, const CHmView* view, const OdResBuf* filter) -> HRESULT {
                      OdArray<OdGePoint3d> corners;
                      // The corners are converted before the mode is looked at, so with both wrong
                      // the client gets the error about the points.
                      const HRESULT hr = VariantToPointArray(points, corners);
                      if (HmFailed(hr))
                          return hr;
                      switch (mode) {
                      case acSelectionSetFence: engine.SelectByFence(corners, view, filter); return S_OK;
                      case acSelectionSetWindowPolygon: engine.SelectByPolygon(corners, view, filter); return S_OK;
                      case acSelectionSetCrossingPolygon:
                          engine.SelectByCrossingPolygon(corners, view, filter);
                          return S_OK;
                      default: return E_FAIL;
                      }
                  });
}

HRESULT CHmCadSelectionSet::SelectOnScreen(const CHmDispVariant& filterType, const CHmDispVariant& filterData)
{
    return Gather(filterType, filterData,
                  [&](CHmSelectionSetImplPrivate& engine, const CHmView*, const OdResBuf* filter) -> HRESULT {
                      // Needs no test, because Gather has already turned away a document without
                      // an input object.
                      CHmUserIOImpl* input = CHmUserIOImpl::Of(m_document);
                      // The user fills this call's engine, not the set, which is why an abandoned
                      // selection can leave the set untouched. Any result but kNormal counts as
                      // cancelled.
                      const int result = HmRunUserRequest(m_document, [&] {
                          return input->SelectEntities(1, engine, 0x7F1FF, QString(), QString(), filter, nullptr,
                                                       false, 0x79, nullptr);
                      });
                      if (result == CHmUserIOImpl::kNormal)
                          return S_OK;
                      // A cancelled selection adds nothing, and the client hears of it.
                      engine.Clear();
                      return HmCadRefuse(E_ABORT, Tr("The selection was cancelled."));
                  });
}

// Does not go through Bound, so a set that an add-on has already let go of can still be deleted. A
// second call finds no engine set and succeeds without doing anything; only an object with no
// document fails.
HRESULT CHmCadSelectionSet::Delete()
{
    if (!m_document)
        return E_FAIL;
    if (m_set.isNull())
        return S_OK;
    // The local pointer keeps the engine set in being to the end of the call, because its address
    // is still needed to release it and to find its entry in the collection.
    const CZEBSelectionSetPtr set = m_set;
    m_set = CZEBSelectionSetPtr();
    if (CZEBWrapper* wrapper = WrapperOf(m_document))
        if (wrapper->SelectionSets().IsLive(set.get()))
            wrapper->SelectionSets().Release(set.get());
    // Out of the collection too: no later set can be taken for this one.
    if (CHmCadSelectionSets* collection = std::exchange(m_collection, nullptr))
        collection->Forget(set.get());
    return S_OK;
}

// Built on the first call and then shared by all sets. Clients may have stored the numbers, so an
// existing one must keep its meaning; 0 is the standard number of the default member and -4 that
// of the enumerator.
const CHmMemberTable& CHmCadSelectionSet::Members() const
{
    static const CHmMemberTable table = [] {
        typedef CHmCadSelectionSet S;
        CHmMemberTable members(QStringLiteral("ICadSelectionSet"));
        CHmMemberTableBuilder<S>(members)
            .Method("Item", 0, 1, 1,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr entity;
                        const HRESULT hr = self.Item(args[0], &entity);
                        result = CHmDispVariant::Object(entity.get());
                        return hr;
                    })
            .Get("Count", 1, &S::get_Count)
            .Get("_NewEnum", -4, &S::get__NewEnum)
            .Get("Name", 2, &S::get_Name)
            .Method("Highlight", 3, 1, 1,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) {
                        VARIANT_BOOL on = VARIANT_FALSE;
                        const HRESULT hr = HmFromVariant(args[0], on);
                        return HmFailed(hr) ? hr : self.Highlight(on);
                    })
            .Method("Erase", 4, &S::Erase)
            .Method("Update", 5, &S::Update)
            .Get("Application", 6, &S::get_Application)
            .Method("AddItems", 7, 1, 1,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) { return self.AddItems(args[0]); })
            .Method("RemoveItems", 8, 1, 1,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) { return self.RemoveItems(args[0]); })
            .Method("Clear", 9, &S::Clear)
            .Method("Select", 10, 1, 5,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) {
                        int32_t mode = 0;
                        const HRESULT hr = HmFromVariant(args[0], mode);
                        // Only the mode is required, yet the optional slots are read too; Select
                        // itself decides which of them matter for the mode.
                        return HmFailed(hr) ? hr : self.Select(mode, args[1], args[2], args[3], args[4]);
                    })
            .Method("SelectAtPoint", 11, 1, 3,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) {
                        return self.SelectAtPoint(args[0], args[1], args[2]);
                    })
            .Method("SelectByPolygon", 12, 2, 4,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) {
                        int32_t mode = 0;
                        const HRESULT hr = HmFromVariant(args[0], mode);
                        return HmFailed(hr) ? hr : self.SelectByPolygon(mode, args[1], args[2], args[3]);
                    })
            .Method("SelectOnScreen", 13, 0, 2,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant&) {
                        return self.SelectOnScreen(args[0], args[1]);
                    })
            .Method("Delete", 14, &S::Delete);
        return members;
    }();
    return table;
}

// ---- the collection ----------------------------------------------------------------------------

CHmCadSelectionSets::~CHmCadSelectionSets()
{
    // Clients can hold set objects longer than the collection lives; without this their
    // Application and Delete calls would follow a dangling pointer.
    for (auto& entry : m_objects)
        entry.second->SetCollection(nullptr);
}

// Asks for the database as well, so the collection refuses its calls for a document that has no
// drawing, even if its API object is there.
CZEBWrapper* CHmCadSelectionSets::Wrapper() const
{
    return DatabaseOf(m_document) ? WrapperOf(m_document) : nullptr;
}

// With a new document the objects keep their engine sets and only learn the new pointer. With null
// they lose both, and the map is emptied.
void CHmCadSelectionSets::SetDocument(CHmDocument* document)
{
    m_document = document;
    for (auto& entry : m_objects)
        entry.second->Init(document, document ? CZEBSelectionSetPtr(entry.second->EngineSet()) : CZEBSelectionSetPtr());
    if (!document) {
        // The drawing's sets went with it; the objects stay, unbound.
        for (auto& entry : m_objects)
            entry.second->SetCollection(nullptr);
        // Comes after the loop above: dropping the references first would leave no way to reach
        // the objects that clients still hold.
        m_objects.clear();
    }
}

// The address is only compared, never followed, so a null or outdated pointer is harmless and
// simply finds nothing.
CHmCadSelectionSet* CHmCadSelectionSets::FindSelectionSet(const CZEBSelectionSet* set) const
{
    auto found = m_objects.find(set);
    return found == m_objects.end() ? nullptr : found->second.get();
}

void CHmCadSelectionSets::Forget(const CZEBSelectionSet* set)
{
    m_objects.erase(set);
}

HRESULT CHmCadSelectionSets::Application(CHmDispatchPtr* application) const
{
    if (!application)
        return E_INVALIDARG;
    // The stored function, when there is one, takes precedence over the general answer.
    return m_application ? m_application(application) : HmApplicationProperty(nullptr, application);
}

HRESULT CHmCadSelectionSets::Add(const QString& name, CHmDispatchPtr* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = CHmDispatchPtr();
    CZEBWrapper* wrapper = Wrapper();
    if (!wrapper)
        return E_FAIL;
    // No test of the name: two sets may carry the same one.
    CZEBSelectionSetPtr set = CZEBSelectionSets::Create(m_document);
    // The set must be in the wrapper's list before a client can use the object, since Bound asks
    // that list on each call.
    wrapper->SelectionSets().Add(set.get());
    CHmRefPtr<CHmCadSelectionSet> object(new CHmCadSelectionSet());
    object->Init(m_document, set);
    object->SetName(name);
    object->SetCollection(this);
    // The map's reference keeps the object alive after the client lets go of it, so Item can hand
    // out the same object later. It ends with Delete, a null document or the collection itself.
    m_objects[set.get()] = object;
    *out = CHmDispatchPtr(object.get());
    return S_OK;
}

namespace {

// The entities the user picked in the document before any command.
std::vector<OdDbObjectId> PickfirstOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmMainSelectionSet* pickfirst = own ? own->GetMainSelectionSet() : nullptr;
    return pickfirst ? pickfirst->GetIds() : std::vector<OdDbObjectId>();
}

// Replaces the contents but not the object, so references a client already has show the new
// entities. An unbound object is left alone.
void Refill(CHmCadSelectionSet& object, CHmDocument* document)
{
    if (CZEBSelectionSet* set = object.EngineSet()) {
        set->Clear();
        for (const OdDbObjectId& id : PickfirstOf(document))
            set->Append(id);
    }
}

} // namespace

// Each call makes a further set with the picks of that moment; later picks do not change it. The
// cast is sound because Add has just put a set object there.
HRESULT CHmCadSelectionSets::AddPickfirstCopy(CHmDispatchPtr* out)
{
    const HRESULT hr = Add(QStringLiteral("PICKFIRST"), out);
    if (HmSucceeded(hr))
        Refill(*static_cast<CHmCadSelectionSet*>(out->get()), m_document);
    return hr;
}

HRESULT CHmCadSelectionSets::CurrentSelection(CHmDispatchPtr* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = CHmDispatchPtr();
    CZEBWrapper* wrapper = Wrapper();
    if (!wrapper)
        return E_FAIL;
    // The remembered address serves as a key only. After Delete or a change to no document it
    // finds nothing; after an add-on's release the object may still be found but is no longer
    // live. In each case a new set is made.
    CHmCadSelectionSet* current = m_current ? FindSelectionSet(m_current) : nullptr;
    if (!current || !current->EngineSet() || !wrapper->SelectionSets().IsLive(current->EngineSet())) {
        const HRESULT hr = Add(QStringLiteral("CURRENT"), out);
        if (HmFailed(hr))
            return hr;
        current = static_cast<CHmCadSelectionSet*>(out->get());
        m_current = current->EngineSet();
    }
    // One object is reused from call to call, so a client that kept an earlier result sees it
    // change to the present picks. AddPickfirstCopy is the way to a copy that stays.
    Refill(*current, m_document);
    *out = CHmDispatchPtr(current);
    return S_OK;
}

HRESULT CHmCadSelectionSets::Item(const CHmDispVariant& index, CHmDispatchPtr* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = CHmDispatchPtr();
    CZEBWrapper* wrapper = Wrapper();
    if (!wrapper)
        return E_FAIL;
    CHmDispVariant position;
    // An unsigned 16-bit position, so the reach is 0 to 65535, and a value that does not convert
    // returns the conversion's own error. Sets are not looked up by name.
    const HRESULT hr = index.ChangeType(position, VT_UI2);
    if (HmFailed(hr))
        return hr;
    // Sets an add-on made are counted but have no object here.
    CHmCadSelectionSet* object = FindSelectionSet(wrapper->SelectionSets().At(size_t(position.Integer())));
    if (!object)
        return E_INVALIDARG;
    *out = CHmDispatchPtr(object);
    return S_OK;
}

HRESULT CHmCadSelectionSets::get_Count(int32_t* count)
{
    CZEBWrapper* wrapper = Wrapper();
    if (!wrapper)
        return E_FAIL;
    *count = int32_t(wrapper->SelectionSets().LiveCount());
    return S_OK;
}

HRESULT CHmCadSelectionSets::get__NewEnum(CHmDispatchPtr* enumerator)
{
    CZEBWrapper* wrapper = Wrapper();
    if (!wrapper)
        return E_FAIL;
    auto values = std::make_shared<std::vector<CHmDispVariant>>();
    // Positions without an object are skipped, so a client can get fewer sets than Count tells.
    // With a client's set at 0, an add-on's at 1 and a client's at 2, Count gives 3, the
    // enumerator yields two, and Item refuses 1 but accepts 2.
    for (size_t position = 0; position < wrapper->SelectionSets().LiveCount(); ++position)
        if (CHmCadSelectionSet* object = FindSelectionSet(wrapper->SelectionSets().At(position)))
            values->push_back(CHmDispVariant::Object(object));
    *enumerator = CHmDispatchPtr(new CHmEnumVariant(values));
    return S_OK;
}

// Shared by all collections and built once, under the same rule that a published number keeps its
// meaning.
const CHmMemberTable& CHmCadSelectionSets::Members() const
{
    static const CHmMemberTable table = [] {
        typedef CHmCadSelectionSets S;
        CHmMemberTable members(QStringLiteral("ICadSelectionSets"));
        CHmMemberTableBuilder<S>(members)
            .Method("Item", 0, 1, 1,
                    [](S& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr set;
                        const HRESULT hr = self.Item(args[0], &set);
                        result = CHmDispVariant::Object(set.get());
                        return hr;
                    })
            .Get("Count", 1, &S::get_Count)
            .Get("_NewEnum", -4, &S::get__NewEnum)
            .Get("Application", 1610743811, &S::get_Application)
            .Method("Add", 2, 1, 1, [](S& self, const CHmDispArgs& args, CHmDispVariant& result) {
                QString name;
                // An empty argument is taken as an empty name instead of being put through the
                // conversion, whose failure would otherwise end the call before a set is made.
                HRESULT hr = args[0].IsEmpty() ? S_OK : HmFromVariant(args[0], name);
                if (HmFailed(hr))
                    return hr;
                CHmDispatchPtr set;
                hr = self.Add(name, &set);
                result = CHmDispVariant::Object(set.get());
                return hr;
            });
        return members;
    }();
    return table;
}
