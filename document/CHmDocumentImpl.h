#pragma once

// One open drawing: the document binds one drawing database to its command
// context and history, user-input object, LISP bridge, script engine,
// window, command-line text, action recorder and add-on wrapper (the parts,
// CHmDocumentParts.h, made by the registered factories or the document's own
// least ones). While a drawing is attached it also has a display device and
// its main and working selection sets.
//
// The document manager creates documents (Create), numbers them
// (SetHmNumber), activates them once (Activate), attaches their drawings
// (AttachDatabase), closes them (Close) and holds the reference that keeps
// them alive. The document listens to its database, to the process's layout
// manager and to its display device and user-input object; its reactions
// keep views, selection sets, status-bar toggles, add-on hooks and the
// drawing's modified bits in step with the drawing.

#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbLayoutManager.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmScriptEngine.h"

#include <QTextDocument>

#include <cstdint>
#include <functional>
#include <memory>

class CHmDocumentImpl;
typedef OdSmartPtr<CHmDocumentImpl> CHmDocumentImplPtr;

class CHmDocumentImpl : public CHmDocument,
                        public OdDbDatabaseReactor,
                        public OdDbLayoutManagerReactor,
                        public CHmInputContextReactor,
                        public CHmDeviceReactor
{
public:
    // DBMOD bits the reactions add.
    enum ModifiedBits
    {
        kObjectsModified = 1,
        kHeaderVariablesModified = 4,
        kViewportsModified = 8
    };
    // Lines the command-line text keeps.
    static constexpr int kCommandLineLines = 100;

    // A new document holding its first reference, which the caller owns.
    static CHmDocumentImplPtr Create();
    // The document behind any of its faces; null for another object.
    static CHmDocumentImpl* From(CHmDocument* document);

    // Tells the document manager that a listed document's drawing was
    // attached (true) or is being detached (false), for its reactors'
    // DatabaseAttached and DatabaseDetached. The manager installs it; none by
    // default.
    typedef std::function<void(CHmDocument* document, bool attached)> DatabaseBindingNotifier;
    static void SetDatabaseBindingNotifier(DatabaseBindingNotifier notifier);

    // Unique for the run: tells documents apart even when one is made at the
    // address of one destroyed before.
    uint64_t GetSerial() const { return m_serial; }

    // The run-time class "CHmDocumentImpl"; made and removed by the system
    // services at start-up and shutdown.
    static OdRxClass* desc();
    static void CreateDocumentClass();
    static void DestroyDocumentClass();
    OdRxClass* isA() const override;
    OdRxObjectPtr queryX(const OdRxClass* protocolClass) const override;
    // Counted by the wrapper that Create makes; all faces share one count.
    void addRef() override = 0;
    void release() override = 0;
    OdUInt32 numRefs() const override = 0;

    // ---- kernel document -----------------------------------------------------------------
    // The smallest number not held by another open document when it was made.
    int GetHmNumber() const override { return m_number; }
    // Written once by the manager, right after it made the document.
    void SetHmNumber(uint16_t number) { m_number = number; }
    // The attached drawing; null while none is attached.
    OdRxObject* GetHmDatabase() override;
    OdDbDatabase* GetDatabase() const { return m_database.get(); }
    // The drawing's file name; empty while none is attached or never saved.
    CHmString GetFileName() const override;
    CHmScriptEngine* GetHmScriptEngine() override { return m_scriptEngine.get(); }
    CHmCommandContext* GetHmCommandContext() override { return m_commandContext.get(); }
    // The window's drawing widget and the window itself; null without a window.
    QWidget* GetWidget() override;
    QWidget* GetDocumentWindowWidget() override;

    // ---- parts -----------------------------------------------------------------------------
    CHmAddOnWrapper* GetHmAPI() const { return m_addOnWrapper.get(); }
    CHmUserIO* GetHmUserIO() const override { return m_userIO.get(); }
    CHmDocumentCommandContext* GetCommandContext() const { return m_commandContext.get(); }
    CHmCommandsHistory* GetCommandsHistory() const { return m_history.get(); }
    // The input history: the commands the program ran with the input each
    // took, those run inside another under it (the command-history
    // recorder's top-level entries, oldest first). The same list for every
    // document: the program's, not this document's alone.
    const std::vector<std::unique_ptr<CHmHistoryCommand>>& GetInputHistory() const;
    CHmLispBridge* GetLispBridge() const { return m_lispBridge.get(); }
    CHmActionRecorder* GetHmActionRecorder() const override { return m_actionRecorder.get(); }
    CHmDocumentWindow* GetHmDocumentWindow() const { return m_window.get(); }
    // Null while no drawing is attached (or no factory makes devices).
    CHmDisplayDevice* GetHmDisplayDevice() const { return m_displayDevice.get(); }
    // Null while no drawing is attached.
    CHmMainSelectionSet* GetMainSelectionSet() const { return m_mainSelectionSet.get(); }
    CHmWorkingSelectionSet* GetWorkingSelectionSet() const { return m_workingSelectionSet.get(); }
    // A new set of the document, owned by the caller.
    std::unique_ptr<CHmDocumentSelectionSet> CreateSelectionSet(bool highlight);

    // The text the command window shows for the document: its last
    // kCommandLineLines lines.
    QTextDocument* GetCommandLineDocument() { return &m_commandLineText; }
    CHmString GetCommandLineText() const;

    // Of the current input request (CHmUserIO::GetInputRequestFlag).
    bool GetInputRequestFlag1() const;
    bool GetInputRequestFlag2() const;
    bool GetInputRequestFlag3() const;
    bool IsCommandActive() const;
    // True while the drawing's reference-editing history names a reference.
    bool IsInRefEdit() const;
    // The name of the reference or block edited in place; empty when none is.
    OdString GetRefEditName() const;
    // True until Close has run.
    bool IsNotClosed() const { return !m_closed; }
    void Redraw();
    void ShrinkMemory();

    // ---- life --------------------------------------------------------------------------------
    // Binds the drawing, detaching any other first; the document keeps one
    // reference. The drawing counts as not modified afterwards.
    void AttachDatabase(OdDbDatabase* database);
    // Lets the drawing go with its display device and selection sets; without
    // a drawing only deletes selection sets that may exist.
    void DetachDatabase();
    // Once, right after the manager made and numbered the document: the main
    // tracker becomes the default tracker and the document hears the layout
    // manager until it closes.
    void Activate();
    // Writes this document's command history file, clears the history,
    // removes its LISP commands and detaches the drawing.
    void Close();
    void OnIdle();

    // The command history file that Close writes: "history.txt" in the
    // current profile's log-file folder, or in the per-user data folder when
    // the profile names none.
    static CHmString CommandHistoryFilePath();

    // ---- database reactions ------------------------------------------------------------------
    void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectUnAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectReAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased = true) override;
    void headerSysVarChanged(const OdDbDatabase* db, const OdString& name) override;
    void headerSysVar_TILEMODE_Changed(const OdDbDatabase* db) override;

    // ---- layout-manager reactions ------------------------------------------------------------
    void layoutRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& layoutId) override;
    void layoutToBeSwitched(const OdString& layoutName, const OdDbObjectId& layoutId) override;
    void layoutSwitched(const OdString& layoutName, const OdDbObjectId& layoutId) override;

    // ---- device and input reactions ----------------------------------------------------------
    void UpdateStarted() override {}
    void UpdateFinished() override {}
    void BeginQuiescentState() override;

protected:
    CHmDocumentImpl();
    ~CHmDocumentImpl() override;

private:
    void MakeParts();
    // The layout belongs to the attached drawing.
    bool IsOwnLayout(const OdDbObjectId& layoutId) const;
    void AddModifiedBits(uint16_t bits);
    void RefreshStatusBar();
    QSize GetDrawingSize() const;

    const uint64_t m_serial;
    uint16_t m_number = 0;
    OdDbDatabasePtr m_database;
    std::unique_ptr<CHmDocumentCommandContext> m_commandContext;
    std::unique_ptr<CHmCommandsHistory> m_history;
    // Made before the user-input object and dropped after it.
    std::unique_ptr<CHmAddOnWrapper> m_addOnWrapper;
    std::unique_ptr<CHmMainSelectionSet> m_mainSelectionSet;
    std::unique_ptr<CHmWorkingSelectionSet> m_workingSelectionSet;
    CHmDocumentWindowPtr m_window;
    std::unique_ptr<CHmUserIO> m_userIO;
    std::unique_ptr<CHmLispBridge> m_lispBridge;
    bool m_closed = false;
    bool m_listensToLayouts = false;
    // DBMOD as it was when a switch of the current layout began, -1 between
    // switches; the switches under way (one nests in another).
    int m_dbmodBeforeSwitch = -1;
    int m_layoutSwitches = 0;
    std::unique_ptr<CHmScriptEngine> m_scriptEngine;
    QTextDocument m_commandLineText;
    std::unique_ptr<CHmActionRecorder> m_actionRecorder;
    std::unique_ptr<CHmDisplayDevice> m_displayDevice;
};
