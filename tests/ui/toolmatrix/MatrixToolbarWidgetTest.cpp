// A tool bar of the Tool Matrix: its buttons in the expanded grid, its group
// buttons in the small view, and collapsing it.

#include "ToolMatrixTestSupport.h"

#include "ui/toolmatrix/CHmFlowLayout.h"
#include "ui/toolmatrix/CHmFlyoutToolButton.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Checks one tool bar widget on its own, without a panel. SetToolbarItem fills it from a
// customization item with two sets of buttons: one per tool for the expanded grid and one per
// group for the small view, which Buttons(false) and Buttons(true) return. The expanded state is
// shared with the item and goes both ways, whereas a change to the item's list of tools is
// followed by syncToolbar. Commands start from posted events, so these are sent before the
// recorded macros are read.
class MatrixToolbarWidgetTest : public ToolMatrixTest::Fixture
{
protected:
    // A button with no default action gives a question mark, so a missing face shows up as a
    // difference in the list instead of ending the test on a null pointer.
    static QStringList Faces(const std::vector<QToolButton*>& buttons)
    {
        QStringList faces;
        for (QToolButton* button : buttons)
            faces << (button->defaultAction() ? button->defaultAction()->text() : QStringLiteral("?"));
        return faces;
    }
};

TEST_F(MatrixToolbarWidgetTest, ExpandedGridHoldsEveryButtonAndTheSmallViewOneButtonPerGroup)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "ZOOMP"});
    // The separators split this into groups of two, three and one. The last separator has nothing
    // after it and must not make a fourth, empty group.
    auto draw = MakeToolbar("DRAW", {"LINE", "PLINE", "-", "CIRCLE", ">ZOOMS", "ARC", "-", "TEXT", "-"});
    CHmMatrixToolbarWidget widget;
    widget.SetToolbarItem(draw);
    EXPECT_EQ(widget.objectName(), QStringLiteral("DRAW"));
    // The flyout item counts as one button and shows the first tool of its linked tool bar, hence
    // ZOOMW in fourth place; ZOOMP does not appear.
    EXPECT_EQ(Faces(widget.Buttons(false)), (QStringList {"LINE", "PLINE", "CIRCLE", "ZOOMW", "ARC", "TEXT"}));
    EXPECT_TRUE(qobject_cast<CHmFlyoutToolButton*>(widget.Buttons(false)[3]));

    // One group button per group; the others are in its drop-down, and a
    // group of one has none.
    const auto groups = widget.Buttons(true);
    EXPECT_EQ(Faces(groups), (QStringList {"LINE", "CIRCLE", "TEXT"}));
    ASSERT_NE(groups[0]->menu(), nullptr);
    EXPECT_EQ(groups[0]->popupMode(), QToolButton::MenuButtonPopup);
    QStringList entries;
    for (QAction* action : groups[1]->menu()->actions())
        entries << action->text();
    // The drop-down repeats the group's face as its first entry, so the tool shown can be chosen
    // there as well.
    EXPECT_EQ(entries, (QStringList {"CIRCLE", "ZOOMW", "ARC"}));
    EXPECT_EQ(groups[2]->menu(), nullptr);

    // Every expanded button runs its tool.
    for (QToolButton* button : widget.Buttons(false))
        button->click();
    // Each command starts once its click is over.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.macros, (QStringList {MacroOf("LINE"), MacroOf("PLINE"), MacroOf("CIRCLE"), MacroOf("ZOOMW"),
                                             MacroOf("ARC"), MacroOf("TEXT")}));
}

TEST_F(MatrixToolbarWidgetTest, ChoosingFromAGroupRunsTheToolAndMakesItTheGroupsFace)
{
    auto draw = MakeToolbar("DRAW", {"CIRCLE", "ARC", "ELLIPSE"});
    CHmMatrixToolbarWidget widget;
    widget.SetToolbarItem(draw);
    QToolButton* group = widget.Buttons(true).at(0);
    QAction* ellipse = group->menu()->actions().at(2);
    // The menu is never opened, so its signal is sent by hand and the action is triggered
    // separately. The single macro below shows that the menu's signal changes the face without
    // running the tool a second time.
    emit group->menu()->triggered(ellipse);
    ellipse->trigger();
    QCoreApplication::sendPostedEvents();
    // The very same action object becomes the face, not a copy of it.
    EXPECT_EQ(group->defaultAction(), ellipse);
    EXPECT_EQ(recorder.macros, QStringList {MacroOf("ELLIPSE")});
}

TEST_F(MatrixToolbarWidgetTest, TheViewsShowTheirOwnParts)
{
    auto draw = MakeToolbar("DRAW", {"LINE", "CIRCLE"});
    CHmMatrixToolbarWidget widget;
    widget.SetToolbarItem(draw);
    // isVisible is false for every child of a widget that is not shown, so without this the checks
    // for true could not pass.
    widget.show();
    EXPECT_TRUE(widget.GetButtonWidget()->isVisible());
    EXPECT_FALSE(widget.GetGroupButtonWidget()->isVisible());
    widget.setSmallView(true);
    EXPECT_FALSE(widget.GetButtonWidget()->isVisible());
    // The small view drops the header too, and with it the arrow, so collapsing belongs to the
    // expanded view.
    EXPECT_FALSE(widget.GetHeader()->isVisible());
    EXPECT_TRUE(widget.GetGroupButtonWidget()->isVisible());
    widget.setSmallView(false);
    EXPECT_TRUE(widget.GetHeader()->isVisible());
    EXPECT_TRUE(widget.GetButtonWidget()->isVisible());
}

TEST_F(MatrixToolbarWidgetTest, TheArrowAndAClickOnTheHeaderCollapseAndTheItemKeepsIt)
{
    auto draw = MakeToolbar("DRAW", {"LINE", "CIRCLE"});
    // Set before the item is handed over, to show that the widget takes its first state from the
    // item and not from a default of its own.
    draw->expanded = false;
    CHmMatrixToolbarWidget widget;
    widget.SetToolbarItem(draw);
    widget.show();
    // The item's state holds from the start.
    EXPECT_FALSE(widget.IsExpanded());
    EXPECT_FALSE(widget.GetButtonWidget()->isVisible());
    EXPECT_EQ(widget.GetArrowButton()->arrowType(), Qt::DownArrow);
    widget.GetArrowButton()->click();
    EXPECT_TRUE(widget.IsExpanded());
    // The new state is written back to the item, so a widget built from it later starts out the
    // same way.
    EXPECT_TRUE(draw->expanded);
    EXPECT_TRUE(widget.GetButtonWidget()->isVisible());
    QTest::mouseClick(widget.GetHeader(), Qt::LeftButton);
    EXPECT_FALSE(widget.IsExpanded());
    EXPECT_FALSE(draw->expanded);
    widget.expandToolbar(false); // already collapsed: no change
    EXPECT_FALSE(widget.IsExpanded());
}

TEST_F(MatrixToolbarWidgetTest, ButtonsWithoutADefinitionAreLeftOutAndAReloadRebuildsTheButtons)
{
    auto draw = MakeToolbar("DRAW", {"LINE", "CIRCLE"});
    // This item has a name but no definition behind it, so there is no tool for a button to run.
    // The tool bar then has three items and two buttons.
    auto empty = std::make_shared<CHmUIToolbarItemImpl>();
    empty->SetName(QStringLiteral("nothing"));
    draw->GetSubItems().Append(empty);
    CHmMatrixToolbarWidget widget;
    widget.SetToolbarItem(draw);
    EXPECT_EQ(widget.Buttons(false).size(), 2u);
    // Takes LINE out of the item behind the widget's back; the calls to syncToolbar below bring
    // the buttons into line.
    draw->GetSubItems().Remove(draw->GetSubItems().GetAt(0).get());
    for (int i = 0; i < 3; ++i)
        widget.syncToolbar();
    EXPECT_EQ(Faces(widget.Buttons(false)), QStringList {"CIRCLE"});
    // Replaced buttons are deleted later, through the event queue. A plain processEvents would not
    // be sure to carry that out here, so the deferred deletions are sent by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counts the child widgets themselves, not the widget's own list, so buttons left over from
    // the three rebuilds would be noticed.
    EXPECT_EQ(widget.GetButtonWidget()->findChildren<QToolButton*>().size(), 1);
}

} // namespace
