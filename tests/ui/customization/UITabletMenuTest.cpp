// Tablet menus: the grid's counts with their limit, its cells with their
// definition references, and the cell a point of a menu area falls in.

#include "drawing/OdError.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmTabletMenus.h"

#include <gtest/gtest.h>

namespace {

CHmUIDefinitionPtr Definition(const char* id, const char* name)
{
    auto definition = std::make_shared<CHmUIItemDefinitionImpl>(QString::fromLatin1(id));
    definition->SetName(QString::fromLatin1(name));
    return definition;
}

} // namespace

TEST(TabletMenu, CountsPastTheCellLimitOrBelowZeroAreRefusedAndChangeNothing)
{
    struct Case
    {
        int columns;
        int rows;
        bool taken;
    };
    for (const Case& c : {Case {180, 182, true}, Case {180, 183, false}, Case {1, 32766, true},
                          Case {1, 32767, false}, Case {3, -1, false}}) {
        CHmUITabletMenuImpl menu;
        ASSERT_TRUE(menu.SetColumnCount(c.columns));
        EXPECT_EQ(menu.SetRowCount(c.rows), c.taken) << c.columns << " x " << c.rows;
        EXPECT_EQ(menu.GetRowCount(), c.taken ? c.rows : 0);
        EXPECT_EQ(menu.GetColumnCount(), c.columns);
    }
    CHmUITabletMenuImpl wide;
    ASSERT_TRUE(wide.SetRowCount(2));
    EXPECT_FALSE(wide.SetColumnCount(16384));
    EXPECT_FALSE(wide.SetColumnCount(-2));
    EXPECT_EQ(wide.GetColumnCount(), 0);
    EXPECT_TRUE(wide.SetColumnCount(16383));
}

TEST(TabletMenu, CellsHoldTheirDefinitionsAndShrinkingLetsThemGo)
{
    const CHmUIDefinitionPtr line = Definition("ID_LINE", "Line");
    const CHmUIDefinitionPtr circle = Definition("ID_CIRCLE", "Circle");
    CHmUITabletMenuImpl menu;
    ASSERT_TRUE(menu.SetRowCount(3));
    ASSERT_TRUE(menu.SetColumnCount(3));
    for (int column = 0; column < 3; ++column)
        ASSERT_TRUE(menu.SetItem(2, column, line));
    ASSERT_TRUE(menu.SetItem(0, 0, circle));
    EXPECT_EQ(line->GetUseCount(), 3);
    EXPECT_EQ(menu.GetName(), QStringLiteral("Circle"));
    // Outside the grid: nothing read, nothing set.
    EXPECT_FALSE(menu.GetItem(3, 0));
    EXPECT_FALSE(menu.GetItem(0, -1));
    EXPECT_FALSE(menu.SetItem(0, 3, line));
    EXPECT_EQ(line->GetUseCount(), 3);

    // The last row goes with its three references; the first rows stay.
    ASSERT_TRUE(menu.SetRowCount(2));
    EXPECT_EQ(line->GetUseCount(), 0);
    EXPECT_EQ(menu.GetItem(0, 0), circle);
    ASSERT_TRUE(menu.SetRowCount(3));
    EXPECT_FALSE(menu.GetItem(2, 0));
    // Emptying a cell lets its definition go too.
    ASSERT_TRUE(menu.SetItem(0, 0, nullptr));
    EXPECT_EQ(circle->GetUseCount(), 0);
    EXPECT_EQ(menu.GetName(), QString());
}

TEST(TabletMenu, AMenuWithoutCellsHasNoName)
{
    CHmUITabletMenuImpl menu;
    EXPECT_THROW(menu.GetName(), OdError);
}

TEST(TabletMenu, ARowReadShortOfItsCountReadsEmptyBeyondItsCells)
{
    CHmUITabletMenuImpl menu;
    menu.rows = 2;
    menu.columns = 2;
    menu.cells.push_back({CHmUIDefinitionRef(Definition("ID_A", "A"))});
    EXPECT_TRUE(menu.GetItem(0, 0));
    EXPECT_FALSE(menu.GetItem(0, 1));
    EXPECT_FALSE(menu.GetItem(1, 1));
    EXPECT_TRUE(menu.SetItem(1, 1, Definition("ID_B", "B")));
    EXPECT_EQ(menu.GetItem(1, 1)->GetId(), QStringLiteral("ID_B"));
}

TEST(TabletMenu, APointOfAMenuAreaFallsInTheCellCountedFromTheTopLeft)
{
    const QPointF lowerLeft(0.5, 0.0);
    const QPointF upperRight(1.0, 0.4);
    struct Case
    {
        QPointF at;
        bool inside;
        int row;
        int column;
    };
    for (const Case& c : {Case {{0.51, 0.39}, true, 0, 0}, Case {{0.99, 0.01}, true, 3, 4},
                          Case {{1.0, 0.0}, true, 3, 4}, Case {{0.74, 0.21}, true, 1, 2},
                          Case {{0.49, 0.2}, false, 0, 0}, Case {{0.7, 0.41}, false, 0, 0}}) {
        int row = -1;
        int column = -1;
        EXPECT_EQ(HmTabletMenus::CellAt(c.at, lowerLeft, upperRight, 4, 5, row, column), c.inside)
            << c.at.x() << "," << c.at.y();
        if (c.inside) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
    int row = 0;
    int column = 0;
    // An area left at its default "0,0" to "0,0" holds no cell.
    EXPECT_FALSE(HmTabletMenus::CellAt(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0), 4, 5, row, column));
}
