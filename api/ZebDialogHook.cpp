/*
 * Turns key presses inside registered windows into focus moves, button clicks or the end of the
 * dialog. Register files a live widget in the map under its raw address and puts the filter on the
 * application object; Unregister takes the entry out again. For a key press the filter first finds
 * the registered window of the receiving widget, then the focus within that window, and only then
 * picks an action by key. Both slots at the end go to the one process-wide hook.
 */
#include "api/ZebDialogHook.h"

#include "api/ZebSystemCalls.h"
#include "api/ZebSystemSlots.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>


namespace {

// TabFocus is one bit inside the wider policies, so it is masked before comparing: StrongFocus
// (11) & TabFocus (1) gives 1 and passes, ClickFocus (2) gives 0 and fails.
bool Focusable(QWidget* widget, QWidget* window)
{
    return widget->window() == window && widget->isVisibleTo(window) && widget->isEnabled()
           && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Moves the focus along the window's chain; true when it moved.
bool MoveFocus(QWidget* focus, QWidget* window, bool forward)
{
    QWidget* next = focus;
    // The chain is a ring, so a search that finds nothing comes back to its start and ends there.
    // With A, a label and B, going forward from A skips the label and stops at B.
    do {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    } while (next && next != focus && !Focusable(next, window));
    if (!next || next == focus)
        return false;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QPushButton* DefaultButton(QWidget* window, QWidget* focus)
{
    // A focused auto-default button goes before the window's default one: with the focus on such a
    // Cancel button, Enter clicks Cancel and not OK.
    if (auto* button = qobject_cast<QPushButton*>(focus); button && button->autoDefault())
        return button;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

} // namespace

CZEBDialogHook& CZEBDialogHook::Instance()
{
    static CZEBDialogHook hook;
    return hook;
}

bool CZEBDialogHook::Register(void* window, void* module)
{
    // window has to be the QWidget address itself, since it is compared with candidates converted
    // from QWidget*.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !window)
        return false;
    // Only a live top-level widget of ours: the handle is compared, never
    // followed, until it is known to be one.
    QWidget* widget = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (static_cast<void*>(candidate) == window)
            widget = candidate;
    if (!widget)
        return false;
    // A window made where a gone one was, never taken off, replaces it.
    auto [entry, added] = m_windows.emplace(window, Entry{widget, module});
    // emplace leaves an existing entry alone, so a live window registered again keeps its first
    // module and the answer is still true.
    if (!added && !entry->second.window)
        entry->second = Entry{widget, module};
    Install(true);
    return true;
}

bool CZEBDialogHook::Unregister(void* window)
{
    // Works on the key alone, so a window already destroyed can still be taken off.
    if (m_windows.erase(window) == 0)
        return false;
    if (m_windows.empty())
        Install(false);
    return true;
}

bool CZEBDialogHook::IsRegistered(void* window) const
{
    return m_windows.count(window) != 0;
}

void CZEBDialogHook::Install(bool on)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || on == m_installed)
        return;
    if (on)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    m_installed = on;
}

QWidget* CZEBDialogHook::RegisteredWindowOf(QWidget* widget) const
{
    QWidget* window = widget ? widget->window() : nullptr;
    // Compares the guarded pointer and not the map key: a new widget at the address of a gone one
    // does not count as registered.
    for (const auto& entry : m_windows)
        if (entry.second.window && entry.second.window == window)
            return window;
    return nullptr;
}

bool CZEBDialogHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* window = RegisteredWindowOf(target);
    if (!window)
        return false;
    QWidget* focus = window->focusWidget() ? window->focusWidget() : target;
    // Shift and keypad are masked out so that Shift+Tab and the keypad's Enter get through; Ctrl,
    // Alt or Meta leaves the key to the program.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The key is consumed even when no other control can take the focus.
        MoveFocus(focus, window, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QPushButton* button = DefaultButton(window, focus)) {
            // click() runs the button's handlers at once and they may end the window, so nothing
            // of it is used afterwards.
            button->click();
            return true;
        }
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->accept();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
        return true;
    default: return false;
    }
}

// ---- slots ----------------------------------------------------------------

int Slot_RegisterResourceModule(ZebApi api, void* window, void* module)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return CZEBDialogHook::Instance().Register(window, module) ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    });
}

int Slot_UnregisterResourceModule(ZebApi api, void* window)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return CZEBDialogHook::Instance().Unregister(window) ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
    });
}
