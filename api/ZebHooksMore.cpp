// Select hooks, the mouse hook and the event's object for hook callbacks.

#include "api/CZEBWrapper.h"
#include "api/CZEBModules.h"
#include "api/ZebHooksMore.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSlotsMore.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmMouseHook.h"

#include <algorithm>

using ZebSlot::Guarded;
using ZebSlot::Wide;

namespace {

// Null turns into an empty string, so a null name and an empty one both mean "no application" to
// AddHook, RemoveHook and RunHookList.
QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// One record for the whole process: SetMouseHook replaces it as a whole, so callback, mask and
// module come from the same call.
struct MouseHookState
{
    ZebMouseCallback callback = nullptr;
    int mask = 0;
    const CZEBModule* module = nullptr;
};

MouseHookState& Mouse()
{
    static MouseHookState state;
    return state;
}

// Set for its scope, cleared on every way out of it.
class Busy
{
public:
    // The former value of the flag is not kept, so callers test the flag first: an inner Busy on a
    // flag already set would clear it while the outer scope still runs.
    explicit Busy(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Busy() { m_flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
};

// Adds an entry after dropping the equal one without an application name.
void AddHook(std::vector<CZEBWrapper::Hook>& hooks, ZebHookCallback callback, const QString& application)
{
    // Only an unnamed entry counts as equal, even when the new one has a name. With (f, none) in
    // the list, adding (f, "X") leaves just (f, "X"); adding (f, "X") once more gives two entries.
    auto same = std::find_if(hooks.begin(), hooks.end(),
                             [&](const CZEBWrapper::Hook& h) { return h.callback == callback && h.application.isEmpty(); });
    if (same != hooks.end())
        hooks.erase(same);
    hooks.push_back(CZEBWrapper::Hook{callback, application, CZEBModules::Running()});
}

// Erases the first entry of the callback without an application name.
int RemoveHook(std::vector<CZEBWrapper::Hook>& hooks, ZebHookCallback callback)
{
    auto found = std::find_if(hooks.begin(), hooks.end(),
                              [&](const CZEBWrapper::Hook& h) { return h.callback == callback && h.application.isEmpty(); });
    // Entries with an application name are not matched, so a callback that is registered only with
    // names answers ZEB_RTNOTHING and stays in the list.
    if (found == hooks.end())
        return ZEB_RTNOTHING;
    hooks.erase(found);
    return ZEB_RTNORM;
}

} // namespace

// ---- hook lists -------------------------------------------------------------------------

int CZEBWrapper::RunHookList(const std::vector<Hook>& hooks, const OdDbObjectId& id)
{
    if (id.isNull())
        return ZEB_RTERROR;
    int result = ZEB_RTNORM;
    const ZebName name = ZebNames::ForObject(id);
    try {
        for (const Hook& hook : hooks) {
            // A named hook runs only for objects that carry extended data of that application;
            // erased objects are opened too. The object pointer ends with this block, so it is let
            // go before the callback runs.
            if (!hook.application.isEmpty()) {
                OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
                if (object.isNull() || object->xData(OdString(hook.application)).isNull())
                    continue;
            }
            // AddHook takes a null callback without complaint, so it is caught here; it ends the
            // run, and the hooks after it are not called.
            if (!hook.callback)
                return ZEB_RTERROR;
            // A refusal is remembered but does not stop the loop: with answers norm, error, norm,
            // all three hooks are called and the result is ZEB_RTERROR.
            if (hook.callback(&name) != ZEB_RTNORM)
                result = ZEB_RTERROR;
        }
    } catch (const OdError&) {
        // An OdError, whether from opening the object or from a callback, ends the run for the
        // remaining hooks. Other exceptions pass through to the caller.
        return ZEB_RTERROR;
    }
    return result;
}

int CZEBWrapper::AddSelectHookW(ZebHookCallback callback, const char16_t* application)
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    AddHook(m_selectHooks, callback, Text(application));
    return ZEB_RTNORM;
}

int CZEBWrapper::SetSelectHookState(ZebHookCallback callback, ZebHookCallback* previous)
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // Handed out before it is overwritten, so the caller can put the former callback back later; a
    // null pointer means the caller does not want it.
    if (previous)
        *previous = m_selectCallback;
    m_selectCallback = callback;
    // What was pending belongs to the former callback. With nothing pending, FireSelection answers
    // ZEB_RTNORM without calling the new one.
    m_pendingSelection.release();
    return ZEB_RTNORM;
}

int CZEBWrapper::RemoveSelectHook(ZebHookCallback callback)
{
    ResetCallState();
    return GetDatabase() ? RemoveHook(m_selectHooks, callback) : int(ZEB_RTERROR);
}

int CZEBWrapper::ResetSelectHook()
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // Callback and pending selection go before the applications are told, so whoever reacts to the
    // notice finds the reset done. The hooks in m_selectHooks stay; RemoveAllSelectHooks clears
    // those.
    m_pendingSelection.release();
    m_selectCallback = nullptr;
    NotifyApps(19, nullptr);
    return ZEB_RTNORM;
}

int CZEBWrapper::RemoveAllSelectHooks()
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    m_selectHooks.clear();
    return ZEB_RTNORM;
}

int CZEBWrapper::RunSelectHooks(const OdDbObjectId& id)
{
    // m_selectBusy is shared with FireSelection, so a callback of either kind cannot start the
    // other. Here a nested call is passed over quietly, while FireSelection reports it as an
    // error.
    if (m_selectBusy)
        return ZEB_RTNORM;
    const Busy busy(m_selectBusy);
    // Over a copy: a callback may add or remove hooks.
    const std::vector<Hook> hooks = m_selectHooks;
    return RunHookList(hooks, id);
}

int CZEBWrapper::FireSelection()
{
    if (m_selectBusy) {
        SetErrno(95);
        return ZEB_RTERROR;
    }
    // Nothing to tell or nobody to tell it to counts as success.
    if (!m_selectCallback || m_pendingSelection.isNull())
        return ZEB_RTNORM;
    const Busy busy(m_selectBusy);
    const ZebName name = ZebNames::ForSelectionSet(m_pendingSelection.get());
    const auto tell = [] {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->MessageBox(CHmString(QStringLiteral("Error in HOOK-function.")), CHmString(QStringLiteral("ZEB_Error")),
                                 CHmSystemServices::kMbOk | CHmSystemServices::kMbIconCritical);
    };
    // The user sees the message on any exception. An OdError then becomes ZEB_RTERROR, while
    // everything else is thrown on; the busy flag is cleared either way.
    try {
        return m_selectCallback(&name);
    } catch (const OdError&) {
        tell();
        return ZEB_RTERROR;
    } catch (...) {
        tell();
        throw;
    }
}

void CZEBWrapper::PickfirstChanged(const std::vector<OdDbObjectId>& members)
{
    // Hooks hear only of what is new. With A and B seen and B and C as members now, only C is
    // reported; A drops out of the set, so picking it again later counts as new.
    std::unordered_set<OdDbObjectId> now(members.begin(), members.end());
    std::vector<OdDbObjectId> added;
    if (!m_selectHooks.empty())
        for (const OdDbObjectId& id : members)
            if (m_selectSeen.count(id) == 0)
                added.push_back(id);
    // Swapped before the callbacks run, so a selection change made inside one is compared with the
    // current members. It happens without hooks too, so a hook added later is not called for
    // objects that were already selected.
    m_selectSeen.swap(now);
    // A callback's refusal cannot take back what the user selected: the list
    // only hears of it.
    for (const OdDbObjectId& id : added)
        RunSelectHooks(id);
}

// ---- the event's object ------------------------------------------------------------------

namespace {

// The interface of the open document whose drawing holds the object, or null.
CZEBWrapper* HolderOf(const OdDbObjectId& id)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!manager || id.isNull())
        return nullptr;
    CHmDocumentImpl* document = CHmDocumentImpl::From(manager->FindDocumentByDatabase(id.database()));
    return document ? dynamic_cast<CZEBWrapper*>(document->GetHmAPI()) : nullptr;
}

} // namespace

zeb_resbufW* CZEBWrapper::GetHookDataW(const ZebName* name, bool openErased)
{
    ResetCallState();
    if (!GetDatabase() || !name)
        return nullptr;
    // The object may lie in another open drawing than the caller's, so the read goes through the
    // interface of the document that holds it, not through this one.
    CZEBWrapper* holder = HolderOf(ZebNames::ObjectOf(*name));
    const auto& get = ZebHooks::EntityListAccess().get;
    if (!holder || !get)
        return nullptr;
    return get(*holder, name, openErased);
}

int CZEBWrapper::SetHookFilterW(const zeb_resbufW* list)
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // The target is the object of the latest event in m_events, not an argument. Without an event,
    // or when no open document holds the object, the answer is 0 and no error number is set here.
    CZEBWrapper* holder = m_events.empty() ? nullptr : HolderOf(m_events.back().id);
    if (!holder)
        return 0;
    const auto& modify = ZebHooks::EntityListAccess().modify;
    if (!modify) {
        SetErrno(ZEB_ERRNO_NOT_PROVIDED);
        return ZEB_RTERROR;
    }
    return modify(*holder, list);
}

// ---- the mouse hook ------------------------------------------------------------------------

namespace ZebHooks {

EntityLists& EntityListAccess()
{
    static EntityLists access;
    return access;
}

// Replaces whatever hook was set, since the process has one. The flags are cut to 16 bits and then
// held to 0 to 7: 12 gives 7, -1 gives 0, and 65537 becomes 1.
int SetMouseHook(ZebMouseCallback callback, int flags)
{
    const short value = short(flags);
    Mouse() = MouseHookState{callback, value < 0 ? 0 : std::min<int>(value, 7), callback ? CZEBModules::Running() : nullptr};
    // The idle views send the clicks of the mask's buttons to "._MOUSEHOOK",
    // which hands them on here.
    HmSetMouseHook(callback ? HmMouseHookCallback([](int button, const OdGePoint3d& world, const OdGePoint3d& eye) {
                       // The call goes through RunMouseHook, which reads the state at the time of
                       // the click; the callback's answer is dropped here.
                       RunMouseHook(button, world, eye);
                   })
                            : HmMouseHookCallback(),
                   Mouse().mask);
    return ZEB_RTNORM;
}

int MouseHookMask()
{
    return Mouse().mask;
}

void ForgetMouseHook(const CZEBModule* module)
{
    // A hook that another module has set in the meantime stays. The callback is tested as well
    // because an empty state has a null module, which would equal a null argument.
    if (Mouse().callback && Mouse().module == module)
        SetMouseHook(nullptr, 0);
}

int RunMouseHook(int code, const OdGePoint3d& first, const OdGePoint3d& second)
{
    // A copy, since the callback may set or remove the mouse hook while it runs.
    const MouseHookState hook = Mouse();
    // Code and mask are compared bit by bit: mask 5 takes codes 1 and 4 but not 2.
    if (!hook.callback || (code & hook.mask) == 0)
        return ZEB_RTNORM;
    const double a[3] = {first.x, first.y, first.z};
    const double b[3] = {second.x, second.y, second.z};
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    const OdString menu("SHORTCUTMENU");
    OdResBufPtr saved = variables ? variables->GetValue(menu) : OdResBufPtr();
    // The value comes back on every way out, an exception's too.
    struct Restore
    {
        CHmAppVariables* variables;
        const OdString& name;
        OdResBufPtr value;
        // Does nothing when no value could be read. The name is held by reference, so menu has to
        // be declared before this object and outlive it.
        ~Restore()
        {
            if (variables && !value.isNull())
                variables->SetValue(name, value.get());
        }
    } restore{variables, menu, saved};
    // The temporary value copies the type code of the saved one, and the setter is chosen to match
    // it. Restore already exists at this point, so a failure from here on still brings the old
    // value back.
    if (variables && !saved.isNull()) {
        OdResBufPtr quiet = OdResBuf::newRb(saved->restype());
        if (saved->restype() == OdResBuf::kRtInt16)
            quiet->setInt16(32);
        else
            quiet->setInt32(32);
        variables->SetValue(menu, quiet.get());
    }
    try {
        return hook.callback(code, a, b);
    } catch (const OdError&) {
        return ZEB_RTERROR;
    }
}

} // namespace ZebHooks

// ---- slots ---------------------------------------------------------------------------------

int Slot_AddSelectHookW(ZebApi api, ZebHookCallback callback, const zeb_wchar* application)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.AddSelectHookW(callback, Wide(application)); });
}
int Slot_AddSelectHookA(ZebApi api, ZebHookCallback callback, const char* application)
{
    // The converted text is a temporary that lives to the end of this statement, which covers the
    // whole wide call.
    return Slot_AddSelectHookW(api, callback, ZebSlot::AsZeb(ZebSlot::FromNarrow(application)));
}
int Slot_SetSelectHookState(ZebApi api, ZebHookCallback callback, ZebHookCallback* previous)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.SetSelectHookState(callback, previous); });
}
int Slot_RemoveSelectHook(ZebApi api, ZebHookCallback callback)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.RemoveSelectHook(callback); });
}
int Slot_ResetSelectHook(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.ResetSelectHook(); });
}
int Slot_RemoveAllSelectHooks(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) { return w.RemoveAllSelectHooks(); });
}
int Slot_SetMouseHook(ZebApi api, ZebMouseCallback callback, int flags)
{
    // SetMouseHook knows no wrapper, so the call state is reset here. No drawing is asked for, as
    // the hook belongs to the process; Slot_GetMouseHookMode does ask for one.
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        w.ResetCallState();
        return ZebHooks::SetMouseHook(callback, flags);
    });
}
int Slot_RemoveMouseHook(ZebApi api)
{
    return Slot_SetMouseHook(api, nullptr, 0);
}
int Slot_GetMouseHookMode(ZebApi api)
{
    return Guarded(api, int(ZEB_RTERROR), [](CZEBWrapper& w) {
        w.ResetCallState();
        return w.GetDatabase() ? ZebHooks::MouseHookMask() : int(ZEB_RTERROR);
    });
}
zeb_resbufW* Slot_GetHookDataW(ZebApi api, const ZebName* name, int openErased)
{
    return Guarded(api, static_cast<zeb_resbufW*>(nullptr),
                   [&](CZEBWrapper& w) { return w.GetHookDataW(name, openErased != 0); });
}
zeb_resbufA* Slot_GetHookDataA(ZebApi api, const ZebName* name, int openErased)
{
    zeb_resbufA* list = nullptr;
    ZebSlot::HandOutAsA(Slot_GetHookDataW(api, name, openErased), &list);
    return list;
}
int Slot_SetHookFilterW(ZebApi api, const zeb_resbufW* list)
{
    return Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return w.SetHookFilterW(list); });
}
int Slot_SetHookFilterA(ZebApi api, const zeb_resbufA* list)
{
    return ZebSlot::WithWideList(list, [api](const zeb_resbufW* wide) { return Slot_SetHookFilterW(api, wide); });
}
