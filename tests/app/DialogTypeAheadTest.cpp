// Keys typed ahead of a file dialog: keys the window system still addresses
// to a window the dialog blocks are readdressed to the dialog, and Return in
// the name field takes the typed name while the list of suggestions shows.

#include "app/CHmDialogTypeAhead.h"
#include "app/CHmFileDialogReturn.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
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

TEST(FileDialogReturn, ReturnWhileTheSuggestionsShowOpensTheTypedName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("plan.dxf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QFileDialog dialog(nullptr, QStringLiteral("Select File"), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        HmTakeTypedNameOnReturn(dialog);
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(path);
        QAbstractItemView* list = field->completer()->popup();
        list->show();

        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(list, &press);

        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << "key " << key;
        EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
    }
}

} // namespace
