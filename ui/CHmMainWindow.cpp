/*
 * Builds the application's main frame and turns what reaches it (window events, queued custom
 * events, a second start's message, keys, the close box) into commands and document actions.
 * Requests that could arrive while a command runs are mostly posted as custom events, so they are
 * carried out from the event loop: event() sorts them, deals with the exit itself and passes the
 * others to HandleCustomEvent. Document windows, palettes and the customized interface are kept by
 * helper classes that the constructor sets up in a fixed order. The Window menu is rebuilt from
 * the document manager each time it opens. Documents are not owned here, so pointers carried by
 * events are checked against the open ones before use.
 */
#include "ui/CHmMainWindow.h"

#include "drawing/HmFileName.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdError.h"
#include "input/CHmPredefinedShortcut.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmHandOverMessage.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmInputPointManager.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/HmCommandWindowInstall.h"
#include "ui/plotpreview/CHmDlgPlotPreview.h"
#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/commandwindow/HmUiServices.h"
#include "ui/statusbar/CHmStatusBarImpl.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/CHmWorkspaceImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Errors caught in this file end up here on standard error, because the handlers that catch them
// have no caller that could deal with them.
void Report(const char* text)
{
    std::fprintf(stderr, "Orlix: %s\n", text);
}

} // namespace

CHmMainWindowImpl::CHmMainWindowImpl(QWidget* parent) : QMainWindow(parent)
{
    // The window registers before its parts exist, so code that reaches it through the application
    // this early finds null members.
    if (CHmApplicationBase* application = GetHmApplication())
        application->SetMainWindow(this);
    CHmPreferencesSystem* system = HmUI::SystemPreferences();
    // GetWorkspace uses this manager without a null check, so it must exist before the Window menu
    // is built below. Without system preferences the mode is the ordinary workspace, not top-level
    // frames.
    m_documentWindows = new CHmDocumentWindowManager(this, system && system->GetTopLevelMode());
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    m_menuBar = new CHmMenuBarImpl(this);
    setMenuBar(m_menuBar);
    // Needs both the menu bar and the document window manager, since the first filling of the menu
    // already asks for the workspace.
    BuildWindowMenu();
    setDockNestingEnabled(false);
    setDockOptions(QMainWindow::ForceTabbedDocks);

    // ---- command window and status bar ----
    // Their widgets are built in ui/commandwindow and ui/statusbar and attach
    // here through SetCommandWindow and SetStatusBar.
    InstallCommandWindowAndStatusBar(this);
    InstallPropertiesWindow(this);
    InstallPlotPreview();
    // The function keys that nothing above binds toggle the drafting aids.
    CHmPredefinedShortcut::InstallMissing(this);

    setAcceptDrops(true);
    setAnimated(false);
    connect(m_documentWindows, &CHmDocumentWindowManager::subWindowActivated, this,
            &CHmMainWindowImpl::OnActiveDocumentChanged);
    // The main layout would otherwise impose size limits derived from its contents on the window.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_documentWindows->LoadSettings();
    HmLiveUI::FollowDocuments(*this);
    resize(1024, 768);
}

CHmMainWindowImpl::~CHmMainWindowImpl()
{
    // Document windows belong to their documents, which may outlive the
    // main window: they leave their frames before the frames go.
    for (CHmDocumentWindowImpl* window : findChildren<CHmDocumentWindowImpl*>()) {
        // findChildren returns a list of its own, so taking windows away from their parents does
        // not disturb the loop.
        window->hide();
        // A window that is still a child would be deleted by Qt together with its parent, leaving
        // its document with a dangling pointer.
        window->setParent(nullptr);
    }
    // The registration is cleared only while it still names this window; another frame registered
    // since then keeps its place.
    if (CHmApplicationBase* application = GetHmApplication(); application && application->GetMainFrame() == this)
        application->SetMainWindow(nullptr);
}

CHmMainWindowImpl* CHmMainWindowImpl::Instance()
{
    // The kernel knows only the abstract frame, so the cast also gives null when the registered
    // frame is of another class.
    CHmMainFrame* frame = HmUI::MainFrame();
    return frame ? dynamic_cast<CHmMainWindowImpl*>(frame) : nullptr;
}

QMdiArea* CHmMainWindowImpl::GetWorkspace()
{
    return m_documentWindows->GetWorkspace();
}

void CHmMainWindowImpl::SetTitle(const CHmString& text)
{
    // The text follows the application name with nothing put between them, so a separator has to
    // come with the text.
    setWindowTitle(QCoreApplication::applicationName() + HmFileName::Shown(text.qstring()));
}

void CHmMainWindowImpl::SetCommandWindow(CHmCommandWindow* commandWindow, QWidget* widget)
{
    // The command window is stored even without a widget; only the palette depends on the widget.
    m_commandWindow = commandWindow;
    if (!widget)
        return;
    // The palette may dock only at the top or bottom and is at least 344 by 20; the four values of
    // -1 leave the other sizes open, and the last argument shows it when it is new.
    m_commandPalette = AddDockWidget(widget, Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea,
                                     CHmString(tr("Command window")), CHmString(QStringLiteral("CommandWindow")), 344,
                                     20, -1, -1, -1, -1, true);
    // Without a place of its own saved, it opens showing its line and a few
    // lines of history (its content's size hint) rather than its least size.
    CHmDockWidgetImpl* palette = FindDockWidget(m_commandPalette);
    if (!palette || !palette->IsShowPending())
        return;
    // The shell's title and frame are what its least height adds to its content's.
    const int frame = m_commandPalette->minimumSizeHint().height() - widget->minimumHeight();
    // For example, a shell hint of 45 over a content minimum of 20 gives a frame of 25; with a
    // content size hint of 90 the palette opens 115 high.
    const int height = frame + widget->sizeHint().height();
    palette->HoldSize(m_commandPalette->width(), height);
    // The dock layout sizes a dock from its hint once its size is released;
    // told the height as if the user had dragged it, it keeps it.
    auto* dock = qobject_cast<QDockWidget*>(m_commandPalette.data());
    if (!dock)
        return;
    // The handler has to disconnect itself, but connect returns the connection only after the
    // lambda has been made; the shared pointer lets the lambda read it later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(dock, &QDockWidget::visibilityChanged, this, [this, dock, height, connection](bool visible) {
        // The signal also comes with false when the dock is hidden, so the handler stays connected
        // until the first real showing.
        if (!visible)
            return;
        // Disconnecting first makes this happen once; otherwise each later showing would undo a
        // height the user has chosen.
        QObject::disconnect(*connection);
        resizeDocks({dock}, {height}, Qt::Vertical);
    });
}

void CHmMainWindowImpl::SetStatusBar(CHmStatusBar* statusBar, QStatusBar* widget)
{
    m_statusBar = statusBar;
    if (!widget)
        return;
    // The palette is made by SetCommandWindow, so in top-level mode that call has to come first;
    // without a palette the status bar goes to the main window.
    auto* palette = qobject_cast<CHmDockWidgetMac*>(m_commandPalette.data());
    if (m_documentWindows->IsTopLevelMode() && palette) {
        // The palette's least height grows by the status bar: with a hint of 22 it becomes 42,
        // leaving the command line its 20.
        palette->SetMinimumSize(344, 20 + widget->sizeHint().height());
        palette->setStatusBar(widget);
    } else {
        setStatusBar(widget);
    }
}

// ---- the Window menu ----------------------------------------------------------------------

void CHmMainWindowImpl::BuildWindowMenu()
{
    m_windowMenu = m_menuBar->addMenu(tr("&Window"));
    m_windowMenu->setObjectName(QStringLiteral("WindowMenu"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CHmMainWindowImpl::RefreshWindowMenu);
    RefreshWindowMenu();
}

void CHmMainWindowImpl::RefreshWindowMenu()
{
    // Clearing deletes the actions the menu owns, so no pointer to an entry may be kept from one
    // opening to the next.
    m_windowMenu->clear();
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // Also false when there is no manager, which is what lets AddDocumentEntries use the manager
    // unchecked.
    const bool any = manager && manager->GetDocumentCount() > 0;
    QAction* close = m_windowMenu->addAction(tr("Cl&ose"), this, [] { HmUI::RunInterrupting(u"_CLOSE"); });
    close->setObjectName(QStringLiteral("WindowClose"));
    close->setEnabled(any);
    // Tiling and cascading are slots of the workspace area, so the two entries are left out when
    // there is none.
    if (QMdiArea* area = GetWorkspace()) {
        QAction* tile = m_windowMenu->addAction(tr("&Tile"), area, &QMdiArea::tileSubWindows);
        tile->setObjectName(QStringLiteral("WindowTile"));
        tile->setEnabled(any);
        QAction* cascade = m_windowMenu->addAction(tr("&Cascade"), area, &QMdiArea::cascadeSubWindows);
        cascade->setObjectName(QStringLiteral("WindowCascade"));
        cascade->setEnabled(any);
    }
    // The neighbour's number is worked out when the entry is chosen, not when the menu is built,
    // so it fits the document active at that moment.
    QAction* next = m_windowMenu->addAction(tr("Ne&xt"), this, [] {
        HmUI::RunInterrupting(u"_SETACTIVEDOCUMENT", QStringLiteral("_NU"),
                              QString::number(CHmDocumentWindowManager::GetAdjacentDocumentNumber(true)));
    });
    next->setObjectName(QStringLiteral("WindowNext"));
    next->setEnabled(any);
    if (any)
        AddDocumentEntries();
    // What the customization's Window menu adds comes after the window's own.
    HmLiveUI::AddWindowMenuEntries(m_windowMenu);
}

void CHmMainWindowImpl::AddDocumentEntries()
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    m_windowMenu->addSeparator();
    CHmDocument* active = manager->GetCurrentDocument();
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
        CHmDocument* document = manager->GetDocumentAt(i);
        QWidget* window = document ? document->GetDocumentWindowWidget() : nullptr;
        // A document without a window is skipped but still uses up its position: if the second of
        // three has none, the entries are numbered 1 and 3.
        if (!window)
            continue;
        // "[*]" is Qt's placeholder for the modified mark; windowTitle returns it literally, so it
        // would show up in the menu.
        const QString title = window->windowTitle().remove(QStringLiteral("[*]"));
        // The title is filled in last, so a percent sign followed by a digit in a drawing's name
        // is not taken for a placeholder.
        QAction* action = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setObjectName(QStringLiteral("WindowDocument%1").arg(document->GetHmNumber()));
        action->setCheckable(true);
        action->setChecked(document == active);
        // The action captures the number rather than the pointer, as the document may be gone by
        // the time the entry is chosen.
        const int number = document->GetHmNumber();
        connect(action, &QAction::triggered, this, [number] {
            HmUI::RunInterrupting(u"_SETACTIVEDOCUMENT", QStringLiteral("_NU"), QString::number(number));
        });
    }
}

// ---- second start, active document, pending requests ------------------------------------

QStringList CHmMainWindowImpl::SplitHandOverMessage(const QString& message)
{
    QStringList arguments;
    CHmHandOverMessage::Decode(message, arguments);
    return arguments;
}

void CHmMainWindowImpl::handleMessage(const QString& message, bool& handled)
{
    // Stays false on each early return and after an error; it turns true only once the opening has
    // been queued.
    handled = false;
    CHmApplicationBase* application = GetHmApplication();
    if (!application)
        return;
    try {
        const CHmString drawing = application->ResolveHandedOverDrawing(SplitHandOverMessage(message));
        if (drawing.isEmpty())
            return;
        // A command waiting for input would take the drawing as its answer.
        OdResBufPtr cancel = OdResBuf::newRb(OdResBuf::kRtCancel);
        HmUI::Run(HmUI::ActiveDocument(), cancel.get());
        // The drawing is opened from the event loop by HandleCustomEvent, after this call has
        // returned, so true in handled means queued, not opened.
        QCoreApplication::postEvent(
            this, new CHmCustomEvent(HmUI::ActiveDocument(), kHmEventOpenHandedOverFile, QVariant(drawing.qstring())));
        handled = true;
    } catch (const OdError& error) {
        Report(error.description().qString().toUtf8().constData());
        return;
    }
    // The request to come to the front must get out even while the window's signals are blocked;
    // the former state is put back afterwards.
    const bool blocked = signalsBlocked();
    blockSignals(false);
    emit needToShow();
    blockSignals(blocked);
}

void CHmMainWindowImpl::OnActiveDocumentChanged(QWidget* window)
{
    CHmDocument* active = HmUI::ActiveDocument();
    // When the program itself switched documents, the window already belongs to the active one and
    // there is nothing to request.
    if (!window || (active && active->GetDocumentWindowWidget() == window))
        return;
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager)
        return;
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i) {
        CHmDocument* document = manager->GetDocumentAt(i);
        if (!document || document->GetDocumentWindowWidget() != window)
            continue;
        // The switch is requested only when the current document has a database and is idle;
        // during a running command the active document stays as it is.
        if (active && active->GetHmDatabase() && HmUI::IsIdle(active))
            HmUI::RequestActivation(document);
        // Delivers everything queued for this thread at once, so handlers run inside this slot and
        // may close documents; nothing after it may use the pointers found above.
        QCoreApplication::sendPostedEvents();
        return;
    }
}

void CHmMainWindowImpl::RunPendingExpression()
{
    CHmApplicationBase* application = GetHmApplication();
    if (!application)
        return;
    // Each call takes a single request, so several waiting requests need an event each. The local
    // pointer keeps the request alive while it runs.
    OdResBufPtr request = application->TakePendingCommand();
    if (request.isNull())
        return;
    // Cleared before the run, since the request may itself lead to code that looks at the current
    // pending command.
    application->SetCurrentPendingCommand(nullptr);
    HmUI::Run(HmUI::ActiveDocument(), request.get());
}

// ---- events --------------------------------------------------------------------------------

bool CHmMainWindowImpl::event(QEvent* event)
{
    // Held as an int because the custom event numbers are not among the named values of
    // QEvent::Type.
    const int type = event->type();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_leftButtonDown = true;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (layout())
                layout()->update();
            m_leftButtonDown = false;
        }
        break;
    case QEvent::StatusTip:
        // A tip that was not shown is marked ignored, so Qt can offer it to a parent.
        if (ShowStatusTip(static_cast<QStatusTipEvent*>(event)->tip()))
            return true;
        event->ignore();
        return false;
    case QEvent::ContextMenu:
        // A context menu request from a point outside the window's frame is swallowed, so no menu
        // opens for it.
        if (!frameGeometry().contains(static_cast<QContextMenuEvent*>(event)->globalPos())) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    // The exit is handled apart from the other custom events and returns true on each path, even
    // after an error, so it never reaches QMainWindow.
    if (type == kHmEventExit) {
        // The close box ends the run through the command that does it, after
        // cancelling what waits for input.
        try {
            CHmSystemServices::CHmExpressionParserData defaults;
            OdResBufPtr result;
            CHmDocument* document = HmUI::ActiveDocument();
            if (!HmUI::IsIdle(document)) {
                // A command waiting for input only ends once the loop that
                // waits for it has returned: cancel it, and ask again from
                // the loop outside, where the command has gone.
                ExecuteCommandList(result, true, document, &defaults, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                                   OdResBuf::kRtNone);
                // The counter is raised before the test: attempts 1 to 100 each ask again, and the
                // 101st goes on to "_EXIT" although the command is still running.
                if (++m_exitAttempts <= kExitAttempts) {
                    // The active document is looked up again when the timer fires, as it may have
                    // changed by then.
                    QTimer::singleShot(0, this, [this] {
                        QCoreApplication::postEvent(this, new CHmCustomEvent(HmUI::ActiveDocument(), kHmEventExit));
                    });
                    return true;
                }
            }
            // Starts the count afresh, so that a later close, after the user cancelled this one,
            // has all its attempts again.
            m_exitAttempts = 0;
            // The list is two cancels, then the command name; kRtNone ends the arguments.
            ExecuteCommandList(result, true, document, &defaults, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                               OdResBuf::kRtString, u"_EXIT", OdResBuf::kRtNone);
            // Without the command the window must still be able to end the run.
            if (HmIsErrorResult(result.get()))
                if (CHmSystemServices* services = GetHmSystemServices())
                    services->Exit(0);
        } catch (const OdError& error) {
            Report(error.description().qString().toUtf8().constData());
        }
        return true;
    }
    // Errors must be caught here, since Qt does not support exceptions passing through its event
    // loop. Numbers in the range that have no case are ignored by HandleCustomEvent.
    if (type >= kHmEventOrthoModeChanged && type <= kHmEventRebuildUserInterface) {
        try {
            HandleCustomEvent(event);
        } catch (const OdError& error) {
            Report(error.description().qString().toUtf8().constData());
        } catch (const std::exception& error) {
            Report(error.what());
        }
    }
    return QMainWindow::event(event);
}

void CHmMainWindowImpl::ForwardToTrackers(QEvent* event)
{
    // The event's document may have closed since it was posted.
    auto* custom = dynamic_cast<CHmCustomEvent*>(event);
    // The pointer is only compared with the open documents at first; it must not be dereferenced
    // before IsOpen has confirmed it.
    CHmDocument* document = custom ? custom->GetDocument() : nullptr;
    if (!HmUI::IsOpen(document))
        return;
    CHmDocumentImpl* impl = CHmDocumentImpl::From(document);
    if (!impl || !impl->IsNotClosed())
        return;
    CHmDisplayDevice* device = impl->GetHmDisplayDevice();
    // While the scene is being updated the event is dropped for the trackers, not kept for later.
    if (!device || device->IsSceneUpdatingActive())
        return;
    if (CHmInputPointManager* manager = HmInputPointManager(document))
        manager->UpdateTrackers(event);
}

void CHmMainWindowImpl::HandleCustomEvent(QEvent* event)
{
    CHmApplicationBase* application = GetHmApplication();
    CHmDocumentManager* manager = HmUI::DocumentManager();
    switch (int(event->type())) {
    case kHmEventOrthoModeChanged:
    case 1260:
    case 1261:
    case 1262:
    case 1263:
    case kHmEventTypedInputQueued:
    case kHmEventInputStarted:
    case kHmEventInputEnded:
    case 1270:
        ForwardToTrackers(event);
        break;
    case kHmEventRunPendingRequest:
        RunPendingExpression();
        break;
    case kHmEventOpenHandedOverFile: {
        // The static cast relies on this event number being posted only with a CHmCustomEvent, as
        // handleMessage does.
        auto* custom = static_cast<CHmCustomEvent*>(event);
        const QString fileName = custom->TakePayload().toString();
        // A file that does not open has been reported by the opening; no
        // new drawing stands in for it.
        CHmString error;
        if (manager)
            manager->OpenDocumentFile(fileName, CHmString(), CHmOpenDocumentOptions(), error);
        break;
    }
    case kHmEventOpenStartupDrawing:
        if (application)
            application->OpenStartupDrawing(application->GetStartupDrawingFile());
        break;
    case kHmEventOpenFileList: {
        auto* custom = static_cast<CHmCustomEvent*>(event);
        const QVariantList payload = custom->TakePayload().toList();
        CHmOpenDocumentOptions options;
        // The first item is the option value and the rest are file names: a payload of 2, a, b
        // opens a and b with value 2, and an empty one opens nothing.
        options.value = payload.isEmpty() ? 0 : payload.first().toInt();
        for (int i = 1; manager && i < payload.size(); ++i) {
            // Each file has its own error text, and a failure reported through it does not stop
            // the files after it.
            CHmString error;
            manager->OpenDocumentFile(CHmString(payload[i].toString()), CHmString(), options, error);
        }
        break;
    }
    case kHmEventCloseDocument: {
        // Add-ons name the document by its number, which finds nothing once
        // that document is gone.
        auto* custom = static_cast<CHmCustomEvent*>(event);
        CHmDocument* document = custom->GetDocument();
        if (!document && custom->GetPayload().isValid() && manager)
            document = manager->FindDocumentByNumber(custom->GetPayload().toInt());
        // A document that closed while the event was waiting is no longer open and is left alone,
        // so asking twice to close it does no harm.
        if (manager && manager->IsOpen(document))
            manager->CloseDocument(document);
        break;
    }
    case kHmEventRebuildUserInterface:
        // Menus, tool bars and shortcut keys come from the customization;
        // the Window menu is the window's own.
        HmLiveUI::OnRebuildEvent(*this);
        // Comes after the rebuild because refreshing also adds the customization's own entries to
        // this menu.
        RefreshWindowMenu();
        break;
    default:
        break;
    }
}

void CHmMainWindowImpl::keyPressEvent(QKeyEvent* event)
{
    // Qt's default handler marks a key it has no use for as ignored; only such keys go on to the
    // command line.
    QMainWindow::keyPressEvent(event);
    if (event->isAccepted())
        return;
    const int key = event->key();
    // Arrow keys carry no text, so they are named here; other keys without text, such as Shift
    // alone, are not passed on.
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow || !event->text().isEmpty())
        HmUI::SendKeyToCommandLine(event);
}

void CHmMainWindowImpl::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; whether the run ends is decided by the exit event
    // posted below.
    event->ignore();
    // The break is set at once rather than with the posted event, which has to wait until the
    // event loop is reached again.
    if (CHmSystemServices* services = GetHmSystemServices())
        services->SetUserBreak(true);
    QCoreApplication::postEvent(this, new CHmCustomEvent(HmUI::ActiveDocument(), kHmEventExit));
}

void CHmMainWindowImpl::SaveLayout()
{
    // Palettes and document frames are stored by separate classes of settings code, so both calls
    // are needed for a complete layout.
    SavePaletteStates();
    m_documentWindows->SaveSettings();
}
