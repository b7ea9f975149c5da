#include "app/CHmDialogTypeAhead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

namespace {

// The program's own window with that window-system id. Windows without a
// native window yet are passed over: asking for their id would make one.
QWindow* OwnWindow(quintptr id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows)
        if (window->handle() && window->winId() == id)
            return window;
    return nullptr;
}

// Whether the modal window keeps keys away from the window: pop-ups and the
// dialog's own windows are not blocked, and a window-modal dialog blocks only
// the windows it stands on.
bool Blocks(QWindow* modal, QWindow* window)
{
    if (window == modal || (window->flags() & Qt::WindowType_Mask) == Qt::Popup
        || modal->isAncestorOf(window, QWindow::IncludeTransients))
        return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    return modal->modality() == Qt::WindowModal && window->isAncestorOf(modal, QWindow::IncludeTransients);
}

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

CHmDialogTypeAhead::CHmDialogTypeAhead(QWidget* dialog) : m_dialog(dialog)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

CHmDialogTypeAhead::~CHmDialogTypeAhead()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool CHmDialogTypeAhead::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (!m_dialog || eventType != "xcb_generic_event_t" || !message)
        return false;
    QWindow* dialog = m_dialog->windowHandle();
    // Only while the dialog is the modal window on top: a question it opens
    // over itself takes its own keys.
    if (!dialog || !dialog->handle() || QGuiApplication::modalWindow() != dialog)
        return false;
    const auto dialogId = xcb_window_t(dialog->winId());
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_FOCUS_IN: {
        auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (focus->event != dialogId || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        // The toolkit routes keys to the dialog from this event on: what was
        // held back goes after it.
        m_dialogHasKeyboard = true;
        Replay(dialogId);
        return false;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        // A key release has the layout of a key press.
        return Key(*reinterpret_cast<xcb_key_press_event_t*>(event), dialogId);
    default:
        return false;
    }
}

bool CHmDialogTypeAhead::Key(xcb_key_press_event_t& key, xcb_window_t dialog)
{
    const bool sent = key.response_type & 0x80;
    if (sent && m_inFlight > 0 && key.event == dialog) {
        --m_inFlight; // one of ours, back in its turn
        return false;
    }
    if (!m_dialogHasKeyboard) {
        QWindow* addressee = OwnWindow(key.event);
        if (!addressee || !Blocks(QGuiApplication::modalWindow(), addressee))
            return false;
        m_held.push_back(key);
        return true;
    }
    // Typed after the dialog got the keyboard but before the keys held for
    // it came back: it goes behind them.
    if (m_inFlight == 0 && m_held.empty())
        return false;
    m_held.push_back(key);
    Replay(dialog);
    return true;
}

void CHmDialogTypeAhead::Replay(xcb_window_t dialog)
{
    xcb_connection_t* connection = Connection();
    if (!connection) {
        m_held.clear();
        return;
    }
    for (xcb_key_press_event_t key : std::exchange(m_held, {})) {
        key.event = dialog;
        key.child = XCB_NONE;
        const uint32_t mask = (key.response_type & 0x7f) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                                           : XCB_EVENT_MASK_KEY_RELEASE;
        xcb_send_event(connection, 0, dialog, mask, reinterpret_cast<const char*>(&key));
        ++m_inFlight;
    }
    xcb_flush(connection);
}
