#include "PreferencesTestSupport.h"

#include "settings/CHmPreferencesImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

using PreferencesTest::RecordingEnvironment;

namespace {

// Joins the expected calls with the separator that Log uses, so the two compare as single strings
// and a failure shows both sequences whole. No calls give an empty string.
std::string Calls(std::initializer_list<const char*> calls)
{
    std::string joined;
    for (const char* call : calls)
        joined += (joined.empty() ? "" : " | ") + std::string(call);
    return joined;
}

std::string Log(const RecordingEnvironment& environment)
{
    return environment.calls.join(QStringLiteral(" | ")).toStdString();
}

class PreferencesDisplay : public ::testing::Test
{
protected:
    CHmPreferencesImpl preferences;
    CHmPreferencesDisplayImpl* page = preferences.GetDisplay();
    RecordingEnvironment environment;
};

} // namespace

// The command window is refreshed once per real change of its font or colours.
TEST_F(PreferencesDisplay, CommandWindowFollowsChangesOfItsFontAndColours)
{
    using Setter = std::function<void(CHmPreferencesDisplay&)>;
    const struct
    {
        const char* what;
        Setter set;
        bool refreshes;
    } cases[] = {
        {"same size", [](auto& p) { p.SetTextFontSize(10); }, false},
        {"new size", [](auto& p) { p.SetTextFontSize(12); }, true},
        {"same background", [](auto& p) { p.SetTextWinBackgrndColor(0); }, false},
        {"new background", [](auto& p) { p.SetTextWinBackgrndColor(HmPreferenceRgb(1, 2, 3)); }, true},
        {"same text colour", [](auto& p) { p.SetTextWinTextColor(0); }, false},
        {"new text colour", [](auto& p) { p.SetTextWinTextColor(HmPreferenceRgb(255, 255, 255)); }, true},
        {"same font", [](auto& p) { p.SetTextFont(CHmString("Courier")); }, false},
        {"font in other letters", [](auto& p) { p.SetTextFont(CHmString("COURIER")); }, true},
        {"other value", [](auto& p) { p.SetHistoryLines(12); }, false},
    };
    for (const auto& test : cases) {
        // A new object per case brings back the defaults that the "same" cases rely on: size 10,
        // colours 0 and the font "Courier". Otherwise an earlier case could turn a repeated value
        // into a change.
        CHmPreferencesImpl fresh;
        environment.calls.clear();
        test.set(*fresh.GetDisplay());
        EXPECT_EQ(Log(environment), test.refreshes ? Calls({"command window"}) : Calls({})) << test.what;
    }
    // Fonts are compared with regard to case, so "COURIER" replaces "Courier" and is kept as
    // spelled.
    page->SetTextFont(CHmString("COURIER"));
    EXPECT_EQ(page->GetTextFont().toStdString(), "COURIER");
}

TEST_F(PreferencesDisplay, LayoutTabsOfEveryDocumentAndTheStatusBarButton)
{
    environment.documents = 3;
    page->SetDisplayLayoutTabs(false);
    // The button is the counterpart of the tabs: it is shown when they are hidden. Without a main
    // window, below, the documents are still updated and only the button call drops out.
    EXPECT_EQ(Log(environment), Calls({"layout tabs 0 hidden", "layout tabs 1 hidden", "layout tabs 2 hidden",
                                        "model/layout button shown"}));
    EXPECT_FALSE(page->GetDisplayLayoutTabs());

    environment.calls.clear();
    environment.mainWindow = false;
    page->SetDisplayLayoutTabs(true);
    EXPECT_EQ(Log(environment), Calls({"layout tabs 0 shown", "layout tabs 1 shown", "layout tabs 2 shown"}));
}

TEST_F(PreferencesDisplay, ScrollBarsAreSetEvenWhenTheValueStands)
{
    environment.documents = 2;
    page->SetDisplayScrollBars(false);
    EXPECT_EQ(Log(environment), Calls({"scroll bars 0 hidden", "scroll bars 1 hidden"}));
}

TEST_F(PreferencesDisplay, DocumentsAreCountedAgainAfterEachWindow)
{
    environment.documents = 3;
    // The recorder lowers the count from 3 to 2 after the first call, so the page must stop after
    // index 1. A count taken once before the loop would go on to index 2, a document already
    // closed.
    environment.closeAfterCalls = 1;
    page->SetDisplayScrollBars(true);
    EXPECT_EQ(Log(environment), Calls({"scroll bars 0 shown", "scroll bars 1 shown"}));
}

TEST_F(PreferencesDisplay, ToolBarsAreRebuiltWhenTheButtonSizeChanges)
{
    // False is the default, so nothing has changed and no tool bar is rebuilt.
    page->SetUseLargeToolbarsButtons(false);
    EXPECT_EQ(Log(environment), "");
    page->SetUseLargeToolbarsButtons(true);
    EXPECT_EQ(Log(environment), Calls({"tool bars"}));

    environment.calls.clear();
    environment.mainWindow = false;
    page->SetUseLargeToolbarsButtons(false);
    EXPECT_EQ(Log(environment), "");
    EXPECT_FALSE(page->GetUseLargeToolbarsButtons());
}

TEST_F(PreferencesDisplay, ApplyingAProfileRefreshesToolBarsThenTheCommandWindow)
{
    ApplyDisplayPreferences();
    EXPECT_EQ(Log(environment), Calls({"tool bars", "command window"}));

    environment.calls.clear();
    environment.mainWindow = false;
    ApplyDisplayPreferences();
    EXPECT_EQ(Log(environment), "");
}

TEST(PreferencesDisplayAlone, SettersOnlyStoreWithoutAnApplication)
{
    // A leftover environment would make this test pass without showing anything about the case
    // where none exists, so it stops at once.
    ASSERT_EQ(CHmPreferencesEnvironment::Current(), nullptr);
    CHmPreferencesImpl preferences;
    CHmPreferencesDisplay* page = preferences.GetDisplay();
    page->SetDisplayLayoutTabs(false);
    page->SetDisplayScrollBars(true);
    page->SetTextFontSize(14);
    page->SetUseLargeToolbarsButtons(true);
    ApplyDisplayPreferences();
    EXPECT_FALSE(page->GetDisplayLayoutTabs());
    EXPECT_TRUE(page->GetDisplayScrollBars());
    EXPECT_EQ(page->GetTextFontSize(), 14);
    EXPECT_TRUE(page->GetUseLargeToolbarsButtons());
}
