/*
 * Turns a pick from a generated menu into work on the drawing, the command line or the tool bars.
 * Each action copies its data when it is built and connects its own triggered signal to its
 * OnTriggered slot. Keywords and recent input share one route: the text goes to the command line
 * followed by Return, or straight to the command parser when the frame has no CHmCommandLine. The
 * file, document and tool bar actions look up their manager or window again at each pick and do
 * nothing when it is missing.
 */
#include "ui/live/CHmLiveActions.h"

#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include <cstdio>

namespace {

QString Tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

// With no active drawing the request is dropped without a message.
void HmRunRequest(int type, const QString& text, bool asMacro)
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (!document)
        return;
    CHmSystemServices::CHmExpressionParserData options;
    // Held in a local because the parser gets a bare pointer into it, which must stay valid for
    // the whole call.
    const std::u16string value = text.toStdU16String();
    OdResBufPtr result;
    try {
        // The second argument picks the parser: true for commands, false for menu macros, hence
        // the negation.
        ExecuteCommandList(result, !asMacro, document, &options, type, value.c_str(), OdResBuf::kRtNone);
    } catch (const OdError& error) {
        // An OdError ends here, since callers run inside Qt slots, which exceptions must not
        // leave.
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    }
}

void HmPostCommandLineText(const QString& text)
{
    CHmMainFrame* frame = HmUI::MainFrame();
    auto* line = frame ? qobject_cast<CHmCommandLine*>(frame->GetCommandLine()) : nullptr;
    if (!line) {
        // Without our command line there is no input field to fill, so the text runs as a string
        // request with a space after it: "LINE" goes out as "LINE ".
        HmRunRequest(OdResBuf::kRtString, text + QLatin1Char(' '), false);
        return;
    }
    // A pick from a menu answers the prompt in place of what was typed so
    // far, which would otherwise run into it ("1" and "Diameter" would make
    // "1Diameter").
    if (!frame->GetCommandLineText().isEmpty())
        line->SetInputText(CHmString(), true);
    frame->PostCommandLineText(CHmString(text));
    // Posted rather than sent, so Return is handled from the event loop after this call returns.
    // Qt owns and deletes a posted event.
    QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                    QStringLiteral("\r")));
}

// ---- keywords and recent input --------------------------------------------------------------

CHmKeywordAction::CHmKeywordAction(const QString& text, const QString& keyword, QObject* parent)
    : QAction(text, parent), m_keyword(keyword)
{
    connect(this, &QAction::triggered, this, &CHmKeywordAction::OnTriggered);
}

void CHmKeywordAction::OnTriggered(bool)
{
    HmPostCommandLineText(m_keyword);
}

CHmRecentInputAction::CHmRecentInputAction(const QString& text, QObject* parent) : QAction(text, parent), m_text(text)
{
    setToolTip(Tr("CHmRecentInputAction", "Enter this value again"));
    connect(this, &QAction::triggered, this, &CHmRecentInputAction::OnTriggered);
}

void CHmRecentInputAction::OnTriggered(bool)
{
    HmPostCommandLineText(m_text);
}

// ---- drawings -----------------------------------------------------------------------------------

CHmRecentFileAction::CHmRecentFileAction(const QString& text, const QString& path, QObject* parent)
    : QAction(text, parent), m_path(path)
{
    setToolTip(Tr("CHmRecentFileAction", "Open this drawing"));
    // Only the displayed path gets native separators; m_path keeps the form it was given, which is
    // what gets opened.
    setStatusTip(QDir::toNativeSeparators(path));
    connect(this, &QAction::triggered, this, &CHmRecentFileAction::OnTriggered);
}

void CHmRecentFileAction::OnTriggered(bool)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager)
        return;
    CHmOpenDocumentOptions options;
    options.requestCode = kHmOpenShort;
    options.flags = 0;
    options.value = 0;
    options.previousNumber = -1;
    manager->OpenDocumentFile(CHmString(m_path), nullptr, options, OdString());
}

CHmOpenedDocumentAction::CHmOpenedDocumentAction(const QString& text, CHmDocument* document, QObject* parent)
    : QAction(text, parent), m_document(document)
{
    setToolTip(Tr("CHmOpenedDocumentAction", "Activate this window"));
    connect(this, &QAction::triggered, this, &CHmOpenedDocumentAction::OnTriggered);
}

// The lambda copies the pointer instead of capturing this, because the action may be deleted with
// its menu's entries before the lambda runs.
void CHmOpenedDocumentAction::OnTriggered(bool)
{
    // Once the menu is done with the click: the posted events let through
    // here would reach the menu while it handles it.
    HmUI::RunAfterMenu(QCoreApplication::instance(), [document = m_document] {
        // The document is borrowed: it may have closed since the menu showed.
        if (!HmUI::IsOpen(document) || document == HmUI::ActiveDocument())
            return;
        HmUI::RequestActivation(document);
        QCoreApplication::sendPostedEvents();
    });
}

// ---- start-up tool bars -------------------------------------------------------------------------

CHmToolbarAction::CHmToolbarAction(const QString& text, const QString& toolTip, QObject* parent)
    : QAction(text, parent)
{
    setToolTip(toolTip);
    setCheckable(true);
    CHmUIImpl* ui = HmLiveUI::Manager();
    CHmUIGroupImpl* startup = ui ? ui->GetStartupGroup() : nullptr;
    // The first tool bar alone decides the tick: if it is hidden and two others are shown, the
    // entry starts unchecked.
    if (startup && startup->GetToolbars().GetCount() > 0)
        setChecked(ui->IsToolbarShown(*startup->GetToolbars().GetAt(0)));
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // Returning before the connect is what makes the entry inert. The count is read once, here, so
    // a later change needs a new action.
    if (manager && manager->GetDocumentCount() > 0) {
        setChecked(false);
        return;
    }
    connect(this, &QAction::triggered, this, &CHmToolbarAction::OnTriggered);
}

// Qt toggles a checkable action before emitting triggered, so checked is already the wanted
// visibility.
void CHmToolbarAction::OnTriggered(bool checked)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    CHmUIImpl* ui = HmLiveUI::Manager();
    CHmUIGroupImpl* startup = ui ? ui->GetStartupGroup() : nullptr;
    // A non-null startup implies a non-null ui, so ui needs no test of its own.
    if (!window || !startup)
        return;
    for (const auto& toolbar : startup->GetToolbars().Items()) {
        // A tool bar gets its object name when its widget is placed; without one there is nothing
        // to find, and a null name would match any tool bar.
        if (!toolbar || toolbar->GetObjectName().isEmpty())
            continue;
        auto* widget = window->findChild<CHmToolBarImpl*>(toolbar->GetObjectName(), Qt::FindDirectChildrenOnly);
        if (!widget)
            continue;
        ui->SetToolbarShown(toolbar, checked);
        // The qualified call skips virtual dispatch; the model has already been told through
        // SetToolbarShown.
        widget->QToolBar::setVisible(checked);
    }
}
