#pragma once

// The per-document objects that a document owns but that higher layers
// implement: the command context and history (command processing), the
// user-input object (input), the LISP bridge, the script engine, the action
// recorder, the add-on wrapper, the document window (main window) and the
// display device (views). The document asks the registered factories
// (CHmDocumentPartsFactory.h) for each of them once; where no factory makes
// one, the document keeps a least object of its own.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmActionRecord.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmString.h"

#include <QSize>

#include <memory>
#include <vector>

class CHmDocument;
class CHmExpressionParser;
class OdDbObject;
class OdEdUserIO;
class OdSelectionSet;
class QWidget;

// ---- command processing ------------------------------------------------------------------

// The document's command context with what the document itself needs of it.
class CHmDocumentCommandContext : public CHmCommandContext
{
public:
    // At least one command runs.
    virtual bool IsCommandActive() const { return !IsIdle(); }
    // The document's context keeps the repeat flag (CHmCommandContext).
    bool GetRepeatFlag() const override = 0;
    void SetRepeatFlag(bool repeat) override = 0;
};

class CHmUserIO;

// Hears the input requests of a document's user-input object. Each request
// is told when it begins (with the object) and when it ends (with its
// result code, the object and the value it took).
class CHmInputContextReactor
{
public:
    virtual ~CHmInputContextReactor();
    // The document waits for a command again.
    virtual void BeginQuiescentState() {}
    virtual void EndQuiescentState() {}

    // One pair per prompt: Begin before the prompt takes input, End when it
    // ends with its status (5100 a value, -5005 a keyword, -5002 cancelled,
    // -5001 failed) and the value given. io is the prompting user-input
    // object; its last input text is what was typed.
    virtual void BeginGetPoint(OdEdUserIO*) {}
    virtual void EndGetPoint(int, OdEdUserIO*, const OdGePoint3d&) {}
    virtual void BeginGetAngle(OdEdUserIO*) {}
    virtual void EndGetAngle(int, OdEdUserIO*, double) {}
    virtual void BeginGetDistance(OdEdUserIO*) {}
    virtual void EndGetDistance(int, OdEdUserIO*, double) {}
    virtual void BeginGetOrientation(OdEdUserIO*) {}
    virtual void EndGetOrientation(int, OdEdUserIO*, double) {}
    virtual void BeginGetCorner(OdEdUserIO*) {}
    virtual void EndGetCorner(int, OdEdUserIO*, const OdGePoint3d&) {}
    virtual void BeginGetScaleFactor(OdEdUserIO*) {}
    virtual void EndGetScaleFactor(int, OdEdUserIO*, double) {}
    virtual void BeginGetString(OdEdUserIO*) {}
    virtual void EndGetString(int, OdEdUserIO*, const CHmString&) {}
    virtual void BeginGetKeyword(OdEdUserIO*) {}
    virtual void EndGetKeyword(int, OdEdUserIO*, const CHmString&) {}
    virtual void BeginGetInteger(OdEdUserIO*) {}
    virtual void EndGetInteger(int, OdEdUserIO*, int32_t) {}
    virtual void BeginGetColor(OdEdUserIO*) {}
    virtual void EndGetColor(int, OdEdUserIO*, int32_t) {}
    virtual void BeginGetReal(OdEdUserIO*) {}
    virtual void EndGetReal(int, OdEdUserIO*, double) {}
    virtual void BeginGetFileName(OdEdUserIO*) {}
    virtual void EndGetFileName(int, OdEdUserIO*, const CHmString&) {}
    // Requests for objects: a single pick, a nested pick, a selection set.
    // End gives the objects selected (may be null).
    virtual void BeginEntsel(OdEdUserIO*) {}
    virtual void EndEntsel(int, OdEdUserIO*, OdSelectionSet*) {}
    virtual void BeginNentsel(OdEdUserIO*) {}
    virtual void EndNentsel(int, OdEdUserIO*, OdSelectionSet*) {}
    virtual void BeginSSGet(OdEdUserIO*) {}
    virtual void EndSSGet(int, OdEdUserIO*, OdSelectionSet*) {}
    // One step of the selection request that runs: a selection mode (1
    // "_BOX" to 12 "_REMOVE", 0 a single pick) with its points.
    virtual void SelectionInteraction(int32_t, const OdArray<OdGePoint3d>&) {}
};

// The commands entered in one document.
class CHmCommandsHistory
{
public:
    virtual ~CHmCommandsHistory();
    virtual void AddCommand(const CHmString& command) = 0;
    // Oldest first.
    virtual std::vector<CHmString> GetCommands() const = 0;
    // Empty when none was entered. A history that recalls its commands one
    // by one starts recalling from the newest again.
    virtual CHmString GetLastCommand() const = 0;
    virtual void Clear() = 0;
    // Writes the history into the file, replacing it; false when it cannot.
    virtual bool SaveHistory(const CHmString& path) const = 0;
    // The history's own listener to the user-input object; may be null.
    virtual CHmInputContextReactor* GetInputContextReactor() { return nullptr; }

protected:
    // The history file every history writes: one command a line, oldest
    // first, in UTF-8, replacing the file only once it is complete.
    static bool WriteHistoryFile(const std::vector<CHmString>& commands, const CHmString& path);
};

class CHmAddOnWrapper;
class CHmLispDrawing;

// The document's bridge to a LISP engine.
class CHmLispBridge
{
public:
    virtual ~CHmLispBridge();
    // Asks for an engine and keeps the wrapper; without an engine the
    // document has no LISP.
    virtual void AttachEngine(CHmAddOnWrapper* wrapper) = 0;
    // Lets the engine go; called before the document dies.
    virtual void DetachEngine() = 0;
    virtual bool HasEngine() const = 0;
    // The command group of the LISP commands defined in the document; empty
    // when there is none to remove at close.
    virtual CHmString GetLispGroupName() const = 0;
};

// Records the user's actions in a document, and tells whether an action
// macro plays in it. The document's own least recorder records nothing.
class CHmActionRecorder
{
public:
    virtual ~CHmActionRecorder();
    virtual void SetDocument(CHmDocument* document) = 0;
    virtual CHmDocument* GetDocument() const = 0;

    // Starts recording; a recorder that records already is left as it is.
    // recordChanges: object and variable changes are recorded too. target
    // is kept for the caller.
    virtual void Start(bool /*recordChanges*/, int32_t /*target*/) {}
    // Stops recording and replaces the contents of records with what was
    // recorded at the top level.
    virtual void Stop(CHmActionRecordArray& records) { records.clear(); }
    virtual int32_t GetTarget() const { return 0; }
    virtual bool IsRecording() const { return false; }
    virtual bool IsPlaying() const { return false; }
    // A wait for input was cancelled while a macro plays: the play ends, and
    // what the parser still holds of the play's input is dropped.
    virtual void DrainPlaybackInput(CHmExpressionParser* /*parser*/) {}
    // While recording: the kind of result (a result-buffer type) the last
    // wait for the user ended with.
    virtual void SetLastReturnStatus(int32_t /*type*/) {}
    // Stop and start hearing the document's events for a while (another
    // document is active).
    virtual void Suspend() {}
    virtual void Resume() {}
    // Whether changes are recorded; a caller that applies a change it
    // reports itself clears it for that time. Null: nothing is recorded.
    virtual bool* GetModeFlag() { return nullptr; }
    // A property of an object changed outside any command.
    virtual void AddPropertyChanged(OdDbObject* /*object*/, const CHmString& /*category*/,
                                    const CHmString& /*name*/, const CHmVariant& /*value*/,
                                    const CHmVariant& /*tag*/) {}
    // Layer changes made outside any command, bracketed as the "-LAYER"
    // command that makes them.
    virtual void BeginLayerCommand(const CHmString& /*text*/, const CHmString& /*keyword*/) {}
    virtual void EndLayerCommand() {}
};

// ---- add-on interface ----------------------------------------------------------------------

// The add-on interface object of one document.
class CHmAddOnWrapper
{
public:
    // Object events of the database hook.
    enum ObjectEvent
    {
        kObjectModified = 1,
        kObjectErased = 2,
        kEntityAppended = 4
    };
    // Application message sent after every object modification.
    enum
    {
        kMessageObjectsModified = 9
    };

    virtual ~CHmAddOnWrapper();
    // Binds the wrapper to the document's drawing; null unbinds it.
    virtual void BindDocument(CHmDocument* document) = 0;
    // Called first by every operation of the add-on interface.
    virtual void ResetCallState() = 0;
    // Tells the hook callbacks of an object event; their result.
    virtual int FireObjectEvent(int event, const OdDbObjectId& id) = 0;
    // The object from which the add-on entity walk continues.
    virtual OdDbObjectId GetWatchedObjectId() const = 0;
    virtual void SetWatchedObjectId(const OdDbObjectId& id) = 0;
    // Sends an application message to the loaded add-on applications; text may be null.
    virtual void NotifyApps(int message, const CHmString* text) = 0;
    // Loads or unloads an add-on module for the document, by a bare name or a
    // path in the module folders. Null or false when refused or failed, with
    // the reason told on the command line; the least wrapper loads nothing.
    virtual void* LoadAddOnModule(const CHmString& /*name*/) { return nullptr; }
    virtual bool UnloadAddOnModule(const CHmString& /*name*/) { return false; }
    // Whether this wrapper loads add-on modules at all (else the bridge loads
    // drawing-library modules of the program's folder itself).
    virtual bool LoadsAddOnModules() const { return false; }
    // Runs a LISP function an add-on module defined (CVaVUVOKernel).
    virtual int CallExternalFunction(const OdString& /*name*/, int /*code*/, const OdResBuf* /*args*/,
                                     OdResBufPtr& /*result*/)
    {
        return -1;
    }
    // The drawing as the LISP engine's entity and selection functions reach
    // it; null for a wrapper without the add-on operations behind it.
    virtual CHmLispDrawing* GetLispDrawing() { return nullptr; }
    // A LISP evaluation starts (ResetUndoFlag) or ends (ResetUndoFlag2): the
    // next change a module makes opens an undo record of its own.
    virtual void ResetUndoFlag() {}
    virtual void ResetUndoFlag2() {}
};

// ---- input ---------------------------------------------------------------------------------

class CHmDeviceReactor;

// The document's user-input object: its input contexts, trackers and the
// listeners to its requests.
class CHmUserIO
{
public:
    virtual ~CHmUserIO();
    // Listeners are not owned; one added twice is told once.
    virtual void AddInputContextReactor(CHmInputContextReactor* reactor) = 0;
    virtual void RemoveInputContextReactor(CHmInputContextReactor* reactor) = 0;
    // Tell the listeners, in the order they were added, over a copy of the list.
    virtual void FireBeginQuiescentState() = 0;
    virtual void FireEndQuiescentState() = 0;
    // Forget what the input contexts derived from the coordinate system and
    // snap settings: every context, or the current one only.
    virtual void ResetInputContexts() = 0;
    virtual void ResetCurrentInputContext() = 0;
    // Of the current request: 1 an entity selection of any kind, 2 a single
    // pick, 3 the points of a selection polygon or crossline are collected.
    virtual bool GetInputRequestFlag(int flag) const = 0;
    // The document's main tracker as default tracker, or none.
    virtual void SetMainTrackerActive(bool active) = 0;
    // Lets go of the input-point manager when the drawing is detached.
    virtual void ReleaseInputPointManager() = 0;
    virtual void OnIdle() = 0;
    // The part that hears the display device; may be null.
    virtual CHmDeviceReactor* GetDeviceReactor() { return nullptr; }
    // True while a request of the document takes or waits for input: a
    // request list issued for the document then answers that request.
    virtual bool IsInputPending() const { return false; }
    // True while the request that waits takes typed text only (a string or
    // a keyword: no pick answers it), so a letter typed is part of an answer.
    virtual bool IsTextInputPending() const { return false; }
    // Answers taken since the object was made (a repetition that takes none
    // would never end).
    virtual int GetAnswerCount() const { return 0; }
    // The text the user typed for the last request that ended (empty for a
    // pick): what a recorded answer keeps beside its value.
    virtual CHmString GetLastInputText() const { return CHmString(); }
    // A question answered by a keyword, in a message box (dialog) or on the
    // command line; type as the message box's. -5005 with the answer's
    // global name ("_Yes", ...) in the last input text, -5002 cancelled,
    // -5001 failed.
    virtual int MessageBoxPrompt(bool /*dialog*/, const CHmString& /*text*/, const CHmString& /*caption*/,
                                 int /*type*/)
    {
        return -5001;
    }

    // One object the user picks, with its pick point. Nested, it is the
    // innermost entity inside block references, with the transform from its
    // block to the world and the references that hold it, outermost first.
    struct PickedEntity
    {
        OdDbObjectId id;
        OdGePoint3d point;
        OdGeMatrix3d transform;
        OdDbObjectIdArray containers;
    };
    // 5100 picked, -5002 cancelled, -5001 nothing picked or no picking here.
    virtual int PickEntity(const CHmString& prompt, bool nested, PickedEntity& out)
    {
        (void)prompt;
        (void)nested;
        (void)out;
        return -5001;
    }

    // A value asked on the command line or in the view, as add-on modules
    // and LISP programs ask it: the prompt as given (escaped, its last line
    // set up as the prompt), a rubber band from the base point where one is
    // given (a corner needs one). The request's own answer: 5100 with the
    // value, -5005 for a keyword or Enter (the last input text holds the
    // keyword, empty for Enter), 5000 for no value, -5002 cancelled, -5001
    // failed. Points are in the world; angles are from 0 to 2 pi.
    enum class AskKind { Point, Corner, Distance, Angle, Orientation, Integer, Real, Keyword, String, Text };
    struct AskedValue
    {
        OdGePoint3d point;
        double real = 0.0;
        int integer = 0;
        CHmString text;
    };
    virtual int AskValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out)
    {
        (void)kind;
        (void)prompt;
        (void)base;
        (void)out;
        return -5001;
    }
    // The conditions (no Enter, no zero, ...) and keywords of the next
    // request; keywords after an underscore are the global ones, without
    // one each keyword is its own global name. 5100, -5001 without input.
    virtual int InitGet(uint32_t flags, const CHmString& keywords)
    {
        (void)flags;
        (void)keywords;
        return -5001;
    }
};

// ---- main window ---------------------------------------------------------------------------

// The window of one document.
class CHmDocumentWindow
{
public:
    virtual ~CHmDocumentWindow();
    // The window as a widget; may be null.
    virtual QWidget* GetWidget() = 0;
    // The drawing widget inside; may be null.
    virtual QWidget* GetDrawingWidget() = 0;
    // The size a display device draws at: the drawing widget's when it is
    // visible, else the window's.
    virtual QSize GetDrawingSize() const = 0;
    // Title from the document's file name, reference editing and read-only mark.
    virtual void UpdateTitle() = 0;
    virtual void LayoutTabBar() = 0;
    // Hands the window to Qt's deferred deletion; the object is not used again.
    virtual void DeleteLater() = 0;
};

struct CHmDocumentWindowDisposer
{
    void operator()(CHmDocumentWindow* window) const
    {
        if (window)
            window->DeleteLater();
    }
};
typedef std::unique_ptr<CHmDocumentWindow, CHmDocumentWindowDisposer> CHmDocumentWindowPtr;

// ---- display -------------------------------------------------------------------------------

// Hears the display device's updates.
class CHmDeviceReactor
{
public:
    virtual ~CHmDeviceReactor();
    virtual void UpdateStarted() {}
    virtual void UpdateFinished() {}
};

class CHmView;

// A view of a display device and the window it shows: the window number
// (what CVPORT reads while that viewport is current) and its viewport object.
struct CHmViewWindow
{
    CHmView* view = nullptr;
    int windowNumber = 0;
    OdDbObjectId viewportId;
};

// The display device of a document while a drawing is attached.
class CHmDisplayDevice
{
public:
    virtual ~CHmDisplayDevice();
    // The device's views in index order; none while no layout is shown.
    virtual std::vector<CHmViewWindow> GetViews() const { return {}; }
    virtual void AddDeviceReactor(CHmDeviceReactor* reactor) = 0;
    virtual void RemoveDeviceReactor(CHmDeviceReactor* reactor) = 0;
    virtual void OnSize(const QSize& size) = 0;
    virtual void InitializeLayout(const OdDbObjectId& layoutId) = 0;
    virtual void DestroyLayout() = 0;
    virtual void SetRegeneration(bool regenerate) = 0;
    virtual void Update(const QSize& size, bool full) = 0;
    // The active view.
    virtual void Invalidate() = 0;
    virtual void InvalidateAllViewports() = 0;
    virtual void Regen() = 0;
    virtual void Redraw() = 0;
    virtual void ShrinkMemory() = 0;
    // A drawing without valid extents: the active view finds a first view of its own.
    virtual void PrepareEmptyExtents() = 0;
    // Regenerates when the view's cache of PDF underlays holds anything.
    virtual void RegenPdfUnderlays() = 0;
    // True while the device rebuilds its scene (between its reactors'
    // UpdateStarted and UpdateFinished): trackers are not told then.
    virtual bool IsSceneUpdatingActive() const { return false; }
    // True while the user changes the view by hand (drags it): the pointer
    // and the buttons are then the change itself, and only another turn of
    // the wheel tells a regeneration to stop.
    virtual bool IsInteractiveUpdate() const = 0;
};
