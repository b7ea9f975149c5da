/*
 * Gives add-on modules a per-document object that they reach through a number, and carries their
 * calls to the LISP engine, the command processor and the drawing. Functions and hooks are
 * recorded with the module that was running when they were added, so that both can be dropped when
 * it goes. A LISP call travels through CallExternalFunction, which stacks a frame that GetArgsW
 * reads and SetCallResult fills while the module runs. Commands pass from CommandV through
 * CommandList to CmdW, and database events are stacked so that nested callbacks see their own.
 * Operations clear ERRNO first and set it only afterwards.
 */
#include "api/CZEBWrapper.h"
#include "api/CZEBSelectionSets.h"

#include "api/CZEBEntityMaker.h"
#include "api/CZEBModules.h"
#include "api/ZebHooksMore.h"
#include "api/ZebLispDrawing.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebResBufs.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CVaVUVOKernel.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<uintptr_t, CZEBWrapper*>& Wrappers()
{
    // Built on first use, so the table exists before the first constructor writes to it, whatever
    // the order of static initialisation.
    static std::unordered_map<uintptr_t, CZEBWrapper*> wrappers;
    return wrappers;
}

// Handles are counted, never addresses: a module keeps nothing that points into us.
uintptr_t NextHandle()
{
    static uintptr_t next = 0x10000;
    // The first handle is 0x10010, the next 0x10020. Numbers are not used again, so the handle of
    // a destroyed wrapper cannot come to mean a later one.
    return next += 0x10;
}

// A null pointer becomes an empty string, so callers such as DefunW need one emptiness test for
// both cases. Other text must end in a zero unit, since no length is passed.
QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

CZEBWrapper::CZEBWrapper() : m_handle(reinterpret_cast<ZebApi>(NextHandle()))
{
    Wrappers()[reinterpret_cast<uintptr_t>(m_handle)] = this;
    // The watcher hears of selection changes in every document, hence the comparison with the
    // bound one. It captures this, so the destructor has to remove it before the object is gone.
    m_selectWatcher = CHmMainSelectionSet::AddWatcher([this](const CHmMainSelectionSet& set) {
        if (m_document && set.GetDocument() == m_document)
            PickfirstChanged(set.GetIds());
    });
}

CZEBWrapper::~CZEBWrapper()
{
    CHmMainSelectionSet::RemoveWatcher(m_selectWatcher);
    // From here on FromHandle answers null for this handle, which is how a module's stale copy is
    // recognised.
    Wrappers().erase(reinterpret_cast<uintptr_t>(m_handle));
}

CHmLispDrawing* CZEBWrapper::GetLispDrawing()
{
    // Made on first request and kept for the wrapper's lifetime; the wrapper owns it, so callers
    // must not delete the pointer.
    if (!m_lispDrawing)
        m_lispDrawing = std::make_unique<CZEBLispDrawing>(*this);
    return m_lispDrawing.get();
}

// The handle is only looked up as a key and never dereferenced, so any value may be passed in.
CZEBWrapper* CZEBWrapper::FromHandle(ZebApi api)
{
    auto found = Wrappers().find(reinterpret_cast<uintptr_t>(api));
    return found == Wrappers().end() ? nullptr : found->second;
}

CZEBWrapper* CZEBWrapper::Active()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocumentImpl* document = manager ? CHmDocumentImpl::From(manager->GetCurrentDocument()) : nullptr;
    // The cast gives null when the document's API object is of another class, so callers need to
    // test the result even with a document open.
    return document ? dynamic_cast<CZEBWrapper*>(document->GetHmAPI()) : nullptr;
}

// A module may have left functions and hooks in several documents, so each live wrapper is asked.
// ForgetModule must not create or destroy wrappers, as that would change the table under this
// loop.
void CZEBWrapper::ForgetModuleEverywhere(const CZEBModule* module)
{
    for (auto& entry : Wrappers())
        entry.second->ForgetModule(module);
    ZebHooks::ForgetMouseHook(module);
}

// ---- call frame ---------------------------------------------------------------------------

void CZEBWrapper::BindDocument(CHmDocument* document)
{
    // Only state tied to the old drawing is reset below. The functions and database hooks of
    // modules stay registered across a change of document, and a null document leaves the wrapper
    // unbound.
    m_document = document;
    // What belonged to the drawing that goes: the next one starts afresh.
    m_selectSeen.clear();
    m_pendingSelection.release();
    m_undoOpen = false;
    // The sets named in the last drawing: their names answer nothing now.
    if (m_selectionSets)
        m_selectionSets->FreeAll();
}

CHmDatabase* CZEBWrapper::GetDatabase() const
{
    return m_document ? HmDatabaseOf(m_document->GetHmDatabase()) : nullptr;
}

void CZEBWrapper::ResetCallState()
{
    // Has to run before an operation does its work: called later, it would wipe the cause that the
    // operation had just recorded.
    SetErrno(0);
}

void CZEBWrapper::SetErrno(int value)
{
    // Without a drawing there is nowhere to keep the number, so it is dropped silently.
    if (CHmDatabase* database = GetDatabase())
        database->setERRNO(OdInt16(value));
}

double CZEBWrapper::Elevation() const
{
    CHmDatabase* database = GetDatabase();
    if (!database)
        return 0.0;
    // An unreadable variable counts as elevation 0, so a failed read never throws into the module
    // call that needed it.
    try {
        OdResBufPtr value = database->getSysVar(OdString("ELEVATION"));
        return value.isNull() ? 0.0 : value->getDouble();
    } catch (const OdError&) {
        return 0.0;
    }
}

int CZEBWrapper::IntegerVariable(const char* name, int fallback) const
{
    CHmDatabase* database = GetDatabase();
    if (!database)
        return fallback;
    try {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value.isNull() ? fallback : value->getInt32();
    } catch (const OdError&) {
        return fallback;
    }
}

// Reaches the engine through the document's LISP bridge on each call instead of caching it. Null
// means no document, no bridge or a bridge of another class, and each caller has to handle that.
CHmLispEngine* CZEBWrapper::Engine() const
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(m_document);
    auto* kernel = document ? dynamic_cast<CVaVUVOKernel*>(document->GetLispBridge()) : nullptr;
    return kernel ? kernel->GetEngine() : nullptr;
}

// ---- modules and LISP functions -----------------------------------------------------------

void* CZEBWrapper::LoadAddOnModule(const CHmString& name)
{
    QString message;
    CZEBModule* module = CZEBModules::Load(name.qstring(), *this, message);
    // The message is printed only on failure. XLoadW turns the null pointer into ZEB_RTERROR.
    if (!module) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmString(message), m_document);
    }
    return module;
}

bool CZEBWrapper::UnloadAddOnModule(const CHmString& name)
{
    QString message;
    if (CZEBModules::Unload(name.qstring(), message))
        return true;
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(message), m_document);
    return false;
}

int CZEBWrapper::XLoadW(const char16_t* file)
{
    ResetCallState();
    return LoadAddOnModule(CHmString(Text(file))) ? ZEB_RTNORM : ZEB_RTERROR;
}

int CZEBWrapper::XUnloadW(const char16_t* file)
{
    ResetCallState();
    if (UnloadAddOnModule(CHmString(Text(file))))
        return ZEB_RTNORM;
    // Set after the attempt, because ResetCallState has already put ERRNO back to 0 for this call.
    SetErrno(ZEB_ERRNO_NOT_LOADED);
    return ZEB_RTERROR;
}

int CZEBWrapper::DefunW(const char16_t* name, int code)
{
    ResetCallState();
    const QString upper = Text(name).toUpper();
    CHmLispEngine* engine = Engine();
    // The engine is asked first: if it refuses, the list keeps its former entry and no function is
    // recorded that LISP cannot call.
    if (upper.isEmpty() || !engine || engine->DefineExternalFunction(OdString(upper), code) != 0)
        return ZEB_RTERROR;
    // A second definition of a name replaces the first, with the new code and owner, and moves to
    // the end of the list. CallExternalFunction therefore finds at most one entry per name.
    m_functions.erase(std::remove_if(m_functions.begin(), m_functions.end(),
                                     [&](const Function& f) { return f.name == upper; }),
                      m_functions.end());
    m_functions.push_back(Function{upper, code, CZEBModules::Running()});
    return ZEB_RTNORM;
}

int CZEBWrapper::UndefW(const char16_t* name)
{
    ResetCallState();
    const QString upper = Text(name).toUpper();
    auto found = std::find_if(m_functions.begin(), m_functions.end(), [&](const Function& f) { return f.name == upper; });
    CHmLispEngine* engine = Engine();
    if (found == m_functions.end() || !engine)
        return ZEB_RTERROR;
    // The entry goes even if the engine then reports a failure. The engine is given upper, since
    // found is no longer valid after the erase.
    m_functions.erase(found);
    return engine->UndefineFunction(OdString(upper)) == 0 ? ZEB_RTNORM : ZEB_RTERROR;
}

// Removes the module's functions and hooks from this wrapper. Without an engine the entries still
// go, so no record keeps pointing at the module.
void CZEBWrapper::ForgetModule(const CZEBModule* module)
{
    CHmLispEngine* engine = Engine();
    for (auto at = m_functions.begin(); at != m_functions.end();) {
        if (at->module != module) {
            ++at;
            continue;
        }
        // Must come before the erase, which destroys the name it reads.
        if (engine)
            engine->UndefineFunction(OdString(at->name));
        at = m_functions.erase(at);
    }
    for (std::vector<Hook>* hooks : {&m_databaseHooks, &m_selectHooks})
        hooks->erase(std::remove_if(hooks->begin(), hooks->end(), [&](const Hook& h) { return h.module == module; }),
                     hooks->end());
}

int CZEBWrapper::CallExternalFunction(const OdString& name, int code, const OdResBuf* args, OdResBufPtr& result)
{
    const QString upper = name.qString().toUpper();
    auto found = std::find_if(m_functions.begin(), m_functions.end(),
                              [&](const Function& f) { return f.name == upper && f.code == code; });
    // An entry without a module was defined while none was running, so there is nobody to call.
    // Both name and code must match, so a call made with an outdated code is refused too.
    if (found == m_functions.end() || !found->module)
        return -1;
    // The frame lives on this stack and m_calls holds its address, so it must be popped before
    // returning. A module function that leads to another one stacks a second frame, and the outer
    // one is current again afterwards.
    CallFrame frame{args, OdResBufPtr()};
    // The first change this call makes may then open an undo record of its own instead of joining
    // the previous call's.
    ResetUndoFlag();
    m_calls.push_back(&frame);
    const int answer = CZEBModules::Call(found->module, ZEB_MSG_INVOKE, *this, code);
    m_calls.pop_back();
    result = frame.result;
    return answer == ZEB_RTNORM ? 0 : -1;
}

zeb_resbufW* CZEBWrapper::GetArgsW()
{
    ResetCallState();
    // Gives a list newly converted from the innermost frame, or null outside a call. NotifyAppsW
    // stacks the same kind of frame, so message arguments are read here as well.
    return m_calls.empty() ? nullptr : ZebResBufs::FromOdResBuf(m_calls.back()->args);
}

// Takes over the list in both cases: it is released even when no call is running, so the caller
// must not touch it afterwards. A second result in the same call replaces the first.
int CZEBWrapper::SetCallResult(zeb_resbufW* list)
{
    const int result = m_calls.empty() ? ZEB_RTERROR : ZEB_RTNORM;
    if (!m_calls.empty())
        m_calls.back()->result = ZebResBufs::ToOdResBuf(list, Elevation());
    ZebLists::RelRbW(list);
    return result;
}

int CZEBWrapper::RetListW(const zeb_resbufW* list)
{
    ResetCallState();
    zeb_resbufW* copy = nullptr;
    // Lets through values, list marks and the nil and T types; records of other types are left out
    // of the returned list without an error.
    auto keep = [](int type) {
        return (type >= ZEB_RTREAL && type <= ZEB_RTLONG) || (type >= ZEB_RTLB && type <= ZEB_RTNIL) || type == ZEB_RTT;
    };
    // A null list returns nil to LISP.
    if (!list)
        return SetCallResult(ZebLists::NewRbW(ZEB_RTNIL));
    if (!ZebLists::AppendW(copy, ZEB_RTLB, nullptr))
        return ZEB_RTNOMEM;
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext) {
        if (!keep(rb->restype))
            continue;
        // AppendW takes a string as the text pointer itself but other values by address, hence the
        // two forms.
        const void* value = &rb->resval;
        if (rb->restype == ZEB_RTSTR)
            value = rb->resval.rstring;
        if (!ZebLists::AppendW(copy, rb->restype, value)) {
            ZebLists::RelRbW(copy);
            return ZEB_RTNOMEM;
        }
    }
    // Closes the list opened before the loop: two kept records become four, the items between a
    // ZEB_RTLB and a ZEB_RTLE.
    if (!ZebLists::AppendW(copy, ZEB_RTLE, nullptr)) {
        ZebLists::RelRbW(copy);
        return ZEB_RTNOMEM;
    }
    return SetCallResult(copy);
}

int CZEBWrapper::RetValW(const zeb_resbufW* list)
{
    ResetCallState();
    if (!list)
        return ZEB_RTERROR;
    zeb_resbufW* copy = nullptr;
    // Unlike RetListW, this copies the records as they are, without filtering or adding list
    // marks. The copy is needed because SetCallResult releases what it is given, while the
    // caller's list stays the caller's.
    const int copied = ZebLists::CopyListW(list, &copy);
    return copied == ZEB_RTNORM ? SetCallResult(copy) : copied;
}

int CZEBWrapper::EvalLispW(const char16_t* text, zeb_resbufW** result)
{
    ResetCallState();
    // One evaluation through the interface at a time, in all documents.
    static int s_evaluating = 0;
    // Cleared before any check, so the caller finds null on every failing path and has nothing to
    // release.
    if (result)
        *result = nullptr;
    if (s_evaluating != 0 || !m_document || !Engine())
        return ZEB_RTERROR;
    // Counted down on every way out: an exception does not bar every later call.
    struct Evaluating
    {
        Evaluating() { ++s_evaluating; }
        ~Evaluating() { --s_evaluating; }
    } evaluating;
    CHmSystemServices::CHmExpressionParserData options;
    options.suppressCommandNames = true;
    options.lispResultWanted = result != nullptr;
    OdResBufPtr answer;
    // The request is type and value pairs closed by ZEB_RTNONE; the text is passed on without a
    // copy.
    ExecuteCommandList(answer, true, m_document, &options, ZEB_RTSTR, reinterpret_cast<const OdChar*>(text),
                       ZEB_RTNONE);
    // No answer at all counts as ZEB_RTNONE, which ends as ZEB_RTNORM with *result still null.
    const int first = answer.isNull() ? ZEB_RTNONE : answer->restype();
    if (first == ZEB_RTCAN)
        return ZEB_RTCAN;
    if (first == ZEB_RTERROR)
        return ZEB_RTERROR;
    if (result && first != ZEB_RTNONE) {
        *result = ZebResBufs::FromOdResBuf(answer.get());
        if (!*result)
            return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

// ---- commands -----------------------------------------------------------------------------

int CZEBWrapper::CmdW(const zeb_resbufW* request)
{
    ResetCallState();
    if (!m_document)
        return ZEB_RTERROR;
    // The caller's records stay as they are: 2-D points are completed in the copy.
    OdResBufPtr chain;
    if (const int converted = ZebResBufs::ValuesOf(request, Elevation(), chain); converted != ZEB_RTNORM)
        return converted;
    // A request that yields no records is run as a single cancel.
    if (chain.isNull())
        chain = OdResBuf::newRb(OdResBuf::kRtCancel);
    CHmDatabase* database = GetDatabase();
    const int echo = database ? IntegerVariable("CMDECHO", 1) : 0;
    CHmSystemServices::CHmExpressionParserData options;
    // CMDECHO 0 silences all three kinds of output together; a document without a database is
    // treated the same way.
    options.suppressSystemOutput = options.suppressCommandOutput = options.suppressCommandNames = echo == 0;
    options.ucs = true;
    options.continuousCommand = true;
    OdResBufPtr result;
    // Told of each command's end while it runs: one that failed or was not
    // known fails the request, whatever the items after it did.
    struct Running
    {
        CZEBWrapper& wrapper;
        bool outerFailed;
        explicit Running(CZEBWrapper& w) : wrapper(w), outerFailed(w.m_requestFailed)
        {
            // Each request starts with a clean flag, so failed tells of this run only. NotifyApps
            // raises the flag, and only while m_requestsRunning is above 0.
            wrapper.m_requestFailed = false;
            ++wrapper.m_requestsRunning;
        }
        ~Running()
        {
            --wrapper.m_requestsRunning;
            // A nested failure is handed outwards: with the outer flag false and the inner one
            // true, false || true leaves true, and the outer request fails as well.
            wrapper.m_requestFailed = outerFailed || wrapper.m_requestFailed;
        }
    };
    bool failed = false;
    {
        Running running(*this);
        // A prompt waiting in the document takes the request: its items
        // answer that prompt and the ones after it, and the answer is 5000
        // at once.
        ExecuteResBufList(result, true, m_document, &options, chain.get());
        // Read inside the block, because the destructor of running merges in the outer state.
        failed = m_requestFailed;
    }
    // DEVOPTIONS bit 0 keeps the view as the request left it.
    if (!(IntegerVariable("DEVOPTIONS", 1) & 1))
        if (CHmDocumentImpl* own = CHmDocumentImpl::From(m_document))
            if (CHmDisplayDevice* device = own->GetHmDisplayDevice())
                device->Redraw();
    // A cancel is answered before failed is looked at, so a request that was both cancelled and
    // failed reports the cancel.
    const int first = result.isNull() ? ZEB_RTNORM : result->restype();
    if (first == ZEB_RTCAN)
        return ZEB_RTCAN;
    if (failed || (first != ZEB_RTNORM && first != ZEB_RTNONE))
        return ZEB_RTERROR;
    return ZEB_RTNORM;
}

namespace {

// The request of a variable-argument list, as a wide list however its texts
// were given; null with the error number's cause when none was built.
zeb_resbufW* RequestOf(int first, va_list values, double elevation, bool narrow, bool& badType)
{
    if (!narrow)
        return ZebLists::BuildListVW(first, values, elevation, &badType);
    zeb_resbufA* list = ZebLists::BuildListVA(first, values, elevation, &badType);
    zeb_resbufW* wide = list ? ZebLists::ConvertToW(list) : nullptr;
    ZebLists::RelRbA(list);
    return wide;
}

} // namespace

int CZEBWrapper::CommandV(int first, va_list values, bool narrow)
{
    ResetCallState();
    // A first type of 0 means there is no list, so the remaining arguments are never read.
    if (first == 0)
        return ZEB_RTNOTHING;
    bool badType = false;
    zeb_resbufW* list = RequestOf(first, values, Elevation(), narrow, badType);
    if (!list) {
        SetErrno(badType ? ZEB_ERRNO_BAD_TYPE : ZEB_ERRNO_NO_MEMORY);
        return badType ? ZEB_RTERROR : ZEB_RTNOMEM;
    }
    // CmdW works on its own converted chain, so the built list is still ours to release whatever
    // the outcome.
    const int result = CommandList(list);
    ZebLists::RelRbW(list);
    return result;
}

int CZEBWrapper::CommandList(const zeb_resbufW* list)
{
    // Each opening mark adds 1 and each closing mark takes 1 away: two openings with one closing
    // leave 1, and the request is refused. An empty list leaves 0 and goes on to CmdW.
    int depth = 0;
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
        depth += rb->restype == ZEB_RTLB ? 1 : rb->restype == ZEB_RTLE ? -1 : 0;
    // Unbalanced list marks run nothing.
    return depth == 0 ? CmdW(list) : ZEB_RTERROR;
}

// ---- database hooks -----------------------------------------------------------------------

int CZEBWrapper::AddDatabaseHookW(ZebHookCallback callback, const char16_t* application)
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // Adding a callback again first drops its entry without an application name, so such entries
    // are not doubled, and the new one runs last.
    RemoveDatabaseHook(callback);
    m_databaseHooks.push_back(Hook{callback, Text(application), CZEBModules::Running()});
    return ZEB_RTNORM;
}

int CZEBWrapper::RemoveDatabaseHook(ZebHookCallback callback)
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // Entries that name an application do not match here; they go with RemoveAllDatabaseHooks or
    // with their module.
    auto found = std::find_if(m_databaseHooks.begin(), m_databaseHooks.end(),
                              [&](const Hook& h) { return h.callback == callback && h.application.isEmpty(); });
    if (found == m_databaseHooks.end())
        return ZEB_RTNOTHING;
    m_databaseHooks.erase(found);
    return ZEB_RTNORM;
}

int CZEBWrapper::RemoveAllDatabaseHooks()
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    m_databaseHooks.clear();
    return ZEB_RTNORM;
}

int CZEBWrapper::GetHookCount()
{
    ResetCallState();
    if (!GetDatabase())
        return ZEB_RTERROR;
    // Answers the code of the innermost event being reported, or 0 outside a callback, and not the
    // number of hooks.
    return m_events.empty() ? 0 : m_events.back().code;
}

int CZEBWrapper::IsHookActive()
{
    ResetCallState();
    // Tells whether any database hook is registered, not whether one is running; ZEB_RTERROR
    // stands for no.
    return GetDatabase() && !m_databaseHooks.empty() ? ZEB_RTNORM : ZEB_RTERROR;
}

int CZEBWrapper::GetHookedEntityPair(const ZebName* name, ZebName* entity)
{
    ResetCallState();
    // Answers only during an event, and only for a name that resolves to no object.
    if (!GetDatabase() || !name || !entity || !ZebNames::ObjectOf(*name).isNull() || m_events.empty())
        return ZEB_RTERROR;
    *entity = ZebNames::ForObject(m_events.back().id);
    return ZEB_RTNORM;
}

int CZEBWrapper::FireObjectEvent(int event, const OdDbObjectId& id)
{
    // The cheap way out for drawings without hooks, taken before anything is stacked.
    if (m_databaseHooks.empty() || id.isNull())
        return ZEB_RTERROR;
    // A callback that changes the entity it is told of would hear of it again
    // without end: an object's hooks do not run inside themselves.
    if (std::find(m_hooked.begin(), m_hooked.end(), id) != m_hooked.end())
        return ZEB_RTNORM;
    // Popped on every way out, so outer callbacks read their own event again.
    struct Nesting
    {
        CZEBWrapper& wrapper;
        ~Nesting()
        {
            wrapper.m_events.pop_back();
            wrapper.m_hooked.pop_back();
        }
    };
    m_hooked.push_back(id);
    m_events.push_back(HookEvent{event, id});
    // Declared after both pushes, so its destructor always has one entry of each stack to pop,
    // even when a callback throws.
    const Nesting nesting{*this};
    // Over a copy: a callback may add or remove hooks.
    const std::vector<Hook> hooks = m_databaseHooks;
    return RunHookList(hooks, id);
}
