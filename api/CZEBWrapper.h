#pragma once

// The per-document object of the add-on interface: what the table's
// operations reach (ZebTable.cpp), bound to its document's drawing. Modules
// hold it as a handle (ZebApi) that resolves only while the object lives.

#include "api/include/orlix_addon.h"

#include "drawing/OdRxObject.h"
#include "kernel/CHmDocumentParts.h"

#include <QString>
#include <QStringList>

#include <cstdarg>
#include <memory>
#include <unordered_set>
#include <vector>

class CHmDatabase;
class CHmDocument;
class CHmLispEngine;
struct CZEBModule;
class CZEBEntityMaker;
class CZEBLispDrawing;
class CZEBSelectionSets;
class ZebTemporaryVectors;
namespace ZebUnits {
struct Record;
}

class CZEBWrapper : public CHmAddOnWrapper
{
public:
    CZEBWrapper();
    ~CZEBWrapper() override;
    CZEBWrapper(const CZEBWrapper&) = delete;
    CZEBWrapper& operator=(const CZEBWrapper&) = delete;

    // The wrapper of a handle; null for a closed document's or a forged one.
    static CZEBWrapper* FromHandle(ZebApi api);
    ZebApi Handle() const { return m_handle; }
    // The active document's wrapper (HMAPI), or null.
    static CZEBWrapper* Active();
    static const ZebAddOnTable& Table();

    // ---- CHmAddOnWrapper ----
    void BindDocument(CHmDocument* document) override;
    void ResetCallState() override;
    int FireObjectEvent(int event, const OdDbObjectId& id) override;
    OdDbObjectId GetWatchedObjectId() const override { return m_watched; }
    void SetWatchedObjectId(const OdDbObjectId& id) override { m_watched = id; }
    void NotifyApps(int message, const CHmString* text) override;
    void* LoadAddOnModule(const CHmString& name) override;
    bool UnloadAddOnModule(const CHmString& name) override;
    bool LoadsAddOnModules() const override { return true; }
    int CallExternalFunction(const OdString& name, int code, const OdResBuf* args, OdResBufPtr& result) override;
    CHmLispDrawing* GetLispDrawing() override;

    // ---- the call frame ----
    CHmDocument* GetDocument() const { return m_document; }
    CHmDatabase* GetDatabase() const;
    void SetErrno(int value);
    // ELEVATION of the bound drawing, 0 without one.
    double Elevation() const;
    // A variable of integer type read through the bound drawing; the
    // fallback without a drawing or when the name reads nothing.
    int IntegerVariable(const char* name, int fallback) const;

    // ---- LISP functions and modules ----
    int DefunW(const char16_t* name, int code);
    int UndefW(const char16_t* name);
    int XLoadW(const char16_t* file);
    int XUnloadW(const char16_t* file);
    zeb_resbufW* GetArgsW();
    // Takes the record (the engine owns it from then on).
    int SetCallResult(zeb_resbufW* list);
    int RetListW(const zeb_resbufW* list);
    int RetValW(const zeb_resbufW* list);
    // The names of the functions modules defined here, in definition order (ZebLispDefs.cpp).
    QStringList ExternalFunctionNames() const;
    // Runs LISP text as a typed request; 5100, -5002 cancelled, -5001 for an
    // error, without an engine, or inside another evaluation of any document.
    int EvalLispW(const char16_t* text, zeb_resbufW** result);

    // ---- drawing objects as lists (ZebEntities.cpp, CZEBEntityMaker.cpp) ----
    CZEBEntityMaker& EntityMaker();
    // The selection sets handed to modules (CZEBSelectionSets.cpp).
    CZEBSelectionSets& SelectionSets();
    // The units read from the unit file by the first conversion (ZebUnitSlots.cpp).
    std::vector<ZebUnits::Record>& UnitTable();
    // The vectors drawn over the view until the next redraw (ZebGraphics.cpp).
    ZebTemporaryVectors& TemporaryVectors();
    // The table record a walk of the tables last reached (ZebTables.cpp).
    OdDbObjectId& TableCursor() { return m_tableCursor; }
    // Sends an application message to the entries of the modules loaded into
    // this document; they read its list with GetArgsW.
    int NotifyAppsW(int message, const zeb_resbufW* list);

    // ---- commands ----
    int CmdW(const zeb_resbufW* request);
    int CommandVW(int first, va_list values) { return CommandV(first, values, false); }
    int CommandVA(int first, va_list values) { return CommandV(first, values, true); }
    // A built request: run when its list marks pair up, else -5001.
    int CommandList(const zeb_resbufW* list);
    // A request of type codes and values, its texts narrow (UTF-8) or wide.
    int CommandV(int first, va_list values, bool narrow);

    // ---- database hooks ----
    int AddDatabaseHookW(ZebHookCallback callback, const char16_t* application);
    int RemoveDatabaseHook(ZebHookCallback callback);
    int RemoveAllDatabaseHooks();
    int GetHookCount();
    int IsHookActive();
    int GetHookedEntityPair(const ZebName* name, ZebName* entity);

    // Drops what a module left here: its functions and its hooks.
    void ForgetModule(const CZEBModule* module);
    static void ForgetModuleEverywhere(const CZEBModule* module);

    // An entry of a hook list: one callback of a module, for the objects
    // that carry extended data of the application when it names one.
    struct Hook
    {
        ZebHookCallback callback;
        QString application;
        const CZEBModule* module;
    };
    // Runs the entries for the object in order (ZebHooksMore.cpp): 5100, or
    // -5001 when one refused, one has no callback or the drawing failed.
    static int RunHookList(const std::vector<Hook>& hooks, const OdDbObjectId& id);

    // ---- select hooks, the event's object, LISP symbols and services (ZebHooksMore.cpp, ZebServices.cpp) ----
    int AddSelectHookW(ZebHookCallback callback, const char16_t* application);
    int SetSelectHookState(ZebHookCallback callback, ZebHookCallback* previous);
    int RemoveSelectHook(ZebHookCallback callback);
    int ResetSelectHook();
    int RemoveAllSelectHooks();
    // The select list for one entity; 5100 at once inside a run of its own.
    int RunSelectHooks(const OdDbObjectId& id);
    // The select callback with the pending selection set (error 95 inside itself).
    int FireSelection();
    zeb_resbufW* GetHookDataW(const ZebName* name, bool openErased);
    int SetHookFilterW(const zeb_resbufW* list);
    int GetSymW(const char16_t* name, zeb_resbufW** value);
    int PutSymW(const char16_t* name, const zeb_resbufW* value);
    int InvokeW(const zeb_resbufW* call, zeb_resbufW** result);
    int RegisterLispCommandW(const char16_t* command, const char16_t* helpFile, const char16_t* helpTopic);
    int GetLoadedAppsW(int flags, zeb_resbufW** list);
    int LoadAppW(const char16_t* file);
    int UnloadAppW(const char16_t* application);
    int IsValidSymbolNameW(const char16_t* name, int mode);
    int GetMainWindowHandles(uint64_t* mainWindow, uint64_t* documentArea);
    // One undo record for the changes of an add-on call sequence: opened by
    // the first change outside a command, until the next LISP evaluation
    // starts or ends.
    int StartUndoRecord();
    void ResetUndoFlag() override { m_undoOpen = false; }
    void ResetUndoFlag2() override { m_undoOpen = false; }

private:
    CHmLispEngine* Engine() const;
    // The pick-first set of the bound document changed: the select list
    // hears of each entity that came in.
    void PickfirstChanged(const std::vector<OdDbObjectId>& members);

    struct Function
    {
        QString name;
        int code;
        const CZEBModule* module;
    };
    struct CallFrame
    {
        const OdResBuf* args;
        OdResBufPtr result;
    };
    struct HookEvent
    {
        int code;
        OdDbObjectId id;
    };

    ZebApi m_handle;
    CHmDocument* m_document = nullptr;
    std::unique_ptr<CZEBEntityMaker> m_maker;
    std::unique_ptr<CZEBSelectionSets> m_selectionSets;
    std::unique_ptr<CZEBLispDrawing> m_lispDrawing;
    std::shared_ptr<std::vector<ZebUnits::Record>> m_units;
    std::shared_ptr<ZebTemporaryVectors> m_vectors;
    OdDbObjectId m_tableCursor;
    OdDbObjectId m_watched;
    std::vector<Function> m_functions;
    std::vector<Hook> m_databaseHooks;
    std::vector<CallFrame*> m_calls;
    // Requests CmdW runs now, and whether a command of one failed or was
    // not known (the command processing tells the add-ons of each command's end).
    static constexpr int kCommandEnded = 11;
    int m_requestsRunning = 0;
    bool m_requestFailed = false;
    // Events being reported, innermost last: nested events keep the outer one.
    std::vector<HookEvent> m_events;
    // Objects whose hooks run now: a callback that changes its own entity
    // does not start them again.
    std::vector<OdDbObjectId> m_hooked;

    std::vector<Hook> m_selectHooks;
    ZebHookCallback m_selectCallback = nullptr;
    // The selection set the select callback is told of; none until a component sets it.
    OdRxObjectPtr m_pendingSelection;
    bool m_selectBusy = false;
    // The pick-first members the select list has heard of.
    std::unordered_set<OdDbObjectId> m_selectSeen;
    int m_selectWatcher = 0;
    bool m_undoOpen = false;
};
