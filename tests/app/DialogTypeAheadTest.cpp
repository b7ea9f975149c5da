// Keys typed ahead of a dialog: keys the window system still sends to a
// window the dialog blocks are held till the dialog has the keyboard.

#include "app/CHmDialogTypeAhead.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xproto.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

xcb_key_press_event_t WindowEvent(uint8_t type, QWidget& window)
{
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.event = xcb_window_t(window.winId());
    return event;
}

class DialogTypeAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<QWidget>();
        main->show();
        dialog = std::make_unique<QDialog>(main.get());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_EQ(QGuiApplication::modalWindow(), dialog->windowHandle());
        typeAhead = std::make_unique<CHmDialogTypeAhead>(dialog.get());
    }

    // Whether the filter keeps the event from the toolkit.
    bool Held(xcb_key_press_event_t event, const char* type = "xcb_generic_event_t")
    {
        return typeAhead->nativeEventFilter(type, &event, nullptr);
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<QDialog> dialog;
    std::unique_ptr<CHmDialogTypeAhead> typeAhead;
};

TEST_F(DialogTypeAhead, KeysForAWindowTheDialogBlocksAreHeldTillTheDialogHasTheKeyboard)
{
    const struct {
        uint8_t type;
        QWidget* addressee;
        bool held;
    } cases[] = {
        {XCB_KEY_PRESS, main.get(), true},
        {XCB_KEY_RELEASE, main.get(), true},
        {XCB_KEY_PRESS, dialog.get(), false},
        {XCB_BUTTON_PRESS, main.get(), false},
        {XCB_MOTION_NOTIFY, main.get(), false},
    };
    size_t held = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Held(WindowEvent(c.type, *c.addressee)), c.held)
            << "event type " << int(c.type) << " for " << (c.addressee == main.get() ? "main" : "dialog");
        held += c.held ? 1 : 0;
    }
    EXPECT_EQ(typeAhead->HeldKeys(), held);

    // The dialog gets the keyboard: what was held is handed on (here, with
    // no X server, let go) and later keys pass.
    xcb_focus_in_event_t focus{};
    focus.response_type = XCB_FOCUS_IN;
    focus.event = xcb_window_t(dialog->winId());
    focus.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    EXPECT_FALSE(typeAhead->nativeEventFilter("xcb_generic_event_t", &focus, nullptr));
    EXPECT_EQ(typeAhead->HeldKeys(), 0u);
    EXPECT_FALSE(Held(WindowEvent(XCB_KEY_PRESS, *dialog)));
}

TEST_F(DialogTypeAhead, KeysPassWhenTheDialogIsNotTheModalWindowOnTop)
{
    xcb_key_press_event_t stranger = WindowEvent(XCB_KEY_PRESS, *main);
    stranger.event = 0x7ffffff0; // no window of ours
    EXPECT_FALSE(Held(stranger));
    // Another platform's events are left alone.
    EXPECT_FALSE(Held(WindowEvent(XCB_KEY_PRESS, *main), "windows_generic_MSG"));

    QDialog question(dialog.get());
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    EXPECT_FALSE(Held(WindowEvent(XCB_KEY_PRESS, *main)));
    question.hide();

    dialog->hide();
    EXPECT_FALSE(Held(WindowEvent(XCB_KEY_PRESS, *main)));
    EXPECT_EQ(typeAhead->HeldKeys(), 0u);
}

} // namespace
