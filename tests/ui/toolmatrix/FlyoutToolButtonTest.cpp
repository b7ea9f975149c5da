// Flyout buttons: what their pop-up bar holds, and what a click, a hold and
// a choice in the bar (or in a nested one) run.

#include "ToolMatrixTestSupport.h"

#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmFlyoutToolButton.h"

#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class FlyoutToolButtonTest : public ToolMatrixTest::Fixture
{
protected:
    // The macros run so far: a button's command starts once its click is over.
    const QStringList& Ran()
    {
        QCoreApplication::sendPostedEvents();
        return recorder.macros;
    }
    // A flyout button as a horizontal tool bar of the main window shows it.
    CHmFlyoutToolButton* Place(const std::shared_ptr<CHmUIToolbarItemImpl>& item)
    {
        host = std::make_unique<QToolBar>();
        auto* button = new CHmFlyoutToolButton(item, false, host.get());
        host->addWidget(button);
        host->show();
        return button;
    }
    static QPoint At(QToolBar* bar, const char* tool)
    {
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String(tool))
                return bar->actionGeometry(action).center();
        ADD_FAILURE() << "no tool " << tool;
        return {};
    }
    // Holds the button until its flyout opens.
    static void Hold(CHmFlyoutToolButton* button)
    {
        ASSERT_NE(button->GetFlyoutBar(), nullptr);
        QTest::mousePress(button, Qt::LeftButton);
        // The style's pop-up delay passes first.
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->GetFlyoutBar()->isVisible(); }, 5000));
    }

    std::unique_ptr<QToolBar> host;
};

TEST_F(FlyoutToolButtonTest, FillsItsBarFromTheLinkedToolbar)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "-", "ZOOMP", "ZOOME"});
    auto draw = MakeToolbar("DRAW", {">ZOOMS"});
    CHmFlyoutToolButton* button = Place(Sub(draw, 0));
    ASSERT_NE(button->GetFlyoutBar(), nullptr);
    EXPECT_EQ(button->GetFlyoutBar()->objectName(), QStringLiteral("flyoutToolbar"));
    QStringList tools;
    for (QAction* action : button->GetFlyoutBar()->actions())
        tools << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(tools, (QStringList {"ZOOMW", "-", "ZOOMP", "ZOOME"}));
    // The first tool is the face, and the button draws a menu indicator.
    ASSERT_NE(button->defaultAction(), nullptr);
    EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("ZOOMW"));
    EXPECT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

TEST_F(FlyoutToolButtonTest, MissingOrObsoleteLinkShowsNoFlyoutAndIgnoresClicks)
{
    auto gone = MakeToolbar("GONE", {"ERASE"});
    gone->SetObsolete(true);
    auto draw = MakeToolbar("DRAW", {">NOWHERE", ">GONE"});
    for (int i : {0, 1}) {
        CHmFlyoutToolButton* button = Place(Sub(draw, i));
        EXPECT_EQ(button->GetFlyoutBar(), nullptr) << i;
        EXPECT_EQ(button->menu(), nullptr) << i;
        QTest::mouseClick(button, Qt::LeftButton);
        button->showFlyout();
    }
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(FlyoutToolButtonTest, LinksBackToAnOpenToolbarDoNotNest)
{
    // SELF links to itself; A and B link to each other.
    MakeToolbar("SELF", {"LINE", ">SELF"});
    MakeToolbar("A", {"LINE", ">B"});
    MakeToolbar("B", {"CIRCLE", ">A"});
    auto top = MakeToolbar("TOP", {">SELF", ">A"});
    CHmFlyoutToolButton* self = Place(Sub(top, 0));
    EXPECT_TRUE(self->findChildren<CHmFlyoutToolButton*>().isEmpty());
    CHmFlyoutToolButton* a = Place(Sub(top, 1));
    // A's bar holds B's button; B's bar leaves the link back to A out.
    const auto nested = a->findChildren<CHmFlyoutToolButton*>();
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0]->GetLinkedToolbarUid(), QStringLiteral("B"));
    ASSERT_NE(nested[0]->GetFlyoutBar(), nullptr);
    EXPECT_EQ(nested[0]->GetFlyoutBar()->actions().size(), 1);
}

TEST_F(FlyoutToolButtonTest, QuickClickRunsTheCurrentTool)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "ZOOMP"});
    CHmFlyoutToolButton* button = Place(Sub(MakeToolbar("DRAW", {">ZOOMS"}), 0));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Ran(), QStringList {MacroOf("ZOOMW")});
    EXPECT_FALSE(button->GetFlyoutBar()->isVisible());
}

TEST_F(FlyoutToolButtonTest, HoldingOpensTheFlyoutAndTheChosenToolRunsAndBecomesTheFace)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "ZOOMP", "ZOOME"});
    CHmFlyoutToolButton* button = Place(Sub(MakeToolbar("DRAW", {">ZOOMS"}), 0));
    Hold(button);
    CHmFlyoutToolBar* bar = button->GetFlyoutBar();
    // Beside a horizontal tool bar the flyout drops down below the button.
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    const QPoint corner = bar->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(corner.y(), below.y());
    EXPECT_LT(std::abs(corner.x() - below.x()), button->width());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, At(bar, "ZOOME"));
    EXPECT_EQ(Ran(), QStringList {MacroOf("ZOOME")});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("ZOOME"));

    // The next quick click runs the tool last chosen, once.
    recorder.macros.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Ran(), QStringList {MacroOf("ZOOME")});
}

TEST_F(FlyoutToolButtonTest, ReleasingOutsideTheFlyoutAndTheButtonRunsNothing)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "ZOOMP"});
    CHmFlyoutToolButton* button = Place(Sub(MakeToolbar("DRAW", {">ZOOMS"}), 0));
    Hold(button);
    CHmFlyoutToolBar* bar = button->GetFlyoutBar();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 300, bar->height() + 300));
    EXPECT_TRUE(Ran().isEmpty());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("ZOOMW"));
}

TEST_F(FlyoutToolButtonTest, ChoosingInANestedFlyoutRunsTheToolOnceThroughTheOutermostButton)
{
    MakeToolbar("ARCS", {"ARC3P", "ARCSCE"});
    MakeToolbar("SHAPES", {"CIRCLE", ">ARCS"});
    CHmFlyoutToolButton* outer = Place(Sub(MakeToolbar("DRAW", {">SHAPES"}), 0));
    Hold(outer);
    CHmFlyoutToolBar* bar = outer->GetFlyoutBar();
    auto* inner = bar->findChild<CHmFlyoutToolButton*>();
    ASSERT_NE(inner, nullptr);
    // Hovering the nested button opens its flyout beside it.
    QMouseEvent move(QEvent::MouseMove, inner->geometry().center(), bar->mapToGlobal(inner->geometry().center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    CHmFlyoutToolBar* nested = inner->GetFlyoutBar();
    ASSERT_TRUE(nested->isVisible());
    EXPECT_EQ(nested->orientation(), Qt::Horizontal);
    QTest::mouseRelease(nested, Qt::LeftButton, {}, At(nested, "ARCSCE"));
    EXPECT_EQ(Ran(), QStringList {MacroOf("ARCSCE")});
    EXPECT_FALSE(nested->isVisible());
    EXPECT_FALSE(bar->isVisible());
    // Both buttons show the tool chosen.
    EXPECT_EQ(inner->defaultAction()->text(), QStringLiteral("ARCSCE"));
    EXPECT_EQ(outer->defaultAction()->text(), QStringLiteral("ARCSCE"));
}

TEST_F(FlyoutToolButtonTest, LiveToolbarsShowFlyoutItemsAsFlyoutButtons)
{
    MakeToolbar("ZOOMS", {"ZOOMW", "ZOOMP"});
    auto standard = MakeToolbar("STD", {"LINE", ">ZOOMS", "-", "CIRCLE"});
    QToolBar bar;
    for (int i = 0; i < 3; ++i) // rebuilding replaces the buttons
        HmLiveUI::BuildToolbar(&bar, *standard, false);
    const auto flyouts = bar.findChildren<CHmFlyoutToolButton*>();
    ASSERT_EQ(flyouts.size(), 1);
    EXPECT_EQ(flyouts[0]->GetLinkedToolbarUid(), QStringLiteral("ZOOMS"));
    EXPECT_EQ(bar.actions().size(), 4);
    bar.show();
    QTest::mouseClick(flyouts[0], Qt::LeftButton);
    EXPECT_EQ(Ran(), QStringList {MacroOf("ZOOMW")});
}

} // namespace
