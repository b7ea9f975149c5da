/*
 * Ties one drawing to the parts that serve it: command context, history, user input, scripting,
 * window and display device. The constructor makes the parts, from registered factories or as
 * defaults, and they outlive any single drawing; the device and the selection sets are made anew
 * by AttachDatabase and dropped by DetachDatabase. The document registers itself as a reactor of
 * the drawing, the device, the user input and the layout manager, and each registration has to be
 * undone before either side goes away. Close ends the work with the drawing, while the destructor
 * also covers a document that was never closed.
 */
#include "document/CHmDocumentImpl.h"

#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmDocumentDefaultParts.h"
#include "document/CHmHistoryStacks.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDatabaseHistory.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmDocumentPartsFactory.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmStatusBar.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <utility>

namespace {

// Null until CreateDocumentClass has run and again after DestroyDocumentClass; desc() and isA()
// return it as it is.
OdRxClass* g_documentClass = nullptr;

CHmDocumentImpl::DatabaseBindingNotifier& BindingNotifier()
{
    static CHmDocumentImpl::DatabaseBindingNotifier notifier;
    return notifier;
}

// The increment comes first, so the first document gets 1 and 0 is never handed out. The atomic
// keeps numbers distinct across threads.
uint64_t NextSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

// The part from the registered factories, else the document's own.
template <class Part, class Default, class Make>
Part MakePart(Make make)
{
    // A factory result of null falls through to the default, which is why the rest of the class
    // uses most parts without a null check.
    if (Part part = HmMakeDocumentPart<Part>(make))
        return part;
    return Part(new Default());
}

// The manager lists the document under this drawing (it may not yet, while
// it makes the document, or no longer).
bool IsListedWith(CHmDocument* document, const OdDbDatabase* database)
{
    // Services, manager or drawing may each be missing; the answer is then false and no binding
    // notice is sent.
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    return manager && database && manager->FindDocumentByDatabase(database) == document;
}

} // namespace

// ---- class and faces ----------------------------------------------------------------------

CHmDocumentImplPtr CHmDocumentImpl::Create()
{
    return OdRxObjectImpl<CHmDocumentImpl>::createObject();
}

// Gives null for a null pointer and for a document of another class.
CHmDocumentImpl* CHmDocumentImpl::From(CHmDocument* document)
{
    return dynamic_cast<CHmDocumentImpl*>(document);
}

const std::vector<std::unique_ptr<CHmHistoryCommand>>& CHmDocumentImpl::GetInputHistory() const
{
    return GetHistoryRecorders();
}

OdRxClass* CHmDocumentImpl::desc()
{
    return g_documentClass;
}

OdRxClass* CHmDocumentImpl::isA() const
{
    return g_documentClass;
}

void CHmDocumentImpl::CreateDocumentClass()
{
    if (g_documentClass)
        return;
    // No pseudo-constructor: only the document manager makes documents.
    g_documentClass = ::newOdRxClass(OdString(u"CHmDocumentImpl"), OdRxObject::desc(), nullptr, 31, 0, 0,
                                     OdString(u"CHmDocumentImpl"), OdString(u"HMARX"));
}

void CHmDocumentImpl::DestroyDocumentClass()
{
    if (!g_documentClass)
        return;
    ::deleteOdRxClass(g_documentClass);
    // Cleared so that desc() does not return a deleted class and a later CreateDocumentClass
    // registers it again.
    g_documentClass = nullptr;
}

OdRxObjectPtr CHmDocumentImpl::queryX(const OdRxClass* protocolClass) const
{
    auto* self = const_cast<CHmDocumentImpl*>(this);
    if (!protocolClass)
        return OdRxObjectPtr();
    // The document has several bases that are each an OdRxObject, so every answer is cast through
    // the base that was asked for. A request for plain OdRxObject goes through the CHmDocument
    // face, the same one as a request for the document.
    if ((g_documentClass && protocolClass == g_documentClass) || protocolClass == CHmDocument::desc()
        || protocolClass == OdRxObject::desc())
        return OdRxObjectPtr(static_cast<CHmDocument*>(self));
    if (protocolClass == OdDbDatabaseReactor::desc())
        return OdRxObjectPtr(static_cast<OdDbDatabaseReactor*>(self));
    if (protocolClass == OdDbLayoutManagerReactor::desc())
        return OdRxObjectPtr(static_cast<OdDbLayoutManagerReactor*>(self));
    return CHmDocument::queryX(protocolClass);
}

void CHmDocumentImpl::SetDatabaseBindingNotifier(DatabaseBindingNotifier notifier)
{
    BindingNotifier() = std::move(notifier);
}

// ---- construction -------------------------------------------------------------------------

CHmDocumentImpl::CHmDocumentImpl() : m_serial(NextSerial())
{
    // Must come first: the next lines use the wrapper and the recorder without checking them.
    MakeParts();
    m_addOnWrapper->BindDocument(this);
    m_actionRecorder->SetDocument(this);
    // Once the limit is reached, Qt drops the oldest lines as new ones are added.
    m_commandLineText.setMaximumBlockCount(kCommandLineLines);
    // Windows of documents closed before go now, not at the next turn of
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CHmDocumentImpl::MakeParts()
{
    // The factories receive a document that is still being constructed. While one of them runs,
    // the parts made above it exist and those below it are still null.
    CHmDocument& self = *this;
    // The wrapper exists before the user-input object, which may use it.
    m_commandContext = MakePart<std::unique_ptr<CHmDocumentCommandContext>, CHmDefaultCommandContext>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateCommandContext(self); });
    m_history = MakePart<std::unique_ptr<CHmCommandsHistory>, CHmDefaultCommandsHistory>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateCommandsHistory(self); });
    m_addOnWrapper = MakePart<std::unique_ptr<CHmAddOnWrapper>, CHmDefaultAddOnWrapper>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateAddOnWrapper(self); });
    m_userIO = MakePart<std::unique_ptr<CHmUserIO>, CHmDefaultUserIO>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateUserIO(self); });
    m_lispBridge = MakePart<std::unique_ptr<CHmLispBridge>, CHmDefaultLispBridge>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateLispBridge(self); });
    m_actionRecorder = MakePart<std::unique_ptr<CHmActionRecorder>, CHmDefaultActionRecorder>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateActionRecorder(self); });
    m_scriptEngine = MakePart<std::unique_ptr<CHmScriptEngine>, CHmDefaultScriptEngine>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateScriptEngine(self); });
    m_window = MakePart<CHmDocumentWindowPtr, CHmDefaultDocumentWindow>(
        [&](CHmDocumentPartsFactory& f) { return f.CreateDocumentWindow(self); });
}

CHmDocumentImpl::~CHmDocumentImpl()
{
    // The engine is detached while the other parts still exist. The user input stays until after
    // DetachDatabase, which removes reactors through it.
    m_lispBridge->DetachEngine();
    m_scriptEngine.reset();
    m_window.reset();
    // After Close the drawing is already null and this is skipped.
    if (m_database)
        DetachDatabase();
    // A document dropped without Close must not stay a layout listener.
    if (m_listensToLayouts)
        odDbLayoutManager()->removeReactor(this);
    // Reset by hand rather than left to member destruction, so that the add-on wrapper, which it
    // may use, is still alive.
    m_userIO.reset();
}

// ---- kernel document ----------------------------------------------------------------------

OdRxObject* CHmDocumentImpl::GetHmDatabase()
{
    return m_database.get();
}

CHmString CHmDocumentImpl::GetFileName() const
{
    return m_database ? CHmString(m_database->getFilename()) : CHmString();
}

QWidget* CHmDocumentImpl::GetWidget()
{
    // The window is the last part made and is reset early in the destructor, so calls at either
    // end of the document's life can find none.
    return m_window ? m_window->GetDrawingWidget() : nullptr;
}

QWidget* CHmDocumentImpl::GetDocumentWindowWidget()
{
    return m_window ? m_window->GetWidget() : nullptr;
}

std::unique_ptr<CHmDocumentSelectionSet> CHmDocumentImpl::CreateSelectionSet(bool highlight)
{
    return std::make_unique<CHmDocumentSelectionSet>(this, highlight);
}

CHmString CHmDocumentImpl::GetCommandLineText() const
{
    return CHmString(m_commandLineText.toPlainText());
}

bool CHmDocumentImpl::GetInputRequestFlag1() const
{
    return m_userIO->GetInputRequestFlag(1);
}

bool CHmDocumentImpl::GetInputRequestFlag2() const
{
    return m_userIO->GetInputRequestFlag(2);
}

bool CHmDocumentImpl::GetInputRequestFlag3() const
{
    return m_userIO->GetInputRequestFlag(3);
}

bool CHmDocumentImpl::IsCommandActive() const
{
    return m_commandContext->IsCommandActive();
}

bool CHmDocumentImpl::IsInRefEdit() const
{
    return !GetRefEditName().isEmpty();
}

// The name comes from the string of the drawing's REFEDIT history. With no drawing, no history
// stacks or a history of another type the result is empty, which IsInRefEdit reads as no session.
OdString CHmDocumentImpl::GetRefEditName() const
{
    CHmDatabaseHistory* history = m_database ? HmGetDatabaseHistory(*m_database) : nullptr;
    auto* refEdit = history ? dynamic_cast<CHmRefEditHistory*>(history->GetHistory(CHmString(u"REFEDIT"))) : nullptr;
    return refEdit ? refEdit->GetString() : OdString();
}

void CHmDocumentImpl::Redraw()
{
    // There is no device without a drawing, nor when no factory supplies one.
    if (m_displayDevice)
        m_displayDevice->Redraw();
}

void CHmDocumentImpl::ShrinkMemory()
{
    if (m_displayDevice)
        m_displayDevice->ShrinkMemory();
}

QSize CHmDocumentImpl::GetDrawingSize() const
{
    return m_window ? m_window->GetDrawingSize() : QSize();
}

void CHmDocumentImpl::RefreshStatusBar()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (CHmStatusBar* statusBar = frame ? frame->GetStatusBar() : nullptr)
        statusBar->OnActiveLayoutChanged(this);
}

// ---- attach and detach --------------------------------------------------------------------

void CHmDocumentImpl::AttachDatabase(OdDbDatabase* database)
{
    CHmIncrementalTimerHelper timer("Attach database", true, true, true);
    // Read before DetachDatabase, which sets m_database to null.
    const bool hadDatabase = !m_database.isNull();
    DetachDatabase();

    m_database = database;
    if (m_database)
        m_database->addReactor(this);
    m_mainSelectionSet = std::make_unique<CHmMainSelectionSet>(this);
    // The pick-first set is drawn highlighted: its view repaints when it changes.
    m_mainSelectionSet->SetChangedCallback([this] {
        // The check is needed because the set exists before the device is made and still exists
        // when DetachDatabase destroys it.
        if (m_displayDevice)
            m_displayDevice->Invalidate();
    });
    m_workingSelectionSet = std::make_unique<CHmWorkingSelectionSet>(this);

    // The LISP engine comes with the first drawing and stays.
    if (!hadDatabase)
        m_lispBridge->AttachEngine(m_addOnWrapper.get());
    // Attaching null therefore works as a detach that leaves the document with new, empty
    // selection sets.
    if (!m_database)
        return;

    // Repeats the constructor's binding, because detaching an earlier drawing bound the wrapper to
    // null.
    m_addOnWrapper->BindDocument(this);
    m_window->UpdateTitle();

    m_displayDevice = HmMakeDocumentPart<std::unique_ptr<CHmDisplayDevice>>(
        [this](CHmDocumentPartsFactory& f) { return f.CreateDisplayDevice(*this); });
    // Without a device the drawing is still attached and only the display steps are left out.
    if (m_displayDevice) {
        // Reactors added here are removed one for one in DetachDatabase; a new one needs its
        // counterpart there.
        if (CHmDeviceReactor* inputReactor = m_userIO->GetDeviceReactor())
            m_displayDevice->AddDeviceReactor(inputReactor);
        m_displayDevice->AddDeviceReactor(this);
        // With the default window this is QSize(), whose width and height are both -1.
        const QSize size = GetDrawingSize();
        m_displayDevice->OnSize(size);
        m_displayDevice->InitializeLayout(m_database->currentLayoutId());
        m_displayDevice->SetRegeneration(true);
        m_displayDevice->Update(size, true);
        // A drawing without extents has its corners inverted, for instance a minimum of 1e20 and a
        // maximum of -1e20: the maximum is smaller, so empty extents are prepared. A flat drawing
        // with z from 0 to 0 passes as valid, since the comparison is strict.
        const OdGePoint3d minimum = m_database->getEXTMIN();
        const OdGePoint3d maximum = m_database->getEXTMAX();
        // Equal corners still make valid extents.
        if (maximum.x < minimum.x || maximum.y < minimum.y || maximum.z < minimum.z)
            m_displayDevice->PrepareEmptyExtents();
    }

    if (CHmInputContextReactor* historyReactor = m_history->GetInputContextReactor())
        m_userIO->AddInputContextReactor(historyReactor);
    m_userIO->AddInputContextReactor(this);

    // A freshly attached drawing counts as not modified, whatever loading did.
    HmSetDbmod(*m_database, 0);

    // Sent once reactors, device and DBMOD are in place, so the receiver meets a fully attached
    // document. While the manager is still making the document it is not listed yet, and nothing
    // is sent from here.
    if (BindingNotifier() && IsListedWith(this, m_database.get()))
        BindingNotifier()(this, true);
    RefreshStatusBar();
}

// Can be called with no drawing attached: it then only drops the selection sets.
void CHmDocumentImpl::DetachDatabase()
{
    if (m_database) {
        // Sent before anything is taken apart, so the receiver can still use the drawing and its
        // device.
        if (BindingNotifier() && IsListedWith(this, m_database.get()))
            BindingNotifier()(this, false);
        m_addOnWrapper->BindDocument(nullptr);
        if (m_displayDevice) {
            // The layout is destroyed while the reactors are still registered with the device.
            m_displayDevice->DestroyLayout();
            if (CHmDeviceReactor* inputReactor = m_userIO->GetDeviceReactor())
                m_displayDevice->RemoveDeviceReactor(inputReactor);
            m_displayDevice->RemoveDeviceReactor(this);
            // Moving the device into a local makes m_displayDevice null before its destructor
            // runs, so a Redraw or a selection callback arriving during destruction finds no
            // device instead of a dying one.
            std::unique_ptr<CHmDisplayDevice> device = std::move(m_displayDevice);
        }
        // Done while m_database still holds the drawing, so the drawing cannot be released with
        // this document on its reactor list.
        m_database->removeReactor(this);
        if (CHmInputContextReactor* historyReactor = m_history->GetInputContextReactor())
            m_userIO->RemoveInputContextReactor(historyReactor);
        m_userIO->RemoveInputContextReactor(this);
        m_userIO->ReleaseInputPointManager();
    }
    // The sets go before the drawing is released.
    m_mainSelectionSet.reset();
    m_workingSelectionSet.reset();
    // The local keeps the reference until the function returns. If it is the last one, the drawing
    // is destroyed when the document already reports none; the assignment below makes the member
    // null even if the pointer type copies on move.
    OdDbDatabasePtr released = std::move(m_database);
    m_database = OdDbDatabasePtr();
}

// ---- activate, close, idle ----------------------------------------------------------------

void CHmDocumentImpl::Activate()
{
    m_userIO->SetMainTrackerActive(true);
    // Every open document hears the layout manager until it closes, current
    // or not; each reacts only to its own drawing's layouts.
    if (!m_listensToLayouts) {
        // The flag allows one registration however often the document is activated, and tells
        // Close and the destructor whether there is one to remove.
        odDbLayoutManager()->addReactor(this);
        m_listensToLayouts = true;
    }
}

// Ends the work with the drawing but leaves the parts alive until the destructor, since callers
// may still hold the document.
void CHmDocumentImpl::Close()
{
    m_userIO->SetMainTrackerActive(false);
    m_commandContext->SetRepeatFlag(false);
    if (m_listensToLayouts) {
        odDbLayoutManager()->removeReactor(this);
        // Cleared so that the destructor does not remove the reactor a second time.
        m_listensToLayouts = false;
    }

    // The history of the document that closes, not of the active one: a
    // document closed in the background keeps its own commands.
    m_history->SaveHistory(CommandHistoryFilePath());
    // Has to follow the save, which writes the list that this empties.
    m_history->Clear();

    const CHmString group = m_lispBridge->GetLispGroupName();
    // The default bridge gives an empty name, so without a LISP module the command stack is not
    // touched.
    if (!group.isEmpty()) {
        try {
            odedRegCmds()->removeGroup(OdString(group));
        } catch (const OdError&) {
            // A group that is not there has nothing to remove.
        }
    }

    // Comes after the history is saved and the command group removed, and before the document is
    // marked closed.
    DetachDatabase();
    m_closed = true;
}

void CHmDocumentImpl::OnIdle()
{
    // A switch that failed half-way is over.
    m_layoutSwitches = 0;
    // Reset together with the switch count, so the next layout switch does not start from a value
    // left by an unfinished one.
    m_dbmodBeforeSwitch = -1;
    m_userIO->OnIdle();
}
