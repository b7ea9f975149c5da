// The settings commands as the status bar, the command window and typing
// reach them: LINEWEIGHT, DRAFTINGOPTIONS and OPTIONS open their dialogs when
// the main window is shown and ask on the command line otherwise (and always
// in their "-" forms); a Display preference set anywhere reaches the command
// window at once.

#include "MainWindowTestSupport.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/dialogs/CHmDlgDraftingOptions.h"
#include "ui/dialogs/CHmDlgLineweight.h"
#include "ui/dialogs/CHmDlgOptions.h"
#include "ui/layouttabs/CHmTabBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "ModalAnswer.h"

#include <gtest/gtest.h>

namespace {

class SettingsCommands : public UiTest::MainWindowWithDrawing
{
protected:
    // Runs the command with its answers, as a request list.
    void Run(const QStringList& items)
    {
        OdResBufPtr head;
        OdResBuf* tail = nullptr;
        for (const QString& item : items) {
            OdResBufPtr next = OdResBuf::newRb(OdResBuf::kRtString, OdString(item));
            tail = tail ? tail->setNext(next.get()) : (head = next).get();
        }
        CHmSystemServices::CHmExpressionParserData options;
        options.ignoreWhiteSpace = true;
        OdResBufPtr result;
        ExecuteResBufList(result, true, document, &options, head.get());
        Settle();
    }
    // Runs a menu macro, as the status bar's menus do.
    void Macro(const char16_t* macro)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, false, document, nullptr, OdResBuf::kRtText, macro, OdResBuf::kRtNone);
        Settle();
    }
    // Works the next modal dialog of the type once it shows, then accepts or
    // rejects it.
    template <class Dialog>
    void WhenShown(std::function<void(Dialog&)> work, bool accept = true)
    {
        shown = false;
        answer = std::make_unique<OrlixTest::ModalAnswer<Dialog>>([this, work, accept](Dialog& dialog) {
            shown = true;
            work(dialog);
            accept ? dialog.accept() : dialog.reject();
        });
    }
    std::unique_ptr<OrlixTest::ModalAnswerBase> answer;
    int App(const char16_t* name) const { return services->GetAppVariables()->GetInt(OdString(name)); }
    int Drawing(const char16_t* name) const
    {
        OdResBufPtr value = database->getSysVar(OdString(name));
        return value.isNull() ? -1 : value->getInt32();
    }
    std::string LastLine() const { return HistoryLines().value(HistoryLines().size() - 1).toStdString(); }

    bool shown = false;
};

TEST_F(SettingsCommands, WithoutTheWindowShownTheCommandsAskOnTheCommandLine)
{
    ASSERT_FALSE(mainWindow->isVisible());
    Run({"LINEWEIGHT", "50", "1", "0"});
    EXPECT_EQ(App(u"LWDEFAULT"), 50);
    EXPECT_EQ(Drawing(u"LWDISPLAY"), 1);
    EXPECT_EQ(App(u"LWUNITS"), 0);
    // Enter keeps a value; a value the variable refuses is told and kept.
    Run({"-LINEWEIGHT", "31", "", ""});
    EXPECT_EQ(App(u"LWDEFAULT"), 50);
    Run({"-LINEWEIGHT", "", "", "1"});
    EXPECT_EQ(App(u"LWUNITS"), 1);

    Run({"DRAFTINGOPTIONS", "0", "1", "2,3"});
    EXPECT_EQ(Drawing(u"SNAPMODE"), 1);
    OdResBufPtr snap = database->getSysVar(OdString(u"SNAPUNIT"));
    EXPECT_EQ(snap->getPoint2d(), OdGePoint2d(2, 3));
    const int dynasnap = App(u"DYNASNAP");
    Run({"-DRAFTINGOPTIONS", "2", (dynasnap & 8) ? "0" : "1", "45"});
    EXPECT_EQ(App(u"DYNASNAP"), dynasnap ^ 8);
    EXPECT_EQ(services->GetAppVariables()->GetValue(OdString(u"POLARANG"))->getDouble(), 45.0);
    Run({"-DRAFTINGOPTIONS", "3", "7"});
    EXPECT_EQ(App(u"OSMODE"), 7);
    Run({"-DRAFTINGOPTIONS", "9"});
    EXPECT_EQ(LastLine(), "There is no page 9.");
}

TEST_F(SettingsCommands, WithTheWindowShownTheyOpenTheirDialogs)
{
    mainWindow->show();
    Settle();
    const int lwdefault = App(u"LWDEFAULT");
    WhenShown<CHmDlgLineweight>([](CHmDlgLineweight& dialog) {
        dialog.DefaultBox()->setCurrentIndex(dialog.DefaultBox()->findData(70));
        dialog.DisplayBox()->setChecked(true);
    }, false);
    Run({"LINEWEIGHT"});
    EXPECT_TRUE(shown);
    EXPECT_EQ(App(u"LWDEFAULT"), lwdefault) << "Cancel changes nothing";
    WhenShown<CHmDlgLineweight>([](CHmDlgLineweight& dialog) {
        dialog.DefaultBox()->setCurrentIndex(dialog.DefaultBox()->findData(70));
        dialog.DisplayBox()->setChecked(true);
    });
    Macro(u"^P'_LINEWEIGHT ");
    EXPECT_TRUE(shown);
    EXPECT_EQ(App(u"LWDEFAULT"), 70);
    EXPECT_EQ(Drawing(u"LWDISPLAY"), 1);

    // The status bar's object snap settings open the object snap page.
    services->GetAppVariables()->SetInt(OdString(u"OSMODE"), 5);
    int page = -1;
    WhenShown<CHmDlgDraftingOptions>([&page](CHmDlgDraftingOptions& dialog) {
        page = dialog.Pages()->currentIndex();
        dialog.ModeBox(2)->setChecked(true);
        dialog.ObjectSnapBox()->setChecked(false);
    });
    Macro(u"^P'_+DRAFTINGOPTIONS 3 ");
    EXPECT_TRUE(shown);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(App(u"OSMODE"), 7 | 16384);
    // A typed "-" form asks on the command line even so.
    Run({"-DRAFTINGOPTIONS", "3", "1"});
    EXPECT_EQ(App(u"OSMODE"), 1);
}

TEST_F(SettingsCommands, OptionsAppliesTheDisplayPreferencesToTheWindows)
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    ASSERT_NE(display, nullptr);
    mainWindow->show();
    Settle();
    WhenShown<CHmDlgOptions>([](CHmDlgOptions& dialog) {
        dialog.FontSizeBox()->setValue(15);
        dialog.SetBackgroundColour(HmPreferenceRgb(250, 250, 230));
        dialog.SetTextColour(HmPreferenceRgb(0, 0, 90));
        dialog.LayoutTabsBox()->setChecked(false);
    });
    Run({"OPTIONS"});
    ASSERT_TRUE(shown);
    EXPECT_EQ(display->GetTextFontSize(), 15);
    EXPECT_EQ(commandWindow->font().pointSize(), 15);
    EXPECT_EQ(commandWindow->palette().color(QPalette::Base), QColor(250, 250, 230));
    EXPECT_EQ(commandWindow->palette().color(QPalette::Text), QColor(0, 0, 90));
    auto* window = dynamic_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetTabBar()->isVisible()) << "hidden tabs";

    // On the command line; a size that does not read is told and kept.
    Run({"-OPTIONS", "", "big", "", "", "1", ""});
    EXPECT_EQ(display->GetTextFontSize(), 15);
    EXPECT_TRUE(HistoryLines().contains(QStringLiteral("Invalid value \"big\".")));
    EXPECT_TRUE(window->GetTabBar()->isVisible());
    Run({"-OPTIONS", "", "11", "255,255,255", "0,0,0", "", ""});
    EXPECT_EQ(commandWindow->font().pointSize(), 11);
    EXPECT_EQ(commandWindow->palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(SettingsCommands, ADisplayPreferenceSetAnywhereReachesTheCommandWindow)
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    ASSERT_NE(display, nullptr);
    display->SetTextFontSize(17);
    EXPECT_EQ(commandWindow->font().pointSize(), 17);
    display->SetTextWinBackgrndColor(HmPreferenceRgb(10, 20, 30));
    display->SetTextWinTextColor(HmPreferenceRgb(200, 210, 220));
    EXPECT_EQ(commandWindow->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(commandWindow->palette().color(QPalette::Text), QColor(200, 210, 220));
    // Hiding the tabs shows the status bar's own model and sheet buttons.
    display->SetDisplayLayoutTabs(false);
    auto* window = dynamic_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget());
    EXPECT_TRUE(window->GetTabBar()->isHidden());
    display->SetDisplayLayoutTabs(true);
    EXPECT_FALSE(window->GetTabBar()->isHidden());
}

} // namespace
