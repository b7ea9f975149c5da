// A modeless window a module registers gets dialog keys while the program's
// own event loop runs: Tab moves the focus, Enter presses the default button,
// Escape closes it. Windows nobody registered get their keys untouched, and
// an open popup menu keeps its keys. Keys are typed with QTest, offscreen.
#include "AppTestSupport.h"

#include "api/CZEBWrapper.h"
#include "api/ZebDialogHook.h"
#include "document/CHmDocumentImpl.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plain top-level widget (no QDialog of its own keys) with two fields
// and a default button.
struct ToolWindow
{
    ToolWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setDefault(true);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++pressed; });
        window.show();
        window.activateWindow();
        first->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // What a key press leaves in the first field (a window that does not
    // neutralise it lets the field see it).
    QWidget window;
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* ok;
    int pressed = 0;
};

class AddOnDialogHook : public AppTest::ServicesWithDocument
{
protected:
    AddOnDialogHook() : ServicesWithDocument(u"ADDON_DIALOG_TESTS") {}
    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        api = dynamic_cast<CZEBWrapper*>(CHmDocumentImpl::From(document)->GetHmAPI())->Handle();
    }
    void TearDown() override
    {
        for (void* window : registered)
            t.UnregisterResourceModule(api, window);
        ServicesWithDocument::TearDown();
    }
    int Register(QWidget* window)
    {
        registered.push_back(window);
        return t.RegisterResourceModule(api, window, nullptr);
    }

    const ZebAddOnTable& t = CZEBWrapper::Table();
    ZebApi api = nullptr;
    std::vector<void*> registered;
};

TEST_F(AddOnDialogHook, ARegisteredWindowMovesFocusWithTabPressesItsDefaultWithEnterAndClosesWithEscape)
{
    ToolWindow tool;
    ASSERT_EQ(Register(&tool.window), ZEB_RTNORM);
    EXPECT_TRUE(CZEBDialogHook::Instance().IsInstalled());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tool.second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tool.first);

    QTest::keyClick(tool.first, Qt::Key_Return);
    EXPECT_EQ(tool.pressed, 1);

    QTest::keyClick(tool.first, Qt::Key_Escape);
    EXPECT_FALSE(tool.window.isVisible());
}

TEST_F(AddOnDialogHook, WindowsNobodyRegisteredGetTheirKeysUntouched)
{
    ToolWindow tool;
    QWidget other; // registered, so the hook is installed while the keys go elsewhere
    other.show();
    ASSERT_EQ(Register(&other), ZEB_RTNORM);
    tool.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool.window));
    tool.first->setFocus();

    QTest::keyClick(tool.first, Qt::Key_Escape);
    EXPECT_TRUE(tool.window.isVisible());
    QTest::keyClick(tool.first, Qt::Key_Return);
    EXPECT_EQ(tool.pressed, 0);
    QTest::keyClicks(tool.first, QStringLiteral("ab"));
    EXPECT_EQ(tool.first->text(), QStringLiteral("ab"));
    EXPECT_TRUE(other.isVisible());
}

TEST_F(AddOnDialogHook, RegistrationsAreCountedOnceAndTheLastRemovalTakesTheHookAway)
{
    ToolWindow tool;
    QWidget child(&tool.window);
    int notAWindow = 0;
    EXPECT_EQ(t.RegisterResourceModule(api, &notAWindow, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.RegisterResourceModule(api, &child, nullptr), ZEB_RTERROR);
    ASSERT_EQ(t.RegisterResourceModule(api, &tool.window, nullptr), ZEB_RTNORM);
    ASSERT_EQ(t.RegisterResourceModule(api, &tool.window, nullptr), ZEB_RTNORM);
    EXPECT_EQ(t.UnregisterResourceModule(api, &tool.window), ZEB_RTNORM);
    EXPECT_FALSE(CZEBDialogHook::Instance().IsInstalled());
    EXPECT_EQ(t.UnregisterResourceModule(api, &tool.window), ZEB_RTERROR);
    // Unregistered again: Escape no longer closes it.
    QTest::keyClick(tool.first, Qt::Key_Escape);
    EXPECT_TRUE(tool.window.isVisible());
}

TEST_F(AddOnDialogHook, AnOpenPopupMenuKeepsItsKeys)
{
    ToolWindow tool;
    ASSERT_EQ(Register(&tool.window), ZEB_RTNORM);
    QMenu menu(&tool.window);
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    menu.popup(tool.window.mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(tool.window.isVisible());
}

TEST_F(AddOnDialogHook, AWindowClosedWhileRegisteredIsSkippedUntilUnregistered)
{
    auto tool = std::make_unique<ToolWindow>();
    QWidget* gone = &tool->window;
    ASSERT_EQ(Register(gone), ZEB_RTNORM);
    tool.reset();
    ToolWindow next;
    QTest::keyClick(next.first, Qt::Key_Escape);
    EXPECT_TRUE(next.window.isVisible());
    EXPECT_EQ(t.UnregisterResourceModule(api, gone), ZEB_RTNORM);
    registered.clear();
}

} // namespace
