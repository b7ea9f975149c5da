#pragma once

// The action recorder of one document. While it records it hears the
// prompts of the document's commands, the command stack, the editor, the
// document's drawing and the document manager, and turns what happens into
// action records: a record for each command that runs, holding the answers
// to its prompts and what it did to the drawing; records made outside any
// command go to the top level. Stop hands the top-level records out; the
// action-macro manager makes a macro of them.
//
// Only the active document's recorder hears the shared editor: a recording
// document that is deactivated suspends its recorder until it is active
// again. The recorder also carries the document's playing flag, which macro
// playback sets.

#include "command/CHmTokenUserIO.h"
#include "command/actions/CHmActionRecordsImpl.h"
#include "command/actions/CHmChangeRecordsImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdEdCommandStack.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmEditor.h"

#include <functional>
#include <map>
#include <vector>

class CHmTokenUserIO;
class OdDbDatabase;

class CHmActionRecorderImpl : public CHmActionRecorder,
                              public CHmInputContextReactor,
                              public CHmDocumentManagerReactor
{
public:
    CHmActionRecorderImpl();
    ~CHmActionRecorderImpl() override;
    CHmActionRecorderImpl(const CHmActionRecorderImpl&) = delete;
    CHmActionRecorderImpl& operator=(const CHmActionRecorderImpl&) = delete;

    // ---- CHmActionRecorder ----
    void SetDocument(CHmDocument* document) override { m_document = document; }
    CHmDocument* GetDocument() const override { return m_document; }
    void Start(bool recordChanges, int32_t target) override;
    void Stop(CHmActionRecordArray& records) override;
    int32_t GetTarget() const override { return m_target; }
    bool IsRecording() const override { return m_recording; }
    bool IsPlaying() const override { return m_playing; }
    void Suspend() override;
    void Resume() override;
    bool* GetModeFlag() override { return &m_recordChanges; }
    void AddPropertyChanged(OdDbObject* object, const CHmString& category, const CHmString& name,
                            const CHmVariant& value, const CHmVariant& tag) override;
    void BeginLayerCommand(const CHmString& text, const CHmString& keyword) override;
    void EndLayerCommand() override;

    // An action an add-on module reports; handler is borrowed.
    void AddCustomAction(const void* handler, std::vector<CHmCustomActionData> data);

    // ---- playback ----
    void StartPlaying() { m_playing = true; }
    void StopPlaying() { m_playing = false; }
    // A wait for input was cancelled while a macro plays: the play ends and
    // the rest of the cancelled command's recorded input is dropped, so that
    // none of it runs as typed commands afterwards.
    void DrainPlaybackInput(CHmExpressionParser* parser) override;
    // The type of the item that the last wait for input returned.
    void SetLastReturnStatus(int32_t type) override { m_lastResultType = type; }

    // Files a record under the command that runs, else at the top level.
    void AddRecord(const CHmActionRecordPtr& record);

    // How many records wait in each open stack (for tests and diagnostics).
    int GetOpenCommandCount() const { return int(m_openCommands.size()); }
    int GetPendingInputCount() const { return int(m_pendingInputs.size()); }
    int GetPendingSelectionCount() const { return int(m_pendingSelections.size()); }
    int GetPendingSnapshotCount() const;

    // The question asked when Enter took a prompt's default while recording:
    // true keeps the default that was taken, false records an Enter that
    // takes the default current at playback. Replaceable for tests.
    typedef std::function<bool(CHmDocument* document)> EnterQuestion;
    static void SetEnterQuestion(EnterQuestion question);

    // ---- prompts ----
    void BeginGetPoint(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kPoint); }
    void EndGetPoint(int status, OdEdUserIO* io, const OdGePoint3d& value) override;
    void BeginGetAngle(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kAngle); }
    void EndGetAngle(int status, OdEdUserIO* io, double value) override;
    void BeginGetDistance(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kDistance); }
    void EndGetDistance(int status, OdEdUserIO* io, double value) override;
    void BeginGetOrientation(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kOrientation); }
    void EndGetOrientation(int status, OdEdUserIO* io, double value) override;
    void BeginGetCorner(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kCorner); }
    void EndGetCorner(int status, OdEdUserIO* io, const OdGePoint3d& value) override;
    void BeginGetScaleFactor(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kScaleFactor); }
    void EndGetScaleFactor(int status, OdEdUserIO* io, double value) override;
    void BeginGetString(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kString); }
    void EndGetString(int status, OdEdUserIO* io, const CHmString& value) override;
    void BeginGetKeyword(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kKeyword); }
    void EndGetKeyword(int status, OdEdUserIO* io, const CHmString& value) override;
    void BeginGetInteger(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kInteger); }
    void EndGetInteger(int status, OdEdUserIO* io, int32_t value) override;
    void BeginGetColor(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kColor); }
    void EndGetColor(int status, OdEdUserIO* io, int32_t value) override;
    void BeginGetReal(OdEdUserIO*) override { BeginInput(CHmUserInteraction::kReal); }
    void EndGetReal(int status, OdEdUserIO* io, double value) override;
    void BeginEntsel(OdEdUserIO*) override { BeginSelection(CHmUserSelection::kSinglePick); }
    void EndEntsel(int status, OdEdUserIO* io, OdSelectionSet* selection) override;
    void BeginNentsel(OdEdUserIO*) override { BeginSelection(CHmUserSelection::kNestedPick); }
    void EndNentsel(int status, OdEdUserIO* io, OdSelectionSet* selection) override;
    void BeginSSGet(OdEdUserIO*) override { BeginSelection(CHmUserSelection::kSelectionSet); }
    void EndSSGet(int status, OdEdUserIO* io, OdSelectionSet* selection) override;
    void SelectionInteraction(int32_t mode, const OdArray<OdGePoint3d>& points) override;
    // A point request of a selection ended (status, and the user-input
    // object whose last input text is the keyword): Add and Remove become
    // steps of the selection being recorded, another keyword its answer,
    // a cancel or an error its status.
    void AddSelectionMode(int status, OdEdUserIO* io);

    // ---- commands, editor, drawing ----
    void CommandWillStart(OdEdCommand* command, OdEdCommandContext* context);
    // cancelled: the command raised a cancel; it is recorded like one that
    // ended. failed: any other error; its record is dropped.
    void CommandEnded(OdEdCommand* command, OdEdCommandContext* context, bool failed);
    void SysVarChanged(const OdDbDatabase* database, const OdString& name);
    void ModelessOperationWillStart(const OdString& operation);
    void ModelessOperationEnded(const OdString& operation);
    void ObjectAppended(const OdDbDatabase* database, const OdDbObject* object);
    void ObjectOpenedForModify(const OdDbDatabase* database, const OdDbObject* object);
    void ObjectModified(const OdDbDatabase* database, const OdDbObject* object);

    // ---- document manager ----
    void DocumentToBeDeactivated(CHmDocument* document) override;
    void DocumentActivated(CHmDocument* document) override;
    // The recorder follows its document from one drawing to the next.
    void DatabaseAttached(CHmDocument* document) override;
    void DatabaseDetached(CHmDocument* document) override;

    // The command, variable, option keyword and input kind that repeat a
    // change of the property at the command line; false for another key.
    struct PropertyCommand
    {
        CHmString command;
        CHmString variable;
        CHmString keyword;
        int32_t inputKind = 0;
    };
    bool MapPropertyToCommand(const CHmString& key, PropertyCommand& mapped) const;
    // The value the change of the variable set: of the first selected object
    // while objects are selected, else of the drawing; null when none.
    OdResBufPtr ReadCurrentProperties(const CHmString& variable) const;
    static bool IsInAnonymousBlock(const OdDbObject* object);

private:
    class EditorPart : public CHmEditorReactor, public OdEdCommandStackReactor
    {
    public:
        CHmActionRecorderImpl* owner = nullptr;
        OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
        void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
        void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
        void modelessOperationWillStart(const OdString& operation) override;
        void modelessOperationEnded(const OdString& operation) override;
    };
    class DatabasePart : public OdDbDatabaseReactor
    {
    public:
        CHmActionRecorderImpl* owner = nullptr;
        void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
        void headerSysVarChanged(const OdDbDatabase* db, const OdString& name) override;
    };

    void BeginInput(int32_t inputKind);
    // Ends the prompt on top: value is the item of the value given.
    void EndInput(int status, OdEdUserIO* io, const OdResBufPtr& value);
    void BeginSelection(int32_t selectionKind);
    void EndSelection(int status, OdEdUserIO* io, OdSelectionSet* selection);
    // Files one keyword or string answer as if a prompt had taken it.
    void RecordAnswer(int32_t inputKind, int status, const CHmString& text);
    bool AskEnterQuestion() const;

    // The three listeners that Suspend takes away, and the document manager.
    void Listen(bool listen);
    void ListenToDocuments(bool listen);
    // Empties the open stacks and drops the snapshots of open objects.
    void ClearOpenWork();

    OdDbDatabase* Database() const;
    bool IsOwnDatabase(const OdDbDatabase* database) const;
    bool ConcernsThisDocument(OdEdCommandContext* context) const;
    OdEdUserIO* UserIO() const;
    bool IsSelected() const;

    CHmDocument* m_document = nullptr;
    bool m_recording = false;
    bool m_playing = false;
    bool m_recordChanges = true;
    int32_t m_target = 0;
    int32_t m_lastResultType = 5100;
    CHmActionRecordArray m_records;
    std::vector<OdSmartPtr<CHmUserCommandImpl>> m_openCommands;
    std::vector<OdSmartPtr<CHmUserInteractionImpl>> m_pendingInputs;
    std::vector<OdSmartPtr<CHmUserSelectionImpl>> m_pendingSelections;
    // The last step of the selection being recorded is an Add or Remove
    // kept by AddSelectionMode.
    bool m_modeFromKeyword = false;
    // The pending selection whose user ended it with Enter (a single pick
    // at idle and a selection taken from the pick-first set end without).
    const void* m_selectionEndedByEnter = nullptr;
    // Snapshots of objects opened for change whose modification is not
    // reported yet, one per opening, oldest first.
    std::map<OdDbObjectId, std::vector<OdSmartPtr<CHmObjectModifiedImpl>>> m_openObjects;

    OdStaticRxObject<EditorPart> m_editorPart;
    OdStaticRxObject<DatabasePart> m_databasePart;
    bool m_listening = false;
    bool m_listeningToDocuments = false;
    // Where the listeners went, so that they are taken from there again;
    // held, so that a drawing or a user-input object let go meanwhile is
    // still there to take them from.
    OdSmartPtr<OdDbDatabase> m_listenedDatabase;
    OdSmartPtr<OdEdUserIO> m_listenedUserIO;
};
