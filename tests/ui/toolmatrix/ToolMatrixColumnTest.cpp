// A column of the Tool Matrix's small view: what fits, its spacer, its
// range of positions and its chevron.

#include "ToolMatrixTestSupport.h"

#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"
#include "ui/toolmatrix/CHmToolMatrixColumn.h"

#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 80;

class ToolMatrixColumnTest : public ToolMatrixTest::Fixture
{
protected:
    // A small-view tool bar of two groups at a Tool Matrix position.
    CHmMatrixToolbarWidget* Toolbar(const char* uid, int position)
    {
        auto item = MakeToolbar(uid, {"LINE", "-", "CIRCLE"});
        item->toolMatrixIndex = position;
        auto* widget = new CHmMatrixToolbarWidget(false);
        widget->SetToolbarItem(item);
        widget->setSmallView(true);
        owned.emplace_back(widget);
        return widget;
    }
    void TearDown() override
    {
        for (const QPointer<QWidget>& widget : owned)
            delete widget.data();
        Fixture::TearDown();
    }
    static int HeightOf(QWidget* widget) { return widget->heightForWidth(kWidth); }

    // The tool bars that no column took, or that were taken out again.
    std::vector<QPointer<QWidget>> owned;
};

TEST_F(ToolMatrixColumnTest, AnEmptyColumnAnswersZerosAndNulls)
{
    CHmToolMatrixColumn column(false);
    EXPECT_TRUE(column.IsEmpty());
    EXPECT_EQ(column.GetFirstMatrixIndex(), 0);
    EXPECT_EQ(column.GetLastMatrixIndex(), 0);
    EXPECT_EQ(column.GetMinimumHeight(), column.GetChevron()->height());
    for (int i : {-1, 0, 1})
        EXPECT_EQ(column.ToolbarAt(i), nullptr) << i;
    EXPECT_EQ(column.heightForWidth(50), -1);
}

TEST_F(ToolMatrixColumnTest, AToolbarNeedingExactlyTheRoomLeftDoesNotFit)
{
    CHmToolMatrixColumn column(false);
    CHmMatrixToolbarWidget* first = Toolbar("A", 3);
    CHmMatrixToolbarWidget* second = Toolbar("B", 4);
    const int chevron = column.GetChevron()->height();
    const int needed = HeightOf(first) + HeightOf(second);
    ASSERT_GT(HeightOf(first), 0);
    column.resize(kWidth, needed + 10 + chevron);
    column.InsertToolbar(0, first);
    EXPECT_FALSE(column.CanFit(second, 1, kWidth));
    column.resize(kWidth, needed + 11 + chevron);
    EXPECT_TRUE(column.CanFit(second, 1, kWidth));
    // A tool bar hidden by the user adds nothing to the test of those after it.
    column.resize(kWidth, needed + 10 + chevron);
    first->hide();
    EXPECT_TRUE(column.CanFit(second, 1, kWidth));
}

TEST_F(ToolMatrixColumnTest, InsertingReportsOverflowOfTheToolbarsAfterIt)
{
    CHmToolMatrixColumn column(false);
    CHmMatrixToolbarWidget* a = Toolbar("A", 0);
    CHmMatrixToolbarWidget* b = Toolbar("B", 1);
    CHmMatrixToolbarWidget* c = Toolbar("C", 2);
    const int h = HeightOf(a);
    column.setMinimumWidth(kWidth);
    column.resize(kWidth, 2 * h + 11 + column.GetChevron()->height());
    bool overflow = true;
    column.InsertToolbar(0, a, &overflow);
    EXPECT_FALSE(overflow);
    column.InsertToolbar(1, c, &overflow);
    EXPECT_FALSE(overflow);
    // B fits at the top, but pushes C out.
    column.InsertToolbar(0, b, &overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(column.ToolbarAt(0), b);
    EXPECT_EQ(column.ToolbarAt(2), c);
    EXPECT_EQ(column.GetFirstMatrixIndex(), 1);
    EXPECT_EQ(column.GetLastMatrixIndex(), 2);
    EXPECT_TRUE(column.Contains(a));
    // More than the height: the spacer shrinks to nothing, never below.
    column.UpdateSpacer(10);
    EXPECT_EQ(column.GetSpacer()->sizeHint().height(), 0);
    column.RemoveToolbar(b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(column.GetToolbarCount(), 2);
    EXPECT_EQ(column.GetFirstMatrixIndex(), 0);
    column.RemoveAllToolbars();
    EXPECT_TRUE(column.IsEmpty());
}

TEST_F(ToolMatrixColumnTest, TheChevronAlternatesAndHidingReturnsItToCollapsed)
{
    CHmToolMatrixColumn column(true);
    column.SetChevronVisible(true);
    EXPECT_FALSE(column.IsExpanded());
    EXPECT_EQ(column.GetChevron()->arrowType(), Qt::UpArrow);
    emit column.GetChevron()->pressed();
    EXPECT_TRUE(column.IsExpanded());
    EXPECT_EQ(column.GetChevron()->arrowType(), Qt::DownArrow);
    emit column.GetChevron()->pressed();
    EXPECT_FALSE(column.IsExpanded());
    emit column.GetChevron()->pressed();
    column.SetChevronVisible(false);
    EXPECT_FALSE(column.IsExpanded());
    emit column.GetChevron()->pressed();
    column.hide();
    EXPECT_FALSE(column.IsExpanded());
    EXPECT_EQ(column.GetChevron()->arrowType(), Qt::UpArrow);
}

} // namespace
