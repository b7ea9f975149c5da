// The flow layout: columns, rows and places of equally sized cells.

#include "ui/toolmatrix/CHmFlowLayout.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A parent with n child widgets in a flow layout of 10-pixel cells, margin,
// spacing and row spacing 1.
struct Flow
{
    explicit Flow(int n)
    {
        layout = new CHmFlowLayout(&parent, 1, 1, 1, 10);
        for (int i = 0; i < n; ++i) {
            auto* child = new QWidget(&parent);
            layout->addWidget(child);
            children.push_back(child);
        }
    }
    QWidget parent;
    CHmFlowLayout* layout;
    std::vector<QWidget*> children;
};

TEST(FlowLayoutTest, ColumnsAndHeightForWidth)
{
    struct Case
    {
        int items;
        int width;
        int columns;
        int rows;
        int height;
    };
    // Columns: 1 + max(w - 2 - 10, 0) / 11; height: 2 + rows * 10 + (rows - 1).
    const Case cases[] = {
        {7, 34, 3, 3, 34},  // 7 buttons, room for 3 columns: 3 rows
        {7, 5, 1, 7, 78},   // narrower than one cell: still one column
        {6, 34, 3, 2, 23},  // exactly two full rows
        {1, 200, 18, 1, 12},
        {0, 34, 3, 0, 0},   // an empty layout asks for nothing
        {3, 33, 2, 2, 23},  // one pixel short of the third column
    };
    for (const Case& c : cases) {
        Flow flow(c.items);
        EXPECT_EQ(flow.layout->ColumnsFor(c.width), c.columns) << c.items << " at " << c.width;
        EXPECT_EQ(flow.layout->RowsFor(c.width), c.rows) << c.items << " at " << c.width;
        EXPECT_EQ(flow.layout->heightForWidth(c.width), c.height) << c.items << " at " << c.width;
    }
}

TEST(FlowLayoutTest, HiddenWidgetsTakeNoCell)
{
    Flow flow(7);
    flow.children[0]->hide();
    flow.children[3]->hide();
    // Five visible buttons in three columns: two rows.
    EXPECT_EQ(flow.layout->RowsFor(34), 2);
    flow.layout->setGeometry(QRect(5, 7, 34, 100));
    // The visible ones fill the cells in order, skipping the hidden.
    const QPoint expected[] = {{}, {6, 8}, {17, 8}, {}, {28, 8}, {6, 19}, {17, 19}};
    for (int i : {1, 2, 4, 5, 6})
        EXPECT_EQ(flow.children[size_t(i)]->geometry(), QRect(expected[i], QSize(10, 10))) << i;
    EXPECT_EQ(flow.layout->geometry(), QRect(5, 7, 34, 23));
}

TEST(FlowLayoutTest, ItemsOutsideTheRangeAreNull)
{
    Flow flow(2);
    EXPECT_EQ(flow.layout->itemAt(-1), nullptr);
    EXPECT_EQ(flow.layout->itemAt(2), nullptr);
    EXPECT_EQ(flow.layout->takeAt(2), nullptr);
    std::unique_ptr<QLayoutItem> taken(flow.layout->takeAt(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), flow.children[0]);
    EXPECT_EQ(flow.layout->count(), 1);
    EXPECT_EQ(flow.layout->expandingDirections(), Qt::Orientations());
    EXPECT_TRUE(flow.layout->hasHeightForWidth());
}

} // namespace
