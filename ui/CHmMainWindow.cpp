#include "ui/CHmMainWindow.h"

#include "drawing/OdError.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmHandOverMessage.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/HmCommandWindowInstall.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>

#include <cstdio>
#include <exception>

namespace {

CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

CHmDocument* ActiveDocument()
{
    CHmDocumentManager* manager = DocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

} // namespace

CHmMainWindowImpl::CHmMainWindowImpl(QWidget* parent)
    : QMainWindow(parent)
{
    if (CHmApplicationBase* application = GetHmApplication())
        application->SetMainWindow(this);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    setCentralWidget(m_mdiArea);
    resize(1024, 768);
    InstallCommandWindowAndStatusBar(this);
}

// ---- command window and status bar (ui/commandwindow, ui/statusbar) ---------------------------

CHmCommandWindow* CHmMainWindowImpl::GetCommandWindow()
{
    return HmFindCommandWindow(this);
}

CHmStatusBar* CHmMainWindowImpl::GetStatusBar()
{
    return HmFindStatusBar(this);
}

// ------------------------------------------------------------------------------------------------

CHmMainWindowImpl::~CHmMainWindowImpl()
{
    if (CHmApplicationBase* application = GetHmApplication(); application && application->GetMainFrame() == this)
        application->SetMainWindow(nullptr);
}

void CHmMainWindowImpl::SetTitle(const CHmString& text)
{
    setWindowTitle(QCoreApplication::applicationName() + text.qstring());
}

QStringList CHmMainWindowImpl::SplitHandOverMessage(const QString& message)
{
    QStringList arguments;
    CHmHandOverMessage::Decode(message, arguments);
    return arguments;
}

void CHmMainWindowImpl::handleMessage(const QString& message, bool& handled)
{
    handled = false;
    CHmApplicationBase* application = GetHmApplication();
    if (!application)
        return;
    try {
        const CHmString drawing = application->ResolveHandedOverDrawing(SplitHandOverMessage(message));
        if (drawing.isEmpty())
            return;
        // A command waiting for input would take the drawing as its answer.
        CHmSystemServices::CHmExpressionParserData defaults;
        OdResBufPtr result;
        ExecuteCommandList(result, true, ActiveDocument(), &defaults, OdResBuf::kRtCancel, OdResBuf::kRtNone);
        QCoreApplication::postEvent(
            this, new CHmCustomEvent(ActiveDocument(), kHmEventOpenHandedOverFile, QVariant(drawing.qstring())));
        handled = true;
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        return;
    }
    const bool blocked = signalsBlocked();
    blockSignals(false);
    emit needToShow();
    blockSignals(blocked);
}

void CHmMainWindowImpl::RunPendingExpression()
{
    CHmApplicationBase* application = GetHmApplication();
    if (!application)
        return;
    OdResBufPtr request = application->TakePendingCommand();
    if (request.isNull())
        return;
    application->SetCurrentPendingCommand(nullptr);
    CHmSystemServices::CHmExpressionParserData defaults;
    OdResBufPtr result;
    ExecuteResBufList(result, true, ActiveDocument(), &defaults, request.get());
}

bool CHmMainWindowImpl::event(QEvent* event)
{
    const int type = event->type();
    if (type == kHmEventExit) {
        // The close box ends the run through the command that does it, after
        // cancelling what waits for input.
        try {
            CHmSystemServices::CHmExpressionParserData defaults;
            OdResBufPtr result;
            ExecuteCommandList(result, true, ActiveDocument(), &defaults, OdResBuf::kRtCancel,
                               OdResBuf::kRtCancel, OdResBuf::kRtString, u"_EXIT", OdResBuf::kRtNone);
            // Without the command the window must still be able to end the run.
            if (HmIsErrorResult(result.get()))
                if (CHmSystemServices* services = GetHmSystemServices())
                    services->Exit(0);
        } catch (const OdError& error) {
            std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        }
        return true;
    }
    if (type >= kHmEventOrthoModeChanged && type <= kHmEventRebuildUserInterface) {
        try {
            HandleCustomEvent(event);
        } catch (const OdError& error) {
            std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Orlix: %s\n", error.what());
        }
    }
    return QMainWindow::event(event);
}

void CHmMainWindowImpl::HandleCustomEvent(QEvent* event)
{
    CHmApplicationBase* application = GetHmApplication();
    CHmDocumentManager* manager = DocumentManager();
    switch (int(event->type())) {
    case kHmEventRunPendingRequest:
        RunPendingExpression();
        break;
    case kHmEventOpenHandedOverFile: {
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
    case kHmEventCloseDocument: {
        CHmDocument* document = static_cast<CHmCustomEvent*>(event)->GetDocument();
        if (manager && manager->IsOpen(document))
            manager->CloseDocument(document);
        break;
    }
    default:
        // The user-interface manager rebuilds menus and tool bars on 1285
        // once there is one.
        break;
    }
}

void CHmMainWindowImpl::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (CHmSystemServices* services = GetHmSystemServices())
        services->SetUserBreak(true);
    QCoreApplication::postEvent(this, new CHmCustomEvent(ActiveDocument(), kHmEventExit));
}
