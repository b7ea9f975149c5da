/*
 * Builds the long-lived helpers of the application and hangs process-wide callbacks on the
 * regeneration, attached-drawing and key-probe code; the destructor takes these callbacks back
 * before the helpers go. Output takes one path: a document is chosen, its command context is asked
 * whether output is suppressed, and the text then goes to the main frame's command window. Message
 * boxes go through a replaceable presenter, parented to the current document's window where there
 * is one. Disabling the interface is counted, so that nested calls change the widgets just at the
 * outermost level. Exit and break requests are kept as flags that other code polls.
 */
#include "app/CHmSystemServicesImpl.h"
#include "app/CHmAutoSave.h"
#include "kernel/CHmUnwatchedCall.h"

#include "app/CHmAppHostServicesSite.h"
#include "app/CHmAppServiceHosts.h"
#include "app/CHmAppSettingsHost.h"
#include "app/CHmApplicationRegistry.h"
#include "app/CHmDialogNetworkPrompts.h"
#include "app/CHmNetworkAccessManagerImpl.h"
#include "app/CHmUserBreakScan.h"
#include "command/CHmCommandProcessing.h"
#include "app/CHmEscapeKey.h"
#include "input/CHmInferencePoints.h"
#include "render/CHmRegenAbort.h"
#include "input/CHmInputProcessing.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmUI.h"
#include "ui/customization/CHmUIImpl.h"
#include "app/CHmAppDocumentParts.h"
#include "app/CHmAppDocumentSites.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmDocumentManagerImpl.h"
#include "document/CHmDocumentManagerReactorImpl.h"
#include "document/CHmIOImpl.h"
#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmHostAppServicesImpl.h"
#include "host/CODASystemServices.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdDbXRefMan.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSettings.h"
#include "kernel/HmTimeline.h"
#include "render/CHmPictureRenderer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QToolBar>
#include <QWidget>

// Members are built in the order the class declares them, whatever the order written here. The
// document manager must stay declared before the windows site, which takes a reference to it, and
// the site before the reactor built on it. The sites receive *this while it is still under
// construction.
CHmSystemServicesImpl::CHmSystemServicesImpl(CHmApplicationBase& application)
    : m_application(application),
      m_odaServices(OdRxObjectImpl<CODASystemServices>::createObject()),
      m_io(std::make_unique<CHmIOImpl>()),
      m_documentManager(std::make_unique<CHmDocumentManagerImpl>(std::make_unique<CHmAppDocumentManagerSite>(*this))),
      m_documentParts(std::make_unique<CHmAppDocumentPartsFactory>()),
      m_documentWindowsSite(std::make_unique<CHmAppDocumentWindowsSite>(*this, *m_documentManager)),
      m_documentWindows(std::make_unique<CHmDocumentManagerReactorImpl>(*m_documentWindowsSite)),
      m_profiles(std::make_unique<CHmProfileManagerImpl>()),
      m_userBreakScan(std::make_unique<CHmUserBreakScan>()),
      m_codePage(CP_UTF_8),
      m_messageBoxPresenter(&HmShowMessageBox)
{
    // Previews, thumbnails and snapshots look as the views show the drawing.
    CHmPictureRenderer::Install();
    // The inference points of the drawings, kept for the run.
    if (!HmInferencePoints())
        HmSetInferencePoints(std::make_unique<CHmInferencePointManagerImpl>(), this);
    // A long regeneration stops when the active drawing's main tracker says
    // the user wants it to: input since it began, as the user-interface
    // manager's input handler saw it arrive; and Escape held down since
    // before, read from the X server.
    CHmUIImpl::SetBlockedKeyProbe(&HmIsEscapeKeyDown);
    // So does a long read of attached drawings.
    OdDbXRefMan::setBreakCheck(&HmIsEscapeKeyDown);
    // The first callback answers false when the active document has no user I/O object, so the
    // regeneration then carries on. The second captures this, which ties the registration to the
    // lifetime of this object.
    CHmRegenAbort::SetCheck(
        [] {
            CHmUserIOImpl* io = CHmUserIOImpl::Of(HmActiveDocument());
            return io && io->CheckRegenAbort();
        },
        [this] {
            if (CHmUI* ui = GetUI())
                ui->ResetUserInput();
        });
    // What a regeneration did not draw, on the command line; it may be
    // told inside a paint, and is printed once the event loop runs.
    CHmRegenAbort::SetReport([](const QString& text) {
        // The text is captured by value because the lambda runs after the reporting call has
        // returned. Using the application object as context lets Qt drop the queued call if that
        // object is destroyed first.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [text] {
                    // Looked up when the call runs, not captured: the services may have been
                    // unregistered between the report and its printing.
                    if (CHmSystemServices* services = GetHmSystemServices())
                        services->PrintLine(CHmString(text));
                },
                Qt::QueuedConnection);
    });
}

CHmSystemServicesImpl::~CHmSystemServicesImpl()
{
    HmSetInferencePoints(nullptr, this);
    // Must go while this object is still whole, since the reset callback calls GetUI through the
    // captured this.
    CHmRegenAbort::SetCheck(nullptr);
    CHmRegenAbort::SetReport(nullptr);
    OdDbXRefMan::setBreakCheck(nullptr);
    CHmUIImpl::SetBlockedKeyProbe(nullptr);
    // Another services object may be the registered one by now; its registration is left alone.
    if (GetHmSystemServices() == this)
        SetHmSystemServices(nullptr);
    // Reset by hand so that these three are gone before the document manager, which is released at
    // the end of this body. Members left to automatic destruction outlive it.
    m_autoSave.reset();
    m_input.reset();
    m_executor.reset();
    // A start that was never taken down must not leave these pointing here.
    m_odaServices->SetHost(nullptr);
    if (m_applications)
        SetApplicationRegistryLocator(nullptr);
    // The address is compared so that a settings host installed by someone else stays in place.
    if (m_settingsHost && &GetSettingsHost() == m_settingsHost.get())
        SetSettingsHost(nullptr);
    if (m_hooksInstalled) {
        SetHmDebugModeReader({});
        RemoveHmHooks();
    }
    // The downloaded copies live in the private folder, which goes with them.
    m_downloadedFiles.clear();
    m_downloadFolder.reset();
    m_tempLockFile.reset();
    // A start that was never taken down leaves the document wiring in place.
    if (std::exchange(m_documentPartsRegistered, false)) {
        CHmDocumentImpl::SetDatabaseBindingNotifier(nullptr);
        RemoveHmDocumentPartsFactory(m_documentParts.get());
    }
    // The reactor is a member that outlives the manager, so it is detached before the manager
    // closes down.
    m_documentManager->RemoveReactor(m_documentWindows.get());
    m_documentManager.reset();
}

QString CHmSystemServicesImpl::Translate(const char* text)
{
    // The context string is part of the lookup key, so translation catalogues must use the same
    // one. Without a matching entry the source text itself comes back.
    return QCoreApplication::translate("CHmSystemServicesImpl", text);
}

QWidget* HmMainWindowWidget(CHmSystemServices* services)
{
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetWidget() : nullptr;
}

// ---- output ---------------------------------------------------------------------------------

CHmDocument* CHmSystemServicesImpl::ChooseOutputDocument(CHmDocument* document)
{
    // A document named by the caller wins, then the one the command window shows, then the current
    // one. Without a main frame the answer is null even if a document is current, as there is no
    // window to write to.
    if (document)
        return document;
    CHmMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    if (CHmCommandWindow* window = frame->GetCommandWindow())
        if (CHmDocument* shown = window->GetDocument())
            return shown;
    return m_documentManager->GetCurrentDocument();
}

bool CHmSystemServicesImpl::IsOutputSuppressed(CHmDocument* document) const
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    // A null document or one without a command context counts as not suppressed.
    return context && context->IsCommandOutputSuppressed();
}

void CHmSystemServicesImpl::Print(const CHmString& text, CHmDocument* document)
{
    CHmDocument* chosen = ChooseOutputDocument(document);
    // With no document chosen there is no context to ask, and the text is still passed on with a
    // null document.
    if (chosen && IsOutputSuppressed(chosen))
        return;
    WriteCommandWindowText(text, chosen);
}

void CHmSystemServicesImpl::PrintLine(const CHmString& text, CHmDocument* document)
{
    CHmDocument* chosen = ChooseOutputDocument(document);
    if (chosen && IsOutputSuppressed(chosen))
        return;
    WriteCommandWindowLine(text, chosen);
}

void CHmSystemServicesImpl::WriteCommandWindowText(const CHmString& text, CHmDocument* document)
{
    CHmMainFrame* frame = GetMainFrame();
    // Without a main frame or a command window the text is dropped silently.
    if (CHmCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr)
        window->WriteOutput(text, document);
}

void CHmSystemServicesImpl::WriteCommandWindowLine(const CHmString& text, CHmDocument* document)
{
    // The line break comes first: "abc" is sent as "\nabc". The line stays open, so a following
    // Print continues behind it.
    WriteCommandWindowText(CHmString("\n") + text, document);
}

void CHmSystemServicesImpl::SetMessageBoxPresenter(CHmMessageBoxPresenter presenter)
{
    // Null brings back the standard box, so MessageBox can call the presenter without testing it.
    m_messageBoxPresenter = presenter ? std::move(presenter) : CHmMessageBoxPresenter(&HmShowMessageBox);
}

int CHmSystemServicesImpl::MessageBox(const CHmString& text, const CHmString& caption, int type)
{
    // No box is shown during an unwatched call; what TellInstead returns is handed to the caller
    // as the box's answer.
    if (CHmUnwatchedCall::IsRunning())
        return CHmUnwatchedCall::TellInstead(text.qstring(), type);
    CHmMessageBoxRequest request;
    request.text = text;
    request.caption = caption.isEmpty() ? CHmString(Translate("Alert")) : caption;
    request.type = type;
    CHmDocument* active = m_documentManager->GetCurrentDocument();
    request.parent = active ? active->GetDocumentWindowWidget() : nullptr;
    if (!request.parent)
        request.parent = HmMainWindowWidget(this);

    // The drawing's own cursor would hide that the box waits for a click.
    QWidget* drawing = active ? active->GetWidget() : nullptr;
    // Without a cursor of its own a widget reports the inherited one. The attribute tells the two
    // apart, so that an inherited cursor is not later pinned to the widget as its own.
    const bool hadCursor = drawing && drawing->testAttribute(Qt::WA_SetCursor);
    const QCursor savedCursor = drawing ? drawing->cursor() : QCursor();
    if (drawing)
        drawing->setCursor(Qt::ArrowCursor);
    // The presenter can run an event loop in which the document closes, leaving both pointers
    // dangling. That is why IsOpen is asked before active is dereferenced again, and the widget
    // compared before it is touched.
    const int result = m_messageBoxPresenter(request);
    // The box may have closed the drawing's window.
    if (m_documentManager->IsOpen(active) && drawing == active->GetWidget() && drawing) {
        if (hadCursor)
            drawing->setCursor(savedCursor);
        else
            drawing->unsetCursor();
    }
    return result;
}

// ---- objects --------------------------------------------------------------------------------

CHmMainFrame* CHmSystemServicesImpl::GetMainFrame()
{
    return m_application.GetMainFrame();
}

CHmDocumentManager* CHmSystemServicesImpl::GetDocumentManager()
{
    return m_documentManager.get();
}

CHmIO* CHmSystemServicesImpl::GetIO()
{
    return m_io.get();
}

CHmAppVariables* CHmSystemServicesImpl::GetAppVariables()
{
    return m_variables.get();
}

OdRxSystemServices* CHmSystemServicesImpl::GetOdaSystemServices()
{
    return m_odaServices.get();
}

void CHmSystemServicesImpl::SetProfileManager(std::unique_ptr<CHmProfileManager> manager)
{
    // Null is ignored and the present manager kept. A replacement destroys the old manager, so
    // pointers obtained from it must not be used afterwards.
    if (manager)
        m_profiles = std::move(manager);
}

CHmProfile* CHmSystemServicesImpl::GetActiveProfile()
{
    return m_profiles ? m_profiles->GetActiveProfile() : nullptr;
}

CHmSettings* CHmSystemServicesImpl::GetCurrentProfileSettings()
{
    CHmProfile* profile = GetActiveProfile();
    return profile ? profile->GetSettings() : nullptr;
}

OdSmartPtr<CHmEditor> CHmSystemServicesImpl::GetEditor() const
{
    return m_editor;
}

// ---- flags ----------------------------------------------------------------------------------

void CHmSystemServicesImpl::Exit(int code)
{
    // Only a running event loop is told to end. Asked before any runs (an
    // exit during start-up), the request would stay pending and make every
    // later event loop of the thread (a message box, a network wait) return
    // at once; start-up reads the flag instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    // Set whether or not a loop was told to end, so callers that poll the flag see both kinds of
    // exit.
    m_exitRequested = true;
    m_exitCode = code;
}

bool CHmSystemServicesImpl::UserBreak()
{
    // A pending request is used up by one poll: after SetUserBreak(true) the first call returns
    // true, and the second depends on the key scan.
    if (std::exchange(m_userBreak, false)) {
        // The break asked for is answered; the next poll looks at the keys.
        m_userBreakScan->Restart();
        return true;
    }
    return m_userBreakScan->Scan();
}

// Despite the name, true disables. For disable, disable, enable, enable the count runs 1, 2, 1, 0,
// and the widgets change at the first and last call. The commandWindow value of inner calls has no
// effect; the outermost pair must pass the same one, or the command window's dock is greyed
// without being enabled again.
void CHmSystemServicesImpl::EnableUserInterface(bool disable, bool commandWindow)
{
    // An enable without a matching disable must not leave the count below
    // zero, or the next disable would not grey anything.
    if (!disable && m_disableCount > 0)
        --m_disableCount;
    if (m_disableCount == 0)
        ApplyUserInterfaceState(disable, commandWindow);
    if (disable)
        ++m_disableCount;
}

void CHmSystemServicesImpl::ApplyUserInterfaceState(bool disable, bool commandWindow)
{
    CHmMainFrame* frame = GetMainFrame();
    QWidget* widget = frame ? frame->GetWidget() : nullptr;
    if (!widget)
        return;
    const bool enable = !disable;
    QWidget* commandInput = nullptr;
    if (CHmCommandWindow* window = frame->GetCommandWindow())
        commandInput = window->GetInputWidget();
    for (QDockWidget* dock : widget->findChildren<QDockWidget*>()) {
        // The dock is recognised by its object name, so renaming it would make it grey along with
        // the others.
        if (!commandWindow && dock->objectName() == QLatin1String("CommandWindow"))
            continue;
        if (QWidget* content = dock->widget()) {
            content->setEnabled(enable);
            // Qt does not re-enable a child that was disabled explicitly when its parent is
            // enabled, so the input widget is set by itself as well.
            if (commandInput && content->isAncestorOf(commandInput))
                commandInput->setEnabled(enable);
        }
    }
    // isHidden is true for a bar hidden explicitly; one that is merely invisible because its
    // window is not shown is still changed.
    for (QToolBar* toolBar : widget->findChildren<QToolBar*>())
        if (!toolBar->isHidden())
            toolBar->setEnabled(enable);
    // menuWidget returns null when there is no menu, whereas menuBar would create an empty one.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(widget))
        if (QWidget* menu = mainWindow->menuWidget())
            menu->setEnabled(enable);
    if (CHmDocument* active = m_documentManager->GetCurrentDocument())
        if (QWidget* window = active->GetDocumentWindowWidget())
            window->setEnabled(enable);
}

void CHmSystemServicesImpl::CreateTempLockFile(const CHmString& folder)
{
    // QTemporaryFile replaces the XXXXXX with a unique part. cleanPath removes the doubled
    // separator when the folder already ends in one: "/a/b/" gives "/a/b/XXXXXX.tmp".
    const QString pattern = QDir::cleanPath(QDir::toNativeSeparators(folder) + QDir::separator()
                                            + QStringLiteral("XXXXXX.tmp"));
    // Destroying the previous object deletes its file. If the new one cannot be opened, the member
    // stays null and nothing is reported.
    m_tempLockFile.reset();
    auto file = std::make_unique<QTemporaryFile>(pattern);
    file->setAutoRemove(true);
    if (file->open())
        m_tempLockFile = std::move(file);
}

// ---- life cycle -----------------------------------------------------------------------------

void CHmSystemServicesImpl::OnIdle()
{
    m_documentManager->OnIdle();
}

void CHmSystemServicesImpl::BeginShutdown()
{
    SaveCustomization();
    HmTimelineMark("customization saved");
    m_documentManager->CloseAllDocuments();
    HmTimelineMark("documents closed");
}

void CHmSystemServicesImpl::LoadStartupApplications()
{
    if (m_applications)
        m_applications->LoadRegisteredApplications();
}

void CHmSystemServicesImpl::UnloadApplications()
{
    if (m_applications)
        m_applications->UnloadAllApplications();
}

namespace {
// Shared by the whole process rather than held per services object, and atomic so that it can be
// set and read from different threads.
std::atomic<CHmSystemServicesImpl::ApplicationDispatchHook> applicationDispatchHook{nullptr};
}

void CHmSystemServicesImpl::SetApplicationDispatchHook(ApplicationDispatchHook hook)
{
    applicationDispatchHook.store(hook);
}

CHmDispatch* CHmSystemServicesImpl::GetApplicationDispatch()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if the hook is
    // cleared in between.
    const ApplicationDispatchHook hook = applicationDispatchHook.load();
    return hook ? hook() : nullptr;
}
