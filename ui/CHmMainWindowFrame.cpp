// What the main window does for the modules as their main frame: the
// command window and its text window, the palettes shown and hidden by name
// of their part, the active drawing's scroll bars.

#include "ui/CHmMainWindow.h"

#include "kernel/CHmDocument.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmMenuBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Passes requests made to the main window on to the part that serves them, looked up afresh on
// each call. Scroll bars come from the active document's window, command-line text goes through
// the widget GetCommandLine gives, and a palette is reached through the content it holds. When the
// part is absent, getters answer with null, an empty string, false or -5001, and actions do
// nothing.
CHmDocumentWindowImpl* ActiveDocumentWindow()
{
    CHmDocument* document = HmUI::ActiveDocument();
    return document ? qobject_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget()) : nullptr;
}

// Raised after showing, because a visible palette can still lie behind another one, as in a group
// of tabs. Null is accepted so that callers can pass on a failed FindPaletteOf.
void ShowPalette(QWidget* shell, bool show)
{
    if (!shell)
        return;
    shell->setVisible(show);
    if (show)
        shell->raise();
}

} // namespace

QMenuBar* CHmMainWindowImpl::GetMenuBar()
{
    return GetMenuBarWidget();
}

QWidget* CHmMainWindowImpl::GetCommandLine()
{
    return m_commandWindow ? m_commandWindow->GetInputWidget() : nullptr;
}

QScrollBar* CHmMainWindowImpl::GetHorizontalScrollBar()
{
    CHmDocumentWindowImpl* window = ActiveDocumentWindow();
    return window ? window->GetHorizontalScrollBar() : nullptr;
}

QScrollBar* CHmMainWindowImpl::GetVerticalScrollBar()
{
    CHmDocumentWindowImpl* window = ActiveDocumentWindow();
    return window ? window->GetVerticalScrollBar() : nullptr;
}

// An empty answer can mean that nothing is typed or that there is no command line.
CHmString CHmMainWindowImpl::GetCommandLineText()
{
    auto* line = qobject_cast<CHmCommandLine*>(GetCommandLine());
    return line ? line->GetInputText() : CHmString();
}

void CHmMainWindowImpl::PostCommandLineText(const CHmString& text)
{
    // The whole text travels in one key press with key code 0. It is posted, so the line gets it
    // on a later turn of the event loop, and Qt deletes the event.
    if (QWidget* line = GetCommandLine())
        QCoreApplication::postEvent(line, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text.qstring()));
}

QWidget* CHmMainWindowImpl::FindPaletteOf(QWidget* content) const
{
    QList<CHmDockWidgetImpl*> palettes;
    GetDockWidgets(palettes);
    // The test for null content matters: findChild gives null for a missing window, which would
    // otherwise match a palette that holds no content.
    for (CHmDockWidgetImpl* palette : palettes)
        if (content && palette->GetContentWidget() == content)
            return palette->GetWidget();
    return nullptr;
}

void CHmMainWindowImpl::ShowPropertiesWindow(bool show)
{
    ShowPalette(FindPaletteOf(findChild<CHmPropertiesWindow*>()), show);
}

void CHmMainWindowImpl::ShowCommandWindow(bool show)
{
    // Closed, not only hidden: its close button's way.
    if (!show && m_commandPalette)
        m_commandPalette->close();
    else if (show)
        ShowPalette(m_commandPalette, true);
}

void CHmMainWindowImpl::ShowToolMatrix(bool show)
{
    ShowPalette(FindPaletteOf(findChild<CHmMatrixToolbar*>()), show);
}

bool CHmMainWindowImpl::IsCommandWindowFocused()
{
    auto* window = dynamic_cast<CHmCommandWindowImpl*>(m_commandWindow);
    return window && window->TextWindowHasFocus();
}

void CHmMainWindowImpl::ClearCommandHistory()
{
    if (auto* window = dynamic_cast<CHmCommandWindowImpl*>(m_commandWindow))
        window->ClearHistory();
}

void CHmMainWindowImpl::ShowTextWindow(bool show)
{
    if (auto* window = dynamic_cast<CHmCommandWindowImpl*>(m_commandWindow))
        window->ShowTextWindow(show);
}

int CHmMainWindowImpl::GetCommandWindowState(CHmCommandWindowState& state)
{
    auto* window = dynamic_cast<CHmCommandWindowImpl*>(m_commandWindow);
    // Without a command window of this class, state is left as the caller passed it.
    return window ? window->FillWindowState(state) : -5001;
}
