// The Tool Matrix panel: its list of tool bars, the small view's flow into
// further columns and back, dropping a main-window tool bar on it, and the
// panel in the main window fed from the shipped customization.

#include "ShippedCustomization.h"
#include "ToolMatrixTestSupport.h"

#include "ui/CHmToolBarImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"
#include "ui/toolmatrix/CHmToolMatrixColumn.h"

#include <QDir>
#include <QEventLoop>
#include <QDockWidget>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ToolMatrixTest::Entries;

// Checks the panel from three sides: its list of slots, the small view's split into columns, and
// its life docked in the main window. The tests make tool bars through the fixture, hand them to a
// panel and read back indexes, columns and the toolMatrix fields, which the panel and the
// customization items share. What a column holds depends on its height, so the small-view tests
// measure one tool bar first and derive the panel's height from it. Resizes, layouts and commands
// finish in the event loop, so pending events are run before results are read.
class MatrixToolbarTest : public ToolMatrixTest::Fixture
{
protected:
    // Four groups of one tool each. Every tool bar made here has the same content, so the tests
    // can treat one measured height as the height of all of them.
    std::shared_ptr<CHmUIToolbarItemImpl> Tall(const char* uid)
    {
        return MakeToolbar(uid, {"LINE", "-", "CIRCLE", "-", "ARC", "-", "TEXT"});
    }
    // Resizes a shown panel and lets the resize arrive.
    static void Resize(QWidget& panel, int height)
    {
        panel.resize(panel.width(), height);
        // The window system may deliver a new size late, so this waits up to two seconds for it. A
        // height the panel cannot take, such as one below its minimum, fails here instead of
        // confusing the column checks that follow.
        EXPECT_TRUE(QTest::qWaitFor([&panel, height] { return panel.height() == height; }, 2000));
        QCoreApplication::processEvents();
    }
    // Lists the tool bars from the top of the column down. A tool bar widget's object name is the
    // uid of its item, so the result compares directly with the uids given to MakeToolbar.
    static QStringList Column(const CHmToolMatrixColumn* column)
    {
        QStringList uids;
        for (int i = 0; i < column->GetToolbarCount(); ++i)
            uids << column->ToolbarAt(i)->objectName();
        return uids;
    }
};

TEST_F(MatrixToolbarTest, AddingKeepsOneWidgetPerToolbarAndRenumberingDropsEmptySlots)
{
    CHmMatrixToolbar panel;
    auto a = MakeToolbar("A", {"LINE"});
    auto b = MakeToolbar("B", {"ARC"});
    auto c = MakeToolbar("C", {"TEXT"});
    EXPECT_TRUE(panel.AddToolbar(a));
    EXPECT_FALSE(panel.AddToolbar(a, 0)); // already there: nothing changes
    EXPECT_EQ(panel.GetSlotCount(), 1);
    // An index past the end is kept as asked: slots 1 to 3 stay empty, so two tool bars make five
    // slots.
    EXPECT_TRUE(panel.AddToolbar(b, 4));
    EXPECT_EQ(panel.GetSlotCount(), 5);
    EXPECT_EQ(panel.IndexOf(QStringLiteral("B")), 4);
    // Adding also writes the mark and the position into the customization item, not only into the
    // panel.
    EXPECT_TRUE(b->toolMatrix);
    EXPECT_EQ(b->toolMatrixIndex, 4);
    EXPECT_TRUE(panel.AddToolbar(c, 0));
    // Closes the gaps without changing the order: C, A and B take 0, 1 and 2, so B comes down from
    // its distant slot and the items' indexes follow.
    panel.RenumberToolbars();
    EXPECT_EQ(panel.GetSlotCount(), 3);
    EXPECT_EQ(panel.IndexOf(QStringLiteral("C")), 0);
    EXPECT_EQ(a->toolMatrixIndex, 1);
    EXPECT_EQ(b->toolMatrixIndex, 2);
    panel.RemoveToolbar(QStringLiteral("A"));
    EXPECT_FALSE(a->toolMatrix);
    EXPECT_FALSE(panel.ContainsToolbar(QStringLiteral("A")));
    // Removing A moves B from 2 to 1 with no further call to RenumberToolbars.
    EXPECT_EQ(panel.IndexOf(QStringLiteral("B")), 1);
    EXPECT_EQ(panel.IndexOf(QStringLiteral("A")), -1);
}

TEST_F(MatrixToolbarTest, SmallViewFlowsIntoFurtherColumnsAndBack)
{
    CHmMatrixToolbar panel;
    // The call flips the view, so it is made only when the panel does not already start in the
    // small view.
    if (!panel.IsSmallView())
        panel.toggleSmallView();
    ASSERT_TRUE(panel.IsSmallView());
    ASSERT_TRUE(panel.IsPopulated()); // a drawing is open
    panel.show();
    Resize(panel, 600);
    panel.AddToolbar(Tall("T0"));
    CHmToolMatrixColumn* first = panel.GetColumns().at(0);
    // The height depends on the width, so it is measured at the width a small column has. The
    // first tool bar is added alone for this, while the panel is tall enough to hold it.
    const int h = first->ToolbarAt(0)->heightForWidth(first->minimumWidth());
    ASSERT_GT(h, 0);
    // Room for two and a half tool bars, less the chevron and the slack.
    const int foot = panel.height() - panel.ColumnHeight();
    const int chevron = first->GetChevron()->height();
    // With h = 60 and a chevron of 12, the column gets 120 + 30 + 10 + 12 = 172 pixels. Two tool
    // bars need more than 120 + 10 + 12 = 142 and fit; three would need more than 202 and do not.
    Resize(panel, foot + 2 * h + h / 2 + 10 + chevron);
    for (const char* uid : {"T1", "T2", "T3", "T4"})
        panel.AddToolbar(Tall(uid));

    const auto& columns = panel.GetColumns();
    // Five tool bars at two to a column give 2 + 2 + 1.
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(Column(columns[0]), (QStringList {"T0", "T1"}));
    EXPECT_EQ(Column(columns[1]), (QStringList {"T2", "T3"}));
    EXPECT_EQ(Column(columns[2]), (QStringList {"T4"}));
    // Further columns start hidden; every column but the last has a chevron.
    EXPECT_TRUE(columns[1]->isHidden());
    EXPECT_TRUE(columns[2]->isHidden());
    EXPECT_FALSE(columns[0]->GetChevron()->isHidden());
    EXPECT_FALSE(columns[1]->GetChevron()->isHidden());
    EXPECT_TRUE(columns[2]->GetChevron()->isHidden());

    // The chevrons open the columns one by one and close them from any column on.
    emit columns[0]->GetChevron()->pressed();
    // One press opens just the next column; the third stays hidden until the second column's own
    // chevron is pressed.
    EXPECT_FALSE(columns[1]->isHidden());
    EXPECT_TRUE(columns[2]->isHidden());
    emit columns[1]->GetChevron()->pressed();
    EXPECT_FALSE(columns[2]->isHidden());
    emit columns[0]->GetChevron()->pressed();
    EXPECT_TRUE(columns[1]->isHidden());
    EXPECT_TRUE(columns[2]->isHidden());
    // Closing from the first column also resets the second one's chevron, so that its next press
    // opens the third column again instead of closing it.
    EXPECT_FALSE(columns[1]->IsExpanded());

    // Taller: everything comes back into the first column and the empty
    // columns go.
    Resize(panel, foot + 5 * h + 20 + chevron);
    // All five need more than 5h + 10 + chevron, and the column now has 10 pixels beyond that. The
    // test for room is strict, so a height of exactly that sum would still leave one out.
    ASSERT_EQ(panel.GetColumns().size(), 1);
    EXPECT_EQ(Column(panel.GetColumns()[0]), (QStringList {"T0", "T1", "T2", "T3", "T4"}));
    EXPECT_TRUE(panel.GetColumns()[0]->GetChevron()->isHidden());

    // Shorter again: the tool bars flow out once more, in order.
    Resize(panel, foot + 2 * h + h / 2 + 10 + chevron);
    // The height is the same as for the first split, so the result must be the same, whatever the
    // columns went through in between.
    ASSERT_EQ(panel.GetColumns().size(), 3);
    EXPECT_EQ(Column(panel.GetColumns()[1]), (QStringList {"T2", "T3"}));

    // Back to the expanded view: one list of every tool bar.
    panel.toggleSmallView();
    EXPECT_FALSE(panel.IsSmallView());
    // The expanded view has no columns at all. The tool bars outlive them and switch to their own
    // expanded form; the first and the last are checked for the rest.
    EXPECT_TRUE(panel.GetColumns().isEmpty());
    for (const char* uid : {"T0", "T4"})
        EXPECT_FALSE(panel.FindToolbar(QLatin1String(uid))->IsSmallView()) << uid;
}

// A column has to accept a tool bar that can never fit when it is the only one there. If it were
// passed on instead, each new column would refuse it too and the flow would not end.
TEST_F(MatrixToolbarTest, AToolbarTallerThanAnyColumnStaysInOne)
{
    CHmMatrixToolbar panel;
    if (!panel.IsSmallView())
        panel.toggleSmallView();
    panel.show();
    Resize(panel, 400);
    // Sixteen groups, two to a row, against columns of 100 pixels.
    Resize(panel, panel.height() - panel.ColumnHeight() + 100);
    const Entries groups = {"A", "-", "B", "-", "C", "-", "D", "-", "E", "-", "F", "-", "G", "-", "H", "-",
                            "I", "-", "J", "-", "K", "-", "L", "-", "M", "-", "N", "-", "O", "-", "P"};
    for (const char* uid : {"T0", "T1", "T2"})
        panel.AddToolbar(MakeToolbar(uid, groups));
    // Guards the premise: if a style made the tool bar 100 pixels or less, the counts below would
    // prove nothing.
    ASSERT_GT(panel.FindToolbar(QStringLiteral("T0"))->heightForWidth(panel.SmallColumnWidth()), 100);
    // Each column holds one: none is left empty, none is added without end.
    ASSERT_EQ(panel.GetColumns().size(), 3);
    for (CHmToolMatrixColumn* column : panel.GetColumns())
        EXPECT_EQ(column->GetToolbarCount(), 1);
}

TEST_F(MatrixToolbarTest, DroppingOnTheLowerHalfOfAToolbarInsertsAfterIt)
{
    QWidget holder;
    auto* panel = new CHmMatrixToolbar(&holder);
    // The panel needs the customization to turn a dropped tool bar into its item: the QToolBar
    // made below carries nothing but an object name.
    panel->SetManager(&ui);
    if (panel->IsSmallView())
        panel->toggleSmallView();
    panel->resize(300, 500);
    holder.resize(300, 500);
    panel->AddToolbar(MakeToolbar("A", {"LINE"}));
    panel->AddToolbar(MakeToolbar("B", {"ARC"}));
    holder.show();
    QCoreApplication::processEvents();

    struct Case
    {
        const char* onto;
        bool lower;
        const char* dropped;
        int position;
    };
    // The cases build on each other. C dropped on the lower half of B makes A, B, C and lands at
    // 2; D on the upper half of A then goes in front of all three, at 0.
    const Case cases[] = {{"B", true, "C", 2}, {"A", false, "D", 0}};
    for (const Case& c : cases) {
        auto item = MakeToolbar(c.dropped, {"TEXT"});
        // The item and the QToolBar must have the same object name, since that is the one thing
        // that links them. The uid, which the panel's IndexOf takes, is a different string.
        item->SetObjectName(QStringLiteral("{tests}_") + QLatin1String(c.dropped));
        QToolBar toolbar;
        toolbar.setObjectName(item->GetObjectName());
        CHmMatrixToolbarWidget* target = panel->FindToolbar(QLatin1String(c.onto));
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToGlobal(target->rect().center());
        // A quarter of the height from the centre lies well inside one half: for a target 40
        // pixels high, the point is at 30 for the lower half and at 10 for the upper.
        const QPoint point = centre + QPoint(0, (c.lower ? 1 : -1) * target->height() / 4);
        EXPECT_TRUE(panel->DragToolbarOver(point, &toolbar));
        EXPECT_TRUE(panel->DropToolbar(point, &toolbar)) << c.dropped;
        EXPECT_EQ(panel->IndexOf(QLatin1String(c.dropped)), c.position) << c.dropped;
        EXPECT_EQ(item->toolMatrixIndex, c.position) << c.dropped;
        // Lets the layout settle, so that the next case maps its target from the place it has
        // after this drop.
        QCoreApplication::processEvents();
    }
    // Away from the panel nothing is dropped.
    QToolBar stray;
    EXPECT_FALSE(panel->DropToolbar(holder.mapToGlobal(QPoint(-500, -500)), &stray));
}

TEST_F(MatrixToolbarTest, TheMainWindowShowsTheMarkedToolbarsOfTheShippedCustomization)
{
    CHmUIImpl shippedUi;
    shippedUi.Initialize(LiveTest::ShippedFiles());
    shippedUi.SetMode(1);
    CHmUIGroupImpl* main = shippedUi.GetMainGroup();
    ASSERT_NE(main, nullptr);
    // What the profile says: Modify first, then Draw, in the Tool Matrix.
    auto draw = main->GetToolbars().FindByUid(QStringLiteral("ID_TbDraw"));
    auto modify = main->GetToolbars().FindByUid(QStringLiteral("ID_TbModify"));
    ASSERT_TRUE(draw && modify);
    // Set on the items by hand, in place of a stored profile. This must come before the rebuild,
    // which reads the marks.
    draw->toolMatrix = modify->toolMatrix = true;
    // The indexes 7 and 2 leave gaps on purpose: only their order counts, and the panel renumbers
    // them to 1 and 0.
    draw->toolMatrixIndex = 7;
    modify->toolMatrixIndex = 2;
    // Rebuilding repeatedly must neither list a tool bar twice nor connect a button twice; the
    // size of 2 and the single macro below would show either.
    for (int i = 0; i < 3; ++i)
        HmLiveUI::RebuildAll(shippedUi, *mainWindow);

    auto* panel = mainWindow->findChild<CHmMatrixToolbar*>();
    ASSERT_NE(panel, nullptr);
    auto* dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Tool Matrix"));
    EXPECT_EQ(mainWindow->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(panel->GetToolbars().size(), 2);
    EXPECT_EQ(panel->IndexOf(QStringLiteral("ID_TbModify")), 0);
    EXPECT_EQ(panel->IndexOf(QStringLiteral("ID_TbDraw")), 1);
    // The customization keeps these places when it saves.
    EXPECT_EQ(shippedUi.GetToolMatrixIndex(QStringLiteral("ID_TbDraw")), 1);
    // The Tool Matrix shows them in place of the main window's tool bars.
    auto* drawBar = mainWindow->findChild<CHmToolBarImpl*>(draw->GetObjectName());
    ASSERT_NE(drawBar, nullptr);
    // The main window's tool bar is hidden, not destroyed, so the same pointer can be checked
    // again once the mark is cleared.
    EXPECT_TRUE(drawBar->isHidden());
    CHmMatrixToolbarWidget* widget = panel->FindToolbar(QStringLiteral("ID_TbDraw"));
    ASSERT_NE(widget, nullptr);
    const auto buttons = widget->Buttons(false);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons[0]->defaultAction()->text(), QStringLiteral("Line"));
    buttons[0]->click();
    // The command starts once the click is over.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(recorder.macros.size(), 1);
    // Compared with the definition's own command, so the test holds if the shipped macro text
    // changes.
    EXPECT_EQ(recorder.macros[0], main->GetDefinitions().Find(QStringLiteral("ID_LINE"))->GetCommand());

    // Taken out of the Tool Matrix, a tool bar goes back to the main window.
    draw->toolMatrix = false;
    // Clearing the mark on the item does nothing visible by itself; the rebuild takes the tool bar
    // out of the panel and shows the main window's one again.
    HmLiveUI::RebuildAll(shippedUi, *mainWindow);
    EXPECT_FALSE(panel->ContainsToolbar(QStringLiteral("ID_TbDraw")));
    EXPECT_FALSE(drawBar->isHidden());
}

TEST_F(MatrixToolbarTest, ItsUndoAndRedoButtonsAreEnabledOnlyWithAStepToTake)
{
    HmLiveUI::RebuildAll(ui, *mainWindow);
    auto* panel = mainWindow->findChild<CHmMatrixToolbar*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->AddToolbar(MakeToolbar("EDIT", {"U", "REDO", "LINE"})));
    CHmMatrixToolbarWidget* widget = panel->FindToolbar(QStringLiteral("EDIT"));
    ASSERT_NE(widget, nullptr);
    const auto buttons = widget->Buttons(false);
    ASSERT_EQ(buttons.size(), 3u);
    // Runs a nested event loop for 20 milliseconds, so that work left to timers or to idle time is
    // done before the buttons' states are read.
    const auto waitIdle = [] {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    database->startUndoRecord();
    // With the history cleared there is no step in either direction. LINE is the control: it must
    // stay enabled throughout.
    database->clearUndo();
    waitIdle();
    EXPECT_FALSE(buttons[0]->defaultAction()->isEnabled());
    EXPECT_FALSE(buttons[1]->defaultAction()->isEnabled());
    EXPECT_TRUE(buttons[2]->defaultAction()->isEnabled());

    // The new record makes the appended line a step that can be undone. Nothing has been undone
    // yet, so REDO stays disabled.
    database->startUndoRecord();
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(line.get());
    waitIdle();
    EXPECT_TRUE(buttons[0]->defaultAction()->isEnabled());
    EXPECT_FALSE(buttons[1]->defaultAction()->isEnabled());
}

TEST_F(MatrixToolbarTest, DockedFurtherColumnsStandBesideTheDockOnItsOpenSide)
{
    mainWindow->resize(1000, 700);
    // The window must really be shown, as the checks below compare global positions and
    // visibility.
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    CHmMatrixToolbar* panel = HmToolMatrix::Install(*mainWindow);
    auto* dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    if (!panel->IsSmallView())
        panel->toggleSmallView();
    dock->show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 16; ++i)
        panel->AddToolbar(Tall(qPrintable(QStringLiteral("T%1").arg(i))));
    QCoreApplication::processEvents();
    const auto& columns = panel->GetColumns();
    // Sixteen tool bars are far more than one column of a 700 pixel window holds. How many columns
    // they need depends on the style, so only the two used here are required.
    ASSERT_GE(columns.size(), 2);
    CHmToolMatrixColumn* first = columns[0];
    CHmToolMatrixColumn* second = columns[1];
    // A further column belongs to the main window, not to the panel, which lets it stand outside
    // the dock's own area.
    EXPECT_EQ(second->parentWidget(), mainWindow.get());
    emit first->GetChevron()->pressed();
    EXPECT_TRUE(second->isVisible());
    // Left dock: further out is to the right.
    EXPECT_GT(second->mapToGlobal(QPoint(0, 0)).x(), first->mapToGlobal(QPoint(0, 0)).x());

    mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    QCoreApplication::processEvents();
    // Called directly with two null points, so the second column's new place has to come from
    // where the dock now stands, not from the arguments.
    panel->positionChanged(QPoint(), QPoint());
    // In a right dock the open side is to the left, so the order of the two columns is mirrored.
    EXPECT_LT(second->mapToGlobal(QPoint(0, 0)).x(), first->mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(MatrixToolbarTest, TabbingTheDockSwitchesToTheExpandedViewUntilItStandsAlone)
{
    CHmMatrixToolbar panel;
    if (!panel.IsSmallView())
        panel.toggleSmallView();
    panel.AddToolbar(Tall("T0"));
    panel.onDockWidgetTabified(true);
    EXPECT_FALSE(panel.IsSmallView());
    // The button that switches views goes away while the dock is tabbed, since a switch would be
    // refused.
    EXPECT_TRUE(panel.GetToggleButton()->isHidden());
    panel.setSmallView(true); // refused while tabbed
    EXPECT_FALSE(panel.IsSmallView());
    panel.onDockWidgetTabified(false);
    EXPECT_FALSE(panel.GetToggleButton()->isHidden());
    // Standing alone again, it returns to the view last chosen.
    EXPECT_TRUE(panel.IsSmallView());
    EXPECT_TRUE(panel.FindToolbar(QStringLiteral("T0"))->IsSmallView());
}

TEST_F(MatrixToolbarTest, ClosingTheLastDrawingRemembersTheVisibleColumns)
{
    CHmMatrixToolbar panel;
    if (!panel.IsSmallView())
        panel.toggleSmallView();
    panel.show();
    Resize(panel, 400);
    panel.AddToolbar(Tall("T0"));
    const int h = panel.FindToolbar(QStringLiteral("T0"))->heightForWidth(panel.SmallColumnWidth());
    // The room is for one tool bar: h + 20 + chevron exceeds the h + 10 + chevron that one needs,
    // but not the 2h + 10 + chevron of two. Three tool bars therefore make three columns.
    Resize(panel, panel.height() - panel.ColumnHeight() + h + 20 + panel.GetColumns()[0]->GetChevron()->height());
    for (const char* uid : {"T1", "T2"})
        panel.AddToolbar(Tall(uid));
    ASSERT_EQ(panel.GetColumns().size(), 3);
    // Opens the second column and leaves the third hidden, so the number of visible columns
    // differs from the number that exist.
    emit panel.GetColumns()[0]->GetChevron()->pressed();
    manager->CloseAllDocuments();
    EXPECT_FALSE(panel.IsPopulated());
    // Two, not three: the columns that were visible are counted, and the count outlasts the
    // closing of the drawings.
    EXPECT_EQ(panel.GetPreferredColumnCount(), 2);
}

} // namespace
