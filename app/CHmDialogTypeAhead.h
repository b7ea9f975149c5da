#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <xcb/xproto.h>

#include <vector>

class QWidget;

// Keys typed ahead into a dialog that is opening reach it, in order.
//
// A modal dialog blocks the program's other windows as soon as it is shown,
// but the window system gives it the keyboard only once it is on the screen
// and has been activated. Keys typed in between (a path typed right after
// Ctrl+O, or while a slow machine maps the dialog) still go to the window
// that had the keyboard, and the toolkit drops keys for a blocked window: the
// dialog got the path short. While a scope lives, such keys are held back
// and, once the dialog has the keyboard, handed to it again in the order
// they were typed, ahead of any typed later.
class CHmDialogTypeAhead : public QAbstractNativeEventFilter
{
public:
    explicit CHmDialogTypeAhead(QWidget* dialog);
    ~CHmDialogTypeAhead() override;
    CHmDialogTypeAhead(const CHmDialogTypeAhead&) = delete;
    CHmDialogTypeAhead& operator=(const CHmDialogTypeAhead&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The keys held back so far (for tests).
    size_t HeldKeys() const { return m_held.size(); }

private:
    bool Key(xcb_key_press_event_t& key, xcb_window_t dialog);
    void Replay(xcb_window_t dialog);

    QPointer<QWidget> m_dialog;
    bool m_dialogHasKeyboard = false;
    std::vector<xcb_key_press_event_t> m_held;
    // Keys handed to the dialog again that have not come back yet.
    int m_inFlight = 0;
};
