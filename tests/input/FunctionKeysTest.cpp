// The function keys as the user presses them on the drawing's view: each
// toggles its drafting aid through the status bar (variable, button, echo),
// F5 walks the isometric planes, F3 without snap modes opens the drafting
// options, and a key the window already binds keeps its own meaning.

#include "MainWindowTestSupport.h"

#include "input/CHmPredefinedShortcut.h"
#include "kernel/CHmAppVariables.h"
#include "ui/dialogs/CHmDlgDraftingOptions.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FunctionKeys : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        mainWindow->show();
        QApplication::setActiveWindow(mainWindow.get());
        Settle();
        view = document->GetWidget();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        Settle();
    }
    void Press(int key)
    {
        QTest::keyClick(view, static_cast<Qt::Key>(key));
        Settle();
    }
    int Drawing(const char16_t* name) const
    {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value->restype() == OdResBuf::kRtInt16 ? value->getInt16() : (value->getBool() ? 1 : 0);
    }
    int App(const char16_t* name) const { return services->GetAppVariables()->GetInt(OdString(name)); }
    void SetApp(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }
    bool Echoed(const char* text) const { return History()->toPlainText().contains(QString::fromUtf8(text)); }

    QWidget* view = nullptr;
};

TEST_F(FunctionKeys, TheMainWindowHasAShortcutForEachKeyNothingElseBinds)
{
    for (const char* name : {"F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"}) {
        auto* shortcut = mainWindow->findChild<CHmPredefinedShortcut*>(QString::fromLatin1(name));
        ASSERT_NE(shortcut, nullptr) << name;
        EXPECT_EQ(shortcut->key().toString(QKeySequence::PortableText), QString::fromLatin1(name));
    }
    // The command window binds F2 to its text window already.
    EXPECT_EQ(mainWindow->findChild<CHmPredefinedShortcut*>(QStringLiteral("F2")), nullptr);
    EXPECT_EQ(CHmPredefinedShortcut::InstallMissing(mainWindow.get()), 0);
}

TEST_F(FunctionKeys, DrawingTogglesSwapTheirVariableWithTheButtonsEcho)
{
    const struct
    {
        int key;
        const char16_t* variable;
        const char* button;
        const char* echoOn;
        const char* echoOff;
    } keys[] = {{Qt::Key_F7, u"GRIDMODE", "GRID", "<Grid On>", "<Grid Off>"},
                {Qt::Key_F8, u"ORTHOMODE", "ORTHO", "<Ortho On>", "<Ortho Off>"},
                {Qt::Key_F9, u"SNAPMODE", "SNAP", "<Snap On>", "<Snap Off>"}};
    for (const auto& each : keys) {
        ASSERT_EQ(Drawing(each.variable), 0) << each.button;
        Press(each.key);
        EXPECT_EQ(Drawing(each.variable), 1) << each.button;
        EXPECT_TRUE(statusBar->Button(each.button)->isChecked()) << each.button;
        EXPECT_TRUE(Echoed(each.echoOn)) << each.button;
        Press(each.key);
        EXPECT_EQ(Drawing(each.variable), 0) << each.button;
        EXPECT_TRUE(Echoed(each.echoOff)) << each.button;
    }
}

TEST_F(FunctionKeys, ApplicationTogglesFlipTheirBits)
{
    const int snaps = App(u"OSMODE");
    ASSERT_NE(snaps, 0);
    Press(Qt::Key_F3);
    EXPECT_EQ(App(u"OSMODE"), snaps ^ 16384);
    Press(Qt::Key_F3);
    EXPECT_EQ(App(u"OSMODE"), snaps);

    const int dynasnap = App(u"DYNASNAP");
    Press(Qt::Key_F10);
    EXPECT_EQ(App(u"DYNASNAP"), dynasnap ^ 8);
    Press(Qt::Key_F11);
    EXPECT_EQ(App(u"DYNASNAP"), dynasnap ^ 8 ^ 16);

    // TABMODE: 0 and 1 take turns; a value outside them stays.
    ASSERT_EQ(App(u"TABMODE"), 0);
    Press(Qt::Key_F4);
    EXPECT_EQ(App(u"TABMODE"), 1);
    Press(Qt::Key_F4);
    EXPECT_EQ(App(u"TABMODE"), 0);

    SetApp(u"COORDS", 2);
    Press(Qt::Key_F6);
    EXPECT_EQ(App(u"COORDS"), 0);
    Press(Qt::Key_F6);
    EXPECT_EQ(App(u"COORDS"), 1);
}

TEST_F(FunctionKeys, F5WalksTheIsometricPlanesAndNamesEach)
{
    ASSERT_EQ(Drawing(u"SNAPISOPAIR"), 0);
    const struct
    {
        int value;
        const char* name;
    } planes[] = {{1, "<IsometricPlane Top>"}, {2, "<IsometricPlane Right>"}, {0, "<IsometricPlane Left>"}};
    for (const auto& plane : planes) {
        Press(Qt::Key_F5);
        EXPECT_EQ(Drawing(u"SNAPISOPAIR"), plane.value);
        EXPECT_TRUE(Echoed(plane.name)) << plane.name;
    }
}

// The keys act wherever the focus is: in the command line, in a window of
// its own (the text window, a floating palette, a drawing's own frame);
// never under a modal dialog.
TEST_F(FunctionKeys, TheKeysActInEveryWindowButUnderAModalDialog)
{
    auto* commandWindow = mainWindow->findChild<QWidget*>(QStringLiteral("CHmCommandWindow"));
    QWidget* commandLine = commandWindow ? commandWindow->findChild<QWidget*>(QStringLiteral("input")) : nullptr;
    QWidget floating;
    floating.setWindowFlags(Qt::Tool);
    floating.setFocusPolicy(Qt::StrongFocus);
    floating.show();
    QDialog modal(mainWindow.get());
    modal.setWindowModality(Qt::ApplicationModal);
    const struct
    {
        const char* where;
        QWidget* target;
        bool acts;
    } places[] = {{"the drawing", view, true},
                  {"the command line", commandLine, true},
                  {"a window of its own", &floating, true},
                  {"a modal dialog", &modal, false}};
    for (const auto& place : places) {
        ASSERT_NE(place.target, nullptr) << place.where;
        if (place.target == &modal)
            modal.show();
        QApplication::setActiveWindow(place.target->window());
        place.target->setFocus();
        Settle();
        const int before = Drawing(u"ORTHOMODE");
        QTest::keyClick(place.target, Qt::Key_F8);
        Settle();
        EXPECT_EQ(Drawing(u"ORTHOMODE"), place.acts ? 1 - before : before) << place.where;
    }
    modal.hide();
}

TEST_F(FunctionKeys, NoDrawingNoAction)
{
    manager->CloseAllDocuments();
    Settle();
    const int snaps = App(u"OSMODE");
    QTest::keyClick(mainWindow.get(), Qt::Key_F3);
    Settle();
    EXPECT_EQ(App(u"OSMODE"), snaps);
}

// No snap mode chosen: F3 runs the drafting options' macro instead of
// toggling (the dialog's command is not part of this build, so the command
// line tells it is unknown).
TEST_F(FunctionKeys, F3WithoutSnapModesRunsTheDraftingOptionsMacro)
{
    SetApp(u"OSMODE", 0);
    // The drafting settings open over the shown window; closing them changes nothing.
    int page = -1;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&closer, &page] {
        if (auto* dialog = qobject_cast<CHmDlgDraftingOptions*>(QApplication::activeModalWidget())) {
            closer.stop();
            page = dialog->Pages()->currentIndex();
            dialog->close();
        }
    });
    closer.start();
    Press(Qt::Key_F3);
    EXPECT_EQ(page, 0) << "the snap page";
    EXPECT_EQ(App(u"OSMODE"), 0);
    EXPECT_FALSE(Echoed("ESnaps"));
}

} // namespace
