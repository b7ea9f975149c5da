/*
 * Turns the LISP engine's drawing calls into add-on operations and turns their answers back. Ids
 * and selection sets go in as ZebName values and chains as interface lists, which a ListOf frees
 * when the call ends; returned lists pass through ChainOf and returned names through IdAnswer. A
 * set newly made by SsGet or SsAdd is recorded by Hold with its reference count at that moment.
 * Sweep, run before the next set is made, compares the counts and releases the sets LISP has let
 * go. The records in m_held are the state that lasts between calls.
 */
#include "api/ZebLispDrawing.h"

#include "api/CZEBEntityMaker.h"
#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "api/ZebCoordSlots.h"
#include "api/ZebEntities.h"
#include "api/ZebInputSlots.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebResBufs.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSsGetModes.h"
#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"
#include "api/ZebTables.h"

#include <algorithm>
#include <memory>

namespace {

// An interface list for the length of a call.
struct ListOf
{
    // A null chain stays a null list, so an operation can tell an omitted argument from a given
    // one.
    explicit ListOf(const OdResBuf* chain) : list(chain ? ZebResBufs::FromOdResBuf(chain) : nullptr) {}
    ~ListOf() { ZebLists::RelRbW(list); }
    // A copy would free the same list a second time in its destructor.
    ListOf(const ListOf&) = delete;
    ListOf& operator=(const ListOf&) = delete;
    zeb_resbufW* list;
};

// The chain of a list the operation handed out, which is freed.
OdResBufPtr ChainOf(CZEBWrapper& wrapper, zeb_resbufW* list)
{
    // An operation that handed out no list gives an empty pointer, which is how the callers report
    // that there is no answer.
    if (!list)
        return OdResBufPtr();
    // The chain is built before the list is freed, because the conversion reads the list.
    OdResBufPtr chain = ZebResBufs::ToOdResBuf(list, wrapper.Elevation());
    ZebLists::RelRbW(list);
    return chain;
}

// A null id becomes the zero name {0, 0}, so the operation called decides how to answer it.
ZebName NameOf(const OdDbObjectId& id)
{
    return id.isNull() ? ZebName{{0, 0}} : ZebNames::ForObject(id);
}

ZebName SetName(const OdRxObject* set)
{
    return set ? ZebNames::ForSelectionSet(set) : ZebName{{0, 0}};
}

// The name comes in by reference because callers fill it in the same expression, in the call that
// yields result; a by-value copy could be taken before that call ran. Codes other than ZEB_RTNORM
// pass through with a null id, and a ZEB_RTNORM whose name leads to no object becomes ZEB_RTERROR,
// so success comes with a usable id.
int IdAnswer(int result, const ZebName& name, OdDbObjectId& id)
{
    id = result == ZEB_RTNORM ? ZebNames::ObjectOrErasedOf(name) : OdDbObjectId();
    return result == ZEB_RTNORM && id.isNull() ? int(ZEB_RTERROR) : result;
}

} // namespace

OdResBufPtr CZEBLispDrawing::EntGet(const OdDbObjectId& id, const OdResBuf* applications)
{
    const ZebName name = NameOf(id);
    ListOf wanted(applications);
    // The last argument says whether applications were given at all, which wanted.list alone would
    // not show if the conversion yielded null.
    return ChainOf(m_wrapper, ZebEntities::EntGetW(m_wrapper, &name, wanted.list, applications != nullptr));
}

int CZEBLispDrawing::EntMod(const OdResBuf* list)
{
    ListOf given(list);
    return ZebEntities::EntModW(m_wrapper, given.list);
}

int CZEBLispDrawing::EntMake(const OdResBuf* list, OdDbObjectId& made)
{
    ListOf given(list);
    // This method calls the entity maker directly, so it resets the call state and checks for a
    // database itself.
    m_wrapper.ResetCallState();
    made = OdDbObjectId();
    if (!m_wrapper.GetDatabase())
        return ZEB_RTERROR;
    return m_wrapper.EntityMaker().Make(given.list, made);
}

int CZEBLispDrawing::EntDel(const OdDbObjectId& id)
{
    const ZebName name = NameOf(id);
    return ZebEntities::EntDel(m_wrapper, &name);
}

int CZEBLispDrawing::EntNext(const OdDbObjectId& id, OdDbObjectId& next)
{
    const ZebName name = NameOf(id);
    ZebName found{{0, 0}};
    // A null id is passed as a null pointer, not as the zero name, which asks for the first
    // entity.
    return IdAnswer(ZebEntities::EntNext(m_wrapper, id.isNull() ? nullptr : &name, &found), found, next);
}

int CZEBLispDrawing::EntLast(OdDbObjectId& last)
{
    ZebName found{{0, 0}};
    return IdAnswer(ZebEntities::EntLast(m_wrapper, &found), found, last);
}

int CZEBLispDrawing::HandEnt(const QString& handle, OdDbObjectId& id)
{
    ZebName found{{0, 0}};
    return IdAnswer(ZebEntities::HandEntW(m_wrapper, reinterpret_cast<const char16_t*>(handle.utf16()), &found),
                    found, id);
}

int CZEBLispDrawing::SsGet(const QString& mode, const OdResBuf* points, const OdResBuf* filter, OdRxObjectPtr& set)
{
    // The caller's old reference goes before the sweep, so a set held by nothing else can be
    // released in the same call.
    set = OdRxObjectPtr();
    Sweep();
    const QString upper = mode.toUpper();
    // A polygon or a fence reads its points as a list; the other modes read
    // one point, and a window or crossing its second corner.
    ListOf pointList(ZebSelection::ReadsPointList(upper) ? points : nullptr);
    // Corners are plain arrays of three doubles. Points (1,2,0) and (5,6,0) fill both rows and
    // leave cornerCount at 2; a single point leaves it at 1 and the second corner is passed as
    // null. Points after the second are ignored.
    double corners[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int cornerCount = 0;
    if (!pointList.list)
        for (const OdResBuf* at = points; at && cornerCount < 2; at = at->next().get(), ++cornerCount) {
            const OdGePoint3d p = at->getPoint3d();
            corners[cornerCount][0] = p.x;
            corners[cornerCount][1] = p.y;
            corners[cornerCount][2] = p.z;
        }
    // One untyped argument carries either the point list or the first corner, so the choice here
    // has to agree with the mode text sent along. Without points it is null.
    const void* first = pointList.list ? static_cast<const void*>(pointList.list)
                                       : (cornerCount > 0 ? static_cast<const void*>(corners[0]) : nullptr);
    ListOf filterList(filter);
    ZebName name{{0, 0}};
    const std::u16string modeText = upper.toStdU16String();
    // An empty mode is passed as a null pointer, not as an empty text.
    const int result = ZebSelection::SsGetW(m_wrapper, mode.isEmpty() ? nullptr : modeText.c_str(), first,
                                            cornerCount > 1 ? corners[1] : nullptr, filterList.list, &name);
    if (result == ZEB_RTNORM)
        set = Hold(name);
    return result;
}

int CZEBLispDrawing::SsLength(const OdRxObject* set, int32_t& count)
{
    const ZebName name = SetName(set);
    return ZebSelection::SsLength(m_wrapper, &name, &count);
}

int CZEBLispDrawing::SsName(const OdRxObject* set, int32_t index, OdDbObjectId& id)
{
    const ZebName name = SetName(set);
    ZebName found{{0, 0}};
    return IdAnswer(ZebSelection::SsName(m_wrapper, &name, index, &found), found, id);
}

int CZEBLispDrawing::SsAdd(const OdDbObjectId& id, const OdRxObject* set, OdRxObjectPtr& out)
{
    out = OdRxObjectPtr();
    // A sweep is due just when a new set will be made; adding to an existing set makes none.
    if (!set)
        Sweep();
    const ZebName entity = NameOf(id);
    const ZebName name = SetName(set);
    ZebName made{{0, 0}};
    const int result = ZebSelection::SsAdd(m_wrapper, &entity, set ? &name : nullptr, &made);
    // An existing set is handed back as another reference to itself. Holding it again would record
    // a count that already includes LISP's references, and Sweep would then release it too early.
    if (result == ZEB_RTNORM)
        out = set ? OdRxObjectPtr(set) : Hold(made);
    return result;
}

int CZEBLispDrawing::SsDel(const OdDbObjectId& id, const OdRxObject* set)
{
    const ZebName entity = NameOf(id);
    const ZebName name = SetName(set);
    return ZebSelection::SsDel(m_wrapper, &entity, &name);
}

int CZEBLispDrawing::SsMemb(const OdDbObjectId& id, const OdRxObject* set)
{
    const ZebName entity = NameOf(id);
    const ZebName name = SetName(set);
    return ZebSelection::SsMemb(m_wrapper, &entity, &name);
}

int CZEBLispDrawing::SsSetFirst(const OdRxObject* set)
{
    // A null set goes over as the zero name, unlike in SsAdd, where it becomes a null pointer.
    const ZebName name = SetName(set);
    return ZebSelection::SetPickfirstSet(m_wrapper, &name);
}

OdResBufPtr CZEBLispDrawing::TblNext(const QString& table, bool rewind)
{
    return ChainOf(m_wrapper,
                   ZebTables::TblNextW(m_wrapper, reinterpret_cast<const char16_t*>(table.utf16()), rewind ? 1 : 0));
}

OdResBufPtr CZEBLispDrawing::TblSearch(const QString& table, const QString& name, bool next)
{
    return ChainOf(m_wrapper, ZebTables::TblSearchW(m_wrapper, reinterpret_cast<const char16_t*>(table.utf16()),
                                                    reinterpret_cast<const char16_t*>(name.utf16()), next ? 1 : 0));
}

namespace {

// A key of the environment file: "APPDATA/..." as it stands, any other name
// a value of the section LISP routines keep their own values in.
QString EnvironmentKey(const QString& key)
{
    if (key.startsWith(QStringLiteral("APPDATA/"), Qt::CaseInsensitive))
        return key;
    return QStringLiteral("APPDATA/Environment/") + key;
}

// The pointer borrows the string's own buffer, so the string must outlive the call and stay
// unchanged during it.
const zeb_wchar* Wide(const QString& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.utf16());
}

} // namespace

int CZEBLispDrawing::GetEnv(const QString& key, QString& value, QString& why)
{
    // Both outputs are cleared first, so a refused key leaves no text from an earlier call.
    value.clear();
    why.clear();
    if (key.isEmpty())
        return kRefused;
    return ZebSystem::Call(m_wrapper.Handle(), int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return ZebSystem::ReadEnvironment(EnvironmentKey(key), value, &why);
    });
}

int CZEBLispDrawing::SetEnv(const QString& key, const QString& value, QString& why)
{
    why.clear();
    // An empty key would become the bare section path, and a key ending in a slash names no value
    // to write.
    if (key.isEmpty() || key.endsWith(QLatin1Char('/')))
        return kRefused;
    return ZebSystem::Call(m_wrapper.Handle(), int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return ZebSystem::WriteEnvironment(EnvironmentKey(key), value, &why);
    });
}

int CZEBLispDrawing::RealToString(double value, int mode, int precision, QString& text)
{
    // The size passed counts characters, not bytes. The text is read up to its terminating zero,
    // and a failed conversion leaves it empty.
    std::vector<zeb_wchar> buffer(256, 0);
    const int result = Slot_RToSW(m_wrapper.Handle(), value, mode, precision, buffer.data(), int(buffer.size()));
    text = result == ZEB_RTNORM ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data())) : QString();
    return result;
}

int CZEBLispDrawing::AngleToString(double angle, int mode, int precision, QString& text)
{
    std::vector<zeb_wchar> buffer(256, 0);
    const int result = Slot_AngToSW(m_wrapper.Handle(), angle, mode, precision, buffer.data(), int(buffer.size()));
    text = result == ZEB_RTNORM ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data())) : QString();
    return result;
}

int CZEBLispDrawing::StringToDistance(const QString& text, int mode, double& value)
{
    return Slot_DistOfW(m_wrapper.Handle(), Wide(text), mode, &value);
}

int CZEBLispDrawing::StringToAngle(const QString& text, int mode, double& angle)
{
    return Slot_AngToFW(m_wrapper.Handle(), Wide(text), mode, &angle);
}

// Finds the set behind a fresh name and starts tracking it; a name that finds no set gives an
// empty pointer and no record.
OdRxObjectPtr CZEBLispDrawing::Hold(const ZebName& name)
{
    CZEBSelectionSet* set = m_wrapper.SelectionSets().Lookup(&name);
    if (!set)
        return OdRxObjectPtr();
    // The count is taken before the returned pointer adds its own reference, so it stands for the
    // set without any LISP value.
    m_held.push_back(Held{set, name, set->numRefs()});
    return OdRxObjectPtr(set);
}

// Drops records in one pass, releasing sets as it goes. If a set was recorded with 1 reference, a
// count of 2 keeps it, and a return to 1 releases it and removes its record.
void CZEBLispDrawing::Sweep()
{
    CZEBSelectionSets& sets = m_wrapper.SelectionSets();
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [&](const Held& held) {
                                    // The name is checked before the pointer is used: a set
                                    // already released elsewhere may leave held.set pointing at
                                    // freed memory, so its record is dropped without touching it.
                                    if (sets.Lookup(&held.name) != held.set)
                                        return true;
                                    if (held.set->numRefs() > held.refs)
                                        return false;
                                    sets.Release(held.set);
                                    return true;
                                }),
                 m_held.end());
}

// One system as its own list: the item alone, without what follows it.
int CZEBLispDrawing::Trans(const OdGePoint3d& point, const OdResBuf* from, const OdResBuf* to, bool displacement,
                           OdGePoint3d& out)
{
    if (!from || !to)
        return ZEB_RTERROR;
    // The item is copied into a new record because its own link leads on to the following
    // arguments, which the list conversion would take in as well.
    const OdResBufPtr fromItem = OdResBuf::newRb(from->restype());
    fromItem->copyFrom(from);
    const OdResBufPtr toItem = OdResBuf::newRb(to->restype());
    toItem->copyFrom(to);
    ListOf source(fromItem.get());
    ListOf target(toItem.get());
    const double given[3] = {point.x, point.y, point.z};
    double result[3] = {0.0, 0.0, 0.0};
    const int code = Slot_TransW(m_wrapper.Handle(), given, source.list, target.list, displacement ? 1 : 0, result);
    // The point is assigned whatever the code, starting from the origin, so callers must check the
    // code before using it.
    out = OdGePoint3d(result[0], result[1], result[2]);
    return code;
}

int CZEBLispDrawing::Osnap(const OdGePoint3d& point, const QString& modes, OdGePoint3d& out)
{
    const double given[3] = {point.x, point.y, point.z};
    double result[3] = {0.0, 0.0, 0.0};
    // The modes text is passed on as given; unlike in SsGet, an empty one is not turned into a
    // null pointer.
    const int code = Slot_OsnapW(m_wrapper.Handle(), given, reinterpret_cast<const zeb_wchar*>(modes.utf16()), result);
    out = OdGePoint3d(result[0], result[1], result[2]);
    return code;
}
