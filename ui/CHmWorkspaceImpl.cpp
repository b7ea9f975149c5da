/*
 * Hosts the document windows in MDI frames and watches those frames through its event filter.
 * AddDocumentWindow wraps a window and installs the filter; RemoveDocumentWindow undoes both and
 * leaves the window to its document. In between, the filter turns a press on a disabled window
 * into an activation request and keeps the state a minimized frame returns to in the document
 * window.
 */
#include "ui/CHmWorkspaceImpl.h"

#include "kernel/CHmDocument.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmUIServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QWindowStateChangeEvent>

CHmWorkspaceImpl::CHmWorkspaceImpl(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setActivationOrder(QMdiArea::CreationOrder);
    setViewMode(QMdiArea::SubWindowView);
}

QMdiSubWindow* CHmWorkspaceImpl::AddDocumentWindow(QWidget* window)
{
    QMdiSubWindow* frame = addSubWindow(window);
    // A closed frame is deleted together with the widget inside it, so a window that is to live on
    // has to be taken out by RemoveDocumentWindow first.
    frame->setAttribute(Qt::WA_DeleteOnClose, true);
    frame->installEventFilter(this);
    if (QMenu* menu = frame->systemMenu()) {
        // The entry is found by its text, translated in Qt's own context so that it matches in the
        // language of the interface too.
        const QString stayOnTop = QCoreApplication::translate("QMdiSubWindow", "Stay on &Top");
        for (QAction* action : menu->actions())
            if (action->text() == stayOnTop) {
                menu->removeAction(action);
                break;
            }
    }
    return frame;
}

void CHmWorkspaceImpl::RemoveDocumentWindow(QWidget* window)
{
    QMdiSubWindow* active = activeSubWindow();
    // Read before the removal, which changes the active frame; the frame that becomes active then
    // takes over the maximized state.
    const bool wasMaximized = active && active->isMaximized();
    auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    {
        // Keeps the workspace's own signals, such as a change of the active frame, from reaching
        // listeners while the window is half detached.
        const QSignalBlocker blocked(this);
        if (frame) {
            frame->removeEventFilter(this);
            removeSubWindow(frame);
            // The window belongs to its document, not to the frame.
            frame->setWidget(nullptr);
            window->setParent(nullptr);
        }
    }
    if (frame) {
        frame->hide();
        // Deletion waits for the event loop, so an event the frame is still handling can finish.
        frame->deleteLater();
    }
    if (QMdiSubWindow* now = activeSubWindow(); now && wasMaximized && now != frame)
        now->showMaximized();
}

namespace {

CHmDocumentWindowImpl* DocumentWindowOf(QMdiSubWindow* frame)
{
    return frame ? qobject_cast<CHmDocumentWindowImpl*>(frame->widget()) : nullptr;
}

} // namespace

bool CHmWorkspaceImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(watched)) {
        CHmDocumentWindowImpl* window = DocumentWindowOf(frame);
        if (event->type() == QEvent::MouseButtonPress) {
            CHmDocument* active = HmUI::ActiveDocument();
            // While the active document runs a command the window stays disabled and no activation
            // is requested.
            if (active && HmUI::IsIdle(active) && window && !window->isEnabled()) {
                window->setEnabled(true);
                frame->setFocus();
                auto* press = static_cast<QMouseEvent*>(event);
                // The filter runs ahead of the frame, so the frame gets a move without buttons at
                // the press position before the press itself.
                QMouseEvent move(QEvent::MouseMove, press->position(), press->globalPosition(), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(frame, &move);
                HmUI::RequestActivation(window->GetDocument());
            }
        } else if (event->type() == QEvent::WindowStateChange && !event->spontaneous() && window) {
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const Qt::WindowStates now = frame->windowState();
            if (before != now && !static_cast<QWindowStateChangeEvent*>(event)->isOverride()) {
                // A frame minimized while maximized stores that state; when it later returns to
                // the plain state, it is maximized again. The active flag is masked out because it
                // says nothing about the size.
                if ((before & Qt::WindowMinimized) && (now & ~Qt::WindowActive) == Qt::WindowNoState)
                    frame->setWindowState(window->GetRestoreState());
                else if (now & Qt::WindowMinimized)
                    window->SetRestoreState(before);
            }
        }
        return QMdiArea::eventFilter(watched, event);
    }
    // Only objects other than frames get this far, since the branch above returns for each frame.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && HmUI::HandleDocumentKeys(static_cast<QKeyEvent*>(event)))
        return true;
    return QMdiArea::eventFilter(watched, event);
}
