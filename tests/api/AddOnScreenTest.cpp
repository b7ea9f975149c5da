// Modules switch the text window, clear the history it shows and drive the
// status bar's progress display of the real main window; the reserved slots
// of the input, graphics, snap and dragging families answer -5001.

#include "MainWindowTestSupport.h"

#include "api/CZEBModules.h"
#include "api/CZEBWrapper.h"
#include "api/ZebScreen.h"
#include "ui/commandwindow/CHmCommandLine.h"

#include <QLabel>
#include <QLibrary>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The tests call the add-on operations on one side and look at the window's own widgets on the
// other. Between them stands application.frame: the operations find the main window through it,
// while TextWindowShown and ProgressShown use the fixture's members and keep working when it is
// null.
class AddOnScreen : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        // Set after the base fixture has made the window, since until then there is nothing to
        // point at.
        application.frame = mainWindow.get();
        wrapper = dynamic_cast<CZEBWrapper*>(CHmDocumentImpl::From(document)->GetHmAPI());
        // The handle is taken from the wrapper on the next line, so a failed cast has to stop the
        // set-up here.
        ASSERT_NE(wrapper, nullptr);
        api = wrapper->Handle();
    }
    void TearDown() override
    {
        // Cleared before the base fixture takes its window down, so that the application is not
        // left with a pointer to a window that is gone.
        application.frame = nullptr;
        MainWindowWithDrawing::TearDown();
    }
    bool TextWindowShown() const
    {
        // The text window may not exist yet; that counts as not shown.
        CHmCommandWindowImpl* text = commandWindow->FindTextWindow();
        return text && text->isVisible();
    }
    // isHidden looks at the widget's own state. isVisible would also be false whenever a parent is
    // not on screen, whatever the progress display had been told.
    bool ProgressShown() const { return !statusBar->GetProgressBar()->isHidden(); }

    const ZebAddOnTable& t = CZEBWrapper::Table();
    CZEBWrapper* wrapper = nullptr;
    ZebApi api = nullptr;
};

TEST_F(AddOnScreen, TextScrAndTextPageShowTheTextWindowAndGraphScrHidesIt)
{
    commandWindow->WriteOutput(CHmString("\nbefore the switch\n"), document);
    // Both operations must behave alike. GraphScr at the end of each pass hides the window again,
    // so the second pass does not find it open already.
    for (auto show : {t.TextScr, t.TextPage}) {
        EXPECT_EQ(show(api), ZEB_RTNORM);
        // An assertion rather than an expectation, because the text window is dereferenced below.
        ASSERT_TRUE(TextWindowShown());
        // Output may still be waiting to be written to the widget, so it is flushed before the
        // text is read.
        commandWindow->FlushOutput();
        EXPECT_TRUE(commandWindow->FindTextWindow()->GetOutputWidget()->toPlainText().contains("before the switch"));
        EXPECT_EQ(t.GraphScr(api), ZEB_RTNORM);
        EXPECT_FALSE(TextWindowShown());
    }
    // With the drawing in front already there is nothing to hide, and that
    // is no failure.
    EXPECT_EQ(t.GraphScr(api), ZEB_RTNORM);
    EXPECT_FALSE(TextWindowShown());
}

TEST_F(AddOnScreen, ClearTextScreenEmptiesTheHistoryBothWindowsShow)
{
    commandWindow->WriteOutput(CHmString("\nfirst\nsecond\n"), document);
    // There must be something to clear, or the empty history below would prove nothing.
    ASSERT_FALSE(HistoryLines().isEmpty());
    // Opens the text window, so that its contents can be read as well as those of the command
    // window.
    ASSERT_EQ(t.TextScr(api), ZEB_RTNORM);
    EXPECT_EQ(t.ClearTextScreen(api), ZEB_RTNORM);
    EXPECT_TRUE(HistoryLines().isEmpty()) << History()->toPlainText().toStdString();
    EXPECT_TRUE(commandWindow->FindTextWindow()->GetOutputWidget()->toPlainText().trimmed().isEmpty());
    // New output comes after the cleared history as usual.
    commandWindow->WriteOutput(CHmString("\nthird\n"), document);
    EXPECT_EQ(HistoryLines().last(), QStringLiteral("third"));
    EXPECT_FALSE(HistoryLines().contains(QStringLiteral("first")));
}

TEST_F(AddOnScreen, StatusTextShowsTheProgressDisplayThatFollowsTheValueUntilCleared)
{
    ASSERT_FALSE(ProgressShown());
    EXPECT_EQ(t.SetStatusTextW(api, reinterpret_cast<const zeb_wchar*>(u"Counting")), ZEB_RTNORM);
    EXPECT_TRUE(ProgressShown());
    EXPECT_EQ(statusBar->GetText(true).qstring(), QStringLiteral("Counting"));
    // Values outside 0 to 100 are held at the nearer end and not refused: -5 shows 0 and 250 shows
    // 100. The final 73 shows that the display still follows normal values afterwards.
    const struct
    {
        int given;
        int shown;
    } values[] = {{0, 0}, {40, 40}, {100, 100}, {-5, 0}, {250, 100}, {73, 73}};
    for (const auto& value : values) {
        EXPECT_EQ(t.SetStatusProgress(api, value.given), ZEB_RTNORM);
        EXPECT_EQ(statusBar->GetProgressBar()->value(), value.shown) << value.given;
    }
    EXPECT_EQ(t.ClearStatusText(api), ZEB_RTNORM);
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(statusBar->GetText(true).qstring().trimmed(), QString());

    // The ANSI form shows its text as well; a new caption starts afresh.
    EXPECT_EQ(t.SetStatusTextA(api, "Zählen"), ZEB_RTNORM);
    EXPECT_TRUE(ProgressShown());
    EXPECT_EQ(statusBar->GetText(true).qstring(), QString::fromUtf8("Zählen"));
    // The bar stood at 73 before. A QProgressBar with minimum 0 reports -1 when it has been reset
    // and has no value yet, so the old progress was not carried over.
    EXPECT_EQ(statusBar->GetProgressBar()->value(), -1);
    EXPECT_EQ(t.ClearStatusText(api), ZEB_RTNORM);
}

TEST_F(AddOnScreen, AProgressDisplayStartedOutsideAModuleStaysWhenAModuleIsUnloaded)
{
    // The caption is set by the test itself, not from within a module, so no module owns the
    // display. Unloading a module, or reporting a null one, must therefore leave it alone.
    ASSERT_EQ(t.SetStatusTextW(api, reinterpret_cast<const zeb_wchar*>(u"Busy")), ZEB_RTNORM);
    CZEBModule other;
    ZebScreen::ModuleUnloaded(&other);
    ZebScreen::ModuleUnloaded(nullptr);
    EXPECT_TRUE(ProgressShown());
    EXPECT_EQ(t.ClearStatusText(api), ZEB_RTNORM);
}

TEST_F(AddOnScreen, WithoutAMainWindowTheScreenAndStatusOperationsHaveNothingToActOn)
{
    application.frame = nullptr;
    // The calls are all made here, while the table is filled; the loop only looks at their
    // results.
    const int codes[] = {
        t.TextScr(api),
        t.TextPage(api),
        t.GraphScr(api),
        t.ClearTextScreen(api),
        t.SetStatusTextW(api, reinterpret_cast<const zeb_wchar*>(u"x")),
        t.SetStatusTextA(api, "x"),
        t.SetStatusProgress(api, 5),
        t.ClearStatusText(api),
    };
    for (int code : codes)
        EXPECT_EQ(code, ZEB_RTERROR);
    EXPECT_FALSE(TextWindowShown());
    EXPECT_FALSE(ProgressShown());
}

TEST_F(AddOnScreen, TheReservedSlotsAnswerMinus5001AndLeaveNoErrorNumber)
{
    const char text[] = "unused";
    // The calls are wrapped so that each runs inside the loop, after the error number has been
    // set. Made directly in the table, they would all run before the first SetErrno.
    const struct
    {
        const char* name;
        std::function<int()> call;
    } reserved[] = {
        {"279", [&] { return t.ReservedSlot279(api); }},
        {"280", [&] { return t.ReservedSlot280(api); }},
        {"286", [&] { return t.ReservedSlot286(api); }},
        {"292", [&] { return t.ReservedSlot292(api, text, nullptr, text); }},
        {"301", [&] { return t.ReservedSlot301(api, text); }},
        {"302", [&] { return t.ReservedSlot302(api, nullptr); }},
        {"353", [&] { return t.ReservedSlot353(api, nullptr, text, nullptr, text); }},
        {"354A", [&] { return t.ReservedSlot354A(api, text, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"355", [&] {
             return t.ReservedSlot355(api, reinterpret_cast<const zeb_wchar*>(u"unused"), 1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
         }},
    };
    for (const auto& slot : reserved) {
        // An operation not provided would leave ERRNO 100; these are provided.
        wrapper->SetErrno(7);
        EXPECT_EQ(slot.call(), ZEB_RTERROR) << slot.name;
        EXPECT_EQ(wrapper->GetDatabase()->getERRNO(), 0) << slot.name;
    }
}

} // namespace
