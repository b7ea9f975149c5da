// The Tool Matrix as the program itself brings it: start-up loads the
// shipped customization, a tool bar of it is marked for the Tool Matrix (as
// a profile of an earlier session marks it), and the rebuild the main window
// answers shows the tool bar in the panel instead of the main window.

#include "ToolMatrixTestSupport.h"

#include "ui/CHmToolBarImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"

#include <QDockWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ToolMatrixInProgramTest = UiTest::MainWindowWithDrawing;

TEST_F(ToolMatrixInProgramTest, TheProfilesToolbarsShowInThePanelAfterStartUp)
{
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    services->InitializeUI();
    Settle();
    CHmUIImpl* ui = HmLiveUI::Manager();
    ASSERT_NE(ui, nullptr);
    std::shared_ptr<CHmUIToolbarItemImpl> standard;
    for (CHmUIGroupImpl* group : ui->GroupList(true))
        if (!standard)
            standard = group->GetToolbars().FindByUid(QStringLiteral("ID_TbStandard"));
    ASSERT_NE(standard, nullptr);
    standard->toolMatrix = true;
    standard->expanded = false;
    HmLiveUI::ScheduleRebuild();
    Settle();

    auto* panel = mainWindow->findChild<CHmMatrixToolbar*>();
    ASSERT_NE(panel, nullptr) << "the rebuild brings the Tool Matrix";
    auto* dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    CHmMatrixToolbarWidget* widget = panel->FindToolbar(QStringLiteral("ID_TbStandard"));
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->IsExpanded()) << "as the profile keeps it";
    const auto item = widget->GetToolbarItem();
    ASSERT_NE(item, nullptr);
    auto* mainBar = mainWindow->findChild<CHmToolBarImpl*>(item->GetObjectName());
    ASSERT_NE(mainBar, nullptr);
    EXPECT_TRUE(mainBar->isHidden());
    ASSERT_FALSE(widget->Buttons(false).empty());
    EXPECT_EQ(widget->Buttons(false)[0]->defaultAction()->text(), QStringLiteral("New"));

    // The panel keeps its place for the customization to save.
    EXPECT_EQ(ui->GetToolMatrixIndex(QStringLiteral("ID_TbStandard")), 0);
}

} // namespace
