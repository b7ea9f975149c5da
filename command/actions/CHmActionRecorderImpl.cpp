/*
 * Turns what happens in one document during a recording into a tree of action records. Command,
 * variable and drawing events come through two small listener members, prompt and document events
 * straight to the recorder. What begins is pushed on a stack for its kind, and its end pops it;
 * AddRecord then files it under the innermost open command or at the top level, so begin and end
 * calls have to nest properly. m_recording says that a recording exists, m_listening that events
 * reach it now; the two differ while the recorder is suspended.
 */
#include "command/actions/CHmActionRecorderImpl.h"

#include "kernel/CHmExpressionParser.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmTokenUserIO.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace {

// Status of a prompt that returned a value, and also the neutral setting of m_lastResultType. The
// header initialises that field with the same number written out, so the two have to change
// together.
constexpr int kValueGiven = 5100;

// One hook shared by the recorders of all documents. As a local static it is built on first use;
// while it is empty, AskEnterQuestion shows its message box.
CHmActionRecorderImpl::EnterQuestion& EnterQuestionHook()
{
    static CHmActionRecorderImpl::EnterQuestion question;
    return question;
}

// An empty text still makes an item: an item with an empty string is how a plain Enter is
// recorded.
OdResBufPtr StringItem(const CHmString& text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, text.toOdString());
}

// The name a command token that sets a variable is recorded under.
QString SetVarName(QString text)
{
    // The text may still carry the keys that ended it, so these go first: spaces, then newlines.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Prefixes are taken off in this fixed order, each as often as it repeats: "'_.OSMODE" loses
    // the apostrophe, then the underscore, then the dot, and is recorded as "OSMODE".
    for (const QChar prefix : {QLatin1Char('\''), QLatin1Char('_'), QLatin1Char('.')})
        while (text.startsWith(prefix))
            text.remove(0, 1);
    return text;
}

} // namespace

// ---- listeners ----------------------------------------------------------------------------

void CHmActionRecorderImpl::EditorPart::commandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    owner->CommandWillStart(command, context);
}

void CHmActionRecorderImpl::EditorPart::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    owner->CommandEnded(command, context, false);
}

void CHmActionRecorderImpl::EditorPart::commandCancelled(OdEdCommand* command, OdEdCommandContext* context)
{
    owner->CommandEnded(command, context, false);
}

void CHmActionRecorderImpl::EditorPart::commandFailed(OdEdCommand* command, OdEdCommandContext* context)
{
    owner->CommandEnded(command, context, true);
}

void CHmActionRecorderImpl::EditorPart::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    owner->SysVarChanged(database, name);
}

void CHmActionRecorderImpl::EditorPart::modelessOperationWillStart(const OdString& operation)
{
    owner->ModelessOperationWillStart(operation);
}

void CHmActionRecorderImpl::EditorPart::modelessOperationEnded(const OdString& operation)
{
    owner->ModelessOperationEnded(operation);
}

void CHmActionRecorderImpl::DatabasePart::objectAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    owner->ObjectAppended(db, object);
}

void CHmActionRecorderImpl::DatabasePart::objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object)
{
    owner->ObjectOpenedForModify(db, object);
}

void CHmActionRecorderImpl::DatabasePart::objectModified(const OdDbDatabase* db, const OdDbObject* object)
{
    owner->ObjectModified(db, object);
}

void CHmActionRecorderImpl::DatabasePart::headerSysVarChanged(const OdDbDatabase* db, const OdString& name)
{
    // Variables reported by the drawing and those reported by the editor meet in the same handler.
    owner->SysVarChanged(db, name);
}

// ---- life ---------------------------------------------------------------------------------

CHmActionRecorderImpl::CHmActionRecorderImpl()
{
    // Both listeners call through owner without testing it, so it has to be set before Listen
    // hands them out.
    m_editorPart.owner = this;
    m_databasePart.owner = this;
}

CHmActionRecorderImpl::~CHmActionRecorderImpl()
{
    // The listeners are members of this object and the recorder itself listens to prompts and
    // documents, so all have to be taken off before the memory goes.
    Listen(false);
    ListenToDocuments(false);
}

void CHmActionRecorderImpl::SetEnterQuestion(EnterQuestion question)
{
    EnterQuestionHook() = std::move(question);
}

OdDbDatabase* CHmActionRecorderImpl::Database() const
{
    // Null without a document, and also when the document's database is not an OdDbDatabase;
    // callers have to allow for both.
    return m_document ? dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase()) : nullptr;
}

bool CHmActionRecorderImpl::IsOwnDatabase(const OdDbDatabase* database) const
{
    // The null test matters: without it a null argument would count as the own drawing while the
    // document has none.
    return database && database == Database();
}

OdEdUserIO* CHmActionRecorderImpl::UserIO() const
{
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(m_document);
    return context ? context->GetCommandUserIO() : nullptr;
}

namespace {

// The document's user-input object is the interactive one, or the object
// that only takes queued input; either tells its prompts to listeners.
void ListenToPrompts(OdEdUserIO* io, CHmInputContextReactor* reactor, bool listen)
{
    // A null object fails both casts, so a document without user input is simply not listened to.
    if (auto* interactive = dynamic_cast<CHmUserIO*>(io)) {
        if (listen)
            interactive->AddInputContextReactor(reactor);
        else
            interactive->RemoveInputContextReactor(reactor);
    } else if (auto* queued = dynamic_cast<CHmTokenUserIO*>(io)) {
        if (listen)
            queued->AddInputContextReactor(reactor);
        else
            queued->RemoveInputContextReactor(reactor);
    }
}

// Gives an empty text for null or for another kind of object. EndInput and AddSelectionMode read
// an empty text as a possible Enter.
CHmString LastInputText(const OdEdUserIO* io)
{
    if (const auto* interactive = dynamic_cast<const CHmUserIO*>(io))
        return interactive->GetLastInputText();
    const auto* queued = dynamic_cast<const CHmTokenUserIO*>(io);
    return queued ? queued->GetLastInputText() : CHmString();
}

} // namespace

// The editor is shared, so command events of other documents arrive here too. The start and the
// end of a command have to get the same answer, or m_openCommands would lose its pairing.
bool CHmActionRecorderImpl::ConcernsThisDocument(OdEdCommandContext* context) const
{
    // The drawing the command works on tells; a command without one works
    // in the active document.
    OdRxObject* database = context ? context->baseDatabase() : nullptr;
    if (database)
        return database == Database();
    return HmActiveDocument() == m_document;
}

void CHmActionRecorderImpl::Listen(bool listen)
{
    // Makes repeated calls harmless: Resume on a document that is already listened to adds no
    // second reactor, and Stop after Suspend removes nothing twice.
    if (listen == m_listening)
        return;
    m_listening = listen;
    OdEditorImplPtr editor = OdEditorImpl::cast(odedEditor().get());
    if (listen) {
        // The object is remembered rather than asked for again later, since UserIO may return
        // another one by the time the listener has to be removed.
        m_listenedUserIO = UserIO();
        ListenToPrompts(m_listenedUserIO.get(), this, true);
        // EditorPart has two reactor base classes; the cast names the one under which it is
        // registered, and removal has to use the same one.
        if (editor)
            editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorPart));
        m_listenedDatabase = Database();
        if (m_listenedDatabase)
            m_listenedDatabase->addReactor(&m_databasePart);
        return;
    }
    ListenToPrompts(m_listenedUserIO.get(), this, false);
    m_listenedUserIO = OdSmartPtr<OdEdUserIO>();
    if (editor)
        editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorPart));
    // May already be null here: DatabaseDetached takes the listener off by itself when the drawing
    // goes first.
    if (m_listenedDatabase)
        m_listenedDatabase->removeReactor(&m_databasePart);
    m_listenedDatabase = OdSmartPtr<OdDbDatabase>();
}

void CHmActionRecorderImpl::ListenToDocuments(bool listen)
{
    if (listen == m_listeningToDocuments)
        return;
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    // With no manager there is nothing to join or leave. The flag falls back to false so that a
    // later Start tries again.
    if (!manager) {
        m_listeningToDocuments = false;
        return;
    }
    m_listeningToDocuments = listen;
    if (listen)
        manager->AddReactor(this);
    else
        manager->RemoveReactor(this);
}

// Leaves m_records alone, because finished records are not open work. Resetting the result type
// keeps an earlier wait from causing the Enter question in a new recording.
void CHmActionRecorderImpl::ClearOpenWork()
{
    m_openCommands.clear();
    m_pendingInputs.clear();
    m_pendingSelections.clear();
    m_openObjects.clear();
    m_lastResultType = kValueGiven;
}

// Counts snapshots, not objects: one object opened twice and another opened once give 3.
int CHmActionRecorderImpl::GetPendingSnapshotCount() const
{
    int count = 0;
    for (const auto& entry : m_openObjects)
        count += int(entry.second.size());
    return count;
}

void CHmActionRecorderImpl::Start(bool recordChanges, int32_t target)
{
    // A second start would register the listeners twice and hear every
    // event twice; the recording goes on as it is.
    if (m_recording)
        return;
    // Everything left from before goes before the listeners are attached, so that the first event
    // meets empty stacks.
    ClearOpenWork();
    m_records.clear();
    m_recordChanges = recordChanges;
    m_target = target;
    m_recording = true;
    Listen(true);
    ListenToDocuments(true);
}

// The caller's array is emptied even when nothing was being recorded, so it never keeps old
// content. Commands still open at this point are not handed out, since only ended ones have
// reached m_records.
void CHmActionRecorderImpl::Stop(CHmActionRecordArray& records)
{
    const bool wasRecording = m_recording;
    m_recording = false;
    m_recordChanges = false;
    // Listening ends before the records are copied and cleared, so no prompt or editor event adds
    // to them on the way.
    Listen(false);
    ListenToDocuments(false);
    records.clear();
    if (wasRecording)
        for (CHmActionRecordArray::size_type i = 0; i < m_records.size(); ++i)
            records.append(m_records[i]);
    m_records.clear();
    m_target = 0;
    // What was still open belongs to no recording any more: a later one
    // must not file it.
    ClearOpenWork();
}

// Takes away the prompt, editor and drawing listeners but keeps the records, the open stacks and
// the document manager listener. The last one is needed to hear of the activation that resumes the
// recording.
void CHmActionRecorderImpl::Suspend()
{
    if (m_recording)
        Listen(false);
}

void CHmActionRecorderImpl::Resume()
{
    if (m_recording)
        Listen(true);
}

void CHmActionRecorderImpl::DocumentToBeDeactivated(CHmDocument* document)
{
    if (document == m_document)
        Suspend();
}

void CHmActionRecorderImpl::DocumentActivated(CHmDocument* document)
{
    if (document == m_document)
        Resume();
}

void CHmActionRecorderImpl::DatabaseAttached(CHmDocument* document)
{
    // While suspended nothing is attached here; Listen looks the drawing up afresh on Resume. The
    // test of m_listenedDatabase prevents a second registration.
    if (document != m_document || !m_listening || m_listenedDatabase)
        return;
    m_listenedDatabase = Database();
    if (m_listenedDatabase)
        m_listenedDatabase->addReactor(&m_databasePart);
}

void CHmActionRecorderImpl::DatabaseDetached(CHmDocument* document)
{
    if (document != m_document || !m_listenedDatabase)
        return;
    // The listener is removed while the smart pointer still holds the drawing; only then is that
    // hold given up.
    m_listenedDatabase->removeReactor(&m_databasePart);
    m_listenedDatabase = OdSmartPtr<OdDbDatabase>();
    // Objects of the drawing that goes are no longer there to report.
    m_openObjects.clear();
}

void CHmActionRecorderImpl::AddRecord(const CHmActionRecordPtr& record)
{
    if (record.isNull())
        return;
    // The innermost open command takes the record. If command B runs inside command A, B's prompts
    // go under B, B goes under A when it ends, and A goes to the top level.
    if (!m_openCommands.empty() && !m_openCommands.back().isNull())
        m_openCommands.back()->GetChildren().append(record);
    else
        m_records.append(record);
}

// ---- commands -----------------------------------------------------------------------------

void CHmActionRecorderImpl::CommandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    if (!command || !ConcernsThisDocument(context))
        return;
    CHmCommandContextImpl* commands = CHmCommandContextImpl::Of(m_document);
    const CHmCommandToken* token = commands ? commands->GetCurrentCommand() : nullptr;
    CHmString globalName(command->globalName());
    CHmString localName(command->localName());
    // When a variable is set by typing its name, the record carries that name from the typed token
    // instead of the name of the command that does the setting.
    if (token && token->IsSetVarCommand()) {
        globalName = CHmString(SetVarName(token->GetToken().qstring()));
        localName = globalName;
    }
    const bool actionMacro = command->groupName() == CHmActionMacro::GroupName();
    // kOdRxObjAttach lets the smart pointer take over the reference the new object starts with.
    // Without it the count would stay one too high and the record would never be freed.
    m_openCommands.push_back(OdSmartPtr<CHmUserCommandImpl>(
        new CHmUserCommandImpl(globalName, localName, actionMacro), kOdRxObjAttach));
}

void CHmActionRecorderImpl::CommandEnded(OdEdCommand* command, OdEdCommandContext* context, bool failed)
{
    // An empty stack means that the start was not heard, as when recording began while this
    // command was already running; its end is then ignored.
    if (!command || !ConcernsThisDocument(context) || m_openCommands.empty())
        return;
    OdSmartPtr<CHmUserCommandImpl> record = m_openCommands.back();
    // Popped before anything else is decided: AddRecord would otherwise file the record under
    // itself, and a dropped command would stay open and collect the records that follow.
    m_openCommands.pop_back();
    // The answers and nested commands gathered under a dropped record go with it.
    if (failed || (command->flags() & OdEdCommand::kNoActionRecord))
        return;
    AddRecord(CHmActionRecordPtr(record.get()));
}

// ---- prompts ------------------------------------------------------------------------------

void CHmActionRecorderImpl::BeginInput(int32_t inputKind)
{
    // Prompts form a stack because one can open while another waits, for example in a transparent
    // command. The end of a prompt belongs to the latest entry.
    m_pendingInputs.push_back(
        OdSmartPtr<CHmUserInteractionImpl>(new CHmUserInteractionImpl(inputKind), kOdRxObjAttach));
}

bool CHmActionRecorderImpl::AskEnterQuestion() const
{
    // An installed hook answers in place of the message box, so no window is needed.
    if (const EnterQuestion& hook = EnterQuestionHook())
        return hook(m_document);
    QWidget* parent = m_document ? m_document->GetDocumentWindowWidget() : nullptr;
    const OdString program =
        oddbCurrentHostAppServices() ? oddbCurrentHostAppServices()->program() : OdString();
    QMessageBox box(QMessageBox::Warning, program.qString(),
                    QCoreApplication::translate("CHmActionRecordImpl",
                                                "No value was recorded when you pressed the Enter key. \n"
                                                "What do you want to do?"),
                    QMessageBox::NoButton, parent);
    QPushButton* atPlayback = box.addButton(
        QCoreApplication::translate("CHmActionRecordImpl", "Use the value that is current at playback"),
        QMessageBox::ActionRole);
    box.addButton(QCoreApplication::translate("CHmActionRecordImpl", "Use the current default value"),
                  QMessageBox::ActionRole);
    // Sets the two long button texts one above the other. The button box belongs to QMessageBox's
    // own layout, hence the search and the null test.
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buttons->setOrientation(Qt::Vertical);
    }
    box.exec();
    // Only a click on the first button returns false. Leaving the box in another way keeps the
    // default that was taken.
    return box.clickedButton() != atPlayback;
}

void CHmActionRecorderImpl::EndInput(int status, OdEdUserIO* io, const OdResBufPtr& value)
{
    if (m_pendingInputs.empty() || m_pendingInputs.back().isNull())
        return;
    // This reference keeps the record alive even if the stack is changed while the question is
    // open, since the message box runs its own event loop.
    OdSmartPtr<CHmUserInteractionImpl> record = m_pendingInputs.back();
    const CHmString text = LastInputText(io);
    if (status == OdResBuf::kRtNone) {
        // Enter where the prompt had no value to give: playback presses
        // Enter again (a value-less item would be no answer at all).
        record->SetReturnStatus(kValueGiven);
        record->SetResult(StringItem(CHmString()));
    } else {
        // A cancel or an error leaves a record with this status and no result.
        record->SetReturnStatus(status);
        if (status == kValueGiven) {
            bool keep = true;
            // An empty text alone is not enough to ask, because a value can arrive without typed
            // text. Only if the last wait also returned a string item is it taken as Enter
            // accepting a default.
            if (text.isEmpty() && m_lastResultType == OdResBuf::kRtString)
                keep = AskEnterQuestion();
            if (keep) {
                record->SetResult(value);
                record->SetRawInput(text);
            } else {
                // Status kValueGiven with an empty string and no raw input: playback presses Enter
                // and takes the default current then.
                record->SetResult(StringItem(CHmString()));
            }
        } else if (status == OdResBuf::kRtKeyword) {
            // The keyword comes from the last input text, not from value, which holds a point or a
            // number for most kinds of prompt.
            record->SetResult(StringItem(text));
        }
    }
    // A listener may have filed or dropped records meanwhile: the record
    // is taken off wherever it stands.
    for (auto it = m_pendingInputs.rbegin(); it != m_pendingInputs.rend(); ++it)
        if (*it == record) {
            // base() of a reverse iterator points one past its element, so stepping on once first
            // gives the element itself. With three entries and the record at index 1, it.base() is
            // index 2 and next(it).base() is index 1.
            m_pendingInputs.erase(std::next(it).base());
            break;
        }
    AddRecord(CHmActionRecordPtr(record.get()));
    // The type counts for one prompt only; left standing, it could raise the Enter question at the
    // next one.
    m_lastResultType = kValueGiven;
}

void CHmActionRecorderImpl::EndGetPoint(int status, OdEdUserIO* io, const OdGePoint3d& value)
{
    // The item is built whatever the status is, but EndInput uses it only for kValueGiven.
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtPoint3d, value));
}

void CHmActionRecorderImpl::EndGetAngle(int status, OdEdUserIO* io, double value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtAngle, value));
}

void CHmActionRecorderImpl::EndGetDistance(int status, OdEdUserIO* io, double value)
{
    // Distances, scale factors and reals share this item type; the input kind stored by BeginInput
    // tells them apart.
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

void CHmActionRecorderImpl::EndGetOrientation(int status, OdEdUserIO* io, double value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtAngle, value));
}

void CHmActionRecorderImpl::EndGetCorner(int status, OdEdUserIO* io, const OdGePoint3d& value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtPoint3d, value));
}

void CHmActionRecorderImpl::EndGetScaleFactor(int status, OdEdUserIO* io, double value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

void CHmActionRecorderImpl::EndGetString(int status, OdEdUserIO* io, const CHmString& value)
{
    EndInput(status, io, StringItem(value));
}

void CHmActionRecorderImpl::EndGetKeyword(int status, OdEdUserIO* io, const CHmString& value)
{
    // The value counts only with status kValueGiven. With kRtKeyword, EndInput reads the keyword
    // from the user-input object.
    EndInput(status, io, StringItem(value));
}

void CHmActionRecorderImpl::EndGetInteger(int status, OdEdUserIO* io, int32_t value)
{
    // The cast makes the argument the 32-bit type that the item code states.
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
}

void CHmActionRecorderImpl::EndGetColor(int status, OdEdUserIO* io, int32_t value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value)));
}

void CHmActionRecorderImpl::EndGetReal(int status, OdEdUserIO* io, double value)
{
    EndInput(status, io, OdResBuf::newRb(OdResBuf::kRtDouble, value));
}

void CHmActionRecorderImpl::RecordAnswer(int32_t inputKind, int status, const CHmString& text)
{
    // Pushed and popped at once, so prompts already waiting below are not disturbed. Unlike
    // EndInput, this path never asks the Enter question and leaves m_lastResultType as it is.
    BeginInput(inputKind);
    OdSmartPtr<CHmUserInteractionImpl> record = m_pendingInputs.back();
    m_pendingInputs.pop_back();
    record->SetReturnStatus(status);
    record->SetResult(StringItem(text));
    if (status == kValueGiven)
        record->SetRawInput(text);
    AddRecord(CHmActionRecordPtr(record.get()));
}

// ---- object requests ----------------------------------------------------------------------

void CHmActionRecorderImpl::BeginSelection(int32_t selectionKind)
{
    m_pendingSelections.push_back(
        OdSmartPtr<CHmUserSelectionImpl>(new CHmUserSelectionImpl(selectionKind), kOdRxObjAttach));
}

// Modes 11 and 12 are Add and Remove. After a typed _ADD, AddSelectionMode has already stored 11
// and set the flag, so the next report of 11 without points is skipped. The flag covers one
// report: a second 11 would be stored.
void CHmActionRecorderImpl::SelectionInteraction(int32_t mode, const OdArray<OdGePoint3d>& points)
{
    if (m_pendingSelections.empty() || m_pendingSelections.back().isNull())
        return;
    // Add and Remove typed by their own names were kept when the point
    // request ended; the selection engine's word of them comes second.
    const bool kept = m_modeFromKeyword && (mode == 11 || mode == 12) && points.isEmpty();
    m_modeFromKeyword = false;
    if (!kept)
        m_pendingSelections.back()->AddInteraction(mode, points);
}

void CHmActionRecorderImpl::AddSelectionMode(int status, OdEdUserIO* io)
{
    if (m_pendingSelections.empty() || m_pendingSelections.back().isNull())
        return;
    CHmUserSelectionImpl* record = m_pendingSelections.back().get();
    // Each point request starts afresh, so a flag from an earlier keyword cannot swallow a later
    // Add or Remove.
    m_modeFromKeyword = false;
    if (status == OdResBuf::kRtKeyword) {
        const CHmString keyword = LastInputText(io);
        if (IsSelectionModeKeyword(keyword)) {
            // Compared in upper case, so "_add" counts as well. Other mode keywords store nothing
            // here and are left to SelectionInteraction.
            const QString upper = keyword.qstring().toUpper();
            if (upper == QLatin1String("_ADD") || upper == QLatin1String("_REMOVE")) {
                record->AddInteraction(upper == QLatin1String("_ADD") ? 11 : 12, OdArray<OdGePoint3d>());
                m_modeFromKeyword = true;
            }
        } else {
            // A keyword that is no selection mode answers the request itself. An empty one is
            // Enter, which EndSelection needs to know about.
            record->SetResult(StringItem(keyword));
            record->SetReturnStatus(status);
            if (keyword.isEmpty())
                m_selectionEndedByEnter = record;
        }
    } else if (status != kValueGiven) {
        // A point that was given needs no entry here, so kValueGiven leaves the record as it is.
        record->SetReturnStatus(status);
    }
}

void CHmActionRecorderImpl::EndSelection(int status, OdEdUserIO* io, OdSelectionSet* selection)
{
    if (m_pendingSelections.empty() || m_pendingSelections.back().isNull())
        return;
    OdSmartPtr<CHmUserSelectionImpl> record = m_pendingSelections.back();
    // Taken off before filing; the local smart pointer keeps the record alive until the end of the
    // method.
    m_pendingSelections.pop_back();
    m_modeFromKeyword = false;
    if (status == OdResBuf::kRtKeyword) {
        const CHmString keyword = LastInputText(io);
        // A mode keyword is no answer, so the record keeps the status and result it already has.
        if (!IsSelectionModeKeyword(keyword)) {
            record->SetResult(StringItem(keyword));
            record->SetReturnStatus(status);
        }
    } else if (status == kValueGiven || status == OdResBuf::kRtNone) {
        // A keyword that only changed the way objects are picked did not
        // end the selection: playback must not hand it on as its answer.
        record->SetReturnStatus(kValueGiven);
    } else {
        record->SetReturnStatus(status);
    }
    // Handles and classes run in parallel, index by index. An object that cannot be opened still
    // gets a null class: if the second of three fails, the third class still belongs to the third
    // handle. Without a selection set both stay empty.
    std::vector<OdUInt64> handles;
    std::vector<OdRxClass*> classes;
    if (const auto* objects = dynamic_cast<const OdDbSelectionSet*>(selection)) {
        const OdDbObjectIdArray ids = objects->objectIdArray();
        for (const OdDbObjectId& id : ids) {
            handles.push_back(OdUInt64(id.getHandle()));
            OdDbObjectPtr object = id.openObject();
            classes.push_back(object.isNull() ? nullptr : object->isA());
        }
    }
    record->SetSelectedObjects(handles, classes);
    AddRecord(CHmActionRecordPtr(record.get()));
    // A selection set that its user ended with Enter. Windows, polygons and
    // fences replay with one after their points; after any other mode
    // playback must press it, or the request would go on reading what
    // follows. A single pick (at idle) or the pick-first set ends without:
    // an Enter played there would repeat the last command.
    const bool entered = std::exchange(m_selectionEndedByEnter, nullptr) == record.get();
    // A selection without steps counts as mode 0, which lies outside 2 to 6. Ended with Enter, it
    // is followed by a recorded Enter, as it is after mode 12; after mode 6 it is not.
    const int count = record->GetInteractionCount();
    const int32_t last = count > 0 ? record->GetInteractionMode(count - 1) : 0;
    if (record->GetSelectionKind() == CHmUserSelection::kSelectionSet && record->GetReturnStatus() == kValueGiven
        && entered && (last < 2 || last > 6))
        RecordAnswer(CHmUserInteraction::kString, kValueGiven, CHmString());
}

void CHmActionRecorderImpl::EndEntsel(int status, OdEdUserIO* io, OdSelectionSet* selection)
{
    // The three selection ends share one path, because BeginSelection has already stored the kind
    // in the record.
    EndSelection(status, io, selection);
}

void CHmActionRecorderImpl::EndNentsel(int status, OdEdUserIO* io, OdSelectionSet* selection)
{
    EndSelection(status, io, selection);
}

void CHmActionRecorderImpl::EndSSGet(int status, OdEdUserIO* io, OdSelectionSet* selection)
{
    EndSelection(status, io, selection);
}

// ---- other entries ------------------------------------------------------------------------

void CHmActionRecorderImpl::AddPropertyChanged(OdDbObject* object, const CHmString& category,
                                               const CHmString& name, const CHmVariant& value,
                                               const CHmVariant& tag)
{
    // These calls come from outside and not through the listeners, so being taken off the reactors
    // does not stop them; the flag has to be tested here.
    if (!m_recording)
        return;
    AddRecord(CHmActionRecordPtr(new CHmPropertyChangedImpl(object, category, name, value, tag), kOdRxObjAttach));
}

void CHmActionRecorderImpl::AddCustomAction(const void* handler, std::vector<CHmCustomActionData> data)
{
    if (!m_recording)
        return;
    AddRecord(CHmActionRecordPtr(new CHmCustomActionImpl(handler, std::move(data)), kOdRxObjAttach));
}

// Records a layer change as if _-LAYER had been typed: the command opens, then the keyword and the
// text are filed as its answers. It stays open until EndLayerCommand, so the two calls belong
// together.
void CHmActionRecorderImpl::BeginLayerCommand(const CHmString& text, const CHmString& keyword)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    OdEdCommandPtr command = stack ? stack->lookupCmd(OdString(u"_-LAYER"), OdEdCommandStack::kGlobalName)
                                   : OdEdCommandPtr();
    // Without the registered command there is no name to record, and EndLayerCommand makes the
    // same test, so both skip together.
    if (command.isNull() || !m_recording)
        return;
    // Has to come before the answers, which AddRecord would otherwise file outside the command.
    // With no context, ConcernsThisDocument goes by the active document.
    CommandWillStart(command.get(), nullptr);
    RecordAnswer(CHmUserInteraction::kKeyword, kValueGiven, keyword);
    RecordAnswer(CHmUserInteraction::kString, kValueGiven, text);
}

void CHmActionRecorderImpl::EndLayerCommand()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    OdEdCommandPtr command = stack ? stack->lookupCmd(OdString(u"_-LAYER"), OdEdCommandStack::kGlobalName)
                                   : OdEdCommandPtr();
    if (command.isNull() || !m_recording)
        return;
    // The option prompt ends with Enter.
    RecordAnswer(CHmUserInteraction::kKeyword, OdResBuf::kRtKeyword, CHmString());
    // Comes after the closing Enter, since the command has to be open to receive it; this call
    // then files the whole command.
    CommandEnded(command.get(), nullptr, false);
}

void CHmActionRecorderImpl::DrainPlaybackInput(CHmExpressionParser* parser)
{
    // Set before the parser is tested, so that the play ends even when there is no parser to
    // empty.
    m_playing = false;
    if (!parser)
        return;
    // The play's own answers go, items put before them too; requests the
    // user chained behind the play are the user's and stay queued.
    parser->ClearBuffer();
    OdResBufPtr token;
    // Reads until the parser has no token left and lets each item go at once.
    while (parser->GetToken(token))
        token = OdResBufPtr();
}
